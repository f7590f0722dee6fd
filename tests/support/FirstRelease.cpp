/*
 * Builds a database with the table layout of the first release and fills it for upgrade tests.
 * FirstReleaseStatements gives the create statements for one engine. CreateFirstReleaseDatabase
 * closes any open connection, points DataSourceName at the source and opens it. It then runs those
 * statements, the colour rows, the permission row, the ADMIN user and FillReportFixture inside one
 * Transaction that commits last. A failing step returns false before the commit.
 */
#include "FirstRelease.h"

#include "ReportFixture.h"
#include "TestDb.h"
#include "core/db/Sql.h"
#include "core/passwords/Password.h"

#include <QSqlError>

namespace tiravo::test {

QStringList FirstReleaseStatements(Engine engine)
{
    const bool pg = engine == Engine::PostgreSQL;
    // SQLite's real is an eight-byte float, while PostgreSQL's real is four bytes, so PostgreSQL
    // gets double precision to keep the same width.
    const QString real = pg ? QStringLiteral("double precision") : QStringLiteral("real");
    // Builds one date column definition. On SQLite it also gets a check that only text date()
    // returns unchanged may be stored, so a value like 2003-3-7 is refused. A null still passes,
    // since `is` counts two nulls as equal, and that matters for the nullable dtto.
    auto date = [&](const char* column, bool notNull) {
        QString sql = QString::fromLatin1(column) + QStringLiteral(" date");
        if (notNull)
            sql += QStringLiteral(" not null");
        // PostgreSQL's date type checks its values itself, so only SQLite gets the check.
        if (!pg)
            sql += QStringLiteral(" check (date(%1,'+0 days') is %1)").arg(QLatin1String(column));
        return sql;
    };
    // "user" and "full" are quoted because both are SQL keywords. The unique seat_cell index lets
    // no two seats of a hall share a position.
    return {
        "create table admin (userid integer primary key, \"user\" text not null, pwd text not "
        "null, status text not null)",
        "create table hall (hallid integer primary key, hallname text not null)",
        QStringLiteral("create table class (classid integer primary key, class text not null, "
                       "hallid integer not null, colorid integer not null, colorcode text not "
                       "null, charge %1 not null, tax %1 not null, surcharge %1 not null)")
            .arg(real),
        "create table color (id integer primary key, code integer not null)",
        "create table seat (seatid integer primary key, classid integer not null, hallid "
        "integer not null, row text not null, seatno integer not null, position integer not "
        "null)",
        QStringLiteral("create table distributor (did integer primary key, name text not null, "
                       "companyname text, address text, city text, state text, resno text, "
                       "offno text, mobile text, charge %1, email text)")
            .arg(real),
        QStringLiteral("create table movie (movid integer primary key, name text not null, "
                       "hallid integer not null, did integer not null, noofshows integer not "
                       "null, %1, %2)")
            .arg(date("dtfrom", true), date("dtto", false)),
        "create table moviedetail (sno integer primary key, movid integer not null, showid "
        "integer not null, showname text not null, timefrom text not null)",
        QStringLiteral("create table bookinghdr (ticketno integer primary key, %1, showid "
                       "integer, hallid integer not null, showname text, classid integer, "
                       "movid integer, noofseats integer, amount %2, tax %2, surcharge %2, "
                       "total %2, status text not null, bookedby text)")
            .arg(date("showdt", true), real),
        "create table bookingdtl (sno integer primary key, ticketno integer not null, row text "
        "not null, seatno integer not null)",
        QStringLiteral("create table telebookhdr (ticketno integer primary key, hallid integer, "
                       "%1, showname text, classid integer, movid integer, status text)")
            .arg(date("showdt", false)),
        "create table telebookdtl (ticketno integer not null, row text, seatno integer)",
        "create table callerinfo (ticketid integer primary key, name text, address text, phone "
        "text, noofseats integer)",
        "create table permission (\"full\" integer not null)",
        "create index bookinghdr_show on bookinghdr (showdt, showid, hallid)",
        "create index bookinghdr_movie on bookinghdr (movid)",
        "create index bookingdtl_ticket on bookingdtl (ticketno)",
        "create index telebookhdr_show on telebookhdr (showdt, hallid)",
        "create index telebookdtl_ticket on telebookdtl (ticketno)",
        "create index seat_class on seat (hallid, classid)",
        "create unique index seat_cell on seat (hallid, position)",
        "create index class_hall on class (hallid)",
        "create index moviedetail_movie on moviedetail (movid)",
        "create index movie_hall on movie (hallid)",
    };
}

bool CreateFirstReleaseDatabase(const DataSource& source)
{
    // Closes whatever connection is open before the named source is pointed at this one.
    CloseDatabase();
    if (!ConfigureDataSource(DataSourceName, source))
        return false;
    // An open that fails logs the driver's error text and returns false.
    if (!DbConnection().open()) {
        qWarning("%s", qPrintable(DbConnection().lastError().text()));
        return false;
    }
    // Statements, rows, user and report tickets all commit together or not at all.
    Transaction t;
    for (const QString& statement : FirstReleaseStatements(source.engine)) {
        // A failing statement is logged together with the reason ExecuteSql gives.
        if (const DbStatus done = ExecuteSql(statement); !done) {
            qWarning("%s: %s", qPrintable(statement), qPrintable(done.error().reason));
            return false;
        }
    }
    // Colour slots 1 to 5 get the codes 1000 to 5000, for example slot 3 gets 3000.
    for (int slot = 1; slot <= 5; ++slot) {
        if (!ExecuteSql(QStringLiteral("insert into color (id,code) values (?,?)"),
                        {slot, slot * 1000}))
            return false;
    }
    // The permission row holds 0. ADMIN's hashed password is bound into the quoted marker, with
    // status OUT. FillReportFixture then writes inside the same open transaction, before the
    // commit.
    return ExecuteSql(QStringLiteral("insert into permission (\"full\") values (0)")) &&
           ExecuteSql(QStringLiteral("insert into admin (userid,\"user\",pwd,status) values "
                                     "(1,'ADMIN','?','OUT')"),
                      {HashPassword(TestDb::AdminPassword)}) &&
           FillReportFixture() && t.commit();
}

} // namespace tiravo::test
