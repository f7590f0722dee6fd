// The counter of a booking screen, without a window: what it refuses and why,
// what a refresh keeps, midnight, and answers that come long after their
// question, on a clock of the test's own. Once per engine.
#include "core/booking/Counter.h"
#include "core/db/Dialect.h"
#include "core/db/Sql.h"
#include "core/program/Dates.h"
#include "core/sessions/Session.h"
#include "support/BookingFixture.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"

#include <QTest>

using namespace tiravo;
using namespace tiravo::test;
using F = BookingFixture;
using Kind = CounterOutcome::Kind;

namespace {

// The counter's day, not the computer's: midnight during a run changes nothing.
const QDate Today(2031, 5, 16);
// Show ids of the fixture's hall: 4 is the EVENING show at 19:00 (its row is movid 1, showid 4), 5
// the NIGHT show that lateShowSellsPastMidnight moves to 23:00.
constexpr int Evening = 4;
constexpr int Night = 5;

QDateTime at(const QDate& day, const QString& time)
{
    // The "H:mm" form takes the hour without a leading zero, so both "9:00" and "0:30" parse. The
    // result is a local date-time on the given day.
    return QDateTime(day, QTime::fromString(time, QStringLiteral("H:mm")));
}

// The fixture's seats: GOLD E1 sits in cell E2 (place 2), BALCONY J1 in J10.
int gold(char row, int number)
{
    // Row letter to row index ('E' - 'A' = 4), and place = seat number + 1 because GOLD seats
    // start one cell in. For example, gold('G', 2) gives CellIndexOf(6, 3).
    return CellIndexOf(row - 'A', number + 1);
}
int balcony(int number)
{
    // BALCONY is row index 9 (J), and its seat n is at place n + 9, so J1 is place 10.
    return CellIndexOf(9, number + 9);
}

// Keeps the order of the names given, because selection().cells() is compared with it as a list,
// so order matters there.
QList<int> goldCells(const QStringList& seats)
{
    QList<int> cells;
    // The first character is the row and the rest the number: "G10" gives gold('G', 10).
    for (const QString& seat : seats)
        cells.append(gold(seat.at(0).toLatin1(), seat.mid(1).toInt()));
    return cells;
}

} // namespace

// Each test runs once per database engine, with its own clock and a fixture database made fresh
// for every test function and data row.
class TestCounter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One row per engine, so every test function and each of its data rows runs against each
    // engine.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init();
    void cleanup();

    void refusalsSayWhy_data();
    void refusalsSayWhy();
    void refreshKeepsTheSelection();
    void lateShowSellsPastMidnight();
    void answerComesLater_data();
    void answerComesLater();
    void cancellationShowsWhatItCancels_data();
    void cancellationShowsWhatItCancels();
    void paymentIsKeptForTheSession();
    void cancellationRefused_data();
    void cancellationRefused();
    void reservationOnTheMap();
    void reservationChangedOrIncomplete_data();
    void reservationChangedOrIncomplete();

private:
    // A counter of hall 1 on the clock's today, the show chosen.
    std::unique_ptr<Counter> openOn(int showId, const QDate& date = Today);

    // The counter's clock: openOn's lambda reads this member on every call, so a test moves time
    // by assigning it. The lambda captures this, so a counter must not outlive the test object.
    QDateTime now_;
    // Cleared before each test. The reservation tests check at their end that nothing was shown
    // through it.
    ScriptedMessenger messenger_;
};

void TestCounter::init()
{
    // Messages shown by a previous row would otherwise fail the emptiness checks.
    messenger_.clear();
    // 9:00 on Today is well before the EVENING show stops selling at 21:00, so a plain sale is
    // allowed unless a test moves the clock.
    now_ = at(Today, QStringLiteral("9:00"));
    // The logged-in cashier. Starting a session again also resets the payment kept for it (see
    // paymentIsKeptForTheSession).
    SetCurrentSession({QStringLiteral("JOHN")});
    QVERIFY(TestDb::openFresh());
    // The fixture is dated a day back so that yesterday's shows exist for the past-date and
    // past-midnight cases. The bookings of Today's shows (ticket 1 on GOLD E5 to E7, among others)
    // are added next.
    QVERIFY(FillBookingFixture(Today.addDays(-1)));
    QVERIFY(AddShowBookings(Today));
}

void TestCounter::cleanup()
{
    // Closed and the session cleared so the next row or engine starts from nothing; init opens a
    // fresh database.
    CloseDatabase();
    SetCurrentSession({});
}

std::unique_ptr<Counter> TestCounter::openOn(int showId, const QDate& date)
{
    // The counter asks the lambda for the time on each call, so later changes to now_ reach it
    // without reopening.
    auto counter = std::make_unique<Counter>(F::Hall, [this] { return now_; });
    // Each step must answer Done. Any failure gives nullptr, which every caller checks with
    // QVERIFY(counter) before going on.
    if (counter->open().kind != Kind::Done)
        return nullptr;
    // After open the counter is on the clock's day; setDate is called only for another day, for
    // example Today - 1 in the past-date rows.
    if (date != counter->date() && counter->setDate(date).kind != Kind::Done)
        return nullptr;
    // Done alone is not enough: a show must also be current, or the seat calls that follow have no
    // map.
    if (counter->chooseShow(showId).kind != Kind::Done || !counter->currentShow())
        return nullptr;
    return counter;
}

void TestCounter::refusalsSayWhy_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<int>("day"); // the show date, days from today
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("line");
    // Formatted as the counter writes dates, so the expected line matches character for character.
    const QString yesterday = FormatDate(Today.addDays(-1));
    QTest::newRow("a date in the past, click")
        << "9:00" << -1 << ""
        << "click G1" << yesterday + " is past: its shows are no longer sold.";
    QTest::newRow("a date in the past, typed count")
        << "9:00" << -1 << ""
        << "type 2" << yesterday + " is past: its shows are no longer sold.";
    // Listed up to 21:59, sold up to 20:59.
    QTest::newRow("listed, past its selling time")
        << "21:30" << 0 << ""
        << "click G1"
        << "Selling for the EVENING show ended at 21:00.";
    QTest::newRow("listed, past its selling time, Book")
        << "21:30" << 0 << ""
        << "book"
        << "Selling for the EVENING show ended at 21:00.";
    // The "meanwhile" value makes the test sell all of J1 to J20 before the count is typed.
    QTest::newRow("a class with no free seat") << "9:00" << 0 << "BALCONY"
                                               << "type 2"
                                               << "No BALCONY seat is free.";
    // The price per BALCONY seat follows from the line: 2850 / 19 = 150 amount, 475 / 19 = 25 tax,
    // 95 / 19 = 5 surcharge, 180 in all (3420).
    QTest::newRow("fewer free than typed")
        << "9:00" << 0 << ""
        << "type 25"
        << "Only 19 BALCONY seat(s) are free: all are selected. 19 seat(s) of BALCONY: amount "
           "2850, tax 475, surcharge 95, total 3420";
    // Every second seat sold leaves J2, J4 ... J20 free, so no two free seats touch. Two seats
    // cost 300 + 50 + 10 = 360.
    QTest::newRow("not side by side")
        << "9:00" << 0 << "BALCONY every second"
        << "type 2"
        << "2 BALCONY seats are not free side by side: the selected ones are apart. 2 seat(s) "
           "of BALCONY: amount 300, tax 50, surcharge 10, total 360";
    // For a click action J1 stays selected (it is not clicked off again), so clicking GOLD G1
    // mixes two classes.
    QTest::newRow("a second class") << "9:00" << 0 << ""
                                    << "click G1"
                                    << "One ticket holds seats of one class: book or deselect the "
                                       "BALCONY seats first.";
    // E5 belongs to ticket 1, added by AddShowBookings in init.
    QTest::newRow("a taken seat")
        << "9:00" << 0 << ""
        << "click E5"
        << "Seat E 5 is taken: Ticket No 1 (ONLINE), sold by JOHN: E5, E6, E7, total 375";
    // Actions starting with "book" skip the BALCONY click, so nothing at all is selected.
    QTest::newRow("Book without seats")
        << "9:00" << 0 << ""
        << "book"
        << "No seat is selected: click the seats on the map, or type how many into Book Seats.";
}

void TestCounter::refusalsSayWhy()
{
    QFETCH(QString, now);
    QFETCH(int, day);
    QFETCH(QString, meanwhile);
    QFETCH(QString, action);
    QFETCH(QString, line);
    // Set before openOn so the counter opens at the row's time, not at init's 9:00.
    now_ = at(Today, now);
    std::unique_ptr<Counter> counter = openOn(Evening, Today.addDays(day));
    QVERIFY(counter);
    // A BALCONY seat clicked (and freed again) makes BALCONY the class of a count.
    if (day == 0 && now == QLatin1String("9:00") && !action.startsWith(QLatin1String("book"))) {
        // The first click must succeed, or the class would not become BALCONY.
        QCOMPARE(counter->click(balcony(1)).kind, Kind::Done);
        // Clicked again, J1 is freed for typed counts, leaving the class chosen and nothing
        // selected. For click actions it stays selected, which "a second class" needs.
        if (!action.startsWith(QLatin1String("click")))
            counter->click(balcony(1));
    }
    if (meanwhile.startsWith(QLatin1String("BALCONY"))) {
        // A step of 2 sells J1, J3 ... J19 (10 seats); a step of 1 sells all 20.
        const int step = meanwhile.endsWith(QLatin1String("every second")) ? 2 : 1;
        QStringList all;
        for (int n = 1; n <= 20; n += step)
            all.append(QStringLiteral("J%1").arg(n));
        QVERIFY(AddTicket(40, QStringLiteral("ONLINE"), F::Balcony, Today, Evening,
                          all.join(QLatin1Char(' '))));
        // Without this refresh the counter would still show the new ticket's seats as free.
        QCOMPARE(counter->refresh(Counter::Refresh::Timer).kind, Kind::Done);
    }
    // The text after the first space: "click G1" gives "G1", "type 25" gives "25", and "book"
    // gives an empty string.
    const QString argument = action.section(QLatin1Char(' '), 1);
    CounterOutcome outcome;
    if (action.startsWith(QLatin1String("click")))
        outcome = counter->click(gold(argument.at(0).toLatin1(), argument.mid(1).toInt()));
    else if (action.startsWith(QLatin1String("type")))
        outcome = counter->typeCount(argument);
    else
        outcome = counter->askSale();
    // A refusal is never a question, and it is told as a line, not in a box.
    QVERIFY(outcome.kind != Kind::Ask);
    QCOMPARE(outcome.line.value_or(QString()), line);
    QVERIFY(outcome.box.isEmpty());
}

void TestCounter::refreshKeepsTheSelection()
{
    std::unique_ptr<Counter> counter = openOn(Evening);
    QVERIFY(counter);
    for (int cell : goldCells({"G1", "G2", "G3"}))
        QCOMPARE(counter->click(cell).kind, Kind::Done);

    // The 20 s refresh while the customer decides: only the seat that
    // another counter sold meanwhile leaves the selection.
    CounterOutcome refreshed = counter->refresh(Counter::Refresh::Timer);
    // No line when nothing changed between reads.
    QVERIFY(!refreshed.line);
    // A refresh with no change keeps every selected seat.
    QCOMPARE(counter->selection().cells(), goldCells({"G1", "G2", "G3"}));
    // Ticket 60 sells G2 as if at another counter, behind this counter's back.
    QVERIFY(AddTicket(60, QStringLiteral("ONLINE"), F::Gold, Today, Evening, QStringLiteral("G2")));
    refreshed = counter->refresh(Counter::Refresh::Timer);
    QCOMPARE(refreshed.line.value_or(QString()),
             QStringLiteral("Sold meanwhile at another counter: G 2"));
    QCOMPARE(counter->selection().cells(), goldCells({"G1", "G3"}));
    // The seat taken out of the selection is drawn Booked from the new read.
    QCOMPARE(counter->cells()[gold('G', 2)].picture, SeatPicture::Booked);
    // Index 1 is GOLD: ticket 1's three seats plus G2 make 4. The pick-up test reaches 5 the same
    // way.
    QCOMPARE(counter->figures().classes.at(1).booked, 4);

    // A refresh that fails changes nothing: the seats still selected are
    // still what Book sells.
    QVERIFY(ExecuteSql(QStringLiteral("alter table telebookdtl rename to telebookdtl_away")));
    refreshed = counter->refresh(Counter::Refresh::Timer);
    // The timer's refresh reports its failure as a line. The selection and map checks below show
    // it kept the previous state.
    QVERIFY(refreshed.line->startsWith(QStringLiteral("The seat map could not be refreshed: ")));
    QCOMPARE(counter->selection().cells(), goldCells({"G1", "G3"}));
    QCOMPARE(counter->cells()[gold('G', 1)].picture, SeatPicture::Selected);
    QCOMPARE(counter->cells()[gold('G', 2)].picture, SeatPicture::Booked);
    // A refresh asked for by the cashier reports the failure in its kind as well.
    QCOMPARE(counter->refresh(Counter::Refresh::Cashier).kind, Kind::Failed);
    // Put back before the sale, which needs the table again.
    QVERIFY(ExecuteSql(QStringLiteral("alter table telebookdtl_away rename to telebookdtl")));
    QCOMPARE(counter->askSale().kind, Kind::Ask);
    const CounterOutcome sold = counter->sell();
    QCOMPARE(sold.kind, Kind::Done);
    // Only G1 and G3 are sold; rows come back as "row|seatno".
    QCOMPARE(TestDb::rows(QStringLiteral("select row,seatno from bookingdtl where ticketno=%1")
                              .arg(sold.ticketNo)),
             (QStringList{"G|1", "G|3"}));
    // A sale empties the selection.
    QVERIFY(counter->selection().isEmpty());
}

void TestCounter::lateShowSellsPastMidnight()
{
    // The NIGHT show starts at 23:00 on a day that ends while the screen is open.
    QVERIFY(ExecuteSql(QStringLiteral("update moviedetail set timefrom='23:00' where showid=5")));
    // 23:50 on the day before, the day the NIGHT show belongs to.
    now_ = at(Today.addDays(-1), QStringLiteral("23:50"));
    std::unique_ptr<Counter> counter = openOn(Night, Today.addDays(-1));
    QVERIFY(counter);
    QCOMPARE(counter->click(gold('G', 1)).kind, Kind::Done);

    // Past midnight it stays on the show and sells it.
    now_ = at(Today, QStringLiteral("0:30"));
    // At 0:30 the show is still selling, so the tick says nothing and keeps the old date.
    QVERIFY(!counter->tick().line);
    QCOMPARE(counter->date(), Today.addDays(-1));
    QCOMPARE(counter->askSale().kind, Kind::Ask);
    const CounterOutcome sold = counter->sell();
    QCOMPARE(sold.kind, Kind::Done);
    // The ticket carries the show's date, not the date of the sale.
    QCOMPARE(QueryValue(QStringLiteral("select showdt from bookinghdr where ticketno=?"),
                        {sold.ticketNo})
                 .toDate(),
             Today.addDays(-1));

    // A question answered No holds nothing back.
    now_ = at(Today, QStringLiteral("0:45"));
    // Asked and then declined; the next tick still moves to the new day, so an open question that
    // was answered No does not keep the old day.
    QCOMPARE(counter->click(gold('G', 3)).kind, Kind::Done);
    QCOMPARE(counter->askSale().kind, Kind::Ask);
    counter->declineSale();

    // Once its selling time is over, the new day's shows are offered.
    now_ = at(Today, QStringLiteral("1:00"));
    // As the EVENING show at 19:00 stops selling at 21:00, the NIGHT show at 23:00 stops at 1:00,
    // so this tick lists the new day.
    const CounterOutcome day = counter->tick();
    QCOMPARE(day.line.value_or(QString()),
             QStringLiteral("A new day: the shows of %1 are listed.").arg(FormatDate(Today)));
    QCOMPARE(counter->date(), Today);
    // The new day's list has five shows, none of them chosen until the cashier picks one.
    QCOMPARE(counter->shows().size(), 5);
    QCOMPARE(counter->currentShow(), nullptr);
    QVERIFY(counter->chooseShow(Evening).kind == Kind::Done);
    // Today's EVENING map has ticket 1's seats, which shows that the new day's bookings were read.
    QCOMPARE(counter->cells()[gold('E', 5)].picture, SeatPicture::Booked);
    // The day change is told once; the next tick is silent.
    QVERIFY(!counter->tick().line);

    // A screen opened on the old day with no show chosen moves on at midnight.
    now_ = at(Today.addDays(-1), QStringLiteral("23:59"));
    // Made on the stack and never given a show; its date after open is the clock's, Today - 1.
    Counter idle(F::Hall, [this] { return now_; });
    QCOMPARE(idle.open().kind, Kind::Done);
    now_ = at(Today, QStringLiteral("0:00"));
    // With no show to stay on, the counter moves at 0:00 itself rather than waiting for a selling
    // time to end.
    QVERIFY(idle.tick().line);
    QCOMPARE(idle.date(), Today);
}

void TestCounter::answerComesLater_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("answered");
    QTest::addColumn<bool>("sold");
    // Both rows sell two GOLD seats; only the clock at the answer differs.
    QTest::newRow("sold at the time of the answer") << "9:00"
                                                    << "9:07" << true;
    // Asked at 20:55, answered at 21:01: the selling time is checked against the answer's time,
    // which is after 21:00.
    QTest::newRow("selling ended meanwhile") << "20:55"
                                             << "21:01" << false;
}

void TestCounter::answerComesLater()
{
    QFETCH(QString, asked);
    QFETCH(QString, answered);
    QFETCH(bool, sold);
    now_ = at(Today, asked);
    std::unique_ptr<Counter> counter = openOn(Evening);
    QVERIFY(counter);
    counter->click(gold('G', 1));
    counter->click(gold('G', 2));
    // Two GOLD seats at 125 each give 250.
    QCOMPARE(counter->askSale().box, QStringLiteral("Book Seat(s) = 2\nAmount = 250"));
    // Meanwhile G3 joins the selection: the answer sells what was asked.
    counter->click(gold('G', 3));
    // The answer comes at its own time, after the question.
    now_ = at(Today, answered);
    const qint64 before =
        QueryValue(QStringLiteral("select count(*) from bookinghdr")).toLongLong();
    const CounterOutcome outcome = counter->sell();
    if (!sold) {
        QCOMPARE(outcome.kind, Kind::Refused);
        QCOMPARE(outcome.box, QStringLiteral("Selling for the EVENING show of %1 ended at 21:00: "
                                             "nothing was sold.")
                                  .arg(FormatDate(Today)));
        // A refused sale writes no ticket header.
        QCOMPARE(QueryValue(QStringLiteral("select count(*) from bookinghdr")).toLongLong(),
                 before);
        return;
    }
    QCOMPARE(outcome.kind, Kind::Done);
    QCOMPARE(TestDb::rows(QStringLiteral("select noofseats,total from bookinghdr where ticketno=%1")
                              .arg(outcome.ticketNo)),
             QStringList{"2|250"});
    // The sale is stamped with the answer's time, not the question's.
    QCOMPARE(
        Dialect::readTimestamp(QueryValue(
            QStringLiteral("select soldat from bookinghdr where ticketno=?"), {outcome.ticketNo})),
        now_);
}

void TestCounter::cancellationShowsWhatItCancels_data()
{
    QTest::addColumn<qint64>("ticket");
    QTest::addColumn<QString>("paid"); // how the ticket was paid
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("line");
    const QString day = FormatDate(Today);
    // The refund goes back the way the ticket was paid, and the cashier is
    // told which.
    QTest::newRow("a counter ticket")
        << qint64(1) << "CASH"
        << "Cancel Ticket No 1?\nSCREEN 1, THE LONG QUEUE\nEVENING 19:00 on " + day +
               "\nGOLD E5, E6, E7\nRefund: 375, paid by Cash"
        << "Ticket No 1 cancelled. Refund 375 in cash.";
    QTest::newRow("a ticket paid by card")
        << qint64(1) << "CARD"
        << "Cancel Ticket No 1?\nSCREEN 1, THE LONG QUEUE\nEVENING 19:00 on " + day +
               "\nGOLD E5, E6, E7\nRefund: 375, paid by Card"
        << "Ticket No 1 cancelled. Refund 375 to the card it was paid with.";
    // Given away: nothing goes back.
    QTest::newRow("a complimentary ticket")
        << qint64(70) << "CASH"
        << "Cancel Ticket No 70?\nSCREEN 1, THE LONG QUEUE\nEVENING 19:00 on " + day +
               "\nBALCONY J1, J2\nRefund: 0"
        << "Ticket No 70 cancelled. Nothing to refund.";
    // Any counter cancels any hall's ticket: the question and the line name the hall.
    QTest::newRow("a ticket of another hall, paid otherwise")
        << qint64(71) << "OTHER"
        << "Cancel Ticket No 71?\nSCREEN 2, SECOND FEATURE\nEVENING 19:00 on " + day +
               "\nSTALLS A1, A2\nRefund: 110, paid by Other"
        << "Ticket No 71 of SCREEN 2 cancelled. Refund 110 the way it was paid (not in cash).";
}

void TestCounter::cancellationShowsWhatItCancels()
{
    QFETCH(qint64, ticket);
    QFETCH(QString, paid);
    QFETCH(QString, question);
    QFETCH(QString, line);
    // A complimentary ticket: its 360 is not refunded (see "Refund: 0").
    QVERIFY(AddTicket(70, QStringLiteral("COMPLIMENT"), F::Balcony, Today, Evening,
                      QStringLiteral("J1 J2"), 360));
    // A ticket on the other hall, of class 4, for the cancellation to name that hall.
    QVERIFY(AddTicket(71, QStringLiteral("ONLINE"), 4, Today, Evening, QStringLiteral("A1 A2"), 110,
                      F::OtherHall));
    QVERIFY(ExecuteSql(QStringLiteral("update bookinghdr set payment='?' where ticketno=?"),
                       {paid, ticket}));
    std::unique_ptr<Counter> counter = openOn(Evening);
    QVERIFY(counter);
    QCOMPARE(counter->click(gold('G', 1)).kind, Kind::Done);
    // Asked on the counter's own show while G1 is selected, to show the question keeps the
    // selection.
    const CounterOutcome asked = counter->askCancel(ticket);
    QCOMPARE(asked.kind, Kind::Ask);
    QCOMPARE(asked.box, question);
    // Nothing is cancelled before the answer, which comes at its own time.
    QVERIFY(QueryValue(QStringLiteral("select status from bookinghdr where ticketno=?"), {ticket})
                .toString() != QLatin1String("CANCEL"));
    now_ = at(Today, QStringLiteral("19:00"));
    // The start hour, 19:00, is already too late; one minute before, at 18:59, is still allowed.
    QCOMPARE(counter->cancelTicket(ticket).box, QStringLiteral("Ticket time has expired!"));
    now_ = at(Today, QStringLiteral("18:59"));
    const CounterOutcome cancelled = counter->cancelTicket(ticket);
    QCOMPARE(cancelled.kind, Kind::Done);
    QCOMPARE(cancelled.line.value_or(QString()), line);
    // The box says the same as the line, the hall left out.
    QCOMPARE(cancelled.box, QStringLiteral("Ticket No %1 cancelled.\n").arg(ticket) +
                                line.section(QLatin1String("cancelled. "), 1));
    // Cancelling leaves the cashier's selection as it was.
    QCOMPARE(counter->selection().cells(), goldCells({"G1"}));
    // A second try is refused, as is an unknown ticket number.
    QCOMPARE(counter->askCancel(ticket).box,
             QStringLiteral("Ticket No %1 is already cancelled!").arg(ticket));
    QCOMPARE(counter->askCancel(999).box, QStringLiteral("Invalid ticket no!"));
}

void TestCounter::paymentIsKeptForTheSession()
{
    // Cash until the cashier chooses another way; then that way, on every
    // booking screen, until the session ends.
    std::unique_ptr<Counter> counter = openOn(Evening);
    QVERIFY(counter);
    counter->click(gold('G', 1));
    CounterOutcome asked = counter->askSale();
    // The last choice, No, is the escape answer; Cash is the default until another is chosen.
    QCOMPARE(asked.choices, (QStringList{"&Cash", "C&ard", "&Other", "&No"}));
    QCOMPARE(asked.defaultChoice, int(Payment::Cash));
    QCOMPARE(asked.escapeChoice, Counter::NoSale);
    // Chosen before sell, and remembered beyond this counter.
    counter->choosePayment(Payment::Card);
    const CounterOutcome card = counter->sell();
    QCOMPARE(card.kind, Kind::Done);

    // A second counter in the same session starts from Card.
    std::unique_ptr<Counter> another = openOn(Evening);
    QVERIFY(another);
    another->click(gold('G', 2));
    QCOMPARE(another->askSale().defaultChoice, int(Payment::Card));
    const CounterOutcome sameWay = another->sell();
    QCOMPARE(sameWay.kind, Kind::Done);
    QCOMPARE(TestDb::rows(QStringLiteral("select payment from bookinghdr where ticketno in "
                                         "(%1,%2) order by ticketno")
                              .arg(card.ticketNo)
                              .arg(sameWay.ticketNo)),
             (QStringList{"CARD", "CARD"}));

    // A new session, even for the same user, goes back to Cash.
    SetCurrentSession({QStringLiteral("JOHN")}); // logged in again
    another->click(gold('G', 3));
    QCOMPARE(another->askSale().defaultChoice, int(Payment::Cash));
}

void TestCounter::cancellationRefused_data()
{
    // Ticket 72, GOLD G9, of the show `show` on the day `day` days from today.
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("show");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("before");    // a change before the question
    QTest::addColumn<QString>("meanwhile"); // a change while the question is open
    QTest::addColumn<QString>("box");
    const QString expired = QStringLiteral("Ticket time has expired!");
    // The refusal when the show's row has left the run, removed by the statement below.
    const QString gone =
        QStringLiteral("The show of ticket No 72 is no longer in its run: it cannot be cancelled!");
    // Deletes the EVENING show (movid 1, showid 4) from the run.
    const QString leaves = QStringLiteral("delete from moviedetail where movid=1 and showid=4");
    // A show of yesterday is past at any hour.
    QTest::newRow("yesterday's show") << -1 << Evening << "9:00"
                                      << ""
                                      << "" << expired;
    QTest::newRow("its start hour has come") << 0 << Evening << "19:00"
                                             << ""
                                             << "" << expired;
    // Removed before the question: the question itself is refused.
    QTest::newRow("its show left the run") << 0 << Evening << "9:00" << leaves << "" << gone;
    // Removed after the question: the answer is refused.
    QTest::newRow("its show left the run meanwhile") << 0 << Evening << "9:00"
                                                     << "" << leaves << gone;
    // Only the status changes, so cancelledby stays empty, as checked below.
    QTest::newRow("cancelled at another counter meanwhile")
        << 0 << Evening << "9:00"
        << ""
        << "update bookinghdr set status='CANCEL' where ticketno=72"
        << "Ticket No 72 is already cancelled!";
}

void TestCounter::cancellationRefused()
{
    QFETCH(int, day);
    QFETCH(int, show);
    QFETCH(QString, now);
    QFETCH(QString, before);
    QFETCH(QString, meanwhile);
    QFETCH(QString, box);
    // Ticket 72, GOLD G9 at 125, on the row's day and show; the counter always opens on Today's
    // EVENING show.
    QVERIFY(AddTicket(72, QStringLiteral("ONLINE"), F::Gold, Today.addDays(day), show,
                      QStringLiteral("G9"), 125));
    std::unique_ptr<Counter> counter = openOn(Evening);
    QVERIFY(counter);
    QCOMPARE(counter->click(gold('G', 1)).kind, Kind::Done);
    // Set after openOn, so the counter opens at init's 9:00 whatever the row's time.
    now_ = at(Today, now);
    if (!before.isEmpty())
        QVERIFY(ExecuteSql(before));
    CounterOutcome outcome = counter->askCancel(72);
    // With a "meanwhile" change the question must first be asked, then the change made, then
    // answered.
    if (!meanwhile.isEmpty()) {
        QCOMPARE(outcome.kind, Kind::Ask);
        QVERIFY(ExecuteSql(meanwhile));
        outcome = counter->cancelTicket(72);
    }
    QCOMPARE(outcome.kind, Kind::Refused);
    QCOMPARE(outcome.box, box);
    // Refusals here come in a box only, never as a line.
    QVERIFY(!outcome.line);
    // Nothing else changes: neither the ticket nor the counter.
    QCOMPARE(TestDb::rows(QStringLiteral("select cancelledby from bookinghdr where ticketno=72")),
             QStringList{QString()});
    QCOMPARE(counter->selection().cells(), goldCells({"G1"}));
}

void TestCounter::reservationOnTheMap()
{
    QVERIFY(AddTicket(102, QStringLiteral("RESERVE"), F::Gold, Today, Evening,
                      QStringLiteral("G10 G11"), 0, 1, QStringLiteral("TOM"),
                      QStringLiteral("555-0100")));
    std::unique_ptr<Counter> counter = openOn(Evening);
    QVERIFY(counter);
    QCOMPARE(counter->click(gold('G', 1)).kind, Kind::Done);

    // H11 is a seat of the fixture's reservation 101, so the click asks a question instead of
    // selecting the seat.
    CounterOutcome asked = counter->click(gold('H', 11));
    QCOMPARE(asked.kind, Kind::Ask);
    QCOMPARE(asked.box,
             QStringLiteral("This seat is reserved for MARY SMITH (555-0142) \n He has 2 "
                            "seats reserved!\n Sell its seats (GOLD H10, H11, amount "
                            "250), cancel the reservation, or leave it?"));
    // Sell, cancel, or leave.
    QCOMPARE(asked.choices.size(), 3);
    // Left alone: nothing changes, the selection stays.
    QCOMPARE(counter->answerReservation(Counter::LeaveReservation).kind, Kind::Done);
    QCOMPARE(counter->cells()[gold('H', 10)].picture, SeatPicture::Reserved);

    // Picked up: asked as a sale, paid the way chosen, sold as a ticket of
    // the cashier, Booked on the map and in the figures.
    counter->click(gold('H', 10));
    // Picking up is asked like a sale, with the sale's payment choices and the reservation's
    // number.
    const CounterOutcome pickUp = counter->askPickUp();
    QCOMPARE(pickUp.kind, Kind::Ask);
    QCOMPARE(pickUp.box, QStringLiteral("Reservation 101: Book Seat(s) = 2\nAmount = 250"));
    QCOMPARE(pickUp.choices, Counter::PaymentChoices());
    // The chosen way of paying is written on the ticket below as "OTHER".
    counter->choosePayment(Payment::Other);
    const CounterOutcome picked = counter->answerReservation(Counter::SellReservation);
    QCOMPARE(picked.kind, Kind::Done);
    QCOMPARE(TestDb::rows(QStringLiteral("select payment from bookinghdr where ticketno=%1")
                              .arg(picked.ticketNo)),
             QStringList{"OTHER"});
    QCOMPARE(
        picked.line.value_or(QString()),
        QStringLiteral("Ticket No %1 booked: reservation 101 picked up.").arg(picked.ticketNo));
    for (int cell : goldCells({"H10", "H11"})) {
        QCOMPARE(counter->cells()[cell].picture, SeatPicture::Booked);
        // Crossed marks the seats that were picked up from a reservation, besides being Booked.
        QVERIFY(counter->cells()[cell].crossed);
    }
    // GOLD's booked count goes from ticket 1's 3 to 5 with H10 and H11.
    QCOMPARE(counter->figures().classes.at(1).booked, 5);
    QCOMPARE(counter->selection().cells(), goldCells({"G1"}));
    // The picked-up ticket is the counter's last ticket, as a sale's would be.
    QCOMPARE(counter->lastTicket(), picked.ticketNo);

    // Cancelled: its seats are free again, the selection stays.
    counter->click(gold('G', 10));
    const CounterOutcome cancelled = counter->answerReservation(Counter::CancelReservation);
    QCOMPARE(cancelled.line.value_or(QString()), QStringLiteral("Reservation 102 cancelled."));
    // Blank is the picture of a free seat.
    QCOMPARE(counter->cells()[gold('G', 10)].picture, SeatPicture::Blank);
    QCOMPARE(counter->selection().cells(), goldCells({"G1"}));
    QVERIFY(messenger_.shown.isEmpty());
}

void TestCounter::reservationChangedOrIncomplete_data()
{
    // The fixture's reservation 101 (GOLD H10, H11, for MARY SMITH), clicked at H10.
    QTest::addColumn<QString>("before");    // a change after the map was read, before the click
    // -1 means the click is refused at once and asks nothing.
    QTest::addColumn<int>("choice");        // the answer to the question, -1: none is asked
    QTest::addColumn<QString>("meanwhile"); // a change while the question is open
    QTest::addColumn<QString>("box");       // what the cashier is told
    QTest::addColumn<QString>("h10");       // the seat on the map afterwards
    QTest::addColumn<QString>("h12");
    QTest::addColumn<QString>("reservation"); // its status afterwards
    const QString cancelledByPhone =
        QStringLiteral("update telebookhdr set status='CANCEL' where ticketno=101");
    const QString seatAdded =
        QStringLiteral("insert into telebookdtl (ticketno,row,seatno) values (101,'H',12)");
    // The map still shows it reserved; the telephone program cancelled it.
    QTest::newRow("not found") << cancelledByPhone << -1 << ""
                               << "No telephone reservation of this seat was found for this show!"
                               << "free"
                               << "free"
                               << "CANCEL";
    // Without the caller the question names the reservation number instead of a person.
    QTest::newRow("no caller") << "delete from callerinfo where ticketid=101"
                               << int(Counter::LeaveReservation) << ""
                               << "This seat is reserved on reservation 101, but its caller is not "
                                  "recorded!\n Sell its seats (GOLD H10, H11, amount 250), cancel "
                                  "the reservation, or leave it?"
                               << "reserved"
                               << "free"
                               << "RESERVE";
    QTest::newRow("cancelled by telephone, then Cancel")
        << "" << int(Counter::CancelReservation) << cancelledByPhone
        << "The reservation was changed meanwhile; nothing was cancelled."
        << "free"
        << "free"
        << "CANCEL";
    // H12 added while the question is open: the reservation no longer matches what was asked, so
    // nothing is sold. The re-read then shows H12 reserved too.
    QTest::newRow("a seat added, then Sell")
        << "" << int(Counter::SellReservation) << seatAdded
        << "The reservation was changed meanwhile: nothing was sold."
        << "reserved"
        << "reserved"
        << "RESERVE";
    QTest::newRow("cancelled by telephone, then Sell")
        << "" << int(Counter::SellReservation) << cancelledByPhone
        << "The reservation was changed meanwhile: nothing was sold."
        << "free"
        << "free"
        << "CANCEL";
}

void TestCounter::reservationChangedOrIncomplete()
{
    QFETCH(QString, before);
    QFETCH(int, choice);
    QFETCH(QString, meanwhile);
    QFETCH(QString, box);
    QFETCH(QString, h10);
    QFETCH(QString, h12);
    QFETCH(QString, reservation);
    std::unique_ptr<Counter> counter = openOn(Evening);
    QVERIFY(counter);
    QCOMPARE(counter->click(gold('G', 1)).kind, Kind::Done);
    if (!before.isEmpty())
        QVERIFY(ExecuteSql(before));
    // Counted after the "before" change and before the click; any sale would raise it.
    const qint64 tickets =
        QueryValue(QStringLiteral("select count(*) from bookinghdr")).toLongLong();

    // H10 is a seat of reservation 101.
    CounterOutcome outcome = counter->click(gold('H', 10));
    if (choice >= 0) {
        QCOMPARE(outcome.kind, Kind::Ask);
        QCOMPARE(outcome.choices.size(), 3);
        if (!meanwhile.isEmpty())
            QVERIFY(ExecuteSql(meanwhile));
        // Leave changes nothing, so this row checks the question and then a Done answer.
        if (choice == Counter::LeaveReservation) {
            // The question itself is what this row is about.
            QCOMPARE(outcome.box, box);
            outcome = counter->answerReservation(choice);
            QCOMPARE(outcome.kind, Kind::Done);
        } else {
            // Sell and Cancel are refused because the reservation changed after the question.
            outcome = counter->answerReservation(choice);
            QCOMPARE(outcome.kind, Kind::Refused);
            QCOMPARE(outcome.box, box);
        }
    } else {
        QCOMPARE(outcome.kind, Kind::Refused);
        QCOMPARE(outcome.box, box);
        // The title of the not-found refusal.
        QCOMPARE(outcome.title, QStringLiteral("CANCEL"));
    }
    // The map is read again and shows what the reservation is now; nothing
    // is sold, and the cashier's own selection stays.
    QCOMPARE(SeatPictureName(counter->cells()[gold('H', 10)].picture), h10);
    QCOMPARE(SeatPictureName(counter->cells()[gold('H', 12)].picture), h12);
    QCOMPARE(
        QueryValue(QStringLiteral("select status from telebookhdr where ticketno=101")).toString(),
        reservation);
    // No ticket was written in any row.
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from bookinghdr")).toLongLong(), tickets);
    QCOMPARE(counter->selection().cells(), goldCells({"G1"}));
    // Refusals come back in the outcome; nothing is shown through the messenger.
    QVERIFY(messenger_.shown.isEmpty());
}

// Runs with a QCoreApplication only: the counter is tested without a window.
QTEST_GUILESS_MAIN(TestCounter)
#include "tst_counter.moc"
