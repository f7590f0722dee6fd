-- The web channel: holds and reservations made by the web server, whose role
-- reads no table and calls nothing but the tiravo_web_* functions below. A
-- hold takes the booking lock and checks its seats as a sale does; it lives as
-- a reservation row of status HOLD until its holduntil, and becomes a
-- reservation (RESERVE) under a pick-up code that any counter sells as it
-- sells a telephone reservation. Every web write first ends the expired
-- holds and releases the unclaimed web reservations whose show is near.

-- What is kept of a token, a secret or a browser's id: its digest.
create or replace function tiravo_online_digest(p_value text) returns text
    language sql immutable set search_path = pg_catalog, public as $fn$
select encode(sha256(convert_to(coalesce(p_value, ''), 'UTF8')), 'hex')
$fn$;

create or replace function tiravo_online_share() returns integer
    language plpgsql stable set search_path = pg_catalog, public as $fn$
begin
    return coalesce((select s.shareperc from websetting s limit 1), 50);
end $fn$;

create or replace function tiravo_online_release_minutes() returns integer
    language plpgsql stable set search_path = pg_catalog, public as $fn$
begin
    return coalesce((select s.releasemin from websetting s limit 1), 30);
end $fn$;

-- When the show of a run starts: its date at the start time 'H:MM' of the
-- run's show of that name; null when there is none.
create or replace function tiravo_online_start(p_movid integer, p_showname text, p_showdt date)
    returns timestamp language plpgsql stable set search_path = pg_catalog, public as $fn$
declare
    t text;
begin
    select trim(d.timefrom) into t from moviedetail d
    where d.movid = p_movid and d.showname = p_showname order by d.showid limit 1;
    if t is null or tiravo_start_hour(t) is null then
        return null;
    end if;
    return p_showdt + make_interval(hours => tiravo_start_hour(t),
                                    mins => split_part(t, ':', 2)::integer);
end $fn$;

-- A code a person can read out and type: eight characters of Crockford's
-- base 32 (no I, L, O or U), 40 random bits.
create or replace function tiravo_online_new_code() returns text
    language plpgsql volatile set search_path = pg_catalog, public as $fn$
declare
    b bytea := uuid_send(gen_random_uuid());
    v bigint := 0;
    code text := '';
begin
    for i in 0 .. 4 loop
        v := (v << 8) | get_byte(b, i);
    end loop;
    for i in 0 .. 7 loop
        code := code || substr('0123456789ABCDEFGHJKMNPQRSTVWXYZ',
                               ((v >> (35 - 5 * i)) & 31)::integer + 1, 1);
    end loop;
    return code;
end $fn$;

create or replace function tiravo_online_new_token() returns text
    language sql volatile set search_path = pg_catalog, public as $fn$
select encode(uuid_send(gen_random_uuid()) || uuid_send(gen_random_uuid()), 'hex')
$fn$;

-- Ends the expired holds and releases the unclaimed web reservations of shows
-- that start within the release time. Only frees seats, so it needs no lock.
create or replace function tiravo_online_sweep() returns integer
    language plpgsql volatile set search_path = pg_catalog, public as $fn$
declare
    ended integer;
    released integer;
begin
    update telebookhdr set status = 'CANCEL'
    where status = 'HOLD' and holduntil <= tiravo_clock();
    get diagnostics ended = row_count;
    update telebookhdr h set status = 'CANCEL' from webreservation w
    where w.ticketno = h.ticketno and h.status = 'RESERVE'
      and w.showdt <= tiravo_clock()::date + 1
      and tiravo_online_start(h.movid, h.showname, h.showdt)
          - make_interval(mins => tiravo_online_release_minutes()) <= tiravo_clock();
    get diagnostics released = row_count;
    return ended + released;
end $fn$;

-- Takes the booking lock as a sale does: 'LOCKED', 'BUSY' (held elsewhere for
-- the whole wait) or 'LOCKLEFTSET'. The web acts as WEB in the audit trail.
create or replace function tiravo_online_lock(p_wait_ms integer) returns text
    language plpgsql volatile set search_path = pg_catalog, public as $fn$
declare
    changed integer;
begin
    perform tiravo_act_as(0, 'WEB');
    perform set_config('lock_timeout', least(greatest(1, coalesce(p_wait_ms, 0)), 5000)::text,
                       true);
    begin
        update permission set "full" = 1 where "full" = 0;
        get diagnostics changed = row_count;
    exception when lock_not_available then
        perform tiravo_end_idle_holders('permission'::regclass);
        return 'BUSY';
    end;
    return case when changed = 0 then 'LOCKLEFTSET' else 'LOCKED' end;
end $fn$;

-- Whether a seat of the show is claimed: by a live ticket, a reservation or a
-- hold that has not expired, other than the holds named.
create or replace function tiravo_online_taken(p_hallid integer, p_showdt date,
    p_showname text, p_classid integer, p_row text, p_seatno integer, p_except integer[])
    returns boolean language plpgsql stable set search_path = pg_catalog, public as $fn$
begin
    return exists (select 1 from bookinghdr h join bookingdtl d on d.ticketno = h.ticketno
                   where h.hallid = p_hallid and h.showdt = p_showdt
                     and h.showname = p_showname and h.classid = p_classid
                     and h.status <> 'CANCEL' and d.row = p_row and d.seatno = p_seatno)
        or exists (select 1 from telebookhdr h join telebookdtl d on d.ticketno = h.ticketno
                   where h.hallid = p_hallid and h.showdt = p_showdt
                     and h.showname = p_showname and h.classid = p_classid
                     and h.status <> 'CANCEL'
                     and (h.status <> 'HOLD' or h.holduntil > tiravo_clock())
                     and not h.ticketno = any (p_except)
                     and d.row = p_row and d.seatno = p_seatno);
end $fn$;

-- A hold of 1 to 10 seats of one class for the browser p_client, for ten
-- minutes. A live hold of the same browser for the same show is replaced.
create or replace function tiravo_web_hold(p_client text, p_hallid integer, p_showdt date,
    p_showname text, p_classid integer, p_rows text[], p_seatnos integer[], p_wait_ms integer)
    returns table (r_outcome text, r_token text, r_until timestamp, r_ticketno integer,
                   r_row text, r_seatno integer)
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    v_seats integer := coalesce(cardinality(p_rows), 0);
    v_client text := tiravo_online_digest(p_client);
    v_run_id integer;
    v_start timestamp;
    v_bad record;
    v_locked text;
    v_earlier integer[];
    v_total integer;
    v_used integer;
    v_token text;
    v_until timestamp;
    v_reservation integer;
begin
    if coalesce(length(p_client), 0) not between 1 and 100 then
        return query select 'NOCLIENT', null::text, null::timestamp, null::integer, null::text,
            null::integer;
        return;
    end if;
    if v_seats = 0 or v_seats <> coalesce(cardinality(p_seatnos), 0) then
        return query select 'NOSEATS', null::text, null::timestamp, null::integer, null::text,
            null::integer;
        return;
    end if;
    if v_seats > 10 then
        return query select 'TOOMANY', null::text, null::timestamp, null::integer, null::text,
            null::integer;
        return;
    end if;
    select w.r, w.s into v_bad from unnest(p_rows, p_seatnos) with ordinality w(r, s, k)
    where exists (select 1 from unnest(p_rows, p_seatnos) with ordinality v(r, s, k)
                  where v.r is not distinct from w.r and v.s is not distinct from w.s
                    and v.k < w.k)
    order by w.k limit 1;
    if found then
        return query select 'TWICE', null::text, null::timestamp, null::integer, v_bad.r,
            v_bad.s;
        return;
    end if;
    if not exists (select 1 from class c where c.classid = p_classid and c.hallid = p_hallid)
    then
        return query select 'NOSHOW', null::text, null::timestamp, null::integer, null::text,
            null::integer;
        return;
    end if;
    select w.r, w.s into v_bad from unnest(p_rows, p_seatnos) with ordinality w(r, s, k)
    where not exists (select 1 from seat t where t.hallid = p_hallid and t.classid = p_classid
                      and t.row = w.r and t.seatno = w.s)
    order by w.k limit 1;
    if found then
        return query select 'BADSEAT', null::text, null::timestamp, null::integer, v_bad.r,
            v_bad.s;
        return;
    end if;
    select m.movid into v_run_id from movie m
    where m.hallid = p_hallid and m.dtfrom <= p_showdt and (m.dtto is null or m.dtto >= p_showdt)
    order by m.dtfrom desc, m.movid desc limit 1;
    v_start := tiravo_online_start(v_run_id, p_showname, p_showdt);
    if v_start is null then
        return query select 'NOSHOW', null::text, null::timestamp, null::integer, null::text,
            null::integer;
        return;
    end if;
    if tiravo_clock() >= v_start - make_interval(mins => tiravo_online_release_minutes()) then
        return query select 'NOTONSALE', null::text, null::timestamp, null::integer, null::text,
            null::integer;
        return;
    end if;
    v_locked := tiravo_online_lock(p_wait_ms);
    if v_locked <> 'LOCKED' then
        return query select v_locked, null::text, null::timestamp, null::integer, null::text,
            null::integer;
        return;
    end if;
    perform tiravo_online_sweep();
    select coalesce(array_agg(h.ticketno), '{}') into v_earlier
    from telebookhdr h join webreservation w on w.ticketno = h.ticketno
    where w.client = v_client and h.status = 'HOLD' and h.hallid = p_hallid
      and h.showdt = p_showdt and h.showname = p_showname;
    -- The web's share of the show, the browser's earlier hold set aside.
    select count(*) into v_total from seat t where t.hallid = p_hallid;
    select count(*) into v_used from telebookhdr h
        join webreservation w on w.ticketno = h.ticketno
        join telebookdtl d on d.ticketno = h.ticketno
    where h.hallid = p_hallid and h.showdt = p_showdt and h.showname = p_showname
      and h.status in ('HOLD', 'RESERVE') and not h.ticketno = any (v_earlier);
    if (v_used + v_seats) * 100 > v_total * tiravo_online_share() then
        update permission set "full" = 0;
        return query select 'SHAREFULL', null::text, null::timestamp, null::integer, null::text,
            null::integer;
        return;
    end if;
    select w.r, w.s into v_bad from unnest(p_rows, p_seatnos) with ordinality w(r, s, k)
    where tiravo_online_taken(p_hallid, p_showdt, p_showname, p_classid, w.r, w.s, v_earlier)
    order by w.k limit 1;
    if found then
        update permission set "full" = 0;
        return query select 'SEATTAKEN', null::text, null::timestamp, null::integer, v_bad.r,
            v_bad.s;
        return;
    end if;
    update telebookhdr set status = 'CANCEL' where ticketno = any (v_earlier);
    select coalesce(max(h.ticketno), 0) + 1 into v_reservation from telebookhdr h;
    v_token := tiravo_online_new_token();
    v_until := date_trunc('second', tiravo_clock()) + interval '10 minutes';
    insert into telebookhdr (ticketno, hallid, showdt, showname, classid, movid, status,
        holduntil)
    values (v_reservation, p_hallid, p_showdt, p_showname, p_classid, v_run_id, 'HOLD',
        v_until);
    insert into telebookdtl (ticketno, row, seatno)
    select v_reservation, w.r, w.s from unnest(p_rows, p_seatnos) with ordinality w(r, s, k)
    order by w.k;
    insert into webreservation (ticketno, client, token, showdt)
    values (v_reservation, v_client, tiravo_online_digest(v_token), p_showdt);
    update permission set "full" = 0;
    return query select 'HELD', v_token, v_until, v_reservation, null::text, null::integer;
end $fn$;

-- Five more minutes for a live hold, twice at most.
create or replace function tiravo_web_extend(p_token text, p_wait_ms integer)
    returns table (r_outcome text, r_until timestamp)
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    v_locked text := tiravo_online_lock(p_wait_ms);
    v_held record;
begin
    if v_locked <> 'LOCKED' then
        return query select v_locked, null::timestamp;
        return;
    end if;
    perform tiravo_online_sweep();
    select h.ticketno, h.holduntil, w.extensions into v_held from telebookhdr h
        join webreservation w on w.ticketno = h.ticketno
    where w.token = tiravo_online_digest(p_token) and h.status = 'HOLD';
    if not found then
        update permission set "full" = 0;
        return query select 'EXPIRED', null::timestamp;
        return;
    end if;
    if v_held.extensions >= 2 then
        update permission set "full" = 0;
        return query select 'NOMORE', v_held.holduntil;
        return;
    end if;
    update telebookhdr set holduntil = v_held.holduntil + interval '5 minutes'
    where ticketno = v_held.ticketno and status = 'HOLD';
    update webreservation set extensions = extensions + 1 where ticketno = v_held.ticketno;
    update permission set "full" = 0;
    return query select 'EXTENDED', v_held.holduntil + interval '5 minutes';
end $fn$;

-- Turns a live hold into a reservation under the caller's name and phone
-- number: a pick-up code and a secret for the cancel link, shown once.
create or replace function tiravo_web_reserve(p_token text, p_name text, p_phone text,
    p_email text, p_wait_ms integer)
    returns table (r_outcome text, r_code text, r_secret text, r_ticketno integer,
                   r_field text)
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    v_name text := trim(coalesce(p_name, ''));
    v_phone text := trim(coalesce(p_phone, ''));
    v_email text := nullif(trim(coalesce(p_email, '')), '');
    v_phonekey text;
    v_locked text;
    v_held record;
    v_code text;
    v_secret text := tiravo_online_new_token();
begin
    if length(v_name) not between 1 and 60 or v_name ~ '[[:cntrl:]]' then
        return query select 'BADFIELD', null::text, null::text, null::integer, 'name';
        return;
    end if;
    v_phonekey := regexp_replace(v_phone, '[^0-9]', '', 'g');
    if length(v_phone) > 20 or v_phone !~ '^\+?[0-9 ()/-]+$' or length(v_phonekey) < 3 then
        return query select 'BADFIELD', null::text, null::text, null::integer, 'phone';
        return;
    end if;
    if v_email is not null and (length(v_email) > 254 or v_email ~ '[[:cntrl:][:space:]]'
                              or v_email !~ '^[^@]+@[^@]+$') then
        return query select 'BADFIELD', null::text, null::text, null::integer, 'email';
        return;
    end if;
    v_locked := tiravo_online_lock(p_wait_ms);
    if v_locked <> 'LOCKED' then
        return query select v_locked, null::text, null::text, null::integer, null::text;
        return;
    end if;
    perform tiravo_online_sweep();
    select h.ticketno, h.showdt into v_held from telebookhdr h
        join webreservation w on w.ticketno = h.ticketno
    where w.token = tiravo_online_digest(p_token) and h.status = 'HOLD';
    if not found then
        update permission set "full" = 0;
        return query select 'EXPIRED', null::text, null::text, null::integer, null::text;
        return;
    end if;
    if (select count(*) from webreservation w join telebookhdr h on h.ticketno = w.ticketno
        where w.phonekey = v_phonekey and w.showdt = v_held.showdt
          and h.status = 'RESERVE') >= 2
    then
        update permission set "full" = 0;
        return query select 'PHONELIMIT', null::text, null::text, null::integer, 'phone';
        return;
    end if;
    loop
        v_code := tiravo_online_new_code();
        exit when not exists (select 1 from webreservation w where w.code = v_code);
    end loop;
    -- A release that came in meanwhile (it takes no lock) stands.
    update telebookhdr set status = 'RESERVE', holduntil = null
    where ticketno = v_held.ticketno and status = 'HOLD';
    if not found then
        update permission set "full" = 0;
        return query select 'EXPIRED', null::text, null::text, null::integer, null::text;
        return;
    end if;
    update webreservation set code = v_code, secret = tiravo_online_digest(v_secret),
        email = v_email, phonekey = v_phonekey
    where ticketno = v_held.ticketno;
    insert into callerinfo (ticketid, name, address, phone, noofseats)
    values (v_held.ticketno, v_name, null, v_phone,
            (select count(*) from telebookdtl d where d.ticketno = v_held.ticketno));
    update permission set "full" = 0;
    return query select 'RESERVED', v_code, v_secret, v_held.ticketno, null::text;
end $fn$;

-- The browser lets its hold go. Frees seats only: no lock.
create or replace function tiravo_web_release(p_token text) returns text
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    changed integer;
begin
    perform tiravo_act_as(0, 'WEB');
    update telebookhdr h set status = 'CANCEL' from webreservation w
    where w.ticketno = h.ticketno and w.token = tiravo_online_digest(p_token)
      and h.status = 'HOLD';
    get diagnostics changed = row_count;
    return case when changed = 0 then 'EXPIRED' else 'RELEASED' end;
end $fn$;

-- The cancel link: the code and its secret cancel a reservation not yet
-- picked up.
create or replace function tiravo_web_cancel(p_code text, p_secret text) returns text
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    changed integer;
begin
    perform tiravo_act_as(0, 'WEB');
    update telebookhdr h set status = 'CANCEL' from webreservation w
    where w.ticketno = h.ticketno and w.code = upper(trim(coalesce(p_code, '')))
      and w.secret = tiravo_online_digest(p_secret) and h.status = 'RESERVE';
    get diagnostics changed = row_count;
    return case when changed = 0 then 'NOTFOUND' else 'CANCELLED' end;
end $fn$;

create or replace function tiravo_web_sweep() returns integer
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
begin
    perform tiravo_act_as(0, 'WEB');
    return tiravo_online_sweep();
end $fn$;

-- For the counters' Pick Up: the reservation that a live web code names, 0
-- when none does.
create or replace function tiravo_find_web_code(p_token text, p_code text) returns integer
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    uid integer := tiravo_session_user(p_token);
begin
    perform tiravo_online_sweep();
    return coalesce((select h.ticketno from webreservation w
                     join telebookhdr h on h.ticketno = w.ticketno
                     where w.code = upper(trim(coalesce(p_code, ''))) and h.status = 'RESERVE'),
                    0);
end $fn$;

-- The programme: the shows of p_days days from p_from (a fortnight at most)
-- that the web still takes holds for, in the order they start.
create or replace function tiravo_web_programme(p_from date, p_days integer)
    returns table (r_date date, r_hallid integer, r_hallname text, r_movie text,
                   r_showid integer, r_showname text, r_time text)
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
begin
    return query
    select g.day, l.hallid, l.hallname, m.name, d.showid, d.showname, d.timefrom
    from (select (p_from + k)::date as day
          from generate_series(0, least(greatest(coalesce(p_days, 1), 1), 14) - 1) k) g
    cross join hall l
    join lateral (select x.movid, x.name from movie x
                  where x.hallid = l.hallid and x.dtfrom <= g.day
                    and (x.dtto is null or x.dtto >= g.day)
                  order by x.dtfrom desc, x.movid desc limit 1) m on true
    join moviedetail d on d.movid = m.movid
    where tiravo_online_start(m.movid, d.showname, g.day)
          - make_interval(mins => tiravo_online_release_minutes()) > tiravo_clock()
    order by tiravo_online_start(m.movid, d.showname, g.day), l.hallname, l.hallid;
end $fn$;

-- A hall's classes: their fare for one seat, their colour slot and seats.
create or replace function tiravo_web_classes(p_hallid integer)
    returns table (r_classid integer, r_class text, r_fare double precision,
                   r_colorid integer, r_seats bigint)
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
begin
    return query
    select c.classid, c.class, (c.charge + c.tax + c.surcharge)::double precision, c.colorid,
        (select count(*) from seat s where s.hallid = c.hallid and s.classid = c.classid)
    from class c where c.hallid = p_hallid order by c.colorid, c.classid;
end $fn$;

-- Every seat of the hall with its state for the show: 'taken' (a live ticket
-- or reservation), 'held' (a hold that has not expired) or 'free'. No ticket,
-- seller or caller.
create or replace function tiravo_web_seats(p_hallid integer, p_showdt date, p_showname text)
    returns table (r_row text, r_seatno integer, r_classid integer, r_cell integer,
                   r_state text)
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    v_now timestamp := tiravo_clock();
begin
    return query
    select s.row, s.seatno, s.classid, s.position,
        case when exists (select 1 from bookinghdr h join bookingdtl d on d.ticketno = h.ticketno
                          where h.hallid = s.hallid and h.showdt = p_showdt
                            and h.showname = p_showname and h.classid = s.classid
                            and h.status <> 'CANCEL' and d.row = s.row
                            and d.seatno = s.seatno)
               or exists (select 1 from telebookhdr h join telebookdtl d
                              on d.ticketno = h.ticketno
                          where h.hallid = s.hallid and h.showdt = p_showdt
                            and h.showname = p_showname and h.classid = s.classid
                            and h.status not in ('CANCEL', 'HOLD') and d.row = s.row
                            and d.seatno = s.seatno) then 'taken'
             when exists (select 1 from telebookhdr h join telebookdtl d
                              on d.ticketno = h.ticketno
                          where h.hallid = s.hallid and h.showdt = p_showdt
                            and h.showname = p_showname and h.classid = s.classid
                            and h.status = 'HOLD' and h.holduntil > v_now and d.row = s.row
                            and d.seatno = s.seatno) then 'held'
             else 'free' end
    from seat s where s.hallid = p_hallid order by s.position;
end $fn$;

-- The cinema's rules for the web, for the page: the share and the release time.
create or replace function tiravo_web_rules()
    returns table (r_shareperc integer, r_releasemin integer)
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
begin
    return query select tiravo_online_share(), tiravo_online_release_minutes();
end $fn$;

-- The layout's version, for the web server, which may not read the table.
create or replace function tiravo_web_layout() returns integer
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
begin
    return (select max(v.version) from schemaversion v);
end $fn$;
