-- Logging in, the session and the users. A password never travels: the
-- server hands out a challenge with the password's settings, and the counter
-- answers with a proof made from the key that its hash of the typed password
-- gives. A token works only on the server session it was issued to.

drop function if exists tiravo_password_settings(text);
drop function if exists tiravo_password_settings_of(integer);
drop function if exists tiravo_login(text, text, text, bigint, text);
drop function if exists tiravo_check_admin_password(text);
drop function if exists tiravo_change_password(text, integer, text, text);
drop function if exists tiravo_same_hash(text, text);

-- The settings and salt of a user's password (not secret) and a challenge
-- for this server session; no row for an unknown user. By name, or by id
-- when the name is null.
create or replace function tiravo_challenge(p_user text, p_userid integer)
    returns table (r_userid integer, r_settings text, r_nonce bytea)
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    u record;
begin
    select a.userid, regexp_replace(a.pwd, '\$[^$]*$', '') as settings into u from admin a
    where (p_user is not null and a."user" = p_user)
       or (p_user is null and a.userid = p_userid)
    order by a.userid limit 1;
    if not found then
        return;
    end if;
    return query select u.userid, u.settings, tiravo_new_challenge(u.userid);
end $fn$;

-- Whether a session that the users' table names still runs on the server:
-- its process with the same start. Times are compared as times.
create or replace function tiravo_session_alive(p_process integer, p_started text)
    returns boolean language plpgsql set search_path = pg_catalog, public as $fn$
declare
    started timestamptz;
    actual timestamptz;
begin
    if coalesce(p_process, 0) = 0 then
        return true;
    end if;
    select s.backend_start into actual from pg_stat_activity s where s.pid = p_process;
    if not found then
        return false;
    end if;
    if actual is null or coalesce(p_started, '') = '' then
        return true;
    end if;
    begin
        started := p_started::timestamptz;
    exception when others then
        return false; -- not a start that this server wrote: another session's
    end;
    return actual = started;
end $fn$;

create or replace function tiravo_login(p_user text, p_nonce bytea, p_proof bytea, p_host text,
    p_process bigint, p_started text)
    returns table (r_outcome text, r_userid integer, r_token text, r_host text,
                   r_process bigint, r_started text, r_since timestamp)
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    u admin%rowtype;
    ended boolean := false;
    token text;
begin
    select * into u from admin a where a."user" = p_user order by a.userid limit 1;
    if not found then
        return query select 'UNKNOWN', null::integer, null::text, null::text, null::bigint,
            null::text, null::timestamp;
        return;
    end if;
    -- The proof first, without a lock: a wrong one holds no row.
    perform tiravo_wait_after_refusals(u.userid);
    if not tiravo_take_challenge(p_nonce, u.userid)
       or not tiravo_password_proved(u.pwd, p_nonce, p_proof) then
        perform tiravo_refused(u.userid, u."user", 'LOGIN REFUSED');
        return query select 'WRONG', u.userid, null::text, null::text, null::bigint,
            null::text, null::timestamp;
        return;
    end if;
    perform tiravo_lock_user(u.userid);
    select * into u from admin a where a.userid = u.userid;
    perform tiravo_act_as(u.userid, u."user");
    if u.status = 'IN' and u."user" <> 'ADMIN' then
        -- Only a session whose server backend is known to be gone is taken over.
        ended := coalesce(u.sessionprocess, 0) <> 0
                 and not tiravo_session_alive(u.sessionprocess, u.sessionstart);
        if not ended then
            return query select 'IN', u.userid, null::text, u.sessionhost,
                u.sessionprocess::bigint, u.sessionstart, u.loginat::timestamp;
            return;
        end if;
    end if;
    update admin set status = 'IN', sessionhost = p_host, sessionprocess = p_process,
        sessionstart = p_started, loginat = date_trunc('second', tiravo_clock())
    where userid = u.userid;
    -- A taken-over session's tokens end with it.
    if ended then
        delete from sessiontoken where userid = u.userid;
    end if;
    delete from sessiontoken where ctid = any (array(
        select t.ctid from sessiontoken t where t.expires <= tiravo_clock() limit 100
        for update skip locked));
    token := replace(gen_random_uuid()::text || gen_random_uuid()::text, '-', '');
    insert into sessiontoken (tokenhash, userid, expires, pid, backendstart)
    values (tiravo_token_key(token), u.userid,
            date_trunc('second', tiravo_clock()) + interval '12 hours', pg_backend_pid(),
            tiravo_backend_start());
    delete from loginfailure f where f.userid = u.userid
      and f.ctid = any (array(select x.ctid from loginfailure x where x.userid = u.userid
                              for update skip locked));
    perform tiravo_audit('LOGIN', 'admin', u.userid::text, null,
        jsonb_build_object('host', p_host, 'process', p_process, 'released', ended));
    return query select case when ended then 'RELEASED' else 'LOGGEDIN' end, u.userid, token,
        null::text, null::bigint, null::text, null::timestamp;
end $fn$;

-- A challenge for this server session's token, after a reconnection.
create or replace function tiravo_token_challenge() returns bytea
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
begin
    return tiravo_new_challenge(null);
end $fn$;

-- Moves a token to this server session: the counter proves that it holds the
-- token's key by answering this session's challenge, without sending the
-- token. p_tokenhash names the token (its stored digest, not a secret).
create or replace function tiravo_rebind(p_tokenhash bytea, p_nonce bytea, p_proof bytea)
    returns text language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    changed integer;
begin
    if not tiravo_take_challenge(p_nonce, null)
       or not tiravo_proof_matches(p_tokenhash, p_nonce, p_proof) then
        return 'REFUSED';
    end if;
    update sessiontoken set pid = pg_backend_pid(), backendstart = tiravo_backend_start()
    where tokenhash = p_tokenhash and expires > tiravo_clock();
    get diagnostics changed = row_count;
    return case when changed = 1 then 'BOUND' else 'ENDED' end;
end $fn$;

create or replace function tiravo_renew_place(p_token text, p_host text, p_process bigint,
    p_started text, p_old_process bigint, p_old_started text) returns void
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    uid integer := tiravo_session_user(p_token);
begin
    update admin set sessionhost = p_host, sessionprocess = p_process, sessionstart = p_started
    where userid = uid and status = 'IN' and sessionprocess = p_old_process
      and sessionstart = p_old_started;
end $fn$;

-- Logging off ends every session of the user at the server: a token copied
-- from it stops working. A session that has ended already (terminated, or
-- expired while the counter stood idle) logs off without a word.
create or replace function tiravo_logout(p_token text, p_userid integer) returns void
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    uid integer;
begin
    select t.userid into uid from sessiontoken t where t.tokenhash = tiravo_token_key(p_token);
    if uid is null then
        return;
    end if;
    if uid is distinct from p_userid then
        raise exception 'the session belongs to another user' using errcode = '42501';
    end if;
    perform tiravo_act_as(uid, (select a."user" from admin a where a.userid = uid));
    perform tiravo_lock_user(uid);
    update admin set status = 'OUT', sessionhost = null, sessionprocess = null,
        sessionstart = null, loginat = null where userid = uid;
    delete from sessiontoken where userid = uid;
    perform tiravo_audit('LOGOUT', 'admin', uid::text, null, null);
end $fn$;

-- Ends the sessions at the server too: their tokens stop working. The
-- caller's own stays.
create or replace function tiravo_terminate_session(p_token text, p_userid integer) returns void
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    uid integer := tiravo_admin_user(p_token);
begin
    update admin set status = 'OUT', sessionhost = null, sessionprocess = null,
        sessionstart = null, loginat = null where p_userid is null or userid = p_userid;
    delete from sessiontoken where (p_userid is null or userid = p_userid)
        and tokenhash <> tiravo_token_key(p_token);
    perform tiravo_audit('SESSION TERMINATED', 'admin', coalesce(p_userid::text, 'ALL'), null,
        null);
end $fn$;

-- ADMIN's password, asked before sessions are ended: only a logged-in user
-- may ask, with a proof of this session's challenge; refusals are counted and
-- entered as the log-ins' are.
create or replace function tiravo_check_admin_password(p_token text, p_nonce bytea,
    p_proof bytea) returns boolean
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    uid integer := tiravo_session_user(p_token);
    a admin%rowtype;
begin
    select * into a from admin x where x."user" = 'ADMIN' order by x.userid limit 1;
    if not found then
        return false;
    end if;
    perform tiravo_wait_after_refusals(a.userid);
    if tiravo_take_challenge(p_nonce, a.userid) and tiravo_password_proved(a.pwd, p_nonce, p_proof)
    then
        return true;
    end if;
    perform tiravo_refused(a.userid, a."user", 'ADMIN PASSWORD REFUSED', true);
    return false;
end $fn$;

-- A user's own password, or any user's by ADMIN: the old one is always
-- proved. Every other session of the user ends with the change.
create or replace function tiravo_change_password(p_token text, p_userid integer,
    p_nonce bytea, p_proof bytea, p_new text) returns text
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    uid integer := tiravo_session_user(p_token);
    target admin%rowtype;
begin
    if uid <> p_userid and not exists (select 1 from admin a where a.userid = uid
                                       and a."user" = 'ADMIN') then
        raise exception 'the session belongs to another user' using errcode = '42501';
    end if;
    if not tiravo_is_verifier(p_new) then
        raise exception 'not a password verifier' using errcode = '22023';
    end if;
    select * into target from admin a where a.userid = p_userid;
    if not found then
        return 'OLDWRONG';
    end if;
    perform tiravo_wait_after_refusals(target.userid);
    if not tiravo_take_challenge(p_nonce, target.userid)
       or not tiravo_password_proved(target.pwd, p_nonce, p_proof) then
        perform tiravo_refused(target.userid, target."user", 'PASSWORD CHANGE REFUSED');
        return 'OLDWRONG';
    end if;
    perform tiravo_lock_user(p_userid);
    update admin set pwd = p_new where userid = p_userid;
    delete from sessiontoken where userid = p_userid and tokenhash <> tiravo_token_key(p_token);
    return 'CHANGED';
end $fn$;

drop function if exists tiravo_add_user(text, text, text);
create or replace function tiravo_add_user(p_token text, p_name text, p_verifier text)
    returns integer language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    uid integer := tiravo_admin_user(p_token);
    id integer;
begin
    if not tiravo_is_verifier(p_verifier) then
        raise exception 'not a password verifier' using errcode = '22023';
    end if;
    if exists (select 1 from admin a where upper(a."user") = upper(p_name)) then
        raise exception 'the user % exists already', p_name;
    end if;
    select coalesce(max(a.userid), 0) + 1 into id from admin a;
    insert into admin (userid, "user", pwd, status) values (id, p_name, p_verifier, 'OUT');
    return id;
end $fn$;

drop function if exists tiravo_update_user(text, integer, text, text);
create or replace function tiravo_update_user(p_token text, p_userid integer, p_name text,
    p_verifier text) returns void
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    uid integer := tiravo_admin_user(p_token);
begin
    if not tiravo_is_verifier(p_verifier) then
        raise exception 'not a password verifier' using errcode = '22023';
    end if;
    if exists (select 1 from admin a where upper(a."user") = upper(p_name)
               and a.userid <> p_userid) then
        raise exception 'the user % exists already', p_name;
    end if;
    perform tiravo_lock_user(p_userid);
    update admin set "user" = p_name, pwd = p_verifier where userid = p_userid;
    -- A new password ends the user's other sessions.
    delete from sessiontoken where userid = p_userid and tokenhash <> tiravo_token_key(p_token);
end $fn$;
