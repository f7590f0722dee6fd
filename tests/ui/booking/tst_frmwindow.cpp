// The booking screen driven as a cashier drives it, offscreen.
#include "core/db/Common.h"
#include "core/db/ConnectionKeeper.h"
#include "core/db/Sql.h"
#include "core/demo/DemoCinema.h"
#include "support/BookingFixture.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"
#include "ui/booking/FrmWindow.h"
#include "ui/reports/ReportControl.h"
#include "ui/shell/MDIMain.h"
#include "ui/widgets/SeatGrid.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tiravo;
using namespace tiravo::test;
using F = BookingFixture;

namespace {

// The screens' day and time, not the computer's: midnight during a run changes
// nothing. Nine in the morning, when every show of the day can be sold.
const QDate Today(2031, 5, 16);
QDateTime clockNow;

int cellOf(int row, int place)
{
    return CellIndexOf(row, place);
}

// The fixture's seats: GOLD E1 sits in cell E2 (place 2), SILVER A1 in A2.
int gold(char row, int number)
{
    return cellOf(row - 'A', number + 1);
}

QList<FrmWindow*> openScreens(MDIMain& main)
{
    QList<FrmWindow*> screens;
    for (QMdiSubWindow* sub : main.mdiArea()->subWindowList(QMdiArea::CreationOrder)) {
        if (auto* screen = qobject_cast<FrmWindow*>(sub->widget()))
            screens.append(screen);
    }
    return screens;
}

void chooseShow(FrmWindow& screen, const QString& name)
{
    const int index = screen.CmbShow->findText(name, Qt::MatchStartsWith);
    QVERIFY(index >= 0);
    screen.CmbShow->setCurrentIndex(index);
}

void clickCell(FrmWindow& screen, int cell)
{
    QTest::mouseClick(screen.ImgSeat, Qt::LeftButton, {},
                      screen.ImgSeat->pictureRect(cell).center());
}

} // namespace

class TestFrmWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void initTestCase();
    void init();
    void cleanup();

    void opensFromTheMenuPerHall();
    void datesWithoutRunOrPlan();
    void mapMarksAndFigures();
    void selectByMouseKeyboardAndCount();
    void reservationDialogue();
    void bookPrintAndCancel();
    void seatSoldMeanwhileIsRefused();
    void ownSaleIsNoSaleOfAnotherCounter();
    void anotherCountersSaleShowsAtOnce();
    void screenReaderHearsTheLine();
    void reprintByNumber();
    void fitsTheCountersMonitor_data();
    void fitsTheCountersMonitor();

private:
    FrmWindow* open(qint64 hallId = F::Hall);

    ScriptedMessenger messenger_;
    std::unique_ptr<MDIMain> main_;
    QTemporaryDir prints_;
};

void TestFrmWindow::initTestCase()
{
    qputenv("TIRAVO_PRINT_DIR", prints_.path().toUtf8());
    FrmWindow::SetClock([] { return clockNow; });
}

void TestFrmWindow::init()
{
    messenger_.clear();
    clockNow = QDateTime(Today, QTime(9, 0));
    QVERIFY(TestDb::openFresh());
    QVERIFY(FillBookingFixture(Today));
    QVERIFY(AddShowBookings(Today));
    CurrentUser = QStringLiteral("JOHN");
    main_ = std::make_unique<MDIMain>();
    main_->resize(1280, 1000);
    main_->show();
    LoadHallMenu();
}

void TestFrmWindow::cleanup()
{
    main_.reset();
    CloseDatabase();
}

FrmWindow* TestFrmWindow::open(qint64 hallId)
{
    FrmWindow* screen = OpenBookingScreen(hallId);
    if (screen && !QTest::qWaitForWindowExposed(screen))
        qWarning("the booking screen was not shown");
    return screen;
}

void TestFrmWindow::opensFromTheMenuPerHall()
{
    // Entries in hall-name order, each carrying its hall.
    QCOMPARE(main_->MnuHall1.at(0)->data().toLongLong(), F::Hall);
    QCOMPARE(main_->MnuHall1.at(1)->data().toLongLong(), F::OtherHall);
    main_->MnuHall1.at(0)->trigger();
    main_->MnuHall1.at(0)->trigger();
    main_->MnuHall1.at(1)->trigger();
    QList<FrmWindow*> screens = openScreens(*main_);
    QCOMPARE(screens.size(), 3);
    QCOMPARE(screens.at(0)->windowTitle(), QStringLiteral("SCREEN 1 - Window Booking"));
    QCOMPARE(screens.at(1)->windowTitle(), QStringLiteral("SCREEN 1 - Window Booking"));
    QCOMPARE(screens.at(2)->windowTitle(), QStringLiteral("SCREEN 2 - Window Booking"));
    QCOMPARE(screens.at(2)->CmbHall->currentText(), QStringLiteral("SCREEN 2"));
    QVERIFY(!screens.at(2)->CmbHall->isEnabled());
    QCOMPARE(screens.at(0)->LblMovie->text(), QStringLiteral("THE LONG QUEUE"));
    QCOMPARE(screens.at(2)->LblMovie->text(), QStringLiteral("SECOND FEATURE"));
    QCOMPARE(screens.at(0)->CmbShow->count(), 5);
    QCOMPARE(screens.at(0)->CmbShow->itemText(3), QStringLiteral("EVENING 19:00"));
    QCOMPARE(screens.at(0)->CmbShow->currentIndex(), -1);
    QCOMPARE(screens.at(0)->LblTime->text(), QStringLiteral("9:00"));
    // Each screen has its own state: a selection on one leaves the other alone.
    chooseShow(*screens.at(0), QStringLiteral("EVENING"));
    chooseShow(*screens.at(1), QStringLiteral("EVENING"));
    screens.at(0)->ImgSeat_Click(gold('G', 1));
    QCOMPARE(screens.at(0)->TxtBook->text(), QStringLiteral("1"));
    QCOMPARE(screens.at(1)->TxtBook->text(), QStringLiteral("0"));
    QVERIFY(messenger_.shown.isEmpty());

    // Renamed after the menu was built: the entry still opens its own hall.
    QVERIFY(ExecuteSql(QStringLiteral("update hall set hallname='AUDI 9' where hallid=1")));
    main_->MnuHall1.at(0)->trigger();
    screens = openScreens(*main_);
    QCOMPARE(screens.last()->windowTitle(), QStringLiteral("AUDI 9 - Window Booking"));
    // Deleted: said, and nothing opens.
    for (const char* table : {"moviedetail where movid=2", "movie where hallid=2",
                              "seat where hallid=2", "class where hallid=2", "hall where hallid=2"})
        QVERIFY(ExecuteSql(QStringLiteral("delete from ") + QLatin1String(table)));
    main_->MnuHall1.at(1)->trigger();
    QCOMPARE(messenger_.texts(), QStringList{"This hall no longer exists!"});
    QCOMPARE(openScreens(*main_).size(), 4);
}

void TestFrmWindow::datesWithoutRunOrPlan()
{
    FrmWindow* screen = open();
    QVERIFY(screen);
    screen->DtpDt->setDate(Today.addDays(-10));
    QCOMPARE(messenger_.texts(), QStringList{"No movie is scheduled for today!"});
    QCOMPARE(screen->LblMovie->text(), QString());
    QCOMPARE(screen->CmbShow->count(), 0);
    // Tomorrow lists every show.
    messenger_.clear();
    screen->DtpDt->setDate(Today.addDays(1));
    QCOMPARE(screen->CmbShow->count(), 5);
    QVERIFY(messenger_.shown.isEmpty());

    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (3,'EMPTY')")));
    FrmWindow* empty = open(3);
    QCOMPARE(messenger_.texts(), QStringList{"Seat plan not defined for this hall!"});
    QCOMPARE(messenger_.shown.last().title, QStringLiteral("Sorry"));
    QCOMPARE(messenger_.shown.last().icon, MsgIcon::Information);
    QVERIFY(!empty->counter().hallLoaded());
    QCOMPARE(empty->CmbShow->count(), 0);
}

void TestFrmWindow::mapMarksAndFigures()
{
    FrmWindow* screen = open();
    QVERIFY(screen);
    const SeatCells& cells = screen->ImgSeat->cells();
    QCOMPARE(cells.rowCount(), 10);
    QCOMPARE(cells[gold('E', 5)].picture, SeatPicture::Blank); // no show chosen yet
    chooseShow(*screen, QStringLiteral("EVENING"));
    QCOMPARE(cells[gold('E', 5)].picture, SeatPicture::Booked);
    QVERIFY(cells[gold('E', 5)].crossed);
    QCOMPARE(cells[gold('F', 5)].picture, SeatPicture::Blank); // cancelled
    QVERIFY(!cells[gold('F', 5)].crossed);
    QCOMPARE(cells[cellOf(1, 4)].picture, SeatPicture::Telephone);      // SILVER B3
    QCOMPARE(cells[cellOf(9, 18)].picture, SeatPicture::Complimentary); // BALCONY J9
    QCOMPARE(cells[gold('H', 10)].picture, SeatPicture::Reserved);
    QCOMPARE(cells[cellOf(0, 0)].picture, SeatPicture::NoSeat);

    QCOMPARE(screen->LblClass[1]->text(), QStringLiteral("GOLD"));
    QCOMPARE(screen->LblC[0]->text(), QStringLiteral("2/85"));
    QCOMPARE(screen->LblC[1]->text(), QStringLiteral("3/80"));
    QCOMPARE(screen->LblCash[1]->text(), QStringLiteral("375"));
    QCOMPARE(screen->LblC[2]->text(), QStringLiteral("0/20"));
    QCOMPARE(screen->LblCash[2]->text(), QStringLiteral("0"));
    QVERIFY(screen->LblClass[2]->isVisible());
    QVERIFY(!screen->LblClass[3]->isVisible());
    QCOMPARE(screen->TxtTotSeats->text(), QString::number(F::SeatsInHall));
    QCOMPARE(screen->LblTotal->text(), QStringLiteral("5"));
    QCOMPARE(screen->TxtVacant->text(), QString::number(F::SeatsInHall - 5));
    QCOMPARE(screen->LblTotCash->text(), QStringLiteral("519"));

    // What a screen reader hears.
    QCOMPARE(screen->ImgSeat->accessibleName(), QStringLiteral("Seat map"));
    QCOMPARE(screen->ImgSeat->describeCell(cellOf(1, 4)),
             QStringLiteral("Row B, seat 3, SILVER, Telephone. Ticket No 3 (TELE), booked by the "
                            "telephone program: B3, B4, total 0"));
    QCOMPARE(screen->ImgSeat->describeCell(gold('E', 5)),
             QStringLiteral("Row E, seat 5, GOLD, Booked. Ticket No 1 (ONLINE), sold by JOHN: E5, "
                            "E6, E7, total 375"));
    QCOMPARE(screen->ImgSeat->describeCell(gold('E', 8)),
             QStringLiteral("Row E, seat 8, GOLD, Blank"));
    QCOMPARE(screen->ImgSeat->describeCell(cellOf(0, 0)),
             QStringLiteral("Row A, place 1, no seat"));
}

void TestFrmWindow::selectByMouseKeyboardAndCount()
{
    FrmWindow* screen = open();
    QVERIFY(screen);
    // The keyboard's cursor starts on the first seat of row A.
    QCOMPARE(screen->ImgSeat->cursorCell(), cellOf(0, 2));
    // Before a show is chosen a click asks for one.
    clickCell(*screen, gold('G', 1));
    QCOMPARE(messenger_.texts(), QStringList{"Select a show!"});
    messenger_.clear();
    chooseShow(*screen, QStringLiteral("EVENING"));

    // Alt+S reaches the show list, Tab from there the map; arrows move the
    // cursor (here from G1, clicked above, up to A1).
    screen->ImgSeat->setFocus();
    QTest::keyClick(screen->ImgSeat, Qt::Key_S, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), screen->CmbShow);
    screen->CmbShow->setFocus();
    QTest::keyClick(screen->CmbShow, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), screen->ImgSeat);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(screen->ImgSeat, Qt::Key_Up);
    QCOMPARE(screen->ImgSeat->cursorCell(), cellOf(0, 2));
    QTest::keyClick(screen->ImgSeat, Qt::Key_Space);
    QTest::keyClick(screen->ImgSeat, Qt::Key_Right);
    QTest::keyClick(screen->ImgSeat, Qt::Key_Space);
    QCOMPARE(screen->TxtBook->text(), QStringLiteral("2"));
    QCOMPARE(screen->ImgSeat->accessibleDescription(),
             QStringLiteral("Row A, seat 2, SILVER, Selected"));
    QCOMPARE(screen->LblA->text(), QStringLiteral("60"));
    QCOMPARE(screen->LblT->text(), QStringLiteral("10"));
    QCOMPARE(screen->LblS->text(), QStringLiteral("2"));
    QCOMPARE(screen->LblStatus->text(),
             QStringLiteral("2 seat(s) of SILVER: amount 120, tax 20, surcharge 4, total 144"));
    // Onto A10, sold on ticket 5: the status line names the ticket.
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(screen->ImgSeat, Qt::Key_Right);
    QCOMPARE(screen->LblStatus->text(),
             QStringLiteral("Ticket No 5 (ONLINE), sold by JOHN: A10, A11, total 144"));
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(screen->ImgSeat, Qt::Key_Left);

    // A seat of another class is refused while SILVER seats are selected.
    clickCell(*screen, gold('G', 1));
    QVERIFY(screen->LblStatus->text().contains(QStringLiteral("one class")));
    QCOMPARE(screen->TxtBook->text(), QStringLiteral("2"));
    QCOMPARE(screen->ImgSeat->cells()[gold('G', 1)].picture, SeatPicture::Blank);
    // Taken seats do nothing.
    clickCell(*screen, gold('E', 5));
    QCOMPARE(screen->TxtBook->text(), QStringLiteral("2"));

    // A click anywhere in the count box selects its text: typing replaces it.
    QTest::mouseClick(screen->TxtBook, Qt::LeftButton, {},
                      QPoint(3, screen->TxtBook->height() / 2));
    QCoreApplication::processEvents();
    QTest::keyClicks(screen->TxtBook, QStringLiteral("1"));
    QCOMPARE(screen->TxtBook->text(), QStringLiteral("1"));

    // A typed count selects free seats of the class clicked last.
    screen->TxtBook->selectAll();
    QTest::keyClicks(screen->TxtBook, QStringLiteral("3"));
    QCOMPARE(screen->TxtBook->text(), QStringLiteral("3"));
    QCOMPARE(screen->selection().cells(), (QList<int>{cellOf(0, 2), cellOf(0, 3), cellOf(0, 4)}));
    screen->TxtBook->selectAll();
    QTest::keyClicks(screen->TxtBook, QStringLiteral("x"));
    QCOMPARE(screen->TxtBook->text(), QStringLiteral("0"));
    QVERIFY(screen->selection().isEmpty());

    clickCell(*screen, gold('G', 1));
    QCOMPARE(screen->TxtBook->text(), QStringLiteral("1"));
    screen->CmdDeselect->click();
    QCOMPARE(screen->TxtBook->text(), QStringLiteral("0"));
    QCOMPARE(screen->ImgSeat->cells()[gold('G', 1)].picture, SeatPicture::Blank);

    // A date before today sells nothing, and says why.
    screen->DtpDt->setDate(Today.addDays(-1));
    chooseShow(*screen, QStringLiteral("EVENING"));
    clickCell(*screen, gold('G', 1));
    QCOMPARE(screen->TxtBook->text(), QStringLiteral("0"));
    QCOMPARE(screen->LblStatus->text(),
             FormatDate(Today.addDays(-1)) +
                 QStringLiteral(" is past: its shows are no longer sold."));
    QVERIFY(messenger_.shown.isEmpty());
}

void TestFrmWindow::reservationDialogue()
{
    FrmWindow* screen = open();
    QVERIFY(screen);
    chooseShow(*screen, QStringLiteral("EVENING"));
    clickCell(*screen, gold('G', 1));
    const QString question = QStringLiteral(
        "This seat is reserved for MARY SMITH (555-0142) \r He has 2 seats reserved!\r Sell its "
        "seats (GOLD H10, H11, amount 250), cancel the reservation, or leave it?");
    // Enter or Esc leaves the reservation alone.
    clickCell(*screen, gold('H', 10));
    QCOMPARE(messenger_.texts(), QStringList{question});
    const ScriptedMessenger::Shown& shown = messenger_.shown.last();
    QCOMPARE(shown.title, QStringLiteral("CANCEL"));
    QCOMPARE(shown.choices, (QStringList{"&Sell Seats", "&Cancel Reservation", "&Leave"}));
    QCOMPARE(shown.defaultChoice, int(Counter::LeaveReservation));
    QCOMPARE(
        QueryValue(QStringLiteral("select status from telebookhdr where ticketno=101")).toString(),
        QStringLiteral("RESERVE"));
    messenger_.clear();

    // Picked up: its seats sold and printed as a ticket; the selection stays.
    messenger_.answerChoice(Counter::SellReservation);
    clickCell(*screen, gold('H', 11));
    QCOMPARE(messenger_.texts(), (QStringList{question, "Seats Booked \r Ticket No is 6"}));
    QCOMPARE(
        QueryValue(QStringLiteral("select status from telebookhdr where ticketno=101")).toString(),
        QStringLiteral("CANCEL"));
    for (int cell : {gold('H', 10), gold('H', 11)})
        QCOMPARE(screen->ImgSeat->cells()[cell].picture, SeatPicture::Booked);
    QVERIFY(screen->LblStatus->text().startsWith(
        QStringLiteral("Ticket No 6 booked: reservation 101 picked up.")));
    QCOMPARE(screen->selection().cells(), QList<int>{gold('G', 1)});
    QCOMPARE(screen->LblC[1]->text(), QStringLiteral("5/80"));
}

void TestFrmWindow::bookPrintAndCancel()
{
    FrmWindow* screen = open();
    QVERIFY(screen);
    chooseShow(*screen, QStringLiteral("EVENING"));
    clickCell(*screen, gold('G', 1));
    clickCell(*screen, gold('G', 2));
    // No at the question writes nothing and keeps the selection. Alt+B is the
    // screen's Book, not the main window's Book Seats menu.
    messenger_.answer(MsgAnswer::No);
    screen->ImgSeat->setFocus();
    QTest::keyClick(screen->ImgSeat, Qt::Key_B, Qt::AltModifier);
    QCOMPARE(messenger_.texts(), QStringList{"Book Seat(s) = 2\rAmount = 250"});
    QCOMPARE(messenger_.shown.last().title, QStringLiteral("Booking Confirmation"));
    QCOMPARE(messenger_.shown.last().icon, MsgIcon::Question);
    QCOMPARE(screen->TxtBook->text(), QStringLiteral("2"));
    messenger_.clear();

    const QStringList printsBefore = QDir(prints_.path()).entryList(QDir::Files);
    messenger_.answer(MsgAnswer::Yes);
    screen->CmdBook->click();
    QCOMPARE(messenger_.texts(),
             (QStringList{"Book Seat(s) = 2\rAmount = 250", "Seats Booked \r Ticket No is 6"}));
    QCOMPARE(messenger_.shown.last().title, QStringLiteral("Confirmed"));
    QCOMPARE(QDir(prints_.path()).entryList(QDir::Files).size(), printsBefore.size() + 1);
    QCOMPARE(screen->lastTicket(), qint64(6));
    QCOMPARE(screen->ImgSeat->cells()[gold('G', 1)].picture, SeatPicture::Booked);
    QCOMPARE(screen->TxtBook->text(), QStringLiteral("0"));
    QCOMPARE(screen->LblC[1]->text(), QStringLiteral("5/80"));
    QCOMPARE(
        QueryValue(QStringLiteral("select bookedby from bookinghdr where ticketno=6")).toString(),
        QStringLiteral("JOHN"));
    messenger_.clear();

    // Cancel Ticket: the frame, digits only, Esc works like No.
    screen->CmdCancel->click();
    QVERIFY(screen->FrCancel->isVisible());
    QVERIFY(!screen->CmdBook->isEnabled());
    QVERIFY(!screen->CmbShow->isEnabled());
    QCOMPARE(QApplication::focusWidget(), screen->TxtTicket);
    QTest::keyClick(screen->TxtTicket, Qt::Key_Escape);
    QVERIFY(!screen->FrCancel->isVisible());
    QVERIFY(screen->CmdBook->isEnabled());

    // What is cancelled is shown before Yes; No, the default, cancels nothing.
    screen->CmdCancel->click();
    QTest::keyClicks(screen->TxtTicket, QStringLiteral("a6b"));
    QCOMPARE(screen->TxtTicket->text(), QStringLiteral("6"));
    QTest::keyClick(screen->TxtTicket, Qt::Key_Return);
    const QString question =
        QStringLiteral("Cancel Ticket No 6?\rSCREEN 1, THE LONG QUEUE\rEVENING "
                       "19:00 on %1\rGOLD G1, G2\rRefund: 250")
            .arg(FormatDate(Today));
    QCOMPARE(messenger_.texts(), QStringList{question});
    QCOMPARE(messenger_.shown.last().buttons, MsgButtons::YesNoDefaultNo);
    QVERIFY(screen->FrCancel->isVisible());
    QCOMPARE(screen->ImgSeat->cells()[gold('G', 1)].picture, SeatPicture::Booked);
    messenger_.clear();
    messenger_.answer(MsgAnswer::Yes);
    QTest::keyClick(screen->TxtTicket, Qt::Key_Return);
    QCOMPARE(messenger_.texts(), QStringList{question});
    QCOMPARE(screen->LblStatus->text(), QStringLiteral("Ticket No 6 cancelled."));
    messenger_.clear();
    QVERIFY(!screen->FrCancel->isVisible());
    QVERIFY(screen->CmdBook->isEnabled());
    QCOMPARE(screen->ImgSeat->cells()[gold('G', 1)].picture, SeatPicture::Blank);
    QVERIFY(!screen->ImgSeat->cells()[gold('G', 1)].crossed);
    QCOMPARE(screen->LblC[1]->text(), QStringLiteral("3/80"));

    // The same number again: said, and the frame stays.
    screen->CmdCancel->click();
    screen->CmdOk->click();
    QCOMPARE(messenger_.texts(), QStringList{"Ticket No 6 is already cancelled!"});
    QVERIFY(screen->FrCancel->isVisible());
    messenger_.clear();
    screen->TxtTicket->setText(QStringLiteral("999"));
    screen->CmdOk->click();
    QCOMPARE(messenger_.texts(), QStringList{"Invalid ticket no!"});
    QCOMPARE(QApplication::focusWidget(), screen->TxtTicket);
    screen->CmdCanTicket->click();
    QVERIFY(!screen->FrCancel->isVisible());

    // The cancelled seats sell again.
    messenger_.clear();
    clickCell(*screen, gold('G', 1));
    messenger_.answer(MsgAnswer::Yes);
    screen->CmdBook->click();
    QCOMPARE(messenger_.texts().last(), QStringLiteral("Seats Booked \r Ticket No is 7"));
}

void TestFrmWindow::seatSoldMeanwhileIsRefused()
{
    FrmWindow* screen = open();
    QVERIFY(screen);
    chooseShow(*screen, QStringLiteral("EVENING"));
    clickCell(*screen, gold('G', 1));
    clickCell(*screen, gold('G', 2));
    // Another counter sells G2 after this screen's last refresh.
    QVERIFY(AddTicket(60, QStringLiteral("ONLINE"), F::Gold, Today, 4, QStringLiteral("G2")));
    messenger_.answer(MsgAnswer::Yes);
    screen->CmdBook->click();
    QCOMPARE(messenger_.texts(),
             (QStringList{"Book Seat(s) = 2\rAmount = 250", "Seat already booked!"}));
    QCOMPARE(messenger_.shown.last().title, QStringLiteral("Booking"));
    QCOMPARE(screen->TxtBook->text(), QStringLiteral("2")); // the selection stays
    QVERIFY(screen->LblStatus->text().contains(QStringLiteral("G 2")));
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from bookinghdr")).toLongLong(), 6);
}

void TestFrmWindow::ownSaleIsNoSaleOfAnotherCounter()
{
    FrmWindow* screen = open();
    QVERIFY(screen);
    chooseShow(*screen, QStringLiteral("EVENING"));
    clickCell(*screen, gold('G', 1));
    clickCell(*screen, gold('G', 2));
    // The boxes run the event loop as real ones do: the refresh that the sale
    // announces runs while "Confirmed" is open.
    messenger_.spinWhileShown(300);
    QStringList lines;
    messenger_.whileShown = [&](const ScriptedMessenger::Shown&) {
        lines.append(screen->LblStatus->text());
    };
    messenger_.answer(MsgAnswer::Yes);
    screen->CmdBook->click();
    QCOMPARE(messenger_.texts().last(), QStringLiteral("Seats Booked \r Ticket No is 6"));
    lines.append(screen->LblStatus->text());
    for (const QString& line : std::as_const(lines))
        QVERIFY2(!line.contains(QStringLiteral("meanwhile")), qPrintable(line));
    // After a PDF ticket the line names the file.
    QCOMPARE(screen->LblStatus->text(),
             QStringLiteral("Ticket No 6 booked. Printed to ") +
                 QDir::toNativeSeparators(main_->CryRep->lastPrintFile()));
}

void TestFrmWindow::anotherCountersSaleShowsAtOnce()
{
    FrmWindow* screen = open();
    QVERIFY(screen);
    chooseShow(*screen, QStringLiteral("EVENING"));
    clickCell(*screen, gold('G', 1));
    clickCell(*screen, gold('G', 2));
    screen->SeatRef->stop(); // only the notification may bring the change

    // Another counter sells G2 and the telephone program reserves G5, each in
    // a transaction of its own, on connections of their own.
    {
        QSqlDatabase other = TestDb::otherCounter(QStringLiteral("B"), 2000);
        QSqlQuery q(other);
        const QString day = Today.toString(Qt::ISODate);
        for (const QString& sql :
             {QStringLiteral("insert into bookinghdr (ticketno,showdt,showid,hallid,showname,"
                             "classid,movid,noofseats,amount,tax,surcharge,total,status,bookedby) "
                             "values (70,'%1',4,1,'EVENING',2,1,1,100,20,5,125,'ONLINE','MARY')")
                  .arg(day),
              QStringLiteral("insert into bookingdtl (sno,ticketno,row,seatno) values "
                             "(900,70,'G',2)"),
              QStringLiteral("insert into telebookhdr (ticketno,hallid,showdt,showname,classid,"
                             "movid,status) values (71,1,'%1','EVENING',2,1,'RESERVE')")
                  .arg(day),
              QStringLiteral("insert into telebookdtl (ticketno,row,seatno) values (71,'G',5)")})
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("B"));

    // The marks change without the 20 s refresh (bench_live times how soon);
    // only the seat sold meanwhile leaves the selection, and the status line
    // says which.
    QTRY_COMPARE_WITH_TIMEOUT(screen->ImgSeat->cells()[gold('G', 5)].picture, SeatPicture::Reserved,
                              5000);
    QCOMPARE(screen->ImgSeat->cells()[gold('G', 2)].picture, SeatPicture::Booked);
    QCOMPARE(screen->selection().cells(), QList<int>{gold('G', 1)});
    QCOMPARE(screen->TxtBook->text(), QStringLiteral("1"));
    QCOMPARE(screen->LblStatus->text(), QStringLiteral("Sold meanwhile at another counter: G 2"));
    QCOMPARE(screen->LblC[1]->text(), QStringLiteral("4/80"));
}

void TestFrmWindow::screenReaderHearsTheLine()
{
    // What the accessibility bridge reads of a control: its name. (The
    // offscreen platform has no bridge that could be listened to; the labels
    // announce a change of their name themselves.)
    const auto hears = [](QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    };
    FrmWindow* screen = open();
    QVERIFY(screen);
    chooseShow(*screen, QStringLiteral("EVENING"));
    clickCell(*screen, gold('G', 1));
    QCOMPARE(hears(screen->LblStatus), screen->LblStatus->text());
    // A seat of a second class is refused, aloud.
    clickCell(*screen, cellOf(0, 2));
    const QString refusal = QStringLiteral(
        "One ticket holds seats of one class: book or deselect the GOLD seats first.");
    QCOMPARE(screen->LblStatus->text(), refusal);
    QCOMPARE(hears(screen->LblStatus), refusal);
    QCOMPARE(hears(screen->LblMovie), QStringLiteral("Movie: THE LONG QUEUE"));
    QCOMPARE(hears(screen->LblTotal), QStringLiteral("Total Booked: 5"));

    // The status bar's panels read what they show.
    emit ConnectionKeeper::instance().lost();
    QCOMPARE(hears(main_->SBarPanel(3)),
             QStringLiteral("The database server cannot be reached: reconnecting..."));
    QCOMPARE(hears(main_->SBarPanel(5)), main_->SBarPanel(5)->text());
    emit ConnectionKeeper::instance().restored();
    QCOMPARE(hears(main_->SBarPanel(3)), QStringLiteral("TIRAVO(MULTIPLEX)"));
}

void TestFrmWindow::reprintByNumber()
{
    FrmWindow* screen = open();
    QVERIFY(screen);
    chooseShow(*screen, QStringLiteral("EVENING"));
    clickCell(*screen, gold('G', 1));
    messenger_.answer(MsgAnswer::Yes);
    screen->CmdBook->click();
    QCOMPARE(screen->lastTicket(), qint64(6));
    const qsizetype printed = QDir(prints_.path()).entryList(QDir::Files).size();

    // Ctrl+P offers the last sale's number; Enter prints it again.
    QTest::keyClick(screen->ImgSeat, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(screen->FrReprint->isVisible());
    QCOMPARE(screen->TxtReprint->text(), QStringLiteral("6"));
    QCOMPARE(screen->TxtReprint->selectedText(), QStringLiteral("6"));
    QTest::keyClick(screen->TxtReprint, Qt::Key_Return);
    QVERIFY(!screen->FrReprint->isVisible());
    QCOMPARE(QDir(prints_.path()).entryList(QDir::Files).size(), printed + 1);
    QVERIFY(screen->LblStatus->text().startsWith(QStringLiteral("Ticket No 6 printed again.")));

    // Also on a screen opened after this one closed.
    screen->CmdExit->click();
    QTRY_VERIFY(openScreens(*main_).isEmpty());
    screen = open();
    QVERIFY(screen);
    QTest::keyClick(screen->ImgSeat, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(screen->TxtReprint->text(), QStringLiteral("6"));
    // A cancelled ticket was refunded: it is not printed again.
    messenger_.clear();
    screen->TxtReprint->setText(QStringLiteral("2"));
    screen->CmdReprint->click();
    QCOMPARE(messenger_.texts(), QStringList{"Ticket No 2 is cancelled: it is not printed again."});
    QVERIFY(screen->FrReprint->isVisible());
    QTest::keyClick(screen->TxtReprint, Qt::Key_Escape);
    QVERIFY(!screen->FrReprint->isVisible());
    QCOMPARE(QDir(prints_.path()).entryList(QDir::Files).size(), printed + 1);
}

void TestFrmWindow::fitsTheCountersMonitor_data()
{
    QTest::addColumn<QSize>("monitor");
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("1024x768") << QSize(1024, 768);
}

void TestFrmWindow::fitsTheCountersMonitor()
{
    QFETCH(QSize, monitor);
    // The demo's largest hall: 1,000 seats in 20 rows of 50.
    CloseDatabase();
    QVERIFY(TestDb::openFresh());
    QCOMPARE(FillDemoCinema(Today, {}), DemoOutcome::Filled);
    const qint64 hall =
        QueryValue(QStringLiteral("select hallid from hall where hallname='SCREEN 3'"))
            .toLongLong();
    main_->resize(monitor);
    FrmWindow* screen = open(hall);
    QVERIFY(screen);
    QCOMPARE(screen->ImgSeat->cells().rowCount(), 20);
    QCoreApplication::processEvents();

    // Every control lies whole within the main window's inner area.
    const QWidget* area = main_->mdiArea()->viewport();
    const QRect inner = area->rect();
    for (QWidget* control :
         screen->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly) +
             QList<QWidget*>{screen->CmdBook, screen->CmdDeselect, screen->CmdCancel,
                             screen->CmdExit, screen->TxtBook, screen->CmbShow, screen->DtpDt,
                             screen->TxtVacant, screen->LblTotCash, screen->LblStatus}) {
        if (!control->isVisible())
            continue;
        const QRect placed(control->mapTo(area, QPoint(0, 0)), control->size());
        QVERIFY2(inner.contains(placed),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 outside %6x%7")
                                .arg(control->metaObject()->className())
                                .arg(placed.x())
                                .arg(placed.y())
                                .arg(placed.width())
                                .arg(placed.height())
                                .arg(inner.width())
                                .arg(inner.height())));
    }
    // The map shrinks to fit across; what does not fit down scrolls.
    QVERIFY(screen->ImgSeat->width() <= screen->Picture1->viewport()->width());
    QVERIFY(screen->ImgSeat->cellRect(49).right() < screen->Picture1->viewport()->width());
}

QTEST_MAIN(TestFrmWindow)
#include "tst_frmwindow.moc"
