#include "core/db/ConnectionKeeper.h"
#include "core/db/Dialect.h"
#include "core/db/DriverHandle.h"
#include "core/db/Sql.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <optional>

using namespace tiravo;
using namespace tiravo::test;

class TestStatements : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init();
    void cleanup() { CloseDatabase(); }

    void executeSqlBindsValues_data();
    void executeSqlBindsValues();
    void failureIsReportedAndReturned();
    void idRule();
    void transactionRollsBackWhole();
    void innerRollbackDoomsOuter();
    void recordset();
    void retryOnDuplicateId_data();
    void retryOnDuplicateId();
    void busyOrTakenIsNoLoss();
    void fullDiskSaysSo();

private:
    ScriptedMessenger messenger;
    ScriptedMessenger* messenger_ = &messenger;
};

void TestStatements::init()
{
    messenger_->clear();
    QVERIFY(TestDb::openFresh());
    QVERIFY(ExecuteSql(QStringLiteral("create table probe (n integer, s text, d date)")));
}

void TestStatements::executeSqlBindsValues_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("expected");

    const QVariant null;
    QTest::newRow("no placeholder") << "insert into probe (s) values ('plain')" << QVariantList{}
                                    << "s" << QVariant(QStringLiteral("plain"));
    QTest::newRow("bare, unset") << "insert into probe (n) values (?)" << QVariantList{null} << "n"
                                 << null;
    QTest::newRow("bare, value") << "insert into probe (n) values (?)" << QVariantList{5} << "n"
                                 << QVariant(5);
    QTest::newRow("bare, missing value")
        << "insert into probe (n) values (?)" << QVariantList{} << "n" << null;
    QTest::newRow("quoted apostrophe")
        << "insert into probe (s) values ('?')" << QVariantList{QStringLiteral("O'Neil")} << "s"
        << QVariant(QStringLiteral("O'Neil"));
    QTest::newRow("quoted, unset") << "insert into probe (s) values ('?')" << QVariantList{null}
                                   << "s" << QVariant(QString(QLatin1String("")));
    QTest::newRow("question marks kept")
        << "insert into probe (s) values ('?')" << QVariantList{QStringLiteral("a?b?c")} << "s"
        << QVariant(QStringLiteral("a?b?c"));
    QTest::newRow("text that looks like SQL")
        << "insert into probe (s) values ('?')"
        << QVariantList{QStringLiteral("x'); delete from probe; --")} << "s"
        << QVariant(QStringLiteral("x'); delete from probe; --"));
    // PostgreSQL refuses NUL in text: dropped alike on both engines.
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(0);
    QTest::newRow("NUL characters, quoted")
        << "insert into probe (s) values ('?')" << QVariantList{withNul} << "s"
        << QVariant(QStringLiteral("ab"));
    QTest::newRow("NUL characters, bare")
        << "insert into probe (s) values (?)" << QVariantList{withNul} << "s"
        << QVariant(QStringLiteral("ab"));
    QTest::newRow("date text") << "insert into probe (d) values (#?#)"
                               << QVariantList{QStringLiteral("07/06/2002")} << "d"
                               << QVariant(QDate(2002, 6, 7));
    QTest::newRow("date value") << "insert into probe (d) values (#?#)"
                                << QVariantList{QDate(2026, 12, 31)} << "d"
                                << QVariant(QDate(2026, 12, 31));
    QTest::newRow("date, unset") << "insert into probe (d) values (#?#)" << QVariantList{null}
                                 << "d" << null;
    QTest::newRow("question mark inside a literal")
        << "insert into probe (s,n) values ('why?', ?)" << QVariantList{3} << "s"
        << QVariant(QStringLiteral("why?"));
    QTest::newRow("doubled quote in a literal, then a placeholder")
        << "insert into probe (s,n) values ('it''s?',?)" << QVariantList{9} << "n" << QVariant(9);
    QTest::newRow("three forms in order")
        << "insert into probe (n,s,d) values (?,'?',#?#)"
        << QVariantList{1, QStringLiteral("B"), QStringLiteral("01/02/2003")} << "d"
        << QVariant(QDate(2003, 2, 1));
}

void TestStatements::executeSqlBindsValues()
{
    QFETCH(QString, statement);
    QFETCH(QVariantList, values);
    QFETCH(QString, column);
    QFETCH(QVariant, expected);

    QVERIFY(ExecuteSql(statement, values));
    QVERIFY2(messenger_->shown.isEmpty(), qPrintable(messenger_->last()));
    const Recordset rs = OpenRecordset(QStringLiteral("select n,s,d from probe"));
    QVERIFY(rs.ok());
    QCOMPARE(rs.RecordCount(), 1);
    const QVariant stored = rs.value(column);
    if (expected.isNull()) {
        QVERIFY2(stored.isNull(), qPrintable(stored.toString()));
    } else if (expected.typeId() == QMetaType::QDate) {
        QCOMPARE(stored.toDate(), expected.toDate());
    } else {
        QVERIFY(!stored.isNull());
        QCOMPARE(stored.toString(), expected.toString());
    }
}

void TestStatements::failureIsReportedAndReturned()
{
    // Returned with the result, never shown by core; a later failure leaves
    // an earlier result's reason alone.
    const DbStatus insert = ExecuteSql(QStringLiteral("insert into nosuch (a) values (1)"));
    QVERIFY(!insert);
    QVERIFY(insert.error().reason.contains(QStringLiteral("nosuch")));
    QVERIFY(!insert.error().code.isEmpty());

    const Recordset rs = OpenRecordset(QStringLiteral("select x from elsewhere"));
    QVERIFY(!rs.ok());
    QVERIFY(rs.error().reason.contains(QStringLiteral("elsewhere")));
    QVERIFY(insert.error().reason.contains(QStringLiteral("nosuch")));
    QVERIFY(messenger_->shown.isEmpty());

    // The connection stays usable after a failure.
    messenger_->clear();
    QVERIFY(ExecuteSql(QStringLiteral("insert into probe (n) values (1)")));
    QVERIFY(messenger_->shown.isEmpty());
}

void TestStatements::idRule()
{
    const QString hall = QStringLiteral("hall");
    const QString id = QStringLiteral("hallid");
    QCOMPARE(*NextId(hall, id), 1);
    for (int i = 1; i <= 3; ++i)
        QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (?,'?')"),
                           {*NextId(hall, id), QStringLiteral("H%1").arg(i)}));
    QCOMPARE(*NextId(hall, id), 4);
    // Deleting the largest id hands the same id out again.
    QVERIFY(ExecuteSql(QStringLiteral("delete from hall where hallid=?"), {3}));
    QCOMPARE(*NextId(hall, id), 3);
    // Ids do not wrap at 32767.
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (32767,'BIG')")));
    QCOMPARE(*NextId(hall, id), 32768);
    // A duplicate id fails loudly instead of storing a second row.
    const DbStatus twin =
        ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'TWIN')"));
    QVERIFY(!twin);
    QVERIFY(!twin.error().reason.isEmpty());
    // Told apart from other failures, so that a race can be retried.
    QVERIFY2(SqlDialect().isDuplicateKey(twin.error().code), qPrintable(twin.error().code));
    const DbStatus missing = ExecuteSql(QStringLiteral("insert into nosuch (a) values (1)"));
    QVERIFY(!missing);
    QVERIFY(!SqlDialect().isDuplicateKey(missing.error().code));
}

void TestStatements::transactionRollsBackWhole()
{
    {
        Transaction t;
        QVERIFY(t.ok());
        QVERIFY(ExecuteSql(QStringLiteral("insert into probe (n) values (1)")));
        QVERIFY(!ExecuteSql(QStringLiteral("insert into nosuch (n) values (2)")));
        // Leaving without commit rolls back.
    }
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from probe")).toLongLong(), 0);

    {
        Transaction t;
        QVERIFY(ExecuteSql(QStringLiteral("insert into probe (n) values (3)")));
        QVERIFY(t.commit());
    }
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from probe")).toLongLong(), 1);
}

void TestStatements::innerRollbackDoomsOuter()
{
    Transaction outer;
    QVERIFY(ExecuteSql(QStringLiteral("insert into probe (n) values (1)")));
    {
        Transaction inner;
        QVERIFY(inner.ok());
    } // rolled back
    QVERIFY(!outer.commit());
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from probe")).toLongLong(), 0);
}

void TestStatements::recordset()
{
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'A')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into distributor (did,name) values (1,'D')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into movie (movid,name,hallid,did,noofshows,dtfrom,"
                                      "dtto) values (1,'A',1,1,5,#?#,#?#)"),
                       {QDate(2026, 1, 10), QVariant()}));
    QVERIFY(ExecuteSql(QStringLiteral("insert into movie (movid,name,hallid,did,noofshows,dtfrom) "
                                      "values (2,'B',1,1,5,#?#)"),
                       {QDate(2026, 2, 1)}));
    Recordset rs = OpenRecordset(QStringLiteral("select movid,name,dtfrom,dtto from movie "
                                                "where dtfrom >= #?# order by movid"),
                                 {QDate(2026, 1, 10)});
    QVERIFY(rs.ok());
    QCOMPARE(rs.RecordCount(), 2);
    QCOMPARE(rs.value(QStringLiteral("DtFrom")).typeId(), QMetaType::QDate);
    QCOMPARE(rs.value(QStringLiteral("dtfrom")).toDate(), QDate(2026, 1, 10));
    QVERIFY(rs.value(QStringLiteral("dtto")).isNull());
}

void TestStatements::retryOnDuplicateId_data()
{
    // Attempts whose insert fails: "dup" takes an id that is taken, "bad"
    // fails otherwise; the next attempt inserts a free id.
    QTest::addColumn<QStringList>("failures");
    QTest::addColumn<bool>("inOuterTransaction");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<bool>("saved");

    QTest::newRow("first attempt") << QStringList{} << false << 1 << true;
    QTest::newRow("taken id, then free") << QStringList{"dup"} << false << 2 << true;
    QTest::newRow("taken twice") << QStringList{"dup", "dup"} << false << 3 << true;
    QTest::newRow("taken every time: given up")
        << QStringList(DuplicateIdAttempts + 2, QStringLiteral("dup")) << false
        << DuplicateIdAttempts << false;
    QTest::newRow("another failure is not retried") << QStringList{"bad"} << false << 1 << false;
    QTest::newRow("inside an open transaction") << QStringList{"dup"} << true << 1 << false;
}

void TestStatements::retryOnDuplicateId()
{
    QFETCH(QStringList, failures);
    QFETCH(bool, inOuterTransaction);
    QFETCH(int, attempts);
    QFETCH(bool, saved);
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'TAKEN')")));

    std::optional<Transaction> outer;
    if (inOuterTransaction)
        outer.emplace();
    int attempt = 0;
    const DbStatus ok = RetryOnDuplicateId([&] {
        Transaction transaction;
        const QString failure = failures.value(attempt++);
        const QString statement =
            failure == QLatin1String("dup")   ? "insert into hall (hallid,hallname) values (1,'X')"
            : failure == QLatin1String("bad") ? "insert into hall (nosuchcolumn) values (1)"
                                              : "insert into hall (hallid,hallname) values (2,'Y')";
        const DbStatus inserted = ExecuteSql(statement);
        return inserted ? transaction.commit() : inserted;
    });
    outer.reset();
    QCOMPARE(attempt, attempts);
    QCOMPARE(ok.ok(), saved);
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from hall")).toInt(), saved ? 2 : 1);
    QVERIFY(messenger_->shown.isEmpty());
}

void TestStatements::busyOrTakenIsNoLoss()
{
    // A real lock wait that runs out and a real taken key, from a server that
    // answers: the counter stays connected and does not reconnect.
    ConnectionKeeper::instance().start();
    const auto stop = qScopeGuard([] { ConnectionKeeper::instance().stop(); });
    QSignalSpy lost(&ConnectionKeeper::instance(), &ConnectionKeeper::lost);
    QVERIFY(ExecuteSql(QStringLiteral("create unique index probe_n on probe (n)")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into probe (n) values (1)")));
    {
        QSqlDatabase other = TestDb::otherCounter(QStringLiteral("other"), 100);
        QSqlQuery q(other);
        QVERIFY(q.exec(IsPostgres() ? QStringLiteral("begin") : QStringLiteral("begin immediate")));
        QVERIFY(q.exec(QStringLiteral("update permission set \"full\"=1")));
        {
            const SqliteBusyWait briefly(100);
            Transaction t;
            DbStatus status = t.ok() ? ExecuteSql(SqlDialect().lockTimeout(100)) : t.error();
            if (status)
                status = ExecuteSql(QStringLiteral("update permission set \"full\"=1"));
            QVERIFY(!status);
            QVERIFY2(SqlDialect().isLockWait(status.error().code), qPrintable(status.error().code));
        }
        QVERIFY(q.exec(QStringLiteral("rollback")));
        q = QSqlQuery();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    const DbStatus taken = ExecuteSql(QStringLiteral("insert into probe (n) values (1)"));
    QVERIFY(!taken);
    QVERIFY(SqlDialect().isDuplicateKey(taken.error().code));

    QTest::qWait(50); // a loss would be told from the event loop
    QCOMPARE(lost.size(), 0);
    QVERIFY(!ConnectionKeeper::instance().isLost());
    QVERIFY(!ConnectionBroken(DbConnection()));
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from probe")).toLongLong(), qint64(1));
}

void TestStatements::fullDiskSaysSo()
{
    if (IsPostgres())
        QSKIP("the server's disk cannot be filled from here");
    // The file may not grow: SQLite answers as on a full disk (SQLITE_FULL).
    const int pages = QueryValue(QStringLiteral("PRAGMA page_count")).toInt();
    QVERIFY(ExecuteSql(QStringLiteral("PRAGMA max_page_count=%1").arg(pages)));
    Transaction t;
    DbStatus status = t.ok() ? DbStatus() : t.error();
    for (int i = 0; status && i < 100; ++i)
        status = ExecuteSql(QStringLiteral("insert into probe (s) values (?)"),
                            {QString(4000, QLatin1Char('x'))});
    QVERIFY(!status);
    QCOMPARE(status.error().reason, QStringLiteral("disk full: the database's disk has no room "
                                                   "left, and nothing was written"));
}

QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
