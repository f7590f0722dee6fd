// The booking screen driven as a cashier drives it, offscreen.
#include "core/booking/BookingWatcher.h"
#include "core/db/ConnectionKeeper.h"
#include "core/db/Sql.h"
#include "core/demo/DemoCinema.h"
#include "core/program/Dates.h"
#include "core/program/Language.h"
#include "core/sessions/Session.h"
#include "support/BookingFixture.h"
#include "support/MainWindow.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"
#include "ui/booking/FrmWindow.h"
#include "ui/reports/ReportControl.h"
#include "ui/shell/MDIMain.h"
#include "ui/widgets/SeatGrid.h"
#include "ui/widgets/SeatMapView.h"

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
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSettings>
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

SeatPicture pictureOf(const FrmWindow& screen, int cell)
{
    return screen.ImgSeat->cells()[cell].picture;
}

// What the telephone program writes: its statements in one transaction, on a
// connection of its own. TODAY stands for the show day.
bool telephone(const QStringList& statements)
{
    bool ok = true;
    {
        QSqlDatabase tele = TestDb::otherCounter(QStringLiteral("TELE"), 5000);
        QSqlQuery query(tele);
        ok = tele.transaction();
        for (const QString& statement : statements) {
            if (ok && !query.exec(QString(statement).replace(QStringLiteral("TODAY"),
                                                             Today.toString(Qt::ISODate)))) {
                qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
                ok = false;
            }
        }
        ok = ok && tele.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("TELE"));
    return ok;
}

// Another counter: the driver, a process of its own on the test's database,
// at the screens' time.
void startCounter(QProcess& counter, const QStringList& arguments)
{
    const DataSource source = TestDb::freshSource();
    counter.start(QCoreApplication::applicationDirPath() + QStringLiteral("/counter_driver"),
                  QStringList{QStringLiteral("--database"),
                              source.engine == Engine::SQLite ? source.path : source.url.toString(),
                              QStringLiteral("--now"), clockNow.toString(Qt::ISODate)} +
                      arguments);
}

// The counter's first line that starts with `word`, read without running the
// event loop; empty when none came.
QString lineOf(QProcess& counter, const QString& word)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000) {
        while (counter.canReadLine()) {
            const QString line = QString::fromUtf8(counter.readLine()).trimmed();
            if (line.startsWith(word))
                return line;
        }
        if (!counter.waitForReadyRead(1000) && counter.state() == QProcess::NotRunning &&
            !counter.canReadLine())
            break;
    }
    return {};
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
    void cancelRefusedKeepsTheFrame_data();
    void cancelRefusedKeepsTheFrame();
    void seatSoldMeanwhileIsRefused();
    void ownSaleIsNoSaleOfAnotherCounter();
    void anotherCountersChangeShowsAtOnce_data();
    void anotherCountersChangeShowsAtOnce();
    void saleWhileAnotherCounterHoldsTheLock_data();
    void saleWhileAnotherCounterHoldsTheLock();
    void screenReaderHearsTheLine();
    void reprintByNumber();
    void failedPrintIsPrintedAgain();
    void fitsTheCountersMonitor_data();
    void fitsTheCountersMonitor();
    void largeHallZoomsAsLeftPerHall();

private:
    FrmWindow* open(qint64 hallId = F::Hall);

    ScriptedMessenger messenger_;
    std::unique_ptr<MDIMain> main_;
    QTemporaryDir prints_;
    QTemporaryDir config_;
};

void TestFrmWindow::initTestCase()
{
    qputenv("TIRAVO_PRINT_DIR", prints_.path().toUtf8());
    // The zoom each map was left at: this test's settings file, not the user's.
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    FrmWindow::SetClock([] { return clockNow; });
}

void TestFrmWindow::init()
{
    messenger_.clear();
    clockNow = QDateTime(Today, QTime(9, 0));
    QVERIFY(TestDb::openFresh());
    // A new connection for each test: the watcher starts over on it (the
    // program keeps one connection, and a reconnection restarts the watcher).
    BookingWatcher::instance().start();
    QVERIFY(FillBookingFixture(Today));
    QVERIFY(AddShowBookings(Today));
    SetCurrentSession({QStringLiteral("JOHN")});
    main_ = std::make_unique<MDIMain>();
    main_->resize(1280, 1000);
    main_->show();
    main_->hallsChanged();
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
    QCOMPARE(BookSeatsEntries(*main_).at(0)->data().toLongLong(), F::Hall);
    QCOMPARE(BookSeatsEntries(*main_).at(1)->data().toLongLong(), F::OtherHall);
    BookSeatsEntries(*main_).at(0)->trigger();
    BookSeatsEntries(*main_).at(0)->trigger();
    BookSeatsEntries(*main_).at(1)->trigger();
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
    BookSeatsEntries(*main_).at(0)->trigger();
    screens = openScreens(*main_);
    QCOMPARE(screens.last()->windowTitle(), QStringLiteral("AUDI 9 - Window Booking"));
    // Deleted: said, and nothing opens.
    for (const char* table : {"moviedetail where movid=2", "movie where hallid=2",
                              "seat where hallid=2", "class where hallid=2", "hall where hallid=2"})
        QVERIFY(ExecuteSql(QStringLiteral("delete from ") + QLatin1String(table)));
    BookSeatsEntries(*main_).at(1)->trigger();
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
        "This seat is reserved for MARY SMITH (555-0142) \n He has 2 seats reserved!\n Sell its "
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

    // No to how it is paid sells nothing: the reservation stays.
    messenger_.answerChoice(Counter::SellReservation);
    messenger_.answerChoice(Counter::NoSale);
    clickCell(*screen, gold('H', 11));
    QCOMPARE(messenger_.shown.size(), 2);
    QCOMPARE(
        QueryValue(QStringLiteral("select status from telebookhdr where ticketno=101")).toString(),
        QStringLiteral("RESERVE"));
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from bookinghdr")).toLongLong(), 5);
    messenger_.clear();

    // Picked up: its seats sold and printed as a ticket; the selection stays.
    // Paid at the pick-up: asked as a sale is.
    messenger_.answerChoice(Counter::SellReservation);
    messenger_.answerChoice(int(Payment::Card));
    clickCell(*screen, gold('H', 11));
    const QString pickUp = QStringLiteral("Reservation 101: Book Seat(s) = 2\nAmount = 250");
    QCOMPARE(messenger_.texts(), (QStringList{question, pickUp, "Seats Booked \n Ticket No is 6"}));
    QCOMPARE(messenger_.shown.at(1).choices, (QStringList{"&Cash", "C&ard", "&Other", "&No"}));
    QCOMPARE(messenger_.shown.at(1).defaultChoice, int(Payment::Cash));
    QCOMPARE(
        QueryValue(QStringLiteral("select status from telebookhdr where ticketno=101")).toString(),
        QStringLiteral("CANCEL"));
    QCOMPARE(
        QueryValue(QStringLiteral("select payment from bookinghdr where ticketno=6")).toString(),
        QStringLiteral("CARD"));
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
    messenger_.answerChoice(Counter::NoSale);
    screen->ImgSeat->setFocus();
    QTest::keyClick(screen->ImgSeat, Qt::Key_B, Qt::AltModifier);
    QCOMPARE(messenger_.texts(), QStringList{"Book Seat(s) = 2\nAmount = 250"});
    QCOMPARE(messenger_.shown.last().title, QStringLiteral("Booking Confirmation"));
    QCOMPARE(messenger_.shown.last().icon, MsgIcon::Question);
    // Answered by the way the customer pays; cash unless chosen otherwise.
    QCOMPARE(messenger_.shown.last().choices, (QStringList{"&Cash", "C&ard", "&Other", "&No"}));
    QCOMPARE(messenger_.shown.last().defaultChoice, int(Payment::Cash));
    QCOMPARE(screen->TxtBook->text(), QStringLiteral("2"));
    messenger_.clear();

    const QStringList printsBefore = QDir(prints_.path()).entryList(QDir::Files);
    messenger_.answerChoice(int(Payment::Card));
    screen->CmdBook->click();
    QCOMPARE(messenger_.texts(),
             (QStringList{"Book Seat(s) = 2\nAmount = 250", "Seats Booked \n Ticket No is 6"}));
    QCOMPARE(messenger_.shown.last().title, QStringLiteral("Confirmed"));
    QCOMPARE(QDir(prints_.path()).entryList(QDir::Files).size(), printsBefore.size() + 1);
    QCOMPARE(screen->lastTicket(), qint64(6));
    QCOMPARE(screen->ImgSeat->cells()[gold('G', 1)].picture, SeatPicture::Booked);
    QCOMPARE(screen->TxtBook->text(), QStringLiteral("0"));
    QCOMPARE(screen->LblC[1]->text(), QStringLiteral("5/80"));
    QCOMPARE(QueryValue(QStringLiteral("select bookedby||' '||payment from bookinghdr where "
                                       "ticketno=6"))
                 .toString(),
             QStringLiteral("JOHN CARD"));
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
        QStringLiteral("Cancel Ticket No 6?\nSCREEN 1, THE LONG QUEUE\nEVENING "
                       "19:00 on %1\nGOLD G1, G2\nRefund: 250, paid by Card")
            .arg(FormatDate(Today));
    QCOMPARE(messenger_.texts(), QStringList{question});
    QCOMPARE(messenger_.shown.last().buttons, MsgButtons::YesNoDefaultNo);
    QVERIFY(screen->FrCancel->isVisible());
    QCOMPARE(screen->ImgSeat->cells()[gold('G', 1)].picture, SeatPicture::Booked);
    messenger_.clear();
    messenger_.answer(MsgAnswer::Yes);
    QTest::keyClick(screen->TxtTicket, Qt::Key_Return);
    // The money goes back to the card, and the cashier is told so.
    QCOMPARE(messenger_.texts(),
             (QStringList{question,
                          "Ticket No 6 cancelled.\nRefund 250 to the card it was paid with."}));
    QCOMPARE(screen->LblStatus->text(),
             QStringLiteral("Ticket No 6 cancelled. Refund 250 to the card it was paid with."));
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
    messenger_.answerChoice(int(Payment::Cash));
    screen->CmdBook->click();
    QCOMPARE(messenger_.texts().last(), QStringLiteral("Seats Booked \n Ticket No is 7"));
    // The card, chosen last, was the default; cash was chosen this time.
    QCOMPARE(messenger_.shown.first().defaultChoice, int(Payment::Card));
    QCOMPARE(
        QueryValue(QStringLiteral("select payment from bookinghdr where ticketno=7")).toString(),
        QStringLiteral("CASH"));
}

void TestFrmWindow::cancelRefusedKeepsTheFrame_data()
{
    // Ticket 72, GOLD G9, of the show `show` on the day `day` days from today.
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("show");
    QTest::addColumn<bool>("showGone"); // its show left the run
    QTest::addColumn<bool>("late");     // the show starts while the question is open
    QTest::addColumn<QString>("box");
    QTest::newRow("a ticket of yesterday")
        << -1 << 4 << false << false << "Ticket time has expired!";
    QTest::newRow("a ticket whose show left the run")
        << 0 << 5 << true << false
        << "The show of ticket No 72 is no longer in its run: it cannot be cancelled!";
    QTest::newRow("the show starts while the question is open")
        << 0 << 4 << false << true << "Ticket time has expired!";
}

void TestFrmWindow::cancelRefusedKeepsTheFrame()
{
    QFETCH(int, day);
    QFETCH(int, show);
    QFETCH(bool, showGone);
    QFETCH(bool, late);
    QFETCH(QString, box);
    QVERIFY(AddTicket(72, QStringLiteral("ONLINE"), F::Gold, Today.addDays(day), show,
                      QStringLiteral("G9"), 125));
    if (showGone)
        QVERIFY(ExecuteSql(QStringLiteral("delete from moviedetail where movid=1 and showid=?"),
                           {show}));
    FrmWindow* screen = open();
    QVERIFY(screen);
    screen->CmdCancel->click();
    QTest::keyClicks(screen->TxtTicket, QStringLiteral("72"));
    messenger_.answer(MsgAnswer::Yes);
    messenger_.whileShown = [late](const ScriptedMessenger::Shown&) {
        if (late)
            clockNow = QDateTime(Today, QTime(19, 0));
    };
    QTest::keyClick(screen->TxtTicket, Qt::Key_Return);
    QCOMPARE(messenger_.last(), box);
    QCOMPARE(messenger_.shown.size(), late ? 2 : 1);
    if (late)
        QVERIFY(messenger_.shown.first().text.startsWith(QStringLiteral("Cancel Ticket No 72?")));
    // The frame stays, with the number selected for another try, and the
    // rest of the screen waits for it.
    QVERIFY(screen->FrCancel->isVisible());
    QCOMPARE(QApplication::focusWidget(), screen->TxtTicket);
    QCOMPARE(screen->TxtTicket->selectedText(), QStringLiteral("72"));
    QVERIFY(!screen->CmdBook->isEnabled());
    QVERIFY(!screen->CmbShow->isEnabled());
    QCOMPARE(
        QueryValue(QStringLiteral("select status from bookinghdr where ticketno=72")).toString(),
        QStringLiteral("ONLINE"));
    screen->CmdCanTicket->click();
    QVERIFY(!screen->FrCancel->isVisible());
    QVERIFY(screen->CmdBook->isEnabled());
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
    messenger_.answerChoice(int(Payment::Cash));
    screen->CmdBook->click();
    QCOMPARE(messenger_.texts(),
             (QStringList{"Book Seat(s) = 2\nAmount = 250", "Seat already booked!"}));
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
    messenger_.answerChoice(int(Payment::Cash));
    screen->CmdBook->click();
    QCOMPARE(messenger_.texts().last(), QStringLiteral("Seats Booked \n Ticket No is 6"));
    lines.append(screen->LblStatus->text());
    for (const QString& line : std::as_const(lines))
        QVERIFY2(!line.contains(QStringLiteral("meanwhile")), qPrintable(line));
    // After a PDF ticket the line names the file.
    QCOMPARE(screen->LblStatus->text(),
             QStringLiteral("Ticket No 6 booked. Printed to ") +
                 QDir::toNativeSeparators(main_->printer()->lastPrintFile()));
}

void TestFrmWindow::anotherCountersChangeShowsAtOnce_data()
{
    // One change per row, each waited for at its own seat: a change that
    // does not notify fails its row.
    QTest::addColumn<QStringList>("counter");    // another counter's driver arguments
    QTest::addColumn<QStringList>("statements"); // else the telephone program's
    QTest::addColumn<int>("cell");               // the seat that shows the change
    QTest::addColumn<SeatPicture>("picture");
    QTest::addColumn<QList<int>>("selected"); // of G1 and G2, selected before
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("figure"); // GOLD seats booked / all
    const QList<int> both = {gold('G', 1), gold('G', 2)};
    const QString fare =
        QStringLiteral("2 seat(s) of GOLD: amount 200, tax 40, surcharge 10, total 250");
    // Another counter sells and cancels through the core, in a process of its own.
    QTest::newRow("a counter sale")
        << QStringList{"--seats", "G2", "--attempts", "1"} << QStringList() << gold('G', 2)
        << SeatPicture::Booked << QList<int>{gold('G', 1)}
        << "Sold meanwhile at another counter: G 2"
        << "4/80";
    QTest::newRow("a cancellation at another counter")
        << QStringList{"--cancel-ticket", "1"} << QStringList() << gold('E', 5)
        << SeatPicture::Blank << both << fare << "0/80";
    QTest::newRow("a telephone reservation")
        << QStringList()
        << QStringList{"insert into telebookhdr (ticketno,hallid,showdt,showname,classid,movid,"
                       "status) values (71,1,'TODAY','EVENING',2,1,'RESERVE')",
                       "insert into telebookdtl (ticketno,row,seatno) values (71,'G',5)"}
        << gold('G', 5) << SeatPicture::Reserved << both << fare << "3/80";
    // The telephone program commits statement by statement: each of these
    // changes one table only.
    QTest::newRow("a seat added to a reservation")
        << QStringList()
        << QStringList{"insert into telebookdtl (ticketno,row,seatno) values (101,'H',12)"}
        << gold('H', 12) << SeatPicture::Reserved << both << fare << "3/80";
    QTest::newRow("a reservation cancelled by telephone")
        << QStringList() << QStringList{"update telebookhdr set status='CANCEL' where ticketno=101"}
        << gold('H', 10) << SeatPicture::Blank << both << fare << "3/80";
    QTest::newRow("a seat row of a telephone ticket")
        << QStringList()
        << QStringList{"insert into bookingdtl (sno,ticketno,row,seatno) values (900,3,'B',5)"}
        << cellOf(1, 6) << SeatPicture::Telephone << both << fare << "3/80";
    QTest::newRow("a complimentary ticket taken back")
        << QStringList() << QStringList{"update bookinghdr set status='CANCEL' where ticketno=4"}
        << cellOf(9, 18) << SeatPicture::Blank << both << fare << "3/80";
}

void TestFrmWindow::anotherCountersChangeShowsAtOnce()
{
    QFETCH(QStringList, counter);
    QFETCH(QStringList, statements);
    QFETCH(int, cell);
    QFETCH(SeatPicture, picture);
    QFETCH(QList<int>, selected);
    QFETCH(QString, line);
    QFETCH(QString, figure);
    FrmWindow* screen = open();
    QVERIFY(screen);
    chooseShow(*screen, QStringLiteral("EVENING"));
    clickCell(*screen, gold('G', 1));
    clickCell(*screen, gold('G', 2));
    screen->SeatRef->stop(); // only the notification may bring the change
    QVERIFY(pictureOf(*screen, cell) != picture);

    if (!counter.isEmpty()) {
        QProcess other;
        startCounter(other, counter);
        QVERIFY(other.waitForFinished(30000));
        const QString said = QString::fromUtf8(other.readAllStandardOutput()).trimmed();
        QVERIFY2(said.startsWith(QStringLiteral("BOOKED")) ||
                     said.startsWith(QStringLiteral("CANCELLED")),
                 qPrintable(said));
    } else {
        QVERIFY(telephone(statements));
    }

    // The mark changes without the 20 s refresh (bench_live times how soon);
    // only a seat sold meanwhile leaves the selection, and the line says which.
    QTRY_COMPARE_WITH_TIMEOUT(pictureOf(*screen, cell), picture, 5000);
    QCOMPARE(screen->selection().cells(), selected);
    QCOMPARE(screen->TxtBook->text(), QString::number(selected.size()));
    QCOMPARE(screen->LblStatus->text(), line);
    QCOMPARE(screen->LblC[1]->text(), figure);
}

void TestFrmWindow::saleWhileAnotherCounterHoldsTheLock_data()
{
    QTest::addColumn<bool>("freed"); // the other counter ends its sale while this one waits
    QTest::newRow("held for the whole wait: busy") << false;
    QTest::newRow("freed while this counter waits: sold") << true;
}

void TestFrmWindow::saleWhileAnotherCounterHoldsTheLock()
{
    QFETCH(bool, freed);
    FrmWindow* screen = open();
    QVERIFY(screen);
    chooseShow(*screen, QStringLiteral("EVENING"));
    clickCell(*screen, gold('G', 1));
    clickCell(*screen, gold('G', 2));
    screen->SeatRef->stop();

    // The telephone program reserves G5 before the other counter takes the
    // lock (SQLite lets one writer in at a time). Nothing runs the event loop
    // until the sale waits, so this screen hears of it while the sale waits.
    QVERIFY(telephone({"insert into telebookhdr (ticketno,hallid,showdt,showname,classid,movid,"
                       "status) values (71,1,'TODAY','EVENING',2,1,'RESERVE')",
                       "insert into telebookdtl (ticketno,row,seatno) values (71,'G',5)"}));
    QProcess other;
    startCounter(other, {"--seats", "H1", "--attempts", "1", "--hold-at", "locked"});
    QCOMPARE(lineOf(other, QStringLiteral("PAUSED")), QStringLiteral("PAUSED locked"));
    const auto cleanUp = qScopeGuard([&] {
        other.kill();
        other.waitForFinished();
    });

    // The window runs its timers while the sale waits; a probe of the test's
    // own looks at the map meanwhile. Once the refresh that the change asks
    // for is held back, the other counter may end its sale.
    const int loads = screen->counter().mapLoads();
    const qint64 tickets =
        QueryValue(QStringLiteral("select count(*) from bookinghdr")).toLongLong();
    bool heldBack = false;
    QStringList during;
    QTimer probe;
    probe.setInterval(5);
    connect(&probe, &QTimer::timeout, this, [&] {
        if (!screen->counter().isSelling())
            return;
        if (screen->counter().mapLoads() != loads && !during.contains(QStringLiteral("read")))
            during.append(QStringLiteral("read"));
        if (pictureOf(*screen, gold('G', 5)) != SeatPicture::Blank &&
            !during.contains(QStringLiteral("G5 shown")))
            during.append(QStringLiteral("G5 shown"));
        if (screen->counter().refreshDue() && !heldBack) {
            heldBack = true;
            if (freed)
                other.write("go\n");
        }
    });
    probe.start();
    messenger_.answerChoice(int(Payment::Cash));
    screen->CmdBook->click();
    probe.stop();
    // No refresh during the sale, though one was asked for.
    QCOMPARE(during, QStringList());
    QVERIFY(heldBack);
    QCOMPARE(pictureOf(*screen, gold('G', 5)), SeatPicture::Reserved);

    if (!freed) {
        QCOMPARE(messenger_.texts(),
                 (QStringList{"Book Seat(s) = 2\nAmount = 250",
                              "The other counters are busy booking. Please try again."}));
        QCOMPARE(messenger_.shown.last().title, QStringLiteral("Booking"));
        QCOMPARE(messenger_.shown.last().icon, MsgIcon::Information);
        // Exactly one refresh after it; nothing sold, the selection kept.
        QCOMPARE(screen->counter().mapLoads(), loads + 1);
        QCOMPARE(QueryValue(QStringLiteral("select count(*) from bookinghdr")).toLongLong(),
                 tickets);
        QCOMPARE(screen->selection().cells(), (QList<int>{gold('G', 1), gold('G', 2)}));
        QCOMPARE(screen->TxtBook->text(), QStringLiteral("2"));
        // The other counter ends its sale now.
        other.write("go\n");
    } else {
        QCOMPARE(messenger_.texts().last(), QStringLiteral("Seats Booked \n Ticket No is 7"));
        QCOMPARE(pictureOf(*screen, gold('G', 1)), SeatPicture::Booked);
        QCOMPARE(pictureOf(*screen, gold('G', 2)), SeatPicture::Booked);
    }
    QVERIFY(other.waitForBytesWritten(5000) || other.bytesToWrite() == 0);
    QTRY_COMPARE_WITH_TIMEOUT(pictureOf(*screen, gold('H', 1)), SeatPicture::Booked, 10000);
    QVERIFY(lineOf(other, QStringLiteral("BOOKED")).startsWith(QStringLiteral("BOOKED 6 ")));

    // Live updates go on as before.
    QVERIFY(telephone({"insert into telebookdtl (ticketno,row,seatno) values (71,'G',6)"}));
    QTRY_COMPARE_WITH_TIMEOUT(pictureOf(*screen, gold('G', 6)), SeatPicture::Reserved, 5000);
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
    QCOMPARE(hears(StatusPanel(*main_, 3)),
             QStringLiteral("The database server cannot be reached: reconnecting..."));
    QCOMPARE(hears(StatusPanel(*main_, 5)), StatusPanel(*main_, 5)->text());
    emit ConnectionKeeper::instance().restored();
    QCOMPARE(hears(StatusPanel(*main_, 3)), QStringLiteral("TIRAVO(MULTIPLEX)"));
}

void TestFrmWindow::reprintByNumber()
{
    FrmWindow* screen = open();
    QVERIFY(screen);
    chooseShow(*screen, QStringLiteral("EVENING"));
    clickCell(*screen, gold('G', 1));
    messenger_.answerChoice(int(Payment::Cash));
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

void TestFrmWindow::failedPrintIsPrintedAgain()
{
    // The ticket folder cannot be made: a file of its name is in the way.
    const QString blocked = prints_.filePath(QStringLiteral("blocked"));
    QFile in(blocked);
    QVERIFY(in.open(QIODevice::WriteOnly));
    in.close();
    qputenv("TIRAVO_PRINT_DIR", blocked.toUtf8());
    const auto restore =
        qScopeGuard([this] { qputenv("TIRAVO_PRINT_DIR", prints_.path().toUtf8()); });
    const qsizetype printed = QDir(prints_.path()).entryList(QDir::Files).size();

    FrmWindow* screen = open();
    QVERIFY(screen);
    chooseShow(*screen, QStringLiteral("EVENING"));
    clickCell(*screen, gold('G', 1));
    messenger_.answerChoice(int(Payment::Cash));
    screen->CmdBook->click();
    // Sold all the same, and the cashier is told how to print it.
    const QString cannot =
        QStringLiteral("Cannot print the ticket: the folder %1 cannot be created.").arg(blocked);
    QCOMPARE(
        messenger_.texts(),
        (QStringList{"Book Seat(s) = 1\nAmount = 125", cannot, "Seats Booked \n Ticket No is 6",
                     "Ticket No 6 is booked but was not printed. Press Ctrl+P on this "
                     "booking screen to print it again."}));
    QCOMPARE(screen->LblStatus->text(),
             QStringLiteral("Ticket No 6 booked. The ticket was not printed."));
    QCOMPARE(pictureOf(*screen, gold('G', 1)), SeatPicture::Booked);
    QCOMPARE(
        QueryValue(QStringLiteral("select status from bookinghdr where ticketno=6")).toString(),
        QStringLiteral("ONLINE"));
    messenger_.clear();

    // Ctrl+P does nothing while the cancel frame is open.
    screen->CmdCancel->click();
    QTest::keyClick(screen->TxtTicket, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(!screen->FrReprint->isVisible());
    screen->CmdCanTicket->click();

    // Ctrl+P offers the ticket; while the folder is still in the way it says so.
    QTest::keyClick(screen->ImgSeat, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(screen->TxtReprint->text(), QStringLiteral("6"));
    QTest::keyClick(screen->TxtReprint, Qt::Key_Return);
    QCOMPARE(messenger_.texts(), QStringList{cannot});
    QCOMPARE(screen->LblStatus->text(), QStringLiteral("Ticket No 6 was not printed."));
    messenger_.clear();

    // Once the folder can be written, it prints.
    qputenv("TIRAVO_PRINT_DIR", prints_.path().toUtf8());
    QTest::keyClick(screen->ImgSeat, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(screen->TxtReprint, Qt::Key_Return);
    QVERIFY(messenger_.shown.isEmpty());
    QCOMPARE(QDir(prints_.path()).entryList(QDir::Files).size(), printed + 1);
    QVERIFY(screen->LblStatus->text().startsWith(QStringLiteral("Ticket No 6 printed again.")));
}

void TestFrmWindow::fitsTheCountersMonitor_data()
{
    QTest::addColumn<QSize>("monitor");
    QTest::addColumn<QString>("language");
    QTest::newRow("1366x768") << QSize(1366, 768) << "en";
    QTest::newRow("1024x768") << QSize(1024, 768) << "en";
    // German captions are longer.
    QTest::newRow("1024x768 German") << QSize(1024, 768) << "de";
}

void TestFrmWindow::fitsTheCountersMonitor()
{
    QFETCH(QSize, monitor);
    QFETCH(QString, language);
    QCOMPARE(InstallTranslations(language), language);
    const auto english = qScopeGuard([] { InstallTranslations(QStringLiteral("en")); });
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
    QCOMPARE(screen->CmdBook->text(), language == QLatin1String("de")
                                          ? QStringLiteral("Plätze &buchen")
                                          : QStringLiteral("&Book Seats"));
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
        // A button shows its whole caption.
        if (const auto* button = qobject_cast<QPushButton*>(control))
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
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
    // The screen is across the top, on the side of row A.
    QVERIFY(screen->ImgSeat->screenRect().bottom() < screen->ImgSeat->cellRect(0).top());
    QVERIFY(screen->ImgSeat->screenRect().right() >= screen->ImgSeat->cellRect(49).right() - 1);
}

void TestFrmWindow::largeHallZoomsAsLeftPerHall()
{
    CloseDatabase();
    QVERIFY(TestDb::openFresh());
    QCOMPARE(FillDemoCinema(Today, {}), DemoOutcome::Filled);
    auto hallNamed = [](const char* name) {
        return QueryValue(QStringLiteral("select hallid from hall where hallname='?'"),
                          {QString::fromLatin1(name)})
            .toLongLong();
    };
    const qint64 large = hallNamed("SCREEN 3");
    const qint64 small = hallNamed("SCREEN 1");
    QSettings(QStringLiteral("tiravo"), QStringLiteral("tiravo")).remove(QStringLiteral("zoom"));
    main_->resize(1024, 768);
    FrmWindow* screen = open(large);
    QVERIFY(screen);
    QCoreApplication::processEvents();
    QCOMPARE(screen->Picture1->zoom(), 0);
    const int fitted = screen->ImgSeat->columnPitch();

    // Ctrl+plus twice from the date box: larger seats, the map scrolls, and a
    // click still lands on the seat clicked.
    screen->DtpDt->setFocus();
    QTest::keyClick(screen->DtpDt, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(screen->DtpDt, Qt::Key_Plus, Qt::ControlModifier);
    const int zoomed = screen->Picture1->zoom();
    QVERIFY(zoomed > fitted);
    QVERIFY(screen->ImgSeat->width() > screen->Picture1->viewport()->width());
    const int seat = CellIndexOf(0, 2);
    const QPoint centre = screen->ImgSeat->pictureRect(seat).center();
    screen->Picture1->ensureVisible(centre.x(), centre.y());
    QVERIFY(screen->Picture1->viewport()->rect().contains(screen->ImgSeat->mapTo(
        screen->Picture1->viewport(), screen->ImgSeat->pictureRect(seat).center())));
    clickCell(*screen, seat);
    QCOMPARE(screen->ImgSeat->cursorCell(), seat);
    messenger_.clear(); // no show chosen: nothing to select
    // Every button stays in view.
    const QRect inner = main_->mdiArea()->viewport()->rect();
    for (QWidget* control :
         QList<QWidget*>{screen->CmdBook, screen->CmdExit, screen->CmdCancel, screen->LblStatus}) {
        QVERIFY(inner.contains(
            QRect(control->mapTo(main_->mdiArea()->viewport(), QPoint(0, 0)), control->size())));
    }
    screen->CmdExit->click();
    QTRY_VERIFY(openScreens(*main_).isEmpty());

    // The hall opens again as it was left; another hall fits.
    screen = open(large);
    QCOMPARE(screen->Picture1->zoom(), zoomed);
    FrmWindow* other = open(small);
    QCOMPARE(other->Picture1->zoom(), 0);
    // Ctrl+0 fits the hall again, and so it opens next time.
    screen->DtpDt->setFocus();
    QTest::keyClick(screen->DtpDt, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(screen->Picture1->zoom(), 0);
    QCOMPARE(open(large)->Picture1->zoom(), 0);
    QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.last()));
}

QTEST_MAIN(TestFrmWindow)
#include "tst_frmwindow.moc"
