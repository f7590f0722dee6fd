// Opening the database and one statement round trip (an insert and a read
// back by id) on each engine. PostgreSQL runs when TIRAVO_TEST_PG names a
// server, as ./test sets it.

#include "core/Database.h"
#include "core/Sql.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tiravo;

namespace {

QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

const auto password = [] { return std::optional<QString>(QStringLiteral("BENCH")); };

bool openEngine(benchmark::State& state, bool postgres)
{
    DataSource source;
    if (postgres) {
        const QString url = qEnvironmentVariable("TIRAVO_TEST_PG");
        if (url.isEmpty()) {
            state.SkipWithError("TIRAVO_TEST_PG is not set");
            return false;
        }
        source = DataSource::fromText(url);
    } else {
        source = DataSource::fromText(tempDir().filePath(QStringLiteral("bench.db")));
    }
    const OpenResult result = OpenDatabase(source, password);
    if (!result.ok) {
        state.SkipWithError(result.error.toUtf8().constData());
        return false;
    }
    ExecuteSql(QStringLiteral("delete from hall"));
    return true;
}

void BM_OpenDatabase(benchmark::State& state)
{
    if (!openEngine(state, state.range(0) == 1))
        return;
    const bool postgres = state.range(0) == 1;
    const DataSource source =
        postgres ? DataSource::fromText(qEnvironmentVariable("TIRAVO_TEST_PG"))
                 : DataSource::fromText(tempDir().filePath(QStringLiteral("bench.db")));
    for (auto _ : state) {
        const OpenResult result = OpenDatabase(source, password);
        benchmark::DoNotOptimize(result.ok);
    }
    CloseDatabase();
}
BENCHMARK(BM_OpenDatabase)->Arg(0)->Arg(1)->ArgNames({"postgres"})->Unit(benchmark::kMillisecond);

void BM_StatementRoundTrip(benchmark::State& state)
{
    if (!openEngine(state, state.range(0) == 1))
        return;
    qint64 id = 1;
    for (auto _ : state) {
        ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (?,'?')"),
                   {id, QStringLiteral("HALL")});
        const QVariant name =
            QueryValue(QStringLiteral("select hallname from hall where hallid=?"), {id});
        benchmark::DoNotOptimize(name);
        ++id;
    }
    ExecuteSql(QStringLiteral("delete from hall"));
    CloseDatabase();
}
BENCHMARK(BM_StatementRoundTrip)->Arg(0)->Arg(1)->ArgNames({"postgres"})->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
