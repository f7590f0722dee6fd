#include "core/db/Schema.h"

#include "core/db/Dialect.h"
#include "core/db/Sql.h"

namespace tiravo {

namespace {

int rgb(int r, int g, int b)
{
    return r | (g << 8) | (b << 16);
}

} // namespace

QList<int> ClassColors()
{
    // Told apart easily on screen, by colour-blind eyes and in grey on paper.
    return {rgb(0, 114, 178), rgb(230, 159, 0), rgb(0, 158, 115), rgb(204, 121, 167),
            rgb(240, 228, 66)};
}

QStringList NotificationTriggers(Engine engine)
{
    if (engine != Engine::PostgreSQL)
        return {};
    // A header names its show itself; a seat row through its ticket's header.
    return {
        QStringLiteral(
            "create or replace function tiravo_notify_booking() returns trigger language plpgsql "
            "as $$ declare r record; h record; begin "
            "if tg_op = 'DELETE' then r := old; else r := new; end if; "
            "if tg_table_name = 'bookingdtl' then "
            "select hallid, showdt, showname into h from bookinghdr where ticketno = r.ticketno; "
            "elsif tg_table_name = 'telebookdtl' then "
            "select hallid, showdt, showname into h from telebookhdr where ticketno = r.ticketno; "
            "else h := r; end if; "
            "if h.hallid is not null then "
            "perform pg_notify('%1', h.hallid || '|' || coalesce(to_char(h.showdt, 'YYYY-MM-DD'), "
            "'') || '|' || coalesce(h.showname, '')); end if; "
            "return null; end $$")
            .arg(BookingChannel),
        QStringLiteral("create trigger bookinghdr_notify after insert or update or delete on "
                       "bookinghdr for each row execute function tiravo_notify_booking()"),
        QStringLiteral("create trigger bookingdtl_notify after insert or update or delete on "
                       "bookingdtl for each row execute function tiravo_notify_booking()"),
        QStringLiteral("create trigger telebookhdr_notify after insert or update or delete on "
                       "telebookhdr for each row execute function tiravo_notify_booking()"),
        QStringLiteral("create trigger telebookdtl_notify after insert or update or delete on "
                       "telebookdtl for each row execute function tiravo_notify_booking()"),
    };
}

QStringList SchemaStatements(Engine engine)
{
    const Dialect dialect(engine);
    const QString real = dialect.realType();
    auto t = [&](QString sql) {
        return sql.replace(QLatin1String("REAL"), real);
    };

    // "user" and "full" are keywords in PostgreSQL and stay quoted everywhere.
    return QStringList{
               QStringLiteral(
                   "create table admin (userid integer primary key, \"user\" text not null, "
                   "pwd text not null, status text not null)"),
               QStringLiteral(
                   "create table hall (hallid integer primary key, hallname text not null)"),
               // The master relations are foreign keys as well as checks in the saves,
               // which alone guard databases made before the keys were declared.
               // The tickets and the telephone program's tables carry none.
               t(QStringLiteral(
                   "create table class (classid integer primary key, class text not null, "
                   "hallid integer not null references hall (hallid), colorid integer not null, "
                   "colorcode text not null, charge REAL not null, tax REAL not null, surcharge "
                   "REAL not null, unique (classid, hallid))")),
               QStringLiteral("create table color (id integer primary key, code integer not null)"),
               // A seat belongs to its class within the class's hall.
               QStringLiteral(
                   "create table seat (seatid integer primary key, classid integer not null, "
                   "hallid integer not null, row text not null, seatno integer not null, "
                   "position integer not null, foreign key (classid, hallid) references "
                   "class (classid, hallid))"),
               t(QStringLiteral(
                   "create table distributor (did integer primary key, name text not null, "
                   "companyname text, address text, city text, state text, resno text, "
                   "offno text, mobile text, charge REAL, email text)")),
               QStringLiteral(
                   "create table movie (movid integer primary key, name text not null, "
                   "hallid integer not null references hall (hallid), did integer not null "
                   "references distributor (did), noofshows integer not null, %1, %2)")
                   .arg(dialect.dateColumn(QStringLiteral("dtfrom"), true),
                        dialect.dateColumn(QStringLiteral("dtto"), false)),
               QStringLiteral(
                   "create table moviedetail (sno integer primary key, movid integer not "
                   "null references movie (movid), showid integer not null, showname text "
                   "not null, timefrom text not null)"),
               t(QStringLiteral(
                     "create table bookinghdr (ticketno integer primary key, %1, showid "
                     "integer, hallid integer not null, showname text, classid integer, "
                     "movid integer, noofseats integer, amount REAL, tax REAL, surcharge "
                     "REAL, total REAL, status text not null, bookedby text)")
                     .arg(dialect.dateColumn(QStringLiteral("showdt"), true))),
               QStringLiteral(
                   "create table bookingdtl (sno integer primary key, ticketno integer not "
                   "null, row text not null, seatno integer not null)"),
               QStringLiteral(
                   "create table telebookhdr (ticketno integer primary key, hallid integer, "
                   "%1, showname text, classid integer, movid integer, status text)")
                   .arg(dialect.dateColumn(QStringLiteral("showdt"), false)),
               QStringLiteral(
                   "create table telebookdtl (ticketno integer not null, row text, seatno "
                   "integer)"),
               QStringLiteral(
                   "create table callerinfo (ticketid integer primary key, name text, address "
                   "text, phone text, noofseats integer)"),
               QStringLiteral("create table permission (\"full\" integer not null)"),
               // The queries of every refresh and every sale.
               QStringLiteral(
                   "create index bookinghdr_show on bookinghdr (showdt, showid, hallid)"),
               QStringLiteral("create index bookinghdr_movie on bookinghdr (movid)"),
               QStringLiteral("create index bookingdtl_ticket on bookingdtl (ticketno)"),
               QStringLiteral("create index telebookhdr_show on telebookhdr (showdt, hallid)"),
               QStringLiteral("create index telebookdtl_ticket on telebookdtl (ticketno)"),
               QStringLiteral("create index seat_class on seat (hallid, classid)"),
               // One seat per cell of a hall's plan.
               QStringLiteral("create unique index seat_cell on seat (hallid, position)"),
               // The booking screen finds a seat's class by its colour within the hall.
               QStringLiteral("create unique index class_slot on class (hallid, colorid)"),
               QStringLiteral("create index moviedetail_movie on moviedetail (movid)"),
               QStringLiteral("create index movie_hall on movie (hallid)"),
           } +
           NotificationTriggers(engine);
}

bool HasSchema(bool* ok)
{
    bool queryOk = false;
    const QVariant count =
        QueryValue(SqlDialect().tableExistsQuery(), {QStringLiteral("admin")}, &queryOk);
    if (ok)
        *ok = queryOk;
    return queryOk && count.toLongLong() > 0;
}

SchemaOutcome CreateSchema(const QString& adminPasswordHash)
{
    const auto failed = SchemaOutcome::Failed;
    Transaction transaction;
    if (!transaction.ok())
        return failed;
    // Another counter may be creating the tables at this moment, or may have
    // created them while this one asked for the password. PostgreSQL does not
    // serialise the creation by itself: the later counter would fail on the
    // system catalogue.
    const QString lock = SqlDialect().schemaLock();
    if (!lock.isEmpty() && !ExecuteSql(lock))
        return failed;
    bool ok = false;
    if (HasSchema(&ok))
        return transaction.commit() ? SchemaOutcome::AlreadyThere : failed;
    if (!ok)
        return failed;

    for (const QString& statement : SchemaStatements(SqlDialect().engine())) {
        if (!ExecuteSql(statement))
            return failed;
    }
    const QList<int> colors = ClassColors();
    for (int slot = 1; slot <= colors.size(); ++slot) {
        if (!ExecuteSql(QStringLiteral("insert into color (id,code) values (?,?)"),
                        {slot, colors.at(slot - 1)}))
            return failed;
    }
    if (!ExecuteSql(QStringLiteral("insert into permission (\"full\") values (0)")))
        return failed;
    if (!ExecuteSql(
            QStringLiteral(
                "insert into admin (userid,\"user\",pwd,status) values (1,'ADMIN','?','OUT')"),
            {adminPasswordHash}))
        return failed;
    return transaction.commit() ? SchemaOutcome::Created : failed;
}

} // namespace tiravo
