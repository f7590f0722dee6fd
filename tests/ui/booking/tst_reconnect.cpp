// A counter outlives a restart of the PostgreSQL server: the program says so
// once, connects again by itself, keeps its screens, and tells whether a sale
// cut off by the restart went through. Stops and starts the test server of
// ./test, so CTest runs it alone.
#include "core/booking/Sale.h"
#include "core/db/ConnectionKeeper.h"
#include "core/db/Sql.h"
#include "core/program/Dates.h"
#include "core/sessions/Session.h"
#include "support/BookingFixture.h"
#include "support/MainWindow.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"
#include "ui/booking/FrmWindow.h"
#include "ui/shell/MDIMain.h"
#include "ui/widgets/SeatGrid.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace tiravo;
using namespace tiravo::test;

namespace {

// The screens' day, not the computer's: midnight during a run changes nothing.
const QDate Today(2031, 5, 16);

// Runs the script named by TIRAVO_TEST_PG_SERVER with one argument, "stop" or "start". It returns
// false when the variable is empty or the script exits non-zero, so a QVERIFY around it ends the
// test instead of going on with the server in an unknown state.
bool server(const char* command)
{
    const QString script = qEnvironmentVariable("TIRAVO_TEST_PG_SERVER");
    if (script.isEmpty())
        return false;
    return QProcess::execute(script, {QString::fromLatin1(command)}) == 0;
}

// Makes the row letter zero-based and shifts the seat number up by one before passing both to
// CellIndexOf; for example, G1 becomes CellIndexOf(6, 2).
int gold(char row, int number)
{
    return CellIndexOf(row - 'A', number + 1);
}

} // namespace

// Each test runs once per engine row from TestDb::addEngineRows. init skips the SQLite row,
// because only a server engine can be stopped and started.
class TestReconnect : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void initTestCase();
    void init();
    void cleanup();

    void idleCounterSellsAfterRestart();
    void saleCutOffIsToldAfterReconnecting();

private:
    FrmWindow* openEvening();

    ScriptedMessenger messenger_;
    std::unique_ptr<MDIMain> main_;
};

void TestReconnect::initTestCase()
{
    // Pins the booking screens' clock to 9:00 on Today, so the shows they offer do not depend on
    // when the run happens.
    FrmWindow::SetClock([] { return QDateTime(Today, QTime(9, 0)); });
    qputenv("TIRAVO_PRINT_DIR", QDir::tempPath().toUtf8());
}

void TestReconnect::init()
{
    if (TestDb::currentEngine() == QLatin1String("sqlite"))
        QSKIP("SQLite has no server to lose");
    if (qEnvironmentVariableIsEmpty("TIRAVO_TEST_PG_SERVER"))
        QFAIL("TIRAVO_TEST_PG_SERVER is not set: run the tests through ./test");
    messenger_.clear();
    QVERIFY(TestDb::openFresh());
    QVERIFY(FillBookingFixture(Today));
    SetCurrentSession({QStringLiteral("JOHN")});
    // The keeper starts only after the fresh database is open and the session is set. cleanup
    // stops it after the main window is gone and before the database closes, which reverses this
    // order.
    ConnectionKeeper::instance().start();
    main_ = std::make_unique<MDIMain>();
    main_->show();
}

void TestReconnect::cleanup()
{
    server("start"); // whatever a failed test left
    // The window goes first, so no screen is left using the keeper or the database when they are
    // shut down.
    main_.reset();
    ConnectionKeeper::instance().stop();
    CloseDatabase();
}

FrmWindow* TestReconnect::openEvening()
{
    // OpenBookingScreen may return null, and callers check that. findText returns the first show
    // whose text starts with EVENING; if there is none it returns -1, and setCurrentIndex(-1)
    // leaves no show selected.
    FrmWindow* screen = OpenBookingScreen(BookingFixture::Hall);
    if (screen)
        screen->CmbShow->setCurrentIndex(
            screen->CmbShow->findText(QStringLiteral("EVENING"), Qt::MatchStartsWith));
    return screen;
}

void TestReconnect::idleCounterSellsAfterRestart()
{
    FrmWindow* screen = openEvening();
    QVERIFY(screen);
    // Both spies exist before the server stops, so neither signal can be missed.
    QSignalSpy lost(&ConnectionKeeper::instance(), &ConnectionKeeper::lost);
    QSignalSpy restored(&ConnectionKeeper::instance(), &ConnectionKeeper::restored);
    QVERIFY(server("stop"));
    // Noticed while idle, and said once.
    QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, 10000);
    QVERIFY(StatusPanel(*main_, 3)->text().contains(QStringLiteral("cannot be reached")));
    QVERIFY(server("start"));
    QTRY_COMPARE_WITH_TIMEOUT(restored.size(), 1, 20000);
    // lost is still 1 after the restore: the loss was reported once, even though the keeper kept
    // trying during the outage.
    QCOMPARE(lost.size(), 1);
    QCOMPARE(StatusPanel(*main_, 3)->text(), QStringLiteral("TIRAVO(MULTIPLEX)"));
    QVERIFY(messenger_.shown.isEmpty()); // no box while the counter was idle

    // The same screen sells again, without a new login.
    screen->ImgSeat_Click(gold('G', 1));
    // The Cash answer is queued before the click, so the payment question that the click raises
    // receives it.
    messenger_.answerChoice(int(Payment::Cash));
    screen->CmdBook->click();
    QCOMPARE(messenger_.texts().last(), QStringLiteral("Seats Booked \n Ticket No is 1"));
}

void TestReconnect::saleCutOffIsToldAfterReconnecting()
{
    FrmWindow* screen = openEvening();
    QVERIFY(screen);
    // Two seats are selected, which is why TxtBook reads "2" after the cut-off sale.
    screen->ImgSeat_Click(gold('G', 1));
    screen->ImgSeat_Click(gold('G', 2));
    QSignalSpy restored(&ConnectionKeeper::instance(), &ConnectionKeeper::restored);
    QVERIFY(server("stop"));
    messenger_.answerChoice(int(Payment::Cash));
    screen->CmdBook->click();
    QCOMPARE(messenger_.texts().last(),
             QStringLiteral("The connection to the database was lost during the sale. Tiravo "
                            "connects again and then tells whether the ticket was sold."));
    QCOMPARE(screen->TxtBook->text(), QStringLiteral("2")); // nothing typed is lost
    messenger_.clear();

    QVERIFY(server("start"));
    QTRY_COMPARE_WITH_TIMEOUT(restored.size(), 1, 20000);
    // The restored signal and the follow-up message may arrive on different event loop turns, so
    // the test waits for the message separately.
    QTRY_VERIFY(!messenger_.shown.isEmpty());
    QCOMPARE(messenger_.texts(),
             QStringList{"The sale did not go through: nothing was written. The seats are still "
                         "selected."});
    QCOMPARE(screen->TxtBook->text(), QStringLiteral("2"));
    messenger_.clear();
    messenger_.answerChoice(int(Payment::Cash));
    screen->CmdBook->click();
    // Ticket number 1 again shows that the sale cut off by the restart wrote nothing.
    QCOMPARE(messenger_.texts().last(), QStringLiteral("Seats Booked \n Ticket No is 1"));
}

QTEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"
