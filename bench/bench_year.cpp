// The counters and the reports on a year of a ten-screen multiplex (about
// 18,000 shows and 1.2 million tickets, YearCinema.h), each beside the same
// measurement on the empty-database baseline: the same cinema holding only
// today's tickets, sold exactly as in the year. What differs is the year.
//
// Arguments: postgres (0 SQLite, 1 the server of TIRAVO_TEST_PG) and year
// (0 the baseline, 1 the year). The databases are made on first use and
// kept for later runs of the same day: SQLite files in TIRAVO_YEAR_DIR (a
// folder in the temporary folder when unset), PostgreSQL databases
// tiravo_bench_day and tiravo_bench_year on the server.

#include "BenchDb.h"
#include "YearCinema.h"
#include "core/booking/Sale.h"
#include "core/booking/SeatMap.h"
#include "core/db/Backup.h"
#include "core/db/Sql.h"
#include "core/program/Dates.h"
#include "core/reports/ReportData.h"
#include "core/reports/ReportTemplate.h"
#include "core/reports/ShiftReport.h"
#include "core/sessions/Shell.h"
#include "ui/booking/FrmWindow.h"
#include "ui/reports/ReportControl.h"
#include "ui/reports/ReportPainter.h"
#include "ui/reports/ReportPreview.h"
#include "ui/widgets/SeatGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace tiravo;
using namespace tiravo::bench;

namespace {

const QDate Today = QDate::currentDate();
constexpr qint64 BigHall = 10; // 576 seats
const QSize ScreenSize(1280, 960);

bool isYear(const benchmark::State& state)
{
    return state.range(1) == 1;
}

QString dataName(bool year)
{
    return year ? QStringLiteral("year") : QStringLiteral("day");
}

QString sqliteFolder()
{
    QString folder = qEnvironmentVariable("TIRAVO_YEAR_DIR");
    if (folder.isEmpty())
        folder = QDir::temp().filePath(QStringLiteral("tiravo-year"));
    QDir().mkpath(folder);
    return folder;
}

DataSource sourceOf(bool postgres, bool year)
{
    if (!postgres)
        return DataSource::fromText(
            QDir(sqliteFolder())
                .filePath(
                    QStringLiteral("%1-%2.db").arg(dataName(year), Today.toString(Qt::ISODate))));
    QUrl url(qEnvironmentVariable("TIRAVO_TEST_PG"));
    url.setPath(QStringLiteral("/tiravo_bench_") + dataName(year));
    return DataSource::fromText(url.toString());
}

// Runs a statement on the PostgreSQL server's own database.
bool onServer(const QString& statement)
{
    const QUrl url(qEnvironmentVariable("TIRAVO_TEST_PG"));
    const QString name = QStringLiteral("bench-year-server");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(url.host());
        db.setPort(url.port(5432));
        db.setUserName(url.userName());
        db.setDatabaseName(url.path().mid(1));
        ok = db.open() && QSqlQuery(db).exec(statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Opens the data set, made first when it is missing or of another day.
bool openData(benchmark::State& state)
{
    const bool postgres = UsesPostgres(state);
    const bool year = isYear(state);
    if (postgres && qEnvironmentVariableIsEmpty("TIRAVO_TEST_PG")) {
        state.SkipWithError("TIRAVO_TEST_PG is not set");
        return false;
    }
    const DataSource source = sourceOf(postgres, year);
    static bool checked[2][2] = {};
    if (!checked[postgres][year]) {
        bool current = false;
        if (!postgres && QFileInfo::exists(source.path)) {
            current =
                OpenDatabase(source, NewDatabase::Refused, [] { return std::nullopt; }).ok &&
                QueryValue(QStringLiteral("select max(showdt) from bookinghdr")).toDate() == Today;
        } else if (postgres) {
            current =
                OpenDatabase(source, NewDatabase::Refused, [] { return std::nullopt; }).ok &&
                QueryValue(QStringLiteral("select max(showdt) from bookinghdr")).toDate() == Today;
        }
        CloseDatabase();
        if (!current) {
            if (postgres) {
                onServer(QStringLiteral("drop database if exists tiravo_bench_") + dataName(year));
                onServer(QStringLiteral("create database tiravo_bench_") + dataName(year));
            } else {
                for (const char* suffix : {"", "-wal", "-shm"})
                    QFile::remove(source.path + QLatin1String(suffix));
            }
            if (!OpenDatabase(source, NewDatabase::Allowed, [] {
                     return std::optional<QString>(QStringLiteral("BENCH"));
                 }).ok) {
                state.SkipWithError("cannot make the data set");
                return false;
            }
            YearPlan plan;
            plan.days = year ? 365 : 1;
            QString error;
            if (!FillYear(plan, nullptr, &error)) {
                state.SkipWithError(error.toUtf8().constData());
                return false;
            }
            CloseDatabase();
        }
        checked[postgres][year] = true;
    }
    const OpenResult opened =
        OpenDatabase(source, NewDatabase::Refused, [] { return std::nullopt; });
    if (!opened.ok)
        state.SkipWithError(opened.error.toUtf8().constData());
    return opened.ok;
}

void addSize(benchmark::State& state)
{
    const qint64 tickets =
        QueryValue(QStringLiteral("select count(*) from bookinghdr")).toLongLong();
    state.counters["tickets"] = double(tickets);
}

ShowKey eveningOf(qint64 hall)
{
    return {hall, Today, 4, QStringLiteral("EVENING")};
}

// The refresh of a show's map, as the booking screen does it every 20 s and
// at every change: the booking queries, the cells and the figures.
void BM_MapRefresh(benchmark::State& state)
{
    if (!openData(state))
        return;
    const DbResult<HallPlan> plan = LoadHallPlan(BigHall);
    SeatCells cells;
    qint64 booked = 0;
    for (auto _ : state) {
        const DbResult<ShowBookings> bookings = LoadShowBookings(eveningOf(BigHall));
        LayPlan(*plan, cells);
        MarkBookings(*plan, *bookings, cells);
        booked = ComputeFigures(*plan, *bookings).totalBooked;
    }
    state.counters["seats_sold"] = double(booked);
    CloseDatabase();
}

struct FreeSeat
{
    ShowKey show;
    qint64 movid = 0;
    SeatKey seat;
};

// The seats of today's shows that nothing takes, hall by hall.
QList<FreeSeat> freeSeatsToday()
{
    static const char* const names[] = {"MORNING", "NOON", "MATINEE", "EVENING", "NIGHT"};
    QList<FreeSeat> free;
    for (qint64 hall = 1; hall <= YearHalls; ++hall) {
        const DbResult<HallPlan> plan = LoadHallPlan(hall);
        const qint64 movid =
            QueryValue(QStringLiteral("select movid from movie where hallid=? and dtto is null"),
                       {hall})
                .toLongLong();
        for (int s = 0; s < 5; ++s) {
            const ShowKey show{hall, Today, s + 1, QLatin1String(names[s])};
            const DbResult<ShowBookings> bookings = LoadShowBookings(show);
            QSet<SeatKey> taken;
            for (const BookedSeat& b : bookings->seats) {
                if (b.status != QLatin1String("CANCEL"))
                    taken.insert(b.seat);
            }
            for (const SeatInfo& seat : plan->seats) {
                const SeatKey key{seat.classId, seat.row, seat.number};
                if (!taken.contains(key))
                    free.append({show, movid, key});
            }
        }
    }
    return free;
}

// A counter's sale of one seat, through the program's sale, on today's shows.
void BM_Sale(benchmark::State& state)
{
    if (!openData(state))
        return;
    const QList<FreeSeat> free = freeSeatsToday();
    qsizetype next = 0;
    for (auto _ : state) {
        if (next >= free.size()) {
            state.SkipWithError("no free seat left");
            break;
        }
        const FreeSeat& f = free.at(next);
        next += 7; // spread over the halls and shows
        SaleRequest sale;
        sale.show = f.show;
        sale.movid = f.movid;
        sale.classId = f.seat.classId;
        sale.seats = {f.seat};
        sale.fare = {120, 18, 2, 140};
        sale.bookedBy = QStringLiteral("BENCHSALE");
        const SaleResult sold = Sell(sale);
        if (sold.outcome != SaleOutcome::Booked) {
            const QString why = QStringLiteral("a sale failed (%1): %2")
                                    .arg(int(sold.outcome))
                                    .arg(sold.error.reason);
            state.SkipWithError(why.toUtf8().constData());
            break;
        }
    }
    // The data set stays as it was for the next run.
    ExecuteSql(QStringLiteral("delete from bookingdtl where ticketno in (select ticketno from "
                              "bookinghdr where bookedby='BENCHSALE')"));
    ExecuteSql(QStringLiteral("delete from bookinghdr where bookedby='BENCHSALE'"));
    // As the server's autovacuum would: the deleted rows at the end of the
    // ticket numbers would slow the next run's largest-number-plus-one.
    if (UsesPostgres(state))
        ExecuteSql(QStringLiteral("vacuum bookinghdr, bookingdtl"));
    CloseDatabase();
}

// What the cashier waits for when opening the booking screen of the largest
// hall and choosing tonight's show: hall, run, show list, the map, painted.
void BM_OpenBookingScreen(benchmark::State& state)
{
    if (!openData(state))
        return;
    FrmWindow::SetClock([] { return QDateTime(Today, QTime(9, 0)); });
    QImage image(ScreenSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        FrmWindow screen(BigHall);
        screen.resize(ScreenSize);
        screen.CmbShow->setCurrentIndex(screen.CmbShow->findText(QStringLiteral("EVENING")));
        screen.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    CloseDatabase();
}

// The start of a counter: the database opened (its layout and, on the
// server, the role's rights checked) and the Book Seats menu named.
void BM_StartUp(benchmark::State& state)
{
    if (!openData(state))
        return;
    CloseDatabase();
    const DataSource source = sourceOf(UsesPostgres(state), isYear(state));
    for (auto _ : state) {
        const OpenResult opened =
            OpenDatabase(source, NewDatabase::Refused, [] { return std::nullopt; });
        const DbResult<Choices> halls = HallMenuEntries();
        if (!opened.ok || !halls || halls->size() != YearHalls)
            state.SkipWithError("the start failed");
        state.PauseTiming();
        CloseDatabase();
        state.ResumeTiming();
    }
}

QString printsFolder()
{
    const QString folder = QDir(sqliteFolder()).filePath(QStringLiteral("prints"));
    QDir().mkpath(folder);
    return folder;
}

long peakKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A report as the reports screen prints it, to a PDF file.
void printReport(benchmark::State& state, const ReportRequest& request)
{
    qputenv("TIRAVO_PRINT_DIR", printsFolder().toLocal8Bit());
    ReportControl control;
    control.setTemplateFolder(QStringLiteral(TIRAVO_REPORTS_DIR));
    control.setProgressDelay(1000000); // no dialog in a benchmark
    qint64 pdf = 0;
    for (auto _ : state) {
        if (!control.print(request)) {
            state.SkipWithError("the print failed");
            break;
        }
        state.PauseTiming();
        pdf = QFileInfo(control.lastPrintFile()).size();
        QFile::remove(control.lastPrintFile());
        state.ResumeTiming();
    }
    state.counters["pdf_MB"] = double(pdf) / 1e6;
    state.counters["peak_MB"] = double(peakKib()) / 1024;
}

// The Window Booking report of the last thirty days (the report of a month).
void BM_MonthReport(benchmark::State& state)
{
    if (!openData(state))
        return;
    addSize(state);
    const QDate from = Today.addDays(-29);
    printReport(state, {BookingReport::Window, from, Today});
    CloseDatabase();
}

long residentKib()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLong() * 4;
}

// A report stage by stage: reading the tickets, filling the template, laying
// out and painting the pages to PDF; the memory in use after each.
void reportStages(benchmark::State& state, const ReportFilter& filter)
{
    const LoadedTemplate loaded =
        LoadReportTemplate(QStringLiteral(TIRAVO_REPORTS_DIR "/general.rpt"));
    const QString file = QDir(printsFolder()).filePath(QStringLiteral("stages.pdf"));
    double load = 0;
    double fill = 0;
    double paint = 0;
    const long before = residentKib();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        ReportTickets data = LoadReportTickets(filter);
        load += double(clock.nsecsElapsed()) / 1e6;
        state.counters["loaded_MB"] = double(residentKib() - before) / 1024;
        clock.restart();
        const RenderedReport report =
            RenderReport(loaded.report, filter, data.tickets,
                         {QStringLiteral("TIRAVO MULTIPLEX"), QStringLiteral("ADMIN"),
                          QDateTime::currentDateTime()});
        fill += double(clock.nsecsElapsed()) / 1e6;
        state.counters["filled_MB"] = double(residentKib() - before) / 1024;
        clock.restart();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        SetupPrinter(printer, report);
        QString error;
        if (!PaintReport(report, printer, &error))
            state.SkipWithError("the paint failed");
        paint += double(clock.nsecsElapsed()) / 1e6;
        state.counters["painted_MB"] = double(residentKib() - before) / 1024;
    }
    QFile::remove(file);
    const double n = double(state.iterations());
    state.counters["load_ms"] = load / n;
    state.counters["fill_ms"] = fill / n;
    state.counters["paint_ms"] = paint / n;
    state.counters["peak_MB"] = double(peakKib()) / 1024;
}

void BM_MonthReportStages(benchmark::State& state)
{
    if (!openData(state))
        return;
    const QDate from = Today.addDays(-29);
    ReportFilter month;
    month.from = from;
    month.to = Today;
    reportStages(state, month);
    CloseDatabase();
}

void BM_YearReportStages(benchmark::State& state)
{
    if (!openData(state))
        return;
    reportStages(state, ReportFilter{});
    CloseDatabase();
}

// The month's report as the program shows it by default: read, filled, laid
// out on pages and its first page painted, up to the moment the preview can
// show it (allPages 0). With allPages 1, the same with every page painted
// before the preview shows, as a preview that records every page does: the
// baseline of the lazy preview.
void BM_MonthReportPreview(benchmark::State& state)
{
    if (!openData(state))
        return;
    const bool allPages = state.range(2) == 1;
    const QDate from = Today.addDays(-29);
    ReportFilter filter;
    filter.from = from;
    filter.to = Today;
    const LoadedTemplate loaded =
        LoadReportTemplate(QStringLiteral(TIRAVO_REPORTS_DIR "/general.rpt"));
    int pages = 0;
    for (auto _ : state) {
        const ReportTickets data = LoadReportTickets(filter);
        const RenderedReport report =
            RenderReport(loaded.report, filter, data.tickets,
                         {QStringLiteral("TIRAVO MULTIPLEX"), QStringLiteral("ADMIN"),
                          QDateTime::currentDateTime()});
        QPrinter printer(QPrinter::HighResolution);
        SetupPrinter(printer, report);
        if (allPages) {
            QPrintPreviewWidget preview(&printer);
            QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, &preview,
                             [&](QPrinter* target) {
                                 QString error;
                                 PaintReport(report, *target, &error);
                             });
            preview.updatePreview();
            pages = preview.pageCount();
        } else {
            ReportPages laid(report, printer);
            ReportPageView view(laid, printer);
            view.resize(ScreenSize);
            pages = laid.count();
            QImage screen(ScreenSize, QImage::Format_RGB32);
            view.viewport()->render(&screen);
        }
    }
    state.counters["pages"] = pages;
    CloseDatabase();
}

// How soon the year's report stops when it is cancelled a second into
// reading the tickets, and a second into filling the template: the time from
// the answer "stop" to the return.
void BM_YearReportCancel(benchmark::State& state)
{
    if (!openData(state))
        return;
    const ReportFilter filter;
    const LoadedTemplate loaded =
        LoadReportTemplate(QStringLiteral(TIRAVO_REPORTS_DIR "/general.rpt"));
    QElapsedTimer clock;
    QElapsedTimer stopped;
    // Answers "stop" once the stage has run a second.
    auto stopAfterASecond = [&](qint64, qint64) {
        if (clock.elapsed() < 1000)
            return true;
        if (!stopped.isValid())
            stopped.start();
        return false;
    };
    double readMs = 0;
    double fillMs = 0;
    for (auto _ : state) {
        clock.start();
        stopped.invalidate();
        const ReportTickets cancelled = LoadReportTickets(filter, stopAfterASecond);
        readMs = double(stopped.nsecsElapsed()) / 1e6;
        if (!cancelled.cancelled)
            state.SkipWithError("reading was not stopped");
        state.PauseTiming();
        const ReportTickets data = LoadReportTickets(filter);
        state.ResumeTiming();
        clock.start();
        stopped.invalidate();
        const RenderedReport report =
            RenderReport(loaded.report, filter, data.tickets,
                         {QStringLiteral("TIRAVO MULTIPLEX"), QStringLiteral("ADMIN"),
                          QDateTime::currentDateTime()},
                         stopAfterASecond);
        fillMs = double(stopped.nsecsElapsed()) / 1e6;
        if (!report.cancelled)
            state.SkipWithError("filling was not stopped");
    }
    state.counters["read_stop_ms"] = readMs;
    state.counters["fill_stop_ms"] = fillMs;
    CloseDatabase();
}

// The General Report: every ticket there is, a year of them.
void BM_YearReport(benchmark::State& state)
{
    if (!openData(state))
        return;
    addSize(state);
    printReport(state, {BookingReport::General, {}, {}});
    CloseDatabase();
}

// The Cashier Shift of one cashier's day.
void BM_CashierShift(benchmark::State& state)
{
    if (!openData(state))
        return;
    qputenv("TIRAVO_PRINT_DIR", printsFolder().toLocal8Bit());
    ReportControl control;
    control.setTemplateFolder(QStringLiteral(TIRAVO_REPORTS_DIR));
    control.setProgressDelay(1000000);
    const ShiftFilter shift{QDateTime(Today, QTime(0, 0)), QDateTime(Today.addDays(1), QTime(0, 0)),
                            QStringLiteral("CASHIER1")};
    for (auto _ : state) {
        if (!control.PrintShift(shift)) {
            state.SkipWithError("the print failed");
            break;
        }
        state.PauseTiming();
        QFile::remove(control.lastPrintFile());
        state.ResumeTiming();
    }
    CloseDatabase();
}

// A backup of the whole database while nothing else runs: the program's
// online backup on SQLite, pg_dump -Fc on PostgreSQL. Also the database's size.
void BM_Backup(benchmark::State& state)
{
    if (!openData(state))
        return;
    const bool postgres = UsesPostgres(state);
    const DataSource source = sourceOf(postgres, isYear(state));
    qint64 size = 0;
    if (postgres)
        size =
            QueryValue(QStringLiteral("select pg_database_size(current_database())")).toLongLong();
    CloseDatabase();
    if (!postgres)
        size = QFileInfo(source.path).size();
    const QString target = QDir(sqliteFolder()).filePath(QStringLiteral("backup.copy"));
    qint64 copy = 0;
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        if (postgres) {
            QProcess dump;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PGHOST"), source.url.host());
            env.insert(QStringLiteral("PGPORT"), QString::number(source.url.port(5432)));
            env.insert(QStringLiteral("PGUSER"), source.url.userName());
            dump.setProcessEnvironment(env);
            // As the nightly script of docs/postgresql.md runs it.
            dump.start(QStringLiteral("pg_dump"),
                       {QStringLiteral("--format=custom"), QStringLiteral("--compress=1"),
                        QStringLiteral("--file=") + target, source.url.path().mid(1)});
            if (!dump.waitForFinished(600000) || dump.exitCode() != 0) {
                state.SkipWithError("pg_dump failed");
                break;
            }
        } else if (!BackupSqlite(source.path, target).ok) {
            state.SkipWithError("the backup failed");
            break;
        }
        seconds += double(clock.nsecsElapsed()) / 1e9;
        state.PauseTiming();
        copy = QFileInfo(target).size();
        QFile::remove(target);
        state.ResumeTiming();
    }
    state.counters["db_MB"] = double(size) / 1e6;
    state.counters["copy_MB"] = double(copy) / 1e6;
    // Wall-clock time: pg_dump works in processes of its own.
    state.counters["s_per_GB"] = seconds / double(state.iterations()) / (double(size) / 1e9);
}

void bothEngines(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"postgres", "year"});
    for (int postgres : {0, 1}) {
        for (int year : {0, 1})
            b->Args({postgres, year});
    }
}

BENCHMARK(BM_MapRefresh)->Apply(bothEngines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sale)->Apply(bothEngines)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenBookingScreen)->Apply(bothEngines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUp)->Apply(bothEngines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CashierShift)->Apply(bothEngines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthReport)->Apply(bothEngines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthReportPreview)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->ArgNames({"postgres", "year", "allPages"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthReportStages)->Apply(bothEngines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Backup)->Apply(bothEngines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearReportCancel)
    ->ArgNames({"postgres", "year"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_YearReportStages)
    ->ArgNames({"postgres", "year"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_YearReport)
    ->ArgNames({"postgres", "year"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    ReadSystemTimeZoneOnce(); // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
