/*
 * Tests the main window's shell: login outcomes against the admin table, switching users through
 * Log Off, ending the program, menus that follow the user's rights, the Book Seats entries built
 * from the halls, screens that open once, F1 leading to a guide page, and the status bar while the
 * server is lost. Every test runs once per database engine, on a fresh database that holds one
 * more user, with no session and no recorded messages. Modal logins are answered by answerLogin,
 * whose timer must be queued before the call that shows the login, because that call blocks until
 * the dialog closes. Tests that end the program take openSource first, since the program closes
 * the connection and the database has to be opened again to check the status it wrote.
 */
#include "core/db/ConnectionKeeper.h"
#include "core/db/Sql.h"
#include "core/program/Dates.h"
#include "core/program/Language.h"
#include "core/sessions/Session.h"
#include "core/sessions/Sessions.h"
#include "support/BookingFixture.h"
#include "support/MainWindow.h"
#include "support/RefuseWrites.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"
#include "ui/masters/FrmHall.h"
#include "ui/shell/FrmFirstSteps.h"
#include "ui/shell/FrmHelp.h"
#include "ui/shell/MDIMain.h"
#include "ui/shell/frmLogin.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

using namespace tiravo;
using namespace tiravo::test;

namespace {

// Answers the next modal login with a name and a password, or presses Cancel
// when name is null. A login that stays open after OK is cancelled, so that a
// failing test cannot hang. seen runs when the login is on screen.
void answerLogin(const QString& name, const QString& password, int tries = 200,
                 const std::function<void()>& seen = {})
{
    // The answer runs from the event loop of the modal login, 10 ms later. With the default 200
    // tries the timer looks again for about two seconds until the login is the active modal
    // widget. The lambda copies its arguments, since it runs after this function has returned.
    QTimer::singleShot(10, [=] {
        auto* login = qobject_cast<frmLogin*>(QApplication::activeModalWidget());
        if (!login) {
            if (tries > 0)
                answerLogin(name, password, tries - 1, seen);
            return;
        }
        if (seen)
            seen();
        // Only a null name cancels: QString() does, while an empty "" is typed in as a name.
        if (name.isNull()) {
            login->cmdCancel->click();
            return;
        }
        login->txtUserName->setText(name);
        login->txtPassword->setText(password);
        login->cmdOK->click();
        // A refused login stays on screen after OK; Cancel closes it so that the blocking call
        // returns and the test can report what failed.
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
    // The name is passed as a value, so names with an apostrophe or a question mark are looked up
    // as they are. Reads the status column, "IN" or "OUT" in these tests.
    return QueryValue(QStringLiteral("select status from admin where \"user\"='?'"), {user})
        .toString();
}

bool adminMenusVisible(const MDIMain& main)
{
    // True only when every administrator entry is shown.
    return Entry(main, "MnuUser")->isVisible() && Entry(main, "MnuChange")->isVisible() &&
           Entry(main, "mnuSep2")->isVisible() && Entry(main, "MnuTerminate")->isVisible() &&
           Entry(main, "MnuBackup")->isVisible() && Entry(main, "MnuRestore")->isVisible() &&
           Menu(main, "MnuMaster")->menuAction()->isVisible() &&
           Entry(main, "MnuAudit")->isVisible();
}

bool adminMenusHidden(const MDIMain& main)
{
    // Kept apart from !adminMenusVisible, which would already hold with a single entry hidden;
    // here each entry has to be hidden.
    return !Entry(main, "MnuUser")->isVisible() && !Entry(main, "MnuChange")->isVisible() &&
           !Entry(main, "mnuSep2")->isVisible() && !Entry(main, "MnuTerminate")->isVisible() &&
           !Entry(main, "MnuBackup")->isVisible() && !Entry(main, "MnuRestore")->isVisible() &&
           !Menu(main, "MnuMaster")->menuAction()->isVisible() &&
           !Entry(main, "MnuAudit")->isVisible();
}

// Every entry of the menus that opens a screen, and the page of the guide that
// F1 on that screen opens. "" is F1 with no screen open, "login" the login.
const QList<std::pair<QString, QString>>& screenPages()
{
    // Each row becomes a data row of f1OpensThePageOfEachScreen, and every menu entry that opens a
    // screen must have a row, so a new screen without a page of the guide fails that test.
    // Captions are the entries' texts as they stand, mnemonic '&' included.
    static const QList<std::pair<QString, QString>> pages = {
        {QString(), "index.html"},
        {"login", "counter.html#login"},
        {"Create User", "admin.html#users"},
        {"Change Password", "admin.html#passwords"},
        {"Terminate Session", "admin.html#sessions"},
        {"Settings...", "admin.html#settings"},
        {"Hall", "admin.html#halls"},
        {"Class", "admin.html#classes"},
        {"Seat", "admin.html#seat-plan"},
        {"Distributor", "admin.html#distributors"},
        {"Movie", "admin.html#runs"},
        {"SCREEN 1 - Window Booking", "counter.html"},
        {"General Report", "admin.html#reports"},
        {"Window Booking", "admin.html#reports"},
        {"Tele Booking", "admin.html#reports"},
        {"Compliment Booking", "admin.html#reports"},
        {"Cancel Ticket", "admin.html#reports"},
        {"Cashier &Shift", "counter.html#shift"},
        {"Audit Trail", "admin.html#audit"},
        {"About Tiravo", "index.html"},
    };
    return pages;
}

// The entries of the main window's menus by their captions, but those that
// open no screen (Back Up and Restore ask for a file, then work).
QHash<QString, QAction*> menuEntries(const MDIMain& main)
{
    // Keyed by caption; two entries with the same caption would leave only the last one in the
    // hash.
    QHash<QString, QAction*> entries;
    for (QMenu* menu : {Menu(main, "MnuAdmin"), Menu(main, "MnuMaster"), Menu(main, "MnuBooking"),
                        Menu(main, "mnureports"), Menu(main, "MnuHelp")}) {
        for (QAction* entry : menu->actions()) {
            // The other halls' entries open the same screen as the first.
            const bool otherHall =
                menu == Menu(main, "MnuBooking") && entry != BookSeatsEntries(main).value(0);
            // Separators, hidden entries, Log Off, Exit and the guide entry open no screen of
            // their own, and Back Up and Restore ask for a file first, so none of them gets a row.
            if (entry->isSeparator() || !entry->isVisible() || entry == Entry(main, "MnuLogOff") ||
                entry == Entry(main, "MnuExit") || entry == Entry(main, "MnuGuide") ||
                entry == Entry(main, "MnuBackup") || entry == Entry(main, "MnuRestore") ||
                otherHall)
                continue;
            entries.insert(entry->text(), entry);
        }
    }
    return entries;
}

// The page of the guide on screen, "" when none is.
QString guidePage()
{
    // The viewer is looked for among the top-level windows, not inside the main window; a hidden
    // viewer counts as no page.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* help = qobject_cast<FrmHelp*>(window); help && help->isVisible())
            return help->currentPage();
    }
    return {};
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
    void f1OpensThePageOfEachScreen_data();
    void f1OpensThePageOfEachScreen();
    void reconnectingFitsAt1024_data();
    void reconnectingFitsAt1024();

private:
    ScriptedMessenger messenger_;
    // The id of the second user that init adds, used to set that user's status directly.
    int john_ = 0;
};

void TestShell::init()
{
    QVERIFY(TestDb::openFresh());
    // AddUser's result is dereferenced, so a failed insert stops the test here rather than giving
    // an id of 0.
    john_ = *AddUser(QStringLiteral("JOHN"), QStringLiteral("JOHNS PW"));
    QVERIFY(john_ > 0);
    // No session, so each test starts logged out and logs in itself where it needs to.
    SetCurrentSession({});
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

    // The title, icon and messages of a refused login that the rows below expect.
    const QString login = QStringLiteral("Login");
    const int none = int(MsgIcon::None);
    const QString bad = QStringLiteral("Invalid Username, try again!");
    const QString wrong = QStringLiteral("Invalid Password, try again!");
    // An unknown name: the name box gets the focus, both boxes keep what was given and the user
    // stays OUT.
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
    // Names set as text are compared with their case, so "john" is an unknown name.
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
    // Already logged in: a critical message with the program's title, both boxes emptied, and the
    // user stays IN.
    QTest::newRow("user already in") << "JOHN IN"
                                     << "JOHN"
                                     << "JOHNS PW" << false << "User has already logged in!"
                                     << "Tiravo" << int(MsgIcon::Critical) << "txtUserName"
                                     << ""
                                     << ""
                                     << "JOHN"
                                     << "IN";
    // The administrator logs in even while its status is already IN.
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
    // Typed keys come out in upper case, so "john" and "johns pw" log in as the stored user; set
    // as text (the rows above) they are refused.
    QTest::newRow("typed in lower case") << ""
                                         << "john"
                                         << "johns pw" << true << ""
                                         << "" << none << ""
                                         << "JOHN"
                                         << "JOHNS PW"
                                         << "JOHN"
                                         << "IN";
    // An apostrophe and a question mark in the name and the password pass through the login and
    // the status update unchanged.
    QTest::newRow("apostrophe and question mark") << ""
                                                  << "O'NEIL?"
                                                  << "IT'S?" << false << ""
                                                  << "" << none << ""
                                                  << "O'NEIL?"
                                                  << "IT'S?"
                                                  << "O'NEIL?"
                                                  << "IN";
    // When the status update is refused, the login fails with a message that starts "Error :" and
    // the user stays OUT.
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

    // Added for every row, so that the row with the apostrophe finds its user.
    QVERIFY(AddUser(QStringLiteral("O'NEIL?"), QStringLiteral("IT'S?")));
    if (setup == QLatin1String("JOHN IN"))
        QVERIFY(ExecuteSql(QStringLiteral("update admin set status='IN' where userid=?"), {john_}));
    if (setup == QLatin1String("ADMIN IN"))
        QVERIFY(ExecuteSql(QStringLiteral("update admin set status='IN' where \"user\"='ADMIN'")));
    if (setup == QLatin1String("refuse status"))
        QVERIFY(RefuseWrites(QStringLiteral("admin"), QStringLiteral("update")));

    MDIMain main;
    // Shown without exec, so the click below returns at once and the dialog's result and
    // visibility can be read right after.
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

    // An empty expected message means that the row expects a login.
    const bool loggedIn = message.isEmpty();
    // Accepted and closed on success; on any refusal the dialog stays open for another try.
    QCOMPARE(login.result() == QDialog::Accepted, loggedIn);
    QCOMPARE(login.isVisible(), !loggedIn);
    if (loggedIn) {
        QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.texts().join('|')));
        QCOMPARE(CurrentSession().user, nameAfter);
        // The session holds the id of the row whose name was logged in.
        QCOMPARE(CurrentSession().userId,
                 QueryValue(QStringLiteral("select userid from admin where \"user\"='?'"), {user})
                     .toInt());
        QCOMPARE(StatusPanel(main, 5)->text(), nameAfter);
        QCOMPARE(Entry(main, "MnuLogOff")->text(), QStringLiteral("Log Off ") + nameAfter);
        // Logging in also sets the short date format.
        QCOMPARE(ShortDateFormat(), QStringLiteral("dd/MM/yyyy"));
    } else {
        // Exactly one message, with OK only; startsWith lets "Error :" rows carry the details that
        // follow it.
        QCOMPARE(messenger_.shown.size(), 1);
        QVERIFY2(messenger_.shown.at(0).text.startsWith(message), qPrintable(messenger_.last()));
        QCOMPARE(messenger_.shown.at(0).title, title);
        QCOMPARE(int(messenger_.shown.at(0).icon), icon);
        QCOMPARE(messenger_.shown.at(0).buttons, MsgButtons::Ok);
        QCOMPARE(CurrentSession().user, QString());
        QCOMPARE(StatusPanel(main, 5)->text(), QString());
        QCOMPARE(Entry(main, "MnuLogOff")->text(), QStringLiteral("Log Off"));
        // The box with the focus has its whole text selected, so typing again replaces it.
        if (!focus.isEmpty()) {
            QLineEdit* box =
                focus == QLatin1String("txtUserName") ? login.txtUserName : login.txtPassword;
            QCOMPARE(login.focusWidget(), box);
            QCOMPARE(box->selectedText(), box->text());
        }
    }
    // Both boxes and the user's status are checked for every row, logged in or not.
    QCOMPARE(login.txtUserName->text(), nameAfter);
    QCOMPARE(login.txtPassword->text(), passwordAfter);
    QCOMPARE(statusOf(user), status);
}

void TestShell::startUpLogsInThenLoadsHalls()
{
    // Taken before Load, because EndProgram at the end closes the connection that the second half
    // reopens.
    const DataSource source = openSource();
    MDIMain main;
    // Queued before Load, since Load shows the login modally and waits for it.
    answerLogin(QStringLiteral("ADMIN"), TestDb::AdminPassword);
    QVERIFY(main.Load());
    QVERIFY(main.isVisible());
    QCOMPARE(CurrentSession().user, QStringLiteral("ADMIN"));
    // No hall: told once, after the login, and the first entry stays.
    QCOMPARE(messenger_.texts(), QStringList{QStringLiteral("Currently no hall configured!")});
    QCOMPARE(messenger_.shown.at(0).title, QStringLiteral("No Record"));
    QCOMPARE(messenger_.shown.at(0).icon, MsgIcon::Information);
    // With no hall the first Book Seats entry still stands, with the caption "Hall1".
    QCOMPARE(BookSeatsEntries(main).at(0)->text(), QStringLiteral("Hall1"));
    QVERIFY(BookSeatsEntries(main).at(0)->isVisible());
    messenger_.clear();

    // ADMIN also gets the first steps, none of them ticked; each opens its
    // screen and is ticked once its data is there.
    auto* steps = main.findChild<FrmFirstSteps*>();
    // Only the administrator gets the first steps screen, five steps, none ticked on an empty
    // database.
    QVERIFY(steps);
    QVERIFY(steps->isVisible());
    QCOMPARE(steps->CmdStep.size(), 5);
    for (int i = 0; i < 5; ++i)
        QVERIFY(!steps->isDone(i));
    // Step 1 opens the class screen; the class name carries its namespace.
    steps->CmdStep.at(1)->click();
    QCOMPARE(main.mdiArea()->activeSubWindow()->widget()->metaObject()->className(),
             "tiravo::FrmClass");
    // A hall row ticks step 0 once Refresh reads the data again; step 1 stays open since no class
    // was added.
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'A')")));
    steps->Refresh();
    QVERIFY(steps->isDone(0));
    QVERIFY(!steps->isDone(1));
    QVERIFY(messenger_.shown.isEmpty());
    main.EndProgram();

    // Another user is only told.
    QVERIFY(OpenDatabase(source, NewDatabase::Refused, [] { return std::nullopt; }).ok);
    // The hall added above is removed, so the cashier also starts with no hall.
    QVERIFY(ExecuteSql(QStringLiteral("delete from hall")));
    MDIMain cashier;
    answerLogin(QStringLiteral("JOHN"), QStringLiteral("JOHNS PW"));
    QVERIFY(cashier.Load());
    QCOMPARE(messenger_.texts(), QStringList{QStringLiteral("Currently no hall configured!")});
    // No first steps for a user who is not the administrator.
    QVERIFY(!cashier.findChild<FrmFirstSteps*>());
    messenger_.clear();
    cashier.EndProgram();
}

void TestShell::rightsFollowTheUser()
{
    MDIMain main;
    answerLogin(QStringLiteral("ADMIN"), TestDb::AdminPassword);
    // ShowLogin returns true once the answer has logged in.
    QVERIFY(main.ShowLogin());
    QVERIFY(adminMenusVisible(main));

    // While the login waits, nobody is named as logged in.
    QStringList whileAsked;
    // seen records the status panel, the Log Off caption and the session user while the second
    // login is on screen, before the answer is typed.
    answerLogin(QStringLiteral("JOHN"), QStringLiteral("JOHNS PW"), 200, [&] {
        whileAsked = {StatusPanel(main, 5)->text(), Entry(main, "MnuLogOff")->text(),
                      CurrentSession().user};
    });
    // Log Off ends the session and asks for a new login in the same window.
    Entry(main, "MnuLogOff")->trigger();
    QCOMPARE(whileAsked, (QStringList{QString(), QStringLiteral("Log Off"), QString()}));
    QCOMPARE(CurrentSession().user, QStringLiteral("JOHN"));
    QVERIFY(adminMenusHidden(main));
    // Log Off and Exit stay, and the other menus too.
    QVERIFY(Entry(main, "MnuLogOff")->isVisible());
    QVERIFY(Entry(main, "MnuExit")->isVisible());
    QVERIFY(Menu(main, "MnuBooking")->menuAction()->isVisible());
    QVERIFY(Menu(main, "mnureports")->menuAction()->isVisible());
    QVERIFY(Menu(main, "MnuHelp")->menuAction()->isVisible());
    QCOMPARE(StatusPanel(main, 5)->text(), QStringLiteral("JOHN"));
    QCOMPARE(Entry(main, "MnuLogOff")->text(), QStringLiteral("Log Off JOHN"));
    // Switching users writes OUT for the one who left and IN for the one who came.
    QCOMPARE(statusOf(QStringLiteral("ADMIN")), QStringLiteral("OUT"));
    QCOMPARE(statusOf(QStringLiteral("JOHN")), QStringLiteral("IN"));

    // And back to the administrator, whose menus return, without any message.
    answerLogin(QStringLiteral("ADMIN"), TestDb::AdminPassword);
    Entry(main, "MnuLogOff")->trigger();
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
    // The About screen is opened so that the end can be seen closing it.
    Entry(main, "MnuAbout")->trigger();
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    const DataSource source = openSource();

    // A null name presses Cancel on the login that Log Off shows next.
    answerLogin(QString(), QString());
    Entry(main, "MnuLogOff")->trigger();
    // Cancelling that login ends the program: the window is hidden and the connection closed.
    QVERIFY(main.isEnding());
    QVERIFY(!main.isVisible());
    QVERIFY(!DbConnection().isOpen());
    // QTRY waits, since the sub-windows may go only after the event loop has run.
    QTRY_COMPARE(main.mdiArea()->subWindowList().size(), 0);
    QVERIFY(messenger_.shown.isEmpty()); // no question

    // The database is opened again only to read the status written before the connection closed.
    QVERIFY(OpenDatabase(source, NewDatabase::Refused, [] { return std::nullopt; }).ok);
    QCOMPARE(statusOf(QStringLiteral("JOHN")), QStringLiteral("OUT"));
}

void TestShell::logOffStopsWhenStatusWriteFails()
{
    MDIMain main;
    answerLogin(QStringLiteral("JOHN"), QStringLiteral("JOHNS PW"));
    QVERIFY(main.ShowLogin());
    // Set after the login, so only the status write of Log Off fails.
    QVERIFY(RefuseWrites(QStringLiteral("admin"), QStringLiteral("update")));
    // One look after 10 ms; if a login came up after all, it is cancelled so the test cannot hang.
    answerLogin(QString(), QString(), 0); // cancels a login shown by mistake
    Entry(main, "MnuLogOff")->trigger();
    // Gives that timer time to run.
    QTest::qWait(50);
    // Log Off stops at the failed write and shows a single error message.
    QCOMPARE(messenger_.shown.size(), 1);
    QVERIFY(messenger_.last().startsWith(QStringLiteral("Error :")));
    messenger_.clear();
    // The session goes on: the user can try again or exit.
    QVERIFY(!main.isEnding());
    QCOMPARE(CurrentSession().user, QStringLiteral("JOHN"));
    QCOMPARE(statusOf(QStringLiteral("JOHN")), QStringLiteral("IN"));
}

void TestShell::exitAsksFirst()
{
    MDIMain main;
    answerLogin(QStringLiteral("JOHN"), QStringLiteral("JOHNS PW"));
    QVERIFY(main.ShowLogin());
    main.show();
    Entry(main, "MnuAbout")->trigger();
    const DataSource source = openSource();

    // No: everything stays as it was.
    Entry(main, "MnuExit")->trigger();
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
    // With Yes scripted, closing the window ends the program after the same single question.
    messenger_.answer(MsgAnswer::Yes);
    // close() returns true only when the window accepted the close.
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
    // Ids 1 to 6 go to names in a mixed order, while the captions below come in name order: id 1
    // is "F", yet the first entry reads "A - Window Booking".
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
    // Hall ids count from 1 in the order of the list.
    for (int i = 0; i < halls.size(); ++i)
        QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (?,'?')"),
                           {i + 1, halls.at(i)}));
    MDIMain main;
    main.hallsChanged();
    QVERIFY(messenger_.shown.isEmpty());
    // There are always at least five entries: one hall gives five, with one visible; six halls
    // give six, all visible.
    QCOMPARE(BookSeatsEntries(main).size(), qMax(5, int(halls.size())));
    int shown = 0;
    for (int i = 0; i < BookSeatsEntries(main).size(); ++i) {
        if (i < captions.size())
            QCOMPARE(BookSeatsEntries(main).at(i)->text(), captions.at(i));
        // Entries past the halls are hidden, so the visible count equals the number of halls.
        shown += BookSeatsEntries(main).at(i)->isVisible() ? 1 : 0;
    }
    QCOMPARE(shown, visible);

    // A second load (after a hall was saved) adds nothing twice.
    main.hallsChanged();
    // The count stays the same after loading again, so entries are reused and not added a second
    // time.
    QCOMPARE(BookSeatsEntries(main).size(), qMax(5, int(halls.size())));
}

void TestShell::bookSeatsOpensAWindowPerChoice()
{
    // Ids follow insertion: "SCREEN 2" gets 1 and "SCREEN 1" gets 2; the entries come in name
    // order, so entry 0 is "SCREEN 1".
    for (const char* hall : {"SCREEN 2", "SCREEN 1"})
        QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values "
                                          "((select coalesce(max(hallid),0)+1 from hall),'?')"),
                           {QString::fromLatin1(hall)}));
    MDIMain main;
    main.show();
    main.hallsChanged();
    // Triggered twice, a booking entry opens two windows, unlike the screens of screensOpenOnce.
    BookSeatsEntries(main).at(1)->trigger();
    BookSeatsEntries(main).at(1)->trigger();
    BookSeatsEntries(main).at(0)->trigger();
    const auto windows = main.mdiArea()->subWindowList(QMdiArea::CreationOrder);
    QCOMPARE(windows.size(), 3);
    QCOMPARE(windows.at(0)->windowTitle(), QStringLiteral("SCREEN 2 - Window Booking"));
    QCOMPARE(windows.at(1)->windowTitle(), QStringLiteral("SCREEN 2 - Window Booking"));
    QCOMPARE(windows.at(2)->windowTitle(), QStringLiteral("SCREEN 1 - Window Booking"));
    // No busy cursor is left behind once the windows are open.
    QVERIFY(!QApplication::overrideCursor());
}

void TestShell::screensOpenOnce()
{
    MDIMain main;
    main.show();
    // Administrator rights set directly, without a login, so that the entries are allowed.
    SetCurrentSession({AdminUser});
    for (QAction* entry : {Entry(main, "MnuUser"), Entry(main, "MnuChange"),
                           Entry(main, "MnuTerminate"), Entry(main, "MnuAbout")}) {
        // Each entry is triggered twice and still gives a single window.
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
    // Logging back in as the administrator after Log Off still leaves no window open.
    Entry(main, "MnuLogOff")->trigger();
    QTRY_COMPARE(main.mdiArea()->subWindowList().size(), 0);
    QVERIFY(messenger_.shown.isEmpty());
}

void TestShell::f1OpensThePageOfEachScreen_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("page");
    // Row names must be C strings; the empty entry gets the name "no screen".
    for (const auto& [entry, page] : screenPages())
        QTest::newRow(entry.isEmpty() ? "no screen" : qPrintable(entry)) << entry << page;
}

void TestShell::f1OpensThePageOfEachScreen()
{
    QFETCH(QString, entry);
    QFETCH(QString, page);
    // Booking data for today, so the screens opened below have data to show.
    QVERIFY(FillBookingFixture(QDate::currentDate()));
    MDIMain main;
    main.resize(1280, 900);
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    // Administrator rights and the hall entries, so that every screen's entry exists and is
    // visible.
    SetCurrentSession({AdminUser});
    main.sessionStarted();
    main.hallsChanged();
    // Every screen of the menus has its row here.
    const QHash<QString, QAction*> entries = menuEntries(main);
    // Every entry that menuEntries finds needs a row in screenPages.
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        QVERIFY2(std::any_of(screenPages().cbegin(), screenPages().cend(),
                             [&](const auto& row) { return row.first == it.key(); }),
                 qPrintable(it.key()));

    QString shown;
    // F1 goes to the widget with the focus, or to the active window when none has it; the page is
    // read right after the key.
    auto pressF1 = [&] {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : QApplication::activeWindow(), Qt::Key_F1);
        shown = guidePage();
    };
    // The modal dialogs: F1 while they wait.
    auto whileModal = [&] {
        QTimer::singleShot(50, [&] {
            pressF1();
            if (QWidget* dialog = QApplication::activeModalWidget())
                dialog->close();
        });
    };
    if (entry.isEmpty()) {
        pressF1();
    } else if (entry == QLatin1String("login")) {
        whileModal();
        // The closed login was never accepted, so ShowLogin returns false.
        QVERIFY(!main.ShowLogin());
    } else if (entry == QLatin1String("Audit Trail") && !IsPostgres()) {
        QSKIP("On SQLite the entry only says that no trail is kept");
    } else if (entry == QLatin1String("Cashier &Shift") || entry == QLatin1String("Audit Trail")) {
        whileModal();
        entries.value(entry)->trigger();
    } else {
        QVERIFY(entries.contains(entry));
        entries.value(entry)->trigger();
        // A screen that is a window of its own (the hall screen) has the keyboard.
        if (QWidget* window = main.findChild<FrmHall*>(); window && window->isVisible()) {
            QApplication::setActiveWindow(window);
            QVERIFY(QTest::qWaitForWindowActive(window));
        }
        pressF1();
    }
    QCOMPARE(shown, page);
    messenger_.clear();
}

void TestShell::reconnectingFitsAt1024_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en";
    QTest::newRow("German") << "de";
}

void TestShell::reconnectingFitsAt1024()
{
    QFETCH(QString, language);
    // The scope guard puts English back even when a check fails, so that later tests read English
    // texts.
    QCOMPARE(InstallTranslations(language), language);
    const auto english = qScopeGuard([] { InstallTranslations(QStringLiteral("en")); });
    MDIMain main;
    main.resize(1024, 768);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // A user name in panel 5, so that its width counts like in a session.
    StatusPanel(main, 5)->setText(QStringLiteral("JOHN"));
    // The height of a one-line status bar, to compare with once the server is back.
    const int oneLine = main.statusBar()->height();

    // Every panel shows its whole text, as the lines it wraps into; only the
    // database's address may give way (its tool tip has all of it).
    QCOMPARE(StatusPanel(main, 6)->toolTip(), StatusPanel(main, 6)->text());
    // Lists each of panels 1 to 5 whose text needs more room than it has, measured with the
    // panel's own alignment and wrap; a text needing 60x20 pixels in a 50x20 room is listed with
    // "(60x20 in 50x20)".
    auto cut = [&main] {
        QStringList cut;
        for (int number = 1; number <= 5; ++number) {
            const QLabel* panel = StatusPanel(main, number);
            const QRect room = panel->contentsRect();
            const QRect needed = panel->fontMetrics().boundingRect(
                room, int(panel->alignment()) | (panel->wordWrap() ? Qt::TextWordWrap : 0),
                panel->text());
            if (needed.width() > room.width() || needed.height() > room.height())
                cut.append(QStringLiteral("%1 (%2x%3 in %4x%5)")
                               .arg(panel->text())
                               .arg(needed.width())
                               .arg(needed.height())
                               .arg(room.width())
                               .arg(room.height()));
        }
        return cut;
    };
    // The signal is emitted directly, as if the connection were lost.
    emit ConnectionKeeper::instance().lost();
    // QTRY, since the panel may change only after the event loop has run; the message is compared
    // in the installed language.
    QTRY_COMPARE(StatusPanel(main, 3)->text(),
                 QCoreApplication::translate("tiravo::MDIMain",
                                             "The database server cannot be reached: "
                                             "reconnecting..."));
    // While the long message is shown, panels may wrap into more lines, but no text may be cut.
    QTRY_VERIFY2(cut().isEmpty(), qPrintable(cut().join(QStringLiteral(" | "))));

    // Back to one line once the server is.
    emit ConnectionKeeper::instance().restored();
    // Panel 3 goes back to its usual text.
    QTRY_COMPARE(StatusPanel(main, 3)->text(), QStringLiteral("TIRAVO(MULTIPLEX)"));
    // And the status bar back to the height of one line.
    QTRY_COMPARE(main.statusBar()->height(), oneLine);
    QVERIFY2(cut().isEmpty(), qPrintable(cut().join(QStringLiteral(" | "))));
}

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
