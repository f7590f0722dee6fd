// The rules of the sale and the cancellation, as one table of cases that runs
// against the program's own transaction on SQLite and against the owner's
// functions on PostgreSQL: both engines give every row the same outcome,
// whatever the request claims about its show.
#include "core/booking/Sale.h"
#include "core/db/Sql.h"
#include "support/BookingFixture.h"
#include "support/TestDb.h"

#include <QTest>

using namespace tiravo;
using namespace tiravo::test;
using F = BookingFixture;

// Registering Payment lets QTest hold it as a data column in paymentIsKept_data and hand it back
// through QFETCH; without it that column would not compile.
Q_DECLARE_METATYPE(tiravo::Payment)

namespace {

// Read once when the test starts; the fixture, init's tickets and every request count their days
// from this same date, so the rows agree with one another.
const QDate Today = QDate::currentDate();
// The run of the fixture ends ten days from today.
constexpr int RunDays = 10;

// Builds a request for the fixture's hall and run, days after Today; each seat text is split after
// its first character, so "E12" is row E, seat 12, and "Z99" row Z, seat 99, all in classId.
SaleRequest request(int days, const QString& showName, int showId, qint64 classId,
                    const QStringList& seats)
{
    SaleRequest r;
    // The show id and name are only what the request claims; the sale rows check which of them
    // each engine keeps.
    r.show = {F::Hall, Today.addDays(days), showId, showName};
    r.movid = F::Run;
    r.classId = classId;
    for (const QString& seat : seats)
        r.seats.append({classId, seat.left(1), seat.mid(1).toInt()});
    r.fare = {1, 1, 1, 3}; // the class's fare counts
    r.bookedBy = QStringLiteral("JOHN");
    return r;
}

} // namespace

class TestSaleRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every test function below runs once for each engine row added here, so each case of the
    // table is checked on both engines against the same expected outcome.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init();
    void sale_data();
    void sale();
    void cancellation_data();
    void cancellation();
    void paymentIsKept_data();
    void paymentIsKept();
    void cancellationIsFoundByItsId();
};

// Runs before every row of every function, so each case starts from a new database holding three
// Gold tickets for show id 4 and no others.
void TestSaleRules::init()
{
    QVERIFY(TestDb::openFresh());
    QVERIFY(FillBookingFixture(Today));
    // Moves the run's last day to Today plus RunDays; the rows on the last day and beyond the run
    // test exactly this bound.
    QVERIFY(ExecuteSql(QStringLiteral("update movie set dtto=#?# where movid=?"),
                       {Today.addDays(RunDays), F::Run}));
    // Sold before: E3 tomorrow evening; a ticket of yesterday, one cancelled.
    QVERIFY(
        AddTicket(1, QStringLiteral("ONLINE"), F::Gold, Today.addDays(1), 4, QStringLiteral("E3")));
    // Ticket 2 is past, which the cancellation table expects to come back as Expired.
    QVERIFY(AddTicket(2, QStringLiteral("ONLINE"), F::Gold, Today.addDays(-1), 4,
                      QStringLiteral("E3")));
    // Ticket 3 starts out cancelled, so exactly one CANCEL row exists before each case;
    // cancellation() counts from that.
    QVERIFY(
        AddTicket(3, QStringLiteral("CANCEL"), F::Gold, Today.addDays(1), 4, QStringLiteral("E4")));
    QVERIFY(TestDb::logInOnServer(QStringLiteral("JOHN")));
}

void TestSaleRules::sale_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("showName");
    QTest::addColumn<int>("showId");
    QTest::addColumn<qint64>("classId");
    QTest::addColumn<QStringList>("seats");
    QTest::addColumn<int>("outcome");
    // Outcomes travel as plain ints because the enums are not registered as metatypes here; the
    // comparisons convert back with int().
    const int booked = int(SaleOutcome::Booked);
    const int closed = int(SaleOutcome::NotOnSale);
    const int failed = int(SaleOutcome::Failed);
    const QString evening = QStringLiteral("EVENING");
    QTest::newRow("free seats tomorrow")
        << 1 << evening << 4 << F::Gold << QStringList{"E1", "E2"} << booked;
    // The request says show id 5, yet the sale books; sale() then finds showid 4 on the stored
    // ticket.
    QTest::newRow("a forged show id: the run's is kept")
        << 1 << evening << 5 << F::Gold << QStringList{"E1"} << booked;
    // Today plus RunDays is the run's stored end date, so this row shows that the end day is still
    // on sale.
    QTest::newRow("the last day of the run")
        << RunDays << evening << 4 << F::Gold << QStringList{"E1"} << booked;
    // E3 tomorrow evening belongs to ticket 1 from init; the whole request is refused, so E1 is
    // not sold alone either.
    QTest::newRow("a seat sold before")
        << 1 << evening << 4 << F::Gold << QStringList{"E1", "E3"} << int(SaleOutcome::SeatTaken);
    // Naming one seat twice fails the request rather than booking it once or twice.
    QTest::newRow("a seat named twice")
        << 1 << evening << 4 << F::Gold << QStringList{"E1", "E2", "E1"} << failed;
    QTest::newRow("a seat of another class")
        << 1 << evening << 4 << F::Gold << QStringList{"A1"} << failed;
    QTest::newRow("a seat that does not exist")
        << 1 << evening << 4 << F::Gold << QStringList{"Z99"} << failed;
    QTest::newRow("a class of another hall")
        << 1 << evening << 4 << qint64(4) << QStringList{"A1"} << failed;
    QTest::newRow("the day before yesterday")
        << -2 << evening << 4 << F::Gold << QStringList{"E1"} << closed;
    QTest::newRow("beyond the run")
        << RunDays + 1 << evening << 4 << F::Gold << QStringList{"E1"} << closed;
    QTest::newRow("a show that does not exist")
        << 1 << QStringLiteral("LATE SHOW") << 4 << F::Gold << QStringList{"E1"} << closed;
    // E3 is taken for EVENING tomorrow, yet the outcome is NotOnSale: the lowercase name matches
    // no show, so the show's check decides the outcome before the seats'.
    QTest::newRow("the show's name in small letters")
        << 1 << QStringLiteral("evening") << 4 << F::Gold << QStringList{"E3"} << closed;
}

void TestSaleRules::sale()
{
    QFETCH(int, days);
    QFETCH(QString, showName);
    QFETCH(int, showId);
    QFETCH(qint64, classId);
    QFETCH(QStringList, seats);
    QFETCH(int, outcome);
    const SaleResult sold = Sell(request(days, showName, showId, classId, seats));
    // On a mismatch the message prints the actual outcome and the engine's reason.
    QVERIFY2(
        int(sold.outcome) == outcome,
        qPrintable(QStringLiteral("outcome %1: %2").arg(int(sold.outcome)).arg(sold.error.reason)));
    const qint64 tickets =
        QueryValue(QStringLiteral("select count(*) from bookinghdr")).toLongLong();
    // A refused or failed sale must leave only init's three tickets, so no partial ticket may
    // remain after the failure.
    if (sold.outcome != SaleOutcome::Booked) {
        QCOMPARE(tickets, 3);
        return;
    }
    // The ticket names the run's show and its own seats, at the class's fare.
    const Recordset ticket =
        OpenRecordset(QStringLiteral("select showid,movid,noofseats,total from bookinghdr "
                                     "where ticketno=?"),
                      {sold.ticketNo});
    // Still 4 in the forged row, where the request claimed 5.
    QCOMPARE(ticket.value(0).toInt(), 4);
    QCOMPARE(ticket.value(1).toLongLong(), F::Run);
    QCOMPARE(ticket.value(2).toInt(), int(seats.size()));
    // Each Gold seat costs 125 here, so one seat stores 125 and two store 250.
    QCOMPARE(ticket.value(3).toDouble(), 125.0 * seats.size());
}

void TestSaleRules::cancellation_data()
{
    QTest::addColumn<qint64>("ticketNo");
    QTest::addColumn<int>("outcome");
    // Tickets 1 to 3 are init's; 99 is never written.
    QTest::newRow("a ticket of tomorrow") << qint64(1) << int(CancelOutcome::Cancelled);
    QTest::newRow("a ticket of yesterday") << qint64(2) << int(CancelOutcome::Expired);
    QTest::newRow("a ticket cancelled before") << qint64(3) << int(CancelOutcome::AlreadyCancelled);
    QTest::newRow("no such ticket") << qint64(99) << int(CancelOutcome::NotFound);
}

void TestSaleRules::cancellation()
{
    QFETCH(qint64, ticketNo);
    QFETCH(int, outcome);
    const CancelResult cancelled =
        CancelTicket(ticketNo, QDateTime::currentDateTime(), QStringLiteral("JOHN"));
    QCOMPARE(int(cancelled.outcome), outcome);
    // Only a successful cancellation adds a second CANCEL row beside ticket 3's; every other
    // outcome must leave the count at one.
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from bookinghdr where status='CANCEL'"))
                 .toLongLong(),
             outcome == int(CancelOutcome::Cancelled) ? 2 : 1);
}

void TestSaleRules::paymentIsKept_data()
{
    QTest::addColumn<Payment>("payment");
    QTest::addColumn<QString>("stored");
    QTest::newRow("cash") << Payment::Cash << "CASH";
    QTest::newRow("card") << Payment::Card << "CARD";
    QTest::newRow("other") << Payment::Other << "OTHER";
}

void TestSaleRules::paymentIsKept()
{
    // The ticket keeps how it was paid, and its cancellation gives the money
    // back the same way.
    QFETCH(Payment, payment);
    QFETCH(QString, stored);
    // Two Gold seats at 125 each, which is why the refund below is 250.
    SaleRequest r = request(1, QStringLiteral("EVENING"), 4, F::Gold, {"E1", "E2"});
    r.payment = payment;
    const SaleResult sold = Sell(r);
    QVERIFY2(sold.outcome == SaleOutcome::Booked, qPrintable(sold.error.reason));
    QCOMPARE(QueryValue(QStringLiteral("select payment from bookinghdr where ticketno=?"),
                        {sold.ticketNo})
                 .toString(),
             stored);
    const CancelResult cancelled =
        CancelTicket(sold.ticketNo, QDateTime::currentDateTime(), QStringLiteral("JOHN"));
    QCOMPARE(cancelled.outcome, CancelOutcome::Cancelled);
    // A successful cancellation must also carry no error text; the reason is printed if it does.
    QVERIFY2(cancelled.error.reason.isEmpty(), qPrintable(cancelled.error.reason));
    // The payment comes back from the stored ticket and must match the one the request set.
    QCOMPARE(cancelled.payment, payment);
    QCOMPARE(cancelled.refund, 250.0);
}

void TestSaleRules::cancellationIsFoundByItsId()
{
    // After a lost connection the counter asks by the id it gave: only the
    // ticket that carries it counts as cancelled by it.
    QCOMPARE(FindCancellation(1, QStringLiteral("c-1")).outcome, CancelOutcome::NotFound);
    QCOMPARE(
        CancelTicket(1, QDateTime::currentDateTime(), QStringLiteral("JOHN"), QStringLiteral("c-1"))
            .outcome,
        CancelOutcome::Cancelled);
    const CancelResult found = FindCancellation(1, QStringLiteral("c-1"));
    QCOMPARE(found.outcome, CancelOutcome::Cancelled);
    // Ticket 1 was written by init, and its payment reads back as Cash.
    QCOMPARE(found.payment, Payment::Cash);
    // The same ticket under another id, and ticket 3, cancelled in init without this id, both find
    // nothing.
    QCOMPARE(FindCancellation(1, QStringLiteral("c-2")).outcome, CancelOutcome::NotFound);
    QCOMPARE(FindCancellation(3, QStringLiteral("c-1")).outcome, CancelOutcome::NotFound);
}

QTEST_GUILESS_MAIN(TestSaleRules)
#include "tst_salerules.moc"
