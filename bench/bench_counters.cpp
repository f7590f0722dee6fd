// Sales per second from eight counter processes at once, through the
// program's own sale and, as the baseline in the same run, through the bare
// SQL of the same transaction (lock, re-check, numbering, rows, commit), with
// the median and 99th percentile of one sale; then the latency of a
// cancellation. Each engine: SQLite in a temporary file, PostgreSQL when
// TIRAVO_TEST_PG names a server.
//
//   bench_counters [--sales N] [--counters N] [--rounds N]

#include "Counters.h"
#include "core/db/Database.h"
#include "core/db/Sql.h"
#include "core/passwords/Password.h"
#include "support/BookingFixture.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tiravo;

namespace {

// ADMIN's password in the benchmark's database.
const QString AdminPassword = QStringLiteral("BENCH");

struct CountersRun
{
    double salesPerSecond = 0;
    std::vector<double> latencies;       // ms, one per sale
    std::vector<double> cancelLatencies; // ms
    int failures = 0;
};

CountersRun runCounters(const QString& driver, const QString& database, int counters, int sales,
                        bool bare, bool cancel)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < counters; ++i) {
        auto process = std::make_unique<QProcess>();
        QStringList args = {QStringLiteral("--database"), database,
                            QStringLiteral("--bench"),    QString::number(sales),
                            QStringLiteral("--seed"),     QString::number(i)};
        // The program's sale is a logged-in cashier's: on PostgreSQL through
        // the owner's functions.
        if (bare)
            args << QStringLiteral("--bare");
        else
            args << QStringLiteral("--login") << QStringLiteral("ADMIN");
        if (cancel)
            args << QStringLiteral("--cancel-all");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TIRAVO_DRIVER_PASSWORD"), AdminPassword);
        process->setProcessEnvironment(environment);
        process->start(driver, args);
        processes.push_back(std::move(process));
    }
    CountersRun run;
    int sold = 0;
    for (auto& process : processes) {
        process->waitForFinished(600000);
        const QStringList lines = QString::fromUtf8(process->readAllStandardOutput())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            if (line.startsWith(QStringLiteral("LAT "))) {
                run.latencies.push_back(line.mid(4).toDouble() / 1000.0);
                ++sold;
            } else if (line.startsWith(QStringLiteral("CLAT "))) {
                run.cancelLatencies.push_back(line.mid(5).toDouble() / 1000.0);
            } else if (line.startsWith(QStringLiteral("FAILED"))) {
                ++run.failures;
                std::fprintf(stderr, "%s\n", qPrintable(line));
            }
        }
    }
    run.salesPerSecond = sold / (double(clock.elapsed()) / 1000.0);
    return run;
}

bool prepare(const DataSource& source)
{
    const OpenResult opened = OpenDatabase(source, NewDatabase::Allowed,
                                           [] { return std::optional<QString>(AdminPassword); });
    if (!opened.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error));
        return false;
    }
    for (const char* table :
         {"bookingdtl", "bookinghdr", "telebookdtl", "telebookhdr", "callerinfo", "seat", "class",
          "moviedetail", "movie", "distributor", "hall"})
        ExecuteSql(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    // A database of an earlier run may hold another password of ADMIN. Its
    // hash at the lowest cost: the counters' log-ins, at their start, are not
    // what is measured.
    SetPasswordCostForTests(PasswordCost{1, 8192});
    ExecuteSql(QStringLiteral("update admin set pwd='?' where \"user\"='ADMIN'"),
               {HashPassword(AdminPassword)});
    const bool ok = test::FillBookingFixture(QDate::currentDate());
    CloseDatabase();
    return ok;
}

void clearSales(const DataSource& source)
{
    OpenDatabase(source, NewDatabase::Refused, {});
    ExecuteSql(QStringLiteral("delete from bookingdtl"));
    ExecuteSql(QStringLiteral("delete from bookinghdr"));
    CloseDatabase();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption salesOption(QStringLiteral("sales"), {}, QStringLiteral("n"),
                                         QStringLiteral("100"));
    const QCommandLineOption countersOption(QStringLiteral("counters"), {}, QStringLiteral("n"),
                                            QStringLiteral("8"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), {}, QStringLiteral("n"),
                                          QStringLiteral("3"));
    parser.addOptions({salesOption, countersOption, roundsOption});
    parser.process(app);
    const int sales = parser.value(salesOption).toInt();
    const int counters = parser.value(countersOption).toInt();
    const int rounds = parser.value(roundsOption).toInt();

    const QString driver = bench::CounterDriver();
    if (driver.isEmpty())
        return 1;
    QTemporaryDir dir;
    std::vector<std::pair<const char*, DataSource>> engines = {
        {"SQLite", DataSource::fromText(dir.filePath(QStringLiteral("counters.db")))}};
    const QString server = qEnvironmentVariable("TIRAVO_TEST_PG");
    if (!server.isEmpty())
        engines.push_back({"PostgreSQL", DataSource::fromText(server)});

    std::printf("%d counters, %d one-seat sales each, median of %d rounds\n\n", counters, sales,
                rounds);
    std::printf("%-11s %-12s %10s %9s %9s %8s\n", "engine", "sale", "sales/s", "p50 ms", "p99 ms",
                "ratio");
    for (const auto& [name, source] : engines) {
        if (!prepare(source))
            return 1;
        const QString database =
            source.engine == Engine::SQLite ? source.path : source.url.toString();
        std::vector<CountersRun> program, bareRuns;
        for (int round = 0; round < rounds; ++round) {
            // Alternate which goes first, so that neither always meets a warm cache.
            for (bool bare : round % 2 ? std::vector{true, false} : std::vector{false, true}) {
                clearSales(source);
                (bare ? bareRuns : program)
                    .push_back(runCounters(driver, database, counters, sales, bare, false));
            }
        }
        // Cancellation apart, so that it does not count in the sales per second.
        clearSales(source);
        CountersRun cancelled = runCounters(driver, database, counters, sales, false, true);
        auto median = [](std::vector<CountersRun>& runs) -> CountersRun& {
            std::sort(runs.begin(), runs.end(), [](const CountersRun& a, const CountersRun& b) {
                return a.salesPerSecond < b.salesPerSecond;
            });
            return runs[runs.size() / 2];
        };
        CountersRun& p = median(program);
        CountersRun& b = median(bareRuns);
        std::printf("%-11s %-12s %10.0f %9.2f %9.2f %8.2f\n", name, "program", p.salesPerSecond,
                    bench::Percentile(p.latencies, 0.5), bench::Percentile(p.latencies, 0.99),
                    p.salesPerSecond / b.salesPerSecond);
        std::printf("%-11s %-12s %10.0f %9.2f %9.2f\n", name, "bare SQL", b.salesPerSecond,
                    bench::Percentile(b.latencies, 0.5), bench::Percentile(b.latencies, 0.99));
        std::printf("%-11s %-12s %10s %9.2f %9.2f\n", name, "cancellation", "",
                    bench::Percentile(cancelled.cancelLatencies, 0.5),
                    bench::Percentile(cancelled.cancelLatencies, 0.99));
        if (p.failures || b.failures)
            std::printf("%-11s failures: program %d, bare %d\n", name, p.failures, b.failures);
    }
    return 0;
}
