-- The sale and the cancellation hold every rule that the counter holds, by the
-- clock at the call: the show of the hall's run on that date, by its name,
-- with its ids taken from the run; selling until two hours after its start
-- hour; seats named once, of the class and the hall; the fare of the class;
-- cancelling until the start hour.

-- The start hour of a show time 'H:MM'; null for anything else.
create or replace function tiravo_start_hour(p_time text) returns integer
    language sql immutable set search_path = pg_catalog, public as $fn$
select case when trim(p_time) ~ '^[0-9]{1,2}:[0-5][0-9](:[0-5][0-9])?$'
                 and split_part(trim(p_time), ':', 1)::integer <= 23
            then split_part(trim(p_time), ':', 1)::integer end
$fn$;

-- The sale: the same lock, re-check and numbering as the counter's own
-- transaction; the fare from the class, the seller from the session, the
-- time from the server, the way of payment from the counter. Every refusal
-- leaves the lock at 0.
create or replace function tiravo_sell(p_token text, p_hallid integer, p_showdt date,
    p_showid integer, p_showname text, p_classid integer, p_movid integer, p_rows text[],
    p_seatnos integer[], p_reservation integer, p_saleid text, p_wait_ms integer,
    p_payment text)
    returns table (r_outcome text, r_ticketno integer, r_row text, r_seatno integer)
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    uid integer := tiravo_session_user(p_token);
    seller text := (select a."user" from admin a where a.userid = uid);
    seats integer := coalesce(cardinality(p_rows), 0);
    run_id integer;
    shown record;
    start_hour integer;
    fare record;
    held record;
    taken record;
    changed integer;
    ticket integer;
    first_sno integer;
begin
    if seats = 0 or seats <> coalesce(cardinality(p_seatnos), 0) then
        raise exception 'a ticket needs its seats' using errcode = '22023';
    end if;
    if (select count(*) from (select distinct * from unnest(p_rows, p_seatnos)) x) <> seats then
        raise exception 'a seat is named twice' using errcode = '22023';
    end if;
    if p_payment is null or p_payment not in ('CASH', 'CARD', 'OTHER') then
        raise exception 'no such way of payment' using errcode = '22023';
    end if;
    -- A session that locked the masters and sits idle is ended as one that
    -- sits on the booking lock is.
    perform set_config('lock_timeout', '1000', true);
    begin
        select c.charge, c.tax, c.surcharge into fare from class c
        where c.classid = p_classid and c.hallid = p_hallid;
        if not found then
            raise exception 'the hall has no such class' using errcode = '22023';
        end if;
        if exists (select 1 from unnest(p_rows, p_seatnos) w(r, s) where not exists (
                       select 1 from seat t where t.hallid = p_hallid and t.classid = p_classid
                          and t.row = w.r and t.seatno = w.s)) then
            raise exception 'the class has no such seat' using errcode = '22023';
        end if;
        select m.movid into run_id from movie m
        where m.hallid = p_hallid and m.dtfrom <= p_showdt
          and (m.dtto is null or m.dtto >= p_showdt)
        order by m.dtfrom desc, m.movid desc limit 1;
        select d.showid, d.showname, d.timefrom into shown from moviedetail d
        where d.movid = run_id and d.showname = p_showname order by d.showid limit 1;
    exception when lock_not_available then
        perform tiravo_end_idle_holders(t) from unnest(array['class', 'seat', 'movie',
            'moviedetail']::regclass[]) t;
        raise;
    end;
    start_hour := tiravo_start_hour(shown.timefrom);
    if run_id is null or shown.showid is null or start_hour is null
       or tiravo_clock() >= p_showdt + make_interval(hours => start_hour + 2) then
        return query select 'NOTONSALE', null::integer, null::text, null::integer;
        return;
    end if;
    perform set_config('lock_timeout', least(greatest(1, coalesce(p_wait_ms, 0)), 5000)::text,
                       true);
    begin
        update permission set "full" = 1 where "full" = 0;
        get diagnostics changed = row_count;
    exception when lock_not_available then
        -- A session that sits on the lock inside a transaction that it never
        -- ends is ended: the next attempt finds the lock free.
        perform tiravo_end_idle_holders('permission'::regclass);
        raise;
    end;
    if changed = 0 then
        return query select 'LOCKLEFTSET', null::integer, null::text, null::integer;
        return;
    end if;
    if coalesce(p_reservation, 0) <> 0 then
        select * into held from telebookhdr h where h.ticketno = p_reservation for update;
        if not found or held.status is distinct from 'RESERVE'
           or held.hallid is distinct from p_hallid or held.showdt is distinct from p_showdt
           or held.showname is distinct from shown.showname
           or held.classid is distinct from p_classid
           or exists (select d.row, d.seatno from telebookdtl d where d.ticketno = p_reservation
                      except select * from unnest(p_rows, p_seatnos))
           or exists (select * from unnest(p_rows, p_seatnos)
                      except select d.row, d.seatno from telebookdtl d
                      where d.ticketno = p_reservation) then
            update permission set "full" = 0;
            return query select 'RESERVATIONCHANGED', null::integer, null::text, null::integer;
            return;
        end if;
    end if;
    select w.r, w.s into taken from unnest(p_rows, p_seatnos) with ordinality w(r, s, k)
    where exists (select 1 from bookinghdr h join bookingdtl d on d.ticketno = h.ticketno
                  where h.hallid = p_hallid and h.showdt = p_showdt
                    and h.showname = shown.showname and h.classid = p_classid
                    and h.status <> 'CANCEL' and d.row = w.r and d.seatno = w.s)
       or exists (select 1 from telebookhdr h join telebookdtl d on d.ticketno = h.ticketno
                  where h.hallid = p_hallid and h.showdt = p_showdt
                    and h.showname = shown.showname and h.classid = p_classid
                    and h.status <> 'CANCEL' and h.ticketno <> coalesce(p_reservation, 0)
                    and (h.status <> 'HOLD' or h.holduntil > tiravo_clock())
                    and d.row = w.r and d.seatno = w.s)
    order by w.k limit 1;
    if found then
        update permission set "full" = 0;
        return query select 'SEATTAKEN', null::integer, taken.r, taken.s;
        return;
    end if;
    if coalesce(p_reservation, 0) <> 0 then
        update telebookhdr set status = 'CANCEL' where ticketno = p_reservation
            and status = 'RESERVE';
    end if;
    select coalesce(max(h.ticketno), 0) + 1 into ticket from bookinghdr h;
    select coalesce(max(d.sno), 0) + 1 into first_sno from bookingdtl d;
    insert into bookinghdr (ticketno, showdt, showid, hallid, showname, classid, movid,
        noofseats, amount, tax, surcharge, total, status, bookedby, soldat, saleid, payment)
    values (ticket, p_showdt, shown.showid, p_hallid, shown.showname, p_classid, run_id, seats,
        fare.charge * seats, fare.tax * seats, fare.surcharge * seats,
        fare.tax * seats + fare.charge * seats + fare.surcharge * seats, 'ONLINE', seller,
        date_trunc('second', tiravo_clock()), p_saleid, p_payment);
    insert into bookingdtl (sno, ticketno, row, seatno)
    select first_sno + w.k - 1, ticket, w.r, w.s
    from unnest(p_rows, p_seatnos) with ordinality w(r, s, k) order by w.k;
    update permission set "full" = 0;
    return query select 'BOOKED', ticket, null::text, null::integer;
end $fn$;

-- Until the start hour of the show, by the server's clock at the call; by
-- whom and when from the session and that clock.
create or replace function tiravo_cancel_ticket(p_token text, p_ticketno integer,
    p_cancelid text)
    returns table (r_outcome text, r_hallid integer, r_hallname text)
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    uid integer := tiravo_session_user(p_token);
    b record;
    hname text;
    start_hour integer;
begin
    perform set_config('lock_timeout', '1000', true);
    begin
        select h.status, h.showid, h.showdt, h.movid, h.hallid into b from bookinghdr h
        where h.ticketno = p_ticketno for update;
    exception when lock_not_available then
        perform tiravo_end_idle_holders('bookinghdr'::regclass);
        raise;
    end;
    if not found then
        return query select 'NOTFOUND', null::integer, null::text;
        return;
    end if;
    select l.hallname into hname from hall l where l.hallid = b.hallid;
    if b.status = 'CANCEL' then
        return query select 'ALREADY', b.hallid, hname;
        return;
    end if;
    select tiravo_start_hour(t.timefrom) into start_hour from moviedetail t
    where t.movid = b.movid and t.showid = b.showid order by t.sno limit 1;
    if start_hour is null then
        return query select 'NOSHOW', b.hallid, hname;
        return;
    end if;
    if tiravo_clock() >= b.showdt + make_interval(hours => start_hour) then
        return query select 'EXPIRED', b.hallid, hname;
        return;
    end if;
    update bookinghdr set status = 'CANCEL', cancelledat = date_trunc('second', tiravo_clock()),
        cancelledby = (select a."user" from admin a where a.userid = uid),
        cancelledstatus = b.status, cancelid = p_cancelid
    where ticketno = p_ticketno;
    return query select 'CANCELLED', b.hallid, hname;
end $fn$;

create or replace function tiravo_cancel_reservation(p_token text, p_ticketno integer)
    returns text language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    uid integer := tiravo_session_user(p_token);
    changed integer;
begin
    perform set_config('lock_timeout', '1000', true);
    update telebookhdr set status = 'CANCEL' where ticketno = p_ticketno and status = 'RESERVE';
    get diagnostics changed = row_count;
    return case when changed = 0 then 'CHANGED' else 'CANCELLED' end;
end $fn$;

-- The trail, for ADMIN only: a span of server time, one user or all, and
-- every entry, the cancellations, or the changes of users and passwords and
-- the ended sessions.
create or replace function tiravo_audit_trail(p_token text, p_from timestamp, p_to timestamp,
    p_user text, p_kind text)
    returns table (r_entryid bigint, r_at timestamp, r_username text, r_dbrole text,
                   r_clientaddr text, r_action text, r_tablename text, r_rowkey text,
                   r_old text, r_new text)
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    uid integer := tiravo_admin_user(p_token);
begin
    return query
    select a.entryid, a.at::timestamp, a.username, a.dbrole, a.clientaddr, a.action,
        a.tablename, a.rowkey, a.oldvalue::text, a.newvalue::text
    from audittrail a
    where a.at >= p_from and a.at < p_to
      and (coalesce(p_user, '') = '' or a.username = p_user)
      and (p_kind = 'ALL'
           or (p_kind = 'CANCELLATIONS'
               and a.action in ('CANCELLATION', 'RESERVATION CANCELLED'))
           or (p_kind = 'USERS'
               and a.action in ('PASSWORD CHANGED', 'USER ADDED', 'USER CHANGED',
                                'USER DELETED', 'SESSION TERMINATED')))
    order by a.at, a.entryid;
end $fn$;

-- A transaction that holds the lock row is a sale: not waited for.
create or replace function tiravo_release_lock(p_token text) returns text
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    uid integer := tiravo_admin_user(p_token);
    lockvalue integer;
begin
    perform set_config('lock_timeout', '1', true);
    select p."full" into lockvalue from permission p for update;
    if coalesce(lockvalue, 0) = 0 then
        return 'NOTSET';
    end if;
    update permission set "full" = 0;
    perform tiravo_audit('LOCK RELEASED', 'permission', null, null, null);
    return 'RELEASED';
end $fn$;

-- The sale and the cancellation of before, without the way of payment and
-- the cancellation's id, go; whoever could call them may call the functions
-- that replaced them.
do $do$
declare
    f record;
    r record;
begin
    for f in select to_regprocedure(o) as old, n as new from (values
                 ('tiravo_sell(text, integer, date, integer, text, integer, integer, text[], '
                  'integer[], integer, text, integer)',
                  'tiravo_sell(text, integer, date, integer, text, integer, integer, text[], '
                  'integer[], integer, text, integer, text)'),
                 ('tiravo_cancel_ticket(text, integer)',
                  'tiravo_cancel_ticket(text, integer, text)')) v(o, n) loop
        continue when f.old is null;
        for r in select distinct pg_get_userbyid(a.grantee) as grantee
                 from pg_proc p, aclexplode(p.proacl) a
                 where p.oid = f.old and a.privilege_type = 'EXECUTE' and a.grantee <> 0
                   and a.grantee <> p.proowner loop
            execute format('grant execute on function %s to %I', f.new, r.grantee);
        end loop;
        execute format('drop function %s', f.old);
    end loop;
end $do$;
