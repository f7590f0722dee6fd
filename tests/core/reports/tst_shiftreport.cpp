// The cashier's shift: which tickets belong to it and what the drawer holds,
// on the program's own sales and cancellations, once per engine.
#include "core/db/Dialect.h"
#include "core/db/Sql.h"
#include "core/reports/ShiftReport.h"
#include "support/ShiftFixture.h"
#include "support/TestDb.h"

#include <QTest>

using namespace tiravo;
using namespace tiravo::test;

namespace {

QString numbers(const QList<ReportTicket>& tickets)
{
    QStringList out;
    for (const ReportTicket& t : tickets)
        out.append(QString::number(t.ticketNo));
    return out.join(QLatin1Char(' '));
}

QString sums(const QList<NamedSums>& list)
{
    QStringList out;
    for (const NamedSums& s : list)
        out.append(QStringLiteral("%1 %2 %3")
                       .arg(s.name)
                       .arg(s.sums.count)
                       .arg(FormatMoney(s.sums.total)));
    return out.join(QStringLiteral("; "));
}

} // namespace

class TestShiftReport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void cleanup() { CloseDatabase(); }

    void shiftTotals_data();
    void shiftTotals();
    void totalsByStatusAndClass();
    void totalsByPayment_data();
    void totalsByPayment();
};

void TestShiftReport::shiftTotals_data()
{
    QTest::addColumn<QString>("cashier");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QString>("sales");
    QTest::addColumn<QString>("cancellations");
    QTest::addColumn<QString>("unstamped");
    QTest::addColumn<double>("sold");
    QTest::addColumn<double>("refunded");
    QTest::addColumn<double>("net");
    QTest::addColumn<bool>("night"); // with FillShiftNight's tickets

    // Ticket 4 sold at 13:59 and ticket 7 at 22:00 lie outside; ticket 8 was
    // given away, so its cancellation gives nothing back.
    QTest::newRow("JOHN, 14:00 to 22:00")
        << "JOHN" << ShiftTime("14:00") << ShiftTime("22:00") << "1 2 3"
        << "4 3 5 8"
        << "9" << 646.0 << 377.0 << 269.0 << false;
    QTest::newRow("MARY, 14:00 to 22:00")
        << "MARY" << ShiftTime("14:00") << ShiftTime("22:00") << "5 6"
        << "6"
        << "" << 322.0 << 250.0 << 72.0 << false;
    QTest::newRow("every cashier") << "" << ShiftTime("14:00") << ShiftTime("22:00") << "1 5 6 2 3"
                                   << "4 3 5 8 6"
                                   << "9" << 968.0 << 627.0 << 341.0 << false;
    QTest::newRow("JOHN, the whole day")
        << "JOHN" << ShiftTime("00:00") << ShiftTime("00:00", 1) << "4 1 2 3 7"
        << "4 3 5 8"
        << "9" << 843.0 << 377.0 << 466.0 << false;
    // An advance sale belongs to the day it was sold, not to its show.
    QTest::newRow("JOHN, the day of the shows")
        << "JOHN" << ShiftTime("00:00", 1) << ShiftTime("00:00", 2) << ""
        << ""
        << "" << 0.0 << 0.0 << 0.0 << false;
    QTest::newRow("JOHN, the first hour")
        << "JOHN" << ShiftTime("14:00") << ShiftTime("15:00") << "1"
        << "4"
        << "9" << 250.0 << 125.0 << 125.0 << false;
    // A sale at the first moment of the span is in it, a cancellation at its
    // end is not: it belongs to the next span.
    QTest::newRow("MARY, 15:00 to 21:00")
        << "MARY" << ShiftTime("15:00") << ShiftTime("21:00") << "6"
        << ""
        << "" << 250.0 << 0.0 << 250.0 << false;
    QTest::newRow("MARY, 21:00 to 22:00")
        << "MARY" << ShiftTime("21:00") << ShiftTime("22:00") << ""
        << "6"
        << "" << 0.0 << 250.0 << -250.0 << false;
    // The day ends at midnight: ticket 10 sold a second before it is in,
    // its cancellation at midnight and ticket 11 sold then are not.
    QTest::newRow("every cashier, the day to midnight")
        << "" << ShiftTime("00:00") << ShiftTime("00:00", 1) << "4 1 5 6 2 3 7 10"
        << "4 3 5 8 6"
        << "9" << 1290.0 << 627.0 << 663.0 << true;
    // A night shift across midnight; ticket 11's cancellation at 06:00 is
    // the next shift's. Tickets without a sale time count by show date, on
    // both days of the shift.
    QTest::newRow("every cashier, 22:00 to 06:00")
        << "" << ShiftTime("22:00") << ShiftTime("06:00", 1) << "7 10 11 12"
        << "10"
        << "9 8" << 449.0 << 125.0 << 324.0 << true;
    QTest::newRow("JOHN, 22:00 to 06:00")
        << "JOHN" << ShiftTime("22:00") << ShiftTime("06:00", 1) << "7 12"
        << "10"
        << "9" << 252.0 << 125.0 << 127.0 << true;
    QTest::newRow("MARY, the next day")
        << "MARY" << ShiftTime("00:00", 1) << ShiftTime("00:00", 2) << "11"
        << "11"
        << "" << 72.0 << 72.0 << 0.0 << true;
}

void TestShiftReport::shiftTotals()
{
    QFETCH(QString, cashier);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QString, sales);
    QFETCH(QString, cancellations);
    QFETCH(QString, unstamped);
    QFETCH(double, sold);
    QFETCH(double, refunded);
    QFETCH(double, net);
    QFETCH(bool, night);
    QVERIFY(TestDb::openFresh());
    QVERIFY(FillShiftFixture());
    if (night)
        QVERIFY(FillShiftNight());

    const ShiftTickets tickets = LoadShiftTickets({from, to, cashier});
    QVERIFY2(tickets.ok, qPrintable(tickets.error.reason));
    QCOMPARE(numbers(tickets.sales), sales);
    QCOMPARE(numbers(tickets.cancellations), cancellations);
    QCOMPARE(numbers(tickets.unstamped), unstamped);
    const ShiftTotals totals = TotalShift(tickets);
    QCOMPARE(totals.sales.total, sold);
    QCOMPARE(totals.refunds.total, refunded);
    QCOMPARE(totals.net, net);

    // The same money straight from the tickets in the database: what their
    // cashier took and gave back in the span, of every way of payment and in
    // cash.
    const QVariantList span{Dialect::timestampValue(from), Dialect::timestampValue(to),
                            cashier.isEmpty() ? QStringLiteral("%") : cashier};
    auto moved = [&](const QString& ways) {
        return QueryValue(QStringLiteral("select coalesce(sum(total),0) from bookinghdr where "
                                         "soldat>=? and soldat<? and bookedby like '?' and "
                                         "payment like '?'"),
                          span + QVariantList{ways})
                   .toDouble() -
               QueryValue(QStringLiteral("select coalesce(sum(total),0) from bookinghdr where "
                                         "cancelledat>=? and cancelledat<? and cancelledby like "
                                         "'?' and cancelledstatus<>'COMPLIMENT' and payment like "
                                         "'?'"),
                          span + QVariantList{ways})
                   .toDouble();
    };
    QCOMPARE(moved(QStringLiteral("%")), net);
    QCOMPARE(totals.cash, moved(QStringLiteral("CASH")));
    double cashOfEntries = 0;
    for (const PaymentSums& entry : totals.byPayment) {
        if (entry.payment == QLatin1String("CASH"))
            cashOfEntries += entry.net();
    }
    QCOMPARE(cashOfEntries, totals.cash);
}

void TestShiftReport::totalsByPayment_data()
{
    QTest::addColumn<QString>("cashier");
    QTest::addColumn<QStringList>("entries"); // cashier way: sales, refunds, net
    QTest::addColumn<double>("cash");
    // A refund goes back the way the ticket was paid, from the drawer of the
    // one who cancelled it: JOHN gave back MARY's ticket 5 in cash; the
    // complimentary ticket 8 gave nothing back.
    QTest::newRow("JOHN") << "JOHN"
                          << QStringList{"JOHN CASH: 1 250.00, 2 197.00, 53.00",
                                         "JOHN CARD: 2 396.00, 1 180.00, 216.00"}
                          << 53.0;
    QTest::newRow("every cashier")
        << ""
        << QStringList{"JOHN CASH: 1 250.00, 2 197.00, 53.00",
                       "JOHN CARD: 2 396.00, 1 180.00, 216.00", "MARY CASH: 1 72.00, 0 0.00, 72.00",
                       "MARY OTHER: 1 250.00, 1 250.00, 0.00"}
        << 125.0;
}

void TestShiftReport::totalsByPayment()
{
    QFETCH(QString, cashier);
    QFETCH(QStringList, entries);
    QFETCH(double, cash);
    QVERIFY(TestDb::openFresh());
    QVERIFY(FillShiftFixture());
    const ShiftTickets tickets =
        LoadShiftTickets({ShiftTime("14:00"), ShiftTime("22:00"), cashier});
    QVERIFY(tickets.ok);
    const ShiftTotals totals = TotalShift(tickets);
    QStringList got;
    for (const PaymentSums& e : totals.byPayment)
        got.append(QStringLiteral("%1 %2: %3 %4, %5 %6, %7")
                       .arg(e.cashier, e.payment)
                       .arg(e.sales.count)
                       .arg(FormatMoney(e.sales.total))
                       .arg(e.refunds.count)
                       .arg(FormatMoney(e.refunds.total), FormatMoney(e.net())));
    QCOMPARE(got, entries);
    QCOMPARE(totals.cash, cash);
    // Every ticket says how it was paid.
    QStringList paid;
    for (const ReportTicket& t : tickets.sales)
        paid.append(QStringLiteral("%1 %2").arg(t.ticketNo).arg(t.payment));
    QVERIFY2(paid.contains(QStringLiteral("2 CARD")) && paid.contains(QStringLiteral("1 CASH")),
             qPrintable(paid.join(QLatin1String(", "))));
}

void TestShiftReport::totalsByStatusAndClass()
{
    QVERIFY(TestDb::openFresh());
    QVERIFY(FillShiftFixture());
    const ShiftTickets tickets = LoadShiftTickets({ShiftTime("14:00"), ShiftTime("22:00"), "JOHN"});
    QVERIFY(tickets.ok);
    const ShiftTotals totals = TotalShift(tickets);
    // Sales by the status they have now (ticket 3 was cancelled since),
    // cancellations by the status they had.
    QCOMPARE(sums(totals.salesByStatus), QStringLiteral("CANCEL 1 180.00; ONLINE 2 466.00"));
    QCOMPARE(sums(totals.cancellationsByStatus),
             QStringLiteral("COMPLIMENT 1 180.00; ONLINE 3 377.00"));
    QCOMPARE(sums(totals.salesByClass),
             QStringLiteral("SCREEN 1 BALCONY 1 180.00; SCREEN 1 GOLD 1 250.00; SCREEN 1 SILVER 1 "
                            "216.00"));
    QCOMPARE(sums(totals.cancellationsByClass),
             QStringLiteral("SCREEN 1 BALCONY 2 360.00; SCREEN 1 GOLD 1 125.00; SCREEN 1 SILVER 1 "
                            "72.00"));
    QCOMPARE(totals.sales.seats, qint64(6));
    QCOMPARE(totals.cancellations.count, 4);
    QCOMPARE(totals.unstamped.total, 125.0);

    // Each ticket carries its times, its cashiers and what it was.
    const ReportTicket& five = tickets.cancellations.at(2);
    QCOMPARE(five.ticketNo, qint64(5));
    QCOMPARE(five.soldAt, ShiftTime("14:10"));
    QCOMPARE(five.cashier, QStringLiteral("MARY"));
    QCOMPARE(five.cancelledAt, ShiftTime("18:00"));
    QCOMPARE(five.cancelledBy, QStringLiteral("JOHN"));
    QCOMPARE(five.cancelledStatus, QStringLiteral("ONLINE"));
    QCOMPARE(five.seatList, QStringList{"A4"});
}

QTEST_GUILESS_MAIN(TestShiftReport)
#include "tst_shiftreport.moc"
