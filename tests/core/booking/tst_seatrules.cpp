// The booking rules that need no database: the show list, the ticket time
// check, the seat count, composing the map and its figures, the selection.
#include "core/booking/BookingWatcher.h"
#include "core/booking/Sale.h"
#include "core/booking/SeatMap.h"
#include "core/booking/Selection.h"

#include <QTest>

using namespace tiravo;

namespace {

// Joins a date and a time written as "H:mm"; the single-letter hour accepts "1:10" as well as
// "16:59".
QDateTime at(const QDate& day, const char* time)
{
    return QDateTime(day, QTime::fromString(QString::fromLatin1(time), QStringLiteral("H:mm")));
}

// A fixed day, so no case depends on the real clock; every date and time below is built from it.
const QDate Today(2026, 12, 13);

// Two classes of a hall, as a plan: GOLD (charge 100, tax 20, surcharge 5)
// seats A1-A5 in cells 0-4 and B1-B5 in cells 50-54; SILVER seats A1-A3 in
// cells 10-12 (the same row letter and numbers as GOLD's), and C1-C2 in 100-101.
HallPlan twoClassPlan()
{
    HallPlan plan;
    plan.hallId = 1;
    // Each class is id, name, color, charge, tax and surcharge; SILVER charges 60 with tax 10 and
    // surcharge 2.
    plan.classes = {{1, QStringLiteral("GOLD"), 0x0000ff, 100, 20, 5},
                    {2, QStringLiteral("SILVER"), 0x00ff00, 60, 10, 2}};
    // Each seat is cell, class id, row letter and number.
    for (int i = 0; i < 5; ++i)
        plan.seats.append({i, 1, QStringLiteral("A"), i + 1});
    for (int i = 0; i < 3; ++i)
        plan.seats.append({10 + i, 2, QStringLiteral("A"), i + 1});
    for (int i = 0; i < 5; ++i)
        plan.seats.append({50 + i, 1, QStringLiteral("B"), i + 1});
    for (int i = 0; i < 2; ++i)
        plan.seats.append({100 + i, 2, QStringLiteral("C"), i + 1});
    // After the sort the seats run in cell order: GOLD A1-A5, SILVER A1-A3, GOLD B1-B5, SILVER
    // C1-C2; cells 5-9 and 13-49 hold no seat, and cell 20 is checked as empty below.
    std::sort(plan.seats.begin(), plan.seats.end(),
              [](const SeatInfo& a, const SeatInfo& b) { return a.cell < b.cell; });
    plan.rowCount = 3;
    // index() is called once the seats are sorted and rowCount is set; no seat is added after it.
    plan.index();
    return plan;
}

// Builds one row of a show's bookings: a ticket number, its status and the seat by class, row
// letter and number; telephone marks rows from the telephone side, such as RESERVE and HOLD here.
BookedSeat booked(qint64 ticket, const char* status, qint64 classId, const char* row, int number,
                  bool telephone = false)
{
    BookedSeat seat;
    seat.telephone = telephone;
    seat.ticketNo = ticket;
    seat.status = QString::fromLatin1(status);
    seat.seat = {classId, QString::fromLatin1(row), number};
    return seat;
}

} // namespace

class TestSeatRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void showList_data();
    void showList();
    void checkTime_data();
    void checkTime();
    void leadingNumber_data();
    void leadingNumber();
    void marksFollowStatusAndClass_data();
    void marksFollowStatusAndClass();
    void figuresCountOnlineTickets();
    void clickSelectsOneClass();
    void typedCount_data();
    void typedCount();
    void bestAvailable_data();
    void bestAvailable();
    void fare();
    void reapplyDropsSeatsSoldMeanwhile();
    void seatOwner_data();
    void seatOwner();
    void notificationPayload_data();
    void notificationPayload();
    void longShowNameStaysWithinTheLimit();
};

void TestSeatRules::showList_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QStringList>("listed");
    const QDate tomorrow = Today.addDays(1);
    // A future date lists every show whatever the time of day.
    QTest::newRow("tomorrow lists all, late at night")
        << tomorrow << at(Today, "23:30") << QStringList{"MORNING", "MATINEE", "NIGHT"};
    // Per these rows, the bound is the clock's hour less two and a show stays while its start hour
    // is at least that: at 16:59 the bound is 14 and MATINEE stays, at 17:00 it is 15 and only
    // NIGHT remains; at 23:59 it is 21, just keeping NIGHT.
    QTest::newRow("16:59 keeps the 14:30 show")
        << Today << at(Today, "16:59") << QStringList{"MATINEE", "NIGHT"};
    QTest::newRow("17:00 drops it") << Today << at(Today, "17:00") << QStringList{"NIGHT"};
    // At 1:10 the bound is -1, so all three shows are listed, MORNING included.
    QTest::newRow("just after midnight the bound is -1")
        << Today << at(Today, "1:10") << QStringList{"MORNING", "MATINEE", "NIGHT"};
    // A past date is filtered by today's clock as today is: at 12:00 the bound of 10 drops MORNING
    // at 9:30.
    QTest::newRow("an earlier date follows the clock")
        << Today.addDays(-1) << at(Today, "12:00") << QStringList{"MATINEE", "NIGHT"};
    QTest::newRow("23:59 still lists a 21:00 show")
        << Today << at(Today, "23:59") << QStringList{"NIGHT"};
}

void TestSeatRules::showList()
{
    QFETCH(QDate, date);
    QFETCH(QDateTime, now);
    QFETCH(QStringList, listed);
    const QList<ShowOfDay> shows = {{1, QStringLiteral("MORNING"), QTime(9, 30)},
                                    {3, QStringLiteral("MATINEE"), QTime(14, 30)},
                                    {5, QStringLiteral("NIGHT"), QTime(21, 0)}};
    QStringList names;
    // Only the names are compared, as a list, so the returned shows must also keep the input
    // order.
    for (const ShowOfDay& show : ShowsToList(shows, date, now))
        names.append(show.showName);
    QCOMPARE(names, listed);
}

void TestSeatRules::checkTime_data()
{
    QTest::addColumn<int>("startHour");
    QTest::addColumn<QDate>("showDate");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("book");
    QTest::newRow("yesterday") << 14 << Today.addDays(-1) << at(Today, "9:00") << false << false;
    // Cancelling is allowed only before the start hour of today's show or on a later day; booking
    // stays open until two hours after the start hour, so a 14 o'clock show sells at 14:00 but not
    // at 16:00.
    QTest::newRow("today 13:59 for 14:30") << 14 << Today << at(Today, "13:59") << true << true;
    QTest::newRow("today at the start hour") << 14 << Today << at(Today, "14:00") << false << true;
    QTest::newRow("two hours after") << 14 << Today << at(Today, "16:00") << false << false;
    // Only the hour is passed, so the 22:30 of the row's name enters as 22, as 14:30 enters as 14
    // above.
    QTest::newRow("22:30 seen from 10:00") << 22 << Today << at(Today, "10:00") << true << true;
    QTest::newRow("tomorrow, late") << 9 << Today.addDays(1) << at(Today, "23:59") << true << true;
    // A late show is sold on past midnight, until two hours after its start.
    QTest::newRow("23:00 show at 0:30")
        << 23 << Today.addDays(-1) << at(Today, "0:30") << false << true;
    // 23 plus two hours is 1:00 on the next day, so 0:30 still sells and 1:00 does not; a 21:00
    // show closed at 23:00, before 0:10.
    QTest::newRow("23:00 show at 1:00")
        << 23 << Today.addDays(-1) << at(Today, "1:00") << false << false;
    QTest::newRow("21:00 show at 0:10")
        << 21 << Today.addDays(-1) << at(Today, "0:10") << false << false;
}

void TestSeatRules::checkTime()
{
    QFETCH(int, startHour);
    QFETCH(QDate, showDate);
    QFETCH(QDateTime, now);
    QFETCH(bool, cancel);
    QFETCH(bool, book);
    const TimeCheck check = CheckTime(startHour, showDate, now);
    QCOMPARE(check.cancelAllowed, cancel);
    QCOMPARE(check.bookingAllowed, book);
}

void TestSeatRules::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    // LeadingNumber reads a sign, digits and a decimal point from the front and stops at the first
    // other character: "12abc" gives 12, ".5" gives 0.5, and text with no digit, such as "-" or
    // "abc", gives 0.
    QTest::newRow("whole") << "3" << 3.0;
    QTest::newRow("fraction") << "2.7" << 2.7;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("negative") << "-2" << -2.0;
    QTest::newRow("plus sign") << "+4" << 4.0;
    QTest::newRow("digits then letters") << "12abc" << 12.0;
    QTest::newRow("point first") << ".5" << 0.5;
    QTest::newRow("sign alone") << "-" << 0.0;
    // Only ASCII digits count, so this digit reads as no number at all.
    QTest::newRow("other digits") << QString::fromUtf8("\u0663") << 0.0; // Arabic-Indic three
}

void TestSeatRules::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    // QCOMPARE on doubles compares fuzzily, so 2.7 need not match bit for bit.
    QCOMPARE(LeadingNumber(text), number);
}

void TestSeatRules::marksFollowStatusAndClass_data()
{
    QTest::addColumn<QList<BookedSeat>>("rows");
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("picture");
    QTest::addColumn<bool>("crossed");
    // Wraps a single booked row in a list; the telephone flag keeps its default of false.
    auto row = [](auto... a) {
        return QList<BookedSeat>{booked(a...)};
    };
    // Cell 51 is GOLD B2, the seat every row books; a status that takes the seat crosses it, while
    // CANCEL and unknown statuses leave it blank.
    QTest::newRow("ONLINE") << row(1, "ONLINE", 1, "B", 2) << 51 << int(SeatPicture::Booked)
                            << true;
    QTest::newRow("TELE") << row(1, "TELE", 1, "B", 2) << 51 << int(SeatPicture::Telephone) << true;
    QTest::newRow("COMPLIMENT") << row(1, "COMPLIMENT", 1, "B", 2) << 51
                                << int(SeatPicture::Complimentary) << true;
    QTest::newRow("RESERVE by telephone")
        << QList<BookedSeat>{booked(9, "RESERVE", 1, "B", 2, true)} << 51
        << int(SeatPicture::Reserved) << true;
    QTest::newRow("CANCEL") << row(1, "CANCEL", 1, "B", 2) << 51 << int(SeatPicture::Blank)
                            << false;
    QTest::newRow("other status changes nothing")
        << row(1, "WAITING", 1, "B", 2) << 51 << int(SeatPicture::Blank) << false;
    // Rows apply in order, so a later ONLINE for the same seat overrides an earlier CANCEL.
    QTest::newRow("cancelled, then sold again")
        << QList<BookedSeat>{booked(1, "CANCEL", 1, "B", 2), booked(2, "ONLINE", 1, "B", 2)} << 51
        << int(SeatPicture::Booked) << true;
    // A reservation picked up: its telephone rows come after the ticket's.
    QTest::newRow("sold, then a telephone CANCEL of the seat")
        << QList<BookedSeat>{booked(1, "ONLINE", 1, "B", 2), booked(9, "CANCEL", 1, "B", 2, true)}
        << 51 << int(SeatPicture::Booked) << true;
    // A HOLD from the web page shows Held and is crossed like a sale.
    QTest::newRow("held on the web page") << QList<BookedSeat>{booked(5, "HOLD", 1, "B", 2, true)}
                                          << 51 << int(SeatPicture::Held) << true;
    // SILVER A1 shares row letter and number with GOLD A1: only its own seat.
    QTest::newRow("own class marked")
        << row(1, "ONLINE", 2, "A", 1) << 10 << int(SeatPicture::Booked) << true;
    // GOLD A1 at cell 0 has the same row and number as SILVER A1 at cell 10; the class id keeps
    // the booking off it.
    QTest::newRow("other class's equal seat untouched")
        << row(1, "ONLINE", 2, "A", 1) << 0 << int(SeatPicture::Blank) << false;
    // SILVER has no A9, so the row marks nothing; cell 12, SILVER A3, stays blank.
    QTest::newRow("no such seat") << row(1, "ONLINE", 2, "A", 9) << 12 << int(SeatPicture::Blank)
                                  << false;
}

void TestSeatRules::marksFollowStatusAndClass()
{
    QFETCH(QList<BookedSeat>, rows);
    QFETCH(int, cell);
    QFETCH(int, picture);
    QFETCH(bool, crossed);
    const HallPlan plan = twoClassPlan();
    SeatCells cells;
    LayPlan(plan, cells);
    // LayPlan alone already sets the map's shape: three rows, cell 20 empty, cell 11 SILVER A2
    // with its number and SILVER's color.
    QCOMPARE(cells.rowCount(), 3);
    QCOMPARE(cells[20].picture, SeatPicture::NoSeat);
    QCOMPARE(cells[11].number, 2);
    QCOMPARE(cells[11].classColor, 0x00ff00);
    ShowBookings bookings;
    bookings.seats = rows;
    // MarkBookings works on the cells LayPlan has just laid, painting only the seats its rows
    // name.
    MarkBookings(plan, bookings, cells);
    QCOMPARE(int(cells[cell].picture), picture);
    QCOMPARE(cells[cell].crossed, crossed);
}

void TestSeatRules::figuresCountOnlineTickets()
{
    // A class of 150 seats with counter tickets of 3 and 4 seats at 330 and
    // 440; the telephone rows of the show change nothing.
    HallPlan plan;
    // SILVER gives only id, name and color, leaving its amounts at their defaults.
    plan.classes = {{7, QStringLiteral("GOLD"), 0, 100, 0, 10}, {8, QStringLiteral("SILVER"), 0}};
    // RowLetterOfCell and i % 50 + 1 give 50 seats per row, so GOLD fills cells 0-149 and SILVER
    // 150-299.
    for (int i = 0; i < 150; ++i)
        plan.seats.append({i, 7, RowLetterOfCell(i), i % 50 + 1});
    for (int i = 150; i < 300; ++i)
        plan.seats.append({i, 8, RowLetterOfCell(i), i % 50 + 1});
    plan.index();
    ShowBookings bookings;
    // The class's booked count and cash come from this sales entry, not from the seat rows: the
    // TELE row on A1 adds nothing.
    bookings.sales = {{7, 7, 770}};
    bookings.seats = {booked(3, "TELE", 7, "A", 1)};
    const SeatMapFigures figures = ComputeFigures(plan, bookings);
    QCOMPARE(figures.classes.size(), 2);
    QCOMPARE(QStringLiteral("%1/%2").arg(figures.classes[0].booked).arg(figures.classes[0].seats),
             QStringLiteral("7/150"));
    QCOMPARE(NumberText(figures.classes[0].cash), QStringLiteral("770"));
    QCOMPARE(figures.classes[1].booked, 0);
    QCOMPARE(figures.totalSeats, 300);
    QCOMPARE(figures.totalBooked, 7);
    // Vacant is the 300 seats less the 7 booked.
    QCOMPARE(figures.vacant, 293);
    QCOMPARE(figures.held, 0);
    // NumberText drops a zero fraction, as in 770, and keeps a real one, as in 157.5.
    QCOMPARE(NumberText(157.5), QStringLiteral("157.5"));
    // Seats held on the web page are counted apart, and sell nothing.
    bookings.seats += {booked(4, "HOLD", 7, "A", 2, true), booked(4, "HOLD", 7, "A", 3, true)};
    const SeatMapFigures held = ComputeFigures(plan, bookings);
    // Two HOLD rows count as held, while the booked total stays at the sales' 7.
    QCOMPARE(held.held, 2);
    QCOMPARE(held.totalBooked, 7);
}

void TestSeatRules::clickSelectsOneClass()
{
    const HallPlan plan = twoClassPlan();
    SeatCells cells;
    LayPlan(plan, cells);
    ShowBookings bookings;
    // GOLD A3 at cell 2 is sold and GOLD A4 at cell 3 is reserved by telephone.
    bookings.seats = {booked(1, "ONLINE", 1, "A", 3), booked(2, "RESERVE", 1, "A", 4, true)};
    MarkBookings(plan, bookings, cells);
    Selection selection;

    // The first click picks the class: cell 0 is GOLD A1, so the selection becomes class 1, and
    // cell 51, GOLD B2, may join it.
    QCOMPARE(selection.click(plan, cells, 0), Selection::Click::Selected);
    QCOMPARE(cells[0].picture, SeatPicture::Selected);
    QCOMPARE(selection.classId(), qint64(1));
    QCOMPARE(selection.click(plan, cells, 51), Selection::Click::Selected);
    // A free seat of another class is refused; the selection stays.
    QCOMPARE(selection.click(plan, cells, 10), Selection::Click::OtherClass);
    QCOMPARE(cells[10].picture, SeatPicture::Blank);
    QCOMPARE(selection.cells(), (QList<int>{0, 51}));
    // Taken seats and empty cells do nothing; a reserved one asks.
    QCOMPARE(selection.click(plan, cells, 2), Selection::Click::Ignored);
    // Cell 30 holds no seat.
    QCOMPARE(selection.click(plan, cells, 30), Selection::Click::Ignored);
    // Cell 3, the reservation, answers Reserved rather than being ignored like the sold seat.
    QCOMPARE(selection.click(plan, cells, 3), Selection::Click::Reserved);
    // Clicked again: back to Blank; the class stays for the fare.
    QCOMPARE(selection.click(plan, cells, 0), Selection::Click::Deselected);
    QCOMPARE(selection.click(plan, cells, 51), Selection::Click::Deselected);
    QCOMPARE(cells[51].picture, SeatPicture::Blank);
    QVERIFY(selection.isEmpty());
    // The class id outlives an empty selection, yet the next click on cell 10 switches it to
    // SILVER.
    QCOMPARE(selection.classId(), qint64(1));
    // With nothing selected, another class may start.
    QCOMPARE(selection.click(plan, cells, 10), Selection::Click::Selected);
    QCOMPARE(selection.classId(), qint64(2));
    // clear takes the cells so that it can put their pictures back to Blank.
    selection.clear(cells);
    QCOMPARE(cells[10].picture, SeatPicture::Blank);
    QVERIFY(selection.isEmpty());
}

void TestSeatRules::typedCount_data()
{
    QTest::addColumn<int>("clickFirst"); // a cell clicked and unclicked before; -1 none
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("selected");
    // GOLD has 8 free seats (A3 and A4 are taken), SILVER 5. Three GOLD seats
    // side by side are free in row B only.
    QTest::newRow("first free seat's class") << -1 << "3" << QList<int>{50, 51, 52};
    // The count is rounded up, so 2.7 asks for three seats, which again need row B.
    QTest::newRow("2.7 takes three") << -1 << "2.7" << QList<int>{50, 51, 52};
    // Zero, a negative count and text read as 0 all select nothing and return 0.
    QTest::newRow("zero") << -1 << "0" << QList<int>{};
    QTest::newRow("negative") << -1 << "-3" << QList<int>{};
    QTest::newRow("letters") << -1 << "abc" << QList<int>{};
    // Cells 10 and then 11 were clicked, so SILVER is the class and its three A seats are chosen,
    // replacing cell 11's selection.
    QTest::newRow("the class clicked last") << 10 << "3" << QList<int>{10, 11, 12};
    // SILVER has only five free seats, so asking for nine takes all five, in cell order, and
    // returns 5.
    QTest::newRow("fewer free than asked") << 100 << "9" << QList<int>{10, 11, 12, 100, 101};
}

void TestSeatRules::typedCount()
{
    QFETCH(int, clickFirst);
    QFETCH(QString, typed);
    QFETCH(QList<int>, selected);
    const HallPlan plan = twoClassPlan();
    SeatCells cells;
    LayPlan(plan, cells);
    ShowBookings bookings;
    bookings.seats = {booked(1, "ONLINE", 1, "A", 3), booked(2, "TELE", 1, "A", 4)};
    MarkBookings(plan, bookings, cells);
    Selection selection;
    if (clickFirst >= 0) {
        // The first two clicks leave the selection empty but its class set; the third selects the
        // next cell of that class.
        selection.click(plan, cells, clickFirst);
        selection.click(plan, cells, clickFirst);
        // A count replaces what was selected before.
        selection.click(plan, cells, clickFirst + 1);
    }
    // typeCount returns how many seats it chose, which must equal the expected list's length.
    QCOMPARE(selection.typeCount(plan, cells, LeadingNumber(typed)), int(selected.size()));
    QCOMPARE(selection.cells(), selected);
    int pictured = 0;
    // Scanning every cell proves no earlier click left a stale Selected picture, such as cell 11
    // before the count replaced it.
    for (int cell = 0; cell < cells.cellCount(); ++cell)
        pictured += cells[cell].picture == SeatPicture::Selected ? 1 : 0;
    QCOMPARE(pictured, int(selected.size()));
}

void TestSeatRules::bestAvailable_data()
{
    QTest::addColumn<QString>("taken"); // GOLD seats taken, "A2 A6"; "SILVER" takes all SILVER
    QTest::addColumn<int>(
        "clickFirst"); // a cell clicked and unclicked before the bookings; -1 none
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("selected");
    // Row A's first four seats fit four.
    QTest::newRow("a row with room") << "" << -1 << 4 << QList<int>{0, 1, 2, 3};
    // Cell 4 is empty, so row A has runs of four only; five seats need row B.
    QTest::newRow("the aisle is a gap") << "" << -1 << 5 << QList<int>{50, 51, 52, 53, 54};
    // A2 and A6, cells 1 and 6, leave row A no run of three, so row B's first three are chosen.
    QTest::newRow("taken seats split a row") << "A2 A6" << -1 << 3 << QList<int>{50, 51, 52};
    // With A2 taken, row A's first run of two is A3-A4 at cells 2 and 3; A1 alone is too short.
    QTest::newRow("the first row with room") << "A2 B5" << -1 << 2 << QList<int>{2, 3};
    // Cell 100 was clicked and unclicked, so the class is SILVER; with both its seats sold nothing
    // is chosen, and GOLD's free seats are not used instead.
    QTest::newRow("sold-out class") << "SILVER" << 100 << 2 << QList<int>{};
    // With B3 taken, row B has runs of two and five, row A two runs of four; none holds nine, so
    // the first nine free seats in cell order are chosen.
    QTest::newRow("no row has them: the first free")
        << "B3" << -1 << 9 << QList<int>{0, 1, 2, 3, 5, 6, 7, 8, 50};
}

void TestSeatRules::bestAvailable()
{
    QFETCH(QString, taken);
    QFETCH(int, clickFirst);
    QFETCH(int, count);
    QFETCH(QList<int>, selected);
    // GOLD: row A seats 1 to 4, an aisle, seats 5 to 8; row B seats 1 to 8
    // side by side. SILVER: C1 and C2.
    HallPlan plan;
    plan.classes = {{1, QStringLiteral("GOLD"), 0, 100, 20, 5}, {2, QStringLiteral("SILVER"), 0}};
    for (int i = 0; i < 8; ++i) {
        // Seats 1-4 go in cells 0-3 and seats 5-8 in cells 5-8, leaving cell 4 as the aisle.
        plan.seats.append({i < 4 ? i : i + 1, 1, QStringLiteral("A"), i + 1});
        plan.seats.append({50 + i, 1, QStringLiteral("B"), i + 1});
    }
    plan.seats.append({100, 2, QStringLiteral("C"), 1});
    plan.seats.append({101, 2, QStringLiteral("C"), 2});
    std::sort(plan.seats.begin(), plan.seats.end(),
              [](const SeatInfo& a, const SeatInfo& b) { return a.cell < b.cell; });
    plan.rowCount = 3;
    plan.index();
    SeatCells cells;
    LayPlan(plan, cells);
    Selection selection;
    // The clicks come before the map is laid anew, so only the selection's class carries over to
    // typeCount.
    if (clickFirst >= 0) {
        selection.click(plan, cells, clickFirst);
        selection.click(plan, cells, clickFirst);
    }
    // Marked anew, as a refresh does.
    LayPlan(plan, cells);
    ShowBookings bookings;
    // Each word is a GOLD seat given as row letter and number; the word SILVER books both C seats
    // under ticket 2.
    for (const QString& seat : taken.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (seat == QLatin1String("SILVER")) {
            bookings.seats.append(booked(2, "ONLINE", 2, "C", 1));
            bookings.seats.append(booked(2, "ONLINE", 2, "C", 2));
        } else {
            bookings.seats.append(
                booked(1, "ONLINE", 1, qPrintable(seat.left(1)), seat.mid(1).toInt()));
        }
    }
    MarkBookings(plan, bookings, cells);
    QCOMPARE(selection.typeCount(plan, cells, count), int(selected.size()));
    QCOMPARE(selection.cells(), selected);
}

void TestSeatRules::fare()
{
    const HallPlan plan = twoClassPlan();
    SeatCells cells;
    LayPlan(plan, cells);
    Selection selection;
    QCOMPARE(selection.fare(plan).total, 0.0); // nothing chosen: no amounts
    selection.click(plan, cells, 0);
    selection.click(plan, cells, 1);
    const Fare two = selection.fare(plan);
    // Two GOLD seats: twice the charge of 100, twice the tax of 20, twice the surcharge of 5, 250
    // in all.
    QCOMPARE(two.amount, 200.0);
    QCOMPARE(two.tax, 40.0);
    QCOMPARE(two.surcharge, 10.0);
    QCOMPARE(two.total, 250.0);
    selection.click(plan, cells, 2);
    // A third seat adds another 125, making 375.
    QCOMPARE(selection.fare(plan).total, 375.0);
}

void TestSeatRules::reapplyDropsSeatsSoldMeanwhile()
{
    const HallPlan plan = twoClassPlan();
    SeatCells cells;
    LayPlan(plan, cells);
    Selection selection;
    selection.click(plan, cells, 0);
    selection.click(plan, cells, 1);
    // The map is marked anew: another counter sold A2 of GOLD.
    LayPlan(plan, cells);
    ShowBookings bookings;
    bookings.seats = {booked(1, "ONLINE", 1, "A", 2)};
    MarkBookings(plan, bookings, cells);
    // reapply returns the cells it had to drop, here cell 1, now booked, and keeps the rest.
    QCOMPARE(selection.reapply(cells), QList<int>{1});
    QCOMPARE(selection.cells(), QList<int>{0});
    // The kept seat is painted Selected again over the freshly laid picture, while cell 1 keeps
    // the Booked picture from MarkBookings.
    QCOMPARE(cells[0].picture, SeatPicture::Selected);
    QCOMPARE(cells[1].picture, SeatPicture::Booked);
}

void TestSeatRules::seatOwner_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    // The number picks one row of the seat list below; the text then lists the seats of that
    // ticket, so ticket 8 as TELE names only B3 and as RESERVE only H10 and H11.
    QTest::newRow("counter ticket") << 0 << "Ticket No 7 (ONLINE), sold by JOHN: E5, E6, total 250";
    QTest::newRow("telephone ticket")
        << 2 << "Ticket No 8 (TELE), booked by the telephone program: B3, total 0";
    QTest::newRow("complimentary ticket")
        << 3 << "Ticket No 9 (COMPLIMENT), booked by the telephone program: J9, total 0";
    QTest::newRow("reservation with its caller")
        << 4 << "Reservation No 8 (RESERVE) for MARY SMITH, 555-0142: H10, H11";
    QTest::newRow("cancelled") << 6 << "Ticket No 10 (CANCEL), sold by MARY: F1, total 125";
    QTest::newRow("held on the web page") << 7 << "Held online until 18:05: G4, G5";
}

void TestSeatRules::seatOwner()
{
    QFETCH(int, row);
    QFETCH(QString, text);
    ShowBookings bookings;
    bookings.seats = {
        booked(7, "ONLINE", 1, "E", 5),         booked(7, "ONLINE", 1, "E", 6),
        booked(8, "TELE", 2, "B", 3),           booked(9, "COMPLIMENT", 3, "J", 9),
        booked(8, "RESERVE", 1, "H", 10, true), booked(8, "RESERVE", 1, "H", 11, true),
        booked(10, "CANCEL", 1, "F", 1),        booked(11, "HOLD", 1, "G", 4, true),
        booked(11, "HOLD", 1, "G", 5, true)};
    // Builds a counter ticket with its seat count, total and the name it was booked by.
    auto counter = [](int seats, double total, const char* by) {
        TicketInfo ticket;
        ticket.noOfSeats = seats;
        ticket.total = total;
        ticket.bookedBy = QString::fromLatin1(by);
        return ticket;
    };
    // Tickets 8 and 9 have no name here, and their texts say the telephone program booked them.
    bookings.counterTickets = {{7, counter(2, 250, "JOHN")},
                               {8, counter(1, 0, "")},
                               {9, counter(1, 0, "")},
                               {10, counter(1, 125, "MARY")}};
    // Ticket 8 here is the reservation read for the RESERVE rows, while counterTickets' ticket 8
    // serves the TELE row; ticket 11's last field is the hold's end, of which only the time
    // appears.
    bookings.telephoneTickets = {
        {8, {2, 0, {}, QStringLiteral("MARY SMITH"), QStringLiteral("555-0142"), {}}},
        {11, {0, 0, {}, {}, {}, QDateTime(QDate(2026, 1, 2), QTime(18, 5))}}};
    QCOMPARE(SeatOwnerText(bookings, row), text);
}

void TestSeatRules::notificationPayload_data()
{
    // A notification's text as the sale and the triggers write it, the show
    // it names, and whether a screen on hall 1's EVENING show of Today
    // renews its map. A text that names no hall concerns every screen.
    QTest::addColumn<QString>("payload");
    QTest::addColumn<qint64>("hall");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("show");
    QTest::addColumn<bool>("concerns");
    const QString day = Today.toString(Qt::ISODate);
    // A payload is hall, ISO date and show name joined by '|'; everything after the second '|' is
    // the name, bars included.
    QTest::newRow("the show on the screen")
        << "1|" + day + "|EVENING" << qint64(1) << Today << "EVENING" << true;
    // The name keeps its inner and trailing bars, so it no longer equals EVENING.
    QTest::newRow("a show name with |")
        << "1|" + day + "|LATE|NIGHT" << qint64(1) << Today << "LATE|NIGHT" << false;
    QTest::newRow("a show name ending in |")
        << "1|" + day + "|EVENING|" << qint64(1) << Today << "EVENING|" << false;
    QTest::newRow("another show") << "1|" + day + "|NIGHT" << qint64(1) << Today << "NIGHT"
                                  << false;
    QTest::newRow("another hall") << "2|" + day + "|EVENING" << qint64(2) << Today << "EVENING"
                                  << false;
    QTest::newRow("another date") << "1|" + Today.addDays(1).toString(Qt::ISODate) + "|EVENING"
                                  << qint64(1) << Today.addDays(1) << "EVENING" << false;
    // The telephone program may leave a booking without a date or a show.
    QTest::newRow("no date") << "1||EVENING" << qint64(1) << QDate() << "EVENING" << false;
    // An empty name likewise matches no show.
    QTest::newRow("no show name") << "1|" + day + "|" << qint64(1) << Today << "" << false;
    // Fewer than three fields leaves hall 0, no date and no name, which concerns every screen.
    QTest::newRow("malformed: empty") << "" << qint64(0) << QDate() << "" << true;
    QTest::newRow("malformed: one field") << "EVENING" << qint64(0) << QDate() << "" << true;
    QTest::newRow("malformed: no show") << "1|" + day << qint64(0) << QDate() << "" << true;
    // A hall that is not a number also gives hall 0, though the date and the name are still read.
    QTest::newRow("malformed: no hall number")
        << "x|" + day + "|EVENING" << qint64(0) << Today << "EVENING" << true;
}

void TestSeatRules::longShowNameStaysWithinTheLimit()
{
    // Two bytes each: the payload would pass the server's limit.
    const QString name(NotificationPayloadLimit / 2, QChar(0x00e9));
    // The name alone is as long as the limit in UTF-8 bytes, so the hall and date push it over
    // unless BookingPayload shortens it.
    const QString payload = BookingPayload({1, Today, 4, name});
    QVERIFY(payload.toUtf8().size() <= NotificationPayloadLimit);
    // The shortened payload must still concern hall 1's EVENING show of Today, so that screen
    // renews its map.
    QVERIFY(ConcernsShow(ShowOfPayload(payload), {1, Today, 4, QStringLiteral("EVENING")}));
    // One that fits keeps its name.
    const QString fits(NotificationPayloadLimit / 2 - 20, QChar(0x00e9));
    QCOMPARE(ShowOfPayload(BookingPayload({1, Today, 4, fits})).showName, fits);
}

void TestSeatRules::notificationPayload()
{
    QFETCH(QString, payload);
    QFETCH(qint64, hall);
    QFETCH(QDate, date);
    QFETCH(QString, show);
    QFETCH(bool, concerns);
    // ShowOfPayload fills the hall, the date and the name; each is checked against the row.
    const ShowKey read = ShowOfPayload(payload);
    QCOMPARE(read.hallId, hall);
    QCOMPARE(read.date, date);
    QCOMPARE(read.showName, show);
    // ConcernsShow compares with hall 1's EVENING show of Today; a hall of 0 counts for every
    // screen.
    QCOMPARE(ConcernsShow(read, {1, Today, 4, QStringLiteral("EVENING")}), concerns);
    // What the sale sends for a show comes back as that show.
    if (hall != 0 && date.isValid()) {
        QCOMPARE(BookingPayload(read), payload);
        const ShowKey again = ShowOfPayload(BookingPayload({hall, date, 4, show}));
        QCOMPARE(again.hallId, hall);
        QCOMPARE(again.date, date);
        QCOMPARE(again.showName, show);
    }
}

QTEST_GUILESS_MAIN(TestSeatRules)
#include "tst_seatrules.moc"
