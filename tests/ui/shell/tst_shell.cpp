#include "core/db/Common.h"
#include "core/db/Sql.h"
#include "core/sessions/Sessions.h"
#include "support/RefuseWrites.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"
#include "ui/shell/MDIMain.h"
#include "ui/shell/frmLogin.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace tiravo;
using namespace tiravo::test;

namespace {

// Answers the next modal login with a name and a password, or presses Cancel
// when name is null. A login that stays open after OK is cancelled, so that a
// failing test cannot hang.
void answerLogin(const QString& name, const QString& password, int tries = 200)
{
    QTimer::singleShot(10, [=] {
        auto* login = qobject_cast<frmLogin*>(QApplication::activeModalWidget());
        if (!login) {
            if (tries > 0)
                answerLogin(name, password, tries - 1);
            return;
        }
        if (name.isNull()) {
            login->cmdCancel->click();
            return;
        }
        login->txtUserName->setText(name);
        login->txtPassword->setText(password);
        login->cmdOK->click();
        if (login->isVisible())
            login->cmdCancel->click();
    });
}

// The data source of the open connection, to open it again after the program
// closed it.
DataSource openSource()
{
    const QSqlDatabase db = DbConnection();
    if (db.driverName() == QLatin1String("QSQLITE"))
        return DataSource::fromText(db.databaseName());
    return DataSource::fromText(QStringLiteral("postgresql://%1@%2:%3/%4")
                                    .arg(db.userName(), db.hostName())
                                    .arg(db.port())
                                    .arg(db.databaseName()));
}

QString statusOf(const QString& user)
{
    return QueryValue(QStringLiteral("select status from admin where \"user\"='?'"), {user})
        .toString();
}

bool adminMenusVisible(const MDIMain& main)
{
    return main.MnuUser->isVisible() && main.MnuChange->isVisible() && main.mnuSep2->isVisible() &&
           main.MnuTerminate->isVisible() && main.MnuBackup->isVisible() &&
           main.MnuRestore->isVisible() && main.MnuMaster->menuAction()->isVisible() &&
           main.MnuAudit->isVisible();
}

bool adminMenusHidden(const MDIMain& main)
{
    return !main.MnuUser->isVisible() && !main.MnuChange->isVisible() &&
           !main.mnuSep2->isVisible() && !main.MnuTerminate->isVisible() &&
           !main.MnuBackup->isVisible() && !main.MnuRestore->isVisible() &&
           !main.MnuMaster->menuAction()->isVisible() && !main.MnuAudit->isVisible();
}

} // namespace

class TestShell : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init();
    void cleanup();

    void loginOutcomes_data();
    void loginOutcomes();
    void startUpLogsInThenLoadsHalls();
    void rightsFollowTheUser();
    void cancelAfterLogOffEndsProgram();
    void logOffStopsWhenStatusWriteFails();
    void exitAsksFirst();
    void loadHallMenu_data();
    void loadHallMenu();
    void bookSeatsOpensAWindowPerChoice();
    void screensOpenOnce();

private:
    ScriptedMessenger messenger_;
    int john_ = 0;
};

void TestShell::init()
{
    QVERIFY(TestDb::openFresh());
    john_ = *AddUser(QStringLiteral("JOHN"), QStringLiteral("JOHNS PW"));
    QVERIFY(john_ > 0);
    CurrentUser.clear();
    CurrentUserId = 0;
    HallMenuIndex = 0;
    messenger_.clear();
}

void TestShell::cleanup()
{
    CloseDatabase();
    messenger_.clear();
}

void TestShell::loginOutcomes_data()
{
    QTest::addColumn<QString>("setup"); // "", "JOHN IN", "ADMIN IN", "refuse status"
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("typed"); // through the keyboard, else set as text
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("focus"); // the box with the focus, "" when logged in
    QTest::addColumn<QString>("nameAfter");
    QTest::addColumn<QString>("passwordAfter");
    QTest::addColumn<QString>("user");   // whose status is checked
    QTest::addColumn<QString>("status"); // that user's status afterwards

    const QString login = QStringLiteral("Login");
    const int none = int(MsgIcon::None);
    const QString bad = QStringLiteral("Invalid Username, try again!");
    const QString wrong = QStringLiteral("Invalid Password, try again!");
    QTest::newRow("unknown user") << ""
                                  << "NOBODY"
                                  << "JOHNS PW" << false << bad << login << none << "txtUserName"
                                  << "NOBODY"
                                  << "JOHNS PW"
                                  << "JOHN"
                                  << "OUT";
    QTest::newRow("wrong password") << ""
                                    << "JOHN"
                                    << "JOHNS" << false << wrong << login << none << "txtPassword"
                                    << "JOHN"
                                    << "JOHNS"
                                    << "JOHN"
                                    << "OUT";
    QTest::newRow("name in other case")
        << ""
        << "john"
        << "JOHNS PW" << false << bad << login << none << "txtUserName"
        << "john"
        << "JOHNS PW"
        << "JOHN"
        << "OUT";
    QTest::newRow("password in other case")
        << ""
        << "JOHN"
        << "johns pw" << false << wrong << login << none << "txtPassword"
        << "JOHN"
        << "johns pw"
        << "JOHN"
        << "OUT";
    QTest::newRow("user already in") << "JOHN IN"
                                     << "JOHN"
                                     << "JOHNS PW" << false << "User has already logged in!"
                                     << "Tiravo" << int(MsgIcon::Critical) << "txtUserName"
                                     << ""
                                     << ""
                                     << "JOHN"
                                     << "IN";
    QTest::newRow("ADMIN already in") << "ADMIN IN"
                                      << "ADMIN" << TestDb::AdminPassword << false << ""
                                      << "" << none << ""
                                      << "ADMIN" << TestDb::AdminPassword << "ADMIN"
                                      << "IN";
    QTest::newRow("success") << ""
                             << "JOHN"
                             << "JOHNS PW" << false << ""
                             << "" << none << ""
                             << "JOHN"
                             << "JOHNS PW"
                             << "JOHN"
                             << "IN";
    QTest::newRow("typed in lower case") << ""
                                         << "john"
                                         << "johns pw" << true << ""
                                         << "" << none << ""
                                         << "JOHN"
                                         << "JOHNS PW"
                                         << "JOHN"
                                         << "IN";
    QTest::newRow("apostrophe and question mark") << ""
                                                  << "O'NEIL?"
                                                  << "IT'S?" << false << ""
                                                  << "" << none << ""
                                                  << "O'NEIL?"
                                                  << "IT'S?"
                                                  << "O'NEIL?"
                                                  << "IN";
    QTest::newRow("status write fails") << "refuse status"
                                        << "JOHN"
                                        << "JOHNS PW" << false << "Error :"
                                        << "Tiravo" << none << ""
                                        << "JOHN"
                                        << "JOHNS PW"
                                        << "JOHN"
                                        << "OUT";
}

void TestShell::loginOutcomes()
{
    QFETCH(QString, setup);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, typed);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(int, icon);
    QFETCH(QString, focus);
    QFETCH(QString, nameAfter);
    QFETCH(QString, passwordAfter);
    QFETCH(QString, user);
    QFETCH(QString, status);

    QVERIFY(AddUser(QStringLiteral("O'NEIL?"), QStringLiteral("IT'S?")));
    if (setup == QLatin1String("JOHN IN"))
        QVERIFY(ExecuteSql(QStringLiteral("update admin set status='IN' where userid=?"), {john_}));
    if (setup == QLatin1String("ADMIN IN"))
        QVERIFY(ExecuteSql(QStringLiteral("update admin set status='IN' where \"user\"='ADMIN'")));
    if (setup == QLatin1String("refuse status"))
        QVERIFY(RefuseWrites(QStringLiteral("admin"), QStringLiteral("update")));

    MDIMain main;
    frmLogin login(&main);
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    if (typed) {
        QTest::keyClicks(login.txtUserName, name);
        QTest::keyClicks(login.txtPassword, password);
    } else {
        login.txtUserName->setText(name);
        login.txtPassword->setText(password);
    }
    QTest::mouseClick(login.cmdOK, Qt::LeftButton);

    const bool loggedIn = message.isEmpty();
    QCOMPARE(login.result() == QDialog::Accepted, loggedIn);
    QCOMPARE(login.isVisible(), !loggedIn);
    if (loggedIn) {
        QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.texts().join('|')));
        QCOMPARE(CurrentUser, nameAfter);
        QCOMPARE(CurrentUserId,
                 QueryValue(QStringLiteral("select userid from admin where \"user\"='?'"), {user})
                     .toInt());
        QCOMPARE(main.SBarPanel(5)->text(), nameAfter);
        QCOMPARE(main.MnuLogOff->text(), QStringLiteral("Log Off ") + nameAfter);
        QCOMPARE(ShortDateFormat(), QStringLiteral("dd/MM/yyyy"));
    } else {
        QCOMPARE(messenger_.shown.size(), 1);
        QVERIFY2(messenger_.shown.at(0).text.startsWith(message), qPrintable(messenger_.last()));
        QCOMPARE(messenger_.shown.at(0).title, title);
        QCOMPARE(int(messenger_.shown.at(0).icon), icon);
        QCOMPARE(messenger_.shown.at(0).buttons, MsgButtons::Ok);
        QCOMPARE(CurrentUser, QString());
        QCOMPARE(main.SBarPanel(5)->text(), QString());
        QCOMPARE(main.MnuLogOff->text(), QStringLiteral("Log Off"));
        if (!focus.isEmpty()) {
            QLineEdit* box =
                focus == QLatin1String("txtUserName") ? login.txtUserName : login.txtPassword;
            QCOMPARE(login.focusWidget(), box);
            QCOMPARE(box->selectedText(), box->text());
        }
    }
    QCOMPARE(login.txtUserName->text(), nameAfter);
    QCOMPARE(login.txtPassword->text(), passwordAfter);
    QCOMPARE(statusOf(user), status);
}

void TestShell::startUpLogsInThenLoadsHalls()
{
    MDIMain main;
    answerLogin(QStringLiteral("ADMIN"), TestDb::AdminPassword);
    QVERIFY(main.Load());
    QVERIFY(main.isVisible());
    QCOMPARE(CurrentUser, QStringLiteral("ADMIN"));
    // No hall: told once, after the login, and the first entry stays.
    QCOMPARE(messenger_.texts(), QStringList{QStringLiteral("Currently no hall configured!")});
    QCOMPARE(messenger_.shown.at(0).title, QStringLiteral("No Record"));
    QCOMPARE(messenger_.shown.at(0).icon, MsgIcon::Information);
    QCOMPARE(main.MnuHall1.at(0)->text(), QStringLiteral("Hall1"));
    QVERIFY(main.MnuHall1.at(0)->isVisible());
    messenger_.clear();
    main.EndProgram();
}

void TestShell::rightsFollowTheUser()
{
    MDIMain main;
    answerLogin(QStringLiteral("ADMIN"), TestDb::AdminPassword);
    QVERIFY(main.ShowLogin());
    QVERIFY(adminMenusVisible(main));

    answerLogin(QStringLiteral("JOHN"), QStringLiteral("JOHNS PW"));
    main.MnuLogOff->trigger();
    QCOMPARE(CurrentUser, QStringLiteral("JOHN"));
    QVERIFY(adminMenusHidden(main));
    // Log Off and Exit stay, and the other menus too.
    QVERIFY(main.MnuLogOff->isVisible());
    QVERIFY(main.MnuExit->isVisible());
    QVERIFY(main.MnuBooking->menuAction()->isVisible());
    QVERIFY(main.mnureports->menuAction()->isVisible());
    QVERIFY(main.MnuHelp->menuAction()->isVisible());
    QCOMPARE(main.SBarPanel(5)->text(), QStringLiteral("JOHN"));
    QCOMPARE(main.MnuLogOff->text(), QStringLiteral("Log Off JOHN"));
    QCOMPARE(statusOf(QStringLiteral("ADMIN")), QStringLiteral("OUT"));
    QCOMPARE(statusOf(QStringLiteral("JOHN")), QStringLiteral("IN"));

    answerLogin(QStringLiteral("ADMIN"), TestDb::AdminPassword);
    main.MnuLogOff->trigger();
    QVERIFY(adminMenusVisible(main));
    QCOMPARE(statusOf(QStringLiteral("JOHN")), QStringLiteral("OUT"));
    QVERIFY(messenger_.shown.isEmpty());
}

void TestShell::cancelAfterLogOffEndsProgram()
{
    MDIMain main;
    answerLogin(QStringLiteral("JOHN"), QStringLiteral("JOHNS PW"));
    QVERIFY(main.ShowLogin());
    main.show();
    main.MnuAbout->trigger();
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    const DataSource source = openSource();

    answerLogin(QString(), QString());
    main.MnuLogOff->trigger();
    QVERIFY(main.isEnding());
    QVERIFY(!main.isVisible());
    QVERIFY(!DbConnection().isOpen());
    QTRY_COMPARE(main.mdiArea()->subWindowList().size(), 0);
    QVERIFY(messenger_.shown.isEmpty()); // no question

    QVERIFY(OpenDatabase(source, NewDatabase::Refused, [] { return std::nullopt; }).ok);
    QCOMPARE(statusOf(QStringLiteral("JOHN")), QStringLiteral("OUT"));
}

void TestShell::logOffStopsWhenStatusWriteFails()
{
    MDIMain main;
    answerLogin(QStringLiteral("JOHN"), QStringLiteral("JOHNS PW"));
    QVERIFY(main.ShowLogin());
    QVERIFY(RefuseWrites(QStringLiteral("admin"), QStringLiteral("update")));
    answerLogin(QString(), QString(), 0); // cancels a login shown by mistake
    main.MnuLogOff->trigger();
    QTest::qWait(50);
    QCOMPARE(messenger_.shown.size(), 1);
    QVERIFY(messenger_.last().startsWith(QStringLiteral("Error :")));
    messenger_.clear();
    // The session goes on: the user can try again or exit.
    QVERIFY(!main.isEnding());
    QCOMPARE(CurrentUser, QStringLiteral("JOHN"));
    QCOMPARE(statusOf(QStringLiteral("JOHN")), QStringLiteral("IN"));
}

void TestShell::exitAsksFirst()
{
    MDIMain main;
    answerLogin(QStringLiteral("JOHN"), QStringLiteral("JOHNS PW"));
    QVERIFY(main.ShowLogin());
    main.show();
    main.MnuAbout->trigger();
    const DataSource source = openSource();

    // No: everything stays as it was.
    main.MnuExit->trigger();
    QCOMPARE(messenger_.shown.size(), 1);
    QCOMPARE(messenger_.shown.at(0).text,
             QStringLiteral("Do you really want to exit from application"));
    QCOMPARE(messenger_.shown.at(0).title, QStringLiteral("Exit Application"));
    QCOMPARE(messenger_.shown.at(0).icon, MsgIcon::Question);
    QCOMPARE(messenger_.shown.at(0).buttons, MsgButtons::YesNo);
    QVERIFY(main.isVisible());
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    QCOMPARE(statusOf(QStringLiteral("JOHN")), QStringLiteral("IN"));

    // Yes, here through the window's close button: logged out, connection closed.
    messenger_.clear();
    messenger_.answer(MsgAnswer::Yes);
    QVERIFY(main.close());
    QCOMPARE(messenger_.shown.size(), 1);
    QVERIFY(main.isEnding());
    QVERIFY(!DbConnection().isOpen());
    QVERIFY(OpenDatabase(source, NewDatabase::Refused, [] { return std::nullopt; }).ok);
    QCOMPARE(statusOf(QStringLiteral("JOHN")), QStringLiteral("OUT"));
}

void TestShell::loadHallMenu_data()
{
    QTest::addColumn<QStringList>("halls"); // in the order of their ids
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("visible");
    QTest::newRow("one hall") << QStringList{QStringLiteral("SCREEN 1")}
                              << QStringList{QStringLiteral("SCREEN 1 - Window Booking")} << 1;
    QStringList six = {"F", "B", "D", "A", "C", "E"};
    QStringList captions;
    for (const char* hall : {"A", "B", "C", "D", "E", "F"})
        captions.append(QStringLiteral("%1 - Window Booking").arg(QLatin1String(hall)));
    QTest::newRow("six halls") << six << captions << 6;
}

void TestShell::loadHallMenu()
{
    QFETCH(QStringList, halls);
    QFETCH(QStringList, captions);
    QFETCH(int, visible);
    for (int i = 0; i < halls.size(); ++i)
        QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (?,'?')"),
                           {i + 1, halls.at(i)}));
    MDIMain main;
    LoadHallMenu();
    QVERIFY(messenger_.shown.isEmpty());
    QCOMPARE(main.MnuHall1.size(), qMax(5, int(halls.size())));
    int shown = 0;
    for (int i = 0; i < main.MnuHall1.size(); ++i) {
        if (i < captions.size())
            QCOMPARE(main.MnuHall1.at(i)->text(), captions.at(i));
        shown += main.MnuHall1.at(i)->isVisible() ? 1 : 0;
    }
    QCOMPARE(shown, visible);
    // The menu holds exactly the entries, in order.
    QCOMPARE(main.MnuBooking->actions(), main.MnuHall1);

    // A second load (after a hall was saved) adds nothing twice.
    LoadHallMenu();
    QCOMPARE(main.MnuHall1.size(), qMax(5, int(halls.size())));
}

void TestShell::bookSeatsOpensAWindowPerChoice()
{
    for (const char* hall : {"SCREEN 2", "SCREEN 1"})
        QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values "
                                          "((select coalesce(max(hallid),0)+1 from hall),'?')"),
                           {QString::fromLatin1(hall)}));
    MDIMain main;
    main.show();
    LoadHallMenu();
    main.MnuHall1.at(1)->trigger();
    QCOMPARE(HallMenuIndex, 1);
    main.MnuHall1.at(1)->trigger();
    main.MnuHall1.at(0)->trigger();
    QCOMPARE(HallMenuIndex, 0);
    const auto windows = main.mdiArea()->subWindowList(QMdiArea::CreationOrder);
    QCOMPARE(windows.size(), 3);
    QCOMPARE(windows.at(0)->windowTitle(), QStringLiteral("SCREEN 2 - Window Booking"));
    QCOMPARE(windows.at(1)->windowTitle(), QStringLiteral("SCREEN 2 - Window Booking"));
    QCOMPARE(windows.at(2)->windowTitle(), QStringLiteral("SCREEN 1 - Window Booking"));
    QVERIFY(!QApplication::overrideCursor());
}

void TestShell::screensOpenOnce()
{
    MDIMain main;
    main.show();
    CurrentUser = AdminUser;
    for (QAction* entry : {main.MnuUser, main.MnuChange, main.MnuTerminate, main.MnuAbout}) {
        entry->trigger();
        entry->trigger();
    }
    const auto windows = main.mdiArea()->subWindowList(QMdiArea::CreationOrder);
    QStringList titles;
    for (QMdiSubWindow* window : windows) {
        titles.append(window->windowTitle());
        // Closed only with their own buttons.
        QVERIFY(!(window->windowFlags() & Qt::WindowCloseButtonHint));
    }
    QCOMPARE(titles,
             (QStringList{QStringLiteral("Tiravo - Create User"),
                          QStringLiteral("Tiravo - Change Password"),
                          QStringLiteral("Terminate Session"), QStringLiteral("About Tiravo")}));
    // Log Off closes them all.
    answerLogin(QStringLiteral("ADMIN"), TestDb::AdminPassword);
    main.MnuLogOff->trigger();
    QTRY_COMPARE(main.mdiArea()->subWindowList().size(), 0);
    QVERIFY(messenger_.shown.isEmpty());
}

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
