#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace tiravo {

// Backups of a SQLite database, taken while the counters go on selling, and
// their restore. A PostgreSQL server is backed up on the server itself
// (docs/postgresql.md). These functions open connections of their own, so
// they may run on a thread of their own.

// Hears how many of the pages are copied; answers false to stop the copy.
using CopyProgress = std::function<bool(qint64 done, qint64 total)>;

struct BackupResult
{
    bool ok = false;
    bool cancelled = false; // stopped by the progress: nothing was written
    QString error;          // why it failed
    qint64 bytes = 0;       // the size of the copy
};

// Writes a consistent copy of the database at databasePath to target: every
// ticket committed before the copy began, none after, while other counters
// go on writing. The copy is made under a name of its own beside the target,
// one per backup, and takes the target's name only when complete, replacing
// a file of that name in one step: if that fails, the old file is still
// there. It needs no -wal file beside it.
BackupResult BackupSqlite(const QString& databasePath, const QString& target,
                          const CopyProgress& progress = {});

// For tests: called where the finished copy takes the target's name; answers
// false to make that step fail, as a file system may.
void SetBackupRenameTestHook(std::function<bool()> hook);

enum class BackupCheck {
    Usable,
    NotADatabase, // not a SQLite database, or unreadable
    Damaged,      // SQLite's integrity check finds faults
    NotTiravo,    // a database without this program's tables
    TooNew,       // made by a later release of the program
};

struct BackupFileCheck
{
    BackupCheck outcome = BackupCheck::NotADatabase;
    QString detail;     // the reason (NotADatabase, Damaged)
    int version = 0;    // the layout version (Usable, TooNew)
    qint64 tickets = 0; // Usable: the tickets it holds
    QDate lastShow;     // Usable: the latest show date of those tickets
};

// Opens the file read-only and checks it: SQLite's integrity_check, this
// program's tables, and a layout version that this release can use (an
// earlier one is upgraded when the restored database is opened).
BackupFileCheck CheckBackupFile(const QString& path);

// The refusal of a file that CheckBackupFile did not find usable.
QString BackupRefusal(const QString& path, const BackupFileCheck& check);

enum class RestoreOutcome {
    Restored,
    InUse,  // another connection has the database open: nothing was changed
    Failed, // nothing was changed; error says why
};

struct RestoreResult
{
    RestoreOutcome outcome = RestoreOutcome::Failed;
    QString keptAs; // Restored: where the replaced database was kept
    QString error;
};

// The name under which a restore keeps the database it replaces, beside it:
// tiravo-replaced-2025-01-31-140512.db for tiravo.db.
QString ReplacedName(const QString& databasePath, const QDateTime& when);

// Replaces the SQLite database at databasePath by the backup file, which
// CheckBackupFile found usable. The program's own connection must be closed
// first. Refused (InUse) while any other connection, of this program or of
// another, has the database open; while it runs, counters that start wait.
// The replaced database is kept first, under ReplacedName beside it; the
// backup is copied in under SQLite's own locks, so a failure at any step
// leaves the database as it was.
RestoreResult RestoreSqlite(const QString& databasePath, const QString& backupPath,
                            const QDateTime& now, const CopyProgress& progress = {});

// ---- The daily backup ----

// How many daily backups are kept: the setting backup/keep of the settings
// file, 14 when unset.
inline constexpr int DefaultDailyBackupsKept = 14;
inline constexpr int MaxDailyBackupsKept = 999;
int DailyBackupsKept();
bool WriteDailyBackupsKept(int keep, QString* error);

// The folder "backups" beside the database.
QString BackupFolderFor(const QString& databasePath);
// The daily backup of a day in that folder: tiravo-2025-01-31.db for tiravo.db.
QString DailyBackupPath(const QString& databasePath, const QDate& day);
// The daily backups in the folder, oldest first.
QStringList DailyBackups(const QString& databasePath);

struct DailyBackupResult
{
    enum class Outcome {
        Made,        // today's backup was written
        AlreadyMade, // by this or another counter, earlier today
        Stopped,     // the progress asked to stop: nothing was written
        Failed,
    };
    Outcome outcome = Outcome::Failed;
    QString file;
    QString error;
    QStringList removed; // the oldest ones, beyond the number kept
};

// The first log-in of the day makes the day's backup: unless the day's file
// exists, or another counter is making it at this moment (however long that
// takes), writes it and then removes the oldest daily backups beyond `keep`.
DailyBackupResult MakeDailyBackup(const QString& databasePath, const QDate& today, int keep,
                                  const CopyProgress& progress = {});

// A failed daily backup is kept in the settings file, to be shown to ADMIN,
// until a later one succeeds: "31/01/2025: the reason". Empty when none.
QString DailyBackupFailure();
void RecordDailyBackupFailure(const QDate& day, const QString& reason);
void ClearDailyBackupFailure();

} // namespace tiravo
