-- The master tables take statements of the owner, and of a transaction that
-- ADMIN's session opened to them; each changed row is audited.
create or replace function tiravo_admin_writes(p_token text) returns void
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    uid integer := tiravo_admin_user(p_token);
begin
    delete from adminwrites where ctid = any (array(
        select w.ctid from adminwrites w where pg_xact_status(w.xid) is distinct from 'in progress'
        for update skip locked));
    insert into adminwrites (xid) values (pg_current_xact_id()) on conflict do nothing;
end $fn$;

-- The lock row, so that no sale runs while a price or a plan changes.
create or replace function tiravo_hold_sales(p_token text) returns void
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    uid integer := tiravo_admin_user(p_token);
begin
    perform 1 from permission for update;
end $fn$;

create or replace function tiravo_master_gate() returns trigger
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
begin
    if not pg_has_role(session_user, (select c.relowner from pg_class c where c.oid = tg_relid),
                       'MEMBER')
       and not exists (select 1 from adminwrites w where w.xid = pg_current_xact_id()) then
        raise exception 'only ADMIN may change %', tg_table_name using errcode = '42501';
    end if;
    return null;
end $fn$;

create or replace function tiravo_audit_master() returns trigger
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    o jsonb;
    n jsonb;
begin
    if tg_op <> 'INSERT' then o := to_jsonb(old); end if;
    if tg_op <> 'DELETE' then n := to_jsonb(new); end if;
    perform tiravo_audit(upper(tg_table_name) || ' ' || case tg_op when 'INSERT' then 'ADDED'
                         when 'UPDATE' then 'CHANGED' else 'DELETED' end,
                         tg_table_name, null, o, n);
    return null;
end $fn$;

drop trigger if exists hall_gate on hall;
create trigger hall_gate before insert or update or delete on hall
    for each statement execute function tiravo_master_gate();
drop trigger if exists class_gate on class;
create trigger class_gate before insert or update or delete on class
    for each statement execute function tiravo_master_gate();
drop trigger if exists seat_gate on seat;
create trigger seat_gate before insert or update or delete on seat
    for each statement execute function tiravo_master_gate();
drop trigger if exists distributor_gate on distributor;
create trigger distributor_gate before insert or update or delete on distributor
    for each statement execute function tiravo_master_gate();
drop trigger if exists movie_gate on movie;
create trigger movie_gate before insert or update or delete on movie
    for each statement execute function tiravo_master_gate();
drop trigger if exists moviedetail_gate on moviedetail;
create trigger moviedetail_gate before insert or update or delete on moviedetail
    for each statement execute function tiravo_master_gate();

-- Seats change by whole plans: the plan's class in the trail is enough.
drop trigger if exists hall_audit on hall;
create trigger hall_audit after insert or update or delete on hall
    for each row execute function tiravo_audit_master();
drop trigger if exists class_audit on class;
create trigger class_audit after insert or update or delete on class
    for each row execute function tiravo_audit_master();
drop trigger if exists distributor_audit on distributor;
create trigger distributor_audit after insert or update or delete on distributor
    for each row execute function tiravo_audit_master();
drop trigger if exists movie_audit on movie;
create trigger movie_audit after insert or update or delete on movie
    for each row execute function tiravo_audit_master();
drop trigger if exists moviedetail_audit on moviedetail;
create trigger moviedetail_audit after insert or update or delete on moviedetail
    for each row execute function tiravo_audit_master();
