-- Helpers of the owner's functions. None of them is a definer: called from an
-- owner's function they act as the owner, called by a client role they fail
-- on the tables they touch.

-- Bitwise exclusive or of two byte strings of one length.
create or replace function tiravo_xor(a bytea, b bytea) returns bytea
    language plpgsql immutable strict set search_path = pg_catalog, public as $fn$
declare
    r bytea := a;
begin
    if length(a) <> length(b) then
        return null;
    end if;
    for i in 0 .. length(a) - 1 loop
        r := set_byte(r, i, get_byte(a, i) # get_byte(b, i));
    end loop;
    return r;
end $fn$;

-- HMAC-SHA256 of a message under a key of at most 64 bytes.
create or replace function tiravo_hmac(k bytea, m bytea) returns bytea
    language sql immutable strict set search_path = pg_catalog, public as $fn$
select sha256(tiravo_xor(p.key, decode(repeat('5c', 64), 'hex'))
              || sha256(tiravo_xor(p.key, decode(repeat('36', 64), 'hex')) || m))
from (select k || decode(repeat('00', 64 - length(k)), 'hex') as key) p
$fn$;

-- When this server session began: with its process id it names the session,
-- as a process id alone may be reused. Null where the owner may not read it.
create or replace function tiravo_backend_start() returns timestamptz
    language sql stable set search_path = pg_catalog, public as $fn$
select a.backend_start from pg_stat_get_activity(pg_backend_pid()) a
$fn$;

-- The clock at the call, in the install's zone, never the transaction's start.
create or replace function tiravo_clock() returns timestamp
    language sql volatile set search_path = pg_catalog, public as $fn$
select clock_timestamp()::timestamp
$fn$;

-- The user for whom this transaction acts, for the audit trail.
create or replace function tiravo_act_as(p_userid integer, p_username text) returns void
    language sql set search_path = pg_catalog, public as $fn$
insert into actingsession (pid, xid, userid, username)
values (pg_backend_pid(), pg_current_xact_id(), p_userid, p_username)
on conflict (pid) do update set xid = excluded.xid, userid = excluded.userid,
    username = excluded.username
$fn$;

create or replace function tiravo_audit_as(p_userid integer, p_username text, p_action text,
    p_table text, p_key text, p_old jsonb, p_new jsonb) returns void
    language sql set search_path = pg_catalog, public as $fn$
insert into audittrail (userid, username, action, tablename, rowkey, oldvalue, newvalue)
values (p_userid, p_username, p_action, p_table, p_key, p_old, p_new)
$fn$;

-- An entry under the user of this transaction's owner's function; none when
-- a client role wrote the row itself (its role is entered).
create or replace function tiravo_audit(p_action text, p_table text, p_key text, p_old jsonb,
    p_new jsonb) returns void language sql set search_path = pg_catalog, public as $fn$
insert into audittrail (userid, username, action, tablename, rowkey, oldvalue, newvalue)
select s.userid, s.username, p_action, p_table, p_key, p_old, p_new
from (select 1) one
left join actingsession s on s.pid = pg_backend_pid() and s.xid = pg_current_xact_id()
$fn$;

-- What sessiontoken keeps of a token: the digest of its key, the key being
-- the digest of the token. The key answers a challenge after a reconnection.
create or replace function tiravo_token_key(p_token text) returns bytea
    language sql immutable set search_path = pg_catalog, public as $fn$
select sha256(sha256(convert_to(coalesce(p_token, ''), 'UTF8')))
$fn$;

-- The user behind a token, for the rest of the transaction. The token works
-- only on the server session that it was issued to (or re-proved on); one in
-- use is kept alive for twelve hours.
create or replace function tiravo_session_user(p_token text) returns integer
    language plpgsql set search_path = pg_catalog, public as $fn$
declare
    t record;
    uname text;
begin
    select s.userid, s.expires, s.pid, s.backendstart into t from sessiontoken s
    where s.tokenhash = tiravo_token_key(p_token);
    if found then
        select a."user" into uname from admin a where a.userid = t.userid;
    end if;
    if uname is null or t.expires <= tiravo_clock() then
        raise exception 'the session has ended: log in again' using errcode = '28000';
    end if;
    if t.pid is distinct from pg_backend_pid()
       or t.backendstart is distinct from tiravo_backend_start() then
        raise exception 'the session belongs to another connection: log in again'
            using errcode = '28000';
    end if;
    if t.expires < tiravo_clock() + interval '11 hours' then
        update sessiontoken set expires = date_trunc('second', tiravo_clock()) + interval '12 hours'
        where tokenhash = tiravo_token_key(p_token);
    end if;
    perform tiravo_act_as(t.userid, uname);
    return t.userid;
end $fn$;

create or replace function tiravo_admin_user(p_token text) returns integer
    language plpgsql set search_path = pg_catalog, public as $fn$
declare
    uid integer := tiravo_session_user(p_token);
begin
    if not exists (select 1 from admin a where a.userid = uid and a."user" = 'ADMIN') then
        raise exception 'only ADMIN may do this' using errcode = '42501';
    end if;
    return uid;
end $fn$;

-- What admin.pwd keeps of a password: the settings and salt of its Argon2id
-- hash and the digest of the key that the hash gives (the key being the
-- digest of the hash's last field). The key proves the password; the stored
-- digest does not, so that reading admin.pwd, from the tables or a dump, lets
-- nobody log in. Turns a sent hash and the digest kept by an earlier release;
-- null for anything else.
create or replace function tiravo_password_verifier(p_hash text) returns text
    language sql immutable set search_path = pg_catalog, public as $fn$
select case
    when p_hash ~ '^\$argon2id\$[^$]*\$[^$]*\$[^$]*\$[A-Za-z0-9+/]+$' then
        substring(p_hash from '^(.*)\$[^$]*$') || '$scram:'
        || encode(sha256(sha256(convert_to(substring(p_hash from '\$([^$]+)$'), 'UTF8'))), 'hex')
    when p_hash ~ '^\$argon2id\$[^$]*\$[^$]*\$[^$]*\$sha256:[0-9a-f]{64}$' then
        substring(p_hash from '^(.*)\$[^$]*$') || '$scram:'
        || encode(sha256(decode(substring(p_hash from '\$sha256:([0-9a-f]{64})$'), 'hex')), 'hex')
end
$fn$;

-- Whether a value is a stored password as the clients send a new one.
create or replace function tiravo_is_verifier(p_value text) returns boolean
    language sql immutable set search_path = pg_catalog, public as $fn$
select coalesce(p_value ~ '^\$argon2id\$[^$]*\$[^$]*\$[^$]*\$scram:[0-9a-f]{64}$', false)
$fn$;

-- A proof answers a challenge: the key xor HMAC(digest of the key, nonce).
-- Only who holds the key can make it, and it is good for that nonce alone.
create or replace function tiravo_proof_matches(p_stored bytea, p_nonce bytea, p_proof bytea)
    returns boolean language sql immutable set search_path = pg_catalog, public as $fn$
select coalesce(length(p_stored) = 32 and length(p_proof) = 32
                and sha256(tiravo_xor(p_proof, tiravo_hmac(p_stored, p_nonce))) = p_stored, false)
$fn$;

create or replace function tiravo_password_proved(p_pwd text, p_nonce bytea, p_proof bytea)
    returns boolean language sql immutable set search_path = pg_catalog, public as $fn$
select tiravo_proof_matches(decode(substring(p_pwd from '\$scram:([0-9a-f]{64})$'), 'hex'),
                            p_nonce, p_proof)
$fn$;

-- A new challenge for this server session, for a user or (null) for its token.
create or replace function tiravo_new_challenge(p_userid integer) returns bytea
    language plpgsql set search_path = pg_catalog, public as $fn$
declare
    nonce bytea := decode(replace(gen_random_uuid()::text || gen_random_uuid()::text, '-', ''),
                          'hex');
begin
    delete from loginchallenge where pid = pg_backend_pid();
    delete from loginchallenge where ctid = any (array(
        select c.ctid from loginchallenge c where c.expires < clock_timestamp() limit 100
        for update skip locked));
    insert into loginchallenge (nonce, userid, pid, backendstart, expires)
    values (nonce, p_userid, pg_backend_pid(), tiravo_backend_start(),
            clock_timestamp() + interval '1 minute');
    return nonce;
end $fn$;

-- Takes this session's challenge for the user: true once, within a minute.
create or replace function tiravo_take_challenge(p_nonce bytea, p_userid integer) returns boolean
    language plpgsql set search_path = pg_catalog, public as $fn$
declare
    taken integer;
begin
    delete from loginchallenge c
    where c.nonce = p_nonce and c.pid = pg_backend_pid()
      and c.backendstart is not distinct from tiravo_backend_start()
      and c.userid is not distinct from p_userid and c.expires > clock_timestamp();
    get diagnostics taken = row_count;
    return taken = 1;
end $fn$;

-- Client sessions that wait for their client while they hold a lock beyond a
-- reader's on the table: inside a transaction that they do not go on with.
-- Read from the wait event, which the server reports also where a role's
-- activity is not tracked.
create or replace function tiravo_idle_holders(p_table regclass)
    returns table (r_pid integer, r_started timestamptz)
    language sql stable set search_path = pg_catalog, public as $fn$
select distinct a.pid, a.backend_start from pg_locks l join pg_stat_activity a on a.pid = l.pid
where l.locktype = 'relation' and l.relation = p_table and l.granted
  and l.mode <> 'AccessShareLock' and a.pid <> pg_backend_pid()
  and a.wait_event_type = 'Client' and a.wait_event = 'ClientRead'
  and not pg_has_role(a.usesysid, (select c.relowner from pg_class c where c.oid = p_table),
                      'MEMBER')
$fn$;

-- Ends the client sessions that sit on such a lock, seen idle twice, a fifth
-- of a second apart: a counter that began a sale or a log-in and never ended
-- it holds no one up for long, whatever timeouts it set for itself. A sale
-- that runs commits within milliseconds of its answer. The owner's sessions
-- are left alone.
create or replace function tiravo_end_idle_holders(p_table regclass) returns integer
    language plpgsql set search_path = pg_catalog, public as $fn$
declare
    ended integer := 0;
    seen integer[] := array(select h.r_pid from tiravo_idle_holders(p_table) h);
    holder record;
begin
    if cardinality(seen) = 0 then
        return 0;
    end if;
    perform pg_sleep(0.2);
    for holder in select * from tiravo_idle_holders(p_table) h where h.r_pid = any (seen) loop
        begin
            if exists (select 1 from pg_stat_activity a where a.pid = holder.r_pid
                       and a.backend_start = holder.r_started)
               and pg_terminate_backend(holder.r_pid) then
                ended := ended + 1;
            end if;
        exception when insufficient_privilege then
            null;
        end;
    end loop;
    return ended;
end $fn$;

-- A user's row, locked within 1.5 s.
create or replace function tiravo_lock_user(p_userid integer) returns void
    language plpgsql set search_path = pg_catalog, public as $fn$
declare
    deadline timestamptz := clock_timestamp() + interval '1.5 seconds';
begin
    perform set_config('lock_timeout', '300', true);
    loop
        begin
            perform 1 from admin a where a.userid = p_userid for update;
            return;
        exception when lock_not_available then
            perform tiravo_end_idle_holders('admin'::regclass);
            if clock_timestamp() >= deadline then
                raise;
            end if;
        end;
    end loop;
end $fn$;

-- After five refused proofs of a user within a minute, each further try
-- waits a second before it is checked.
create or replace function tiravo_wait_after_refusals(p_userid integer) returns void
    language plpgsql set search_path = pg_catalog, public as $fn$
begin
    if coalesce((select f.failures from loginfailure f where f.userid = p_userid
                 and f.since > clock_timestamp() - interval '1 minute'), 0) >= 5 then
        perform pg_sleep(1);
    end if;
end $fn$;

-- A refused proof: counted; the first of a minute and the fifth are entered
-- in the trail under the user whose password it was, the others only
-- counted, so that a flood of guesses neither fills the trail nor hides what
-- is in it. A refusal to a logged-in user is always entered, under that user.
drop function if exists tiravo_refused(integer, text, text);
create or replace function tiravo_refused(p_userid integer, p_username text, p_action text,
    p_always_entered boolean default false)
    returns void language plpgsql set search_path = pg_catalog, public as $fn$
declare
    n integer;
begin
    perform set_config('lock_timeout', '500', true);
    begin
        insert into loginfailure as f (userid, since, failures)
        values (p_userid, clock_timestamp(), 1)
        on conflict (userid) do update set
            failures = case when f.since <= clock_timestamp() - interval '1 minute' then 1
                            else f.failures + 1 end,
            since = case when f.since <= clock_timestamp() - interval '1 minute'
                         then clock_timestamp() else f.since end
        returning f.failures into n;
    exception when lock_not_available then
        n := null;
    end;
    if p_always_entered then
        perform tiravo_audit(p_action, 'admin', p_userid::text, null,
                             jsonb_build_object('failures', n));
    elsif n is null or n = 1 or n = 5 then
        perform tiravo_audit_as(p_userid, p_username, p_action, 'admin', p_userid::text, null,
                                jsonb_build_object('failures', n));
    end if;
end $fn$;
