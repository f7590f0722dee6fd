// A month's report of a busy multiplex: 10,000
// tickets over 30 show dates, rendered to a PDF file, in total and stage by
// stage (reading the tickets, filling the template, painting the pages).
// SQLite always; PostgreSQL too when TIRAVO_TEST_PG names a server.

#include "BenchDb.h"
#include "core/db/Database.h"
#include "core/db/Sql.h"
#include "core/program/Dates.h"
#include "core/reports/ReportData.h"
#include "core/reports/ReportTemplate.h"
#include "ui/reports/ReportControl.h"
#include "ui/reports/ReportPainter.h"

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <benchmark/benchmark.h>

using namespace tiravo;
using namespace tiravo::bench;

namespace {

// loadMonth expects to read back exactly this many tickets.
constexpr int TicketCount = 10000;
// The 30 show dates run from the first day to the thirtieth, inclusive.
const QDate FirstDay(2003, 3, 1);
const QDate LastDay(2003, 3, 30);

QString reportsDir()
{
    // The report templates' folder, taken from a build-time macro.
    return QStringLiteral(TIRAVO_REPORTS_DIR);
}

// Every ticket of the month's show dates.
ReportFilter monthFilter()
{
    // Only the date range is set; the other fields keep their defaults.
    ReportFilter filter;
    filter.from = FirstDay;
    filter.to = LastDay;
    return filter;
}

// Five halls with a class each, a run per hall with five shows, and the
// tickets of a month, most of them sold at the window.
bool fillMonth()
{
    // Picked by i % 10: seven of ten tickets are ONLINE, and one each is TELE, COMPLIMENT and
    // CANCEL.
    static const char* const statuses[] = {"ONLINE", "ONLINE", "ONLINE",     "ONLINE", "ONLINE",
                                           "ONLINE", "TELE",   "COMPLIMENT", "CANCEL", "ONLINE"};
    static const char* const shows[] = {"MORNING", "NOON", "MATINEE", "EVENING", "NIGHT"};
    static const char* const times[] = {"9:30", "12:30", "15:30", "18:30", "21:30"};
    // Everything goes in under one transaction. The first failing insert returns false without
    // reaching commit.
    Transaction t;
    if (!ExecuteSql(QStringLiteral("insert into distributor (did,name) values (1,'REELS')")))
        return false;
    // Show serial numbers run on across the halls, 1 to 25.
    int sno = 0;
    for (int h = 1; h <= 5; ++h) {
        if (!ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (?,'?')"),
                        {h, QStringLiteral("SCREEN %1").arg(h)}) ||
            !ExecuteSql(QStringLiteral("insert into class (classid,class,hallid,colorid,colorcode,"
                                       "charge,tax,surcharge) values (?,'GOLD',?,1,'1',120,18,"
                                       "2.5)"),
                        {h, h}) ||
            !ExecuteSql(QStringLiteral("insert into movie (movid,name,hallid,did,noofshows,dtfrom) "
                                       "values (?,'?',?,1,5,#?#)"),
                        {h, QStringLiteral("THE LONG FEATURE FILM NUMBER %1").arg(h), h, FirstDay}))
            return false;
        for (int s = 1; s <= 5; ++s) {
            if (!ExecuteSql(
                    QStringLiteral("insert into moviedetail (sno,movid,showid,showname,"
                                   "timefrom) values (?,?,?,'?','?')"),
                    {++sno, h, s, QLatin1String(shows[s - 1]), QLatin1String(times[s - 1])}))
                return false;
        }
    }
    int seat = 0;
    for (int i = 1; i <= TicketCount; ++i) {
        // For i = 7: hall 1 + 2 = 3, show 1 + 1 = 2, seats 1 + 3 = 4, and day offset 6 × 30 /
        // 10000 = 0. For i = 10000 the offset is 29999... / 10000 = 29, the last day, so the
        // tickets spread evenly over the 30 dates.
        const int hall = 1 + i % 5;
        const int show = 1 + (i / 5) % 5;
        const int seats = 1 + i % 4;
        const QDate date = FirstDay.addDays((i - 1) * 30 / TicketCount);
        // Prices scale with the seats: 120 charge, 18 tax and 2.5 surcharge make 140.5 per seat.
        if (!ExecuteSql(QStringLiteral("insert into bookinghdr (ticketno,showdt,showid,hallid,"
                                       "showname,classid,movid,noofseats,amount,tax,surcharge,"
                                       "total,status,bookedby) values (?,#?#,?,?,'?',?,?,?,?,?,?,?,"
                                       "'?','CASHIER')"),
                        {i, date, show, hall, QLatin1String(shows[show - 1]), hall, hall, seats,
                         120.0 * seats, 18.0 * seats, 2.5 * seats, 140.5 * seats,
                         QLatin1String(statuses[i % 10])}))
            return false;
        for (int k = 0; k < seats; ++k) {
            // Each ticket's seats share row 'A' + i % 20 and are numbered 1 up to its seat count.
            // sno runs on across all tickets.
            if (!ExecuteSql(QStringLiteral("insert into bookingdtl (sno,ticketno,row,seatno) "
                                           "values (?,?,'?',?)"),
                            {++seat, i, QString(QChar('A' + i % 20)), 1 + k}))
                return false;
        }
    }
    return t.commit().ok();
}

// Opens the engine's database with the month in it (filled on first use).
bool openMonth(benchmark::State& state)
{
    const bool postgres = UsesPostgres(state);
    if (!OpenBenchDatabase(state, QStringLiteral("month.db")))
        return false;
    // One flag per engine, indexed by the postgres argument, so the month is stored once per
    // engine in each process. Later benchmarks reuse it.
    static bool filled[2] = {false, false};
    if (!filled[postgres]) {
        for (const char* table :
             {"bookingdtl", "bookinghdr", "moviedetail", "movie", "class", "hall", "distributor"})
            ExecuteSql(QStringLiteral("delete from ") + QLatin1String(table));
        if (!fillMonth()) {
            state.SkipWithError("cannot fill the month");
            return false;
        }
        filled[postgres] = true;
    }
    return true;
}

// The whole print of the month to a PDF file, as the reports screen runs it:
// the General Report, which the month's tickets are all of.
void BM_MonthReportToPdf(benchmark::State& state)
{
    if (!openMonth(state))
        return;
    // Prints go to a folder of the temporary directory, named through TIRAVO_PRINT_DIR.
    QDir(TempDir().path()).mkpath(QStringLiteral("prints"));
    qputenv("TIRAVO_PRINT_DIR", TempDir().filePath(QStringLiteral("prints")).toLocal8Bit());
    ReportControl control;
    control.setTemplateFolder(reportsDir());
    for (auto _ : state) {
        // The General Report of the whole print path; a failed print ends the benchmark with an
        // error.
        if (!control.print({BookingReport::General, {}, {}})) {
            state.SkipWithError("the print failed");
            break;
        }
        // Removing the file is left out of the timing.
        state.PauseTiming();
        QFile::remove(control.lastPrintFile());
        state.ResumeTiming();
    }
    CloseDatabase();
}
BENCHMARK(BM_MonthReportToPdf)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"postgres"})
    ->Unit(benchmark::kMillisecond);

void BM_LoadMonthTickets(benchmark::State& state)
{
    if (!openMonth(state))
        return;
    const ReportFilter filter = monthFilter();
    for (auto _ : state) {
        const ReportTickets data = LoadReportTickets(filter);
        benchmark::DoNotOptimize(data.tickets.size());
    }
    CloseDatabase();
}
BENCHMARK(BM_LoadMonthTickets)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"postgres"})
    ->Unit(benchmark::kMillisecond);

// A fixed title, user and print time, so that every rendering gets the same context.
const ReportContext Context{QStringLiteral("TIRAVO MULTIPLEX"), QStringLiteral("ADMIN"),
                            QDateTime(QDate(2003, 3, 31), QTime(23, 0))};

// Building a Month loads general.rpt from the templates' folder; the tickets are filled in later
// by loadMonth.
struct Month
{
    ReportFilter filter = monthFilter();
    LoadedTemplate loaded = LoadReportTemplate(reportsDir() + QStringLiteral("/general.rpt"));
    QList<ReportTicket> tickets;
};

// The database is open only while the tickets are read, and closed before any timing. The
// benchmark is skipped unless the template loaded and exactly TicketCount tickets came back.
bool loadMonth(benchmark::State& state, Month& month)
{
    if (!openMonth(state))
        return false;
    month.tickets = LoadReportTickets(month.filter).tickets;
    CloseDatabase();
    if (!month.loaded.ok || month.tickets.size() != TicketCount) {
        state.SkipWithError("no month to render");
        return false;
    }
    return true;
}

void BM_FillMonthTemplate(benchmark::State& state)
{
    Month month;
    if (!loadMonth(state, month))
        return;
    for (auto _ : state) {
        const RenderedReport report =
            RenderReport(month.loaded.report, month.filter, month.tickets, Context);
        benchmark::DoNotOptimize(report.blocks.size());
    }
}
// Only Arg 0, because the timed work uses tickets already in memory.
BENCHMARK(BM_FillMonthTemplate)->Arg(0)->ArgNames({"postgres"})->Unit(benchmark::kMillisecond);

void BM_PaintMonthPdf(benchmark::State& state)
{
    Month month;
    if (!loadMonth(state, month))
        return;
    const RenderedReport report =
        RenderReport(month.loaded.report, month.filter, month.tickets, Context);
    const QString file = TempDir().filePath(QStringLiteral("month.pdf"));
    for (auto _ : state) {
        // A fresh printer on each iteration, writing over the same file.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        SetupPrinter(printer, report);
        QString error;
        if (!PaintReport(report, printer, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
    }
    // The size of the PDF of the last iteration, in KiB.
    state.counters["pdf_kib"] = double(QFileInfo(file).size()) / 1024;
}
BENCHMARK(BM_PaintMonthPdf)->Arg(0)->ArgNames({"postgres"})->Unit(benchmark::kMillisecond);

// What the columns' widths cost of that painting: every text of the month's
// report looked at, each distinct one measured (compare BM_PaintMonthPdf).
void BM_FitMonthColumns(benchmark::State& state)
{
    Month month;
    if (!loadMonth(state, month))
        return;
    const RenderedReport report =
        RenderReport(month.loaded.report, month.filter, month.tickets, Context);
    // Set up once, outside the loop, with no output file, because only the widths are measured.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    SetupPrinter(printer, report);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportColumnWidths(report, printer));
}
BENCHMARK(BM_FitMonthColumns)->Arg(0)->ArgNames({"postgres"})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ReadSystemTimeZoneOnce(); // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // An unknown argument ends the run with status 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
