#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>

class QThread;
class QWidget;

namespace tiravo {

class MDIMain;

// Admin > "Back Up Database...": a consistent copy of the SQLite database,
// made while the counters go on selling, into a file that ADMIN chooses
// (the backups folder beside the database first). On PostgreSQL it tells
// where the server's backups are described.
void BackUpDatabase(QWidget* parent);

// Admin > "Restore...": checks a backup file, says that every counter must
// be closed and, when ADMIN agrees, closes this program's screens and its
// connection, restores, opens the restored database and asks for a new login.
void RestoreDatabase(MDIMain& main);

// The file dialogs of the two, replaceable by tests: a file to write (the
// suggestion given) and a file to read (the folder given); empty cancels.
extern std::function<QString(const QString& suggested)> AskBackupFile;
extern std::function<QString(const QString& folder)> AskRestoreFile;

// The daily backup of a SQLite database, started after each log-in: the
// first one of the day writes it on a thread of its own, so that nobody
// waits. A failure is kept and shown to ADMIN: at once when ADMIN is logged
// in here, else at ADMIN's next log-in, until a later one succeeds.
class DailyBackup : public QObject
{
    Q_OBJECT
public:
    explicit DailyBackup(QObject* parent = nullptr);
    // Stops a copy that is still running (the program ends): nothing is written.
    ~DailyBackup() override;

    void AfterLogin();

    // Whether a copy is running now.
    bool isRunning() const { return thread_ != nullptr; }

Q_SIGNALS:
    // The copy has ended (made, found made, stopped or failed).
    void finished();

private:
    void showFailure() const;

    QThread* thread_ = nullptr;
    std::atomic<bool> stop_{false};
};

} // namespace tiravo
