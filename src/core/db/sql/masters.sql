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

-- ADMIN's saves of the master data. The counters' roles may only read these
-- tables, so no lock mode beyond a reader's is theirs; every write and every
-- row lock of a save goes through these functions, each checking ADMIN's token.

-- Locks one row of a master table for the rest of ADMIN's transaction: for
-- update when it is to change, for share when a save points to it. False when
-- there is no such row (a class also of that hall, when a hall is given).
create or replace function tiravo_hold_master(p_token text, p_table text, p_id integer,
    p_hall integer, p_exclusive boolean) returns boolean
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
begin
    perform tiravo_admin_writes(p_token);
    if p_table = 'hall' then
        if p_exclusive then perform 1 from hall where hallid = p_id for update;
        else perform 1 from hall where hallid = p_id for share; end if;
    elsif p_table = 'class' then
        if p_exclusive then
            perform 1 from class where classid = p_id and (p_hall is null or hallid = p_hall)
                for update;
        else
            perform 1 from class where classid = p_id and (p_hall is null or hallid = p_hall)
                for share;
        end if;
    elsif p_table = 'distributor' then
        if p_exclusive then perform 1 from distributor where did = p_id for update;
        else perform 1 from distributor where did = p_id for share; end if;
    elsif p_table = 'movie' then
        if p_exclusive then perform 1 from movie where movid = p_id for update;
        else perform 1 from movie where movid = p_id for share; end if;
    else
        raise exception 'no master table %', p_table using errcode = '22023';
    end if;
    return found;
end $fn$;

-- A new hall, or a hall's new name: the rows written.
create or replace function tiravo_put_hall(p_token text, p_new boolean, p_hallid integer,
    p_name text) returns integer
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    n integer;
begin
    perform tiravo_admin_writes(p_token);
    if p_hallid is null or coalesce(trim(p_name), '') = '' then
        raise exception 'a hall needs its id and a name' using errcode = '22023';
    end if;
    if p_new then
        insert into hall (hallid, hallname) values (p_hallid, p_name);
        return 1;
    end if;
    update hall set hallname = p_name where hallid = p_hallid;
    get diagnostics n = row_count;
    return n;
end $fn$;

-- A new class (with its colour slot), or a class's name, hall and prices. A
-- class keeps its seats' hall: it moves only without seats, and only to a hall
-- where its colour is free.
create or replace function tiravo_put_class(p_token text, p_new boolean, p_classid integer,
    p_name text, p_hallid integer, p_colorid integer, p_charge double precision,
    p_tax double precision, p_surcharge double precision) returns integer
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    n integer;
    c record;
    code integer;
begin
    perform tiravo_admin_writes(p_token);
    if p_classid is null or p_hallid is null or coalesce(trim(p_name), '') = ''
       or p_charge is null or p_tax is null or p_surcharge is null
       or p_charge < 0 or p_tax < 0 or p_surcharge < 0 then
        raise exception 'a class needs its id, hall, name and prices of 0 or more'
            using errcode = '22023';
    end if;
    if p_new then
        select k.code into code from color k where k.id = p_colorid;
        if not found or exists (select 1 from class where hallid = p_hallid
                                and colorid = p_colorid) then
            raise exception 'colour % is not free in hall %', p_colorid, p_hallid
                using errcode = '22023';
        end if;
        insert into class (classid, class, hallid, colorid, colorcode, charge, tax, surcharge)
            values (p_classid, p_name, p_hallid, p_colorid, code::text, p_charge, p_tax,
                    p_surcharge);
        return 1;
    end if;
    select hallid, colorid into c from class where classid = p_classid for update;
    if not found then
        return 0;
    end if;
    if c.hallid <> p_hallid and (exists (select 1 from seat where classid = p_classid)
       or exists (select 1 from class where hallid = p_hallid and colorid = c.colorid
                  and classid <> p_classid)) then
        raise exception 'class % keeps its seats and colour in hall %', p_classid, c.hallid
            using errcode = '23503';
    end if;
    update class set class = p_name, hallid = p_hallid, charge = p_charge, tax = p_tax,
        surcharge = p_surcharge where classid = p_classid;
    get diagnostics n = row_count;
    return n;
end $fn$;

-- A new distributor, or a distributor's details.
create or replace function tiravo_put_distributor(p_token text, p_new boolean, p_did integer,
    p_name text, p_company text, p_address text, p_city text, p_state text, p_resno text,
    p_offno text, p_mobile text, p_charge double precision, p_email text) returns integer
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    n integer;
begin
    perform tiravo_admin_writes(p_token);
    if p_did is null or coalesce(trim(p_name), '') = '' then
        raise exception 'a distributor needs its id and a name' using errcode = '22023';
    end if;
    if p_new then
        insert into distributor (did, name, companyname, address, city, state, resno, offno,
                                 mobile, charge, email)
            values (p_did, p_name, p_company, p_address, p_city, p_state, p_resno, p_offno,
                    p_mobile, p_charge, p_email);
        return 1;
    end if;
    update distributor set name = p_name, companyname = p_company, address = p_address,
        city = p_city, state = p_state, resno = p_resno, offno = p_offno, mobile = p_mobile,
        charge = p_charge, email = p_email where did = p_did;
    get diagnostics n = row_count;
    return n;
end $fn$;

-- A new run, or a run's details. A run with tickets keeps its hall and first
-- day whatever is asked.
create or replace function tiravo_put_run(p_token text, p_new boolean, p_movid integer,
    p_name text, p_hallid integer, p_did integer, p_noofshows integer, p_from date)
    returns integer
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    n integer;
begin
    perform tiravo_admin_writes(p_token);
    if p_movid is null or coalesce(trim(p_name), '') = '' or p_hallid is null or p_did is null
       or p_from is null or p_noofshows is null or p_noofshows not between 0 and 5 then
        raise exception 'a run needs its id, name, hall, distributor, first day and shows'
            using errcode = '22023';
    end if;
    if p_new then
        insert into movie (movid, name, hallid, did, noofshows, dtfrom)
            values (p_movid, p_name, p_hallid, p_did, p_noofshows, p_from);
        return 1;
    end if;
    perform 1 from movie where movid = p_movid for update;
    if exists (select 1 from bookinghdr where movid = p_movid) then
        update movie set name = p_name, did = p_did where movid = p_movid;
    else
        update movie set name = p_name, hallid = p_hallid, did = p_did, dtfrom = p_from
            where movid = p_movid;
    end if;
    get diagnostics n = row_count;
    return n;
end $fn$;

-- Ends an open run the day before the next one starts.
create or replace function tiravo_close_run(p_token text, p_movid integer, p_to date)
    returns integer
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    n integer;
begin
    perform tiravo_admin_writes(p_token);
    if exists (select 1 from bookinghdr where movid = p_movid and showdt > p_to
               and status <> 'CANCEL')
       or exists (select 1 from telebookhdr where movid = p_movid and showdt > p_to
                  and status <> 'CANCEL') then
        raise exception 'run % has tickets after %', p_movid, p_to using errcode = '23503';
    end if;
    update movie set dtto = p_to where movid = p_movid and dtto is null;
    get diagnostics n = row_count;
    return n;
end $fn$;

-- The run's shows, replacing those it had: slots 1 to 5, each once, with its
-- fixed name; times as hh:mm. Not for a run with tickets.
create or replace function tiravo_put_shows(p_token text, p_movid integer, p_showids integer[],
    p_times text[]) returns integer
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    names constant text[] := array['MORNING', 'NOON', 'MATINEE', 'EVENING', 'NIGHT'];
    i integer;
    next integer;
begin
    perform tiravo_admin_writes(p_token);
    if p_movid is null or cardinality(coalesce(p_showids, '{}')) <> cardinality(coalesce(p_times, '{}'))
       or exists (select 1 from unnest(p_showids) s where s is null or s not between 1 and 5)
       or exists (select 1 from unnest(p_times) t where t is null or t !~ '^[0-9]{1,2}:[0-9]{2}$')
       or (select count(distinct s) from unnest(p_showids) s) <> cardinality(p_showids) then
        raise exception 'shows are distinct slots 1 to 5, each with its time'
            using errcode = '22023';
    end if;
    perform 1 from movie where movid = p_movid for update;
    if not found then
        return 0;
    end if;
    if exists (select 1 from bookinghdr where movid = p_movid) then
        raise exception 'run % has tickets: its shows stay', p_movid using errcode = '23503';
    end if;
    delete from moviedetail where movid = p_movid;
    select coalesce(max(sno), 0) + 1 into next from moviedetail;
    for i in 1 .. coalesce(cardinality(p_showids), 0) loop
        insert into moviedetail (sno, movid, showid, showname, timefrom)
            values (next, p_movid, p_showids[i], names[p_showids[i]], p_times[i]);
        next := next + 1;
    end loop;
    return coalesce(cardinality(p_showids), 0);
end $fn$;

-- A class's seat plan, replacing the one it had: cells of no other class, and
-- no sold or reserved seat of a show still to come left out or moved.
create or replace function tiravo_put_seats(p_token text, p_hallid integer, p_classid integer,
    p_rows text[], p_seatnos integer[], p_positions integer[]) returns integer
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    n integer := coalesce(cardinality(p_rows), 0);
    next integer;
begin
    perform tiravo_admin_writes(p_token);
    if p_hallid is null or p_classid is null
       or n <> coalesce(cardinality(p_seatnos), 0) or n <> coalesce(cardinality(p_positions), 0)
       or exists (select 1 from unnest(p_rows, p_seatnos, p_positions) s(r, no, pos)
                  where r is null or no is null or pos is null or no < 1 or pos < 0)
       or (select count(distinct pos) from unnest(p_positions) pos) <> n
       or (select count(distinct (r, no)) from unnest(p_rows, p_seatnos) s(r, no)) <> n then
        raise exception 'a seat plan names each cell and seat once' using errcode = '22023';
    end if;
    perform 1 from class where classid = p_classid and hallid = p_hallid for update;
    if not found then
        return -1;
    end if;
    if exists (select 1 from seat where hallid = p_hallid and classid <> p_classid
               and position = any (p_positions)) then
        raise exception 'a cell of the plan is another class''s' using errcode = '23505';
    end if;
    perform 1 from permission for update;
    if exists (select 1 from bookinghdr h join bookingdtl d on d.ticketno = h.ticketno
               where h.hallid = p_hallid and h.classid = p_classid and h.status <> 'CANCEL'
                 and h.showdt >= current_date
                 and not exists (select 1 from unnest(p_rows, p_seatnos) s(r, no)
                                 where s.r = d.row and s.no = d.seatno))
       or exists (select 1 from telebookhdr h join telebookdtl d on d.ticketno = h.ticketno
                  where h.hallid = p_hallid and h.classid = p_classid and h.status <> 'CANCEL'
                    and h.showdt >= current_date
                    and not exists (select 1 from unnest(p_rows, p_seatnos) s(r, no)
                                    where s.r = d.row and s.no = d.seatno)) then
        raise exception 'a sold seat of a show to come is not in the plan'
            using errcode = '23503';
    end if;
    delete from seat where classid = p_classid and hallid = p_hallid;
    select coalesce(max(seatid), 0) + 1 into next from seat;
    insert into seat (seatid, classid, hallid, row, seatno, position)
        select next + ord - 1, p_classid, p_hallid, r, no, pos
        from unnest(p_rows, p_seatnos, p_positions) with ordinality s(r, no, pos, ord);
    return n;
end $fn$;

-- Deletes a hall, class, distributor or run unless something names it:
-- DELETED, INUSE or MISSING.
create or replace function tiravo_delete_master(p_token text, p_table text, p_id integer)
    returns text
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
begin
    if not tiravo_hold_master(p_token, p_table, p_id, null, true) then
        return 'MISSING';
    end if;
    if p_table = 'hall' then
        if exists (select 1 from class where hallid = p_id)
           or exists (select 1 from seat where hallid = p_id)
           or exists (select 1 from movie where hallid = p_id)
           or exists (select 1 from bookinghdr where hallid = p_id)
           or exists (select 1 from telebookhdr where hallid = p_id) then
            return 'INUSE';
        end if;
        delete from hall where hallid = p_id;
    elsif p_table = 'class' then
        if exists (select 1 from seat where classid = p_id) then
            return 'INUSE';
        end if;
        delete from class where classid = p_id;
    elsif p_table = 'distributor' then
        if exists (select 1 from movie where did = p_id) then
            return 'INUSE';
        end if;
        delete from distributor where did = p_id;
    else
        if exists (select 1 from bookinghdr where movid = p_id) then
            return 'INUSE';
        end if;
        delete from moviedetail where movid = p_id;
        delete from movie where movid = p_id;
    end if;
    return 'DELETED';
end $fn$;
