/*
 * Drives the seat-plan screen through Qt Test by clicking and typing on its grid, then checks both
 * the grid cells and the rows stored in the seat table. Each test starts from a fresh database
 * with two halls and three classes, where FIRST already has four seats in row C. A
 * ScriptedMessenger records every message box instead of showing it. Cleanup fails a test that
 * leaves any recorded message unchecked, so the tests clear it after each check. The helpers turn
 * a row and a place into a cell through CellIndexOf, and click the centre of that cell's picture.
 */
#include "core/db/Sql.h"
#include "core/seatplan/SeatPlan.h"
#include "support/MainWindow.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"
#include "ui/seatplan/FrmSeatPlan.h"
#include "ui/shell/MDIMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace tiravo;
using namespace tiravo::test;

namespace {

// Every stored seat, in a form that compares as a whole.
QStringList storedSeats()
{
    // Ordering by seatid makes two snapshots comparable as whole lists, so any added, removed or
    // moved seat shows as a difference.
    return TestDb::rows(QStringLiteral(
        "select seatid,classid,hallid,row,seatno,position from seat order by seatid"));
}

// The seats of a grid row as "place:number".
QStringList rowSeats(const FrmSeatPlan& screen, int row)
{
    QStringList seats;
    // Scans every place of the row and keeps only cells drawn as Seat, so Start and Empty cells
    // are skipped. "10:1" means place 10 holds seat number 1.
    for (int place = 0; place < SeatsPerRow; ++place) {
        const SeatCell& c = screen.Picture1->cells()[CellIndexOf(row, place)];
        if (c.picture == SeatPicture::Seat)
            seats.append(QStringLiteral("%1:%2").arg(place).arg(c.number));
    }
    return seats;
}

void click(FrmSeatPlan& screen, int row, int place, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = {})
{
    // The click lands on the centre of the cell's picture, the part of the cell the widget draws.
    const QRect picture = screen.Picture1->pictureRect(CellIndexOf(row, place));
    QTest::mouseClick(screen.Picture1, button, modifiers, picture.center());
}

} // namespace

class TestFrmSeatPlan : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs every test once for each global data row that TestDb::addEngineRows adds.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init();
    void cleanup();

    void openedFromTheMenu();
    void cellsAskForHallAndClass();
    void designByMouseAndKeyboard();
    void clashEmptiesTheRowAndStoresNothing();
    void bookedSeatOrVanishedClassRefused();
    void unsavedChangesAreAsked_data();
    void unsavedChangesAreAsked();

private:
    bool choose(FrmSeatPlan& screen, const QString& hall, const QString& cls);

    // Shared by all tests; init clears it, and each test scripts answers into it before the action
    // that asks.
    ScriptedMessenger messenger_;
};

void TestFrmSeatPlan::init()
{
    QVERIFY(TestDb::openFresh());
    const QStringList fixture = {
        "insert into hall (hallid,hallname) values (1,'SCREEN 1')",
        "insert into hall (hallid,hallname) values (2,'SCREEN 2')",
        "insert into class (classid,class,hallid,colorid,colorcode,charge,tax,surcharge) values "
        "(1,'FIRST',1,1,'1',100,10,5)",
        "insert into class (classid,class,hallid,colorid,colorcode,charge,tax,surcharge) values "
        "(2,'SECOND',1,2,'2',80,8,5)",
        "insert into class (classid,class,hallid,colorid,colorcode,charge,tax,surcharge) values "
        "(3,'BALCONY',2,1,'1',100,10,5)",
        // Class FIRST has seats C 11 to C 14 (places 10 to 13).
        "insert into seat (seatid,classid,hallid,row,seatno,position) values (1,1,1,'C',1,110)",
        "insert into seat (seatid,classid,hallid,row,seatno,position) values (2,1,1,'C',2,111)",
        "insert into seat (seatid,classid,hallid,row,seatno,position) values (3,1,1,'C',3,112)",
        "insert into seat (seatid,classid,hallid,row,seatno,position) values (4,1,1,'C',4,113)",
    };
    // Any failing statement stops the test here, so no test runs on a partial fixture.
    for (const QString& statement : fixture)
        QVERIFY(ExecuteSql(statement));
    messenger_.clear();
}

void TestFrmSeatPlan::cleanup()
{
    // Printing the leftover texts shows which message a test forgot to check or clear.
    QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.texts().join(QLatin1Char('\n'))));
    CloseDatabase();
}

// The hall is set first because choosing a hall fills the class list. If findText finds no match
// it gives -1, which clears the choice, so the result is false.
bool TestFrmSeatPlan::choose(FrmSeatPlan& screen, const QString& hall, const QString& cls)
{
    screen.CmbHall->setCurrentIndex(screen.CmbHall->findText(hall));
    screen.CmbClass->setCurrentIndex(screen.CmbClass->findText(cls));
    return screen.CmbHall->currentIndex() >= 0 && screen.CmbClass->currentIndex() >= 0;
}

void TestFrmSeatPlan::openedFromTheMenu()
{
    MDIMain main;
    main.resize(1280, 1000);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Triggering the entry twice must still leave one sub-window, so a second trigger reuses the
    // open screen.
    Entry(main, "MnuSeat")->trigger();
    Entry(main, "MnuSeat")->trigger();
    const QList<QMdiSubWindow*> subs = main.mdiArea()->subWindowList();
    QCOMPARE(subs.size(), 1);
    auto* screen = qobject_cast<FrmSeatPlan*>(subs.first()->widget());
    QVERIFY(screen);
    // The title keeps its trailing space.
    QCOMPARE(screen->windowTitle(), QStringLiteral("Tiravo - Seat Plan "));
    QCOMPARE(subs.first()->pos(), QPoint(0, 0));
    // The whole of every row shows.
    QVERIFY(screen->Picture1->rect().contains(screen->Picture1->cellRect(49)));
    // At least 16 pixels wide, so the picture of cell 49 can still be clicked.
    QVERIFY(screen->Picture1->pictureRect(49).width() >= 16);
    QCOMPARE(screen->CmbHall->count(), 2);
    // No hall is chosen at first, so the class list stays empty until one is.
    QCOMPARE(screen->CmbHall->currentIndex(), -1);
    QCOMPARE(screen->CmbClass->count(), 0);
}

void TestFrmSeatPlan::cellsAskForHallAndClass()
{
    FrmSeatPlan screen;
    screen.resize(1280, 900);
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));

    // With no hall chosen, a click on any cell gives one Information message and moves focus to
    // the hall list.
    click(screen, 0, 0);
    QCOMPARE(messenger_.shown.size(), 1);
    QCOMPARE(messenger_.shown.at(0).text, QStringLiteral("Please select any hall!"));
    QCOMPARE(messenger_.shown.at(0).title, QStringLiteral("Empty"));
    QCOMPARE(messenger_.shown.at(0).icon, MsgIcon::Information);
    QVERIFY(screen.CmbHall->hasFocus());
    messenger_.clear();

    // A hall fills the class list, with no class chosen; the grid stays as it was.
    screen.CmbHall->setCurrentIndex(screen.CmbHall->findText(QStringLiteral("SCREEN 1")));
    QCOMPARE(screen.CmbClass->count(), 2);
    QCOMPARE(screen.CmbClass->currentIndex(), -1);
    QCOMPARE(screen.Picture1->cells()[110].picture, SeatPicture::Start);

    screen.Picture1->setFocus();
    // Space on the grid asks for a class the same way a click does, and changes no cell.
    QTest::keyClick(screen.Picture1, Qt::Key_Space);
    QCOMPARE(messenger_.texts(), QStringList{QStringLiteral("Please select any class!")});
    QCOMPARE(messenger_.shown.at(0).title, QStringLiteral("Empty"));
    QVERIFY(screen.CmbClass->hasFocus());
    messenger_.clear();
    QCOMPARE(screen.Picture1->cells()[0].picture, SeatPicture::Start);

    // Save does nothing, and says nothing, without a class.
    const QStringList before = storedSeats();
    QTest::mouseClick(screen.CmdSave, Qt::LeftButton);
    QCOMPARE(storedSeats(), before);
}

void TestFrmSeatPlan::designByMouseAndKeyboard()
{
    FrmSeatPlan screen;
    screen.resize(1280, 900);
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    QVERIFY(choose(screen, QStringLiteral("SCREEN 1"), QStringLiteral("FIRST")));
    // FIRST's fixture seats show as numbers 1 to 4 at places 10 to 13 of row C.
    QCOMPARE(rowSeats(screen, 2), (QStringList{"10:1", "11:2", "12:3", "13:4"}));

    // Row A by mouse: a click, a Shift-click range, a right-click off, a
    // Ctrl+Shift-click as a single click.
    click(screen, 0, 2);
    // A Shift-click ranges from the last clicked place 2 to place 6, so places 2 to 6 get seats
    // numbered 1 to 5.
    click(screen, 0, 6, Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(rowSeats(screen, 0), (QStringList{"2:1", "3:2", "4:3", "5:4", "6:5"}));
    // Removing place 4 renumbers the row from left to right: 2:1, 3:2, 5:3, 6:4. The middle click
    // then adds place 9. Ctrl+Shift adds only place 20, not the range 9 to 20.
    click(screen, 0, 4, Qt::RightButton);
    click(screen, 0, 9, Qt::MiddleButton);
    click(screen, 0, 20, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(rowSeats(screen, 0), (QStringList{"2:1", "3:2", "5:3", "6:4", "9:5", "20:6"}));
    // LastCell holds the last clicked cell, here place 20 of row A.
    QCOMPARE(screen.LastCell, 20);

    // Row B by keyboard: Tab from the class list into the grid, where the
    // cursor waits on the clicked cell; Space and Shift+arrows.
    screen.CmbClass->setFocus();
    QTest::keyClick(screen.CmbClass, Qt::Key_Tab);
    QVERIFY(screen.Picture1->hasFocus());
    // Home and Down bring the cursor to place 0 of row B. Space sets a seat there, and each
    // Shift+Right extends the row by one place, to 0, 1 and 2.
    QTest::keyClick(screen.Picture1, Qt::Key_Home);
    QTest::keyClick(screen.Picture1, Qt::Key_Down);
    QTest::keyClick(screen.Picture1, Qt::Key_Space);
    QTest::keyClick(screen.Picture1, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(screen.Picture1, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(rowSeats(screen, 1), (QStringList{"0:1", "1:2", "2:3"}));

    // Save, and see the same plan on a fresh screen.
    QTest::mouseClick(screen.CmdSave, Qt::LeftButton);
    QCOMPARE(messenger_.texts(), QStringList{QStringLiteral("Seat Plan saved!")});
    QCOMPARE(messenger_.shown.at(0).title, QStringLiteral("Saved"));
    messenger_.clear();
    // 13 seats: 6 in row A, 3 in row B and the 4 in row C.
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from seat where classid=1")).toLongLong(),
             13);
    // Since positions 110 to 113 are places 10 to 13 of row C, position 52 is place 2 of row B,
    // the third seat set from the keyboard.
    QCOMPARE(QueryValue(QStringLiteral("select row from seat where classid=1 and position=52"))
                 .toString(),
             QStringLiteral("B"));

    // A screen that is never shown still loads the stored plan once its class is chosen.
    FrmSeatPlan again;
    QVERIFY(choose(again, QStringLiteral("SCREEN 1"), QStringLiteral("FIRST")));
    for (int row : {0, 1, 2, 3})
        QCOMPARE(rowSeats(again, row), rowSeats(screen, row));
    // The other class of the hall is not drawn.
    again.CmbClass->setCurrentIndex(again.CmbClass->findText(QStringLiteral("SECOND")));
    QCOMPARE(rowSeats(again, 0), QStringList());
    // Once a class is loaded, an unused cell reads Empty, where before any class was chosen it
    // read Start.
    QCOMPARE(again.Picture1->cells()[0].picture, SeatPicture::Empty);
}

void TestFrmSeatPlan::clashEmptiesTheRowAndStoresNothing()
{
    FrmSeatPlan screen;
    screen.resize(1280, 900);
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    QVERIFY(choose(screen, QStringLiteral("SCREEN 1"), QStringLiteral("SECOND")));

    // Row C from place 14 back to 8 reaches into FIRST's seats at 10 to 13.
    click(screen, 2, 14);
    // Places 14 back to 8 give 7 seats in row C for SECOND, and four of them are FIRST's places 10
    // to 13.
    click(screen, 2, 8, Qt::LeftButton, Qt::ShiftModifier);
    click(screen, 3, 5);
    QCOMPARE(rowSeats(screen, 2).size(), 7);
    const QStringList before = storedSeats();

    QTest::mouseClick(screen.CmdSave, Qt::LeftButton);
    QCOMPARE(messenger_.texts(),
             QStringList{QStringLiteral("The seats are already booked in this row!")});
    QCOMPARE(messenger_.shown.at(0).title, QStringLiteral("Redundancy"));
    QCOMPARE(messenger_.shown.at(0).icon, MsgIcon::Critical);
    messenger_.clear();
    // The refusal empties only the clashing row C of the grid, down to cell 110's number. Row D
    // keeps its seat, and the database is untouched.
    QCOMPARE(rowSeats(screen, 2), QStringList());
    QCOMPARE(screen.Picture1->cells()[110].number, 0);
    QCOMPARE(rowSeats(screen, 3), QStringList{"5:1"});
    QCOMPARE(storedSeats(), before);

    // With the row redrawn without the clash the save goes through.
    click(screen, 2, 20);
    QTest::mouseClick(screen.CmdSave, Qt::LeftButton);
    QCOMPARE(messenger_.texts(), QStringList{QStringLiteral("Seat Plan saved!")});
    messenger_.clear();
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from seat where classid=2")).toLongLong(),
             2);
    // FIRST keeps its 4 seats, so saving one class leaves the other's seats alone.
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from seat where classid=1")).toLongLong(),
             4);

    // Another hall: the grid keeps the plan, but saving waits for a class.
    screen.CmbHall->setCurrentIndex(screen.CmbHall->findText(QStringLiteral("SCREEN 2")));
    QCOMPARE(rowSeats(screen, 3), QStringList{"5:1"});
    const QStringList saved = storedSeats();
    QTest::mouseClick(screen.CmdSave, Qt::LeftButton);
    QCOMPARE(storedSeats(), saved);
}

void TestFrmSeatPlan::bookedSeatOrVanishedClassRefused()
{
    // Seat C3 of FIRST is sold for tomorrow.
    QVERIFY(ExecuteSql(QStringLiteral("insert into bookinghdr (ticketno,showdt,hallid,classid,"
                                      "status) values (1,#?#,1,1,'ONLINE')"),
                       {QDate::currentDate().addDays(1)}));
    // Seat C3 of FIRST is booked for tomorrow, a show date today or later.
    QVERIFY(ExecuteSql(
        QStringLiteral("insert into bookingdtl (sno,ticketno,row,seatno) values (1,1,'C',3)")));
    FrmSeatPlan screen;
    screen.resize(1280, 900);
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    QVERIFY(choose(screen, QStringLiteral("SCREEN 1"), QStringLiteral("FIRST")));
    const QStringList before = storedSeats();

    // Removing place 11 would renumber the seat at place 12 from C3 to C2, and that seat is
    // booked, so the save is refused.
    click(screen, 2, 11); // C2 goes: C3 would become C2
    QTest::mouseClick(screen.CmdSave, Qt::LeftButton);
    QCOMPARE(messenger_.texts(),
             QStringList{"Seat C3 has tickets for a show today or later! The plan cannot move or "
                         "remove it."});
    QCOMPARE(messenger_.shown.at(0).title, QStringLiteral("Redundancy"));
    QCOMPARE(messenger_.shown.at(0).icon, MsgIcon::Critical);
    messenger_.clear();
    QCOMPARE(storedSeats(), before);
    // The grid keeps the refused edit so the user can correct it, and the stored seats stay as
    // they were.
    QCOMPARE(rowSeats(screen, 2), (QStringList{"10:1", "12:2", "13:3"})); // left to mend

    // Another counter deletes class SECOND while it is being designed.
    QVERIFY(choose(screen, QStringLiteral("SCREEN 1"), QStringLiteral("SECOND")));
    // SECOND has no seats, so deleting its class row leaves storedSeats unchanged.
    QVERIFY(ExecuteSql(QStringLiteral("delete from class where classid=2")));
    click(screen, 5, 5);
    QTest::mouseClick(screen.CmdSave, Qt::LeftButton);
    QCOMPARE(messenger_.texts(),
             QStringList{"This class is no longer a class of this hall! Select the class again."});
    QCOMPARE(messenger_.shown.at(0).title, QStringLiteral("Error"));
    messenger_.clear();
    QCOMPARE(storedSeats(), before);
    // The refusal reloads the class list, now only FIRST, with no class chosen.
    QCOMPARE(screen.CmbClass->count(), 1);
    QCOMPARE(screen.CmbClass->currentIndex(), -1);
}

void TestFrmSeatPlan::unsavedChangesAreAsked_data()
{
    QTest::addColumn<QString>("how"); // exit, close button, log off
    // Two clicks on the same empty cell add a seat and remove it again, so the plan ends unchanged
    // and nothing is asked.
    QTest::addColumn<int>("clicks");  // on one empty cell: 2 puts it back
    // The choice is the index into the Save, Discard and Cancel buttons the question offers.
    QTest::addColumn<int>("choice");  // save, discard, keep (Esc); -1 asks nothing
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("stored"); // the new seat is in the database afterwards
    QTest::newRow("unchanged") << "exit" << 0 << -1 << true << false;
    QTest::newRow("changed back") << "close button" << 2 << -1 << true << false;
    QTest::newRow("save") << "exit" << 1 << 0 << true << true;
    QTest::newRow("discard") << "close button" << 1 << 1 << true << false;
    QTest::newRow("keep") << "exit" << 1 << 2 << false << false;
    QTest::newRow("log off kept") << "log off" << 1 << 2 << false << false;
}

void TestFrmSeatPlan::unsavedChangesAreAsked()
{
    QFETCH(QString, how);
    QFETCH(int, clicks);
    QFETCH(int, choice);
    QFETCH(bool, closed);
    QFETCH(bool, stored);
    MDIMain main;
    main.resize(1280, 1000);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    Entry(main, "MnuSeat")->trigger();
    QMdiSubWindow* sub = main.mdiArea()->subWindowList().value(0);
    QVERIFY(sub);
    auto* screen = qobject_cast<FrmSeatPlan*>(sub->widget());
    QVERIFY(choose(*screen, QStringLiteral("SCREEN 1"), QStringLiteral("FIRST")));
    // Row F, place 5 is empty in the fixture, so each click toggles a seat there.
    for (int i = 0; i < clicks; ++i)
        click(*screen, 5, 5);
    const QStringList before = storedSeats();

    // The answer is scripted before the close, since the question is asked during it.
    if (choice >= 0)
        messenger_.answerChoice(choice);
    if (how == QLatin1String("exit"))
        screen->CmdExit->click();
    else if (how == QLatin1String("close button"))
        sub->close();
    else {
        // Kept: no login is asked for (one shown by mistake is cancelled).
        QTimer::singleShot(3000, [] {
            if (QWidget* login = QApplication::activeModalWidget())
                login->close();
        });
        main.LogOff();
    }
    if (choice < 0) {
        // No change means no question; the last message is printed if one appeared anyway.
        QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.last()));
    } else {
        QCOMPARE(messenger_.shown.at(0).text,
                 QStringLiteral("The seat plan of class FIRST in SCREEN 1 has changes that are not "
                                "saved. Save them before the screen closes?"));
        QCOMPARE(messenger_.shown.at(0).choices,
                 (QStringList{QStringLiteral("&Save"), QStringLiteral("&Discard"),
                              QStringLiteral("Cancel")}));
        // Saving through the question shows the saved message right after it.
        if (choice == 0)
            QCOMPARE(messenger_.last(), QStringLiteral("Seat Plan saved!"));
    }
    messenger_.clear();
    // A kept screen stays visible in its sub-window; a closed one does not.
    QCOMPARE(sub->isVisible(), !closed);
    QCOMPARE(storedSeats() != before, stored);
    if (!closed) // nothing was lost: the change is still on the grid
        QVERIFY(screen->HasUnsavedChanges());
}

QTEST_MAIN(TestFrmSeatPlan)
#include "tst_frmseatplan.moc"
