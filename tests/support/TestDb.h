#pragma once

#include "core/db/Database.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tiravo::test {

// Every database test runs once per engine: SQLite in a temporary file, and
// the PostgreSQL server named by TIRAVO_TEST_PG (started by ./test), in a
// database of the test program's own.
//
// A program that links this hashes new passwords at libsodium's lowest cost
// (SetPasswordCostForTests); tst_sessions keeps the test of the production
// cost.
namespace TestDb {

// The password of ADMIN in every test database.
inline const QString AdminPassword = QStringLiteral("SECRET");

// Adds the column "engine" with one row per engine; call from initTestCase_data().
void addEngineRows();

// The engine of the current global data row (the test must have added the rows).
QString currentEngine();

// An empty database of the engine (a new SQLite file, or an emptied PostgreSQL
// schema), not opened. Fails the test when the PostgreSQL server is not given.
DataSource emptySource(const QString& engine);

// Opens DbConnection on a new database of the engine with every table created
// and the rows that a new database holds. The full creation runs once per
// process and engine; after it SQLite copies that file, and PostgreSQL empties
// the tables of the program's database and puts those rows back, unless a test
// changed its layout (catalogue()), which is then created again. The tests of
// creation and upgrade start from emptySource() instead.
bool openFresh(const QString& engine);

// openFresh for the engine of the current global data row.
bool openFresh();

// On PostgreSQL, logs the user in (made with ADMIN's password when missing)
// as the program does before any write, so that the test's writes go through
// the owner's functions as a counter's do, as that user; on SQLite they keep
// the program's own statements. Call after the fixture.
bool logInOnServer(const QString& user = QStringLiteral("ADMIN"));

// True when the stored value of admin.pwd was made from the password: the
// libsodium hash itself, or on PostgreSQL the verifier kept of it.
bool storedPasswordIs(const QString& stored, const QString& password);

// Where openFresh opened its database, for other processes of the test.
DataSource freshSource();

// The layout of the open database, one sorted line per column, index,
// constraint, trigger and function (with the rights and the owner on
// PostgreSQL): two databases with the same lines have the same layout.
QStringList catalogue();

// A second connection to the open database, as another counter would have,
// under the given name. It waits at most waitMs for a lock (the busy time-out
// on SQLite, lock_timeout on PostgreSQL), so a held lock shows as a failure.
// Remove it with QSqlDatabase::removeDatabase(name) once its handles are gone.
QSqlDatabase otherCounter(const QString& name, int waitMs);

// The rows of a query as "field|field|..." texts, to compare a table as a whole.
QStringList rows(const QString& query);

} // namespace TestDb
} // namespace tiravo::test
