#include "core/db/Backup.h"

#include "core/db/Dialect.h"
#include "core/db/Schema.h"
#include "core/program/Dates.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace tiravo {

namespace {
// This file's texts, translated under the context Backup.
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(Backup)
};
} // namespace

namespace {

// Pages copied between two looks at the progress: 4 MB of 4 kB pages.
constexpr int PagesPerStep = 1024;

// A connection of SQLite's own, closed when it goes out of scope.
class Connection
{
public:
    Connection(const QString& path, int flags)
    {
        rc_ = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr);
    }
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return rc_ == SQLITE_OK; }
    sqlite3* handle() const { return db_; }
    int code() const { return db_ ? sqlite3_extended_errcode(db_) : rc_; }
    QString error() const
    {
        return db_ ? QString::fromUtf8(sqlite3_errmsg(db_))
                   : QString::fromUtf8(sqlite3_errstr(rc_));
    }

    // Runs statements that return nothing the caller needs.
    bool exec(const char* sql)
    {
        return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    // The rows of a query, each as texts; std::nullopt when it failed.
    std::optional<QList<QStringList>> rows(const char* sql)
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK)
            return std::nullopt;
        QList<QStringList> out;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const auto* text = sqlite3_column_text(stmt, i);
                row.append(text ? QString::fromUtf8(reinterpret_cast<const char*>(text))
                                : QString());
            }
            out.append(row);
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            return std::nullopt;
        return out;
    }

private:
    sqlite3* db_ = nullptr;
    int rc_ = SQLITE_OK;
};

enum class Copied { Done, Cancelled, Failed };

// Copies every page of from's main database into to's, in steps, telling
// the progress after each.
Copied copyPages(Connection& from, Connection& to, const CopyProgress& progress, QString* error)
{
    sqlite3_backup* backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!backup) {
        *error = to.error();
        return Copied::Failed;
    }
    Copied result = Copied::Done;
    for (;;) {
        const int rc = sqlite3_backup_step(backup, PagesPerStep);
        const qint64 total = sqlite3_backup_pagecount(backup);
        if (progress && !progress(total - sqlite3_backup_remaining(backup), total)) {
            result = Copied::Cancelled;
            break;
        }
        if (rc == SQLITE_DONE)
            break;
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            QThread::msleep(20);
            continue;
        }
        if (rc != SQLITE_OK) {
            result = Copied::Failed;
            break;
        }
    }
    if (sqlite3_backup_finish(backup) != SQLITE_OK && result == Copied::Done)
        result = Copied::Failed;
    if (result == Copied::Failed)
        *error = to.error();
    return result;
}

void removeWithCompanions(const QString& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// The copy in progress gets a name of its own beside the target, so that two
// counters (or two backups of one counter) writing the same target never
// write into, or remove, each other's copy.
QString partFor(const QString& target)
{
    return QStringLiteral("%1.%2-%3.part")
        .arg(target)
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// Sets the file's modification time to now.
void touch(const QString& path)
{
#ifdef Q_OS_UNIX
    // Without opening it: closing another descriptor of the lock file would
    // drop this process's fcntl lock on it.
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, 0);
#else
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
#endif
}

std::function<bool()> renameTestHook;

// Gives the finished copy the target's name in one step, replacing a file of
// that name: until the step is done the old file stays, whole.
bool replaceFile(const QString& from, const QString& to, QString* error)
{
    if (renameTestHook && !renameTestHook()) {
        *error = QStringLiteral("refused by the test");
        return false;
    }
    std::error_code code;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), code);
    if (code)
        *error = QString::fromLocal8Bit(code.message());
    return !code;
}

// The program's settings file (~/.config/tiravo/tiravo.conf).
const QString SettingsOrganisation = QStringLiteral("tiravo");

const QString FailureKey = QStringLiteral("backup/failed");

// How often a running daily backup renews its lock, and after how long
// without renewal a lock is taken for one left by a computer that stopped.
constexpr qint64 DailyLockRenewalMs = 5000;
constexpr qint64 AbandonedDailyLockMs = 10 * 60 * 1000;
const QString KeepKey = QStringLiteral("backup/keep");

} // namespace

BackupResult BackupSqlite(const QString& databasePath, const QString& target,
                          const CopyProgress& progress)
{
    BackupResult result;
    const QString part = partFor(target);
    auto fail = [&](const QString& reason) {
        removeWithCompanions(part);
        result.error = reason;
        return result;
    };
    if (!QFileInfo::exists(databasePath))
        return fail(Tr::tr("the database %1 does not exist").arg(databasePath));
    {
        Connection source(databasePath, SQLITE_OPEN_READWRITE);
        if (!source.ok())
            return fail(source.error());
        sqlite3_busy_timeout(source.handle(), SqliteBusyTimeoutMs);
        // One read snapshot for the whole copy: the counters' later commits go
        // to the write-ahead log and neither show in the copy nor make it
        // start again.
        if (!source.exec("BEGIN") || !source.rows("select count(*) from sqlite_schema"))
            return fail(source.error());

        Connection copy(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!copy.ok())
            return fail(copy.error());
        QString error;
        switch (copyPages(source, copy, progress, &error)) {
        case Copied::Cancelled:
            removeWithCompanions(part);
            result.cancelled = true;
            return result;
        case Copied::Failed:
            return fail(error);
        case Copied::Done:
            break;
        }
        source.exec("COMMIT");
        // The copy stands alone: no write-ahead log.
        if (!copy.exec("PRAGMA journal_mode=DELETE"))
            return fail(copy.error());
    }
    QString renameError;
    if (!replaceFile(part, target, &renameError))
        return fail(Tr::tr("the copy could not be named %1: %2").arg(target, renameError));
    result.ok = true;
    result.bytes = QFileInfo(target).size();
    return result;
}

void SetBackupRenameTestHook(std::function<bool()> hook)
{
    renameTestHook = std::move(hook);
}

BackupFileCheck CheckBackupFile(const QString& path)
{
    BackupFileCheck check;
    if (!QFileInfo(path).isFile()) {
        check.detail = Tr::tr("there is no such file");
        return check;
    }
    Connection db(path, SQLITE_OPEN_READONLY);
    if (!db.ok()) {
        check.detail = db.error();
        return check;
    }
    const auto integrity = db.rows("PRAGMA integrity_check(5)");
    if (!integrity) {
        const int code = db.code() & 0xff;
        check.outcome = code == SQLITE_CORRUPT ? BackupCheck::Damaged : BackupCheck::NotADatabase;
        check.detail = db.error();
        return check;
    }
    if (integrity->isEmpty() || integrity->first().value(0) != QLatin1String("ok")) {
        check.outcome = BackupCheck::Damaged;
        QStringList faults;
        for (const QStringList& row : *integrity)
            faults.append(row.value(0));
        check.detail = faults.join(QStringLiteral("; "));
        return check;
    }
    const auto tables = db.rows("select name from sqlite_schema where type='table' and name in "
                                "('admin','bookinghdr','schemaversion')");
    if (!tables) {
        check.detail = db.error();
        return check;
    }
    QStringList names;
    for (const QStringList& row : *tables)
        names.append(row.value(0));
    if (!names.contains(QStringLiteral("admin")) || !names.contains(QStringLiteral("bookinghdr"))) {
        check.outcome = BackupCheck::NotTiravo;
        return check;
    }
    check.version = 1; // the first release kept no version
    if (names.contains(QStringLiteral("schemaversion"))) {
        const auto version = db.rows("select max(version) from schemaversion");
        if (version && !version->isEmpty() && !version->first().value(0).isEmpty())
            check.version = version->first().value(0).toInt();
    }
    if (check.version > CurrentSchemaVersion) {
        check.outcome = BackupCheck::TooNew;
        return check;
    }
    const auto tickets = db.rows("select count(*),max(showdt) from bookinghdr");
    if (!tickets || tickets->isEmpty()) {
        check.outcome = BackupCheck::NotTiravo;
        check.detail = db.error();
        return check;
    }
    check.tickets = tickets->first().value(0).toLongLong();
    check.lastShow = QDate::fromString(tickets->first().value(1), Qt::ISODate);
    check.outcome = BackupCheck::Usable;
    return check;
}

QString BackupRefusal(const QString& path, const BackupFileCheck& check)
{
    const QString file = QDir::toNativeSeparators(path);
    switch (check.outcome) {
    case BackupCheck::Usable:
        return {};
    case BackupCheck::NotADatabase:
        return Tr::tr("The file %1 cannot be restored: it is not a database that can be "
                      "read (%2).")
            .arg(file, check.detail);
    case BackupCheck::Damaged:
        return Tr::tr("The file %1 cannot be restored: it is damaged (%2).")
            .arg(file, check.detail);
    case BackupCheck::NotTiravo:
        return Tr::tr("The file %1 cannot be restored: it holds no Tiravo database.").arg(file);
    case BackupCheck::TooNew:
        return Tr::tr("The file %1 cannot be restored: it was made by a later release of "
                      "Tiravo (layout version %2; this program knows up to version %3).")
            .arg(file)
            .arg(check.version)
            .arg(CurrentSchemaVersion);
    }
    return {};
}

QString ReplacedName(const QString& databasePath, const QDateTime& when)
{
    const QFileInfo info(databasePath);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-replaced-") +
                               when.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) + suffix);
}

RestoreResult RestoreSqlite(const QString& databasePath, const QString& backupPath,
                            const QDateTime& now, const CopyProgress& progress)
{
    RestoreResult result;
    Connection live(databasePath, SQLITE_OPEN_READWRITE);
    if (!live.ok()) {
        result.error = live.error();
        return result;
    }
    // Leaving write-ahead logging needs the only connection to the file; every
    // other counter that has it open holds a lock as long as it is open. The
    // exclusive lock is then kept until this connection closes: a counter that
    // starts meanwhile waits, and then finds the restored database.
    if (!live.exec("PRAGMA locking_mode=EXCLUSIVE")) {
        result.error = live.error();
        return result;
    }
    auto inUse = [&] {
        const int code = live.code() & 0xff;
        return code == SQLITE_BUSY || code == SQLITE_LOCKED;
    };
    const auto mode = live.rows("PRAGMA journal_mode=DELETE");
    const bool alone =
        mode && !mode->isEmpty() && mode->first().value(0) == QLatin1String("delete");
    if (!alone || !live.exec("BEGIN EXCLUSIVE") || !live.exec("COMMIT")) {
        // The mode stays "wal" while another connection holds the file.
        const bool stillWal =
            mode && !mode->isEmpty() && mode->first().value(0) == QLatin1String("wal");
        if (stillWal || inUse())
            result.outcome = RestoreOutcome::InUse;
        else
            result.error = live.error();
        return result;
    }

    // The database it replaces is kept first, whole.
    const QString kept = ReplacedName(databasePath, now);
    {
        Connection keep(kept, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        QString error;
        if (!keep.ok() || copyPages(live, keep, {}, &error) != Copied::Done) {
            result.error = Tr::tr("the database in use could not be kept as %1: %2")
                               .arg(kept, keep.ok() ? error : keep.error());
            removeWithCompanions(kept);
            return result;
        }
    }

    Connection backup(backupPath, SQLITE_OPEN_READONLY);
    if (!backup.ok()) {
        result.error = backup.error();
        QFile::remove(kept);
        return result;
    }
    QString error;
    // Written in one transaction of the live database: a failure rolls it back.
    if (copyPages(backup, live, progress, &error) != Copied::Done) {
        result.error = error.isEmpty() ? Tr::tr("the restore was stopped") : error;
        QFile::remove(kept);
        return result;
    }
    result.outcome = RestoreOutcome::Restored;
    result.keptAs = kept;
    return result;
}

int DailyBackupsKept()
{
    bool ok = false;
    QSettings settings(SettingsOrganisation, SettingsOrganisation);
    const int keep = settings.value(KeepKey).toInt(&ok);
    return ok && keep >= 1 ? qMin(keep, MaxDailyBackupsKept) : DefaultDailyBackupsKept;
}

bool WriteDailyBackupsKept(int keep, QString* error)
{
    QSettings settings(SettingsOrganisation, SettingsOrganisation);
    if (keep == DefaultDailyBackupsKept)
        settings.remove(KeepKey);
    else
        settings.setValue(KeepKey, qBound(1, keep, MaxDailyBackupsKept));
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    if (error)
        *error = Tr::tr("the settings file %1 cannot be written")
                     .arg(QDir::toNativeSeparators(settings.fileName()));
    return false;
}

QString BackupFolderFor(const QString& databasePath)
{
    return QFileInfo(databasePath).dir().filePath(QStringLiteral("backups"));
}

QString DailyBackupPath(const QString& databasePath, const QDate& day)
{
    const QFileInfo info(databasePath);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return QDir(BackupFolderFor(databasePath))
        .filePath(info.completeBaseName() + QLatin1Char('-') + day.toString(Qt::ISODate) + suffix);
}

QStringList DailyBackups(const QString& databasePath)
{
    const QFileInfo info(databasePath);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QRegularExpression daily(QLatin1Char('^') +
                                   QRegularExpression::escape(info.completeBaseName()) +
                                   QStringLiteral("-\\d{4}-\\d{2}-\\d{2}") +
                                   QRegularExpression::escape(suffix) + QLatin1Char('$'));
    const QDir folder(BackupFolderFor(databasePath));
    QStringList found;
    // The date in the name orders them; a manual backup's name has a time too.
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        if (daily.match(name).hasMatch())
            found.append(folder.filePath(name));
    }
    return found;
}

DailyBackupResult MakeDailyBackup(const QString& databasePath, const QDate& today, int keep,
                                  const CopyProgress& progress)
{
    using Outcome = DailyBackupResult::Outcome;
    DailyBackupResult result;
    result.file = DailyBackupPath(databasePath, today);
    const QString folder = BackupFolderFor(databasePath);
    if (!QDir().mkpath(folder)) {
        result.error = Tr::tr("the folder %1 cannot be made").arg(folder);
        return result;
    }
    // One counter makes it; one that finds another at it leaves it alone,
    // however long its copy takes: the lock is never stale by its age alone.
    // The lock of a counter of this computer that has ended is recognised by
    // its process; one that no counter has renewed for long was left by a
    // computer that stopped.
    const QString lockPath = QDir(folder).filePath(QStringLiteral(".daily.lock"));
    QLockFile lock(lockPath);
    lock.setStaleLockTime(0);
    bool locked = lock.tryLock(0);
    if (!locked && lock.error() == QLockFile::LockFailedError &&
        QFileInfo(lockPath).lastModified().msecsTo(QDateTime::currentDateTime()) >
            AbandonedDailyLockMs) {
        // Refused while its owner still holds it open on this computer.
        lock.removeStaleLockFile();
        locked = lock.tryLock(0);
    }
    if (!locked) {
        if (lock.error() == QLockFile::LockFailedError) {
            result.outcome = Outcome::AlreadyMade;
            return result;
        }
        result.error = Tr::tr("the folder %1 cannot be written").arg(folder);
        return result;
    }
    if (QFileInfo::exists(result.file)) {
        result.outcome = Outcome::AlreadyMade;
        return result;
    }
    // The lock is renewed while the copy runs, so that no counter takes it for
    // one left behind.
    QElapsedTimer sinceRenewal;
    sinceRenewal.start();
    const CopyProgress renewing = [&](qint64 done, qint64 total) {
        if (sinceRenewal.elapsed() >= DailyLockRenewalMs) {
            touch(lockPath);
            sinceRenewal.restart();
        }
        return !progress || progress(done, total);
    };
    const BackupResult backup = BackupSqlite(databasePath, result.file, renewing);
    if (backup.cancelled) {
        result.outcome = Outcome::Stopped;
        return result;
    }
    if (!backup.ok) {
        result.error = backup.error;
        return result;
    }
    result.outcome = Outcome::Made;
    const QStringList daily = DailyBackups(databasePath);
    for (qsizetype i = 0; i + keep < daily.size(); ++i) {
        if (QFile::remove(daily.at(i)))
            result.removed.append(daily.at(i));
    }
    return result;
}

QString DailyBackupFailure()
{
    QSettings settings(SettingsOrganisation, SettingsOrganisation);
    return settings.value(FailureKey).toString();
}

void RecordDailyBackupFailure(const QDate& day, const QString& reason)
{
    QSettings settings(SettingsOrganisation, SettingsOrganisation);
    settings.setValue(FailureKey, FormatDate(day) + QStringLiteral(": ") + reason);
}

void ClearDailyBackupFailure()
{
    QSettings settings(SettingsOrganisation, SettingsOrganisation);
    settings.remove(FailureKey);
}

} // namespace tiravo
