// A counter behind a network that fails: a loopback proxy between the counter
// and the PostgreSQL server goes silent (keeps the sockets, passes nothing),
// resets every connection, or passes the counter's data on while it holds the
// server's answers. After each fault the window never stopped answering for
// 5 s, the status bar said that the counter reconnects, the booking lock was
// free again within seconds and another counter sold meanwhile, the counter
// came back by itself, and a sale that the fault cut off was told as the
// database holds it, whole or not at all.
//
// CTest runs it twice: as it is, and under a German desktop (LANGUAGE=de),
// where libpq's own messages are German.
#include "core/booking/Sale.h"
#include "core/db/ConnectionKeeper.h"
#include "core/db/Database.h"
#include "core/db/DriverHandle.h"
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
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>

using namespace tiravo;
using namespace tiravo::test;

namespace {

// The screens' day, not the computer's.
const QDate Today(2031, 5, 16);
// How long the window may go without answering.
constexpr qint64 AnswerBoundMs = 5000;
const QString Reconnecting =
    QStringLiteral("The database server cannot be reached: reconnecting...");

int gold(char row, int number)
{
    return CellIndexOf(row - 'A', number + 1);
}

// The proxy of the test: tcp_proxy, a process of its own.
class Proxy
{
public:
    bool start(const QUrl& server)
    {
        process_.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tcp_proxy"),
                       {server.host(), QString::number(server.port(5432))});
        const QString line = readLine();
        if (!line.startsWith(QLatin1String("port ")))
            return false;
        port_ = line.mid(5).toInt();
        return port_ > 0;
    }
    ~Proxy()
    {
        process_.write("quit\n");
        if (!process_.waitForFinished(2000))
            process_.kill();
        process_.waitForFinished();
    }
    int port() const { return port_; }
    // Sends a command and waits for its "ok": from here on the proxy acts so.
    bool tell(const QString& command)
    {
        process_.write((command + QLatin1Char('\n')).toUtf8());
        return readLine() == QStringLiteral("ok ") + command;
    }

private:
    QString readLine()
    {
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(5000))
                return {};
        }
        return QString::fromUtf8(process_.readLine()).trimmed();
    }

    QProcess process_;
    int port_ = 0;
};

// How soon the booking lock is free for another counter: a connection of its
// own, straight to the server, tries to take the lock row every few
// milliseconds from a thread of its own, however the window fares.
class LockWatch
{
public:
    explicit LockWatch(const DataSource& server) : server_(server) {}
    ~LockWatch()
    {
        stop_ = true;
        if (thread_)
            thread_->wait();
    }
    void start()
    {
        thread_.reset(QThread::create([this] { run(); }));
        thread_->start();
    }
    // Milliseconds from start() to the first time the lock was free; -1 until then.
    qint64 freeAfterMs() const { return freeAfter_; }

private:
    void run()
    {
        QElapsedTimer clock;
        clock.start();
        const QString name = QStringLiteral("lockwatch");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(server_.url.host());
            db.setPort(server_.url.port(5432));
            db.setDatabaseName(server_.url.path().mid(1));
            db.setUserName(server_.url.userName());
            if (db.open()) {
                while (!stop_ && freeAfter_ < 0) {
                    QSqlQuery q(db);
                    db.transaction();
                    const bool free =
                        q.exec(QStringLiteral("set local lock_timeout = 100")) &&
                        q.exec(QStringLiteral("select \"full\" from permission for update")) &&
                        q.next() && q.value(0).toInt() == 0;
                    db.rollback();
                    if (free)
                        freeAfter_ = clock.elapsed();
                    else
                        QThread::msleep(20);
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    DataSource server_;
    std::unique_ptr<QThread> thread_;
    std::atomic<qint64> freeAfter_ = -1;
    std::atomic<bool> stop_ = false;
};

// The longest time between two turns of the event loop while it lives.
class LoopWatch
{
public:
    LoopWatch()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = qMax(longest_, since_.restart()); });
        since_.start();
        timer_.start();
    }
    qint64 longestMs() const { return qMax(longest_, since_.elapsed()); }

private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

} // namespace

class TestBadNetwork : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void initTestCase();
    void init();
    void cleanup();

    void counterSurvivesTheFault_data();
    void counterSurvivesTheFault();
    void cancellationCutOff_data();
    void cancellationCutOff();
    void closingWhileTheServerIsSilent();

private:
    DataSource server_;
    std::unique_ptr<Proxy> proxy_;
    ScriptedMessenger messenger_;
    std::unique_ptr<MDIMain> main_;
};

void TestBadNetwork::initTestCase()
{
    FrmWindow::SetClock([] { return QDateTime(Today, QTime(9, 0)); });
    qputenv("TIRAVO_PRINT_DIR", QDir::tempPath().toUtf8());
    if (qgetenv("LANGUAGE") == "de") {
        // The run under a German desktop proves something only if libpq
        // really speaks German here.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("de"));
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(1);
        QVERIFY(!db.open());
        const QString said = db.lastError().text();
        QVERIFY2(said.contains(QStringLiteral("Verbindung")), qPrintable(said));
        db = {};
        QSqlDatabase::removeDatabase(QStringLiteral("de"));
    }
}

void TestBadNetwork::init()
{
    if (TestDb::currentEngine() == QLatin1String("sqlite"))
        QSKIP("SQLite has no network to lose");
    messenger_.clear();
    // Another counter may sell meanwhile: the message box runs the event loop.
    messenger_.spinWhileShown(50);
    QVERIFY(TestDb::openFresh());
    QVERIFY(FillBookingFixture(Today));
    server_ = TestDb::freshSource();
    CloseDatabase();

    proxy_ = std::make_unique<Proxy>();
    QVERIFY(proxy_->start(server_.url));
    DataSource behind = server_;
    behind.url.setPort(proxy_->port());
    const OpenResult opened = OpenDatabase(behind, NewDatabase::Refused, {});
    QVERIFY2(opened.ok, qPrintable(opened.error));
    SetCurrentSession({QStringLiteral("JOHN")});
    ConnectionKeeper::instance().start();
    main_ = std::make_unique<MDIMain>();
    main_->show();
}

void TestBadNetwork::cleanup()
{
    SetSaleTestHooks({});
    ConnectionKeeper::instance().setEndsPreviousSession(true);
    main_.reset();
    ConnectionKeeper::instance().stop();
    CloseDatabase();
    proxy_.reset();
}

void TestBadNetwork::counterSurvivesTheFault_data()
{
    QTest::addColumn<QString>("step");  // the sale's step where the fault starts; "" idle
    QTest::addColumn<QString>("fault"); // the proxy's command
    QTest::addColumn<int>("silentMs");  // the fault lasts at least so long
    QTest::addColumn<bool>("sold");     // the cut-off sale went through
    // The server never hears of the break: the counter's old session lives on,
    // holding the lock, with its commit still on the way, until the counter
    // ends it after reconnecting.
    QTest::addColumn<bool>("lingers");
    // And the server keeps that session past the reconnection, until its
    // commit lands: the sale stays unresolved until then.
    QTest::addColumn<bool>("kept");

    QTest::newRow("silent while idle") << ""
                                       << "silent" << 0 << false << false << false;
    QTest::newRow("silent in the middle of a sale") << "header"
                                                    << "silent" << 0 << false << false << false;
    QTest::newRow("reset in the middle of a sale") << "seat"
                                                   << "reset" << 0 << false << false << false;
    // The commit reaches the server, its answer never reaches the counter.
    QTest::newRow("committed just before the drop") << "commit"
                                                    << "oneway" << 0 << true << false << false;
    QTest::newRow("commit still on the way") << "commit"
                                             << "silent" << 0 << false << true << false;
    QTest::newRow("commit lands after the reconnection") << "commit"
                                                         << "silent" << 0 << true << true << true;
    QTest::newRow("silent for 30 s then back") << "header"
                                               << "silent" << 30000 << false << false << false;
}

void TestBadNetwork::counterSurvivesTheFault()
{
    QFETCH(QString, step);
    QFETCH(QString, fault);
    QFETCH(int, silentMs);
    QFETCH(bool, sold);
    QFETCH(bool, lingers);
    QFETCH(bool, kept);
    ConnectionKeeper::instance().setEndsPreviousSession(!kept);

    FrmWindow* screen = OpenBookingScreen(BookingFixture::Hall);
    QVERIFY(screen);
    screen->CmbShow->setCurrentIndex(
        screen->CmbShow->findText(QStringLiteral("EVENING"), Qt::MatchStartsWith));
    const int oldSession = ServerSessionPid(DbConnection());
    QVERIFY(oldSession != 0);

    QElapsedTimer clock;
    qint64 faultAt = -1;
    qint64 lostAt = -1;
    qint64 restoredAt = -1;
    qint64 forwardAt = -1; // the server answers again
    connect(&ConnectionKeeper::instance(), &ConnectionKeeper::lost, this,
            [&] { lostAt = clock.elapsed(); });
    connect(&ConnectionKeeper::instance(), &ConnectionKeeper::restored, this,
            [&] { restoredAt = clock.elapsed(); });
    const auto disconnectSpies =
        qScopeGuard([this] { ConnectionKeeper::instance().disconnect(this); });
    LockWatch lock(server_);
    bool told = false;
    auto startFault = [&] {
        told = proxy_->tell(fault);
        faultAt = clock.elapsed();
        lock.start();
    };

    LoopWatch loop;
    clock.start();
    if (step.isEmpty()) {
        startFault();
    } else {
        screen->ImgSeat_Click(gold('G', 1));
        screen->ImgSeat_Click(gold('G', 2));
        SaleTestHooks hooks;
        hooks.atStep = [&](const char* at) {
            if (faultAt >= 0 || step != QLatin1String(at))
                return;
            if (lingers)
                QVERIFY(ExecuteSql(
                    QStringLiteral("set local idle_in_transaction_session_timeout = 0")));
            startFault();
        };
        SetSaleTestHooks(hooks);
        messenger_.answerChoice(int(Payment::Cash));
        screen->CmdBook->click();
        SetSaleTestHooks({});
        QCOMPARE(messenger_.texts().last(),
                 QStringLiteral("The connection to the database was lost during the sale. "
                                "Tiravo connects again and then tells whether the ticket was "
                                "sold."));
        messenger_.clear();
        messenger_.spinWhileShown(50);
    }
    QVERIFY(told);
    QVERIFY(faultAt >= 0);

    // Said in the status bar, without a box, and only there: the map's
    // refresh meanwhile keeps what the screen's line said.
    QTRY_VERIFY_WITH_TIMEOUT(lostAt >= 0, 15000);
    const bool backAtOnce = fault == QLatin1String("reset"); // the proxy forwards again
    if (!backAtOnce)
        QCOMPARE(StatusPanel(*main_, 3)->text(), Reconnecting);
    QVERIFY(messenger_.shown.isEmpty());
    const QString line = screen->LblStatus->text();
    screen->SeatRef->setInterval(50);
    QTest::qWait(200);
    screen->SeatRef->setInterval(20000);
    QCOMPARE(screen->LblStatus->text(), line);

    if (lingers) {
        // Only the counter's end of the old session can free the lock.
        QTest::qWait(1000);
        QCOMPARE(lock.freeAfterMs(), qint64(-1));
        QVERIFY(proxy_->tell(QStringLiteral("forward-new")));
        forwardAt = clock.elapsed();
        if (kept) {
            // Back, and the old session still listed: nothing is told, and
            // nothing is sold meanwhile.
            QTRY_VERIFY_WITH_TIMEOUT(restoredAt >= 0, 20000);
            QTest::qWait(500);
            QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.last()));
            QCOMPARE(QueryValue(QStringLiteral("select count(*) from pg_stat_activity where "
                                               "pid=?"),
                                {oldSession})
                         .toLongLong(),
                     qint64(1));
            screen->ImgSeat_Click(gold('G', 4));
            screen->CmdBook->click();
            QVERIFY2(messenger_.last().startsWith(
                         QStringLiteral("A sale that a lost connection cut off is not resolved")),
                     qPrintable(messenger_.last()));
            screen->ImgSeat_Click(gold('G', 4));
            messenger_.clear();
            // The commit lands now.
            QVERIFY(proxy_->tell(QStringLiteral("forward")));
        }
    }
    // The lock is free within seconds, and another counter sells meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(lock.freeAfterMs() >= 0, 15000);
    QProcess other;
    other.start(QCoreApplication::applicationDirPath() + QStringLiteral("/counter_driver"),
                {QStringLiteral("--database"), server_.url.toString(), QStringLiteral("--now"),
                 QDateTime(Today, QTime(9, 0)).toString(Qt::ISODate), QStringLiteral("--seats"),
                 QStringLiteral("H1"), QStringLiteral("--attempts"), QStringLiteral("1")});
    QTRY_VERIFY_WITH_TIMEOUT(other.state() == QProcess::NotRunning, 30000);
    const QString otherSaid = QString::fromUtf8(other.readAllStandardOutput()).trimmed();
    QVERIFY2(otherSaid.startsWith(QStringLiteral("BOOKED")), qPrintable(otherSaid));

    // Silent for as long as the row asks; then the server answers again.
    QTRY_VERIFY_WITH_TIMEOUT(clock.elapsed() - faultAt >= silentMs, silentMs + 1000);
    if (!lingers) {
        if (!backAtOnce)
            QCOMPARE(StatusPanel(*main_, 3)->text(), Reconnecting);
        QVERIFY(proxy_->tell(QStringLiteral("forward")));
        forwardAt = clock.elapsed();
    }
    QTRY_VERIFY_WITH_TIMEOUT(restoredAt >= 0, 20000);
    QCOMPARE(StatusPanel(*main_, 3)->text(), QStringLiteral("TIRAVO(MULTIPLEX)"));
    // The map is read again: the other counter's sale shows.
    QTRY_COMPARE(screen->ImgSeat->cells()[gold('H', 1)].picture, SeatPicture::Booked);
    // The previous server session was ended before anything was asked, or
    // ended by itself once its commit landed.
    QTRY_COMPARE(QueryValue(QStringLiteral("select count(*) from pg_stat_activity where pid=?"),
                            {oldSession})
                     .toLongLong(),
                 qint64(0));
    if (lingers && !kept) {
        // The commit that was on its way arrives now, and finds no session.
        QTRY_VERIFY_WITH_TIMEOUT(!messenger_.shown.isEmpty(), 10000);
        QVERIFY(proxy_->tell(QStringLiteral("forward")));
        QTest::qWait(500);
    }

    // The cut-off sale told as the database holds it, whole or not at all.
    const QStringList seats = TestDb::rows(
        QStringLiteral("select h.ticketno, d.row || d.seatno from bookinghdr h join bookingdtl d "
                       "on d.ticketno=h.ticketno where h.showname='EVENING' and d.row='G' "
                       "order by d.seatno"));
    QCOMPARE(TestDb::rows(QStringLiteral(
                 "select ticketno from bookinghdr h where not exists (select 1 from bookingdtl "
                 "d where d.ticketno=h.ticketno) union all select ticketno from bookingdtl d "
                 "where not exists (select 1 from bookinghdr h where h.ticketno=d.ticketno)")),
             QStringList());
    qint64 workingAt = restoredAt;
    if (!step.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(!messenger_.shown.isEmpty(), 10000);
        workingAt = clock.elapsed();
        if (sold) {
            QCOMPARE(seats.size(), 2);
            const QString ticket = seats.first().section(QLatin1Char('|'), 0, 0);
            QCOMPARE(seats, (QStringList{ticket + "|G1", ticket + "|G2"}));
            QCOMPARE(messenger_.texts(),
                     QStringList{QStringLiteral("Seats Booked \n Ticket No is ") + ticket});
        } else {
            QCOMPARE(seats, QStringList());
            QCOMPARE(messenger_.texts(),
                     QStringList{"The sale did not go through: nothing was written. The seats "
                                 "are still selected."});
        }
    } else {
        QCOMPARE(seats, QStringList());
    }
    QVERIFY2(
        loop.longestMs() < AnswerBoundMs,
        qPrintable(QStringLiteral("the window did not answer for %1 ms").arg(loop.longestMs())));
    qInfo("%s: reconnecting after %lld ms, working %lld ms after the server's return, the "
          "lock free after %lld ms, the window's longest wait %lld ms",
          QTest::currentDataTag(), lostAt - faultAt, workingAt - forwardAt, lock.freeAfterMs(),
          loop.longestMs());

    // The same screen sells again, without a new login.
    messenger_.clear();
    if (sold || step.isEmpty()) {
        screen->ImgSeat_Click(gold('G', 3));
    }
    messenger_.answerChoice(int(Payment::Cash));
    screen->CmdBook->click();
    QVERIFY2(messenger_.last().startsWith(QStringLiteral("Seats Booked")),
             qPrintable(messenger_.texts().join(QLatin1Char('/'))));
}

void TestBadNetwork::cancellationCutOff_data()
{
    QTest::addColumn<QString>("step");  // the cancellation's step where the fault starts
    QTest::addColumn<QString>("fault"); // the proxy's command
    QTest::addColumn<bool>("lingers");  // the server never hears of the break
    QTest::addColumn<bool>("kept");     // and keeps the session past the reconnection
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("before its commit") << "cancelled"
                                       << "silent" << false << false << false;
    QTest::newRow("during its commit, the old session ended") << "cancel-commit"
                                                              << "silent" << true << false << false;
    QTest::newRow("during its commit, which lands after the reconnection")
        << "cancel-commit"
        << "silent" << true << true << true;
    // The commit reaches the server, its answer never reaches the counter.
    QTest::newRow("after its commit") << "cancel-commit"
                                      << "oneway" << false << false << true;
}

void TestBadNetwork::cancellationCutOff()
{
    QFETCH(QString, step);
    QFETCH(QString, fault);
    QFETCH(bool, lingers);
    QFETCH(bool, kept);
    QFETCH(bool, cancelled);
    ConnectionKeeper::instance().setEndsPreviousSession(!kept);
    // GOLD G9 of tonight, paid by card.
    QVERIFY(AddTicket(72, QStringLiteral("ONLINE"), BookingFixture::Gold, Today, 4,
                      QStringLiteral("G9"), 125));
    QVERIFY(ExecuteSql(QStringLiteral("update bookinghdr set payment='CARD' where ticketno=72")));
    FrmWindow* screen = OpenBookingScreen(BookingFixture::Hall);
    QVERIFY(screen);
    const int oldSession = ServerSessionPid(DbConnection());
    QVERIFY(oldSession != 0);
    auto status = [] {
        return QueryValue(QStringLiteral("select status from bookinghdr where ticketno=72"))
            .toString();
    };

    bool told = false;
    SaleTestHooks hooks;
    hooks.atStep = [&](const char* at) {
        if (told || step != QLatin1String(at))
            return;
        if (lingers)
            QVERIFY(
                ExecuteSql(QStringLiteral("set local idle_in_transaction_session_timeout = 0")));
        told = proxy_->tell(fault);
    };
    SetSaleTestHooks(hooks);
    screen->CmdCancel->click();
    QTest::keyClicks(screen->TxtTicket, QStringLiteral("72"));
    messenger_.answer(MsgAnswer::Yes);
    QTest::keyClick(screen->TxtTicket, Qt::Key_Return);
    SetSaleTestHooks({});
    QVERIFY(told);
    QCOMPARE(messenger_.texts().last(),
             QStringLiteral("The connection to the database was lost during the cancellation. "
                            "Tiravo connects again and then tells whether Ticket No 72 was "
                            "cancelled."));
    messenger_.clear();
    messenger_.spinWhileShown(50);
    QVERIFY(ConnectionKeeper::instance().isLost());

    QVERIFY(proxy_->tell(lingers ? QStringLiteral("forward-new") : QStringLiteral("forward")));
    QTRY_VERIFY_WITH_TIMEOUT(!ConnectionKeeper::instance().isLost(), 20000);
    if (kept) {
        // The old session is still listed: its commit may land, so nothing
        // is told yet, and the ticket is not offered for cancelling again.
        QTest::qWait(500);
        QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.last()));
        QCOMPARE(status(), QStringLiteral("ONLINE"));
        screen->CmdOk->click();
        QVERIFY2(messenger_.last().startsWith(QStringLiteral(
                     "The cancellation of Ticket No 72 that a lost connection cut off is not "
                     "resolved yet")),
                 qPrintable(messenger_.last()));
        messenger_.clear();
        QVERIFY(proxy_->tell(QStringLiteral("forward")));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!messenger_.shown.isEmpty(), 20000);
    if (lingers && !kept) {
        // The commit that was on its way arrives now, and finds no session.
        QVERIFY(proxy_->tell(QStringLiteral("forward")));
        QTest::qWait(500);
    }
    QTRY_COMPARE(QueryValue(QStringLiteral("select count(*) from pg_stat_activity where pid=?"),
                            {oldSession})
                     .toLongLong(),
                 qint64(0));

    // Told as the database holds it.
    QCOMPARE(status(), cancelled ? QStringLiteral("CANCEL") : QStringLiteral("ONLINE"));
    QCOMPARE(messenger_.texts(),
             QStringList{cancelled
                             ? "The cancellation of Ticket No 72 that a lost connection cut off "
                               "went through: the ticket is cancelled. Refund 125 to the card it "
                               "was paid with."
                             : "The cancellation of Ticket No 72 that a lost connection cut off "
                               "did not go through: the ticket is still valid, and nothing is "
                               "refunded."});
    // A ticket still valid is cancelled now; a cancelled one is said to be.
    messenger_.clear();
    messenger_.answer(MsgAnswer::Yes);
    screen->CmdOk->click();
    QCOMPARE(messenger_.texts().last(),
             cancelled ? QStringLiteral("Ticket No 72 is already cancelled!")
                       : QStringLiteral("Ticket No 72 cancelled.\nRefund 125 to the card it was "
                                        "paid with."));
    QCOMPARE(status(), QStringLiteral("CANCEL"));
}

void TestBadNetwork::closingWhileTheServerIsSilent()
{
    // A counter ends while it tries to reach a silent server: its probe waits
    // for an answer that does not come.
    DataSource behind = server_;
    behind.url.setPort(proxy_->port());
    QProcess counter;
    counter.start(QCoreApplication::applicationDirPath() + QStringLiteral("/counter_exit"),
                  {QStringLiteral("--database"), behind.url.toString()});
    auto nextLine = [&counter] {
        while (!counter.canReadLine()) {
            if (!counter.waitForReadyRead(30000))
                return QString();
        }
        return QString::fromUtf8(counter.readLine()).trimmed();
    };
    // Its own connection to the server.
    QCOMPARE(nextLine(), QStringLiteral("SOCKETS 1"));
    QVERIFY(proxy_->tell(QStringLiteral("silent")));
    QCOMPARE(nextLine(), QStringLiteral("LOST"));
    QCOMPARE(nextLine(), QStringLiteral("PROBING"));

    counter.write("exit\n");
    QVERIFY(counter.waitForFinished(10000));
    // Nothing of the probe outlived the connection: once it is closed, no
    // socket is left open, the probe's neither. And the end was clean (also
    // under the sanitizers).
    const QString errors = QString::fromUtf8(counter.readAllStandardError());
    QCOMPARE(QString::fromUtf8(counter.readAllStandardOutput()).trimmed(),
             QStringLiteral("SOCKETS 0"));
    QCOMPARE(counter.exitStatus(), QProcess::NormalExit);
    QVERIFY2(counter.exitCode() == 0, qPrintable(errors));
    QVERIFY2(!errors.contains(QStringLiteral("Sanitizer")) &&
                 !errors.contains(QStringLiteral("runtime error")),
             qPrintable(errors));
}

QTEST_MAIN(TestBadNetwork)
#include "tst_badnetwork.moc"
