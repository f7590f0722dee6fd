// The set-up of docs/postgresql.md on the PostgreSQL test server: its SQL
// blocks make an owner, a counter and a telephone role; the program then runs
// as the counter role, which sells and cancels through the owner's functions
// but can change no ticket, user or lock itself, and says clearly what the
// owner must do. Every change that matters is in the audit trail, under the
// cashier who made it. PostgreSQL only: SQLite has no roles.
#include "core/booking/Sale.h"
#include "core/booking/WebBooking.h"
#include "core/db/Schema.h"
#include "core/db/ServerFunctions.h"
#include "core/db/Sql.h"
#include "core/masters/Masters.h"
#include "core/passwords/Password.h"
#include "core/reports/AuditReport.h"
#include "core/reports/ShiftReport.h"
#include "core/sessions/Session.h"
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
#include <atomic>
#include <thread>

using namespace tiravo;
using namespace tiravo::test;

namespace {

// Names of this test's own, so that the roles (which belong to the whole
// server) meet no other test's.
const QString Owner = QStringLiteral("t_counterrole_owner");
const QString Counter = QStringLiteral("t_counterrole_counter"); // the group role
// The login roles of two counter PCs.
const QString Pc1 = QStringLiteral("t_counterrole_counter_pc1");
const QString Pc2 = QStringLiteral("t_counterrole_counter_pc2");
// A cinema of the previous release: one login role shared by every PC.
const QString Shared = QStringLiteral("t_counterrole_shared");
const QString OldDatabase = QStringLiteral("t_counterrole_db_v5");
const QString Telephone = QStringLiteral("t_counterrole_telephone");
const QString Web = QStringLiteral("t_counterrole_web");
const QString Database = QStringLiteral("t_counterrole_db");

// The ```sql blocks of the page, with the names of the page replaced by ours:
// `group` for the counters' role, `database` for the database.
QList<QStringList> documentedBlocks(const QString& group = Counter,
                                    const QString& database = Database)
{
    QFile doc(QStringLiteral(TIRAVO_SOURCE_DIR "/docs/postgresql.md"));
    if (!doc.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString text = QString::fromUtf8(doc.readAll());
    text.replace(QRegularExpression(QStringLiteral("\\btiravo_owner\\b")), Owner);
    text.replace(QRegularExpression(QStringLiteral("\\btiravo_counter_pc1\\b")),
                 group + QStringLiteral("_pc1"));
    text.replace(QRegularExpression(QStringLiteral("\\btiravo_counter\\b")), group);
    text.replace(QRegularExpression(QStringLiteral("\\btiravo_telephone\\b")), Telephone);
    text.replace(QRegularExpression(QStringLiteral("\\btiravo_web\\b")), Web);
    text.replace(QRegularExpression(QStringLiteral("\\btiravo\\b")), database);
    QList<QStringList> blocks;
    static const QRegularExpression block(QStringLiteral("```sql\\n(.*?)```"),
                                          QRegularExpression::DotMatchesEverythingOption);
    for (auto it = block.globalMatch(text); it.hasNext();)
        blocks.append(SplitSqlStatements(it.next().captured(1)));
    return blocks;
}

// The ```sql blocks of the page, in their order.
enum Block {
    Roles,
    Pc,
    RetirePc,
    Schema,
    CounterRights,
    TelephoneRights,
    WebRole,
    WebRights,
    SharedRoleUpgrade,
    Count
};

// The block of a PC's role, for the second PC.
QStringList secondPc(QStringList block)
{
    for (QString& statement : block)
        statement.replace(Pc1, Pc2);
    return block;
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

DataSource as(const QString& role, const QString& database = Database)
{
    QUrl url = server();
    url.setUserName(role);
    url.setPath(QLatin1Char('/') + database);
    DataSource source;
    source.engine = Engine::PostgreSQL;
    source.url = url;
    return source;
}

OpenResult open(const QString& role, const QString& database = Database)
{
    return OpenDatabase(as(role, database), NewDatabase::Refused, [] {
        QTest::qFail("a password was asked for", __FILE__, __LINE__);
        return std::optional<QString>();
    });
}

void dropAll()
{
    CloseDatabase();
    runAs(superuser(), server().path().mid(1),
          {QStringLiteral("drop database if exists ") + Database,
           QStringLiteral("drop database if exists ") + OldDatabase,
           QStringLiteral("drop role if exists ") + Shared + QStringLiteral("_pc1"),
           QStringLiteral("drop role if exists ") + Shared,
           QStringLiteral("drop role if exists ") + Pc1,
           QStringLiteral("drop role if exists ") + Pc2,
           QStringLiteral("drop role if exists ") + Counter,
           QStringLiteral("drop role if exists ") + Telephone,
           QStringLiteral("drop role if exists ") + Web,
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

// A connection of its own as `role`, as a cashier's psql would have.
QSqlDatabase connectAs(const QString& name, const QString& role)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(server().host());
    db.setPort(server().port(5432));
    db.setUserName(role);
    db.setDatabaseName(Database);
    db.open();
    return db;
}

// A statement's first value on such a connection; *code takes the SQLSTATE
// of a failure.
QVariant valueOn(const QSqlDatabase& db, const QString& sql, QString* code = nullptr)
{
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        if (code)
            *code = query.lastError().nativeErrorCode();
        return {};
    }
    if (code)
        code->clear();
    return query.next() ? query.value(0) : QVariant();
}

QString hexOf(const QByteArray& bytes)
{
    return QStringLiteral("'\\x%1'::bytea").arg(QString::fromLatin1(bytes.toHex()));
}

// A log-in as psql would make it on its own connection: the challenge, then a
// proof from the key. The outcome and, logged in, the token.
QStringList psqlLogin(const QSqlDatabase& db, const QString& user, const QString& password)
{
    QSqlQuery challenge(db);
    if (!challenge.exec(QStringLiteral("select r_settings, r_nonce from tiravo_challenge('%1', "
                                       "null)")
                            .arg(user)) ||
        !challenge.next())
        return {QStringLiteral("NO CHALLENGE")};
    const QByteArray nonce = challenge.value(1).toByteArray();
    const QByteArray key = PasswordKey(HashWithSettings(challenge.value(0).toString(), password));
    QSqlQuery login(db);
    if (!login.exec(QStringLiteral("select r_outcome, r_token from tiravo_login('%1', %2, %3, "
                                   "'psql', 1, '')")
                        .arg(user, hexOf(nonce), hexOf(ServerProof(key, nonce)))) ||
        !login.next())
        return {QStringLiteral("FAILED ") + login.lastError().nativeErrorCode()};
    return {login.value(0).toString(), login.value(1).toString()};
}

// A log-in on the program's connection that proves `key` for the user.
QString loginWithKey(const QString& user, const QByteArray& key)
{
    const Recordset challenge =
        CallServer(QStringLiteral("select r_nonce from tiravo_challenge($1, null)"), {user});
    if (!challenge.ok() || challenge.isEmpty())
        return QStringLiteral("NO CHALLENGE");
    const QByteArray nonce = challenge.value(0).toByteArray();
    const Recordset login =
        CallServer(QStringLiteral("select r_outcome from tiravo_login($1, $2, $3, 'h', 1, '')"),
                   {user, nonce, ServerProof(key, nonce)});
    return login.ok() ? login.value(0).toString() : QStringLiteral("FAILED");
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
    void webRole();
    void forbiddenStatements_data();
    void forbiddenStatements();
    void auditTrail();
    void auditTrailReport_data();
    void auditTrailReport();
    void telephoneRole();
    void refusedTokens_data();
    void refusedTokens();
    void onePcCannotReachAnother();
    void noSecretInStatements();
    void replayedProofAndCopiedToken();
    void heldLocksEndSoon();
    void oddArguments_data();
    void oddArguments();
    void guessingIsCountedAndSlowed();
    void tokensEndWithTheirUser();
    void missingRightIsNamed();
    void retiredPcLogsInNoMore();
    void sharedRoleUpgraded();
    void webServerOpensAsItsRole();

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
    // Roles and database, a role for each of two PCs, then the schema's
    // rights, all as the superuser.
    const QList<QStringList> blocks = documentedBlocks();
    QCOMPARE(blocks.size(), int(Block::Count));
    QCOMPARE(runAs(superuser(), server().path().mid(1), blocks.at(Block::Roles)), QString());
    QCOMPARE(runAs(superuser(), server().path().mid(1), blocks.at(Block::Pc)), QString());
    QCOMPARE(runAs(superuser(), server().path().mid(1), secondPc(blocks.at(Block::Pc))), QString());
    QCOMPARE(runAs(superuser(), Database, blocks.at(Block::Schema)), QString());

    // The first start is the counter's: it says what to do and asks nothing.
    OpenResult opened = open(Pc1);
    QVERIFY(!opened.ok);
    QVERIFY2(opened.error.contains(QStringLiteral("the role %1 may not create them: the "
                                                  "database's owner must start the program "
                                                  "once to create them")
                                       .arg(Pc1)),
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
    opened = open(Pc1);
    QVERIFY(!opened.ok);
    QVERIFY2(opened.error.contains(QStringLiteral("layout of an earlier release (version 1), and "
                                                  "the role %1 may not change them: the "
                                                  "database's owner must start this release "
                                                  "once to upgrade them")
                                       .arg(Pc1)),
             qPrintable(opened.error));
    QVERIFY(opened.error.contains(QLatin1String("nothing was changed")));
    QCOMPARE(runAs(Pc1, Database, {QStringLiteral("select soldat from bookinghdr")}).isEmpty(),
             false);

    // The owner's start upgrades them and takes the earlier writes away; the
    // counter works once the owner has granted step 5 again.
    opened = open(Owner);
    QVERIFY2(opened.ok, qPrintable(opened.error));
    CloseDatabase();
    QString code;
    QVERIFY(
        !runAs(Pc1, Database, {QStringLiteral("update bookinghdr set total=0")}, &code).isEmpty());
    QCOMPARE(code, QStringLiteral("42501"));
    QCOMPARE(runAs(Owner, Database, blocks.at(Block::CounterRights)), QString());
    QCOMPARE(runAs(Owner, Database, blocks.at(Block::TelephoneRights)), QString());
    opened = open(Pc1);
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

    // ADMIN's master data, through the same role and the owner's functions: a
    // distributor comes and goes, and a seat plan for the sale.
    QCOMPARE(LogIn(AdminUser, TestDb::AdminPassword).check, LoginCheck::LoggedIn);
    DistributorRecord spare;
    spare.name = QStringLiteral("SPARE");
    QVERIFY(SaveDistributor(spare) == SaveOutcome::Saved);
    QVERIFY(DeleteDistributor(spare.did) == DeleteOutcome::Deleted);
    qint64 hall = 0;
    QVERIFY(SaveHall(hall, QStringLiteral("SPARE")) == SaveOutcome::Saved);
    QVERIFY(DeleteHall(hall) == DeleteOutcome::Deleted);
    QVERIFY(DeleteHall(1) == DeleteOutcome::InUse);
    {
        Transaction masters;
        const QStringList numbers{"1", "2", "3", "4", "5", "6"};
        const Recordset plan =
            CallServer(QStringLiteral("select tiravo_put_seats($1, 1, 1, $2, $3, $4)"),
                       {SessionToken(), QStringList(6, QStringLiteral("K")), numbers, numbers});
        QVERIFY2(plan.ok(), qPrintable(plan.error().reason));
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
        QStringLiteral("^\\$argon2id\\$v=19\\$[^$]+\\$[^$]+\\$scram:[0-9a-f]{64}$"));
    for (const QString& user : {AdminUser, QStringLiteral("JOHN")}) {
        const QString stored =
            ownerRows(QStringLiteral("select pwd from admin where \"user\"='%1'").arg(user))
                .value(0);
        QVERIFY2(verifier.match(stored).hasMatch(), qPrintable(stored));
        // The stored digest, given as the key, proves nothing.
        const QByteArray digest =
            QByteArray::fromHex(stored.mid(stored.lastIndexOf(QLatin1Char(':')) + 1).toLatin1());
        QCOMPARE(loginWithKey(user, digest), QStringLiteral("WRONG"));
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

void TestCounterRole::webRole()
{
    // The web server's role, as the guide makes it, after the counters'.
    const QList<QStringList> blocks = documentedBlocks();
    QCOMPARE(runAs(superuser(), server().path().mid(1), blocks.at(Block::WebRole)), QString());
    QCOMPARE(runAs(Owner, Database, blocks.at(Block::WebRights)), QString());
    // An upgrade's rights run again, as at every owner's start, and then step
    // 5 as the guide says: they must give the web's role nothing, the
    // callers' names least of all.
    for (const QString& statement : ServerObjectStatements(true)) {
        if (statement.contains(QLatin1String("revoke insert, update, delete, truncate")))
            QCOMPARE(runAs(Owner, Database, {statement}), QString());
    }
    QCOMPARE(runAs(Owner, Database, blocks.at(Block::CounterRights)), QString());
    QCOMPARE(runAs(Owner, Database, blocks.at(Block::TelephoneRights)), QString());

    // From psql as the web's role: no table of the schema may be read.
    const QStringList tables = ownerRows(
        QStringLiteral("select tablename from pg_tables where schemaname = 'public' order by 1"));
    QVERIFY(tables.contains(QStringLiteral("callerinfo")));
    QVERIFY(tables.contains(QStringLiteral("webreservation")));
    for (const QString& table : tables) {
        QString code;
        QVERIFY2(
            !runAs(Web, Database, {QStringLiteral("select 1 from %1 limit 1").arg(table)}, &code)
                 .isEmpty(),
            qPrintable(table));
        QCOMPARE(code, QStringLiteral("42501"));
    }
    // None of the counters' functions, nor the web's helpers, may be called.
    const QDate tomorrow = QDate::currentDate().addDays(1);
    const QStringList refused{
        QStringLiteral("select tiravo_challenge('ADMIN', null)"),
        QStringLiteral("select * from tiravo_sell(null, 1, '%1', 4, 'EVENING', 1, 1, "
                       "array['K'], array[1], null, null, 100, 'CASH')")
            .arg(tomorrow.toString(Qt::ISODate)),
        QStringLiteral("select tiravo_cancel_reservation(null, 1)"),
        QStringLiteral("select tiravo_find_web_code(null, 'AAAAAAAA')"),
        QStringLiteral("select tiravo_online_sweep()"),
        QStringLiteral("select tiravo_online_new_code()"),
        QStringLiteral("select tiravo_release_lock(null)"),
    };
    for (const QString& call : refused) {
        QString code;
        QVERIFY2(!runAs(Web, Database, {call}, &code).isEmpty(), qPrintable(call));
        QCOMPARE(code, QStringLiteral("42501"));
    }
    // Its own functions work: a hold of the counters' seat plan, then let go.
    QStringList rows;
    QCOMPARE(runAs(Web, Database,
                   {QStringLiteral("select r_outcome || ' ' || r_token from tiravo_web_hold("
                                   "'psql', 1, '%1', 'EVENING', 1, array['K'], array[6], 1000)")
                        .arg(tomorrow.toString(Qt::ISODate))},
                   nullptr, &rows),
             QString());
    QCOMPARE(rows.value(0).section(QLatin1Char(' '), 0, 0), QStringLiteral("HELD"));
    const QString token = rows.value(0).section(QLatin1Char(' '), 1);
    // While the hold lives the telephone program may not reserve its seat.
    QString taken;
    QVERIFY(!runAs(Telephone, Database,
                   {QStringLiteral("begin"),
                    QStringLiteral("update permission set \"full\"=1 where \"full\"=0"),
                    QStringLiteral("insert into telebookhdr (ticketno,hallid,showdt,showname,"
                                   "classid,movid,status) values ((select coalesce(max(ticketno),"
                                   "0)+1 from telebookhdr),1,current_date+1,'EVENING',1,1,"
                                   "'RESERVE')"),
                    QStringLiteral("insert into telebookdtl (ticketno,row,seatno) values "
                                   "((select max(ticketno) from telebookhdr),'K',6)")},
                   &taken)
                 .isEmpty());
    QCOMPARE(taken, QStringLiteral("42501"));
    QCOMPARE(runAs(Web, Database, {QStringLiteral("select tiravo_web_release('%1')").arg(token)},
                   nullptr, &rows),
             QString());
    QCOMPARE(rows, QStringList{QStringLiteral("RELEASED")});
    QCOMPARE(runAs(Web, Database, {QStringLiteral("select tiravo_web_sweep()")}), QString());
    // The trail names the web for what it did.
    QCOMPARE(ownerRows(QStringLiteral("select action || '|' || username from audittrail where "
                                      "dbrole = '%1' order by entryid")
                           .arg(Web)),
             (QStringList{QStringLiteral("WEB HOLD|WEB"), QStringLiteral("WEB HOLD ENDED|WEB")}));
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
    // No right to write the masters, so no lock beyond a reader's on them.
    QTest::newRow("the masters locked") << "begin; lock table seat, class in exclusive mode";
    QTest::newRow("the seats' rows locked") << "select seatid from seat for update";
    QTest::newRow("the classes' rows shared") << "select classid from class for key share";
    QTest::newRow("the schema lock") << "select pg_advisory_lock(7469726176)";
    QTest::newRow("any advisory lock") << "select pg_try_advisory_lock(1, 2)";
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
    // One PC's role reaches no other PC, and stops nobody but itself.
    QTest::newRow("the group's settings")
        << "alter role %GROUP% set default_transaction_read_only = on";
    QTest::newRow("the group's search path") << "alter role %GROUP% set search_path = nowhere";
    QTest::newRow("another PC's settings") << "alter role %PC2% set search_path = nowhere";
    QTest::newRow("another PC's password") << "alter role %PC2% password 'mine-now'";
    QTest::newRow("the server's disk") << "select lo_from_bytea(0, '\\x00'::bytea)";
    // What the telephone program writes itself is checked by the server.
    const QString lock =
        QStringLiteral("begin; update permission set \"full\"=1 where \"full\"=0; ");
    const QString ticket = QStringLiteral(
        "insert into bookinghdr (ticketno,showdt,showid,hallid,showname,classid,movid,noofseats,"
        "total,status,bookedby,cancelledby,cancelledstatus) select %1,current_date+1,4,1,"
        "'EVENING',1,1,1,%2,'%3','%4',%5 from bookinghdr");
    QTest::newRow("telephone: a counter's sale")
        << lock + ticket.arg("max(ticketno)+1", "180", "ONLINE", "JOHN", "null,null");
    QTest::newRow("telephone: a refund in a cashier's shift")
        << lock + ticket.arg("max(ticketno)+1", "5000", "CANCEL", "PHONE", "'JOHN','ONLINE'");
    QTest::newRow("telephone: a ticket in a cashier's name")
        << lock + ticket.arg("max(ticketno)+1", "180", "TELE", "john", "null,null");
    QTest::newRow("telephone: the last ticket number")
        << lock + ticket.arg("2147483647", "180", "TELE", "PHONE", "null,null");
    QTest::newRow("telephone: a seat on a counter's ticket")
        << lock + "insert into bookingdtl (sno,ticketno,row,seatno) select max(sno)+1,1,'K',1 "
                  "from bookingdtl";
    const QString reservation =
        QStringLiteral("insert into telebookhdr (ticketno,hallid,showdt,showname,classid,movid,"
                       "status) select coalesce(max(ticketno),0)+1,1,current_date+1,'%1',1,1,"
                       "'RESERVE' from telebookhdr");
    QTest::newRow("telephone: without the lock") << reservation.arg("EVENING");
    QTest::newRow("telephone: a show that is not on") << lock + reservation.arg("LATE SHOW");
    QTest::newRow("telephone: a seat reserved twice")
        << lock + reservation.arg("EVENING") +
               "; insert into telebookdtl (ticketno,row,seatno) select max(ticketno),'K',2 from "
               "telebookhdr; insert into telebookdtl (ticketno,row,seatno) select max(ticketno),"
               "'K',2 from telebookhdr";
}

void TestCounterRole::forbiddenStatements()
{
    // As psql with the counter's password, or the telephone program's.
    QFETCH(QString, statement);
    const QString role =
        QLatin1String(QTest::currentDataTag()).startsWith(QLatin1String("telephone")) ? Telephone
                                                                                      : Pc1;
    statement.replace(QLatin1String("%GROUP%"), Counter).replace(QLatin1String("%PC2%"), Pc2);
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
             QStringList{QStringLiteral("JOHN|MARY|true|") + Pc1});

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
                                   "classid,movid,status) values ((select coalesce(max(ticketno),"
                                   "0)+1 from telebookhdr),1,current_date+1,'EVENING',1,1,"
                                   "'RESERVE')"),
                    QStringLiteral("insert into telebookdtl (ticketno,row,seatno) values "
                                   "((select max(ticketno) from telebookhdr),'K',3)"),
                    QStringLiteral("insert into callerinfo (ticketid,name,address,phone,"
                                   "noofseats) values ((select max(ticketno) from telebookhdr),"
                                   "'ANN','1 HIGH ST','555',1)"),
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

void TestCounterRole::onePcCannotReachAnother()
{
    // A second PC is at work; the first PC's role neither reads its
    // statements nor ends or cancels its connection.
    {
        QSqlDatabase pc2 = connectAs(QStringLiteral("pc2"), Pc2);
        QVERIFY(pc2.isOpen());
        const QString pid = valueOn(pc2, QStringLiteral("select pg_backend_pid()")).toString();
        QStringList rows;
        QCOMPARE(runAs(Pc1, Database,
                       {QStringLiteral("select query from pg_stat_activity where pid = ") + pid},
                       nullptr, &rows),
                 QString());
        QCOMPARE(rows, QStringList{QStringLiteral("<insufficient privilege>")});
        for (const char* signal : {"pg_terminate_backend", "pg_cancel_backend"}) {
            QString code;
            QVERIFY(!runAs(Pc1, Database,
                           {QStringLiteral("select %1(%2)").arg(QLatin1String(signal), pid)}, &code)
                         .isEmpty());
            QCOMPARE(code, QStringLiteral("42501"));
        }
        QCOMPARE(valueOn(pc2, QStringLiteral("select 1")).toInt(), 1);
        pc2.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pc2"));
}

void TestCounterRole::noSecretInStatements()
{
    // The first wall alone: PC 1's activity tracked, and read by the
    // superuser every 10 ms while the program logs ADMIN in, sells, changes
    // a password and logs off. The statements name $1, never a value.
    CloseDatabase();
    QCOMPARE(runAs(superuser(), Database,
                   {QStringLiteral("alter role %1 reset track_activities").arg(Pc1)}),
             QString());
    QVERIFY(open(Pc1).ok);
    std::atomic<bool> stop{false};
    QStringList seen;
    std::thread poller([&] {
        {
            QSqlDatabase db = connectAs(QStringLiteral("poller"), superuser());
            QSqlQuery query(db);
            while (!stop) {
                if (query.exec(QStringLiteral("select query from pg_stat_activity where "
                                              "usename = '%1'")
                                   .arg(Pc1))) {
                    while (query.next())
                        seen.append(query.value(0).toString());
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("poller"));
    });
    QCOMPARE(LogIn(AdminUser, TestDb::AdminPassword).check, LoginCheck::LoggedIn);
    const QString token = SessionToken();
    const SaleResult sold = Sell(goldSeats({QStringLiteral("K5")}));
    QCOMPARE(ChangePassword(1, TestDb::AdminPassword, QStringLiteral("OTHER")).outcome,
             PasswordChange::Changed);
    QCOMPARE(ChangePassword(1, QStringLiteral("OTHER"), TestDb::AdminPassword).outcome,
             PasswordChange::Changed);
    QVERIFY(LogOut(1));
    stop = true;
    poller.join();
    QCOMPARE(sold.outcome, SaleOutcome::Booked);
    QVERIFY(seen.filter(QStringLiteral("tiravo_sell($1,")).size() > 0);
    for (const QString& query : std::as_const(seen)) {
        QVERIFY2(!query.contains(token) && !query.contains(QLatin1String("argon2")) &&
                     !query.contains(QLatin1String("scram")) &&
                     !query.contains(TestDb::AdminPassword) &&
                     !query.contains(QLatin1String("\\x")),
                 qPrintable(query));
    }
    // The second wall: with the role's activity untracked, even the shape
    // of its statements is gone.
    CloseDatabase();
    QCOMPARE(runAs(superuser(), Database,
                   {QStringLiteral("alter role %1 set track_activities = off").arg(Pc1)}),
             QString());
    QVERIFY(open(Pc1).ok);
    QCOMPARE(LogIn(AdminUser, TestDb::AdminPassword).check, LoginCheck::LoggedIn);
    QStringList rows;
    QCOMPARE(runAs(superuser(), Database,
                   {QStringLiteral("select coalesce(query, '') from pg_stat_activity where "
                                   "usename = '%1'")
                        .arg(Pc1)},
                   nullptr, &rows),
             QString());
    QCOMPARE(rows, QStringList{QString()});
    QVERIFY(LogOut(1));
}

void TestCounterRole::replayedProofAndCopiedToken()
{
    // ADMIN's log-in, caught whole, is good once, on its own connection.
    const Recordset challenge = CallServer(
        QStringLiteral("select r_settings, r_nonce from tiravo_challenge($1, null)"), {AdminUser});
    QVERIFY(challenge.ok());
    const QByteArray nonce = challenge.value(1).toByteArray();
    const QByteArray proof = ServerProof(
        PasswordKey(HashWithSettings(challenge.value(0).toString(), TestDb::AdminPassword)), nonce);
    const QString login = QStringLiteral("select r_outcome, r_token from tiravo_login($1, $2, $3, "
                                         "'h', 1, '')");
    const Recordset first = CallServer(login, {AdminUser, nonce, proof});
    QCOMPARE(first.value(0).toString(), QStringLiteral("LOGGEDIN"));
    const QString token = first.value(1).toString();
    QCOMPARE(CallServer(login, {AdminUser, nonce, proof}).value(0).toString(),
             QStringLiteral("WRONG"));
    {
        QSqlDatabase pc2 = connectAs(QStringLiteral("pc2"), Pc2);
        QCOMPARE(valueOn(pc2, QStringLiteral("select r_outcome from tiravo_login('ADMIN', %1, %2, "
                                             "'h', 1, '')")
                                  .arg(hexOf(nonce), hexOf(proof)))
                     .toString(),
                 QStringLiteral("WRONG"));
        // ADMIN's token, copied to another connection, is refused there.
        QString code;
        valueOn(pc2,
                QStringLiteral("select count(*) from tiravo_audit_trail('%1', localtimestamp - "
                               "interval '1 day', localtimestamp, '', 'ALL')")
                    .arg(token),
                &code);
        QCOMPARE(code, QStringLiteral("28000"));
        pc2.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pc2"));
    // On its own connection it works, also after a reconnection, once proved.
    SetSessionToken(token);
    QVERIFY(LoadAuditTrail({QDateTime::currentDateTime().addDays(-1),
                            QDateTime::currentDateTime(),
                            {},
                            AuditKind::All})
                .ok);
    CloseDatabase();
    QVERIFY(open(Pc1).ok);
    SetSessionToken(token);
    QCOMPARE(CancelReservation(999999).error.code, QStringLiteral("28000"));
    QVERIFY(RebindSessionToken());
    QCOMPARE(CancelReservation(999999).outcome, ReservationCancel::Changed);
    QVERIFY(LogOut(1));
}

void TestCounterRole::heldLocksEndSoon()
{
    // A cashier's psql on PC 2 switches its timeouts off, begins its own
    // sale, begins a log-in of ADMIN with a made-up proof,
    // and then says nothing.
    QSqlDatabase attacker = connectAs(QStringLiteral("attacker"), Pc2);
    for (const char* setting :
         {"idle_in_transaction_session_timeout", "statement_timeout", "lock_timeout"})
        valueOn(attacker, QStringLiteral("set %1 = 0").arg(QLatin1String(setting)));
    const QStringList mary = psqlLogin(attacker, QStringLiteral("MARY"), QStringLiteral("PW3"));
    QCOMPARE(mary.value(0), QStringLiteral("LOGGEDIN"));
    QString code;
    valueOn(attacker, QStringLiteral("begin"), &code);
    valueOn(attacker,
            QStringLiteral("select r_outcome from tiravo_sell('%1', 1, current_date + 1, 4, "
                           "'EVENING', 1, 1, array['K'], array[6], 0, 'held', 1000, 'CASH')")
                .arg(mary.value(1)),
            &code);
    QCOMPARE(code, QString());
    // The masters it may only read: a lock beyond a reader's is refused
    // ("the masters locked" above).
    valueOn(attacker,
            QStringLiteral("select r_outcome from tiravo_login('ADMIN', '\\x00'::bytea, "
                           "'\\x00'::bytea, 'x', 0, '')"),
            &code);
    QCOMPARE(code, QString());

    // Meanwhile ADMIN logs in and sells at a counter.
    QCOMPARE(LogIn(AdminUser, TestDb::AdminPassword).check, LoginCheck::LoggedIn);
    const SaleResult sold = Sell(goldSeats({QStringLiteral("K6")}));
    QVERIFY2(sold.outcome == SaleOutcome::Booked, qPrintable(sold.error.reason));
    // The session that sat on the lock was ended: its sale never happened.
    valueOn(attacker, QStringLiteral("select 1"), &code);
    QVERIFY(!code.isEmpty());
    QCOMPARE(ownerRows(QStringLiteral("select count(*) from bookinghdr where saleid = 'held'")),
             QStringList{QStringLiteral("0")});
    attacker.close();
    attacker = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("attacker"));
    QVERIFY(LogOut(1));
    QCOMPARE(runAs(Owner, Database, {QStringLiteral("update admin set status='OUT'")}), QString());
}

void TestCounterRole::oddArguments_data()
{
    // Each owner's function called from psql with what the program never
    // sends: the SQLSTATE of its refusal, or its refusing answer. %T is a
    // cashier's own token on that connection.
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("refusal");
    const QString sell =
        QStringLiteral("select r_outcome from tiravo_sell(%1, %2, %3, 4, 'EVENING', 1, 1, %4, %5, "
                       "0, 'odd', 100, %6)");
    const QString cash = QStringLiteral("'CASH'");
    const QString token = QStringLiteral("'%T'");
    const QString tomorrow = QStringLiteral("current_date + 1");
    QTest::newRow("sell: no token")
        << sell.arg("null", "1", tomorrow, "array['K']", "array[1]", cash) << "28000";
    QTest::newRow("sell: no seats")
        << sell.arg(token, "1", tomorrow, "null", "null", cash) << "22023";
    QTest::newRow("sell: a seat repeated")
        << sell.arg(token, "1", tomorrow, "array['K','K']", "array[1,1]", cash) << "22023";
    QTest::newRow("sell: a seat without its number")
        << sell.arg(token, "1", tomorrow, "array['K']", "array[null]::integer[]", cash) << "22023";
    QTest::newRow("sell: rows and numbers apart")
        << sell.arg(token, "1", tomorrow, "array['K','K']", "array[1]", cash) << "22023";
    QTest::newRow("sell: another hall's class")
        << sell.arg(token, "2", tomorrow, "array['K']", "array[1]", cash) << "22023";
    QTest::newRow("sell: no date")
        << sell.arg(token, "1", "null", "array['K']", "array[1]", cash) << "NOTONSALE";
    QTest::newRow("sell: a past date")
        << sell.arg(token, "1", "current_date - 2", "array['K']", "array[1]", cash) << "NOTONSALE";
    QTest::newRow("sell: no way of payment")
        << sell.arg(token, "1", tomorrow, "array['K']", "array[1]", "null") << "22023";
    QTest::newRow("sell: a way of payment it does not know")
        << sell.arg(token, "1", tomorrow, "array['K']", "array[1]", "'CHEQUE'") << "22023";
    QTest::newRow("sell: a way of payment in small letters")
        << sell.arg(token, "1", tomorrow, "array['K']", "array[1]", "'card'") << "22023";
    QTest::newRow("cancel: no ticket")
        << "select r_outcome from tiravo_cancel_ticket('%T', null, null)"
        << "NOTFOUND";
    QTest::newRow("log-in: no proof")
        << "select r_outcome from tiravo_login('MARY', null, null, null, null, null)"
        << "WRONG";
    QTest::newRow("new password: no verifier")
        << "select tiravo_change_password('%T', null, null, null, null)"
        << "22023";
    QTest::newRow("reconnection: nothing proved") << "select tiravo_rebind(null, null, null)"
                                                  << "REFUSED";
    QTest::newRow("hall: a cashier's save")
        << "select tiravo_put_hall('%T', true, 99, 'PROBE')::text"
        << "42501";
    QTest::newRow("seat plan: a cashier's save")
        << "select tiravo_put_seats('%T', 1, 1, array['K'], array[9], array[99])::text"
        << "42501";
    QTest::newRow("run: a cashier's deletion") << "select tiravo_delete_master('%T', 'movie', 1)"
                                               << "42501";
    QTest::newRow("hall: no name") << "select tiravo_put_hall('%A', true, 99, null)::text"
                                   << "22023";
    QTest::newRow("class: a price below nothing")
        << "select tiravo_put_class('%A', true, 99, 'PROBE', 1, 5, -1, 0, 0)::text"
        << "22023";
    QTest::newRow("seat plan: a seat twice")
        << "select tiravo_put_seats('%A', 1, 1, array['K','K'], array[9,9], array[90,91])::text"
        << "22023";
    QTest::newRow("seat plan: rows and numbers apart")
        << "select tiravo_put_seats('%A', 1, 1, array['K','K'], array[9], array[90,91])::text"
        << "22023";
    QTest::newRow("shows: a slot twice")
        << "select tiravo_put_shows('%A', 1, array[4,4], array['19:00','20:00'])::text"
        << "22023";
    QTest::newRow("run: no first day")
        << "select tiravo_put_run('%A', true, 99, 'PROBE', 1, 1, 1, null)::text"
        << "22023";
    QTest::newRow("delete: a table that is no master")
        << "select tiravo_delete_master('%A', 'admin', 1)"
        << "22023";
    QTest::newRow("ADMIN's password: no proof")
        << "select tiravo_check_admin_password('%T', null, null)::text"
        << "false";
}

void TestCounterRole::oddArguments()
{
    QFETCH(QString, call);
    QFETCH(QString, refusal);
    {
        QSqlDatabase pc2 = connectAs(QStringLiteral("pc2"), Pc2);
        // %A: ADMIN's own token, for the master data's functions.
        const bool admin = call.contains(QLatin1String("%A"));
        const QStringList user =
            admin ? psqlLogin(pc2, AdminUser, TestDb::AdminPassword)
                  : psqlLogin(pc2, QStringLiteral("MARY"), QStringLiteral("PW3"));
        QCOMPARE(user.value(0), QStringLiteral("LOGGEDIN"));
        QString code;
        const QString answer =
            valueOn(pc2, call.replace(QLatin1String(admin ? "%A" : "%T"), user.value(1)), &code)
                .toString();
        QCOMPARE(code.isEmpty() ? answer : code, refusal);
        pc2.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pc2"));
    QCOMPARE(ownerRows(QStringLiteral("select count(*) from bookinghdr where saleid = 'odd'")),
             QStringList{QStringLiteral("0")});
    QCOMPARE(runAs(Owner, Database, {QStringLiteral("update admin set status='OUT'")}), QString());
}

void TestCounterRole::guessingIsCountedAndSlowed()
{
    // Seven wrong passwords of JOHN: the first and the fifth are entered,
    // every one counted; from the sixth on each waits before its answer.
    const QString mark = lastAuditEntry();
    for (int guess = 0; guess < 7; ++guess)
        QCOMPARE(LogIn(QStringLiteral("JOHN"), QStringLiteral("GUESS%1").arg(guess)).check,
                 LoginCheck::WrongPassword);
    QCOMPARE(auditAfter(mark).filter(QStringLiteral("LOGIN REFUSED")).size(), 2);
    QCOMPARE(
        ownerRows(QStringLiteral("select failures from loginfailure where userid = %1").arg(john_)),
        QStringList{QStringLiteral("7")});
    // The right password still logs in, and the count starts again.
    QCOMPARE(LogIn(QStringLiteral("JOHN"), QStringLiteral("PW1")).check, LoginCheck::LoggedIn);
    QCOMPARE(
        ownerRows(QStringLiteral("select count(*) from loginfailure where userid = %1").arg(john_)),
        QStringList{QStringLiteral("0")});
    // ADMIN's password, asked before sessions are ended, needs a session of
    // the asker; its refusals are entered.
    {
        QSqlDatabase pc2 = connectAs(QStringLiteral("pc2"), Pc2);
        QString code;
        valueOn(pc2,
                QStringLiteral("select tiravo_check_admin_password('x', '\\x00'::bytea, "
                               "'\\x00'::bytea)"),
                &code);
        QCOMPARE(code, QStringLiteral("28000"));
        pc2.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pc2"));
    const QString before = lastAuditEntry();
    QVERIFY(!CheckAdminPassword(QStringLiteral("GUESS")));
    QVERIFY(CheckAdminPassword(TestDb::AdminPassword));
    QCOMPARE(auditAfter(before), QStringList{QStringLiteral("ADMIN PASSWORD REFUSED|JOHN|1")});
    QVERIFY(LogOut(john_));
}

void TestCounterRole::tokensEndWithTheirUser()
{
    // JOHN works at PC 2 while ADMIN gives him a new password: his session
    // there ends. ADMIN's own second session ends when ADMIN logs off.
    QSqlDatabase pc2 = connectAs(QStringLiteral("pc2"), Pc2);
    const QStringList john = psqlLogin(pc2, QStringLiteral("JOHN"), QStringLiteral("PW1"));
    QCOMPARE(john.value(0), QStringLiteral("LOGGEDIN"));
    const QString use = QStringLiteral("select tiravo_cancel_reservation('%1', 999999)");
    QString code;
    QCOMPARE(valueOn(pc2, use.arg(john.value(1)), &code).toString(), QStringLiteral("CHANGED"));
    QCOMPARE(LogIn(AdminUser, TestDb::AdminPassword).check, LoginCheck::LoggedIn);
    QVERIFY(UpdateUser(john_, QStringLiteral("JOHN"), QStringLiteral("PW1")));
    valueOn(pc2, use.arg(john.value(1)), &code);
    QCOMPARE(code, QStringLiteral("28000"));

    const QStringList admin = psqlLogin(pc2, AdminUser, TestDb::AdminPassword);
    QCOMPARE(admin.value(0), QStringLiteral("LOGGEDIN"));
    QVERIFY(LogOut(1));
    valueOn(pc2, use.arg(admin.value(1)), &code);
    QCOMPARE(code, QStringLiteral("28000"));
    pc2.close();
    pc2 = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("pc2"));
    QCOMPARE(runAs(Owner, Database, {QStringLiteral("update admin set status='OUT'")}), QString());
}

void TestCounterRole::missingRightIsNamed()
{
    // A right taken away is named at the start.
    CloseDatabase();
    QCOMPARE(runAs(Owner, Database,
                   {QStringLiteral("revoke execute on function tiravo_sell from ") + Counter}),
             QString());
    const OpenResult opened = open(Pc1);
    QVERIFY(!opened.ok);
    QVERIFY2(opened.error.contains(QStringLiteral("the role %1 lacks these rights: EXECUTE on "
                                                  "function tiravo_sell; grant them as "
                                                  "docs/postgresql.md shows")
                                       .arg(Pc1)),
             qPrintable(opened.error));
    QVERIFY(messenger_.shown.isEmpty());
}

void TestCounterRole::retiredPcLogsInNoMore()
{
    // The retired PC's connections end, and its role logs in no more; the
    // other PC goes on.
    CloseDatabase();
    const QList<QStringList> blocks = documentedBlocks();
    QCOMPARE(runAs(superuser(), Database, blocks.at(Block::RetirePc)), QString());
    QVERIFY(!open(Pc1).ok);
    CloseDatabase();
    QString code;
    QCOMPARE(runAs(Pc2, Database, {QStringLiteral("select count(*) from hall")}, &code), QString());
}

void TestCounterRole::sharedRoleUpgraded()
{
    // A cinema of the previous release: one login role for every PC, with
    // the rights of that release's guide, on a database of layout version 5.
    const QString& shared = Shared;
    const QString sharedPc1 = shared + QStringLiteral("_pc1");
    const QString& old = OldDatabase;
    auto cleanUp = [&] {
        CloseDatabase();
        runAs(superuser(), server().path().mid(1),
              {QStringLiteral("drop database if exists ") + old,
               QStringLiteral("drop role if exists ") + sharedPc1,
               QStringLiteral("drop role if exists ") + shared});
    };
    cleanUp();
    QCOMPARE(runAs(superuser(), server().path().mid(1),
                   {QStringLiteral("create role %1 login").arg(shared),
                    QStringLiteral("alter role %1 set lock_timeout = '10s'").arg(shared),
                    QStringLiteral("create database %1 owner %2").arg(old, Owner)}),
             QString());
    QCOMPARE(
        runAs(superuser(), old,
              {QStringLiteral("alter schema public owner to ") + Owner,
               QStringLiteral("revoke create on schema public from public"),
               QStringLiteral("grant usage on schema public to %1, %2").arg(shared, Telephone)}),
        QString());
    QFile dump(QStringLiteral(TIRAVO_SOURCE_DIR "/tests/support/version5.sql"));
    QVERIFY(dump.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(runAs(Owner, old, SplitSqlStatements(QString::fromUtf8(dump.readAll()))), QString());
    // A ticket of that release, which knew nothing of the ways of payment.
    QCOMPARE(runAs(Owner, old,
                   {QStringLiteral("insert into bookinghdr (ticketno, showdt, hallid, total, "
                                   "status, bookedby) values (1, current_date, 1, 250, "
                                   "'ONLINE', 'JOHN')")}),
             QString());
    QCOMPARE(
        runAs(Owner, old,
              {QStringLiteral("grant select on all tables in schema public to ") + shared,
               QStringLiteral("grant insert, update, delete on hall, class, seat, "
                              "distributor, movie, moviedetail to ") +
                   shared,
               QStringLiteral("grant execute on all functions in schema public to ") + shared}),
        QString());
    QCOMPARE(runAs(shared, old, {QStringLiteral("select count(*) from admin")}), QString());

    // The steps of the page: the shared role becomes the group, each PC gets
    // its own, the owner's start upgrades, step 5 runs again.
    const QList<QStringList> blocks = documentedBlocks(shared, old);
    QCOMPARE(runAs(superuser(), old, blocks.at(Block::SharedRoleUpgrade)), QString());
    QCOMPARE(runAs(superuser(), old, blocks.at(Block::Pc)), QString());
    OpenResult opened = open(Owner, old);
    QVERIFY2(opened.ok, qPrintable(opened.error));
    QCOMPARE(*StoredSchemaVersion(), CurrentSchemaVersion);
    // It was paid in cash; the sale that now takes the way of payment may be
    // called by whoever could call the one it replaced, and only that one
    // is left.
    QCOMPARE(TestDb::rows(QStringLiteral("select payment from bookinghdr")), QStringList{"CASH"});
    QCOMPARE(TestDb::rows(QStringLiteral("select count(*) from pg_proc where proname = "
                                         "'tiravo_sell'")),
             QStringList{"1"});
    QCOMPARE(QueryValue(QStringLiteral("select has_function_privilege('?', 'tiravo_sell(text, "
                                       "integer, date, integer, text, integer, integer, text[], "
                                       "integer[], integer, text, integer, text)', 'EXECUTE')"),
                        {shared})
                 .toBool(),
             true);
    CloseDatabase();
    QCOMPARE(runAs(Owner, old, blocks.at(Block::CounterRights)), QString());

    // The PC's own role sells from it; ADMIN's password of before logs in;
    // the shared role logs in no more.
    opened = open(sharedPc1, old);
    QVERIFY2(opened.ok, qPrintable(opened.error));
    QCOMPARE(LogIn(AdminUser, TestDb::AdminPassword).check, LoginCheck::LoggedIn);
    QVERIFY(LogOut(1));
    CloseDatabase();
    QVERIFY(!open(shared, old).ok);
    cleanUp();
}

void TestCounterRole::webServerOpensAsItsRole()
{
    const QDate tomorrow = QDate::currentDate().addDays(1);
    // tiravo-web opens the database as that role; a counter's start refuses it.
    QVERIFY(!open(Web).ok);
    const OpenResult web = OpenDatabase(as(Web), NewDatabase::Refused, {}, OpenFor::WebServer);
    QVERIFY2(web.ok, qPrintable(web.error));
    const DbResult<QList<WebShow>> shows = WebProgramme(tomorrow, 1);
    QVERIFY2(shows, qPrintable(shows.error().reason));
    QVERIFY(!shows->isEmpty());
    WebHoldRequest request;
    request.client = QStringLiteral("web-role");
    request.hallId = 1;
    request.date = tomorrow;
    request.showName = QStringLiteral("EVENING");
    request.classId = 1;
    const DbResult<QList<WebSeat>> seats = WebSeats(1, tomorrow, request.showName);
    QVERIFY2(seats, qPrintable(seats.error().reason));
    request.seats = FindWebSeats(*seats, 1, 1);
    QCOMPARE(request.seats.size(), 1);
    const WebResult held = PlaceWebHold(request);
    QCOMPARE(int(held.outcome), int(WebOutcome::Held));
    QCOMPARE(int(ReleaseWebHold(held.token).outcome), int(WebOutcome::Released));
    CloseDatabase();
}

QTEST_GUILESS_MAIN(TestCounterRole)
#include "tst_counterrole.moc"
