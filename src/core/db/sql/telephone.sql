-- What a client role may write itself (the telephone program): its own
-- reservations and tickets, as its interface describes, under the booking
-- lock that its own transaction holds. Writes of the owner, and of the
-- owner's functions on behalf of a logged-in user, are not checked here.

-- Whether this statement is a client role's own write.
create or replace function tiravo_direct_write(p_table regclass) returns boolean
    language sql stable set search_path = pg_catalog, public as $fn$
select not pg_has_role(session_user, (select c.relowner from pg_class c where c.oid = p_table),
                       'MEMBER')
       and not exists (select 1 from actingsession s where s.pid = pg_backend_pid()
                       and s.xid = pg_current_xact_id())
$fn$;

-- Whether this transaction holds the booking lock.
create or replace function tiravo_holds_lock() returns boolean
    language sql volatile set search_path = pg_catalog, public as $fn$
select exists (select 1 from permission p where p."full" = 1
               and p.xmin = pg_current_xact_id()::xid)
$fn$;

create or replace function tiravo_refuse(p_why text) returns void
    language plpgsql set search_path = pg_catalog, public as $fn$
begin
    raise exception 'refused: %', p_why using errcode = '42501';
end $fn$;

-- Whether a seat is taken for the show of a ticket or reservation: by a live
-- ticket or reservation other than the one named.
create or replace function tiravo_seat_taken(p_hallid integer, p_showdt date, p_showname text,
    p_classid integer, p_row text, p_seatno integer, p_ticket integer, p_reservation integer)
    returns boolean language sql stable set search_path = pg_catalog, public as $fn$
select exists (select 1 from bookinghdr h join bookingdtl d on d.ticketno = h.ticketno
               where h.hallid = p_hallid and h.showdt = p_showdt and h.showname = p_showname
                 and h.classid = p_classid and h.status <> 'CANCEL'
                 and h.ticketno is distinct from p_ticket and d.row = p_row
                 and d.seatno = p_seatno)
    or exists (select 1 from telebookhdr h join telebookdtl d on d.ticketno = h.ticketno
               where h.hallid = p_hallid and h.showdt = p_showdt and h.showname = p_showname
                 and h.classid = p_classid and h.status <> 'CANCEL'
                 and h.ticketno is distinct from p_reservation and d.row = p_row
                 and d.seatno = p_seatno)
$fn$;

create or replace function tiravo_check_direct_write() returns trigger
    language plpgsql security definer set search_path = pg_catalog, public
    set timezone from current as $fn$
declare
    h record;
begin
    if not tiravo_direct_write(tg_relid) then
        return case when tg_op = 'DELETE' then old else new end;
    end if;
    if tg_op <> 'INSERT' then
        perform tiravo_refuse(format('only Tiravo changes %s', tg_table_name));
    end if;
    if tg_table_name in ('bookinghdr', 'bookingdtl', 'telebookhdr', 'telebookdtl')
       and not tiravo_holds_lock() then
        perform tiravo_refuse('take the booking lock first');
    end if;
    if tg_table_name = 'bookinghdr' then
        if new.status is distinct from 'TELE' and new.status is distinct from 'COMPLIMENT' then
            perform tiravo_refuse('a ticket of the telephone program is TELE or COMPLIMENT');
        end if;
        if new.soldat is not null or new.cancelledat is not null or new.cancelledby is not null
           or new.cancelledstatus is not null or new.saleid is not null then
            perform tiravo_refuse('sale times, cancellations and sale ids are Tiravo''s');
        end if;
        if exists (select 1 from admin a where upper(a."user") = upper(new.bookedby)) then
            perform tiravo_refuse('bookedby names a user of Tiravo');
        end if;
        if new.ticketno is distinct from
           (select coalesce(max(b.ticketno), 0) + 1 from bookinghdr b) then
            perform tiravo_refuse('a ticket takes the largest number plus one');
        end if;
        if not exists (select 1 from movie m join moviedetail d on d.movid = m.movid
                       where m.movid = new.movid and m.hallid = new.hallid
                         and new.showdt between m.dtfrom and coalesce(m.dtto, new.showdt)
                         and d.showname = new.showname and d.showid = new.showid)
           or not exists (select 1 from class c where c.classid = new.classid
                          and c.hallid = new.hallid) then
            perform tiravo_refuse('no such show or class');
        end if;
    elsif tg_table_name = 'telebookhdr' then
        if new.status is distinct from 'RESERVE' then
            perform tiravo_refuse('a reservation is written as RESERVE');
        end if;
        if new.ticketno is distinct from
           (select coalesce(max(t.ticketno), 0) + 1 from telebookhdr t) then
            perform tiravo_refuse('a reservation takes the largest number plus one');
        end if;
        if not exists (select 1 from movie m join moviedetail d on d.movid = m.movid
                       where m.movid = new.movid and m.hallid = new.hallid
                         and new.showdt between m.dtfrom and coalesce(m.dtto, new.showdt)
                         and d.showname = new.showname)
           or not exists (select 1 from class c where c.classid = new.classid
                          and c.hallid = new.hallid) then
            perform tiravo_refuse('no such show or class');
        end if;
    elsif tg_table_name = 'bookingdtl' then
        select b.* into h from bookinghdr b
        where b.ticketno = new.ticketno and b.xmin = pg_current_xact_id()::xid;
        if not found or h.status not in ('TELE', 'COMPLIMENT') then
            perform tiravo_refuse('seats belong to a ticket written in the same transaction');
        end if;
        if new.sno is distinct from (select coalesce(max(d.sno), 0) + 1 from bookingdtl d) then
            perform tiravo_refuse('a seat row takes the largest number plus one');
        end if;
        if not exists (select 1 from seat s where s.hallid = h.hallid and s.classid = h.classid
                       and s.row = new.row and s.seatno = new.seatno) then
            perform tiravo_refuse('no such seat in the ticket''s class');
        end if;
        if tiravo_seat_taken(h.hallid, h.showdt, h.showname, h.classid, new.row, new.seatno,
                             new.ticketno, null)
           or exists (select 1 from bookingdtl d where d.ticketno = new.ticketno
                      and d.row = new.row and d.seatno = new.seatno) then
            perform tiravo_refuse(format('seat %s%s is taken', new.row, new.seatno));
        end if;
    elsif tg_table_name = 'telebookdtl' then
        select t.* into h from telebookhdr t
        where t.ticketno = new.ticketno and t.xmin = pg_current_xact_id()::xid;
        if not found then
            perform tiravo_refuse('seats belong to a reservation written in the same transaction');
        end if;
        if not exists (select 1 from seat s where s.hallid = h.hallid and s.classid = h.classid
                       and s.row = new.row and s.seatno = new.seatno) then
            perform tiravo_refuse('no such seat in the reservation''s class');
        end if;
        if tiravo_seat_taken(h.hallid, h.showdt, h.showname, h.classid, new.row, new.seatno,
                             null, new.ticketno)
           or exists (select 1 from telebookdtl d where d.ticketno = new.ticketno
                      and d.row = new.row and d.seatno = new.seatno) then
            perform tiravo_refuse(format('seat %s%s is taken', new.row, new.seatno));
        end if;
    elsif tg_table_name = 'callerinfo' then
        if not exists (select 1 from telebookhdr t where t.ticketno = new.ticketid
                       and t.xmin = pg_current_xact_id()::xid) then
            perform tiravo_refuse('a caller belongs to a reservation of the same transaction');
        end if;
    end if;
    return new;
end $fn$;

drop trigger if exists bookinghdr_direct on bookinghdr;
create trigger bookinghdr_direct before insert or update or delete on bookinghdr
    for each row execute function tiravo_check_direct_write();
drop trigger if exists bookingdtl_direct on bookingdtl;
create trigger bookingdtl_direct before insert or update or delete on bookingdtl
    for each row execute function tiravo_check_direct_write();
drop trigger if exists telebookhdr_direct on telebookhdr;
create trigger telebookhdr_direct before insert or update or delete on telebookhdr
    for each row execute function tiravo_check_direct_write();
drop trigger if exists telebookdtl_direct on telebookdtl;
create trigger telebookdtl_direct before insert or update or delete on telebookdtl
    for each row execute function tiravo_check_direct_write();
drop trigger if exists callerinfo_direct on callerinfo;
create trigger callerinfo_direct before insert or update or delete on callerinfo
    for each row execute function tiravo_check_direct_write();
