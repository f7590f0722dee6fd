/*
 * Checks the program's small shared helpers with data-driven Qt tests. They cover turning clock
 * text or a QTime into an hour-and-minute key, formatting and parsing short dates, and quoting
 * text for SQL. They also cover deciding from a SQLSTATE and libpq's broken flag whether the
 * connection was lost. Each _data slot fills a table whose rows the slot of the same name reads
 * with QFETCH, so a new case needs only a new row.
 */
#include "core/db/ConnectionKeeper.h"
#include "core/db/Sql.h"
#include "core/program/Dates.h"

#include <QTest>

using namespace tiravo;

class TestCommon : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void connectionFailures_data();
    void connectionFailures();
    void timeKeyFromText_data();
    void timeKeyFromText();
    void timeKeyFromTime();
    void dates();
    void quoteSql_data();
    void quoteSql();
};

// Keys are 24-hour "H:MM", with no leading zero on the hour and no seconds. Text that is no time
// gives an empty key. For example, "12:30:00 AM" turns hour 12 into 0, giving "0:30", while
// "12:30:00 PM" stays "12:30".
void TestCommon::timeKeyFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("afternoon") << "1:30:00 PM"
                               << "13:30";
    QTest::newRow("morning, two-digit hour") << "10:05:00 AM"
                                             << "10:05";
    QTest::newRow("half past midnight") << "12:30:00 AM"
                                        << "0:30";
    QTest::newRow("half past noon") << "12:30:00 PM"
                                    << "12:30";
    QTest::newRow("evening") << "9:05:00 PM"
                             << "21:05";
    QTest::newRow("24-hour text") << "22:00"
                                  << "22:00";
    QTest::newRow("24-hour with seconds") << "07:45:10"
                                          << "7:45";
    QTest::newRow("not a time") << "soon"
                                << "";
}

void TestCommon::timeKeyFromText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TimeKey(text), expected);
}

void TestCommon::timeKeyFromTime()
{
    QCOMPARE(TimeKey(QTime(0, 5)), QStringLiteral("0:05"));
    // Seconds are dropped, not rounded: 23:59:59 gives "23:59", not "0:00".
    QCOMPARE(TimeKey(QTime(23, 59, 59)), QStringLiteral("23:59"));
    // ParseTimeKey must read back exactly what TimeKey writes, so the two change together.
    QCOMPARE(ParseTimeKey(TimeKey(QTime(9, 7))), QTime(9, 7));
}

void TestCommon::dates()
{
    // FormatDate and ParseDate follow the format this sets, so it must run first; here it is
    // day/month/year, so 7 June 2002 becomes "07/06/2002".
    SetShortDateFormat();
    QCOMPARE(FormatDate(QDate(2002, 6, 7)), QStringLiteral("07/06/2002"));
    QCOMPARE(ParseDate(QStringLiteral("07/06/2002")), QDate(2002, 6, 7));
    // Text in another layout, such as ISO, gives an invalid date rather than a guess.
    QVERIFY(!ParseDate(QStringLiteral("2002-06-07")).isValid());
    // A null date formats as an empty string.
    QCOMPARE(FormatDate(QDate()), QString());
}

void TestCommon::quoteSql_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // Question marks are removed rather than escaped, and each apostrophe is doubled.
    QTest::newRow("question marks removed") << "a?b?c"
                                            << "abc";
    QTest::newRow("apostrophe doubled") << "it's"
                                        << "it''s";
    QTest::newRow("plain") << "SCREEN 1"
                           << "SCREEN 1";
}

void TestCommon::quoteSql()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(QuoteSql(value), expected);
}

void TestCommon::connectionFailures_data()
{
    // A failure's SQLSTATE and whether libpq holds the connection for broken.
    // Only a loss sends the counter reconnecting; a wait for a lock, a taken
    // key or a cancelled statement come from a server that answered.
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("broken");
    QTest::addColumn<bool>("lost");
    QTest::newRow("connection failure") << "08006" << false << true;
    QTest::newRow("cannot connect") << "08001" << false << true;
    QTest::newRow("no connection") << "08003" << false << true;
    QTest::newRow("server shut down") << "57P01" << false << true;
    QTest::newRow("server crashed") << "57P02" << false << true;
    QTest::newRow("server starting") << "57P03" << false << true;
    QTest::newRow("idle session ended") << "57P05" << false << true;
    QTest::newRow("idle transaction ended") << "25P03" << false << true;
    // When libpq holds the connection for broken, it counts as lost whatever the code, even one
    // such as 23505 that is otherwise not a loss.
    QTest::newRow("broken without a code") << "" << true << true;
    QTest::newRow("broken after a taken key") << "23505" << true << true;
    QTest::newRow("lock time-out") << "55P03" << false << false;
    QTest::newRow("taken key") << "23505" << false << false;
    QTest::newRow("statement time-out") << "57014" << false << false;
    QTest::newRow("deadlock") << "40P01" << false << false;
    QTest::newRow("serialisation") << "40001" << false << false;
    QTest::newRow("no right") << "42501" << false << false;
    // An empty code without the broken flag is not a loss.
    QTest::newRow("no code, not broken") << "" << false << false;
}

void TestCommon::connectionFailures()
{
    QFETCH(QString, state);
    QFETCH(bool, broken);
    QFETCH(bool, lost);
    QCOMPARE(ConnectionKeeper::isConnectionFailure(state, broken), lost);
}

QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"
