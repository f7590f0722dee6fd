// The set-up of docs/postgresql.md on the PostgreSQL test server: its SQL
// blocks make an owner, a counter and a telephone role; the program then runs
// as the counter role, which sells and cancels through the owner's functions
// but can change no ticket, user or lock itself, and says clearly what the
// owner must do. Every change that matters is in the audit trail, under the
// cashier who made it. PostgreSQL only: SQLite has no roles.
#include "core/booking/Sale.h"
#include "core/db/Schema.h"
#include "core/db/ServerFunctions.h"
#include "core/db/Sql.h"
#include "core/reports/AuditReport.h"
#include "core/reports/ShiftReport.h"
#include "core/sessions/Sessions.h"
#include "support/FirstRelease.h"
#include "support/ReportFixture.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QUrl>

using namespace tiravo;
using namespace tiravo::test;

namespace {

// Names of this test's own, so that the roles (which belong to the whole
// server) meet no other test's.
const QString Owner = QStringLiteral("t_counterrole_owner");
const QString Counter = QStringLiteral("t_counterrole_counter");
const QString Telephone = QStringLiteral("t_counterrole_telephone");
const QString Database = QStringLiteral("t_counterrole_db");

// The ```sql blocks of the page, with the names of the page replaced by ours.
QList<QStringList> documentedBlocks()
{
    QFile doc(QStringLiteral(TIRAVO_SOURCE_DIR "/docs/postgresql.md"));
    if (!doc.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString text = QString::fromUtf8(doc.readAll());
    text.replace(QRegularExpression(QStringLiteral("\\btiravo_owner\\b")), Owner);
    text.replace(QRegularExpression(QStringLiteral("\\btiravo_counter\\b")), Counter);
    text.replace(QRegularExpression(QStringLiteral("\\btiravo_telephone\\b")), Telephone);
    text.replace(QRegularExpression(QStringLiteral("\\btiravo\\b")), Database);
    QList<QStringList> blocks;
    static const QRegularExpression block(QStringLiteral("```sql\\n(.*?)```"),
                                          QRegularExpression::DotMatchesEverythingOption);
    for (auto it = block.globalMatch(text); it.hasNext();) {
        QStringList statements;
        for (const QString& s : it.next().captured(1).split(QLatin1Char(';'))) {
            if (!s.trimmed().isEmpty())
                statements.append(s.trimmed());
        }
        blocks.append(statements);
    }
    return blocks;
}

QUrl server()
{
    return QUrl(qEnvironmentVariable("TIRAVO_TEST_PG"));
}

// Runs statements as `role` in `database`, on a connection of their own, as
// psql would; the failure's text, or empty. *code takes the failure's
// SQLSTATE, *rows the first column of the last statement's rows.
QString runAs(const QString& role, const QString& database, const QStringList& statements,
              QString* code = nullptr, QStringList* rows = nullptr)
{
    const QString name = QStringLiteral("counterrole-setup");
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(server().host());
        db.setPort(server().port(5432));
        db.setUserName(role);
        db.setDatabaseName(database);
        if (!db.open())
            failure = db.lastError().text();
        else
            QSqlQuery(db).exec(QStringLiteral("set client_min_messages to warning"));
        for (const QString& statement : statements) {
            QSqlQuery query(db);
            if (failure.isEmpty() && !query.exec(statement)) {
                failure = statement + QStringLiteral(": ") + query.lastError().text();
                if (code)
                    *code = query.lastError().nativeErrorCode();
            }
            if (rows && failure.isEmpty()) {
                rows->clear();
                while (query.next())
                    rows->append(query.value(0).toString());
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return failure;
}

QString superuser()
{
    return server().userName();
}

DataSource as(const QString& role)
{
    QUrl url = server();
    url.setUserName(role);
    url.setPath(QLatin1Char('/') + Database);
    DataSource source;
    source.engine = Engine::PostgreSQL;
    source.url = url;
    return source;
}

OpenResult open(const QString& role)
{
    return OpenDatabase(as(role), NewDatabase::Refused, [] {
        QTest::qFail("a password was asked for", __FILE__, __LINE__);
        return std::optional<QString>();
    });
}

void dropAll()
{
    CloseDatabase();
    runAs(superuser(), server().path().mid(1),
          {QStringLiteral("drop database if exists ") + Database,
           QStringLiteral("drop role if exists ") + Counter,
           QStringLiteral("drop role if exists ") + Telephone,
           QStringLiteral("drop role if exists ") + Owner});
}

// The rights that a cinema which followed the guide of an earlier release gave
// its counters: every table read, and the writes of the program.
const QStringList EarlierGrants{
    QStringLiteral("grant select on all tables in schema public to %1"),
    QStringLiteral("grant insert, update on admin, bookinghdr to %1"),
    QStringLiteral("grant insert on bookingdtl to %1"),
    QStringLiteral("grant update on telebookhdr, permission to %1"),
    QStringLiteral("grant insert, update, delete on hall, class, seat, distributor, movie, "
                   "moviedetail to %1"),
};

// The first column of a query's rows, read as the owner.
QStringList ownerRows(const QString& query)
{
    QStringList rows;
    const QString failure = runAs(Owner, Database, {query}, nullptr, &rows);
    if (!failure.isEmpty())
        QTest::qFail(qPrintable(failure), __FILE__, __LINE__);
    return rows;
}

// The audit trail after the given entry, as "action|user|key".
QStringList auditAfter(const QString& entry)
{
    return ownerRows(QStringLiteral("select action || '|' || coalesce(username, '') || '|' || "
                                    "coalesce(rowkey, '') from audittrail where entryid > %1 "
                                    "and action not in ('LOGIN', 'LOGOUT') order by entryid")
                         .arg(entry));
}

QString lastAuditEntry()
{
    return ownerRows(QStringLiteral("select coalesce(max(entryid), 0) from audittrail")).value(0);
}

SaleRequest goldSeats(const QStringList& seats)
{
    SaleRequest sale;
    sale.show = {1, QDate::currentDate().addDays(1), 4, QStringLiteral("EVENING")};
    sale.movid = 1;
    sale.classId = 1;
    for (const QString& seat : seats)
        sale.seats.append({1, seat.left(1), seat.mid(1).toInt()});
    sale.fare = {1, 1, 1, 3}; // the server's own fare counts
    sale.bookedBy = QStringLiteral("SOMEONE ELSE");
    return sale;
}

} // namespace

class TestCounterRole : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { dropAll(); }

    void counterRoleOfTheGuide();
    void forbiddenStatements_data();
    void forbiddenStatements();
    void auditTrail();
    void auditTrailReport_data();
    void auditTrailReport();
    void telephoneRole();
    void refusedTokens_data();
    void refusedTokens();
    void missingRightIsNamed();

private:
    ScriptedMessenger messenger_;
    int john_ = 0;
    int mary_ = 0;
};

void TestCounterRole::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("TIRAVO_TEST_PG"))
        QFAIL("TIRAVO_TEST_PG is not set: run the tests through ./test, which starts the "
              "PostgreSQL test server");
    dropAll();
}

void TestCounterRole::counterRoleOfTheGuide()
{
    // Roles and database, then the schema's rights, both as the superuser.
    const QList<QStringList> blocks = documentedBlocks();
    QCOMPARE(blocks.size(), 4);
    QCOMPARE(runAs(superuser(), server().path().mid(1), blocks.at(0)), QString());
    QCOMPARE(runAs(superuser(), Database, blocks.at(1)), QString());

    // The first start is the counter's: it says what to do and asks nothing.
    OpenResult opened = open(Counter);
    QVERIFY(!opened.ok);
    QVERIFY2(opened.error.contains(QStringLiteral("the role %1 may not create them: the "
                                                  "database's owner must start the program "
                                                  "once to create them")
                                       .arg(Counter)),
             qPrintable(opened.error));

    // The owner made the tables with the first release; the counters have
    // the rights of that release's guide.
    QVERIFY(CreateFirstReleaseDatabase(as(Owner)));
    CloseDatabase();
    QStringList earlier;
    for (const QString& grant : EarlierGrants)
        earlier.append(grant.arg(Counter));
    QCOMPARE(runAs(Owner, Database, earlier), QString());

    // This release finds them as the counter: it may not upgrade them and
    // leaves them as they were.
    opened = open(Counter);
    QVERIFY(!opened.ok);
    QVERIFY2(opened.error.contains(QStringLiteral("layout of an earlier release (version 1), and "
                                                  "the role %1 may not change them: the "
                                                  "database's owner must start this release "
                                                  "once to upgrade them")
                                       .arg(Counter)),
             qPrintable(opened.error));
    QVERIFY(opened.error.contains(QLatin1String("nothing was changed")));
    QCOMPARE(runAs(Counter, Database, {QStringLiteral("select soldat from bookinghdr")}).isEmpty(),
             false);

    // The owner's start upgrades them and takes the earlier writes away; the
    // counter works once the owner has granted step 5 again.
    opened = open(Owner);
    QVERIFY2(opened.ok, qPrintable(opened.error));
    CloseDatabase();
    QString code;
    QVERIFY(!runAs(Counter, Database, {QStringLiteral("update bookinghdr set total=0")}, &code)
                 .isEmpty());
    QCOMPARE(code, QStringLiteral("42501"));
    QCOMPARE(runAs(Owner, Database, blocks.at(2)), QString());
    QCOMPARE(runAs(Owner, Database, blocks.at(3)), QString());
    opened = open(Counter);
    QVERIFY2(opened.ok, qPrintable(opened.error));
    QCOMPARE(*StoredSchemaVersion(), CurrentSchemaVersion);
    // The owner's functions keep the installing computer's time zone, the
    // cinema's, whatever a counter's session sets.
    QCOMPARE(ownerRows(QStringLiteral("select array_to_string(proconfig, ',') from pg_proc where "
                                      "proname = 'tiravo_sell'")),
             QStringList{QStringLiteral("search_path=pg_catalog, public,TimeZone=") +
                         QString::fromUtf8(QTimeZone::systemTimeZoneId())});
    // The role's defaults beneath the program's own bounds.
    QCOMPARE(QueryValue(QStringLiteral("show idle_in_transaction_session_timeout")).toString(),
             QStringLiteral("10s"));
    QCOMPARE(QueryValue(QStringLiteral("show lock_timeout")).toString(), QStringLiteral("10s"));

    // ADMIN's master data, through the same role, in a transaction that
    // ADMIN's session opened to them: a seat plan for the sale.
    QCOMPARE(LogIn(AdminUser, TestDb::AdminPassword).check, LoginCheck::LoggedIn);
    {
        Transaction masters;
        QVERIFY(BeginAdminWrites());
        for (const char* statement :
             {"insert into distributor (did,name) values (9,'SPARE')",
              "delete from distributor where did=9",
              "insert into seat (seatid,classid,hallid,row,seatno,position) values "
              "(1,1,1,'K',1,1),(2,1,1,'K',2,2),(3,1,1,'K',3,3),(4,1,1,'K',4,4)"}) {
            const DbStatus done = ExecuteSql(QString::fromLatin1(statement));
            QVERIFY2(done, qPrintable(done.error().reason));
        }
        QVERIFY(masters.commit());
    }

    // ADMIN makes two cashiers; a cashier sells and cancels as before.
    john_ = *AddUser(QStringLiteral("JOHN"), QStringLiteral("PW1"));
    mary_ = *AddUser(QStringLiteral("MARY"), QStringLiteral("PW2"));
    QVERIFY(LogOut(1));
    QCOMPARE(LogIn(QStringLiteral("JOHN"), QStringLiteral("PW0")).check, LoginCheck::WrongPassword);
    QCOMPARE(LogIn(QStringLiteral("JOHN"), QStringLiteral("PW1")).check, LoginCheck::LoggedIn);
    // What admin.pwd keeps, read from the tables or a dump, logs nobody in:
    // neither ADMIN, whom the upgrade turned over, nor JOHN, added since.
    static const QRegularExpression verifier(
        QStringLiteral("^\\$argon2id\\$v=19\\$[^$]+\\$[^$]+\\$sha256:[0-9a-f]{64}$"));
    for (const QString& user : {AdminUser, QStringLiteral("JOHN")}) {
        const QString stored =
            ownerRows(QStringLiteral("select pwd from admin where \"user\"='%1'").arg(user))
                .value(0);
        QVERIFY2(verifier.match(stored).hasMatch(), qPrintable(stored));
        QCOMPARE(QueryValue(QStringLiteral("select r_outcome from tiravo_login('?','?','h',1,'s')"),
                            {user, stored})
                     .toString(),
                 QStringLiteral("WRONG"));
        if (user == AdminUser)
            QCOMPARE(QueryValue(QStringLiteral("select tiravo_check_admin_password('?')"), {stored})
                         .toBool(),
                     false);
    }
    const SaleResult sold = Sell(goldSeats({QStringLiteral("K1"), QStringLiteral("K2")}));
    QVERIFY2(sold.outcome == SaleOutcome::Booked, qPrintable(sold.error.reason));
    const SaleResult again = Sell(goldSeats({QStringLiteral("K3"), QStringLiteral("K2")}));
    QCOMPARE(again.outcome, SaleOutcome::SeatTaken);
    QCOMPARE(again.takenSeat.row + QString::number(again.takenSeat.number), QStringLiteral("K2"));
    // The seller, the fare and the time are the server's.
    QCOMPARE(ownerRows(QStringLiteral("select bookedby || '|' || total || '|' || "
                                      "(abs(extract(epoch from soldat - localtimestamp)) < 60) "
                                      "from bookinghdr where ticketno=%1")
                           .arg(sold.ticketNo)),
             QStringList{QStringLiteral("JOHN|250|true")});
    QCOMPARE(CancelTicket(sold.ticketNo, QDateTime(), QString()).outcome, CancelOutcome::Cancelled);
    QCOMPARE(CancelTicket(sold.ticketNo, QDateTime(), QString()).outcome,
             CancelOutcome::AlreadyCancelled);
    QCOMPARE(CancelTicket(999999, QDateTime(), QString()).outcome, CancelOutcome::NotFound);
    // JOHN's shift reads nothing that is closed to the counters.
    const QDateTime now = QDateTime::currentDateTime();
    const ShiftTickets shift = LoadShiftTickets({now.addDays(-1), now.addDays(1), {}});
    QVERIFY2(shift.ok, qPrintable(shift.error.reason));
    QCOMPARE(shift.sales.size(), 1);
    QCOMPARE(shift.cancellations.size(), 1);
    QCOMPARE(QueryValue(QStringLiteral("select cancelledby from bookinghdr where ticketno=?"),
                        {sold.ticketNo})
                 .toString(),
             QStringLiteral("JOHN"));
    QCOMPARE(*StoredSchemaVersion(), CurrentSchemaVersion);
    QVERIFY(messenger_.shown.isEmpty());
}

void TestCounterRole::forbiddenStatements_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("a password") << "update admin set pwd=(select pwd from admin where userid=2)";
    QTest::newRow("a second ADMIN")
        << "insert into admin (userid,\"user\",pwd,status) values (0,'ADMIN','x','OUT')";
    QTest::newRow("a total") << "update bookinghdr set total=0";
    QTest::newRow("a cancellation") << "update bookinghdr set status='CANCEL',cancelledby='MARY'";
    QTest::newRow("a ticket") << "insert into bookinghdr (ticketno,showdt,hallid,status) values "
                                 "(99,current_date,1,'ONLINE')";
    QTest::newRow("a seat row")
        << "insert into bookingdtl (sno,ticketno,row,seatno) values (99,1,'K',4)";
    QTest::newRow("the lock") << "update permission set \"full\"=1";
    QTest::newRow("the tickets locked") << "begin; lock table bookinghdr";
    QTest::newRow("the shows") << "delete from moviedetail";
    QTest::newRow("the seats") << "delete from seat";
    QTest::newRow("a price") << "update class set charge=0";
    QTest::newRow("the hashes") << "select pwd from admin";
    QTest::newRow("the addresses") << "select address from callerinfo";
    QTest::newRow("the tokens") << "select * from sessiontoken";
    QTest::newRow("the trail read") << "select * from audittrail";
    QTest::newRow("the trail written") << "insert into audittrail (action) values ('SALE')";
    QTest::newRow("the trail through its helper")
        << "select tiravo_audit('SALE', null, null, null, null)";
    QTest::newRow("the trail emptied") << "delete from audittrail";
    // No table made, changed or emptied, no ticket deleted.
    QTest::newRow("a table made") << "create table probe (n integer)";
    QTest::newRow("a table changed") << "alter table hall add column probe integer";
    QTest::newRow("the tickets deleted") << "delete from bookinghdr";
    QTest::newRow("the lock emptied") << "truncate permission";
    QTest::newRow("a table dropped") << "drop table callerinfo";
    QTest::newRow("a temporary table") << "create temporary table t (n integer)";
    // The telephone program's role: its own tables only.
    QTest::newRow("telephone: a cancellation") << "update bookinghdr set status='CANCEL'";
    QTest::newRow("telephone: the users") << "update admin set status='OUT'";
    QTest::newRow("telephone: the hashes") << "select pwd from admin";
    QTest::newRow("telephone: the counters' functions")
        << "select tiravo_cancel_reservation('x', 1)";
}

void TestCounterRole::forbiddenStatements()
{
    // As psql with the counter's password, or the telephone program's.
    QFETCH(QString, statement);
    const QString role =
        QLatin1String(QTest::currentDataTag()).startsWith(QLatin1String("telephone")) ? Telephone
                                                                                      : Counter;
    QString code;
    const QString failure = runAs(role, Database, statement.split(QStringLiteral("; ")), &code);
    QVERIFY2(!failure.isEmpty(), qPrintable(statement));
    QVERIFY2(code == QLatin1String("42501"), qPrintable(failure));
}

void TestCounterRole::auditTrail()
{
    // A sale, a cancellation by another cashier, a password change and a
    // terminated session: one entry each, under the user behind the token,
    // at the server's time.
    QString mark = lastAuditEntry();
    const SaleResult sold = Sell(goldSeats({QStringLiteral("K4")}));
    QCOMPARE(sold.outcome, SaleOutcome::Booked);
    QCOMPARE(auditAfter(mark), QStringList{QStringLiteral("SALE|JOHN|%1").arg(sold.ticketNo)});
    QVERIFY(LogOut(john_));

    QCOMPARE(LogIn(QStringLiteral("MARY"), QStringLiteral("PW2")).check, LoginCheck::LoggedIn);
    mark = lastAuditEntry();
    QCOMPARE(CancelTicket(sold.ticketNo, QDateTime(), QStringLiteral("JOHN")).outcome,
             CancelOutcome::Cancelled);
    QCOMPARE(auditAfter(mark),
             QStringList{QStringLiteral("CANCELLATION|MARY|%1").arg(sold.ticketNo)});
    QCOMPARE(ownerRows(QStringLiteral("select (oldvalue->>'bookedby') || '|' || "
                                      "(newvalue->>'cancelledby') || '|' || (abs(extract(epoch "
                                      "from at - localtimestamp)) < 60) || '|' || dbrole from "
                                      "audittrail where entryid > %1")
                           .arg(mark)),
             QStringList{QStringLiteral("JOHN|MARY|true|") + Counter});

    mark = lastAuditEntry();
    QCOMPARE(ChangePassword(mary_, QStringLiteral("PW2"), QStringLiteral("PW3")).outcome,
             PasswordChange::Changed);
    QCOMPARE(auditAfter(mark), QStringList{QStringLiteral("PASSWORD CHANGED|MARY|%1").arg(mary_)});
    // No hash in the trail.
    QCOMPARE(ownerRows(QStringLiteral("select count(*) from audittrail where oldvalue ? 'pwd' "
                                      "or newvalue ? 'pwd'")),
             QStringList{QStringLiteral("0")});
    QVERIFY(LogOut(mary_));

    QCOMPARE(LogIn(QStringLiteral("JOHN"), QStringLiteral("PW1")).check, LoginCheck::LoggedIn);
    const QString johnsToken = SessionToken();
    QCOMPARE(LogIn(AdminUser, TestDb::AdminPassword).check, LoginCheck::LoggedIn);
    mark = lastAuditEntry();
    QVERIFY(TerminateSession(john_));
    QCOMPARE(auditAfter(mark),
             QStringList{QStringLiteral("SESSION TERMINATED|ADMIN|%1").arg(john_)});
    // The terminated session's token works no more.
    SetSessionToken(johnsToken);
    const SaleResult afterwards = Sell(goldSeats({QStringLiteral("K4")}));
    QCOMPARE(afterwards.outcome, SaleOutcome::Failed);
    QCOMPARE(afterwards.error.code, QStringLiteral("28000"));
    // Its counter still logs off: nothing is left to end.
    QVERIFY(LogOut(john_));
    QVERIFY(SessionToken().isEmpty());
}

void TestCounterRole::auditTrailReport_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("expected"); // action|user, in order
    QTest::newRow("one cashier's day")
        << "MARY" << int(AuditKind::All)
        << QStringList{"LOGIN|MARY", "CANCELLATION|MARY", "PASSWORD CHANGED|MARY", "LOGOUT|MARY"};
    QTest::newRow("the day's cancellations")
        << "" << int(AuditKind::Cancellations)
        << QStringList{"CANCELLATION|JOHN", "CANCELLATION|MARY"};
    QTest::newRow("password and user changes")
        << "" << int(AuditKind::UserChanges)
        << QStringList{"USER ADDED|ADMIN", "USER ADDED|ADMIN", "PASSWORD CHANGED|MARY",
                       "SESSION TERMINATED|ADMIN"};
}

void TestCounterRole::auditTrailReport()
{
    // ADMIN's Audit Trail of today, as the server's clock counts it.
    QFETCH(QString, user);
    QFETCH(int, kind);
    QFETCH(QStringList, expected);
    QCOMPARE(LogIn(AdminUser, TestDb::AdminPassword).check, LoginCheck::LoggedIn);
    const QDate today =
        QDate::fromString(ownerRows(QStringLiteral("select current_date")).value(0), Qt::ISODate);
    const AuditFilter filter{QDateTime(today, QTime(0, 0)),
                             QDateTime(today.addDays(1), QTime(0, 0)), user, AuditKind(kind)};
    const AuditEntries trail = LoadAuditTrail(filter);
    QVERIFY2(trail.ok, qPrintable(trail.error.reason));
    QStringList found;
    for (const AuditEntry& entry : trail.entries)
        found.append(entry.action + QLatin1Char('|') + entry.user);
    QCOMPARE(found, expected);

    // Through the report engine: one detail row per entry, the cancellation
    // naming who sold the ticket.
    const LoadedTemplate audit =
        LoadReportTemplate(QStringLiteral(TIRAVO_SOURCE_DIR "/reports/audit.rpt"));
    QVERIFY2(audit.ok, qPrintable(audit.error));
    const RenderedReport report =
        RenderAuditReport(audit.report, filter, trail, {QStringLiteral("T"), AdminUser, {}});
    QStringList details;
    for (const ReportBlock& block : report.blocks) {
        for (const ReportRow& row : block.rows) {
            if (row.kind == RowKind::Detail)
                details.append(row.cells.value(3).text);
        }
    }
    QCOMPARE(details.size(), expected.size());
    if (AuditKind(kind) == AuditKind::Cancellations)
        QVERIFY2(details.last().contains(QLatin1String("sold by JOHN, was ONLINE")),
                 qPrintable(details.last()));

    // And as CSV: a header and a line per entry.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("audit.csv"));
    QString error;
    QVERIFY2(WriteAuditCsv(trail, path, &error), qPrintable(error));
    QFile csv(path);
    QVERIFY(csv.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(QString::fromUtf8(csv.readAll()).count(QLatin1Char('\n')), expected.size() + 1);
    QVERIFY(LogOut(1));
}

void TestCounterRole::telephoneRole()
{
    // A reservation and a ticket sold by telephone, written as
    // docs/telephone-interface.md tells, under the lock; in the trail under
    // the telephone program's role.
    const QString mark = lastAuditEntry();
    QCOMPARE(runAs(Telephone, Database,
                   {QStringLiteral("begin"),
                    QStringLiteral("update permission set \"full\"=1 where \"full\"=0"),
                    QStringLiteral("insert into telebookhdr (ticketno,hallid,showdt,showname,"
                                   "classid,movid,status) values (7,1,current_date+1,'EVENING',1,"
                                   "1,'RESERVE')"),
                    QStringLiteral("insert into telebookdtl (ticketno,row,seatno) values "
                                   "(7,'K',3)"),
                    QStringLiteral("insert into callerinfo (ticketid,name,address,phone,"
                                   "noofseats) values (7,'ANN','1 HIGH ST','555',1)"),
                    QStringLiteral("insert into bookinghdr (ticketno,showdt,showid,hallid,showname,"
                                   "classid,movid,noofseats,total,status,bookedby) values "
                                   "((select max(ticketno)+1 from bookinghdr),current_date+1,4,1,"
                                   "'EVENING',1,1,1,125,'TELE','PHONE')"),
                    QStringLiteral("update permission set \"full\"=0"), QStringLiteral("commit")}),
             QString());
    QCOMPARE(ownerRows(QStringLiteral("select action || '|' || dbrole from audittrail where "
                                      "entryid > %1 order by entryid")
                           .arg(mark)),
             (QStringList{QStringLiteral("RESERVATION|") + Telephone,
                          QStringLiteral("SALE|") + Telephone}));
}

void TestCounterRole::refusedTokens_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("code");
    QTest::newRow("expired") << "sell"
                             << "28000";
    QTest::newRow("made up") << "made up"
                             << "28000";
    QTest::newRow("another user's log-off") << "log off ADMIN"
                                            << "42501";
    QTest::newRow("another user's password") << "change ADMIN's password"
                                             << "42501";
    QTest::newRow("ADMIN's user list") << "add user"
                                       << "42501";
    QTest::newRow("ADMIN's session end") << "terminate"
                                         << "42501";
    QTest::newRow("ADMIN's lock release") << "release lock"
                                          << "42501";
    QTest::newRow("ADMIN's master data") << "masters"
                                         << "42501";
    QTest::newRow("ADMIN's audit trail") << "audit"
                                         << "42501";
}

void TestCounterRole::refusedTokens()
{
    QFETCH(QString, call);
    QFETCH(QString, code);
    QCOMPARE(LogIn(QStringLiteral("JOHN"), QStringLiteral("PW1")).check, LoginCheck::LoggedIn);
    DbError error;
    if (call == QLatin1String("sell")) {
        QCOMPARE(runAs(Owner, Database,
                       {QStringLiteral("update sessiontoken set expires = localtimestamp - "
                                       "interval '1 second'")}),
                 QString());
        error = Sell(goldSeats({QStringLiteral("K1")})).error;
    } else if (call == QLatin1String("made up")) {
        SetSessionToken(QStringLiteral("0123456789abcdef0123456789abcdef"));
        error = CancelReservation(1).error;
    } else if (call == QLatin1String("log off ADMIN")) {
        error = LogOut(1).error();
    } else if (call == QLatin1String("change ADMIN's password")) {
        error = ChangePassword(1, TestDb::AdminPassword, QStringLiteral("X")).error;
    } else if (call == QLatin1String("add user")) {
        error = AddUser(QStringLiteral("EVE"), QStringLiteral("PW")).error();
    } else if (call == QLatin1String("terminate")) {
        error = TerminateSession(std::nullopt).error();
    } else if (call == QLatin1String("audit")) {
        error = LoadAuditTrail({QDateTime::currentDateTime().addDays(-1),
                                QDateTime::currentDateTime().addDays(1),
                                {},
                                AuditKind::All})
                    .error;
    } else if (call == QLatin1String("masters")) {
        Transaction masters;
        error = BeginAdminWrites().error();
    } else {
        error = ReleaseBookingLock().error;
    }
    QCOMPARE(error.code, code);
    SetSessionToken({});
    QCOMPARE(runAs(Owner, Database,
                   {QStringLiteral("update admin set status='OUT'"),
                    QStringLiteral("delete from sessiontoken")}),
             QString());
}

void TestCounterRole::missingRightIsNamed()
{
    // A right taken away is named at the start.
    CloseDatabase();
    QCOMPARE(runAs(Owner, Database,
                   {QStringLiteral("revoke execute on function tiravo_sell from ") + Counter}),
             QString());
    const OpenResult opened = open(Counter);
    QVERIFY(!opened.ok);
    QVERIFY2(opened.error.contains(QStringLiteral("the role %1 lacks these rights: EXECUTE on "
                                                  "function tiravo_sell; grant them as "
                                                  "docs/postgresql.md shows")
                                       .arg(Counter)),
             qPrintable(opened.error));
    QVERIFY(messenger_.shown.isEmpty());
}

QTEST_GUILESS_MAIN(TestCounterRole)
#include "tst_counterrole.moc"
