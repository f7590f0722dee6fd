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

QStringList SchemaStatements(Engine engine)
{
    const QString real = Dialect(engine).realType();
    auto t = [&](QString sql) {
        return sql.replace(QLatin1String("REAL"), real);
    };

    // "user" and "full" are keywords in PostgreSQL and stay quoted everywhere.
    return {
        QStringLiteral("create table admin (userid integer primary key, \"user\" text not null, "
                       "pwd text not null, status text not null)"),
        QStringLiteral("create table hall (hallid integer primary key, hallname text not null)"),
        // The master relations are foreign keys as well as checks in the saves,
        // which alone guard databases made before the keys were declared.
        // The tickets and the telephone program's tables carry none.
        t(QStringLiteral(
            "create table class (classid integer primary key, class text not null, "
            "hallid integer not null references hall (hallid), colorid integer not null, "
            "colorcode text not null, charge REAL not null, tax REAL not null, surcharge REAL "
            "not null, unique (classid, hallid))")),
        QStringLiteral("create table color (id integer primary key, code integer not null)"),
        // A seat belongs to its class within the class's hall.
        QStringLiteral("create table seat (seatid integer primary key, classid integer not null, "
                       "hallid integer not null, row text not null, seatno integer not null, "
                       "position integer not null, foreign key (classid, hallid) references "
                       "class (classid, hallid))"),
        t(QStringLiteral("create table distributor (did integer primary key, name text not null, "
                         "companyname text, address text, city text, state text, resno text, "
                         "offno text, mobile text, charge REAL, email text)")),
        QStringLiteral("create table movie (movid integer primary key, name text not null, "
                       "hallid integer not null references hall (hallid), did integer not null "
                       "references distributor (did), noofshows integer not null, dtfrom date "
                       "not null, dtto date)"),
        QStringLiteral("create table moviedetail (sno integer primary key, movid integer not "
                       "null references movie (movid), showid integer not null, showname text "
                       "not null, timefrom text not null)"),
        t(QStringLiteral("create table bookinghdr (ticketno integer primary key, showdt date not "
                         "null, showid integer, hallid integer not null, showname text, classid "
                         "integer, movid integer, noofseats integer, amount REAL, tax REAL, "
                         "surcharge REAL, total REAL, status text not null, bookedby text)")),
        QStringLiteral("create table bookingdtl (sno integer primary key, ticketno integer not "
                       "null, row text not null, seatno integer not null)"),
        QStringLiteral("create table telebookhdr (ticketno integer primary key, hallid integer, "
                       "showdt date, showname text, classid integer, movid integer, status text)"),
        QStringLiteral("create table telebookdtl (ticketno integer not null, row text, seatno "
                       "integer)"),
        QStringLiteral("create table callerinfo (ticketid integer primary key, name text, address "
                       "text, phone text, noofseats integer)"),
        QStringLiteral("create table permission (\"full\" integer not null)"),
        // The queries of every refresh and every sale.
        QStringLiteral("create index bookinghdr_show on bookinghdr (showdt, showid, hallid)"),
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
    };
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

bool CreateSchema(const QString& adminPasswordHash)
{
    Transaction transaction;
    if (!transaction.ok())
        return false;
    // Another counter may have created it while this one asked for the password.
    bool ok = false;
    if (HasSchema(&ok))
        return transaction.commit();
    if (!ok)
        return false;

    for (const QString& statement : SchemaStatements(SqlDialect().engine())) {
        if (!ExecuteSql(statement))
            return false;
    }
    const QList<int> colors = ClassColors();
    for (int slot = 1; slot <= colors.size(); ++slot) {
        if (!ExecuteSql(QStringLiteral("insert into color (id,code) values (?,?)"),
                        {slot, colors.at(slot - 1)}))
            return false;
    }
    if (!ExecuteSql(QStringLiteral("insert into permission (\"full\") values (0)")))
        return false;
    if (!ExecuteSql(
            QStringLiteral(
                "insert into admin (userid,\"user\",pwd,status) values (1,'ADMIN','?','OUT')"),
            {adminPasswordHash}))
        return false;
    return transaction.commit();
}

} // namespace tiravo
