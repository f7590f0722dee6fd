#pragma once

// Opens the database of a benchmark: argument 0 of the benchmark picks the
// engine (0 SQLite in a temporary file, 1 the PostgreSQL server named by
// TIRAVO_TEST_PG, as ./test sets it). A missing server skips the benchmark.

#include "core/db/Database.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace tiravo::bench {

inline QTemporaryDir& TempDir()
{
    static QTemporaryDir dir;
    return dir;
}

inline bool UsesPostgres(const benchmark::State& state)
{
    return state.range(0) == 1;
}

// The data source of the benchmark's engine; sqliteFile names the SQLite file.
inline bool BenchSource(benchmark::State& state, const QString& sqliteFile, DataSource* source)
{
    if (UsesPostgres(state)) {
        const QString url = qEnvironmentVariable("TIRAVO_TEST_PG");
        if (url.isEmpty()) {
            state.SkipWithError("TIRAVO_TEST_PG is not set");
            return false;
        }
        *source = DataSource::fromText(url);
    } else {
        *source = DataSource::fromText(TempDir().filePath(sqliteFile));
    }
    return true;
}

// Opens DbConnection on the benchmark's engine, creating the tables when needed.
inline bool OpenBenchDatabase(benchmark::State& state, const QString& sqliteFile)
{
    DataSource source;
    if (!BenchSource(state, sqliteFile, &source))
        return false;
    const OpenResult result = OpenDatabase(source, NewDatabase::Allowed, [] {
        return std::optional<QString>(QStringLiteral("BENCH"));
    });
    if (!result.ok) {
        state.SkipWithError(result.error.toUtf8().constData());
        return false;
    }
    return true;
}

} // namespace tiravo::bench
