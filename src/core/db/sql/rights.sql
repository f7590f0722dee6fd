-- The rights. Every role that has been given rights on the tables (the
-- counters', the telephone program's) loses the writes on users, tickets,
-- the lock and the master data (ADMIN saves it through the owner's
-- functions, and a right to write is a right to lock), the password hashes,
-- the callers' addresses and the server's own tables (the web's codes and
-- e-mail addresses among them); what each role may do then is granted by the
-- owner as the PostgreSQL set-up shows. Functions run for nobody but those granted.
do $do$
declare
    r record;
begin
    for r in select distinct pg_get_userbyid(a.grantee) as grantee
             from pg_class c, aclexplode(c.relacl) a
             where c.relnamespace = current_schema()::regnamespace and a.grantee <> 0
               and a.grantee <> c.relowner loop
        execute format('revoke insert, update, delete, truncate, references, trigger on admin, '
                       'bookinghdr, bookingdtl, permission, hall, class, color, seat, '
                       'distributor, movie, moviedetail, schemaversion from %I', r.grantee);
        execute format('revoke all on sessiontoken, audittrail, adminwrites, loginchallenge, '
                       'loginfailure, actingsession, webreservation, websetting from %I',
                       r.grantee);
        execute format('revoke select on admin, callerinfo from %I', r.grantee);
        execute format('grant select (userid, "user", status, sessionhost, sessionprocess, '
                       'sessionstart, loginat) on admin to %I', r.grantee);
        execute format('grant select (ticketid, name, phone, noofseats) on callerinfo to %I',
                       r.grantee);
    end loop;
    revoke all on sessiontoken, audittrail, adminwrites, loginchallenge, loginfailure,
        actingsession, webreservation, websetting from public;
    execute format('revoke execute on all functions in schema %I from public', current_schema());
    execute format('revoke temporary on database %I from public', current_database());
end $do$;
