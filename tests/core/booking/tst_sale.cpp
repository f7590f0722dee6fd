// The booking screen's reads and the sale and cancellation, once per engine.
#include "core/booking/BookingWatcher.h"
#include "core/booking/Sale.h"
#include "core/db/Dialect.h"
#include "core/db/Sql.h"
#include "core/reports/ShiftReport.h"
#include "support/BookingFixture.h"
#include "support/RefuseWrites.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <ctime>

using namespace tiravo;
using namespace tiravo::test;
using F = BookingFixture;

namespace {

// Years ahead, so that its shows are on sale at whatever hour the tests run.
const QDate Today(2031, 5, 16);
// The show id used for the EVENING show in every key, ticket and look-up below; the header row
// checked in saleOutcomes stores it as showid, and the run's fourth show starts at 19:00.
constexpr int Evening = 4;

// Builds the key of the hall's EVENING show; the date defaults to Today, and tests that need
// tomorrow's show pass Today.addDays(1), so one seat can sit on two different shows.
ShowKey evening(const QDate& date = Today)
{
    return {F::Hall, date, Evening, QStringLiteral("EVENING")};
}

// Builds a sale of the given seats of one class on the evening show, sold by JOHN. Each seat text
// is split after its first character, so "B7" becomes row "B", number 7; only one-letter rows can
// be written this way.
SaleRequest request(qint64 classId, const QStringList& seats, const QDate& date = Today)
{
    SaleRequest r;
    r.show = evening(date);
    r.movid = F::Run;
    r.classId = classId;
    for (const QString& seat : seats)
        r.seats.append({classId, seat.left(1), seat.mid(1).toInt()});
    // The fare grows per seat by 100, 20, 5 and 125 in total: two seats give 200, 40, 10 and 250.
    // saleOutcomes checks the first figure as amount and the last as total, and pickUp expects a
    // total of 250 for H10 and H11.
    r.fare = {100.0 * seats.size(), 20.0 * seats.size(), 5.0 * seats.size(), 125.0 * seats.size()};
    r.bookedBy = QStringLiteral("JOHN");
    return r;
}

// Reads the first column of the first row as an integer. It serves both for counts and for the
// lock flag in permission, which the tests expect to read as 0 or 1.
qint64 count(const QString& query, const QVariantList& values = {})
{
    return QueryValue(query, values).toLongLong();
}

// A time as the tickets keep it: the wall clock, to the second, as text that
// sorts as time does.
QString wallClock(const QDateTime& time)
{
    // Callers compare these texts with <= and >=, so they depend on that ordering rather than on
    // QDateTime comparison.
    return Dialect::timestampValue(time).toString();
}

// The local time follows the rule of a zone whose clocks go back an hour on
// the last Sunday of October, until the end of the scope.
class ClocksGoBack
{
public:
    // Keeps the previous TZ value and whether it was set at all, because qgetenv gives an empty
    // value for both an unset and an empty variable, and the destructor must restore one or the
    // other.
    ClocksGoBack() : before_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ"))
    {
        // A POSIX rule: GMT at offset 0 and BST one hour ahead, with M10.5.0 meaning the last
        // Sunday of October. tzset makes the C library read the new rule at once; without it the
        // local-time conversions below could still use the old zone. With this rule 11:00:01 UTC
        // in summer shows as 12:00:01.
        qputenv("TZ", "GMT0BST,M3.5.0/1,M10.5.0");
        tzset();
    }
    ~ClocksGoBack()
    {
        if (had_)
            qputenv("TZ", before_);
        else
            qunsetenv("TZ");
        // Re-read after restoring, so that the tests that follow convert times in the zone they
        // started with.
        tzset();
    }
    // Copies are forbidden so that each guard restores the zone once, when its own scope ends.
    ClocksGoBack(const ClocksGoBack&) = delete;
    ClocksGoBack& operator=(const ClocksGoBack&) = delete;

private:
    QByteArray before_;
    bool had_;
};

} // namespace

// Every test function runs once per engine row given by initTestCase_data. Each run starts on a
// fresh database filled with the booking fixture for Today and closes it afterwards, so no test
// sees another's tickets.
class TestSale : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Global data: these rows multiply with each test's own _data rows, so a test with three rows
    // runs three times per engine.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init();
    void cleanup() { CloseDatabase(); }

    void loadsPlanRunAndBookings();
    void reservationLookupUsesTheShownDate();
    void saleOutcomes_data();
    void saleOutcomes();
    void saleKeepsTheWallClock_data();
    void saleKeepsTheWallClock();
    void saleIsLookedUpByItsId_data();
    void saleIsLookedUpByItsId();
    void numbering_data();
    void numbering();
    void takenNumberIsTriedAgain_data();
    void takenNumberIsTriedAgain();
    void failedStatementWritesNothing_data();
    void failedStatementWritesNothing();
    void lockHeldByAnotherCounter();
    void pickUp_data();
    void pickUp();
    void cancellation_data();
    void cancellation();
    void watcherNamesTheShow_data();
    void watcherNamesTheShow();

private:
    // Every test checks that its shown list stays empty, so any path of the calls under test that
    // also raises a message to the cashier fails the test.
    ScriptedMessenger messenger_;
};

void TestSale::init()
{
    // Cleared first, so that messages from the previous test or engine row are not counted against
    // this one.
    messenger_.clear();
    QVERIFY(TestDb::openFresh());
    QVERIFY(FillBookingFixture(Today));
}

void TestSale::loadsPlanRunAndBookings()
{
    // Adds tickets 1 to 5 and reservation 101, the rows expected below.
    QVERIFY(AddShowBookings(Today));
    // Another show and another date of the hall are no part of the map.
    QVERIFY(AddTicket(20, QStringLiteral("ONLINE"), F::Gold, Today, 2, QStringLiteral("G1")));
    QVERIFY(AddTicket(21, QStringLiteral("ONLINE"), F::Gold, Today.addDays(1), Evening,
                      QStringLiteral("G2")));

    // Every seat of the hall is loaded; the expected cells put row E at 4 * 50, so GOLD E1 is cell
    // 202 and SILVER E1 is cell 230.
    const DbResult<HallPlan> plan = LoadHallPlan(F::Hall);
    QVERIFY(plan);
    QCOMPARE(plan->seats.size(), F::SeatsInHall);
    QCOMPARE(plan->rowCount, 10); // down to row J
    QCOMPARE(plan->classes.size(), 3);
    QCOMPARE(plan->classes.at(1).name, QStringLiteral("GOLD"));
    QCOMPARE(plan->cellOf({F::Silver, QStringLiteral("E"), 1}), 4 * 50 + 30);
    QCOMPARE(plan->cellOf({F::Gold, QStringLiteral("E"), 1}), 4 * 50 + 2);

    // The run of the day has five shows, and the fourth starts at 19:00.
    const DbResult<RunOfDay> run = FindRun(F::Hall, Today);
    QVERIFY(run);
    QCOMPARE(run->movid, F::Run);
    QCOMPARE(run->shows.size(), 5);
    QCOMPARE(run->shows.at(3).start, QTime(19, 0));
    // A date before the run is not an error: the call succeeds and gives movid 0.
    QCOMPARE(FindRun(F::Hall, Today.addDays(-4))->movid, qint64(0)); // before the run

    // Cancelled ticket 2 and reservation 101 are part of the list, each seat with its own status.
    // The expected order follows ticket number and then seat.
    const DbResult<ShowBookings> bookings = LoadShowBookings(evening());
    QVERIFY(bookings);
    QStringList rows;
    for (const BookedSeat& s : bookings->seats)
        rows.append(QStringLiteral("%1 %2 %3%4")
                        .arg(s.ticketNo)
                        .arg(s.status, s.seat.row)
                        .arg(s.seat.number));
    QCOMPARE(rows,
             (QStringList{"1 ONLINE E5", "1 ONLINE E6", "1 ONLINE E7", "2 CANCEL F5", "2 CANCEL F6",
                          "3 TELE B3", "3 TELE B4", "4 COMPLIMENT J9", "5 ONLINE A10",
                          "5 ONLINE A11", "101 RESERVE H10", "101 RESERVE H11"}));
    // The last seats come from reservation 101, so they are flagged as telephone seats, and their
    // ticket carries the caller's name and its seat count of 2.
    QVERIFY(bookings->seats.last().telephone);
    QCOMPARE(bookings->ticketOf(bookings->seats.last())->callerName, QStringLiteral("MARY SMITH"));
    QCOMPARE(bookings->ticketOf(bookings->seats.last())->noOfSeats, 2);
    QCOMPARE(bookings->ticketOf(bookings->seats.first())->bookedBy, QStringLiteral("JOHN"));
    QCOMPARE(bookings->ticketOf(bookings->seats.first())->total, 375.0);

    // The expected figures count only the five ONLINE seats, ticket 1's three and ticket 5's two.
    // Cancelled, telephone, complimentary and reserved seats add nothing to booked or cash, and
    // vacant is the hall less those five. The cash is ticket 1's 375 plus ticket 5's 144, and
    // GOLD's 3 are ticket 1's seats.
    const SeatMapFigures figures = ComputeFigures(*plan, *bookings);
    QCOMPARE(figures.totalBooked, 5);
    QCOMPARE(figures.totalCash, 375.0 + 144.0);
    QCOMPARE(figures.classes.at(1).booked, 3);
    QCOMPARE(figures.vacant, F::SeatsInHall - 5);
}

void TestSale::reservationLookupUsesTheShownDate()
{
    // The same seat reserved for tomorrow, and by a reservation without caller.
    QVERIFY(AddTicket(101, QStringLiteral("RESERVE"), F::Gold, Today.addDays(1), Evening,
                      QStringLiteral("H10"), 0, 1, QStringLiteral("TOMORROW"),
                      QStringLiteral("1")));
    // Filled by each Found look-up; a NotFound look-up is not checked for what it leaves in it.
    Reservation found;
    // H10 is reserved only for tomorrow, so today's look-up must not find it, while tomorrow's
    // does.
    QCOMPARE(FindReservation(evening(), F::Run, {F::Gold, QStringLiteral("H"), 10}, found),
             LookupOutcome::NotFound);
    QCOMPARE(FindReservation(evening(Today.addDays(1)), F::Run, {F::Gold, QStringLiteral("H"), 10},
                             found),
             LookupOutcome::Found);
    QCOMPARE(found.name, QStringLiteral("TOMORROW"));

    // The caller's name holds a quote and a question mark, so it must come back exactly as stored
    // rather than being read as SQL text or a placeholder.
    QVERIFY(AddTicket(102, QStringLiteral("RESERVE"), F::Gold, Today, Evening,
                      QStringLiteral("H12 H13"), 0, 1, QStringLiteral("O'HARA ?"),
                      QStringLiteral("555-0199")));
    QCOMPARE(FindReservation(evening(), F::Run, {F::Gold, QStringLiteral("H"), 13}, found),
             LookupOutcome::Found);
    QCOMPARE(found.ticketNo, qint64(102));
    // A look-up by one seat returns every seat of the reservation, here H12 and H13 when asked for
    // H13.
    QCOMPARE(found.reservedSeats, (QList<SeatKey>{{F::Gold, QStringLiteral("H"), 12},
                                                  {F::Gold, QStringLiteral("H"), 13}}));
    QVERIFY(found.callerFound);
    QCOMPARE(found.name, QStringLiteral("O'HARA ?"));
    QCOMPARE(found.phone, QStringLiteral("555-0199"));
    QCOMPARE(found.seats, 2);
    // Another class's equal seat is not this reservation.
    QCOMPARE(FindReservation(evening(), F::Run, {F::Silver, QStringLiteral("H"), 13}, found),
             LookupOutcome::NotFound);

    // A second cancel of the same reservation gives Changed rather than writing CANCEL again.
    QCOMPARE(CancelReservation(102), ReservationCancel::Cancelled);
    QCOMPARE(
        QueryValue(QStringLiteral("select status from telebookhdr where ticketno=102")).toString(),
        QStringLiteral("CANCEL"));
    // Cancelled meanwhile elsewhere: nothing is written twice.
    QCOMPARE(CancelReservation(102), ReservationCancel::Changed);

    // Without its callerinfo row, reservation 101 is still found, only with callerFound false.
    QVERIFY(ExecuteSql(QStringLiteral("delete from callerinfo where ticketid=101")));
    QCOMPARE(FindReservation(evening(Today.addDays(1)), F::Run, {F::Gold, QStringLiteral("H"), 10},
                             found),
             LookupOutcome::Found);
    QVERIFY(!found.callerFound);
    QVERIFY(messenger_.shown.isEmpty());
}

void TestSale::saleOutcomes_data()
{
    // Each value is a status and a seat, optionally followed by SILVER or TOMORROW, or the single
    // word FULL for a lock flag left at 1.
    QTest::addColumn<QString>("meanwhile"); // what another counter or program did first
    QTest::addColumn<qint64>("classId");
    QTest::addColumn<QStringList>("seats");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("taken");
    // Outcomes are kept as int in the table and compared as int in the test.
    const auto booked = int(SaleOutcome::Booked);
    const auto taken = int(SaleOutcome::SeatTaken);
    QTest::newRow("free seats") << "" << F::Gold << QStringList{"G1", "G2"} << booked << "";
    QTest::newRow("sold meanwhile")
        << "ONLINE G2" << F::Gold << QStringList{"G1", "G2", "G3"} << taken << "G2";
    QTest::newRow("reserved by telephone meanwhile")
        << "RESERVE G3" << F::Gold << QStringList{"G1", "G3"} << taken << "G3";
    QTest::newRow("telephone ticket") << "TELE G1" << F::Gold << QStringList{"G1"} << taken << "G1";
    QTest::newRow("complimentary")
        << "COMPLIMENT G1" << F::Gold << QStringList{"G1"} << taken << "G1";
    // A CANCEL ticket on G1 does not hold the seat, so G1 can be sold again.
    QTest::newRow("cancelled seat sells again")
        << "CANCEL G1" << F::Gold << QStringList{"G1"} << booked << "";
    // SILVER E1 shares row letter and number with GOLD E1.
    QTest::newRow("another class's equal seat does not block")
        << "ONLINE E1 SILVER" << F::Gold << QStringList{"E1"} << booked << "";
    QTest::newRow("another date does not block")
        << "ONLINE G1 TOMORROW" << F::Gold << QStringList{"G1"} << booked << "";
    // FULL is written outside any transaction, as if a program had set the flag and never cleared
    // it. The sale must report that case distinctly, not wait for the flag forever.
    QTest::newRow("lock left set by another program")
        << "FULL" << F::Gold << QStringList{"G1"} << int(SaleOutcome::LockLeftSet) << "";
}

void TestSale::saleOutcomes()
{
    QVERIFY(TestDb::logInOnServer(QStringLiteral("JOHN")));
    QFETCH(QString, meanwhile);
    QFETCH(qint64, classId);
    QFETCH(QStringList, seats);
    QFETCH(int, outcome);
    QFETCH(QString, taken);
    const QStringList what = meanwhile.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The flag is set directly on every permission row. Otherwise ticket 50 is stored on the
    // evening show with the given status and seat.
    if (what.value(0) == QLatin1String("FULL")) {
        QVERIFY(ExecuteSql(QStringLiteral("update permission set \"full\"=1")));
    } else if (!what.isEmpty()) {
        const qint64 cls = what.contains(QStringLiteral("SILVER")) ? F::Silver : F::Gold;
        const QDate date = what.contains(QStringLiteral("TOMORROW")) ? Today.addDays(1) : Today;
        QVERIFY(AddTicket(50, what.at(0), cls, date, Evening, what.at(1), 0, 1,
                          QStringLiteral("CALLER"), QStringLiteral("1")));
    }
    // Kept so that a refused sale can be shown to leave both tables exactly as they were.
    const qint64 ticketsBefore = count(QStringLiteral("select count(*) from bookinghdr"));
    const qint64 seatsBefore = count(QStringLiteral("select count(*) from bookingdtl"));

    // The sale gives up on the lock after about 300 ms, trying 50 ms at a time, and calls between
    // after failed attempts.
    LockWait wait;
    wait.totalMs = 300;
    wait.attemptMs = 50;
    int between = 0;
    wait.between = [&] {
        ++between;
    };
    SaleRequest asked = request(classId, seats);
    // With a sale id, the stored ticket can be found again by FindSale even if the counter never
    // received the result.
    asked.saleId = NewSaleId();
    // These two readings bracket the sale, to check the soldat stamp below.
    const QString before = wallClock(QDateTime::currentDateTime());
    const SaleResult result = Sell(asked, wait);
    const QString after = wallClock(QDateTime::currentDateTime());
    QCOMPARE(int(result.outcome), outcome);
    QVERIFY(messenger_.shown.isEmpty());
    // What a counter cut off by a dropped connection finds out afterwards.
    QCOMPARE(FindSale(asked.saleId).value_or(-1),
             result.outcome == SaleOutcome::Booked ? result.ticketNo : 0);
    if (result.outcome == SaleOutcome::Booked) {
        QVERIFY(result.ticketNo > 0);
        // Worked example for G1 and G2 in GOLD: "4|1|EVENING|<class>|1|2|200|250|ONLINE|JOHN".
        QCOMPARE(TestDb::rows(QStringLiteral("select showid,hallid,showname,classid,movid,"
                                             "noofseats,amount,total,status,bookedby from "
                                             "bookinghdr where ticketno=%1")
                                  .arg(result.ticketNo)),
                 QStringList{QStringLiteral("4|1|EVENING|%1|1|%2|%3|%4|ONLINE|JOHN")
                                 .arg(classId)
                                 .arg(seats.size())
                                 .arg(100 * seats.size())
                                 .arg(125 * seats.size())});
        QCOMPARE(QueryValue(QStringLiteral("select showdt from bookinghdr where ticketno=?"),
                            {result.ticketNo})
                     .toDate(),
                 Today);
        // Stamped with the wall-clock time of the sale, to the second; the
        // clock may have gone back meanwhile.
        const QString soldAt = wallClock(Dialect::readTimestamp(QueryValue(
            QStringLiteral("select soldat from bookinghdr where ticketno=?"), {result.ticketNo})));
        // When the clock did not go back, soldAt lies between before and after. When it did
        // (before > after), the stamp is accepted if it falls after before or before after.
        QVERIFY2(before <= after ? before <= soldAt && soldAt <= after
                                 : before <= soldAt || soldAt <= after,
                 qPrintable(before + QStringLiteral(" ") + soldAt + QStringLiteral(" ") + after));
        QCOMPARE(count(QStringLiteral("select count(*) from bookingdtl where ticketno=?"),
                       {result.ticketNo}),
                 qint64(seats.size()));
    } else {
        QCOMPARE(count(QStringLiteral("select count(*) from bookinghdr")), ticketsBefore);
        QCOMPARE(count(QStringLiteral("select count(*) from bookingdtl")), seatsBefore);
    }
    // The first seat found taken is reported as row and number, for example "G2" when G2 was sold
    // meanwhile.
    if (!taken.isEmpty())
        QCOMPARE(QStringLiteral("%1%2").arg(result.takenSeat.row).arg(result.takenSeat.number),
                 taken);
    // On a lock failure the flag left by the test stays 1. After a sale, or a seat found taken,
    // the sale must leave it at 0.
    if (result.outcome == SaleOutcome::LockBusy || result.outcome == SaleOutcome::LockLeftSet) {
        QVERIFY(between > 0); // the screen could repaint while it waited
        QCOMPARE(count(QStringLiteral("select \"full\" from permission")), qint64(1));
    } else {
        QCOMPARE(count(QStringLiteral("select \"full\" from permission")), qint64(0));
    }
}

void TestSale::saleKeepsTheWallClock_data()
{
    // The time that the counter gives, in UTC, and the wall clock kept.
    QTest::addColumn<QDateTime>("given");
    // The local wall-clock text kept under the zone set by ClocksGoBack.
    QTest::addColumn<QString>("kept");
    QTest::newRow("an evening") << QDateTime(QDate(2026, 3, 14), QTime(18, 45, 9), Qt::UTC)
                                << "2026-03-14 18:45:09";
    QTest::newRow("summer time") << QDateTime(QDate(2026, 7, 1), QTime(11, 0, 1), Qt::UTC)
                                 << "2026-07-01 12:00:01";
    // Two UTC instants one hour apart fall on the same local time once the clocks go back, so both
    // are kept as the same wall-clock text.
    QTest::newRow("the hour that repeats, first time")
        << QDateTime(QDate(2026, 10, 25), QTime(0, 30, 15), Qt::UTC) << "2026-10-25 01:30:15";
    QTest::newRow("the hour that repeats, second time")
        << QDateTime(QDate(2026, 10, 25), QTime(1, 30, 15), Qt::UTC) << "2026-10-25 01:30:15";
}

void TestSale::saleKeepsTheWallClock()
{
    QFETCH(QDateTime, given);
    QFETCH(QString, kept);
    // Must live until the read back below, because both toLocalTime and readTimestamp depend on
    // the zone it sets.
    const ClocksGoBack zone;
    SaleRequest r = request(F::Gold, {QStringLiteral("G1")});
    // The sale's time is given as local time.
    r.soldAt = given.toLocalTime();
    const SaleResult result = Sell(r);
    QCOMPARE(result.outcome, SaleOutcome::Booked);
    // The ticket keeps the time as the counter's clock showed it; read back
    // it shows the same, whichever of the two times of a repeated hour it was.
    QCOMPARE(TestDb::rows(QStringLiteral("select %1 from bookinghdr where ticketno=%2")
                              .arg(IsPostgres() ? QStringLiteral("to_char(soldat, "
                                                                 "'YYYY-MM-DD HH24:MI:SS')")
                                                : QStringLiteral("soldat"))
                              .arg(result.ticketNo)),
             QStringList{kept});
    // Read back through Dialect and turned into text again, it must still show the kept wall
    // clock.
    const QDateTime read = Dialect::readTimestamp(QueryValue(
        QStringLiteral("select soldat from bookinghdr where ticketno=?"), {result.ticketNo}));
    QCOMPARE(wallClock(read), kept);
}

void TestSale::saleIsLookedUpByItsId_data()
{
    // A ticket stored before a sale of JOHN's for GOLD G1 and G2 was cut off:
    // its status, seats, seller, and the sale id it carries. Only the
    // ticket of that very sale answers the look-up; a ticket much like it,
    // printed for another customer, must never be taken for it.
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("seats");
    QTest::addColumn<QString>("seller");
    // "this" stores the cut-off sale's own id, "other" stores a fresh id, and empty stores a null
    // string.
    QTest::addColumn<QString>("saleId"); // "this", "other" or empty
    QTest::addColumn<bool>("found");
    QTest::newRow("an older ticket of the same seller and seats") << "ONLINE"
                                                                  << "G1 G2"
                                                                  << "JOHN"
                                                                  << "" << false;
    QTest::newRow("another seller's ticket of the seats") << "ONLINE"
                                                          << "G1 G2"
                                                          << "MARY"
                                                          << "" << false;
    QTest::newRow("a subset of the seats") << "ONLINE"
                                           << "G1"
                                           << "JOHN"
                                           << "" << false;
    QTest::newRow("a superset of the seats") << "ONLINE"
                                             << "G1 G2 G3"
                                             << "JOHN"
                                             << "" << false;
    QTest::newRow("a cancelled ticket of the seats") << "CANCEL"
                                                     << "G1 G2"
                                                     << "JOHN"
                                                     << "" << false;
    QTest::newRow("another sale of the seller and seats") << "ONLINE"
                                                          << "G1 G2"
                                                          << "JOHN"
                                                          << "other" << false;
    QTest::newRow("the sale itself") << "ONLINE"
                                     << "G1 G2"
                                     << "JOHN"
                                     << "this" << true;
}

void TestSale::saleIsLookedUpByItsId()
{
    QFETCH(QString, status);
    QFETCH(QString, seats);
    QFETCH(QString, seller);
    QFETCH(QString, saleId);
    QFETCH(bool, found);
    const QString cutOff = NewSaleId();
    // Ticket 60 is stored with the status and seats of the row and a total of 250; the update
    // below sets its seller and sale id.
    QVERIFY(AddTicket(60, status, F::Gold, Today, Evening, seats, 250));
    const QVariant stored = saleId.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                            : saleId == QLatin1String("this") ? QVariant(cutOff)
                                                              : QVariant(NewSaleId());
    QVERIFY(ExecuteSql(QStringLiteral("update bookinghdr set bookedby='?',saleid=? where "
                                      "ticketno=60"),
                       {seller, stored}));
    // The look-up itself succeeds in every row; only the ticket carrying the cut-off id answers
    // 60, and every look-alike gives 0.
    const DbResult<qint64> ticket = FindSale(cutOff);
    QVERIFY(ticket);
    QCOMPARE(*ticket, found ? qint64(60) : qint64(0));
}

void TestSale::numbering_data()
{
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QString>("expected");
    // With both tables empty, the first ticket is 1 and its seat rows are 1, 2 and 3.
    QTest::newRow("empty tables") << false << "1|1,2,3";
    // Numbers continue from the largest stored: ticket 41 and seat row 120 lead to ticket 42 and
    // seat rows 121 to 123. The cancelled ticket still counts.
    QTest::newRow("largest 41 and 120") << true << "42|121,122,123";
}

void TestSale::numbering()
{
    QFETCH(bool, filled);
    QFETCH(QString, expected);
    if (filled) {
        QVERIFY(AddTicket(41, QStringLiteral("CANCEL"), F::Gold, Today, 1, QStringLiteral("A1")));
        // The fixture ticket 41 has one seat row, which this renumbers to 120.
        QVERIFY(ExecuteSql(QStringLiteral("update bookingdtl set sno=120")));
    }
    // Seats of row B, numbers 7, 8 and 9, in cell order.
    const SaleResult result = Sell(request(F::Silver, {"B7", "B8", "B9"}));
    QCOMPARE(result.outcome, SaleOutcome::Booked);
    QStringList snos;
    const Recordset rs = OpenRecordset(
        QStringLiteral("select sno,row,seatno from bookingdtl where ticketno=? order by sno"),
        {result.ticketNo});
    // In sno order the seats must be B7, B8 and B9, so the numbers follow the order of the seats
    // asked for.
    for (int r = 0; r < rs.RecordCount(); ++r) {
        snos.append(rs.rowValue(r, 0).toString());
        QCOMPARE(rs.rowValue(r, 1).toString(), QStringLiteral("B"));
        QCOMPARE(rs.rowValue(r, 2).toInt(), 7 + r);
    }
    QCOMPARE(QStringLiteral("%1|%2").arg(result.ticketNo).arg(snos.join(QLatin1Char(','))),
             expected);
}

void TestSale::takenNumberIsTriedAgain_data()
{
    // Another writer takes the number that the sale has just read (the
    // telephone program writes tickets without the lock): at "numbered" the
    // ticket number, at "header" the seat row's. The sale runs again with
    // fresh numbers, six attempts at most.
    QTest::addColumn<QString>("step");
    // attempts is how many times the sale is expected to reach the step: with the number taken
    // once, the second attempt succeeds. When the number is always taken, the sale stops after six
    // attempts and fails.
    QTest::addColumn<int>("taken"); // how many attempts find the number taken
    QTest::addColumn<int>("attempts");
    QTest::addColumn<bool>("booked");
    QTest::newRow("ticket number taken once") << "numbered" << 1 << 2 << true;
    QTest::newRow("ticket number taken five times") << "numbered" << 5 << 6 << true;
    QTest::newRow("ticket number always taken: given up") << "numbered" << 100 << 6 << false;
    QTest::newRow("seat row number taken once") << "header" << 1 << 2 << true;
    QTest::newRow("seat row number always taken: given up") << "header" << 100 << 6 << false;
}

void TestSale::takenNumberIsTriedAgain()
{
    QFETCH(QString, step);
    QFETCH(int, taken);
    QFETCH(int, attempts);
    QFETCH(bool, booked);
    // Ticket 40 with seat row H1 gives both tables a largest number, so the sale's first ticket
    // would be 41.
    QVERIFY(AddTicket(40, QStringLiteral("ONLINE"), F::Gold, Today, Evening, QStringLiteral("H1")));
    // Taken inside the sale's own transaction, so that it is gone with each
    // attempt's rollback, as if the other writer's row had come first.
    int reached = 0;
    SaleTestHooks hooks;
    // ++reached is evaluated only at the chosen step, so it counts the attempts that reach it.
    // Once taken inserts have been made, the hook stops, and the next attempt finds the number
    // free.
    hooks.atStep = [&](const char* at) {
        if (step != QLatin1String(at) || ++reached > taken)
            return;
        const bool ticket = step == QLatin1String("numbered");
        // Reads the next number the same way the test expects the sale to have read it, and stores
        // a row under it first.
        const QString next = ticket ? QStringLiteral("select max(ticketno)+1 from bookinghdr")
                                    : QStringLiteral("select max(sno)+1 from bookingdtl");
        const qint64 number = QueryValue(next).toLongLong();
        // The header taken for the ticket number is a TELE ticket 30 days later, so it blocks no
        // seat of this show. The seat row is added under ticket 40.
        QVERIFY(ticket ? ExecuteSql(QStringLiteral("insert into bookinghdr (ticketno,showdt,"
                                                   "hallid,status) values (?,#?#,1,'TELE')"),
                                    {number, Today.addDays(30)})
                       : ExecuteSql(QStringLiteral("insert into bookingdtl (sno,ticketno,row,"
                                                   "seatno) values (?,40,'H',2)"),
                                    {number}));
    };
    // Cleared right after the sale, so no later call runs the hook.
    SetSaleTestHooks(hooks);
    const SaleResult result = Sell(request(F::Gold, {QStringLiteral("G1"), QStringLiteral("G2")}));
    SetSaleTestHooks({});
    QCOMPARE(reached, attempts);
    QVERIFY(messenger_.shown.isEmpty());
    QCOMPARE(count(QStringLiteral("select \"full\" from permission")), qint64(0));
    // When the sale gives up, each attempt's rollback has also removed the hook's rows, so only
    // ticket 40 and its single seat row remain, and the lock is back at 0.
    if (!booked) {
        QCOMPARE(result.outcome, SaleOutcome::Failed);
        QVERIFY(!result.error.reason.isEmpty());
        QCOMPARE(TestDb::rows(QStringLiteral("select ticketno from bookinghdr")),
                 QStringList{"40"});
        QCOMPARE(count(QStringLiteral("select count(*) from bookingdtl")), qint64(1));
        return;
    }
    // Sold once, whole, under the number that was free.
    QCOMPARE(result.outcome, SaleOutcome::Booked);
    // 41 is free again because the rows the hook inserted were rolled back with their attempts.
    QCOMPARE(result.ticketNo, qint64(41));
    QCOMPARE(TestDb::rows(QStringLiteral("select h.ticketno,d.row,d.seatno from bookinghdr h join "
                                         "bookingdtl d on d.ticketno=h.ticketno order by 1,3")),
             (QStringList{"40|H|1", "41|G|1", "41|G|2"}));
}

void TestSale::failedStatementWritesNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("operation");
    QTest::newRow("the lock") << "permission"
                              << "update";
    QTest::newRow("the header") << "bookinghdr"
                                << "insert";
    QTest::newRow("a seat row") << "bookingdtl"
                                << "insert";
}

void TestSale::failedStatementWritesNothing()
{
    QVERIFY(TestDb::logInOnServer(QStringLiteral("JOHN")));
    QFETCH(QString, table);
    QFETCH(QString, operation);
    // Makes the database refuse the given operation on the given table, so the sale fails at that
    // statement; the reason text must say "refused".
    QVERIFY(RefuseWrites(table, operation));
    const SaleResult result = Sell(request(F::Gold, {"G1", "G2"}));
    QCOMPARE(result.outcome, SaleOutcome::Failed);
    QVERIFY2(result.error.reason.contains(QStringLiteral("refused")),
             qPrintable(result.error.reason));
    QVERIFY(messenger_.shown.isEmpty());
    // Whichever statement was refused, neither table keeps a row and the lock flag is back at 0.
    QCOMPARE(count(QStringLiteral("select count(*) from bookinghdr")), qint64(0));
    QCOMPARE(count(QStringLiteral("select count(*) from bookingdtl")), qint64(0));
    QCOMPARE(count(QStringLiteral("select \"full\" from permission")), qint64(0));
}

void TestSale::lockHeldByAnotherCounter()
{
    QVERIFY(TestDb::logInOnServer(QStringLiteral("JOHN")));
    // Another counter is in the middle of a sale: its transaction holds the lock.
    {
        // A second connection with its own name acts as the other counter; 5000 is the busy
        // time-out the check below keeps clear of.
        QSqlDatabase other = TestDb::otherCounter(QStringLiteral("B"), 5000);
        QSqlQuery query(other);
        // BEGIN IMMEDIATE takes SQLite's write lock at once. On PostgreSQL the update below holds
        // the permission row until the transaction ends.
        QVERIFY(
            query.exec(IsPostgres() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY2(query.exec(QStringLiteral("update permission set \"full\"=1 where \"full\"=0")),
                 qPrintable(query.lastError().text()));

        // 400 ms in total and 100 ms per attempt allow several attempts, so between is expected to
        // be called at least twice.
        LockWait wait;
        wait.totalMs = 400;
        wait.attemptMs = 100;
        int between = 0;
        wait.between = [&] {
            ++between;
        };
        QElapsedTimer clock;
        clock.start();
        const SaleResult busy = Sell(request(F::Gold, {"G1"}), wait);
        QVERIFY2(busy.outcome == SaleOutcome::LockBusy, qPrintable(busy.error.reason));
        QVERIFY(between >= 2);
        QVERIFY(clock.elapsed() < 5000); // bounded, far below the busy time-out

        // The other counter ends its sale: this one sells at once.
        QVERIFY(query.exec(QStringLiteral("ROLLBACK")));
    }
    // Removed only after the block, once the QSqlDatabase and QSqlQuery handles are gone, since Qt
    // keeps a connection that is still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("B"));
    QCOMPARE(Sell(request(F::Gold, {"G1"})).outcome, SaleOutcome::Booked);
}

void TestSale::pickUp_data()
{
    QTest::addColumn<QString>("meanwhile"); // what happened since the cashier clicked the seat
    QTest::addColumn<int>("outcome");
    QTest::newRow("picked up") << "" << int(SaleOutcome::Booked);
    // Each of these changes makes the reservation differ from what the cashier clicked, and the
    // sale must report ReservationChanged rather than sell.
    QTest::newRow("cancelled by telephone meanwhile")
        << "update telebookhdr set status='CANCEL' where ticketno=101"
        << int(SaleOutcome::ReservationChanged);
    // Here the reservation now holds H12 as well, while the request still asks for H10 and H11
    // only.
    QTest::newRow("a seat added meanwhile")
        << "insert into telebookdtl (ticketno,row,seatno) values (101,'H',12)"
        << int(SaleOutcome::ReservationChanged);
    // H11 is sold as a TELE ticket, so the pick-up finds seat 11 taken.
    QTest::newRow("a seat of it sold meanwhile") << "TELE H11" << int(SaleOutcome::SeatTaken);
    QTest::newRow("lock left set")
        << "update permission set \"full\"=1" << int(SaleOutcome::LockLeftSet);
}

void TestSale::pickUp()
{
    QVERIFY(TestDb::logInOnServer(QStringLiteral("JOHN")));
    QFETCH(QString, meanwhile);
    QFETCH(int, outcome);
    QVERIFY(AddTicket(101, QStringLiteral("RESERVE"), F::Gold, Today, Evening,
                      QStringLiteral("H10 H11"), 0, 1, QStringLiteral("MARY SMITH"),
                      QStringLiteral("555-0142")));
    // "TELE H11" stores ticket 50 on seat H11 (mid(5) keeps "H11"); any other text is run as SQL.
    if (meanwhile.startsWith(QLatin1String("TELE")))
        QVERIFY(AddTicket(50, QStringLiteral("TELE"), F::Gold, Today, Evening, meanwhile.mid(5)));
    else if (!meanwhile.isEmpty())
        QVERIFY(ExecuteSql(meanwhile));
    const qint64 ticketsBefore = count(QStringLiteral("select count(*) from bookinghdr"));

    SaleRequest r = request(F::Gold, {"H10", "H11"});
    // Naming reservation 101 turns the sale into a pick-up of that reservation.
    r.reservation = 101;
    const QDateTime soldAt(Today, QTime(9, 5));
    r.soldAt = soldAt;
    LockWait wait;
    wait.totalMs = 300;
    const SaleResult result = Sell(r, wait);
    QCOMPARE(int(result.outcome), outcome);
    QVERIFY(messenger_.shown.isEmpty());
    const QString reservation =
        QueryValue(QStringLiteral("select status from telebookhdr where ticketno=101")).toString();
    if (result.outcome != SaleOutcome::Booked) {
        QCOMPARE(count(QStringLiteral("select count(*) from bookinghdr")), ticketsBefore);
        // The reservation must still read RESERVE, except where the meanwhile step changed it
        // itself.
        if (meanwhile.isEmpty() || meanwhile.startsWith(QLatin1String("TELE")))
            QCOMPARE(reservation, QStringLiteral("RESERVE"));
        if (result.outcome == SaleOutcome::SeatTaken)
            QCOMPARE(result.takenSeat.number, 11);
        return;
    }
    // One transaction: the reservation is cancelled, and a counter ticket of
    // its seats, class and fare is sold by the cashier at the time of the
    // pick-up, so that the shift counts it as a sale.
    QCOMPARE(reservation, QStringLiteral("CANCEL"));
    // Worked example: two GOLD seats at 125 each give a total of 250, sold as ONLINE by JOHN.
    QCOMPARE(TestDb::rows(QStringLiteral("select classid,noofseats,total,status,bookedby from "
                                         "bookinghdr where ticketno=%1")
                              .arg(result.ticketNo)),
             QStringList{QStringLiteral("%1|2|250|ONLINE|JOHN").arg(F::Gold)});
    QCOMPARE(
        TestDb::rows(QStringLiteral("select row,seatno from bookingdtl where ticketno=%1 order "
                                    "by sno")
                         .arg(result.ticketNo)),
        (QStringList{"H|10", "H|11"}));
    // The time asked for, or the server's own where the server's functions sell.
    const QDateTime stamped = Dialect::readTimestamp(QueryValue(
        QStringLiteral("select soldat from bookinghdr where ticketno=?"), {result.ticketNo}));
    // On PostgreSQL the server stamps its own time, so only the other engines must keep the time
    // given.
    QVERIFY(IsPostgres() || stamped == soldAt);
    // A window of one minute either side of the stamp, for JOHN, must hold this ticket as the
    // shift's only sale.
    const ShiftTickets shift =
        LoadShiftTickets({stamped.addSecs(-60), stamped.addSecs(60), QStringLiteral("JOHN")});
    QVERIFY(shift.ok);
    QCOMPARE(shift.sales.size(), 1);
    QCOMPARE(shift.sales.first().ticketNo, result.ticketNo);
}

void TestSale::cancellation_data()
{
    // Ticket 7 is written as status, hall and day offset from Today, optionally followed by
    // NOSHOW; an empty text stores no ticket.
    QTest::addColumn<QString>("ticket"); // status, hall and date of ticket 7
    QTest::addColumn<QString>("now");    // hh:mm today
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("status"); // stored afterwards
    const auto cancelled = int(CancelOutcome::Cancelled);
    // The evening show starts at 19:00.
    QTest::newRow("before the start hour") << "ONLINE 1 0"
                                           << "18:59" << cancelled << "CANCEL";
    QTest::newRow("at the start hour") << "ONLINE 1 0"
                                       << "19:00" << int(CancelOutcome::Expired) << "ONLINE";
    // A show of the day before stays expired, even early in the morning.
    QTest::newRow("yesterday's show") << "ONLINE 1 -1"
                                      << "9:00" << int(CancelOutcome::Expired) << "ONLINE";
    QTest::newRow("tomorrow's show, late") << "ONLINE 1 1"
                                           << "23:59" << cancelled << "CANCEL";
    QTest::newRow("already cancelled")
        << "CANCEL 1 0"
        << "9:00" << int(CancelOutcome::AlreadyCancelled) << "CANCEL";
    // The hall-2 ticket is given class 4 and must report SCREEN 2 as its hall name.
    QTest::newRow("another hall's ticket") << "ONLINE 2 0"
                                           << "9:00" << cancelled << "CANCEL";
    QTest::newRow("telephone ticket") << "TELE 1 0"
                                      << "9:00" << cancelled << "CANCEL";
    QTest::newRow("no such ticket") << ""
                                    << "9:00" << int(CancelOutcome::NotFound) << "";
    // NOSHOW removes the evening show from the run, after the ticket has been stored.
    QTest::newRow("its show left the run") << "ONLINE 1 0 NOSHOW"
                                           << "9:00" << int(CancelOutcome::NoShow) << "ONLINE";
}

void TestSale::cancellation()
{
    QFETCH(QString, ticket);
    QFETCH(QString, now);
    QFETCH(int, outcome);
    QFETCH(QString, status);
    const QStringList t = ticket.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!t.isEmpty()) {
        const qint64 hall = t.at(1).toLongLong();
        // Hall 1 tickets are in GOLD, others in class 4; each has seat A1 and a total of 125.
        QVERIFY(AddTicket(7, t.at(0), hall == 1 ? F::Gold : 4, Today.addDays(t.at(2).toInt()),
                          Evening, QStringLiteral("A1"), 125, hall));
    }
    if (t.contains(QStringLiteral("NOSHOW")))
        QVERIFY(ExecuteSql(QStringLiteral("delete from moviedetail where movid=1 and showid=4")));
    // "H:mm" reads both "9:00" and "18:59".
    const QDateTime at(Today, QTime::fromString(now, QStringLiteral("H:mm")));
    const CancelResult result = CancelTicket(7, at, QStringLiteral("MARY"));
    QCOMPARE(int(result.outcome), outcome);
    if (!status.isEmpty()) {
        // A cancellation keeps when, by whom and what the ticket was; a refused
        // one writes nothing.
        const bool cancelledNow = outcome == int(CancelOutcome::Cancelled);
        const Recordset row = OpenRecordset(
            QStringLiteral("select status,cancelledat,cancelledby,cancelledstatus from bookinghdr "
                           "where ticketno=7"));
        QCOMPARE(row.value(0).toString(), status);
        QCOMPARE(Dialect::readTimestamp(row.value(1)), cancelledNow ? at : QDateTime());
        QCOMPARE(row.value(2).toString(), cancelledNow ? QStringLiteral("MARY") : QString());
        // cancelledstatus keeps the status the ticket had before, such as ONLINE or TELE.
        QCOMPARE(row.value(3).toString(), cancelledNow ? t.at(0) : QString());
        QCOMPARE(result.hallName, t.at(1) == QLatin1String("1") ? QStringLiteral("SCREEN 1")
                                                                : QStringLiteral("SCREEN 2"));
    }
    QVERIFY(messenger_.shown.isEmpty());
}

void TestSale::watcherNamesTheShow_data()
{
    // What the telephone program writes on a connection of its own; the
    // triggers name the show on PostgreSQL, whatever its name holds, unless
    // the name is too long for a notification: then they name no show, and
    // the telephone program's write goes through all the same.
    // TODAY: today's date; LONG: a show name of 9000 characters.
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("named");
    QTest::newRow("a reservation")
        << QStringList{"insert into telebookhdr (ticketno,hallid,showdt,showname,classid,movid,"
                       "status) values (70,1,'TODAY','LATE|NIGHT',2,1,'RESERVE')"}
        << "LATE|NIGHT";
    QTest::newRow("a seat of a reservation")
        << QStringList{"insert into telebookhdr (ticketno,hallid,showdt,showname,classid,movid,"
                       "status) values (70,1,'TODAY','LATE|NIGHT',2,1,'RESERVE')",
                       "insert into telebookdtl (ticketno,row,seatno) values (70,'G',9)"}
        << "LATE|NIGHT";
    QTest::newRow("a telephone ticket")
        << QStringList{"insert into bookinghdr (ticketno,showdt,showid,hallid,showname,classid,"
                       "movid,noofseats,status) values (70,'TODAY',4,1,'LATE|NIGHT',2,1,1,'TELE')"}
        << "LATE|NIGHT";
    // LONG becomes 9000 characters below, so that the notification cannot carry the show name.
    QTest::newRow("a show name beyond the server's limit")
        << QStringList{"insert into telebookhdr (ticketno,hallid,showdt,showname,classid,movid,"
                       "status) values (70,1,'TODAY','LONG',2,1,'RESERVE')",
                       "insert into telebookdtl (ticketno,row,seatno) values (70,'G',9)"}
        << "";
}

void TestSale::watcherNamesTheShow()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, named);
    // The watcher is a single instance shared by all tests, so it is started here and stopped at
    // the end.
    BookingWatcher& watcher = BookingWatcher::instance();
    watcher.start();
    QList<ShowKey> heard;
    // The lambda appends to a local list, and the watcher outlives this function. The connection
    // is therefore kept and disconnected below, so that a later change cannot write to a list that
    // no longer exists.
    const QMetaObject::Connection listening =
        connect(&watcher, &BookingWatcher::bookingsChanged, this,
                [&](const ShowKey& show) { heard.append(show); });
    {
        QSqlDatabase other = TestDb::otherCounter(QStringLiteral("TELE"), 5000);
        for (const QString& statement : std::as_const(statements)) {
            QSqlQuery query(other);
            // The statement is copied because replace changes the string it is called on, and the
            // loop variable is const.
            QVERIFY2(
                query.exec(QString(statement)
                               .replace(QStringLiteral("TODAY"), Today.toString(Qt::ISODate))
                               .replace(QStringLiteral("LONG"), QString(9000, QLatin1Char('N')))),
                qPrintable(query.lastError().text()));
            // Each change on its own, as the telephone program commits them.
            QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 1, 10000);
            // Taking the key out lets the next statement again wait for exactly one notification.
            const ShowKey show = heard.takeFirst();
            // Only PostgreSQL, with a name short enough, gives hall, date and show. Otherwise the
            // key has hall 0, meaning some show changed.
            if (IsPostgres() && !named.isEmpty()) {
                QCOMPARE(show.hallId, F::Hall);
                QCOMPARE(show.date, Today);
                QCOMPARE(show.showName, named);
            } else {
                QCOMPARE(show.hallId, qint64(0)); // a change, of some show
            }
        }
    }
    // As in lockHeldByAnotherCounter, removed once the block has closed the handles.
    QSqlDatabase::removeDatabase(QStringLiteral("TELE"));
    disconnect(listening);
    watcher.stop();
}

QTEST_GUILESS_MAIN(TestSale)
#include "tst_sale.moc"
