// Opening the database and one statement round trip (an insert and a read
// back by id) on each engine. PostgreSQL runs when TIRAVO_TEST_PG names a
// server, as ./test sets it.

#include "BenchDb.h"
#include "core/db/Database.h"
#include "core/db/Sql.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace tiravo;
using namespace tiravo::bench;

namespace {

// Handed to OpenDatabase as its password callback; it answers with the same password on every
// call.
const auto password = [] {
    return std::optional<QString>(QStringLiteral("BENCH"));
};

// Opens the bench database of the engine this run's argument picks, and empties hall so that the
// round trip's ids, counted from 1, never meet rows of an earlier run. Returns false when the
// database cannot be opened, and the benchmark then does nothing.
bool openEngine(benchmark::State& state)
{
    if (!OpenBenchDatabase(state, QStringLiteral("bench.db")))
        return false;
    ExecuteSql(QStringLiteral("delete from hall"));
    return true;
}

void BM_OpenDatabase(benchmark::State& state)
{
    DataSource source;
    if (!openEngine(state) || !BenchSource(state, QStringLiteral("bench.db"), &source))
        return;
    // Only OpenDatabase is timed, called again on each iteration; CloseDatabase runs once, after
    // the loop.
    for (auto _ : state) {
        const OpenResult result = OpenDatabase(source, NewDatabase::Allowed, password);
        benchmark::DoNotOptimize(result.ok);
    }
    CloseDatabase();
}
// Arg 0 and Arg 1, named postgres, give one run per engine.
BENCHMARK(BM_OpenDatabase)->Arg(0)->Arg(1)->ArgNames({"postgres"})->Unit(benchmark::kMillisecond);

void BM_StatementRoundTrip(benchmark::State& state)
{
    if (!openEngine(state))
        return;
    qint64 id = 1;
    for (auto _ : state) {
        ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (?,'?')"),
                   {id, QStringLiteral("HALL")});
        const QVariant name =
            QueryValue(QStringLiteral("select hallname from hall where hallid=?"), {id});
        benchmark::DoNotOptimize(name);
        // A new hallid on each iteration, so each insert adds a row instead of repeating one.
        ++id;
    }
    ExecuteSql(QStringLiteral("delete from hall"));
    CloseDatabase();
}
BENCHMARK(BM_StatementRoundTrip)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"postgres"})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
