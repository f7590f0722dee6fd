#pragma once

#include "core/db/Dialect.h"
#include "core/db/Sql.h"

#include <QStringList>
#include <functional>

namespace tiravo {

// The five class colours (red in the low byte, then green, then blue).
QList<int> ClassColors();

// The PostgreSQL channel on which every change of bookings is announced with
// "hall|yyyy-mm-dd|show name" (see core/booking/BookingWatcher).
inline const QString BookingChannel = QStringLiteral("tiravo_bookings");
// The longest payload, in bytes, that the server takes (it refuses 8000).
inline constexpr int NotificationPayloadLimit = 7999;

// PostgreSQL triggers that announce every change of the booking tables on
// BookingChannel, also the telephone program's, which sends no notification
// itself. Empty on SQLite.
QStringList NotificationTriggers(Engine engine);

// The layout of the tables that this program makes and expects, kept in the
// one row of table schemaversion. A database without that table was made by
// the first release: version 1.
inline constexpr int CurrentSchemaVersion = 9;

// CREATE statements of every table and index of the current layout, in the
// engine's dialect.
QStringList SchemaStatements(Engine engine);

// The statements that bring a database of the given layout version to the
// next one (the new version number is written by UpgradeSchema).
QStringList UpgradeStatements(int fromVersion, Engine engine);

// The layout version of the connected database.
DbResult<int> StoredSchemaVersion();

// True when the connected database already holds the program's tables;
// *status tells a failed query apart.
bool HasSchema(DbStatus* status = nullptr);

enum class SchemaOutcome { Created, AlreadyThere, Failed };
using SchemaResult = DbOutcome<SchemaOutcome>;

// Creates the tables and the rows that the program needs but never makes
// itself: the five colours, the booking lock holding 0, and the user ADMIN
// with the given password hash. Runs in one transaction, which first waits
// for any other counter that is creating them: AlreadyThere when one did.
SchemaResult CreateSchema(const QString& adminPasswordHash);

enum class UpgradeOutcome {
    Current,    // nothing to do
    Upgraded,   // brought to CurrentSchemaVersion
    TooNew,     // made by a later release: left alone
    NotAllowed, // the connected role may not change the tables: nothing changed
    Busy,       // another program kept the tables past UpgradeLockWaitMs: nothing changed
    Failed,     // nothing changed; error says why
};

struct UpgradeResult
{
    UpgradeOutcome outcome = UpgradeOutcome::Failed;
    int found = 0; // the version the database had; 0 when it could not be read
    DbError error; // Failed, NotAllowed
};

// Brings the tables of an earlier release up to CurrentSchemaVersion: every
// step and the new version number in one transaction, which first waits for
// a counter that is upgrading at the same moment. A failure leaves the
// database exactly as it was.
//
// It waits for the tables at most UpgradeLockWaitMs: a change of a table
// queues every other counter's reads of it behind the change, so a long wait
// for one counter's transaction would stop all the others (Busy).
inline constexpr int UpgradeLockWaitMs = 3000;
UpgradeResult UpgradeSchema();

// For the test of counters that upgrade one database at once only: runs when
// UpgradeSchema has found an earlier version, before its transaction, so that
// the test can let several counters on from there together. The program
// never sets it.
void SetUpgradeTestHook(std::function<void()> foundEarlier);

// For the kill tests of the upgrade only: runs at each named step inside the
// upgrade's transaction: "locked" once it holds the upgrade's lock, "step N"
// after its Nth statement, "versioned" before the commit. The program never
// sets it.
void SetUpgradeStepHook(std::function<void(const QString& step)> atStep);

// ---- Rights of the connected role (PostgreSQL) ----

// The name the connection logged in with; empty on SQLite.
QString ConnectedRole();

// Whether the connected role may create the tables: CREATE on the current
// schema on PostgreSQL, always on SQLite. *status tells a failed query apart.
bool MayCreateTables(DbStatus* status = nullptr);

// The rights that the program uses and the connected role lacks, as
// "INSERT on hall": USAGE on the schema, SELECT on every table (some columns
// of admin and callerinfo), INSERT, UPDATE and DELETE on the masters, and
// EXECUTE on the owner's functions through which the counters write. Empty on SQLite
// and when nothing is missing; *status tells a failed query apart.
QStringList MissingRights(DbStatus* status = nullptr);

} // namespace tiravo
