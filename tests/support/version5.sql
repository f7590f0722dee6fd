-- A database of layout version 5 as the previous release's first start made it on
-- PostgreSQL (pg_dump --inserts --no-owner --no-privileges): ADMIN's password is SECRET.
SET check_function_bodies = false;
CREATE FUNCTION public.tiravo_add_user(p_token text, p_name text, p_hash text) RETURNS integer
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'pg_catalog', 'public'
    SET "TimeZone" TO 'Etc/UTC'
    AS $_$ 
declare
    uid integer := tiravo_admin_user(p_token);
    id integer;
begin
    if coalesce(p_hash, '') !~ '^\$argon2id\$' then
        raise exception 'not a password hash' using errcode = '22023';
    end if;
    if exists (select 1 from admin a where upper(a."user") = upper(p_name)) then
        raise exception 'the user % exists already', p_name;
    end if;
    select coalesce(max(a.userid), 0) + 1 into id from admin a;
    insert into admin (userid, "user", pwd, status) values (id, p_name, p_hash, 'OUT');
    return id;
end $_$;
CREATE FUNCTION public.tiravo_admin_user(p_token text) RETURNS integer
    LANGUAGE plpgsql
    SET search_path TO 'pg_catalog', 'public'
    AS $$
declare
    uid integer := tiravo_session_user(p_token);
begin
    if current_setting('tiravo.username') <> 'ADMIN' then
        raise exception 'only ADMIN may do this' using errcode = '42501';
    end if;
    return uid;
end $$;
CREATE FUNCTION public.tiravo_admin_writes(p_token text) RETURNS void
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'pg_catalog', 'public'
    SET "TimeZone" TO 'Etc/UTC'
    AS $$ 
declare
    uid integer := tiravo_admin_user(p_token);
begin
    delete from adminwrites where pg_xact_status(xid) is distinct from 'in progress';
    insert into adminwrites (xid) values (pg_current_xact_id()) on conflict do nothing;
end $$;
CREATE FUNCTION public.tiravo_audit(p_action text, p_table text, p_key text, p_old jsonb, p_new jsonb) RETURNS void
    LANGUAGE sql
    SET search_path TO 'pg_catalog', 'public'
    AS $$
insert into audittrail (userid, username, action, tablename, rowkey, oldvalue, newvalue)
values (nullif(current_setting('tiravo.userid', true), '')::integer,
        nullif(current_setting('tiravo.username', true), ''), p_action, p_table, p_key, p_old,
        p_new) $$;
CREATE FUNCTION public.tiravo_audit_kept() RETURNS trigger
    LANGUAGE plpgsql
    SET search_path TO 'pg_catalog', 'public'
    AS $$
begin
    raise exception 'the audit trail is kept as written' using errcode = '42501';
end $$;
CREATE FUNCTION public.tiravo_audit_master() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'pg_catalog', 'public'
    SET "TimeZone" TO 'Etc/UTC'
    AS $$ 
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
end $$;
CREATE FUNCTION public.tiravo_audit_row() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'pg_catalog', 'public'
    SET "TimeZone" TO 'Etc/UTC'
    AS $$ 
declare
    what text;
    o jsonb;
    n jsonb;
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
        o := o - 'pwd';
        n := n - 'pwd';
        perform tiravo_audit(what, tg_table_name, coalesce(n, o) ->> 'userid', o, n);
    elsif tg_table_name = 'bookinghdr' then
        if tg_op = 'INSERT' then what := 'SALE';
        elsif tg_op = 'DELETE' then what := 'TICKET DELETED';
        elsif n ->> 'status' = 'CANCEL' and o ->> 'status' is distinct from 'CANCEL' then
            what := 'CANCELLATION';
        else what := 'TICKET CHANGED';
        end if;
        perform tiravo_audit(what, tg_table_name, coalesce(n, o) ->> 'ticketno', o, n);
    else
        if tg_op = 'INSERT' then what := 'RESERVATION';
        elsif tg_op = 'DELETE' then what := 'RESERVATION DELETED';
        elsif n ->> 'status' = 'CANCEL' and o ->> 'status' is distinct from 'CANCEL' then
            what := 'RESERVATION CANCELLED';
        else what := 'RESERVATION CHANGED';
        end if;
        perform tiravo_audit(what, tg_table_name, coalesce(n, o) ->> 'ticketno', o, n);
    end if;
    return null;
end $$;
CREATE FUNCTION public.tiravo_audit_trail(p_token text, p_from timestamp without time zone, p_to timestamp without time zone, p_user text, p_kind text) RETURNS TABLE(r_entryid bigint, r_at timestamp without time zone, r_username text, r_dbrole text, r_clientaddr text, r_action text, r_tablename text, r_rowkey text, r_old text, r_new text)
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'pg_catalog', 'public'
    SET "TimeZone" TO 'Etc/UTC'
    AS $$ 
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
end $$;
CREATE FUNCTION public.tiravo_cancel_reservation(p_token text, p_ticketno integer) RETURNS text
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'pg_catalog', 'public'
    SET "TimeZone" TO 'Etc/UTC'
    AS $$ 
declare
    uid integer := tiravo_session_user(p_token);
    changed integer;
begin
    update telebookhdr set status = 'CANCEL' where ticketno = p_ticketno and status = 'RESERVE';
    get diagnostics changed = row_count;
    return case when changed = 0 then 'CHANGED' else 'CANCELLED' end;
end $$;
CREATE FUNCTION public.tiravo_cancel_ticket(p_token text, p_ticketno integer) RETURNS TABLE(r_outcome text, r_hallid integer, r_hallname text)
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'pg_catalog', 'public'
    SET "TimeZone" TO 'Etc/UTC'
    AS $_$ 
declare
    uid integer := tiravo_session_user(p_token);
    b record;
    hname text;
    start_text text;
    start_hour integer;
begin
    select h.status, h.showid, h.showdt, h.movid, h.hallid into b from bookinghdr h
    where h.ticketno = p_ticketno for update;
    if not found then
        return query select 'NOTFOUND', null::integer, null::text;
        return;
    end if;
    select l.hallname into hname from hall l where l.hallid = b.hallid;
    if b.status = 'CANCEL' then
        return query select 'ALREADY', b.hallid, hname;
        return;
    end if;
    select trim(t.timefrom) into start_text from moviedetail t
    where t.movid = b.movid and t.showid = b.showid order by t.sno limit 1;
    if start_text is null or start_text !~ '^[0-9]{1,2}:[0-5][0-9](:[0-5][0-9])?$'
       or split_part(start_text, ':', 1)::integer > 23 then
        return query select 'NOSHOW', b.hallid, hname;
        return;
    end if;
    start_hour := split_part(start_text, ':', 1)::integer;
    if localtimestamp >= b.showdt + make_interval(hours => start_hour + 2) then
        return query select 'EXPIRED', b.hallid, hname;
        return;
    end if;
    update bookinghdr set status = 'CANCEL', cancelledat = date_trunc('second', localtimestamp),
        cancelledby = current_setting('tiravo.username'), cancelledstatus = b.status
    where ticketno = p_ticketno;
    return query select 'CANCELLED', b.hallid, hname;
end $_$;
CREATE FUNCTION public.tiravo_change_password(p_token text, p_userid integer, p_old_hash text, p_new_hash text) RETURNS text
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'pg_catalog', 'public'
    SET "TimeZone" TO 'Etc/UTC'
    AS $_$ 
declare
    uid integer := tiravo_session_user(p_token);
    stored text;
begin
    if uid <> p_userid and current_setting('tiravo.username') <> 'ADMIN' then
        raise exception 'the session belongs to another user' using errcode = '42501';
    end if;
    select a.pwd into stored from admin a where a.userid = p_userid for update;
    if not tiravo_same_hash(p_old_hash, stored) then
        return 'OLDWRONG';
    end if;
    if coalesce(p_new_hash, '') !~ '^\$argon2id\$' then
        raise exception 'not a password hash' using errcode = '22023';
    end if;
    update admin set pwd = p_new_hash where userid = p_userid;
    return 'CHANGED';
end $_$;
CREATE FUNCTION public.tiravo_check_admin_password(p_hash text) RETURNS boolean
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'pg_catalog', 'public'
    SET "TimeZone" TO 'Etc/UTC'
    AS $$ 
begin
    return tiravo_same_hash(p_hash, (select a.pwd from admin a where a."user" = 'ADMIN'
                                     order by a.userid limit 1));
end $$;
CREATE FUNCTION public.tiravo_hold_sales(p_token text) RETURNS void
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'pg_catalog', 'public'
    SET "TimeZone" TO 'Etc/UTC'
    AS $$ 
declare
    uid integer := tiravo_admin_user(p_token);
begin
    perform 1 from permission for update;
end $$;
CREATE FUNCTION public.tiravo_keep_verifier() RETURNS trigger
    LANGUAGE plpgsql
    SET search_path TO 'pg_catalog', 'public'
    AS $$
begin
    new.pwd := coalesce(tiravo_password_verifier(new.pwd), new.pwd);
    return new;
end $$;
CREATE FUNCTION public.tiravo_login(p_user text, p_hash text, p_host text, p_process bigint, p_started text) RETURNS TABLE(r_outcome text, r_userid integer, r_token text, r_host text, r_process bigint, r_started text, r_since timestamp without time zone)
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'pg_catalog', 'public'
    SET "TimeZone" TO 'Etc/UTC'
    AS $$ 
declare
    u admin%rowtype;
    ended boolean := false;
    token text;
begin
    select * into u from admin a where a."user" = p_user order by a.userid limit 1 for update;
    if not found then
        return query select 'UNKNOWN', null::integer, null::text, null::text, null::bigint,
            null::text, null::timestamp;
        return;
    end if;
    perform set_config('tiravo.userid', u.userid::text, true);
    perform set_config('tiravo.username', u."user", true);
    if not tiravo_same_hash(p_hash, u.pwd) then
        perform tiravo_audit('LOGIN REFUSED', 'admin', u.userid::text, null, null);
        return query select 'WRONG', u.userid, null::text, null::text, null::bigint,
            null::text, null::timestamp;
        return;
    end if;
    if u.status = 'IN' and u."user" <> 'ADMIN' then
        -- Only a session whose server backend is known to be gone is taken over.
        ended := coalesce(u.sessionprocess, 0) <> 0 and not exists (
            select 1 from pg_stat_activity s where s.pid = u.sessionprocess
               and (s.backend_start is null or coalesce(u.sessionstart, '') = ''
                    or s.backend_start::text = u.sessionstart));
        if not ended then
            return query select 'IN', u.userid, null::text, u.sessionhost, u.sessionprocess::bigint,
                u.sessionstart, u.loginat::timestamp;
            return;
        end if;
    end if;
    update admin set status = 'IN', sessionhost = p_host, sessionprocess = p_process,
        sessionstart = p_started, loginat = date_trunc('second', localtimestamp) where userid = u.userid;
    delete from sessiontoken where expires <= localtimestamp;
    token := replace(gen_random_uuid()::text || gen_random_uuid()::text, '-', '');
    insert into sessiontoken (tokenhash, userid, expires)
    values (sha256(convert_to(token, 'UTF8')), u.userid, date_trunc('second', localtimestamp) + interval '12 hours');
    perform tiravo_audit('LOGIN', 'admin', u.userid::text, null,
        jsonb_build_object('host', p_host, 'process', p_process, 'released', ended));
    return query select case when ended then 'RELEASED' else 'LOGGEDIN' end, u.userid, token,
        null::text, null::bigint, null::text, null::timestamp;
end $$;
CREATE FUNCTION public.tiravo_logout(p_token text, p_userid integer) RETURNS void
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'pg_catalog', 'public'
    SET "TimeZone" TO 'Etc/UTC'
    AS $$ 
declare
    digest bytea := sha256(convert_to(coalesce(p_token, ''), 'UTF8'));
    uid integer;
begin
    select t.userid into uid from sessiontoken t where t.tokenhash = digest;
    if uid is null then
        return;
    end if;
    if uid is distinct from p_userid then
        raise exception 'the session belongs to another user' using errcode = '42501';
    end if;
    perform set_config('tiravo.userid', uid::text, true);
    perform set_config('tiravo.username', (select a."user" from admin a where a.userid = uid),
                       true);
    update admin set status = 'OUT', sessionhost = null, sessionprocess = null,
        sessionstart = null, loginat = null where userid = uid;
    delete from sessiontoken where tokenhash = digest;
    perform tiravo_audit('LOGOUT', 'admin', uid::text, null, null);
end $$;
CREATE FUNCTION public.tiravo_master_gate() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'pg_catalog', 'public'
    SET "TimeZone" TO 'Etc/UTC'
    AS $$ 
begin
    if not pg_has_role(session_user, (select c.relowner from pg_class c where c.oid = tg_relid),
                       'MEMBER')
       and not exists (select 1 from adminwrites w where w.xid = pg_current_xact_id()) then
        raise exception 'only ADMIN may change %', tg_table_name using errcode = '42501';
    end if;
    return null;
end $$;
CREATE FUNCTION public.tiravo_notify_booking() RETURNS trigger
    LANGUAGE plpgsql
    AS $$ declare r record; h record; payload text; begin if tg_op = 'DELETE' then r := old; else r := new; end if; if tg_table_name = 'bookingdtl' then select hallid, showdt, showname into h from bookinghdr where ticketno = r.ticketno; elsif tg_table_name = 'telebookdtl' then select hallid, showdt, showname into h from telebookhdr where ticketno = r.ticketno; else h := r; end if; if h.hallid is not null then payload := h.hallid || '|' || coalesce(to_char(h.showdt, 'YYYY-MM-DD'), ''); if octet_length(payload) + 1 + octet_length(coalesce(h.showname, '')) <= 7999 then payload := payload || '|' || coalesce(h.showname, ''); end if; perform pg_notify('tiravo_bookings', payload); end if; return null; end $$;
CREATE FUNCTION public.tiravo_password_settings(p_user text) RETURNS text
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'pg_catalog', 'public'
    SET "TimeZone" TO 'Etc/UTC'
    AS $_$ 
begin
    return (select regexp_replace(a.pwd, '\$[^$]*$', '') from admin a where a."user" = p_user
            order by a.userid limit 1);
end $_$;
CREATE FUNCTION public.tiravo_password_settings_of(p_userid integer) RETURNS text
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'pg_catalog', 'public'
    SET "TimeZone" TO 'Etc/UTC'
    AS $_$ 
begin
    return (select regexp_replace(a.pwd, '\$[^$]*$', '') from admin a where a.userid = p_userid);
end $_$;
CREATE FUNCTION public.tiravo_password_verifier(p_hash text) RETURNS text
    LANGUAGE sql IMMUTABLE
    SET search_path TO 'pg_catalog', 'public'
    AS $_$
select substring(p_hash from '^(.*)\$[^$]*$') || '$sha256:'
       || encode(sha256(convert_to(substring(p_hash from '\$([^$]+)$'), 'UTF8')), 'hex')
where p_hash ~ '^\$argon2id\$[^$]*\$[^$]*\$[^$]*\$[A-Za-z0-9+/]+$'
$_$;
CREATE FUNCTION public.tiravo_release_lock(p_token text) RETURNS text
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'pg_catalog', 'public'
    SET "TimeZone" TO 'Etc/UTC'
    AS $$ 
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
end $$;
CREATE FUNCTION public.tiravo_renew_place(p_token text, p_host text, p_process bigint, p_started text, p_old_process bigint, p_old_started text) RETURNS void
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'pg_catalog', 'public'
    SET "TimeZone" TO 'Etc/UTC'
    AS $$ 
declare
    uid integer := tiravo_session_user(p_token);
begin
    update admin set sessionhost = p_host, sessionprocess = p_process, sessionstart = p_started
    where userid = uid and status = 'IN' and sessionprocess = p_old_process
      and sessionstart = p_old_started;
end $$;
CREATE FUNCTION public.tiravo_same_hash(p_given text, p_stored text) RETURNS boolean
    LANGUAGE sql IMMUTABLE
    SET search_path TO 'pg_catalog', 'public'
    AS $$
select coalesce(sha256(convert_to(tiravo_password_verifier(p_given), 'UTF8'))
                = sha256(convert_to(p_stored, 'UTF8')), false)
$$;
CREATE FUNCTION public.tiravo_sell(p_token text, p_hallid integer, p_showdt date, p_showid integer, p_showname text, p_classid integer, p_movid integer, p_rows text[], p_seatnos integer[], p_reservation integer, p_saleid text, p_wait_ms integer) RETURNS TABLE(r_outcome text, r_ticketno integer, r_row text, r_seatno integer)
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'pg_catalog', 'public'
    SET "TimeZone" TO 'Etc/UTC'
    AS $$ 
declare
    uid integer := tiravo_session_user(p_token);
    seats integer := coalesce(cardinality(p_rows), 0);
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
    perform set_config('lock_timeout', greatest(1, coalesce(p_wait_ms, 0))::text, true);
    update permission set "full" = 1 where "full" = 0;
    get diagnostics changed = row_count;
    if changed = 0 then
        return query select 'LOCKLEFTSET', null::integer, null::text, null::integer;
        return;
    end if;
    if coalesce(p_reservation, 0) <> 0 then
        select * into held from telebookhdr h where h.ticketno = p_reservation for update;
        if not found or held.status is distinct from 'RESERVE'
           or held.hallid is distinct from p_hallid or held.showdt is distinct from p_showdt
           or held.showname is distinct from p_showname
           or held.classid is distinct from p_classid
           or exists (select d.row, d.seatno from telebookdtl d where d.ticketno = p_reservation
                      except select * from unnest(p_rows, p_seatnos))
           or exists (select * from unnest(p_rows, p_seatnos)
                      except select d.row, d.seatno from telebookdtl d
                      where d.ticketno = p_reservation)
           or (select count(*) from (select distinct * from unnest(p_rows, p_seatnos)) x)
              <> seats then
            update permission set "full" = 0;
            return query select 'RESERVATIONCHANGED', null::integer, null::text, null::integer;
            return;
        end if;
    end if;
    select w.r, w.s into taken from unnest(p_rows, p_seatnos) with ordinality w(r, s, k)
    where exists (select 1 from bookinghdr h join bookingdtl d on d.ticketno = h.ticketno
                  where h.hallid = p_hallid and h.showdt = p_showdt and h.showname = p_showname
                    and h.classid = p_classid and h.status <> 'CANCEL' and d.row = w.r
                    and d.seatno = w.s)
       or exists (select 1 from telebookhdr h join telebookdtl d on d.ticketno = h.ticketno
                  where h.hallid = p_hallid and h.showdt = p_showdt and h.showname = p_showname
                    and h.classid = p_classid and h.status <> 'CANCEL'
                    and h.ticketno <> coalesce(p_reservation, 0) and d.row = w.r
                    and d.seatno = w.s)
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
        noofseats, amount, tax, surcharge, total, status, bookedby, soldat, saleid)
    values (ticket, p_showdt, p_showid, p_hallid, p_showname, p_classid, p_movid, seats,
        fare.charge * seats, fare.tax * seats, fare.surcharge * seats,
        fare.tax * seats + fare.charge * seats + fare.surcharge * seats, 'ONLINE',
        current_setting('tiravo.username'), date_trunc('second', localtimestamp), p_saleid);
    insert into bookingdtl (sno, ticketno, row, seatno)
    select first_sno + w.k - 1, ticket, w.r, w.s
    from unnest(p_rows, p_seatnos) with ordinality w(r, s, k) order by w.k;
    update permission set "full" = 0;
    return query select 'BOOKED', ticket, null::text, null::integer;
end $$;
CREATE FUNCTION public.tiravo_session_user(p_token text) RETURNS integer
    LANGUAGE plpgsql
    SET search_path TO 'pg_catalog', 'public'
    SET "TimeZone" TO 'Etc/UTC'
    AS $$
declare
    digest bytea := sha256(convert_to(coalesce(p_token, ''), 'UTF8'));
    uid integer;
    uname text;
    expiry timestamp;
begin
    select t.userid, t.expires into uid, expiry from sessiontoken t where t.tokenhash = digest;
    select a."user" into uname from admin a where a.userid = uid;
    if uid is null or expiry <= localtimestamp or uname is null then
        raise exception 'the session has ended: log in again' using errcode = '28000';
    end if;
    if expiry < localtimestamp + interval '11 hours' then
        update sessiontoken set expires = date_trunc('second', localtimestamp) + interval '12 hours'
        where tokenhash = digest;
    end if;
    perform set_config('tiravo.userid', uid::text, true);
    perform set_config('tiravo.username', uname, true);
    return uid;
end $$;
CREATE FUNCTION public.tiravo_terminate_session(p_token text, p_userid integer) RETURNS void
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'pg_catalog', 'public'
    SET "TimeZone" TO 'Etc/UTC'
    AS $$ 
declare
    uid integer := tiravo_admin_user(p_token);
begin
    update admin set status = 'OUT', sessionhost = null, sessionprocess = null,
        sessionstart = null, loginat = null where p_userid is null or userid = p_userid;
    delete from sessiontoken where (p_userid is null or userid = p_userid)
        and tokenhash <> sha256(convert_to(p_token, 'UTF8'));
    perform tiravo_audit('SESSION TERMINATED', 'admin', coalesce(p_userid::text, 'ALL'), null,
        null);
end $$;
CREATE FUNCTION public.tiravo_update_user(p_token text, p_userid integer, p_name text, p_hash text) RETURNS void
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'pg_catalog', 'public'
    SET "TimeZone" TO 'Etc/UTC'
    AS $_$ 
declare
    uid integer := tiravo_admin_user(p_token);
begin
    if coalesce(p_hash, '') !~ '^\$argon2id\$' then
        raise exception 'not a password hash' using errcode = '22023';
    end if;
    if exists (select 1 from admin a where upper(a."user") = upper(p_name)
               and a.userid <> p_userid) then
        raise exception 'the user % exists already', p_name;
    end if;
    update admin set "user" = p_name, pwd = p_hash where userid = p_userid;
end $_$;
CREATE TABLE public.admin (
    userid integer NOT NULL,
    "user" text NOT NULL,
    pwd text NOT NULL,
    status text NOT NULL,
    sessionhost text,
    sessionprocess integer,
    sessionstart text,
    loginat timestamp(0) without time zone
);
CREATE TABLE public.adminwrites (
    xid xid8 NOT NULL
);
CREATE TABLE public.audittrail (
    entryid bigint NOT NULL,
    at timestamp(0) without time zone DEFAULT date_trunc('second'::text, LOCALTIMESTAMP) NOT NULL,
    userid integer,
    username text,
    dbrole text DEFAULT SESSION_USER NOT NULL,
    clientaddr text DEFAULT host(inet_client_addr()),
    action text NOT NULL,
    tablename text,
    rowkey text,
    oldvalue jsonb,
    newvalue jsonb
);
ALTER TABLE public.audittrail ALTER COLUMN entryid ADD GENERATED BY DEFAULT AS IDENTITY (
    SEQUENCE NAME public.audittrail_entryid_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);
CREATE TABLE public.bookingdtl (
    sno integer NOT NULL,
    ticketno integer NOT NULL,
    "row" text NOT NULL,
    seatno integer NOT NULL
);
CREATE TABLE public.bookinghdr (
    ticketno integer NOT NULL,
    showdt date NOT NULL,
    showid integer,
    hallid integer NOT NULL,
    showname text,
    classid integer,
    movid integer,
    noofseats integer,
    amount double precision,
    tax double precision,
    surcharge double precision,
    total double precision,
    status text NOT NULL,
    bookedby text,
    soldat timestamp(0) without time zone,
    cancelledat timestamp(0) without time zone,
    cancelledby text,
    cancelledstatus text,
    saleid text
);
CREATE TABLE public.callerinfo (
    ticketid integer NOT NULL,
    name text,
    address text,
    phone text,
    noofseats integer
);
CREATE TABLE public.class (
    classid integer NOT NULL,
    class text NOT NULL,
    hallid integer NOT NULL,
    colorid integer NOT NULL,
    colorcode text NOT NULL,
    charge double precision NOT NULL,
    tax double precision NOT NULL,
    surcharge double precision NOT NULL
);
CREATE TABLE public.color (
    id integer NOT NULL,
    code integer NOT NULL
);
CREATE TABLE public.distributor (
    did integer NOT NULL,
    name text NOT NULL,
    companyname text,
    address text,
    city text,
    state text,
    resno text,
    offno text,
    mobile text,
    charge double precision,
    email text
);
CREATE TABLE public.hall (
    hallid integer NOT NULL,
    hallname text NOT NULL
);
CREATE TABLE public.movie (
    movid integer NOT NULL,
    name text NOT NULL,
    hallid integer NOT NULL,
    did integer NOT NULL,
    noofshows integer NOT NULL,
    dtfrom date NOT NULL,
    dtto date
);
CREATE TABLE public.moviedetail (
    sno integer NOT NULL,
    movid integer NOT NULL,
    showid integer NOT NULL,
    showname text NOT NULL,
    timefrom text NOT NULL
);
CREATE TABLE public.permission (
    "full" integer NOT NULL
);
CREATE TABLE public.schemaversion (
    version integer NOT NULL
);
CREATE TABLE public.seat (
    seatid integer NOT NULL,
    classid integer NOT NULL,
    hallid integer NOT NULL,
    "row" text NOT NULL,
    seatno integer NOT NULL,
    "position" integer NOT NULL
);
CREATE TABLE public.sessiontoken (
    tokenhash bytea NOT NULL,
    userid integer NOT NULL,
    expires timestamp(0) without time zone NOT NULL
);
CREATE TABLE public.telebookdtl (
    ticketno integer NOT NULL,
    "row" text,
    seatno integer
);
CREATE TABLE public.telebookhdr (
    ticketno integer NOT NULL,
    hallid integer,
    showdt date,
    showname text,
    classid integer,
    movid integer,
    status text
);
INSERT INTO public.admin VALUES (1, 'ADMIN', '$argon2id$v=19$m=65536,t=2,p=1$SvC5h/oOdQI8ksNp8Bs5LQ$sha256:7ebc8d86846092c9c4bc304041a8dcf9a6870a5ca974206467d938e3d345970f', 'OUT', NULL, NULL, NULL, NULL);
INSERT INTO public.audittrail VALUES (1, '2026-12-13 16:36:22', NULL, NULL, 'tiravo', '127.0.0.1', 'USER ADDED', 'admin', '1', NULL, '{"user": "ADMIN", "status": "OUT", "userid": 1, "loginat": null, "sessionhost": null, "sessionstart": null, "sessionprocess": null}');
INSERT INTO public.color VALUES (1, 11694592);
INSERT INTO public.color VALUES (2, 40934);
INSERT INTO public.color VALUES (3, 7577088);
INSERT INTO public.color VALUES (4, 10975692);
INSERT INTO public.color VALUES (5, 4383984);
INSERT INTO public.permission VALUES (0);
INSERT INTO public.schemaversion VALUES (5);
SELECT pg_catalog.setval('public.audittrail_entryid_seq', 1, true);
ALTER TABLE ONLY public.admin
    ADD CONSTRAINT admin_pkey PRIMARY KEY (userid);
ALTER TABLE ONLY public.adminwrites
    ADD CONSTRAINT adminwrites_pkey PRIMARY KEY (xid);
ALTER TABLE ONLY public.audittrail
    ADD CONSTRAINT audittrail_pkey PRIMARY KEY (entryid);
ALTER TABLE ONLY public.bookingdtl
    ADD CONSTRAINT bookingdtl_pkey PRIMARY KEY (sno);
ALTER TABLE ONLY public.bookinghdr
    ADD CONSTRAINT bookinghdr_pkey PRIMARY KEY (ticketno);
ALTER TABLE ONLY public.callerinfo
    ADD CONSTRAINT callerinfo_pkey PRIMARY KEY (ticketid);
ALTER TABLE ONLY public.class
    ADD CONSTRAINT class_classid_hallid_key UNIQUE (classid, hallid);
ALTER TABLE ONLY public.class
    ADD CONSTRAINT class_pkey PRIMARY KEY (classid);
ALTER TABLE ONLY public.color
    ADD CONSTRAINT color_pkey PRIMARY KEY (id);
ALTER TABLE ONLY public.distributor
    ADD CONSTRAINT distributor_pkey PRIMARY KEY (did);
ALTER TABLE ONLY public.hall
    ADD CONSTRAINT hall_pkey PRIMARY KEY (hallid);
ALTER TABLE ONLY public.movie
    ADD CONSTRAINT movie_pkey PRIMARY KEY (movid);
ALTER TABLE ONLY public.moviedetail
    ADD CONSTRAINT moviedetail_pkey PRIMARY KEY (sno);
ALTER TABLE ONLY public.seat
    ADD CONSTRAINT seat_pkey PRIMARY KEY (seatid);
ALTER TABLE ONLY public.sessiontoken
    ADD CONSTRAINT sessiontoken_pkey PRIMARY KEY (tokenhash);
ALTER TABLE ONLY public.telebookhdr
    ADD CONSTRAINT telebookhdr_pkey PRIMARY KEY (ticketno);
CREATE INDEX audittrail_at ON public.audittrail USING btree (at);
CREATE INDEX bookingdtl_ticket ON public.bookingdtl USING btree (ticketno);
CREATE INDEX bookinghdr_cancelled ON public.bookinghdr USING btree (cancelledat);
CREATE INDEX bookinghdr_movie ON public.bookinghdr USING btree (movid);
CREATE UNIQUE INDEX bookinghdr_sale ON public.bookinghdr USING btree (saleid);
CREATE INDEX bookinghdr_show ON public.bookinghdr USING btree (showdt, showid, hallid);
CREATE INDEX bookinghdr_sold ON public.bookinghdr USING btree (soldat);
CREATE UNIQUE INDEX class_slot ON public.class USING btree (hallid, colorid);
CREATE INDEX movie_hall ON public.movie USING btree (hallid);
CREATE INDEX moviedetail_movie ON public.moviedetail USING btree (movid);
CREATE UNIQUE INDEX seat_cell ON public.seat USING btree (hallid, "position");
CREATE INDEX seat_class ON public.seat USING btree (hallid, classid);
CREATE INDEX telebookdtl_ticket ON public.telebookdtl USING btree (ticketno);
CREATE INDEX telebookhdr_show ON public.telebookhdr USING btree (showdt, hallid);
CREATE TRIGGER admin_audit AFTER INSERT OR DELETE OR UPDATE ON public.admin FOR EACH ROW EXECUTE FUNCTION public.tiravo_audit_row();
CREATE TRIGGER admin_pwd_verifier BEFORE INSERT OR UPDATE OF pwd ON public.admin FOR EACH ROW EXECUTE FUNCTION public.tiravo_keep_verifier();
CREATE TRIGGER audittrail_kept BEFORE DELETE OR UPDATE ON public.audittrail FOR EACH ROW EXECUTE FUNCTION public.tiravo_audit_kept();
CREATE TRIGGER bookingdtl_notify AFTER INSERT OR DELETE OR UPDATE ON public.bookingdtl FOR EACH ROW EXECUTE FUNCTION public.tiravo_notify_booking();
CREATE TRIGGER bookinghdr_audit AFTER INSERT OR DELETE OR UPDATE ON public.bookinghdr FOR EACH ROW EXECUTE FUNCTION public.tiravo_audit_row();
CREATE TRIGGER bookinghdr_notify AFTER INSERT OR DELETE OR UPDATE ON public.bookinghdr FOR EACH ROW EXECUTE FUNCTION public.tiravo_notify_booking();
CREATE TRIGGER class_audit AFTER INSERT OR DELETE OR UPDATE ON public.class FOR EACH ROW EXECUTE FUNCTION public.tiravo_audit_master();
CREATE TRIGGER class_gate BEFORE INSERT OR DELETE OR UPDATE ON public.class FOR EACH STATEMENT EXECUTE FUNCTION public.tiravo_master_gate();
CREATE TRIGGER distributor_audit AFTER INSERT OR DELETE OR UPDATE ON public.distributor FOR EACH ROW EXECUTE FUNCTION public.tiravo_audit_master();
CREATE TRIGGER distributor_gate BEFORE INSERT OR DELETE OR UPDATE ON public.distributor FOR EACH STATEMENT EXECUTE FUNCTION public.tiravo_master_gate();
CREATE TRIGGER hall_audit AFTER INSERT OR DELETE OR UPDATE ON public.hall FOR EACH ROW EXECUTE FUNCTION public.tiravo_audit_master();
CREATE TRIGGER hall_gate BEFORE INSERT OR DELETE OR UPDATE ON public.hall FOR EACH STATEMENT EXECUTE FUNCTION public.tiravo_master_gate();
CREATE TRIGGER movie_audit AFTER INSERT OR DELETE OR UPDATE ON public.movie FOR EACH ROW EXECUTE FUNCTION public.tiravo_audit_master();
CREATE TRIGGER movie_gate BEFORE INSERT OR DELETE OR UPDATE ON public.movie FOR EACH STATEMENT EXECUTE FUNCTION public.tiravo_master_gate();
CREATE TRIGGER moviedetail_audit AFTER INSERT OR DELETE OR UPDATE ON public.moviedetail FOR EACH ROW EXECUTE FUNCTION public.tiravo_audit_master();
CREATE TRIGGER moviedetail_gate BEFORE INSERT OR DELETE OR UPDATE ON public.moviedetail FOR EACH STATEMENT EXECUTE FUNCTION public.tiravo_master_gate();
CREATE TRIGGER seat_gate BEFORE INSERT OR DELETE OR UPDATE ON public.seat FOR EACH STATEMENT EXECUTE FUNCTION public.tiravo_master_gate();
CREATE TRIGGER telebookdtl_notify AFTER INSERT OR DELETE OR UPDATE ON public.telebookdtl FOR EACH ROW EXECUTE FUNCTION public.tiravo_notify_booking();
CREATE TRIGGER telebookhdr_audit AFTER INSERT OR DELETE OR UPDATE ON public.telebookhdr FOR EACH ROW EXECUTE FUNCTION public.tiravo_audit_row();
CREATE TRIGGER telebookhdr_notify AFTER INSERT OR DELETE OR UPDATE ON public.telebookhdr FOR EACH ROW EXECUTE FUNCTION public.tiravo_notify_booking();
ALTER TABLE ONLY public.class
    ADD CONSTRAINT class_hallid_fkey FOREIGN KEY (hallid) REFERENCES public.hall(hallid);
ALTER TABLE ONLY public.movie
    ADD CONSTRAINT movie_did_fkey FOREIGN KEY (did) REFERENCES public.distributor(did);
ALTER TABLE ONLY public.movie
    ADD CONSTRAINT movie_hallid_fkey FOREIGN KEY (hallid) REFERENCES public.hall(hallid);
ALTER TABLE ONLY public.moviedetail
    ADD CONSTRAINT moviedetail_movid_fkey FOREIGN KEY (movid) REFERENCES public.movie(movid);
ALTER TABLE ONLY public.seat
    ADD CONSTRAINT seat_classid_hallid_fkey FOREIGN KEY (classid, hallid) REFERENCES public.class(classid, hallid);
