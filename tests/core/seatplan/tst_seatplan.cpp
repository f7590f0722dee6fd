/*
 * Tests the seat designer's grid and the storing of a class's seats, where cells are numbered row
 * by row with 50 places to a row, from cell 0 in row A to cell 999 in row T. TestSeatGridRules
 * works on SeatCells alone: the cell-to-row arithmetic, single clicks and Shift-click ranges
 * through ClickCell, the numbering of each row from the left, and the text describing a cell.
 * TestSeatPlan runs once per database engine. Before every test, init opens a fresh database,
 * stores two halls, three classes and one seat, and logs in; cleanup closes the database
 * afterwards. Its tests save plans with SaveSeatPlan and check the outcome, the stored rows, and
 * that a refused or failed save leaves the seat table as it was.
 */
#include "core/db/Sql.h"
#include "core/seatplan/SeatPlan.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"

#include <QTest>

using namespace tiravo;
using namespace tiravo::test;

namespace {

// A grid as the designer shows it after choosing a class: every cell empty
// but the given seats, numbered row by row.
SeatCells gridWith(const QList<int>& seats)
{
    SeatCells cells;
    // Start from an all-empty grid so that only the listed cells hold seats, whatever a default
    // SeatCells holds.
    cells.fill(SeatPicture::Empty);
    for (int cell : seats)
        cells[cell].picture = SeatPicture::Seat;
    // Numbering runs per row, so each row is numbered from its own start: the seats of row B count
    // 1, 2, 3 regardless of how many seats row A has.
    for (int row = 0; row < RowCount; ++row)
        ArrangeSeatNo(cells, RowStart(row));
    return cells;
}

QList<int> seatsOf(const SeatCells& cells)
{
    QList<int> seats;
    for (int i = 0; i < cells.cellCount(); ++i) {
        // Collects cell indexes in ascending order, so the result compares directly with a sorted
        // expected list.
        if (cells.holdsSeat(i))
            seats.append(i);
    }
    return seats;
}

// Every stored seat, in a form that compares as a whole.
QStringList storedSeats()
{
    // Ordering by seatid makes the list stable, so a before-and-after comparison catches any
    // changed, added or removed row, including in other classes and halls.
    return TestDb::rows(QStringLiteral(
        "select seatid,classid,hallid,row,seatno,position from seat order by seatid"));
}

} // namespace

// The grid rules, which need no database: tested once.
class TestSeatGridRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cellIndexAndRowLetter_data();
    void cellIndexAndRowLetter();
    void clicksNumberTheRow_data();
    void clicksNumberTheRow();
    void rangeFill_data();
    void rangeFill();
    void cellDescription();
};

class TestSeatPlan : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init();
    void cleanup() { CloseDatabase(); }

    void saveAndReload();
    void conflictLeavesStoredPlanUnchanged();
    void emptyPlanRemovesTheClassSeats();
    void failedSaveLeavesStoredPlanUnchanged();
    void bookedSeatsKeepTheirCells_data();
    void bookedSeatsKeepTheirCells();

private:
    // Records every message the code under test shows; tests check it stays empty, so outcomes are
    // reported through return values, not dialogs.
    ScriptedMessenger messenger_;
};

void TestSeatGridRules::cellIndexAndRowLetter_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("place");
    // Place is zero-based within the row: cell 57 is row B (57 / 50 = 1) and place 7 (57 - 50).
    QTest::newRow("first") << 0 << "A" << 0;
    QTest::newRow("end of A") << 49 << "A" << 49;
    QTest::newRow("start of B") << 50 << "B" << 0;
    QTest::newRow("B 7") << 57 << "B" << 7;
    QTest::newRow("last") << 999 << "T" << 49;
}

void TestSeatGridRules::cellIndexAndRowLetter()
{
    QFETCH(int, cell);
    QFETCH(QString, letter);
    QFETCH(int, place);
    QCOMPARE(RowLetterOfCell(cell), letter);
    QCOMPARE(PlaceOfCell(cell), place);
    // CellIndexOf must invert the split into row and place, so row 1, place 7 gives back 57.
    QCOMPARE(CellIndexOf(RowOfCell(cell), place), cell);
    QVERIFY(RowStart(RowOfCell(cell)) <= cell && cell < RowStart(RowOfCell(cell) + 1));
    // A default-built grid already tags each cell with its row letter.
    QCOMPARE(SeatCells().tag(cell), letter);
    // The start of the row one past the last equals the cell count, which lets loops run from
    // RowStart(row) to RowStart(row + 1) even for row T.
    QCOMPARE(RowStart(RowCount), CellCount);
}

void TestSeatGridRules::clicksNumberTheRow_data()
{
    // Single clicks on places of row B; the seats of A and C must keep their numbers.
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QList<int>>("seatPlaces");
    QTest::addColumn<QList<int>>("numbers");
    QTest::newRow("3, 4, 10") << QList<int>{3, 4, 10} << QList<int>{3, 4, 10}
                              << QList<int>{1, 2, 3};
    QTest::newRow("in any order") << QList<int>{10, 3, 4} << QList<int>{3, 4, 10}
                                  << QList<int>{1, 2, 3};
    // A second click on a seat removes it, and the seats to its right close up the numbering:
    // places 3 and 10 become 1 and 2.
    QTest::newRow("removing 4 renumbers")
        << QList<int>{3, 4, 10, 4} << QList<int>{3, 10} << QList<int>{1, 2};
    // Numbers follow place order, not click order, so place 0 is seat 1 even though it was clicked
    // last.
    QTest::newRow("ends of the row") << QList<int>{49, 0} << QList<int>{0, 49} << QList<int>{1, 2};
    QTest::newRow("removing all") << QList<int>{7, 7} << QList<int>{} << QList<int>{};
}

void TestSeatGridRules::clicksNumberTheRow()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QList<int>, seatPlaces);
    QFETCH(QList<int>, numbers);

    // Seats at place 5 in rows A and C check that renumbering row B leaves the neighbouring rows
    // alone.
    SeatCells cells = gridWith({CellIndexOf(0, 5), CellIndexOf(2, 5)});
    // Starting at cell 0 mirrors the state before any click; ClickCell updates it to the cell
    // clicked.
    int lastCell = 0;
    for (int place : clicks)
        ClickCell(cells, lastCell, CellIndexOf(1, place), false);

    QList<int> places, shown;
    for (int place = 0; place < SeatsPerRow; ++place) {
        const SeatCell& c = cells[CellIndexOf(1, place)];
        if (c.picture == SeatPicture::Seat) {
            places.append(place);
            shown.append(c.number);
        } else {
            // A cell without a seat must show no number, including one whose seat was just
            // removed.
            QCOMPARE(c.number, 0);
        }
    }
    QCOMPARE(places, seatPlaces);
    QCOMPARE(shown, numbers);
    // The anchor moves to the last clicked cell even when that click removed a seat, as in the
    // "removing all" row.
    QCOMPARE(lastCell, CellIndexOf(1, clicks.last()));
    QCOMPARE(cells[CellIndexOf(0, 5)].number, 1);
    QCOMPARE(cells[CellIndexOf(2, 5)].number, 1);
}

void TestSeatGridRules::rangeFill_data()
{
    // Clicks: "55" a single click, "^60" a Shift-click.
    QTest::addColumn<QList<int>>("initialSeats");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QList<int>>("seats");
    QTest::addColumn<int>("lastCell");

    QTest::newRow("same row, rightwards")
        << QList<int>{} << QStringList{"55", "^60"} << QList<int>{55, 56, 57, 58, 59, 60} << 60;
    QTest::newRow("same row, leftwards")
        << QList<int>{} << QStringList{"60", "^57"} << QList<int>{57, 58, 59, 60} << 57;
    // The range takes the state the anchor cell has after its own click: clicking 55 empties it,
    // so 52 to 55 all become empty and only 70 is left.
    QTest::newRow("the range takes the empty state")
        << QList<int>{52, 53, 54, 55, 70} << QStringList{"55", "^52"} << QList<int>{70} << 52;
    // A range reaching into another row changes nothing and leaves the anchor at 55.
    QTest::newRow("other row does nothing")
        << QList<int>{} << QStringList{"55", "^120"} << QList<int>{55} << 55;
    // With no click yet, the anchor is cell 0, so a Shift-click on 3 fills 0 to 3 from the seat
    // already at 0.
    QTest::newRow("before any click, from cell 0")
        << QList<int>{0} << QStringList{"^3"} << QList<int>{0, 1, 2, 3} << 3;
    // Cell 53 is in row B while the default anchor is in row A, so nothing changes.
    QTest::newRow("before any click, only in row A")
        << QList<int>{0} << QStringList{"^53"} << QList<int>{0} << 0;
    QTest::newRow("last row end") << QList<int>{} << QStringList{"999", "^997"}
                                  << QList<int>{997, 998, 999} << 997;
}

void TestSeatGridRules::rangeFill()
{
    QFETCH(QList<int>, initialSeats);
    QFETCH(QStringList, clicks);
    QFETCH(QList<int>, seats);
    QFETCH(int, lastCell);

    SeatCells cells = gridWith(initialSeats);
    // The same anchor variable is passed to every click, as the designer keeps it between clicks.
    int last = 0;
    for (const QString& click : clicks) {
        const bool range = click.startsWith(QLatin1Char('^'));
        // A "^" prefix makes the click a range; the rest of the text is the cell index.
        ClickCell(cells, last, click.mid(range ? 1 : 0).toInt(), range);
    }
    QCOMPARE(seatsOf(cells), seats);
    QCOMPARE(last, lastCell);
    // Every row stays numbered 1, 2, 3 ... from the left.
    for (int row = 0; row < RowCount; ++row) {
        int expected = 0;
        for (int i = RowStart(row); i < RowStart(row + 1); ++i)
            QCOMPARE(cells[i].number, cells.holdsSeat(i) ? ++expected : 0);
    }
}

void TestSeatGridRules::cellDescription()
{
    SeatCells cells = gridWith({54});
    // Places are shown one-based: cell 54 is place 4 of row B in code, but shown as place 5.
    QCOMPARE(CellDescription(cells, 54), QStringLiteral("Row B, place 5, seat 1"));
    QCOMPARE(CellDescription(cells, 0), QStringLiteral("Row A, place 1, empty"));
    // A booked cell keeps its number and has "booked" added to its description.
    cells[999] = SeatCell{SeatPicture::Booked, 12};
    QCOMPARE(CellDescription(cells, 999), QStringLiteral("Row T, place 50, seat 12, booked"));
}

void TestSeatPlan::init()
{
    QVERIFY(TestDb::openFresh());
    // Hall 1 with classes 1 and 2; hall 2 with class 3 and one stored seat
    // whose id is past the 16-bit range.
    const QStringList fixture = {
        "insert into hall (hallid,hallname) values (1,'SCREEN 1')",
        "insert into hall (hallid,hallname) values (2,'SCREEN 2')",
        "insert into class (classid,class,hallid,colorid,colorcode,charge,tax,surcharge) values "
        "(1,'FIRST',1,1,'1',100,10,5)",
        "insert into class (classid,class,hallid,colorid,colorcode,charge,tax,surcharge) values "
        "(2,'SECOND',1,2,'2',80,8,5)",
        "insert into class (classid,class,hallid,colorid,colorcode,charge,tax,surcharge) values "
        "(3,'FIRST',2,1,'1',100,10,5)",
        "insert into seat (seatid,classid,hallid,row,seatno,position) values (32767,3,2,'C',1,120)",
    };
    // Each fixture insert is checked, so a failure shows up here and not as a wrong count later.
    for (const QString& statement : fixture)
        QVERIFY(ExecuteSql(statement));
    // Logging in is done after the fixture is stored, before any test saves a plan.
    QVERIFY(TestDb::logInOnServer());
}

void TestSeatPlan::saveAndReload()
{
    const QList<int> plan{0, 1, 2, 5, 49, 57, 999};
    SeatCells cells = gridWith(plan);
    // Hall id comes first, class id second, as the later calls on hall 2 with class 3 show.
    QCOMPARE(SaveSeatPlan(1, 1, cells).outcome, PlanSaveOutcome::Saved);

    const Recordset rs =
        OpenRecordset(QStringLiteral("select seatid,row,seatno,position from seat where classid=1 "
                                     "and hallid=1 order by position"));
    QCOMPARE(rs.RecordCount(), plan.size());
    for (int r = 0; r < rs.RecordCount(); ++r) {
        const int position = rs.rowValue(r, 3).toInt();
        QCOMPARE(position, plan.at(r));
        // New ids continue from the largest stored id, hall 2's 32767, and are given in position
        // order.
        QCOMPARE(rs.rowValue(r, 0).toLongLong(), 32768 + r); // ids go on past 32767
        QCOMPARE(rs.rowValue(r, 1).toString(), RowLetterOfCell(position));
        // The stored seat number is the one the grid showed, so row letter plus seat number names
        // the same seat in the designer and in the table.
        QCOMPARE(rs.rowValue(r, 2).toInt(), cells[position].number);
    }

    // Reloading shows exactly the class's seats with their numbers.
    SeatCells loaded;
    // LoadSeatPlan fills a grid passed in; comparing every cell also shows it clears cells that
    // hold no seat of this class.
    QVERIFY(LoadSeatPlan(1, 1, loaded));
    for (int i = 0; i < CellCount; ++i) {
        QCOMPARE(loaded[i].picture, cells[i].picture);
        QCOMPARE(loaded[i].number, cells[i].number);
    }
    // The same grid is loaded again for class 2, which has no seats, and must come back empty.
    QVERIFY(LoadSeatPlan(1, 2, loaded));
    QVERIFY(seatsOf(loaded).isEmpty());

    // Saving again is no clash with the class's own seats: they are replaced.
    cells = gridWith({0, 1, 2, 3});
    QCOMPARE(SaveSeatPlan(1, 1, cells).outcome, PlanSaveOutcome::Saved);
    // Four rows rather than 7 + 4 show the class's old seats were deleted before the new ones were
    // inserted.
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from seat where classid=1")).toLongLong(),
             4);
    // New ids, counted on from the largest id left after the class's seats went.
    QCOMPARE(
        QueryValue(QStringLiteral("select min(seatid) from seat where classid=1")).toLongLong(),
        32768);
    QVERIFY(messenger_.shown.isEmpty());
}

void TestSeatPlan::conflictLeavesStoredPlanUnchanged()
{
    // Cells 130 and 460 are taken by class 1; class 2 starts out with 200 and 201.
    QCOMPARE(SaveSeatPlan(1, 1, gridWith({120, 121, 130, 460})).outcome, PlanSaveOutcome::Saved);
    QCOMPARE(SaveSeatPlan(1, 2, gridWith({200, 201})).outcome, PlanSaveOutcome::Saved);
    const QStringList before = storedSeats();

    // Class 2 reaches into cells 130 and 460 of class 1: refused at the first.
    const SeatPlanSave refused = SaveSeatPlan(1, 2, gridWith({5, 460, 130, 300}));
    QCOMPARE(refused.outcome, PlanSaveOutcome::Conflict);
    // The clash reported is the lowest clashing cell, 130, though the list passed to gridWith
    // names 460 first.
    QCOMPARE(refused.conflictCell, 130);
    // Class 2's old seats 200 and 201 are still stored too: nothing was deleted before the
    // refusal.
    QCOMPARE(storedSeats(), before);

    // The same cells in another hall are no clash.
    QCOMPARE(SaveSeatPlan(2, 3, gridWith({120, 130, 460})).outcome, PlanSaveOutcome::Saved);
    QVERIFY(messenger_.shown.isEmpty());
}

void TestSeatPlan::emptyPlanRemovesTheClassSeats()
{
    QCOMPARE(SaveSeatPlan(1, 1, gridWith({10, 11})).outcome, PlanSaveOutcome::Saved);
    QCOMPARE(SaveSeatPlan(1, 2, gridWith({60, 61})).outcome, PlanSaveOutcome::Saved);
    // An empty grid still counts as a save and deletes only class 1's seats.
    QCOMPARE(SaveSeatPlan(1, 1, gridWith({})).outcome, PlanSaveOutcome::Saved);
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from seat where classid=1")).toLongLong(),
             0);
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from seat where classid=2")).toLongLong(),
             2);
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from seat where classid=3")).toLongLong(),
             1);
}

void TestSeatPlan::failedSaveLeavesStoredPlanUnchanged()
{
    QCOMPARE(SaveSeatPlan(1, 1, gridWith({10, 11})).outcome, PlanSaveOutcome::Saved);
    const QStringList before = storedSeats();

    // The database refuses the seat in cell 999, after the class's seats are
    // deleted and the first seats inserted.
    if (IsPostgres()) {
        QVERIFY(ExecuteSql(QStringLiteral(
            "create function refuse_seat() returns trigger language plpgsql as $$ begin if "
            "new.position = 999 then raise exception 'refused'; end if; return new; end $$")));
        QVERIFY(ExecuteSql(QStringLiteral("create trigger refuse_seat before insert on seat for "
                                          "each row execute function refuse_seat()")));
    } else {
        QVERIFY(ExecuteSql(
            QStringLiteral("create trigger refuse_seat before insert on seat when "
                           "new.position = 999 begin select raise(abort, 'refused'); end")));
    }
    QList<int> plan;
    // Every third cell, up to and including 999, gives hundreds of inserts that succeed before the
    // refused one.
    for (int i = 0; i < CellCount; i += 3)
        plan.append(i);
    plan.append(999);
    const SeatPlanSave saved = SaveSeatPlan(1, 1, gridWith(plan));
    // Seats were deleted and many were inserted before the refusal, yet the stored rows match, so
    // the save runs as one transaction that is rolled back on failure.
    QCOMPARE(saved.outcome, PlanSaveOutcome::Failed);
    QVERIFY(messenger_.shown.isEmpty());
    // The database's own error text is carried back in the result, not shown in a message.
    QVERIFY(saved.error.reason.contains(QStringLiteral("refused")));
    QCOMPARE(storedSeats(), before);
}

void TestSeatPlan::bookedSeatsKeepTheirCells_data()
{
    // Class 1 of hall 1 has seats B1 to B4 in cells 55 to 58. A ticket names
    // seats of a hall and class; a new plan of class 1 is saved.
    QTest::addColumn<QString>("kind"); // "counter" or "telephone"
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("day"); // the show's day, counted from today
    QTest::addColumn<int>("hall");
    QTest::addColumn<int>("classId");
    QTest::addColumn<QStringList>("seats");
    QTest::addColumn<QList<int>>("plan");
    QTest::addColumn<QString>("named"); // empty: saved

    // Without cell 57, B3 becomes the seat in cell 58, so the name B3 still exists but now names
    // another cell.
    const QList<int> withoutB3{55, 56, 58};
    // Adding cell 54 in front makes it B1, so B3 moves to cell 56.
    const QList<int> seatBefore{54, 55, 56, 57, 58}; // B3 becomes B4, B3 moves to cell 56
    // B1 to B4 stay in cells 55 to 58, and adding B5 and a seat in row D moves none of them.
    const QList<int> kept{55, 56, 57, 58, 59, 150};
    const QList<int> none{};
    QTest::newRow("today's ticket, seat removed")
        << "counter"
        << "ONLINE" << 0 << 1 << 1 << QStringList{"B3"} << withoutB3 << "B3";
    // A day of 0 or more means the show is not in the past; only such tickets hold their seats.
    QTest::newRow("tomorrow's ticket, seat moved")
        << "counter"
        << "TELE" << 1 << 1 << 1 << QStringList{"B3"} << seatBefore << "B3";
    QTest::newRow("seat kept, seats added")
        << "counter"
        << "COMPLIMENT" << 1 << 1 << 1 << QStringList{"B3"} << kept << "";
    // A ticket for a past show does not hold its seat.
    QTest::newRow("yesterday's ticket")
        << "counter"
        << "ONLINE" << -1 << 1 << 1 << QStringList{"B3"} << withoutB3 << "";
    QTest::newRow("cancelled ticket")
        << "counter"
        << "CANCEL" << 1 << 1 << 1 << QStringList{"B3"} << withoutB3 << "";
    // Telephone reservations are checked in their own tables and hold seats like counter tickets.
    QTest::newRow("telephone reservation")
        << "telephone"
        << "RESERVE" << 5 << 1 << 1 << QStringList{"B3"} << withoutB3 << "B3";
    QTest::newRow("cancelled telephone reservation")
        << "telephone"
        << "CANCEL" << 5 << 1 << 1 << QStringList{"B3"} << withoutB3 << "";
    // A ticket is matched on both hall and class, so a seat of the same name in class 2 or hall 2
    // does not count.
    QTest::newRow("ticket of the hall's other class")
        << "counter"
        << "ONLINE" << 1 << 1 << 2 << QStringList{"B3"} << withoutB3 << "";
    QTest::newRow("ticket of another hall")
        << "counter"
        << "ONLINE" << 1 << 2 << 1 << QStringList{"B3"} << withoutB3 << "";
    // B2 comes before B4 in the row, so it is named even though B4 was inserted first.
    QTest::newRow("the first booked seat in the plan is named")
        << "counter"
        << "ONLINE" << 0 << 1 << 1 << QStringList{"B4", "B2"} << none << "B2";
}

void TestSeatPlan::bookedSeatsKeepTheirCells()
{
    QFETCH(QString, kind);
    QFETCH(QString, status);
    QFETCH(int, day);
    QFETCH(int, hall);
    QFETCH(int, classId);
    QFETCH(QStringList, seats);
    QFETCH(QList<int>, plan);
    QFETCH(QString, named);
    // The same fixed day is passed to both saves and used for the show date, so each row's day
    // offset is counted from it.
    const QDate today(2026, 6, 15);
    // The first save sets up B1 to B4 in cells 55 to 58, which is what the ticket's seats refer
    // to.
    QCOMPARE(SaveSeatPlan(1, 1, gridWith({55, 56, 57, 58}), today).outcome, PlanSaveOutcome::Saved);
    const QStringList before = storedSeats();

    const bool counter = kind == QLatin1String("counter");
    QVERIFY(ExecuteSql(
        counter ? QStringLiteral("insert into bookinghdr (ticketno,showdt,hallid,classid,status) "
                                 "values (1,#?#,?,?,'?')")
                : QStringLiteral("insert into telebookhdr (ticketno,showdt,hallid,classid,status) "
                                 "values (1,#?#,?,?,'?')"),
        {today.addDays(day), hall, classId, status}));
    int sno = 0;
    for (const QString& seat : seats) {
        QVERIFY(ExecuteSql(counter ? QStringLiteral("insert into bookingdtl (sno,ticketno,row,"
                                                    "seatno) values (?,1,'?',?)")
                                   : QStringLiteral("insert into telebookdtl (ticketno,row,seatno)"
                                                    " values (1,'?',?)"),
                           counter ? QVariantList{++sno, seat.left(1), seat.mid(1).toInt()}
                                   : QVariantList{seat.left(1), seat.mid(1).toInt()}));
    }

    const SeatPlanSave saved = SaveSeatPlan(1, 1, gridWith(plan), today);
    if (named.isEmpty()) {
        QCOMPARE(saved.outcome, PlanSaveOutcome::Saved);
        return;
    }
    QCOMPARE(saved.outcome, PlanSaveOutcome::SeatBooked);
    QCOMPARE(saved.bookedSeat, named);
    // A refused save must not touch the stored seats, as with a conflict.
    QCOMPARE(storedSeats(), before);
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    TestSeatGridRules rules;
    TestSeatPlan plan;
    // qExec returns nonzero on failure, so OR-ing the two results makes the program fail if either
    // test class fails.
    return QTest::qExec(&rules, argc, argv) | QTest::qExec(&plan, argc, argv);
}
#include "tst_seatplan.moc"
