#include "core/db/Common.h"
#include "core/db/Sql.h"

#include <QTest>

using namespace tiravo;

class TestCommon : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void timeKeyFromText_data();
    void timeKeyFromText();
    void timeKeyFromTime();
    void upperKey_data();
    void upperKey();
    void dates();
    void quoteSql_data();
    void quoteSql();
};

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
    QCOMPARE(TimeKey(QTime(23, 59, 59)), QStringLiteral("23:59"));
    QCOMPARE(ParseTimeKey(TimeKey(QTime(9, 7))), QTime(9, 7));
}

void TestCommon::upperKey_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("expected");
    QTest::newRow("q") << int('q') << int('Q');
    QTest::newRow("Q stays") << int('Q') << int('Q');
    QTest::newRow("backspace") << 8 << 8;
    QTest::newRow("enter") << 13 << 13;
    QTest::newRow("digit") << int('7') << int('7');
    QTest::newRow("apostrophe") << int('\'') << int('\'');
    QTest::newRow("e acute") << 0xE9 << 0xC9;
}

void TestCommon::upperKey()
{
    QFETCH(int, code);
    QFETCH(int, expected);
    QCOMPARE(UpperKey(code), expected);
}

void TestCommon::dates()
{
    SetShortDateFormat();
    QCOMPARE(FormatDate(QDate(2002, 6, 7)), QStringLiteral("07/06/2002"));
    QCOMPARE(ParseDate(QStringLiteral("07/06/2002")), QDate(2002, 6, 7));
    QVERIFY(!ParseDate(QStringLiteral("2002-06-07")).isValid());
    QCOMPARE(FormatDate(QDate()), QString());
}

void TestCommon::quoteSql_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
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

QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"
