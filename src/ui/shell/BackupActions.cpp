/*
 * Backs up and restores a SQLite database on an administrator's request, and makes a daily copy in
 * the background. Each entry point first takes the database file from the open connection; without
 * a SQLite connection the manual actions only show where server backups are described, and the
 * daily copy is skipped. Manual backup, backup check and restore run through runWithProgress,
 * which puts the work on a worker thread while a modal dialog polls atomic counters. A restore
 * also needs the daily copy idle and every screen closed; it then closes the connection, restores,
 * reopens and asks for a new login.
 */
#include "ui/shell/BackupActions.h"

#include "core/db/Backup.h"
#include "core/db/Database.h"
#include "core/db/Sql.h"
#include "core/program/Dates.h"
#include "core/program/Locations.h"
#include "core/program/Messages.h"
#include "core/sessions/Session.h"
#include "core/sessions/Sessions.h"
#include "ui/shell/MDIMain.h"
#include "ui/widgets/FormHelpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <memory>

namespace tiravo {

namespace {
// This file's texts, translated under the context BackupActions.
struct Tr
{
    // Gives Tr a static tr() whose context is BackupActions, so the texts below are looked up
    // under that context.
    Q_DECLARE_TR_FUNCTIONS(BackupActions)
};
} // namespace

namespace {

QString fileFilter()
{
    return Tr::tr("Tiravo backups (*.db);;All files (*)");
}

// The SQLite file in use; empty on PostgreSQL.
QString sqliteDatabase()
{
    const QSqlDatabase db = DbConnection();
    if (!db.isValid() || db.driverName() != QLatin1String("QSQLITE"))
        return {};
    // Made absolute so it can be compared with the absolute path of a chosen file.
    return QFileInfo(db.databaseName()).absoluteFilePath();
}

void serverBackupsNote()
{
    MsgBox(Tr::tr("The database is kept by the PostgreSQL server %1. It is backed up and "
                  "restored on the server with pg_dump and pg_restore: "
                  "%2 gives the nightly backup and the restore, step by "
                  "step.")
               .arg(DatabaseInUse(), DocPage(QStringLiteral("postgresql.md"))),
           AppTitle, MsgIcon::Information);
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Runs job on a thread of its own behind a modal progress dialog, which
// shows the pages copied and, when the job may stop, a Cancel button.
template <typename Result>
Result runWithProgress(QWidget* parent, const QString& label, bool cancellable,
                       const std::function<Result(const CopyProgress&)>& job)
{
    // Atomic because the worker writes progress and reads stop, while the GUI thread reads
    // progress and sets stop.
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> stop{false};
    // Written by the worker; read only after wait() below, once the thread has ended.
    Result result{};
    QThread* thread = QThread::create([&] {
        result = job([&](qint64 pagesDone, qint64 pages) {
            done = pagesDone;
            total = pages;
            // Returning false tells the job to stop once Cancel has been pressed.
            return !stop.load();
        });
    });
    // A range of 0 to 0 shows a busy indicator until the job reports a page total.
    QProgressDialog dialog(label, Tr::tr("Cancel"), 0, 0, parent);
    dialog.setWindowTitle(AppTitle);
    dialog.setWindowModality(Qt::ApplicationModal);
    // The dialog neither closes nor resets at its maximum, so it stays until the thread has
    // finished.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    if (!cancellable)
        dialog.setCancelButton(nullptr);
    QObject::connect(&dialog, &QProgressDialog::canceled, [&] {
        stop = true;
        dialog.setLabelText(Tr::tr("Stopping..."));
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (total > 0) {
            dialog.setMaximum(1000);
            // Scales to thousandths: 250 of 1000 pages gives 250, and 3 of 7 gives 428; the
            // product is taken in 64 bits before the division.
            dialog.setValue(int(1000 * done / total));
        }
    });
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    dialog.show();
    thread->start();
    poll.start(100);
    // The local loop keeps the dialog and the poll timer running until the thread's finished
    // signal quits it.
    loop.exec();
    // Waits for the thread to end fully before the result is read and the thread object deleted.
    thread->wait();
    delete thread;
    return result;
}

} // namespace

std::function<QString(const QString&)> AskBackupFile = [](const QString& suggested) {
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), Tr::tr("Back Up Database"),
                                        suggested, fileFilter());
};

std::function<QString(const QString&)> AskRestoreFile = [](const QString& folder) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), Tr::tr("Restore Database"),
                                        folder, fileFilter());
};

void BackUpDatabase(QWidget* parent)
{
    const QString database = sqliteDatabase();
    if (database.isEmpty())
        return serverBackupsNote();
    const QString folder = BackupFolderFor(database);
    QDir().mkpath(folder);
    const QFileInfo info(database);
    // Base name, a dash, the current time to the minute and the original suffix: a file tiravo.db
    // gives tiravo-yyyy-MM-dd-HHmm.db with the digits filled in, and a file without a suffix gets
    // no dot.
    const QString suggested = QDir(folder).filePath(
        info.completeBaseName() + QLatin1Char('-') +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmm")) +
        (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix()));
    const QString target = AskBackupFile(suggested);
    if (target.isEmpty())
        return;
    if (QFileInfo(target).absoluteFilePath() == database) {
        MsgBox(Tr::tr("Choose another file than the database in use!"));
        return;
    }
    const BackupResult backup = runWithProgress<BackupResult>(
        parent, Tr::tr("Backing up the database to\n%1 ...").arg(shown(target)), true,
        [&](const CopyProgress& progress) { return BackupSqlite(database, target, progress); });
    if (backup.cancelled)
        return;
    if (!backup.ok) {
        MsgBox(Tr::tr("The database could not be backed up: %1.").arg(backup.error), AppTitle,
               MsgIcon::Critical);
        return;
    }
    MsgBox(Tr::tr("The database was backed up to %1 (%2). The counters went on selling "
                  "meanwhile; the copy holds every ticket sold before it began.")
               .arg(shown(target), QLocale().formattedDataSize(backup.bytes)),
           AppTitle, MsgIcon::Information);
}

void RestoreDatabase(MDIMain& main)
{
    const QString database = sqliteDatabase();
    if (database.isEmpty())
        return serverBackupsNote();
    const QString file = AskRestoreFile(BackupFolderFor(database));
    if (file.isEmpty())
        return;
    if (QFileInfo(file).absoluteFilePath() == database) {
        MsgBox(Tr::tr("Choose a backup, not the database in use!"));
        return;
    }
    // Not cancellable, and the check ignores the progress callback, so the dialog stays a busy
    // indicator.
    const BackupFileCheck check = runWithProgress<BackupFileCheck>(
        &main, Tr::tr("Checking %1 ...").arg(shown(file)), false,
        [&](const CopyProgress&) { return CheckBackupFile(file); });
    if (check.outcome != BackupCheck::Usable) {
        MsgBox(BackupRefusal(file, check), AppTitle, MsgIcon::Critical);
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QString held = check.tickets == 0
                             ? Tr::tr("The backup holds no ticket.")
                             : Tr::tr("The backup holds %1 ticket(s), the last for a show "
                                      "on %2.")
                                   .arg(check.tickets)
                                   .arg(FormatDate(check.lastShow));
    // The time taken once above names the kept file in this question and is passed to
    // RestoreSqlite as well.
    if (!AskYesNo(Tr::tr("Restore the database from %1?\n\n%2\nThe database in use, %3, "
                         "is kept beside it as %4.\n\nEvery counter must be closed "
                         "first. This program closes its screens now and asks for a new "
                         "login afterwards.")
                      .arg(shown(file), held, shown(database),
                           QFileInfo(ReplacedName(database, now)).fileName()),
                  Tr::tr("Restore Database")))
        return;

    // The day's backup reads the file through a connection of its own.
    if (main.dailyBackup() && main.dailyBackup()->isRunning()) {
        MsgBox(Tr::tr("The daily backup is being made at this moment. Try again in a "
                      "minute."));
        return;
    }
    // Nothing of this program may use the connection while it is closed. A
    // screen kept for its unsaved work stops the restore before anything.
    if (!main.CloseAllScreens())
        return;
    // Deletes now the objects queued with deleteLater, so screens just closed are gone before the
    // connection closes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Taken from the file path before the connection closes, so the same file can be reopened
    // afterwards.
    const DataSource source = DataSource::fromText(database);
    CloseDatabase();
    const RestoreResult restored = runWithProgress<RestoreResult>(
        &main, Tr::tr("Restoring the database from\n%1 ...").arg(shown(file)), false,
        [&](const CopyProgress& progress) { return RestoreSqlite(database, file, now, progress); });
    // Reopened whatever the restore's outcome, so after InUse or Failed the program goes on with
    // the database file at the same path.
    const OpenResult opened =
        OpenDatabase(source, NewDatabase::Refused, [] { return std::optional<QString>(); });
    if (!opened.ok) {
        MsgBox(opened.error, AppTitle, MsgIcon::Critical);
        main.EndProgram();
        return;
    }
    // InUse and Failed return with every screen already closed and the session still set.
    switch (restored.outcome) {
    case RestoreOutcome::InUse:
        MsgBox(Tr::tr("The database cannot be restored while another counter has it "
                      "open. Close Tiravo on every other counter, then try again. Nothing "
                      "was changed."),
               AppTitle, MsgIcon::Critical);
        return;
    case RestoreOutcome::Failed:
        MsgBox(Tr::tr("The database could not be restored: %1. Nothing was changed.")
                   .arg(restored.error),
               AppTitle, MsgIcon::Critical);
        return;
    case RestoreOutcome::Restored:
        break;
    }
    // The sessions of the backup's time are over: no counter has it open.
    if (const DbStatus ended = TerminateSession(std::nullopt); !ended)
        ShowDbError(ended.error());
    // The session is cleared whatever TerminateSession returned, so a new login is needed in every
    // restored case.
    main.ClearSession();
    MsgBox(Tr::tr("The database was restored from %1.\nThe database it replaced is kept "
                  "as %2.\n\nLog in again.")
               .arg(shown(file), shown(restored.keptAs)),
           AppTitle, MsgIcon::Information);
    if (!main.ShowLogin()) {
        main.EndProgram();
        return;
    }
    main.hallsChanged();
}

DailyBackup::DailyBackup(QObject* parent) : QObject(parent) {}

DailyBackup::~DailyBackup()
{
    // Setting stop_ makes the copy's progress callback return false, so the wait below ends once
    // the copy notices it.
    if (thread_) {
        stop_ = true;
        thread_->wait();
        delete thread_;
    }
}

void DailyBackup::AfterLogin()
{
    const QString database = sqliteDatabase();
    if (database.isEmpty())
        return;
    // An admin sees any recorded failure at each login, before today's copy is even tried.
    if (CurrentSession().isAdmin())
        showFailure();
    const QDate today = QDate::currentDate();
    // One copy at a time, and none when today's file exists already.
    if (thread_ || QFileInfo::exists(DailyBackupPath(database, today)))
        return;
    const int keep = DailyBackupsKept();
    // Shared between the worker and the finished handler, so the result outlives this call.
    auto result = std::make_shared<DailyBackupResult>();
    stop_ = false;
    thread_ = QThread::create([this, result, database, today, keep] {
        *result = MakeDailyBackup(database, today, keep,
                                  [this](qint64, qint64) { return !stop_.load(); });
    });
    // Runs on this object's thread once the worker has ended; clearing thread_ makes isRunning
    // false and lets a later login start a copy again.
    connect(thread_, &QThread::finished, this, [this, result, today] {
        thread_->wait();
        thread_->deleteLater();
        thread_ = nullptr;
        // Any other outcome leaves the recorded failure as it is.
        if (result->outcome == DailyBackupResult::Outcome::Made) {
            ClearDailyBackupFailure();
        } else if (result->outcome == DailyBackupResult::Outcome::Failed) {
            RecordDailyBackupFailure(today, result->error);
            if (CurrentSession().isAdmin())
                showFailure();
        }
        Q_EMIT finished();
    });
    thread_->start(QThread::LowPriority);
}

void DailyBackup::showFailure() const
{
    const QString failure = DailyBackupFailure();
    const QString database = sqliteDatabase();
    // Nothing is shown without a recorded failure, or when the database is not SQLite.
    if (failure.isEmpty() || database.isEmpty())
        return;
    MsgBox(Tr::tr("The daily backup of the database failed on %1.\n\nThe daily backups "
                  "go to %2. The backup is tried again at the next log-in; meanwhile "
                  "make one with Admin > Back Up Database...")
               .arg(failure, shown(BackupFolderFor(database))),
           AppTitle, MsgIcon::Critical);
}

} // namespace tiravo
