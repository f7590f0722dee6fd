// Admin > Back Up Database..., Restore... and the daily backup at the first
// log-in, as ADMIN and the cashiers meet them.
#include "core/db/Backup.h"
#include "core/db/Sql.h"
#include "core/program/Dates.h"
#include "core/sessions/Session.h"
#include "core/sessions/Sessions.h"
#include "support/BookingFixture.h"
#include "support/MainWindow.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"
#include "ui/shell/BackupActions.h"
#include "ui/shell/FrmCloseSession.h"
#include "ui/shell/MDIMain.h"
#include "ui/shell/frmLogin.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tiravo;
using namespace tiravo::test;

namespace {

// Answers the next modal login; cancels a login that stays open.
void answerLogin(const QString& name, const QString& password, int tries = 300)
{
    // Retries every 10 ms, up to 300 times, because it is called before the login dialog exists
    // and the code that shows it blocks. After OK, a dialog that is still visible means the login
    // was refused, so Cancel closes it rather than leaving it blocking.
    QTimer::singleShot(10, [=] {
        auto* login = qobject_cast<frmLogin*>(QApplication::activeModalWidget());
        if (!login) {
            if (tries > 0)
                answerLogin(name, password, tries - 1);
            return;
        }
        login->txtUserName->setText(name);
        login->txtPassword->setText(password);
        login->cmdOK->click();
        if (login->isVisible())
            login->cmdCancel->click();
    });
}

QString databaseFile()
{
    // The database name of the default connection, used as the database file in the SQLite runs.
    return DbConnection().databaseName();
}

qint64 tickets()
{
    // The fixture leaves exactly one ticket, so this count shows which copy of the database is
    // open.
    return QueryValue(QStringLiteral("select count(*) from bookinghdr")).toLongLong();
}

} // namespace

class TestBackupActions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs every test once for each global data row that TestDb::addEngineRows adds.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void initTestCase();
    void init();
    void cleanup();

    void backUpFromTheMenu();
    void restoreFromTheMenu();
    void restoreRefusedLeavesTheSession_data();
    void restoreRefusedLeavesTheSession();
    void dailyBackupAtTheFirstLogin();

private:
    void logInAsAdmin(MDIMain& main);

    // Holds the settings, so the tests never read or write the user's own configuration.
    QTemporaryDir config_;
    // Holds the backup files the tests write by hand.
    QTemporaryDir files_;
    ScriptedMessenger messenger_;
    // Counts calls to AskBackupFile, so the tests can check whether a file was asked for at all.
    int asked_ = 0;
};

void TestBackupActions::initTestCase()
{
    QVERIFY(config_.isValid());
    // On Unix-like systems QSettings looks for its files under XDG_CONFIG_HOME, so this sends them
    // into config_.
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
}

void TestBackupActions::init()
{
    QVERIFY(TestDb::openFresh());
    QVERIFY(FillBookingFixture(QDate::currentDate()));
    QVERIFY(AddTicket(1, QStringLiteral("ONLINE"), BookingFixture::Gold, QDate::currentDate(), 4,
                      QStringLiteral("E1 E2"), 250));
    // Clears the program's settings, so nothing stored by an earlier test carries over.
    QSettings(QStringLiteral("tiravo"), QStringLiteral("tiravo")).clear();
    messenger_.clear();
    asked_ = 0;
    // Stands in for the file dialog. It returns an empty name when the suggested path is not
    // inside the backups folder beside the database, so the backup file checks that follow would
    // fail.
    AskBackupFile = [this](const QString& suggested) {
        ++asked_;
        // The backups folder beside the database, a name with the time.
        if (!suggested.startsWith(BackupFolderFor(databaseFile())))
            return QString();
        return files_.filePath(QStringLiteral("by-hand.db"));
    };
    // By default no restore file is chosen; the restore tests replace this hook.
    AskRestoreFile = [](const QString&) {
        return QString();
    };
}

void TestBackupActions::cleanup()
{
    CloseDatabase();
    // Drops the session, so the next test starts logged out.
    SetCurrentSession({});
}

void TestBackupActions::logInAsAdmin(MDIMain& main)
{
    // The answer is scheduled before ShowLogin, since ShowLogin blocks in the modal login.
    answerLogin(AdminUser, TestDb::AdminPassword);
    QVERIFY(main.ShowLogin());
    QCOMPARE(CurrentSession().user, AdminUser);
    QVERIFY(Entry(main, "MnuBackup")->isVisible() && Entry(main, "MnuRestore")->isVisible());
}

void TestBackupActions::backUpFromTheMenu()
{
    MDIMain main;
    logInAsAdmin(main);
    Entry(main, "MnuBackup")->trigger();
    QCOMPARE(messenger_.shown.size(), 1);
    // On PostgreSQL no file is asked for; the one message points to the server's documentation.
    if (IsPostgres()) {
        // The server's own backups are described where the server is set up.
        QCOMPARE(asked_, 0);
        QVERIFY2(messenger_.last().contains(QStringLiteral("docs/postgresql.md")),
                 qPrintable(messenger_.last()));
        return;
    }
    QCOMPARE(asked_, 1);
    const QString file = files_.filePath(QStringLiteral("by-hand.db"));
    QVERIFY2(messenger_.last().startsWith(QStringLiteral("The database was backed up to %1 (")
                                              .arg(QDir::toNativeSeparators(file))),
             qPrintable(messenger_.last()));
    QCOMPARE(messenger_.shown.last().icon, MsgIcon::Information);
    const BackupFileCheck check = CheckBackupFile(file);
    QCOMPARE(check.outcome, BackupCheck::Usable);
    // The backup holds the fixture's single ticket.
    QCOMPARE(check.tickets, 1);

    // Never onto the database itself.
    messenger_.clear();
    AskBackupFile = [](const QString&) {
        return databaseFile();
    };
    Entry(main, "MnuBackup")->trigger();
    QCOMPARE(messenger_.texts(),
             QStringList{QStringLiteral("Choose another file than the database in use!")});
    // The refused backup leaves the live database as it was.
    QCOMPARE(tickets(), 1);
    main.EndProgram();
}

void TestBackupActions::restoreFromTheMenu()
{
    MDIMain main;
    logInAsAdmin(main);
    if (IsPostgres()) {
        Entry(main, "MnuRestore")->trigger();
        QVERIFY(messenger_.last().contains(QStringLiteral("pg_restore")));
        return;
    }
    const QString file = files_.filePath(QStringLiteral("restore.db"));
    // The backup is taken with one ticket. Ticket 2 is added after it, so a restore can be seen by
    // the count going back to 1.
    QVERIFY(BackupSqlite(databaseFile(), file).ok);
    QVERIFY(AddTicket(2, QStringLiteral("ONLINE"), BookingFixture::Gold, QDate::currentDate(), 4,
                      QStringLiteral("E3"), 125));
    // An open screen checks that the restore closes every screen.
    main.ShowScreen<FrmCloseSession>();
    // The backup is given only when the dialog opens on the backups folder beside the database.
    AskRestoreFile = [&](const QString& folder) {
        return folder == BackupFolderFor(databaseFile()) ? file : QString();
    };
    // Yes answers the restore question. The login is answered for the fresh log-in that follows
    // the restore.
    messenger_.answer(MsgAnswer::Yes);
    answerLogin(AdminUser, TestDb::AdminPassword);
    Entry(main, "MnuRestore")->trigger();

    // Two messages: the question, then the result.
    QCOMPARE(messenger_.shown.size(), 2);
    const QString question = messenger_.shown.at(0).text;
    QCOMPARE(messenger_.shown.at(0).title, QStringLiteral("Restore Database"));
    QVERIFY2(question.contains(QStringLiteral("The backup holds 1 ticket(s)")) &&
                 question.contains(QStringLiteral("Every counter must be closed first")),
             qPrintable(question));
    QVERIFY2(messenger_.last().startsWith(QStringLiteral("The database was restored from")),
             qPrintable(messenger_.last()));
    // The screens were closed, the restored database is open, ADMIN logged in again.
    QVERIFY(main.mdiArea()->subWindowList().isEmpty());
    QCOMPARE(tickets(), 1);
    QCOMPARE(CurrentSession().user, AdminUser);
    // After the fresh log-in, ADMIN's status in the restored database reads IN.
    QCOMPARE(QueryValue(QStringLiteral("select status from admin where userid=1")).toString(),
             QStringLiteral("IN"));
    const QFileInfo db(databaseFile());
    // The replaced database is kept as exactly one file named after the database with "-replaced-"
    // and a suffix.
    QCOMPARE(db.dir().entryList({db.completeBaseName() + QStringLiteral("-replaced-*")}).size(), 1);
    main.EndProgram();
}

void TestBackupActions::restoreRefusedLeavesTheSession_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a database") << "damaged"
                                    << "cannot be restored: it is not a database that can be read";
    QTest::newRow("database in use")
        << "in use"
        << "The database cannot be restored while another counter has it open";
}

void TestBackupActions::restoreRefusedLeavesTheSession()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    if (IsPostgres())
        return; // restored on the server: tst_backup
    MDIMain main;
    logInAsAdmin(main);
    const QString file = files_.filePath(QStringLiteral("refused.db"));
    QVERIFY(BackupSqlite(databaseFile(), file).ok);
    const QString other = QStringLiteral("tst_backupactions-counter");
    QSqlDatabase counter;
    if (fault == QLatin1String("damaged")) {
        // The backup is overwritten with plain text, so it can no longer be read as a database.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a database");
    } else {
        // A second connection runs a query, so another counter has the database open. Yes answers
        // the restore question, so the refusal comes from that open counter.
        counter = TestDb::otherCounter(other, 100);
        QVERIFY(QSqlQuery(counter).exec(QStringLiteral("select count(*) from admin")));
        messenger_.answer(MsgAnswer::Yes);
    }
    AskRestoreFile = [&](const QString&) {
        return file;
    };
    Entry(main, "MnuRestore")->trigger();
    QVERIFY2(messenger_.last().contains(message), qPrintable(messenger_.last()));
    QCOMPARE(messenger_.shown.last().icon, MsgIcon::Critical);
    // The session goes on, on the database as it was.
    QCOMPARE(CurrentSession().user, AdminUser);
    QCOMPARE(tickets(), 1);
    const QFileInfo db(databaseFile());
    // No "-replaced-" file, so the database was never swapped.
    QVERIFY(db.dir().entryList({db.completeBaseName() + QStringLiteral("-replaced-*")}).isEmpty());
    // The connection handle must be released before removeDatabase, or Qt reports that the
    // connection is still in use.
    counter.close();
    counter = QSqlDatabase();
    QSqlDatabase::removeDatabase(other);
    main.EndProgram();
}

void TestBackupActions::dailyBackupAtTheFirstLogin()
{
    QVERIFY(AddUser(QStringLiteral("JOHN"), QStringLiteral("PW")));
    MDIMain main;
    main.setDailyBackup(true);
    // The backup runs apart from the login, so the test waits on this signal instead of on
    // ShowLogin.
    QSignalSpy finished(main.dailyBackup(), &DailyBackup::finished);
    if (IsPostgres()) {
        // The server keeps its own nightly backups.
        answerLogin(QStringLiteral("JOHN"), QStringLiteral("PW"));
        QVERIFY(main.ShowLogin());
        QVERIFY(!main.dailyBackup()->isRunning());
        QVERIFY(messenger_.shown.isEmpty());
        return;
    }
    const QDate today = QDate::currentDate();
    const QString daily = DailyBackupPath(databaseFile(), today);

    // The cashier's log-in finds the backups folder blocked: kept for ADMIN,
    // nothing shown to the cashier.
    const QString folder = BackupFolderFor(databaseFile());
    // A plain file where the backups folder belongs keeps the folder from being made.
    QDir(folder).removeRecursively();
    QFile(folder).open(QIODevice::WriteOnly);
    answerLogin(QStringLiteral("JOHN"), QStringLiteral("PW"));
    QVERIFY(main.ShowLogin());
    QVERIFY(finished.wait(30000));
    QVERIFY(messenger_.shown.isEmpty());
    // The failure is kept, starting with the day's date, until ADMIN is shown it.
    QVERIFY(DailyBackupFailure().startsWith(FormatDate(today) + QStringLiteral(": ")));

    // ADMIN's log-in shows it, and tries again: still blocked, shown again.
    QFile::remove(folder);
    QFile(folder).open(QIODevice::WriteOnly);
    answerLogin(AdminUser, TestDb::AdminPassword);
    // Logging off leads to the scheduled ADMIN login. The kept failure is shown at that login, and
    // the new attempt fails and is shown too, hence two messages.
    Entry(main, "MnuLogOff")->trigger();
    QVERIFY(finished.wait(30000));
    QCOMPARE(messenger_.shown.size(), 2);
    for (const ScriptedMessenger::Shown& shown : messenger_.shown) {
        QVERIFY2(shown.text.startsWith(QStringLiteral("The daily backup of the database failed "
                                                      "on %1")
                                           .arg(FormatDate(today))),
                 qPrintable(shown.text));
        QCOMPARE(shown.icon, MsgIcon::Critical);
    }
    messenger_.clear();

    // Once the folder can be made, the next log-in writes the day's backup and
    // the failure is forgotten; later log-ins of the day leave it alone.
    QFile::remove(folder);
    answerLogin(AdminUser, TestDb::AdminPassword);
    Entry(main, "MnuLogOff")->trigger();
    // The earlier failure is shown before the new attempt, which then succeeds.
    QCOMPARE(messenger_.shown.size(), 1); // the earlier failure, once more
    QVERIFY(finished.wait(30000));
    QVERIFY(QFileInfo::exists(daily));
    QCOMPARE(CheckBackupFile(daily).outcome, BackupCheck::Usable);
    // A successful backup clears the kept failure.
    QCOMPARE(DailyBackupFailure(), QString());
    answerLogin(AdminUser, TestDb::AdminPassword);
    Entry(main, "MnuLogOff")->trigger();
    // The day's backup already exists, so a later log-in starts no backup and shows nothing more.
    QVERIFY(!main.dailyBackup()->isRunning());
    QCOMPARE(messenger_.shown.size(), 1);
    QFile::remove(daily);
    main.EndProgram();
}

QTEST_MAIN(TestBackupActions)
#include "tst_backupactions.moc"
