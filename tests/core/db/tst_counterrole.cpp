// The set-up of docs/postgresql.md on the PostgreSQL test server: its SQL
// blocks make an owner and a counter role; the program then runs as the
// counter role, which sells and cancels but changes no table, and says
// clearly what the owner must do. PostgreSQL only: SQLite has no roles.
#include "core/booking/Sale.h"
#include "core/db/Schema.h"
#include "core/db/Sql.h"
#include "support/FirstRelease.h"
#include "support/ReportFixture.h"
#include "support/ScriptedMessenger.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUrl>

using namespace tiravo;
using namespace tiravo::test;

namespace {

// Names of this test's own, so that the roles (which belong to the whole
// server) meet no other test's.
const QString Owner = QStringLiteral("t_counterrole_owner");
const QString Counter = QStringLiteral("t_counterrole_counter");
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

// Runs statements as `role` in `database`, on a connection of their own;
// the failure's text, or empty.
QString runAs(const QString& role, const QString& database, const QStringList& statements)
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
            if (failure.isEmpty() && !query.exec(statement))
                failure = statement + QStringLiteral(": ") + query.lastError().text();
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
           QStringLiteral("drop role if exists ") + Owner});
}

} // namespace

class TestCounterRole : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { dropAll(); }

    void counterRoleOfTheGuide();

private:
    ScriptedMessenger messenger_;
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
    QCOMPARE(blocks.size(), 3);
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
    // their rights.
    QVERIFY(CreateFirstReleaseDatabase(as(Owner)));
    CloseDatabase();
    QCOMPARE(runAs(Owner, Database, blocks.at(2)), QString());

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

    // The owner's start upgrades them; the counter works from then on.
    opened = open(Owner);
    QVERIFY2(opened.ok, qPrintable(opened.error));
    CloseDatabase();
    opened = open(Counter);
    QVERIFY2(opened.ok, qPrintable(opened.error));
    QCOMPARE(*StoredSchemaVersion(), CurrentSchemaVersion);
    // The role's defaults beneath the program's own bounds.
    QCOMPARE(QueryValue(QStringLiteral("show idle_in_transaction_session_timeout")).toString(),
             QStringLiteral("10s"));
    QCOMPARE(QueryValue(QStringLiteral("show lock_timeout")).toString(), QStringLiteral("10s"));

    SaleRequest sale;
    const QDate tomorrow = QDate::currentDate().addDays(1);
    sale.show = {1, tomorrow, 4, QStringLiteral("EVENING")};
    sale.movid = 1;
    sale.classId = 1;
    sale.seats = {{1, QStringLiteral("K"), 1}, {1, QStringLiteral("K"), 2}};
    sale.fare = {200, 40, 10, 250};
    sale.bookedBy = QStringLiteral("JOHN");
    const SaleResult sold = Sell(sale);
    QVERIFY2(sold.outcome == SaleOutcome::Booked, qPrintable(sold.error.reason));
    QCOMPARE(
        CancelTicket(sold.ticketNo, QDateTime::currentDateTime(), QStringLiteral("JOHN")).outcome,
        CancelOutcome::Cancelled);
    QCOMPARE(QueryValue(QStringLiteral("select cancelledby from bookinghdr where ticketno=?"),
                        {sold.ticketNo})
                 .toString(),
             QStringLiteral("JOHN"));
    // ADMIN's master data, through the same role.
    for (const char* statement : {"insert into distributor (did,name) values (9,'SPARE')",
                                  "delete from distributor where did=9"}) {
        const DbStatus done = ExecuteSql(QString::fromLatin1(statement));
        QVERIFY2(done, qPrintable(done.error().reason));
    }

    // Nothing else: no table made, changed or emptied, no ticket deleted.
    for (const char* statement :
         {"create table probe (n integer)", "alter table hall add column probe integer",
          "delete from bookinghdr", "truncate permission", "drop table callerinfo"}) {
        const DbStatus refused = ExecuteSql(QString::fromLatin1(statement));
        QVERIFY2(!refused, statement);
        QVERIFY2(refused.error().code == QLatin1String("42501"),
                 qPrintable(refused.error().reason));
    }
    CloseDatabase();

    // A right taken away is named at the start.
    QCOMPARE(
        runAs(Owner, Database, {QStringLiteral("revoke insert on bookingdtl from ") + Counter}),
        QString());
    opened = open(Counter);
    QVERIFY(!opened.ok);
    QVERIFY2(opened.error.contains(QStringLiteral("the role %1 lacks these rights: INSERT on "
                                                  "bookingdtl; grant them as docs/postgresql.md "
                                                  "shows")
                                       .arg(Counter)),
             qPrintable(opened.error));
    QVERIFY(messenger_.shown.isEmpty());
}

QTEST_GUILESS_MAIN(TestCounterRole)
#include "tst_counterrole.moc"
