// Live maps across counters, on each engine (SQLite in a temporary file,
// PostgreSQL when TIRAVO_TEST_PG names a server):
//   - the time from a sale committed by another counter process to the mark
//     on this counter's booking screen, p50 and p99;
//   - the CPU that eight idle counters spend listening, beside eight idle
//     programs without a booking screen;
//   - the memory of four booking screens of 1,000-seat halls, beside the
//     program without them.
//
//   bench_live [--sales N] [--idle-seconds N]

#include "Counters.h"
#include "core/booking/BookingWatcher.h"
#include "core/db/Database.h"
#include "core/db/Sql.h"
#include "support/BookingFixture.h"
#include "ui/booking/FrmWindow.h"
#include "ui/widgets/SeatGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

using namespace tiravo;

namespace {

// Wall-clock microseconds from the system clock. These marks are subtracted from commit times that
// another process prints, so both sides must read one clock.
qint64 nowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// User plus system CPU of this process. Seconds and microseconds are summed apart: 1 s 600000 µs
// of user time with 0 s 500000 µs of system time gives 1 + 1.1 = 2.1 s.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Linux only: the VmRSS line is in kB. "VmRSS:   204800 kB" is cut to "204800", and 204800 / 1024
// gives 200 MB. Returns 0 when the file cannot be read or has no such line.
double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Refuses to create a database by default; only prepare passes Allowed. On failure it prints the
// error and returns false.
bool openDatabase(const QString& database, NewDatabase creating = NewDatabase::Refused)
{
    const OpenResult opened = OpenDatabase(DataSource::fromText(database), creating, [] {
        return std::optional<QString>(QStringLiteral("BENCH"));
    });
    if (!opened.ok)
        std::fprintf(stderr, "%s\n", qPrintable(opened.error));
    return opened.ok;
}

// The fixture, and four halls of 1,000 seats (ids 11 to 14) with runs of today.
bool prepare(const QString& database)
{
    if (!openDatabase(database, NewDatabase::Allowed))
        return false;
    // Empties every table the fixture and the halls below fill, so a database of an earlier run
    // starts from nothing.
    for (const char* table :
         {"bookingdtl", "bookinghdr", "telebookdtl", "telebookhdr", "callerinfo", "seat",
          "moviedetail", "movie", "class", "distributor", "hall"})
        ExecuteSql(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    if (!test::FillBookingFixture(QDate::currentDate())) {
        std::fprintf(stderr, "the booking fixture could not be stored\n");
        CloseDatabase();
        return false;
    }
    // The four halls go in under one transaction, and commit is reached only when every insert
    // succeeded.
    Transaction t;
    // Seat ids run on across the four halls. Hall 11 takes 10000 up to 10000 + CellCount − 1, and
    // hall 12 starts at the next id.
    int seatId = 10000;
    DbStatus status;
    // The loop stops at the first failing insert, because status is tested in its condition.
    for (int hall = 11; status && hall <= 14; ++hall) {
        status = ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (?,'?')"),
                            {hall, QStringLiteral("BIG %1").arg(hall)});
        if (status)
            status = ExecuteSql(QStringLiteral("insert into class (classid,class,hallid,colorid,"
                                               "colorcode,charge,tax,surcharge) values "
                                               "(?,'ALL',?,1,'1',100,0,0)"),
                                {hall, hall});
        if (status)
            status = ExecuteSql(QStringLiteral("insert into movie (movid,name,hallid,did,"
                                               "noofshows,dtfrom) values (?,'BIG',?,1,1,#?#)"),
                                {hall, hall, QDate::currentDate().addDays(-1)});
        // The one show of each big hall is EVENING at 19:00, which openEvening finds by its text.
        if (status)
            status = ExecuteSql(QStringLiteral("insert into moviedetail (sno,movid,showid,showname,"
                                               "timefrom) values (?,?,4,'EVENING','19:00')"),
                                {1000 + hall, hall});
        // One seat for each cell of the grid. Its position is the cell index, and its row letter
        // and place (plus 1) come from that cell.
        for (int cell = 0; status && cell < CellCount; ++cell)
            status = ExecuteSql(
                QStringLiteral("insert into seat (seatid,classid,hallid,row,seatno,"
                               "position) values (?,?,?,'?',?,?)"),
                {seatId++, hall, hall, RowLetterOfCell(cell), PlaceOfCell(cell) + 1, cell});
    }
    if (status)
        status = t.commit();
    const bool ok = status.ok();
    if (!ok)
        std::fprintf(stderr, "the bench halls could not be stored: %s\n",
                     qPrintable(status.error().reason));
    CloseDatabase();
    return ok;
}

// Returns a screen that is shown and that the caller then owns. If no show's text starts with
// EVENING, findText gives −1, and setCurrentIndex(−1) leaves no show selected.
FrmWindow* openEvening(qint64 hall)
{
    auto* screen = new FrmWindow(hall);
    screen->resize(1280, 960);
    screen->show();
    screen->CmbShow->setCurrentIndex(
        screen->CmbShow->findText(QStringLiteral("EVENING"), Qt::MatchStartsWith));
    return screen;
}

// Sales of another counter process, each timed to its mark on this screen.
std::vector<double> saleToMark(const QString& driver, const QString& database, int sales)
{
    std::vector<double> latencies;
    if (!openDatabase(database))
        return latencies;
    // The screen's clock is fixed at 9:00 today, ahead of the evening show's 19:00.
    FrmWindow::SetClock([] { return QDateTime(QDate::currentDate(), QTime(9, 0)); });
    std::unique_ptr<FrmWindow> screen(openEvening(1));
    screen->SeatRef->stop(); // only the notification or the poll may bring a sale
    QProcess counter;
    // The other counter process sells `sales` seats in live mode, with --pace 150, and prints one
    // SOLD line per sale.
    counter.start(driver,
                  {QStringLiteral("--database"), database, QStringLiteral("--live"),
                   QString::number(sales), QStringLiteral("--pace"), QStringLiteral("150")});
    QHash<int, qint64> soldAt; // cell → commit time of the other counter
    // cell → the time this screen first showed the seat as Booked.
    QHash<int, qint64> markedAt;
    QTimer watch;
    // Polled every millisecond, which bounds how late a mark can be recorded.
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        while (counter.canReadLine()) {
            // Lines read "SOLD <row letter><number> <commit micros>". For "SOLD G5 …", row is 'G'
            // − 'A' = 6 and the place is 5 + 1 = 6, so the commit time is stored under
            // CellIndexOf(6, 6).
            const QList<QByteArray> parts = counter.readLine().trimmed().split(' ');
            if (parts.value(0) != "SOLD")
                continue;
            const QByteArray seat = parts.value(1);
            const int row = seat.at(0) - 'A';
            soldAt.insert(CellIndexOf(row, seat.mid(1).toInt() + 1), parts.value(2).toLongLong());
        }
        // Only rows 6 and 7, places 2 to 21, are scanned. A sale outside them gets no mark, and so
        // no latency.
        for (int row : {6, 7}) {
            for (int place = 2; place <= 21; ++place) {
                const int cell = CellIndexOf(row, place);
                // Only the first sighting counts; later polls keep the earlier time.
                if (!markedAt.contains(cell) &&
                    screen->ImgSeat->cells()[cell].picture == SeatPicture::Booked)
                    markedAt.insert(cell, nowMicros());
            }
        }
    });
    watch.start();
    QElapsedTimer waited;
    waited.start();
    // Runs until the counter has exited and every sold cell has a mark, or for at most 120 s. Each
    // processEvents call spends up to 5 ms.
    while ((counter.state() != QProcess::NotRunning || markedAt.size() < soldAt.size()) &&
           waited.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // A sale never marked within the wait is dropped from the latencies and not counted as a
    // failure. Latency in ms is (mark − commit) µs / 1000.
    for (auto it = soldAt.cbegin(); it != soldAt.cend(); ++it) {
        if (markedAt.contains(it.key()))
            latencies.push_back(double(markedAt.value(it.key()) - it.value()) / 1000.0);
    }
    // The screen goes before the watcher stops and the database closes.
    screen.reset();
    BookingWatcher::instance().stop();
    CloseDatabase();
    return latencies;
}

// One idle counter: a booking screen open on a show, for `seconds`; prints
// the CPU seconds it used meanwhile.
int idleCounter(const QString& database, bool withScreen, int seconds)
{
    if (!openDatabase(database))
        return 1;
    FrmWindow::SetClock([] { return QDateTime(QDate::currentDate(), QTime(9, 0)); });
    std::unique_ptr<FrmWindow> screen;
    if (withScreen)
        screen.reset(openEvening(1));
    // Pending work of opening the screen is handled before `before` is read, so it is left out of
    // the idle figure.
    QCoreApplication::processEvents();
    const double before = cpuSeconds();
    // The event loop then runs idle for `seconds`, and the timer's quit ends it.
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    // idleCpuPercent reads the number after "CPU " on this line.
    std::printf("CPU %.4f\n", cpuSeconds() - before);
    std::fflush(stdout);
    screen.reset();
    CloseDatabase();
    return 0;
}

// Starts eight copies of this same program in --idle-counter mode and sums their CPU. With total
// 0.8 s over 10 s, the percent is 100 × 0.8 / 8 / 10 = 1 % per counter.
double idleCpuPercent(const QString& self, const QString& database, bool withScreen, int seconds)
{
    std::vector<std::unique_ptr<QProcess>> counters;
    for (int i = 0; i < 8; ++i) {
        auto process = std::make_unique<QProcess>();
        QStringList args = {QStringLiteral("--idle-counter"), database,
                            QStringLiteral("--idle-seconds"), QString::number(seconds)};
        if (!withScreen)
            args << QStringLiteral("--without-screen");
        process->start(self, args);
        counters.push_back(std::move(process));
    }
    double total = 0;
    for (auto& process : counters) {
        // Each child gets its idle time plus 60 s to finish.
        process->waitForFinished(seconds * 1000 + 60000);
        const QByteArray out = process->readAllStandardOutput();
        total += out.mid(out.indexOf("CPU ") + 4).trimmed().toDouble();
    }
    return 100.0 * total / 8 / seconds;
}

// In a process of its own, so that nothing else measured before counts.
int memoryOfFourScreens(const QString& database)
{
    if (!openDatabase(database))
        return 1;
    FrmWindow::SetClock([] { return QDateTime(QDate::currentDate(), QTime(9, 0)); });
    // The reading without screens is taken after the events of opening the database have run.
    QCoreApplication::processEvents();
    const double before = residentMegabytes();
    std::vector<std::unique_ptr<FrmWindow>> screens;
    for (int hall = 11; hall <= 14; ++hall)
        screens.emplace_back(openEvening(hall));
    // Twenty rounds of events let the four screens finish building before `after` is read.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    const double after = residentMegabytes();
    std::printf("  memory: %.0f MB with four 1,000-seat booking screens open, %.0f MB without\n",
                after, before);
    std::fflush(stdout);
    screens.clear();
    BookingWatcher::instance().stop();
    CloseDatabase();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Without a display the offscreen platform is used, but a platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption salesOption(QStringLiteral("sales"), {}, QStringLiteral("n"),
                                         QStringLiteral("40"));
    const QCommandLineOption idleSeconds(QStringLiteral("idle-seconds"), {}, QStringLiteral("n"),
                                         QStringLiteral("10"));
    const QCommandLineOption idleCounterOption(QStringLiteral("idle-counter"), {},
                                               QStringLiteral("database"));
    const QCommandLineOption withoutScreen(QStringLiteral("without-screen"));
    const QCommandLineOption memoryOption(QStringLiteral("memory"), {}, QStringLiteral("database"));
    parser.addOptions({salesOption, idleSeconds, idleCounterOption, withoutScreen, memoryOption});
    parser.process(app);
    // The --memory and --idle-counter modes are the child processes that this program starts of
    // itself, and each returns at once.
    if (parser.isSet(memoryOption))
        return memoryOfFourScreens(parser.value(memoryOption));
    if (parser.isSet(idleCounterOption))
        return idleCounter(parser.value(idleCounterOption), !parser.isSet(withoutScreen),
                           parser.value(idleSeconds).toInt());

    const QString driver = bench::CounterDriver();
    if (driver.isEmpty())
        return 1;
    QTemporaryDir dir;
    // SQLite always runs, in a file of the temporary directory; PostgreSQL runs only when
    // TIRAVO_TEST_PG is set, with its text as the database.
    std::vector<std::pair<const char*, QString>> engines = {
        {"SQLite", dir.filePath(QStringLiteral("live.db"))}};
    if (!qEnvironmentVariableIsEmpty("TIRAVO_TEST_PG"))
        engines.push_back({"PostgreSQL", qEnvironmentVariable("TIRAVO_TEST_PG")});
    const int seconds = parser.value(idleSeconds).toInt();
    for (const auto& [name, database] : engines) {
        if (!prepare(database))
            return 1;
        std::printf("%s\n", name);
        const std::vector<double> latencies =
            saleToMark(driver, database, parser.value(salesOption).toInt());
        std::printf("  sale on another counter to the mark here: p50 %.1f ms, p99 %.1f ms (%zu "
                    "sales)\n",
                    bench::Percentile(latencies, 0.5), bench::Percentile(latencies, 0.99),
                    latencies.size());
        // The same eight-counter run with and without a booking screen, so the difference is the
        // cost of listening.
        const double listening = idleCpuPercent(app.applicationFilePath(), database, true, seconds);
        const double bare = idleCpuPercent(app.applicationFilePath(), database, false, seconds);
        std::printf("  idle CPU per counter, 8 counters: %.2f %% with a booking screen, %.2f %% "
                    "without\n",
                    listening, bare);
        // Memory is measured in a fresh child, so that nothing this process measured before is
        // counted.
        QProcess memory;
        memory.start(app.applicationFilePath(), {QStringLiteral("--memory"), database});
        memory.waitForFinished(120000);
        std::printf("%s", memory.readAllStandardOutput().constData());
    }
    return 0;
}
