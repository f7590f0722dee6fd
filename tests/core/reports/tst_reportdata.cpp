/*
 * Checks which tickets LoadReportTickets selects from the report fixture, and with what values,
 * once for each database engine row that TestDb::addEngineRows adds. Before every test, init
 * clears the scripted messenger, opens a fresh database and fills the fixture; cleanup closes the
 * database afterwards. The tests compare ticket numbers for each report kind and date range, the
 * joined names and money of one ticket, the progress callback's counts and its power to cancel,
 * and on PostgreSQL the statement time-out around a report's reading. Most tests end by checking
 * that the messenger showed nothing.
 */
#include "core/db/Sql.h"
#include "core/reports/ReportData.h"
#include "support/ReportFixture.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"

#include <QTest>

using namespace tiravo;
using namespace tiravo::test;

// Registering ReportFilter as a metatype lets it be a QTest data column and a QFETCH target.
Q_DECLARE_METATYPE(tiravo::ReportFilter)

// The tickets that a report or a ticket print selects, on both engines.
class TestReportData : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every test below runs once for each engine row added here.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init();
    void cleanup() { CloseDatabase(); }

    void selects_data();
    void selects();
    void ticketWithNames();
    void readingTellsProgressAndStops();
    void readingMayTakeLongerThanAMapQuery();

private:
    // Collects what the code under test shows the user; tests assert it stays empty, so an error
    // on a successful read fails them.
    ScriptedMessenger messenger_;
};

void TestReportData::init()
{
    messenger_.clear();
    QVERIFY(TestDb::openFresh());
    QVERIFY(FillReportFixture());
}

void TestReportData::selects_data()
{
    QTest::addColumn<ReportFilter>("filter");
    QTest::addColumn<QList<qint64>>("tickets");

    // Tickets 2 and 3 fall on the first day of the range, 6 and 7 on the last.
    auto kind = [](BookingReport k) {
        // Each report kind is filtered over the fixture's whole range, so a row differs from the
        // others only in which booking kind it keeps.
        return FilterOf({k, FixtureFrom, FixtureTo});
    };
    QTest::newRow("general") << kind(BookingReport::General)
                             << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("window") << kind(BookingReport::Window) << QList<qint64>{2, 6};
    QTest::newRow("tele") << kind(BookingReport::Tele) << QList<qint64>{3};
    QTest::newRow("compliment") << kind(BookingReport::Compliment) << QList<qint64>{4};
    QTest::newRow("cancel") << kind(BookingReport::Cancel) << QList<qint64>{5, 7};
    QTest::newRow("one day") << FilterOf({BookingReport::Window, FixtureTo, FixtureTo})
                             << QList<qint64>{6};
    // A range whose start lies after its end is not swapped; it selects nothing and still reads as
    // ok.
    QTest::newRow("range upside down")
        << FilterOf({BookingReport::Window, FixtureTo, FixtureFrom}) << QList<qint64>{};
    QTest::newRow("ticket") << TicketFilter(5) << QList<qint64>{5};
    // A missing ticket number gives an empty list with ok set, since selects() requires ok for
    // every row.
    QTest::newRow("no such ticket") << TicketFilter(99) << QList<qint64>{};
}

void TestReportData::selects()
{
    QFETCH(ReportFilter, filter);
    QFETCH(QList<qint64>, tickets);
    const ReportTickets data = LoadReportTickets(filter);
    QVERIFY(data.ok);
    QList<qint64> numbers;
    for (const ReportTicket& t : data.tickets)
        numbers << t.ticketNo;
    // QCOMPARE on lists checks order as well, so the tickets must come back in ascending ticket
    // number.
    QCOMPARE(numbers, tickets);
    QVERIFY(messenger_.shown.isEmpty());
}

void TestReportData::ticketWithNames()
{
    const ReportTickets data = LoadReportTickets(TicketFilter(2));
    QVERIFY(data.ok);
    QCOMPARE(data.tickets.size(), 1);
    const ReportTicket& t = data.tickets.first();
    QCOMPARE(t.showDate, QDate(2003, 3, 7));
    QCOMPARE(t.hall, QStringLiteral("SCREEN 1"));
    // Quotes, ampersand and angle brackets in a name come back unchanged; escaping is left to
    // whatever renders the data.
    QCOMPARE(t.movie, QStringLiteral("O'NEIL & SONS <2>"));
    QCOMPARE(t.showName, QStringLiteral("EVENING"));
    QCOMPARE(t.start, QStringLiteral("18:45"));
    QCOMPARE(t.className, QStringLiteral("GOLD"));
    QCOMPARE(t.seats, 3);
    QCOMPARE(t.seatList, (QStringList{"A7", "A8", "A9"}));
    QCOMPARE(t.amount, 300.0);
    QCOMPARE(t.tax, 60.0);
    QCOMPARE(t.surcharge, 15.0);
    // The total is the sum of the other three: 300 + 60 + 15 = 375.
    QCOMPARE(t.total, 375.0);
    QCOMPARE(t.status, QStringLiteral("ONLINE"));
    QCOMPARE(t.cashier, QStringLiteral("ANITA"));
}

void TestReportData::readingTellsProgressAndStops()
{
    // Three thousand more tickets of two seats each, on a later day.
    QVERIFY(ExecuteSql(QStringLiteral(
        "insert into bookinghdr (ticketno,showdt,showid,hallid,showname,classid,movid,noofseats,"
        "amount,tax,surcharge,total,status,bookedby) with recursive n(i) as (select 1 union all "
        "select i+1 from n where i<3000) select 100+i,'2003-03-20',4,1,'EVENING',1,1,2,200,40,"
        "10,250,'ONLINE','ANITA' from n")));
    // Each ticket gets two seats: ticketno 100+(i+1)/2 uses integer division, so i=1 and i=2 go to
    // ticket 101 and i=5999 and i=6000 go to ticket 3100, whose seats are then B5999 and B6000.
    QVERIFY(ExecuteSql(QStringLiteral(
        "insert into bookingdtl (sno,ticketno,row,seatno) with recursive n(i) as (select 1 "
        "union all select i+1 from n where i<6000) select 100+i,100+(i+1)/2,'B',i from n")));
    // The default filter selects every ticket: the 8 fixture tickets plus the 3000 inserted, 3008
    // in all.
    const ReportFilter filter = ReportFilter{};
    const ReportTickets plain = LoadReportTickets(filter);
    QCOMPARE(plain.tickets.size(), 3008);

    // A step a ticket and a seat, told now and then, in order, up to the end.
    QList<qint64> told;
    qint64 steps = 0;
    ReportTickets data = LoadReportTickets(filter, [&](qint64 done, qint64 total) {
        steps = total;
        told.append(done);
        return true;
    });
    QVERIFY(data.ok && !data.cancelled);
    // The total given to the callback is one step for each ticket and one for each seat row joined
    // to a ticket.
    QCOMPARE(steps, 3008 + QueryValue(QStringLiteral("select count(*) from bookingdtl d join "
                                                     "bookinghdr h on h.ticketno=d.ticketno"))
                               .toLongLong());
    QVERIFY(told.size() >= 5);
    QCOMPARE(told.first(), 0);
    QCOMPARE(told.last(), steps);
    QVERIFY(std::is_sorted(told.cbegin(), told.cend()));
    QCOMPARE(data.tickets.size(), plain.tickets.size());
    QCOMPARE(data.tickets.last().seatList, (QStringList{"B5999", "B6000"}));

    // Stopped while reading the seats, or the tickets: no tickets at all.
    for (const qint64 stopAt : {qint64(1), qint64(7000)}) {
        // The callback returns false at its first report with done at or past stopAt; both stop
        // points lie below the total, so each run ends cancelled with ok false and no partial
        // list.
        data = LoadReportTickets(filter, [&](qint64 done, qint64) { return done < stopAt; });
        QVERIFY(data.cancelled);
        QVERIFY(!data.ok);
        QVERIFY(data.tickets.isEmpty());
    }
    QVERIFY(messenger_.shown.isEmpty());
}

void TestReportData::readingMayTakeLongerThanAMapQuery()
{
    // The server cancels a statement after the map's short bound; a report's
    // reading runs under a longer one, and the short one holds again after it.
    if (!IsPostgres())
        QSKIP("SQLite has no statement time-out");
    // Reads the server's current statement_timeout setting as text, such as "2500ms".
    const auto bound = [] {
        return QueryValue(QStringLiteral("select current_setting('statement_timeout')")).toString();
    };
    QCOMPARE(bound(), QStringLiteral("2500ms"));
    QString whileReading;
    const ReportTickets data = LoadReportTickets(ReportFilter{}, [&](qint64, qint64) {
        // Only the first callback is recorded, which comes while the report is still reading.
        if (whileReading.isEmpty())
            whileReading = bound();
        return true;
    });
    QVERIFY(data.ok);
    QCOMPARE(whileReading, QStringLiteral("5min"));
    QCOMPARE(bound(), QStringLiteral("2500ms"));
}

QTEST_MAIN(TestReportData)
#include "tst_reportdata.moc"
