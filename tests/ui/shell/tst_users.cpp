/*
 * Drives the user-management screens against a fresh database on each engine: creating and editing
 * accounts, changing passwords, ending sessions, first start, the about box, tab order and
 * captions. Screens are built directly and driven by clicks, keys or direct calls to their click
 * slots. The checks cover the messages shown, focus, list contents and stored rows. init opens a
 * new database and adds one user, so every test starts with two accounts. cleanup fails on any
 * message still held, so each test must clear the messenger after checking what it expected.
 */
#include "core/db/Database.h"
#include "core/db/Dialect.h"
#include "core/db/Sql.h"
#include "core/passwords/Password.h"
#include "core/sessions/Sessions.h"
#include "core/sessions/Shell.h"
#include "support/RefuseWrites.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"
#include "ui/shell/FirstStartDialog.h"
#include "ui/shell/FrmChangePwd.h"
#include "ui/shell/FrmCloseSession.h"
#include "ui/shell/FrmCreate.h"
#include "ui/shell/frmAbout.h"
#include "ui/shell/frmLogin.h"

#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>

using namespace tiravo;
using namespace tiravo::test;

namespace {

// Reads one column of the admin row whose name equals user. The field name is spliced into the SQL
// text, while the user is passed as a bound value. Ordering by userid fixes the row order when a
// name occurs more than once.
QString column(const QString& field, const QString& user)
{
    return QueryValue(
               QStringLiteral("select %1 from admin where \"user\"='?' order by userid").arg(field),
               {user})
        .toString();
}

// Flattens the user list into "first column|second column" strings, one per top-level row in
// display order, so a whole list compares in one QCOMPARE.
QStringList listed(const FrmCreate& screen)
{
    QStringList rows;
    for (int i = 0; i < screen.LvwUser->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = screen.LvwUser->topLevelItem(i);
        rows.append(item->text(0) + QLatin1Char('|') + item->text(1));
    }
    return rows;
}

// The box of a screen named by its member name.
template <class Screen> QWidget* control(Screen& screen, const QString& name);

// Maps the focus names of createUserRefusals_data to the create screen's boxes. QMap::value
// returns nullptr for a name not in the map, so a misspelt focus column fails the focus comparison
// instead of crashing.
template <> QWidget* control(FrmCreate& s, const QString& name)
{
    const QMap<QString, QWidget*> boxes = {
        {"TxtUser", s.TxtUser}, {"TxtPwd", s.TxtPwd}, {"TxtConfirm", s.TxtConfirm}};
    return boxes.value(name);
}

// Same lookup for the password screen, including its user combo box, so refusals that focus the
// combo can be compared too.
template <> QWidget* control(FrmChangePwd& s, const QString& name)
{
    const QMap<QString, QWidget*> boxes = {{"CmbUser", s.CmbUser},
                                           {"TxtOld", s.TxtOld},
                                           {"TxtNew", s.TxtNew},
                                           {"TxtConfirm", s.TxtConfirm}};
    return boxes.value(name);
}

} // namespace

// Each slot builds its own screens on the stack. The messenger member lasts for the whole run and
// is emptied between steps and tests.
class TestUsers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Adds one global data row per database engine, so every test function below runs once per
    // engine.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init();
    void cleanup();

    void createUserRefusals_data();
    void createUserRefusals();
    void createThenEditUsers();
    void createUserKeepsInputOnFailure();
    void changePasswordRefusals_data();
    void changePasswordRefusals();
    void changePasswordSaves();
    void terminateSessions();
    void adminPasswordFitsEveryBox();
    void firstStartRefusesLongerPasswords();
    void firstStartCancelledIsSaid();
    void aboutBox();
    void systemInfo_data();
    void systemInfo();
    void keyboardAndCaptions();

private:
    // Holds each message shown during a test. Tests read texts(), last() and the title and icon of
    // each shown entry, and must clear() after the messages they expect.
    ScriptedMessenger messenger_;
};

// A fresh database for each test function and data row, then one user beside the administrator.
// That user gets id 2, so the next new account gets id 3. Clearing last keeps any setup message
// from counting against the test.
void TestUsers::init()
{
    QVERIFY(TestDb::openFresh());
    QVERIFY(AddUser(QStringLiteral("JOHN SMITH"), QStringLiteral("SMITHS")));
    messenger_.clear();
}

// The database is closed before the message check, so a failing check still leaves no database
// open. Leftover messages are joined with '|' into the failure text.
void TestUsers::cleanup()
{
    CloseDatabase();
    QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.texts().join(QLatin1Char('|'))));
}

// Each row gives the three box texts, the single message expected and the box that must hold focus
// afterwards. Every row passes the earlier checks, so only one refusal can fire.
void TestUsers::createUserRefusals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("all empty") << ""
                               << ""
                               << ""
                               << "Enter he username!"
                               << "TxtUser";
    QTest::newRow("no password") << "MARY"
                                 << ""
                                 << "X"
                                 << "Enter the password!"
                                 << "TxtPwd";
    QTest::newRow("no confirmation") << "MARY"
                                     << "PW"
                                     << ""
                                     << "Confirm the password!"
                                     << "TxtConfirm";
    QTest::newRow("different") << "MARY"
                               << "PW"
                               << "PX"
                               << "Password is not same!"
                               << "TxtConfirm";
    // Eleven characters against the ten-character limit. The confirmation differs only by blanks
    // around it, so the refusal comes from the length and not from a mismatch.
    QTest::newRow("password longer than every box that asks for it")
        << "MARY"
        << "ABCDEFGHIJK"
        << " ABCDEFGHIJK "
        << "The password cannot be longer than 10 characters!"
        << "TxtPwd";
    // The stored name of the init user, typed exactly, is refused.
    QTest::newRow("same name") << "JOHN SMITH"
                               << "PW"
                               << "PW"
                               << "User already exists!"
                               << "TxtUser";
    // Trimmed and upper-cased, " john " becomes JOHN. It is refused because it matches the first
    // word of the init user's two-word name.
    QTest::newRow("first word of a name") << " john "
                                          << "PW"
                                          << "PW"
                                          << "User already exists!"
                                          << "TxtUser";
}

// The boxes are filled with setText, so no key handling runs, and then Save is clicked. Afterwards
// there must be one message with the expected title and no icon, focus on the named box, still two
// admin rows, and the user box unchanged.
void TestUsers::createUserRefusals()
{
    QFETCH(QString, user);
    QFETCH(QString, pwd);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    FrmCreate screen;
    screen.TxtUser->setText(user);
    screen.TxtPwd->setText(pwd);
    screen.TxtConfirm->setText(confirm);
    QTest::mouseClick(screen.CmdSave, Qt::LeftButton);

    QCOMPARE(messenger_.texts(), QStringList{message});
    QCOMPARE(messenger_.shown.at(0).title, QStringLiteral("Tiravo"));
    QCOMPARE(messenger_.shown.at(0).icon, MsgIcon::None);
    messenger_.clear();
    // Focus is read after the message is handled. control yields nullptr for an unknown name,
    // which fails this comparison.
    QCOMPARE(screen.focusWidget(), control(screen, focus));
    // Two rows: the administrator and the init user. Any insert would make three.
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from admin")).toLongLong(), 2);
    QCOMPARE(screen.TxtUser->text(), user); // nothing is emptied
}

void TestUsers::createThenEditUsers()
{
    FrmCreate screen;
    screen.show();
    // The window must be exposed for visualItemRect and clicks on the viewport to land on a row.
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    // Never a password or a hash in the list.
    QCOMPARE(listed(screen), (QStringList{"ADMIN|********", "JOHN SMITH|********"}));

    // Typed in lower case, stored in upper case without the blanks around it;
    // the confirmation may differ by blanks around.
    QTest::keyClicks(screen.TxtUser, QStringLiteral(" mary o'neil? "));
    // Sent as key events, so the screen's handling of typed keys applies. The stored hash must
    // then match the upper-cased password.
    QTest::keyClicks(screen.TxtPwd, QStringLiteral("it's?"));
    QTest::keyClicks(screen.TxtConfirm, QStringLiteral(" it's? "));
    QTest::mouseClick(screen.CmdSave, Qt::LeftButton);
    QVERIFY(messenger_.shown.isEmpty());
    QCOMPARE(listed(screen).last(), QStringLiteral("MARY O'NEIL?|********"));
    // The id label shows the new account's id: 3, after the two accounts from setup.
    QCOMPARE(screen.LblId->text(), QStringLiteral("3"));
    // A new account starts logged out.
    QCOMPARE(column(QStringLiteral("status"), QStringLiteral("MARY O'NEIL?")),
             QStringLiteral("OUT"));
    QVERIFY(TestDb::storedPasswordIs(column(QStringLiteral("pwd"), QStringLiteral("MARY O'NEIL?")),
                                     QStringLiteral("IT'S?")));
    // All three boxes are empty after a save; joining them checks this in one comparison.
    QCOMPARE(screen.TxtUser->text() + screen.TxtPwd->text() + screen.TxtConfirm->text(), QString());
    QVERIFY(!screen.isEditing());

    // A click picks the user; the password is not shown (only its hash is
    // kept), and the confirmation keeps what it held.
    screen.TxtConfirm->setText(QStringLiteral("KEPT"));
    // Row 1 is the init user, listed after ADMIN.
    const QTreeWidgetItem* john = screen.LvwUser->topLevelItem(1);
    // Clicks the centre of that row's rectangle, which is in viewport coordinates.
    QTest::mouseClick(screen.LvwUser->viewport(), Qt::LeftButton, {},
                      screen.LvwUser->visualItemRect(john).center());
    QVERIFY(screen.isEditing());
    QCOMPARE(screen.TxtUser->text(), QStringLiteral("JOHN SMITH"));
    QCOMPARE(screen.TxtPwd->text(), QString());
    QCOMPARE(screen.TxtConfirm->text(), QStringLiteral("KEPT"));
    // The id label follows the picked row: 2 for the init user.
    QCOMPARE(screen.LblId->text(), QStringLiteral("2"));

    // Editing makes no duplicate test: JOHN SMITH may become ADMIN's namesake,
    // here JOHN; the new password is set.
    screen.TxtUser->setText(QStringLiteral("JOHN"));
    screen.TxtPwd->setText(QStringLiteral("NEW"));
    screen.TxtConfirm->setText(QStringLiteral("NEW"));
    // Values set with setText are stored as given, so the hash must match NEW exactly.
    QTest::mouseClick(screen.CmdSave, Qt::LeftButton);
    QVERIFY(messenger_.shown.isEmpty());
    QCOMPARE(listed(screen).at(1), QStringLiteral("JOHN|********"));
    QVERIFY(TestDb::storedPasswordIs(column(QStringLiteral("pwd"), QStringLiteral("JOHN")),
                                     QStringLiteral("NEW")));
    // A save in edit mode puts the screen back in new-user mode.
    QVERIFY(!screen.isEditing());

    // Back in new-user mode: the next save adds a user.
    screen.TxtUser->setText(QStringLiteral("PAUL"));
    screen.TxtPwd->setText(QStringLiteral("P"));
    screen.TxtConfirm->setText(QStringLiteral("P"));
    QTest::mouseClick(screen.CmdSave, Qt::LeftButton);
    // Four rows: the two from setup, the one added above (the edit added none) and this one, whose
    // id is 4.
    QCOMPARE(screen.LvwUser->topLevelItemCount(), 4);
    QCOMPARE(screen.LblId->text(), QStringLiteral("4"));
}

// Inserts into admin are made to fail, so Save reaches the database and gets an error. The screen
// must show exactly one message starting "Error :", keep what was typed and add no row to its
// list.
void TestUsers::createUserKeepsInputOnFailure()
{
    FrmCreate screen;
    QVERIFY(RefuseWrites(QStringLiteral("admin"), QStringLiteral("insert")));
    screen.TxtUser->setText(QStringLiteral("MARY"));
    screen.TxtPwd->setText(QStringLiteral("PW"));
    screen.TxtConfirm->setText(QStringLiteral("PW"));
    QTest::mouseClick(screen.CmdSave, Qt::LeftButton);
    QCOMPARE(messenger_.shown.size(), 1);
    QVERIFY(messenger_.last().startsWith(QStringLiteral("Error :")));
    messenger_.clear();
    QCOMPARE(screen.TxtUser->text(), QStringLiteral("MARY"));
    QCOMPARE(screen.TxtPwd->text(), QStringLiteral("PW"));
    QCOMPARE(screen.LvwUser->topLevelItemCount(), 2);
}

// Same layout as the create refusals, with the user to pick in the combo box and the old password
// added.
void TestUsers::changePasswordRefusals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("oldPwd");
    QTest::addColumn<QString>("newPwd");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // findText returns -1 for a name no item has, so the combo box stays unselected.
    QTest::newRow("no user") << ""
                             << "SMITHS"
                             << "N"
                             << "N"
                             << "Select any user!"
                             << "CmbUser";
    QTest::newRow("only a user") << "JOHN SMITH"
                                 << ""
                                 << ""
                                 << ""
                                 << "Enter your old password!"
                                 << "TxtOld";
    QTest::newRow("no new") << "JOHN SMITH"
                            << "SMITHS"
                            << ""
                            << "N"
                            << "Enter the new password!"
                            << "TxtNew";
    QTest::newRow("no confirmation") << "JOHN SMITH"
                                     << "SMITHS"
                                     << "N"
                                     << ""
                                     << "Confirm the password!"
                                     << "TxtConfirm";
    QTest::newRow("different") << "JOHN SMITH"
                               << "SMITHS"
                               << "N"
                               << "M"
                               << "New Password does not match!"
                               << "TxtConfirm";
    // The old password is set in lower case without key events. It is compared case by case with
    // the stored upper-case one, so it fails.
    QTest::newRow("old in other case") << "JOHN SMITH"
                                       << "smiths"
                                       << "N"
                                       << "N"
                                       << "Old password does not match!"
                                       << "TxtOld";
    // The init user's password does not open ADMIN: it is checked against the chosen user's own
    // hash.
    QTest::newRow("another user's") << "ADMIN"
                                    << "SMITHS"
                                    << "N"
                                    << "N"
                                    << "Old password does not match!"
                                    << "TxtOld";
}

void TestUsers::changePasswordRefusals()
{
    QFETCH(QString, user);
    QFETCH(QString, oldPwd);
    QFETCH(QString, newPwd);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    FrmChangePwd screen;
    // Nothing is chosen when the screen opens.
    QCOMPARE(screen.CmbUser->currentIndex(), -1);
    screen.CmbUser->setCurrentIndex(screen.CmbUser->findText(user));
    screen.TxtOld->setText(oldPwd);
    screen.TxtNew->setText(newPwd);
    screen.TxtConfirm->setText(confirm);
    QTest::keyClick(screen.TxtConfirm, Qt::Key_Return); // Enter saves

    QCOMPARE(messenger_.texts(), QStringList{message});
    QCOMPARE(messenger_.shown.at(0).title, QStringLiteral("Tiravo"));
    QCOMPARE(messenger_.shown.at(0).icon, MsgIcon::None);
    messenger_.clear();
    QCOMPARE(screen.focusWidget(), control(screen, focus));
    // A refusal does not empty the old-password box.
    QCOMPARE(screen.TxtOld->text(), oldPwd);
    // Whatever row failed, the init user's password is unchanged.
    QVERIFY(TestDb::storedPasswordIs(column(QStringLiteral("pwd"), QStringLiteral("JOHN SMITH")),
                                     QStringLiteral("SMITHS")));
}

void TestUsers::changePasswordSaves()
{
    // A third account, whose name sorts between ADMIN and the init user, shows that the combo box
    // is sorted.
    QVERIFY(AddUser(QStringLiteral("ANNA"), QStringLiteral("A")));
    FrmChangePwd screen;
    QCOMPARE(screen.CmbUser->count(), 3);
    QCOMPARE(screen.CmbUser->itemText(0), QStringLiteral("ADMIN")); // sorted
    QCOMPARE(screen.CmbUser->itemText(1), QStringLiteral("ANNA"));
    QCOMPARE(screen.TxtNew->maxLength(), 10);

    screen.CmbUser->setCurrentIndex(screen.CmbUser->findText(QStringLiteral("JOHN SMITH")));
    screen.TxtOld->setText(QStringLiteral("SMITHS"));
    // The new password is set with blanks around and in mixed case. It is saved trimmed with its
    // case kept, so the confirmation without blanks still matches.
    screen.TxtNew->setText(QStringLiteral(" New Pw "));
    screen.TxtConfirm->setText(QStringLiteral("New Pw"));
    QTest::mouseClick(screen.CmdSave, Qt::LeftButton);
    QVERIFY(messenger_.shown.isEmpty());
    const QString hash = column(QStringLiteral("pwd"), QStringLiteral("JOHN SMITH"));
    QVERIFY(TestDb::storedPasswordIs(hash, QStringLiteral("New Pw")));
    // The case of a password set with setText is kept; the upper-case form must not match.
    QVERIFY(!TestDb::storedPasswordIs(hash, QStringLiteral("NEW PW")));
    // After a save, the selection and all three boxes are reset.
    QCOMPARE(screen.CmbUser->currentIndex(), -1);
    QCOMPARE(screen.TxtOld->text() + screen.TxtNew->text() + screen.TxtConfirm->text(), QString());

    // Esc closes the screen.
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QTest::keyClick(screen.TxtOld, Qt::Key_Escape);
    QVERIFY(!screen.isVisible());
}

void TestUsers::terminateSessions()
{
    QVERIFY(AddUser(QStringLiteral("ALL"), QStringLiteral("X"))); // a user so named
    // Marks every account as logged in, so all of them are listed.
    QVERIFY(ExecuteSql(QStringLiteral("update admin set status='IN'")));
    // JOHN SMITH's session was recorded on another computer.
    QVERIFY(ExecuteSql(QStringLiteral("update admin set sessionhost='BOX-OFFICE-9',"
                                      "sessionprocess=4242,sessionstart='1',loginat=? where "
                                      "\"user\"='JOHN SMITH'"),
                       {Dialect::timestampValue(QDateTime(QDate(2025, 1, 19), QTime(14, 5)))}));
    FrmCloseSession screen;
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QStringList entries;
    for (int i = 0; i < screen.CmbUser->count(); ++i)
        entries.append(screen.CmbUser->itemText(i));
    // The combo box starts with an ALL entry and then lists each user. The account named ALL is a
    // separate entry at index 2, so index 0 alone means everyone.
    QCOMPARE(entries, (QStringList{"ALL", "ADMIN", "ALL", "JOHN SMITH"}));
    // The administrator panel stays hidden until Ok is pressed with a user chosen.
    QVERIFY(!screen.FrAdmin->isVisible());

    // Who is logged in, and where.
    QCOMPARE(screen.LvwSession->topLevelItemCount(), 3);
    const QTreeWidgetItem* smith = screen.LvwSession->topLevelItem(2);
    QCOMPARE(smith->text(0), QStringLiteral("JOHN SMITH"));
    QCOMPARE(smith->text(1), QStringLiteral("BOX-OFFICE-9"));
    // The wording of the process column depends on the engine in use.
    QCOMPARE(smith->text(2),
             IsPostgres() ? QStringLiteral("server backend 4242") : QStringLiteral("process 4242"));
    QCOMPARE(smith->text(3), QStringLiteral("19/01/2025 14:05"));
    // Row 0 got no session details, so its column 4 says so.
    QCOMPARE(screen.LvwSession->topLevelItem(0)->text(4), QStringLiteral("not recorded"));

    // Nobody is chosen at first: Ok asks for a choice. A click in the list chooses.
    QCOMPARE(screen.CmbUser->currentIndex(), -1);
    QTest::mouseClick(screen.CmdOK, Qt::LeftButton);
    QCOMPARE(messenger_.texts(), QStringList{QStringLiteral("Select any user!")});
    messenger_.clear();
    QVERIFY(!screen.FrAdmin->isVisible());
    // Calls the list's click slot directly; it copies the row's user into the combo box.
    screen.LvwSession_Click(screen.LvwSession->topLevelItem(2));
    QCOMPARE(screen.CmbUser->currentText(), QStringLiteral("JOHN SMITH"));
    // Back to the first entry before Ok.
    screen.CmbUser->setCurrentIndex(0);

    // A wrong password hides the panel; Ok shows it again with the text kept.
    QTest::mouseClick(screen.CmdOK, Qt::LeftButton);
    QVERIFY(screen.FrAdmin->isVisible());
    QCOMPARE(screen.focusWidget(), screen.TxtPAss);
    // The lower-cased administrator password, set directly, fails the case-sensitive compare and
    // is shown with the Critical icon.
    screen.TxtPAss->setText(TestDb::AdminPassword.toLower());
    QTest::mouseClick(screen.CmdOK1, Qt::LeftButton);
    QCOMPARE(messenger_.texts(), QStringList{QStringLiteral("Password does not match!")});
    QCOMPARE(messenger_.shown.at(0).icon, MsgIcon::Critical);
    messenger_.clear();
    QVERIFY(!screen.FrAdmin->isVisible());
    // Reopening the panel keeps the text typed before.
    QTest::mouseClick(screen.CmdOK, Qt::LeftButton);
    QCOMPARE(screen.TxtPAss->text(), TestDb::AdminPassword.toLower());
    // The failed attempt ended no session.
    QCOMPARE(
        QueryValue(QStringLiteral("select count(*) from admin where status='OUT'")).toLongLong(),
        0);

    // One user: the user named ALL is just that user.
    screen.CmbUser->setCurrentIndex(2);
    // Blanks around the administrator password are dropped before the compare, and Return submits
    // like OK1.
    screen.TxtPAss->setText(QStringLiteral(" ") + TestDb::AdminPassword + QStringLiteral(" "));
    QTest::keyClick(screen.TxtPAss, Qt::Key_Return);
    QCOMPARE(messenger_.texts(), QStringList{QStringLiteral("Session Terminated!")});
    QCOMPARE(messenger_.shown.at(0).icon, MsgIcon::Information);
    messenger_.clear();
    QVERIFY(!screen.FrAdmin->isVisible());
    QCOMPARE(column(QStringLiteral("status"), QStringLiteral("ALL")), QStringLiteral("OUT"));
    QCOMPARE(
        QueryValue(QStringLiteral("select count(*) from admin where status='IN'")).toLongLong(), 2);
    QCOMPARE(screen.CmbUser->currentIndex(), 2); // the selection stays
    // The ended session drops out of the list.
    QCOMPARE(screen.LvwSession->topLevelItemCount(), 2);

    // The first entry: everybody, the administrator included.
    screen.CmbUser->setCurrentIndex(0);
    QTest::mouseClick(screen.CmdOK, Qt::LeftButton);
    // The password box still holds the accepted text from the step above, so OK1 alone succeeds.
    QTest::mouseClick(screen.CmdOK1, Qt::LeftButton);
    QCOMPARE(messenger_.texts(), QStringList{QStringLiteral("Session Terminated!")});
    messenger_.clear();
    QCOMPARE(
        QueryValue(QStringLiteral("select count(*) from admin where status='IN'")).toLongLong(), 0);
    // The administrator's own session ended as well, so the list is empty.
    QCOMPARE(screen.LvwSession->topLevelItemCount(), 0);

    // A failed write is no termination.
    QVERIFY(ExecuteSql(QStringLiteral("update admin set status='IN'")));
    QVERIFY(RefuseWrites(QStringLiteral("admin"), QStringLiteral("update")));
    QTest::mouseClick(screen.CmdOK, Qt::LeftButton);
    QTest::mouseClick(screen.CmdOK1, Qt::LeftButton);
    QCOMPARE(messenger_.shown.size(), 1);
    QVERIFY(messenger_.last().startsWith(QStringLiteral("Error :")));
    messenger_.clear();
}

void TestUsers::adminPasswordFitsEveryBox()
{
    // ADMIN gets the longest password there is, on the user screen.
    const QString longest = QStringLiteral("ABCDEFGHIJ");
    FrmCreate users;
    // Calls the click slot with the first row, which holds ADMIN, putting the screen in edit mode.
    users.LvwUser_Click(users.LvwUser->topLevelItem(0));
    QCOMPARE(users.TxtUser->text(), QStringLiteral("ADMIN"));
    users.TxtPwd->setText(longest);
    users.TxtConfirm->setText(longest);
    // A password of exactly ten characters saves without a message.
    QTest::mouseClick(users.CmdSave, Qt::LeftButton);
    QVERIFY(messenger_.shown.isEmpty());

    // Every box that asks for it takes it whole.
    FrmChangePwd change;
    // Each password box of the change screen limits input to the same maximum.
    for (QLineEdit* box : {change.TxtOld, change.TxtNew, change.TxtConfirm})
        QCOMPARE(box->maxLength(), MaxPasswordLength);
    FrmCloseSession terminate;
    // Shown so that the panel Ok opens becomes visible and takes key clicks.
    terminate.show();
    QVERIFY(QTest::qWaitForWindowExposed(&terminate));
    QCOMPARE(terminate.TxtPAss->maxLength(), MaxPasswordLength);
    terminate.CmbUser->setCurrentIndex(0);
    QTest::mouseClick(terminate.CmdOK, Qt::LeftButton);
    // Typed in lower case, the box ends up holding it in upper case, which matches the password
    // saved above.
    QTest::keyClicks(terminate.TxtPAss, longest.toLower());
    QCOMPARE(terminate.TxtPAss->text(), longest);
    QTest::mouseClick(terminate.CmdOK1, Qt::LeftButton);
    QCOMPARE(messenger_.texts(), QStringList{QStringLiteral("Session Terminated!")});
    messenger_.clear();

    change.CmbUser->setCurrentIndex(change.CmbUser->findText(QStringLiteral("ADMIN")));
    // Ten typed characters fit the old-password box whole and match ADMIN's password.
    QTest::keyClicks(change.TxtOld, longest);
    change.TxtNew->setText(QStringLiteral("NEW"));
    change.TxtConfirm->setText(QStringLiteral("NEW"));
    QTest::mouseClick(change.CmdSave, Qt::LeftButton);
    QVERIFY(messenger_.shown.isEmpty());
    QVERIFY(TestDb::storedPasswordIs(column(QStringLiteral("pwd"), QStringLiteral("ADMIN")),
                                     QStringLiteral("NEW")));
}

void TestUsers::firstStartRefusesLongerPasswords()
{
    FirstStartDialog dialog(QStringLiteral("test.db"));
    dialog.TxtPwd->setText(QStringLiteral("ABCDEFGHIJK"));
    dialog.TxtConfirm->setText(QStringLiteral("ABCDEFGHIJK"));
    // accept() runs the dialog's checks. On a refusal the result stays Rejected, which is also
    // QDialog's value before any result is set.
    dialog.accept();
    QCOMPARE(messenger_.texts(),
             QStringList{QStringLiteral("The password cannot be longer than 10 characters!")});
    QCOMPARE(messenger_.shown.at(0).title, QStringLiteral("Tiravo"));
    messenger_.clear();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // A refused password puts focus back in the password box.
    QCOMPARE(dialog.focusWidget(), dialog.TxtPwd);

    // Ten characters with blanks around pass, and password() returns them trimmed.
    dialog.TxtPwd->setText(QStringLiteral(" ABCDEFGHIJ "));
    dialog.TxtConfirm->setText(QStringLiteral("ABCDEFGHIJ"));
    dialog.accept();
    QVERIFY(messenger_.shown.isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.password(), QStringLiteral("ABCDEFGHIJ"));
}

void TestUsers::firstStartCancelledIsSaid()
{
    // Cancel in the first-start dialog of a new database: nothing is made,
    // and the screen (not only the terminal) says so and what to do.
    CloseDatabase();
    // The temporary folder holds no new.db, so opening has to create a new database.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.db"));
    // The callback returns no password, as a cancelled first-start dialog does. Opening must then
    // fail and leave no file behind.
    const OpenResult opened = OpenDatabase(DataSource::fromText(path), NewDatabase::Allowed,
                                           [] { return std::optional<QString>(); });
    QVERIFY(!opened.ok);
    QVERIFY(!QFile::exists(path));
    // Turns the result into a message; for the cancel it is an Information message naming the
    // path.
    ShowOpenFailure(opened);
    QCOMPARE(messenger_.shown.size(), 1);
    QVERIFY2(messenger_.last().startsWith(
                 QStringLiteral("The database %1 was not created: no administrator password was "
                                "given. Start Tiravo again")
                     .arg(path)),
             qPrintable(messenger_.last()));
    QCOMPARE(messenger_.shown.at(0).icon, MsgIcon::Information);
    messenger_.clear();

    // A database that cannot be opened is an error.
    ShowOpenFailure({false, false, false, QStringLiteral("Cannot open the database x")});
    QCOMPARE(messenger_.texts(), QStringList{QStringLiteral("Cannot open the database x")});
    QCOMPARE(messenger_.shown.at(0).icon, MsgIcon::Critical);
    messenger_.clear();
}

void TestUsers::aboutBox()
{
    frmAbout about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QCOMPARE(about.windowTitle(), QStringLiteral("About Tiravo"));
    QCOMPARE(about.lblTitle->text(), QStringLiteral("Tiravo"));
    QCOMPARE(about.lblVersion->text(), QStringLiteral("Version 1.0.1"));
    // Escape closes the box even while focus is on the system-information button.
    QTest::keyClick(about.cmdSysInfo, Qt::Key_Escape);
    QVERIFY(!about.isVisible());
}

// Each row names fake programs to create and the one expected to start. In the second row both
// fakes exist and hardinfo must be the one that runs.
void TestUsers::systemInfo_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("started"); // "" when none is
    QTest::newRow("none") << QStringList() << "";
    QTest::newRow("the first one looked for")
        << QStringList{"kinfocenter", "hardinfo"} << "hardinfo";
}

void TestUsers::systemInfo()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, started);
    // Fake programs in a folder of their own that is the whole search path;
    // each leaves a mark when it runs.
    QTemporaryDir bin;
    // Each fake program is a shell script that creates an empty "<program>.ran" file beside
    // itself; the permissions let the owner run it.
    for (const QString& program : installed) {
        QFile file(bin.filePath(program));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral("#!/bin/sh\n: > \"%1.ran\"\n").arg(bin.filePath(program)).toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The old PATH is saved and replaced by the temporary folder alone. It is restored on each
    // path below before any check that could fail.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8());
    const QString found = FindSystemInfoProgram();
    // With no fakes present, a program still found must come from outside PATH, so the
    // "unavailable" case cannot be tested here.
    if (started.isEmpty() && !found.isEmpty()) {
        qputenv("PATH", path);
        QSKIP("a system-information program is installed in a system folder");
    }

    frmAbout about;
    QTest::mouseClick(about.cmdSysInfo, Qt::LeftButton);
    qputenv("PATH", path);
    if (started.isEmpty()) {
        QCOMPARE(messenger_.texts(),
                 QStringList{QStringLiteral("System Information Is Unavailable At This Time")});
        QCOMPARE(messenger_.shown.at(0).title, QStringLiteral("Tiravo"));
        messenger_.clear();
        return;
    }
    QVERIFY(messenger_.shown.isEmpty());
    // The program runs as its own process, so its mark is polled until QTRY_VERIFY's timeout.
    QTRY_VERIFY(QFile::exists(bin.filePath(started + QStringLiteral(".ran"))));
    // Only the expected program may have run.
    for (const QString& program : installed) {
        if (program != started)
            QVERIFY(!QFile::exists(bin.filePath(program + QStringLiteral(".ran"))));
    }
}

namespace {

// The controls of the list in the order that Tab visits them.
QList<QWidget*> tabOrder(QWidget* screen, const QList<QWidget*>& controls)
{
    // Walks nextInFocusChain from the first control and keeps each listed control on its first
    // visit. It stops when the chain returns to the start or reaches the screen itself. Unlisted
    // widgets are passed over, so only the relative order of the listed controls is compared.
    QList<QWidget*> visited;
    QWidget* w = controls.first();
    do {
        if (controls.contains(w) && !visited.contains(w))
            visited.append(w);
        w = w->nextInFocusChain();
    } while (w != controls.first() && w != screen);
    return visited;
}

// Every box is named by its caption label, which is its buddy.
void checkCaptions(QWidget* screen)
{
    // Every line edit and combo box among all the screen's descendants needs some label whose
    // buddy it is, and a non-empty accessible name. That name also serves as the failure text.
    const auto labels = screen->findChildren<QLabel*>();
    for (QWidget* box : screen->findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(box) && !qobject_cast<QComboBox*>(box))
            continue;
        const bool captioned = std::any_of(labels.begin(), labels.end(),
                                           [box](QLabel* label) { return label->buddy() == box; });
        QVERIFY2(captioned, qPrintable(box->accessibleName()));
        QVERIFY(!box->accessibleName().isEmpty());
    }
}

} // namespace

void TestUsers::keyboardAndCaptions()
{
    frmLogin login;
    checkCaptions(&login);
    // The first caption label of the login screen belongs to the user name box.
    QCOMPARE(login.lblLabels.at(0)->buddy(), login.txtUserName);
    QCOMPARE(tabOrder(&login, {login.txtUserName, login.txtPassword, login.cmdOK, login.cmdCancel}),
             (QList<QWidget*>{login.txtUserName, login.txtPassword, login.cmdOK, login.cmdCancel}));
    // As the default button, OK is the one that Return activates.
    QVERIFY(login.cmdOK->isDefault());

    FrmCreate create;
    checkCaptions(&create);
    const QList<QWidget*> createOrder = {create.TxtUser, create.TxtPwd, create.TxtConfirm,
                                         create.CmdSave, create.CmdExit};
    QCOMPARE(tabOrder(&create, createOrder), createOrder);

    FrmChangePwd change;
    checkCaptions(&change);
    const QList<QWidget*> changeOrder = {change.CmbUser,    change.TxtOld,  change.TxtNew,
                                         change.TxtConfirm, change.CmdSave, change.CmdExit};
    QCOMPARE(tabOrder(&change, changeOrder), changeOrder);

    FrmCloseSession close;
    checkCaptions(&close);
    // Includes the administrator panel's password box and its button, which must follow Cancel.
    const QList<QWidget*> closeOrder = {close.LvwSession, close.CmbUser, close.CmdOK,
                                        close.CmdCancel,  close.TxtPAss, close.CmdOK1};
    QCOMPARE(tabOrder(&close, closeOrder), closeOrder);
}

// Creates the application object and runs every slot for each engine row. The moc include supplies
// the Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(TestUsers)
#include "tst_users.moc"
