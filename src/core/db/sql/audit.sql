drop trigger if exists admin_audit on admin;

-- Whoever writes a password (the creation of ADMIN, the demo cinema) stores
-- its verifier; the users of before are turned ahead of the audit trigger,
-- as no password changes.
create or replace function tiravo_keep_verifier() returns trigger
    language plpgsql set search_path = pg_catalog, public as $fn$
begin
    new.pwd := coalesce(tiravo_password_verifier(new.pwd), new.pwd);
    return new;
end $fn$;

drop trigger if exists admin_pwd_verifier on admin;
create trigger admin_pwd_verifier before insert or update of pwd on admin
    for each row execute function tiravo_keep_verifier();
update admin set pwd = pwd;

-- What each change of users, tickets and reservations was, with the row before
-- and after it; a ticket's or a reservation's entry carries its seats, read
-- when the transaction commits. A password never goes into the trail;
-- logging in and out are entered by the functions that do them.
create or replace function tiravo_audit_row() returns trigger
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    what text;
    o jsonb;
    n jsonb;
    k text;
    seats jsonb;
begin
    if tg_op <> 'INSERT' then o := to_jsonb(old); end if;
    if tg_op <> 'DELETE' then n := to_jsonb(new); end if;
    if tg_table_name = 'admin' then
        if tg_op = 'INSERT' then what := 'USER ADDED';
        elsif tg_op = 'DELETE' then what := 'USER DELETED';
        elsif o ->> 'user' is distinct from n ->> 'user' then what := 'USER CHANGED';
        elsif o ->> 'pwd' is distinct from n ->> 'pwd' then what := 'PASSWORD CHANGED';
        else return null;
        end if;
        perform tiravo_audit(what, tg_table_name, coalesce(n, o) ->> 'userid', o - 'pwd',
                             n - 'pwd');
        return null;
    end if;
    k := coalesce(n, o) ->> 'ticketno';
    if tg_table_name = 'bookinghdr' then
        if tg_op = 'INSERT' then what := 'SALE';
        elsif tg_op = 'DELETE' then what := 'TICKET DELETED';
        elsif n ->> 'status' = 'CANCEL' and o ->> 'status' is distinct from 'CANCEL' then
            what := 'CANCELLATION';
        else what := 'TICKET CHANGED';
        end if;
        select jsonb_agg(d.row || d.seatno order by d.sno) into seats from bookingdtl d
        where d.ticketno = k::integer;
    else
        if tg_op = 'INSERT' and n ->> 'status' = 'HOLD' then what := 'WEB HOLD';
        elsif tg_op = 'INSERT' then what := 'RESERVATION';
        elsif tg_op = 'DELETE' then what := 'RESERVATION DELETED';
        elsif o ->> 'status' = 'HOLD' and n ->> 'status' = 'RESERVE' then
            what := 'WEB RESERVATION';
        elsif o ->> 'status' = 'HOLD' and n ->> 'status' = 'CANCEL' then
            what := 'WEB HOLD ENDED';
        elsif o ->> 'status' = 'HOLD' then what := 'WEB HOLD EXTENDED';
        elsif n ->> 'status' = 'CANCEL' and o ->> 'status' is distinct from 'CANCEL' then
            what := 'RESERVATION CANCELLED';
        else what := 'RESERVATION CHANGED';
        end if;
        select jsonb_agg(d.row || d.seatno order by d.row, d.seatno) into seats
        from telebookdtl d where d.ticketno = k::integer;
    end if;
    if n is not null then
        n := n || jsonb_build_object('seats', seats);
    end if;
    perform tiravo_audit(what, tg_table_name, k, o, n);
    return null;
end $fn$;

drop trigger if exists admin_audit on admin;
create trigger admin_audit after insert or update or delete on admin
    for each row execute function tiravo_audit_row();
drop trigger if exists bookinghdr_audit on bookinghdr;
create constraint trigger bookinghdr_audit after insert or update or delete on bookinghdr
    deferrable initially deferred for each row execute function tiravo_audit_row();
drop trigger if exists telebookhdr_audit on telebookhdr;
create constraint trigger telebookhdr_audit after insert or update or delete on telebookhdr
    deferrable initially deferred for each row execute function tiravo_audit_row();

-- Seat rows changed apart from their ticket: a seat added to a ticket of
-- another transaction, changed or removed. Once a statement, from its
-- transition tables: a ticket of many seats costs one query.
create or replace function tiravo_audit_seats() returns trigger
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    header text := case tg_table_name when 'bookingdtl' then 'bookinghdr' else 'telebookhdr' end;
begin
    if tg_op = 'INSERT' then
        execute format('select tiravo_audit(''SEATS ADDED'', %L, a.ticketno::text, null, '
                       'to_jsonb(a)) from added a where not exists (select 1 from %I h where '
                       'h.ticketno = a.ticketno and h.xmin = pg_current_xact_id()::xid)',
                       tg_table_name, header);
    elsif tg_op = 'UPDATE' then
        execute format('select tiravo_audit(''SEATS CHANGED'', %L, o.ticketno::text, '
                       'to_jsonb(o), null) from removed o', tg_table_name);
    else
        execute format('select tiravo_audit(''SEATS REMOVED'', %L, o.ticketno::text, '
                       'to_jsonb(o), null) from removed o', tg_table_name);
    end if;
    return null;
end $fn$;

drop trigger if exists bookingdtl_added on bookingdtl;
create trigger bookingdtl_added after insert on bookingdtl referencing new table as added
    for each statement execute function tiravo_audit_seats();
drop trigger if exists bookingdtl_changed on bookingdtl;
create trigger bookingdtl_changed after update on bookingdtl referencing old table as removed
    for each statement execute function tiravo_audit_seats();
drop trigger if exists bookingdtl_removed on bookingdtl;
create trigger bookingdtl_removed after delete on bookingdtl referencing old table as removed
    for each statement execute function tiravo_audit_seats();
drop trigger if exists telebookdtl_added on telebookdtl;
create trigger telebookdtl_added after insert on telebookdtl referencing new table as added
    for each statement execute function tiravo_audit_seats();
drop trigger if exists telebookdtl_changed on telebookdtl;
create trigger telebookdtl_changed after update on telebookdtl
    referencing old table as removed for each statement execute function tiravo_audit_seats();
drop trigger if exists telebookdtl_removed on telebookdtl;
create trigger telebookdtl_removed after delete on telebookdtl
    referencing old table as removed for each statement execute function tiravo_audit_seats();

-- Append-only, for the owner's functions too; TRUNCATE fires no row trigger.
create or replace function tiravo_audit_kept() returns trigger
    language plpgsql set search_path = pg_catalog, public as $fn$
begin
    raise exception 'the audit trail is kept as written' using errcode = '42501';
end $fn$;

drop trigger if exists audittrail_kept on audittrail;
create trigger audittrail_kept before update or delete on audittrail
    for each row execute function tiravo_audit_kept();
drop trigger if exists audittrail_not_truncated on audittrail;
create trigger audittrail_not_truncated before truncate on audittrail
    for each statement execute function tiravo_audit_kept();

