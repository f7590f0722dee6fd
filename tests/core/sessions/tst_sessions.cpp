/*
 * Tests the user and session functions, partly against a real database. TestSessionRules covers
 * the rules that need no database: name clashes, the ten-character password limit, the admin
 * password taken from the environment, and the password hash cost. TestSessions repeats every slot
 * once per engine row from TestDb::addEngineRows. Each test starts on a freshly opened database in
 * init, and cleanup fails the test if the ScriptedMessenger recorded any shown message. The
 * helpers column, placeOf and setStatus read and write the admin table directly, so each test
 * checks what the session functions really stored rather than what they returned.
 */
#include "core/db/Dialect.h"
#include "core/db/Sql.h"
#include "core/passwords/Password.h"
#include "core/sessions/Sessions.h"
#include "support/RefuseWrites.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSysInfo>
#include <QTest>
#include <functional>

using namespace tiravo;
using namespace tiravo::test;

// The rules that need no database, tested once.
class TestSessionRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void userNameTaken_data();
    void userNameTaken();
    void passwordFits_data();
    void passwordFits();
    void adminPasswordFromSetting_data();
    void adminPasswordFromSetting();
    void hashCost();
};

class TestSessions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Giving the class a data table makes QTest run the whole class once for each engine row, so
    // every test below is checked on each database engine listed.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init();
    void cleanup();

    void addAndUpdateUsers();
    void longerPasswordsAreNotSet();
    void changePassword_data();
    void changePassword();
    void terminateOneAndAll();
    void adminPasswordCheck();
    void failedWriteIsNoSuccess();
    void crashedCounterIsReleased();
    void sessionsThatMayRunAreRefused_data();
    void sessionsThatMayRunAreRefused();
    void placeFollowsANewConnection();

private:
    static QString column(const QString& field, int userId);
    static SessionPlace placeOf(int userId);
    static void setStatus(int userId, const QString& status);

    // Anything recorded in shown makes cleanup fail, so the tests also require that the session
    // functions return their failures rather than display them.
    ScriptedMessenger messenger_;
};

// A fresh database per test restarts user ids, with ADMIN as userid 1. The tests rely on this when
// they expect the first added user to get id 2.
void TestSessions::init()
{
    QVERIFY(TestDb::openFresh());
    messenger_.clear();
}

void TestSessions::cleanup()
{
    // The messenger check comes after closing, so a message shown while closing still fails the
    // test.
    CloseDatabase();
    QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.texts().join(QLatin1Char('|'))));
}

QString TestSessions::column(const QString& field, int userId)
{
    // The field name is pasted into the SQL text while the id is bound. Callers must therefore
    // quote the reserved column name themselves, as in "\"user\"". A missing row or a null value
    // comes back as an empty string.
    return QueryValue(QStringLiteral("select %1 from admin where userid=?").arg(field), {userId})
        .toString();
}

SessionPlace TestSessions::placeOf(int userId)
{
    // Rebuilds a place from the three stored columns. A sessionprocess that is not a number
    // converts to 0.
    return StoredPlace(column(QStringLiteral("sessionhost"), userId),
                       column(QStringLiteral("sessionprocess"), userId).toLongLong(),
                       column(QStringLiteral("sessionstart"), userId));
}

void TestSessions::setStatus(int userId, const QString& status)
{
    // In this project's SQL text, a quoted '?' marks a text placeholder and a bare ? a number
    // placeholder. That is why the status is written inside quotes.
    QVERIFY(
        ExecuteSql(QStringLiteral("update admin set status='?' where userid=?"), {status, userId}));
}

// A listed user takes a name when the name, ignoring case, equals a listed user's first word or
// the part before a sign. For example, JOHN is taken by "JOHN SMITH" and "JOHN-PAUL" but not by
// "JOHNNY", and SMITH is not taken by "JOHN SMITH".
void TestSessionRules::userNameTaken_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    const QStringList users = {QStringLiteral("ADMIN"), QStringLiteral("JOHN SMITH")};
    QTest::newRow("same name") << QStringList{QStringLiteral("JOHN")} << "JOHN" << true;
    QTest::newRow("other case") << QStringList{QStringLiteral("JOHN")} << "john" << true;
    QTest::newRow("first word") << users << "JOHN" << true;
    QTest::newRow("before a sign") << QStringList{QStringLiteral("JOHN-PAUL")} << "JOHN" << true;
    QTest::newRow("longer word") << QStringList{QStringLiteral("JOHNNY")} << "JOHN" << false;
    QTest::newRow("second word") << users << "SMITH" << false;
    QTest::newRow("longer than listed") << users << "JOHN SMITHERS" << false;
    QTest::newRow("empty list") << QStringList() << "JOHN" << false;
}

void TestSessionRules::userNameTaken()
{
    QFETCH(QStringList, listed);
    QFETCH(QString, name);
    QFETCH(bool, taken);
    QCOMPARE(UserNameTaken(listed, name), taken);
}

void TestSessionRules::passwordFits_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("fits");
    // Blanks around the password are not counted but blanks inside are: "  ABCDE GHIJ " trims to
    // "ABCDE GHIJ", which is ten characters and fits.
    QTest::newRow("ten") << "ABCDEFGHIJ" << true;
    QTest::newRow("eleven") << "ABCDEFGHIJK" << false;
    QTest::newRow("ten between blanks") << "  ABCDE GHIJ " << true;
    QTest::newRow("one") << "A" << true;
}

void TestSessionRules::passwordFits()
{
    QFETCH(QString, password);
    QFETCH(bool, fits);
    // Pinning the limit to 10 keeps the expected message text below in step with it.
    QCOMPARE(MaxPasswordLength, 10);
    QCOMPARE(PasswordFits(password), fits);
    QCOMPARE(PasswordTooLongMessage(),
             QStringLiteral("The password cannot be longer than 10 characters!"));
}

void TestSessionRules::adminPasswordFromSetting_data()
{
    QTest::addColumn<QByteArray>("setting"); // empty: not made
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("refusal");
    // With the variable unset, the result is an empty password and no refusal.
    QTest::newRow("not made") << QByteArray() << ""
                              << "";
    // The setting is trimmed and upper-cased, so " secret9 " becomes SECRET9.
    QTest::newRow("upper case, no blanks") << QByteArray(" secret9 ") << "SECRET9"
                                           << "";
    QTest::newRow("ten") << QByteArray("abcdefghij") << "ABCDEFGHIJ"
                         << "";
    // The refusal names the variable in front of the usual too-long message, and no password is
    // returned.
    QTest::newRow("eleven")
        << QByteArray("abcdefghijk") << ""
        << "TIRAVO_ADMIN_PASSWORD: The password cannot be longer than 10 characters!";
}

void TestSessionRules::adminPasswordFromSetting()
{
    QFETCH(QByteArray, setting);
    QFETCH(QString, password);
    QFETCH(QString, refusal);
    // An empty setting in a row means the variable is removed, not set to an empty value.
    if (setting.isEmpty())
        qunsetenv("TIRAVO_ADMIN_PASSWORD");
    else
        qputenv("TIRAVO_ADMIN_PASSWORD", setting);
    QString why;
    QCOMPARE(AdminPasswordFromSetting(&why), password);
    QCOMPARE(why, refusal);
    // Removing the variable again keeps it from leaking into the next row or test.
    qunsetenv("TIRAVO_ADMIN_PASSWORD");
}

void TestSessionRules::hashCost()
{
    // The program hashes at libsodium's interactive cost (64 MiB, two passes);
    // the tests' lower cost applies only while it is set, and every hash
    // verifies whatever the cost of the day.
    const QString cheap = HashPassword(QStringLiteral("PW"));
    // The first hash was made under the lowest test cost still in effect. This call switches to
    // the production cost for one hash only.
    SetPasswordCostForTests(std::nullopt);
    const QString production = HashPassword(QStringLiteral("PW"));
    // The test cost is restored before any check runs, because a failing QVERIFY returns at once
    // and would otherwise leave the slow production cost set for later tests. A memLimit of 8192
    // bytes shows in the hash as m=8 KiB.
    const PasswordCost lowest{1, 8192};
    SetPasswordCostForTests(lowest);
    QVERIFY2(production.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$")),
             qPrintable(production));
    QVERIFY2(cheap.startsWith(QStringLiteral("$argon2id$v=19$m=8,t=1,p=1$")), qPrintable(cheap));
    // 64 << 20 bytes is 67108864, which the production hash shows as m=65536 KiB.
    QCOMPARE(ProductionPasswordCost().opsLimit, quint64(2));
    QCOMPARE(ProductionPasswordCost().memLimit, quint64(64) << 20);
    // Each hash carries its own cost, so both verify under the current setting, and the check is
    // case-sensitive.
    for (const QString& hash : {production, cheap}) {
        QVERIFY(VerifyPassword(hash, QStringLiteral("PW")));
        QVERIFY(!VerifyPassword(hash, QStringLiteral("pw")));
    }
}

void TestSessions::addAndUpdateUsers()
{
    // Apostrophes and question marks are stored as typed; blanks around are not.
    const int john = *AddUser(QStringLiteral("  JOHN  "), QStringLiteral(" PW "));
    // ADMIN holds userid 1 in a fresh database, so the new users get ids 2 and 3.
    const int oneil = *AddUser(QStringLiteral("O'NEIL?"), QStringLiteral("IT'S?"));
    QCOMPARE(john, 2);
    QCOMPARE(oneil, 3);
    QCOMPARE(column(QStringLiteral("\"user\""), john), QStringLiteral("JOHN"));
    QCOMPARE(column(QStringLiteral("\"user\""), oneil), QStringLiteral("O'NEIL?"));
    // A new user starts with status OUT.
    QCOMPARE(column(QStringLiteral("status"), oneil), QStringLiteral("OUT"));
    const QString hash = column(QStringLiteral("pwd"), john);
    QVERIFY(hash.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(TestDb::storedPasswordIs(hash, QStringLiteral("PW")));
    QVERIFY(
        TestDb::storedPasswordIs(column(QStringLiteral("pwd"), oneil), QStringLiteral("IT'S?")));

    const auto users = ListUsers();
    QVERIFY(users);
    // In this case the list runs ADMIN, JOHN, then O'NEIL?, in id order.
    QCOMPARE(users->size(), 3);
    QCOMPARE(users->at(0).name, QStringLiteral("ADMIN"));
    QCOMPARE(users->at(2).userId, oneil);

    // A rename keeps the session state and sets the new password.
    setStatus(oneil, QStringLiteral("IN"));
    // The new name and password are trimmed like those given to AddUser.
    QVERIFY(UpdateUser(oneil, QStringLiteral(" O'NEILL "), QStringLiteral(" NEW ")));
    QCOMPARE(column(QStringLiteral("\"user\""), oneil), QStringLiteral("O'NEILL"));
    QCOMPARE(column(QStringLiteral("status"), oneil), QStringLiteral("IN"));
    QVERIFY(TestDb::storedPasswordIs(column(QStringLiteral("pwd"), oneil), QStringLiteral("NEW")));
    QVERIFY(
        !TestDb::storedPasswordIs(column(QStringLiteral("pwd"), oneil), QStringLiteral("IT'S?")));
    // Two users may share one password: each has a hash of its own.
    QVERIFY(UpdateUser(john, QStringLiteral("JOHN"), QStringLiteral("NEW")));
    // Both users now have the password NEW, yet the stored strings differ, so hashes cannot be
    // compared to find users who share a password.
    QVERIFY(column(QStringLiteral("pwd"), john) != column(QStringLiteral("pwd"), oneil));
}

void TestSessions::longerPasswordsAreNotSet()
{
    // Every box that asks for a password takes ten characters.
    const QString ten = QStringLiteral("ABCDEFGHIJ");
    const QString eleven = QStringLiteral("ABCDEFGHIJK");
    // An eleven-character password is refused with the too-long message as its reason, and no row
    // is added.
    const DbResult<int> mary = AddUser(QStringLiteral("MARY"), eleven);
    QVERIFY(!mary);
    QCOMPARE(mary.error().reason, PasswordTooLongMessage());
    // Ten characters with blanks around still fit, because the blanks are trimmed before the
    // length is counted.
    const int john =
        *AddUser(QStringLiteral("JOHN"), QStringLiteral(" ") + ten + QStringLiteral(" "));
    QVERIFY(john > 0);
    QCOMPARE(UpdateUser(john, QStringLiteral("JACK"), eleven).error().reason,
             PasswordTooLongMessage());
    // The old password is right here, but the too-long new one makes the outcome Failed rather
    // than OldPasswordWrong.
    const PasswordChangeResult changed = ChangePassword(john, ten, eleven);
    QCOMPARE(changed.outcome, PasswordChange::Failed);
    QCOMPARE(changed.error.reason, PasswordTooLongMessage());
    QCOMPARE(column(QStringLiteral("\"user\""), john), QStringLiteral("JOHN"));
    QVERIFY(TestDb::storedPasswordIs(column(QStringLiteral("pwd"), john), ten));
    // Two rows, ADMIN and JOHN, show that MARY was never inserted.
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from admin")).toLongLong(), 2);
}

void TestSessions::changePassword_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    // The outcome is stored as an int so that it fits a QTest column; nowValid is the password
    // that must verify afterwards.
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("nowValid");
    const int changed = int(PasswordChange::Changed);
    const int wrong = int(PasswordChange::OldPasswordWrong);
    QTest::newRow("changed") << "OLD PW"
                             << "NEW" << changed << "NEW";
    QTest::newRow("new trimmed") << "OLD PW"
                                 << "  NEW PW  " << changed << "NEW PW";
    QTest::newRow("new keeps its case") << "OLD PW"
                                        << "NewPw" << changed << "NewPw";
    // The old password is compared exactly: a different case or a trailing blank makes it wrong,
    // and then the old one stays valid. The new password, by contrast, is trimmed but keeps its
    // case.
    QTest::newRow("old in other case") << "old pw"
                                       << "NEW" << wrong << "OLD PW";
    QTest::newRow("old with a blank") << "OLD PW "
                                      << "NEW" << wrong << "OLD PW";
}

void TestSessions::changePassword()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(int, result);
    QFETCH(QString, nowValid);
    const int john = *AddUser(QStringLiteral("JOHN"), QStringLiteral("OLD PW"));
    QVERIFY(john > 0);
    QCOMPARE(int(ChangePassword(john, oldPassword, newPassword).outcome), result);
    const QString hash = column(QStringLiteral("pwd"), john);
    QVERIFY(TestDb::storedPasswordIs(hash, nowValid));
    // For the mixed-case row this also proves the new password was not upper-cased.
    if (nowValid == QLatin1String("NewPw"))
        QVERIFY(!TestDb::storedPasswordIs(hash, QStringLiteral("NEWPW")));
    // ADMIN's password is untouched.
    QVERIFY(TestDb::storedPasswordIs(column(QStringLiteral("pwd"), 1), TestDb::AdminPassword));
}

void TestSessions::terminateOneAndAll()
{
    const int john = *AddUser(QStringLiteral("JOHN"), QStringLiteral("A"));
    const int mary = *AddUser(QStringLiteral("MARY"), QStringLiteral("B"));
    for (int id : {1, john, mary})
        setStatus(id, QStringLiteral("IN"));

    // Ending one user's session sets only that user back to OUT.
    QVERIFY(TerminateSession(john));
    QCOMPARE(column(QStringLiteral("status"), john), QStringLiteral("OUT"));
    QCOMPARE(column(QStringLiteral("status"), mary), QStringLiteral("IN"));
    QCOMPARE(column(QStringLiteral("status"), 1), QStringLiteral("IN"));

    // Without an id, every session ends, including ADMIN's.
    QVERIFY(TerminateSession(std::nullopt));
    for (int id : {1, john, mary})
        QCOMPARE(column(QStringLiteral("status"), id), QStringLiteral("OUT"));
}

void TestSessions::adminPasswordCheck()
{
    // The returned bool says whether the password matched, while ok reports separately whether the
    // check itself worked.
    DbStatus ok;
    QVERIFY(CheckAdminPassword(TestDb::AdminPassword, &ok));
    QVERIFY(ok);
    // Blanks around are trimmed but case counts, and an empty password never matches.
    QVERIFY(CheckAdminPassword(QStringLiteral("  ") + TestDb::AdminPassword + QStringLiteral(" ")));
    QVERIFY(!CheckAdminPassword(TestDb::AdminPassword.toLower()));
    QVERIFY(!CheckAdminPassword(QString()));
    // Only ADMIN's password counts.
    AddUser(QStringLiteral("JOHN"), QStringLiteral("JOHNS"));
    QVERIFY(!CheckAdminPassword(QStringLiteral("JOHNS")));
    // Without a user ADMIN nothing matches, and nothing failed.
    QVERIFY(UpdateUser(1, QStringLiteral("BOSS"), TestDb::AdminPassword));
    QVERIFY(!CheckAdminPassword(TestDb::AdminPassword, &ok));
    QVERIFY(ok);
}

void TestSessions::failedWriteIsNoSuccess()
{
    const int john = *AddUser(QStringLiteral("JOHN"), QStringLiteral("PW"));
    // From here on, every insert into and update of admin fails. That covers adding, renaming,
    // password changes, termination, log off and log in, since each of these writes to admin.
    QVERIFY(RefuseWrites(QStringLiteral("admin"), QStringLiteral("insert")));
    QVERIFY(RefuseWrites(QStringLiteral("admin"), QStringLiteral("update")));

    // Each failure comes back with its reason for the screen.
    const std::function<std::optional<DbError>()> calls[] = {
        [] {
            const DbResult<int> added = AddUser(QStringLiteral("MARY"), QStringLiteral("PW"));
            return added ? std::nullopt : std::optional(added.error());
        },
        [=] {
            const DbStatus updated = UpdateUser(john, QStringLiteral("JACK"), QStringLiteral("PW"));
            return updated ? std::nullopt : std::optional(updated.error());
        },
        [=] {
            const PasswordChangeResult changed =
                ChangePassword(john, QStringLiteral("PW"), QStringLiteral("NEW"));
            return changed == PasswordChange::Failed ? std::optional(changed.error) : std::nullopt;
        },
        [=] {
            const DbStatus ended = TerminateSession(john);
            return ended ? std::nullopt : std::optional(ended.error());
        },
        [] {
            const DbStatus ended = TerminateSession(std::nullopt);
            return ended ? std::nullopt : std::optional(ended.error());
        },
        [=] {
            const DbStatus out = LogOut(john);
            return out ? std::nullopt : std::optional(out.error());
        },
        [] {
            // Logging in writes the status and place to admin, so the refused update makes it fail
            // as well.
            const LoginResult in = LogIn(QStringLiteral("JOHN"), QStringLiteral("PW"));
            return in.check == LoginCheck::Failed ? std::optional(in.error) : std::nullopt;
        },
    };
    for (const auto& call : calls) {
        const std::optional<DbError> failure = call();
        QVERIFY(failure);
        // The reason is printed when it lacks "refused", so a failing row shows what was returned
        // instead.
        QVERIFY2(failure->reason.contains(QStringLiteral("refused")), qPrintable(failure->reason));
    }
    // Core shows nothing, and nothing changed.
    QVERIFY(messenger_.shown.isEmpty());
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from admin")).toLongLong(), 2);
    QCOMPARE(column(QStringLiteral("\"user\""), john), QStringLiteral("JOHN"));
    QCOMPARE(column(QStringLiteral("status"), john), QStringLiteral("OUT"));
    QVERIFY(TestDb::storedPasswordIs(column(QStringLiteral("pwd"), john), QStringLiteral("PW")));
}

void TestSessions::crashedCounterIsReleased()
{
    // Another counter process logs JOHN in and is killed as a crash would end it.
    CloseDatabase();
    const DataSource source = TestDb::emptySource(TestDb::currentEngine());
    QVERIFY(OpenDatabase(source, NewDatabase::Allowed, [] { return TestDb::AdminPassword; }).ok);
    const int john = *AddUser(QStringLiteral("JOHN"), QStringLiteral("PW"));
    // session_holder is expected next to the test binary. It logs JOHN in and prints IN once the
    // session is stored.
    QProcess counter;
    counter.start(QCoreApplication::applicationDirPath() + QStringLiteral("/session_holder"),
                  {QStringLiteral("--database"),
                   source.engine == Engine::SQLite ? source.path : source.url.toString(),
                   QStringLiteral("--user"), QStringLiteral("JOHN"), QStringLiteral("--password"),
                   QStringLiteral("PW")});
    QVERIFY(counter.waitForReadyRead(30000));
    QCOMPARE(counter.readLine().trimmed(), QByteArray("IN"));
    // The place read back is the one the other process stored.
    const SessionPlace held = placeOf(john);
    QCOMPARE(held.host, QSysInfo::machineHostName());
    // A SQLite session names this very computer, not just its name.
    QCOMPARE(held.machine,
             IsPostgres() ? QString() : QString::fromLatin1(QSysInfo::machineUniqueId()));
    QVERIFY(held.isKnown());
    QCOMPARE(StateOf(held), SessionState::Running);

    // While it runs, JOHN is refused here, and told where and what to do.
    LoginResult login = LogIn(QStringLiteral("JOHN"), QStringLiteral("PW"));
    QCOMPARE(login.check, LoginCheck::AlreadyLoggedIn);
    QCOMPARE(login.place, held);
    const QString message = AlreadyLoggedInMessage(login);
    QVERIFY2(message.startsWith(QStringLiteral("User has already logged in!")) &&
                 message.contains(DescribePlace(held)) &&
                 message.contains(QStringLiteral("ADMIN can end it under Admin > Terminate "
                                                 "Session")),
             qPrintable(message));

    counter.kill(); // SIGKILL: no log off, no clean close of the connection
    QVERIFY(counter.waitForFinished(10000));
    // The server notices the dropped connection a moment later.
    QElapsedTimer waited;
    waited.start();
    while (StateOf(held) != SessionState::Ended && waited.elapsed() < 15000)
        QTest::qWait(50);

    // Once the old session has ended, the login succeeds. It reports that it released the ended
    // session, sets status IN, stores this program's place and records a valid loginat.
    login = LogIn(QStringLiteral("JOHN"), QStringLiteral("PW"));
    QCOMPARE(login.check, LoginCheck::LoggedIn);
    QVERIFY(login.releasedEnded);
    QCOMPARE(column(QStringLiteral("status"), john), QStringLiteral("IN"));
    QCOMPARE(placeOf(john), ThisSessionPlace());
    QVERIFY(Dialect::readTimestamp(
                QueryValue(QStringLiteral("select loginat from admin where userid=?"), {john}))
                .isValid());

    // Log off forgets the place.
    QVERIFY(LogOut(john));
    QCOMPARE(placeOf(john), SessionPlace{});
}

// Each row gives whether a login may take over a stored IN session on each engine. A session is
// released only when the code can tell it has ended; otherwise it is refused as possibly still
// running.
void TestSessions::sessionsThatMayRunAreRefused_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("releasedOnSqlite");
    QTest::addColumn<bool>("releasedOnPostgres");
    // A process of another computer cannot be looked at from a SQLite counter;
    // a server backend can, wherever it was started from.
    QTest::newRow("not recorded") << "none" << false << false;
    QTest::newRow("this very program") << "here" << false << false;
    QTest::newRow("ended") << "ended" << true << true;
    QTest::newRow("number given again") << "reused" << true << true;
    QTest::newRow("another computer") << "elsewhere" << false << true;
    // Its process number is not running here, and says nothing of the other.
    QTest::newRow("another computer of the same name") << "namesake" << false << true;
    QTest::newRow("an earlier release, without the machine") << "unnamed" << false << true;
}

void TestSessions::sessionsThatMayRunAreRefused()
{
    QFETCH(QString, place);
    QFETCH(bool, releasedOnSqlite);
    QFETCH(bool, releasedOnPostgres);
    const int john = *AddUser(QStringLiteral("JOHN"), QStringLiteral("PW"));
    // Each row starts from this program's own place and changes part of it. "reused" keeps this
    // process number but changes its start to "1", as if the number had been given to a new
    // process. "namesake" keeps the host name but gives another machine id, and "unnamed" keeps
    // the host and leaves the machine field unset.
    SessionPlace stored = ThisSessionPlace();
    if (place == QLatin1String("none"))
        stored = {};
    else if (place == QLatin1String("ended"))
        stored.process = 2000000000; // above any process or backend number
    else if (place == QLatin1String("reused"))
        stored.started = QStringLiteral("1");
    else if (place == QLatin1String("elsewhere"))
        stored = {QStringLiteral("BOX-OFFICE-9"), 2000000000, QStringLiteral("1")};
    else if (place == QLatin1String("namesake"))
        stored = {stored.host, 2000000000, QStringLiteral("1"),
                  QStringLiteral("0123456789abcdef0123456789abcdef")};
    else if (place == QLatin1String("unnamed"))
        stored = {stored.host, 2000000000, QStringLiteral("1")};
    // StoredHost builds the sessionhost value from the place. The process is written as null when
    // the place is not known.
    QVERIFY(
        ExecuteSql(QStringLiteral("update admin set status='IN',sessionhost='?',"
                                  "sessionprocess=?,sessionstart='?' where userid=?"),
                   {StoredHost(stored), stored.isKnown() ? QVariant(stored.process) : QVariant(),
                    stored.started, john}));

    const LoginResult login = LogIn(QStringLiteral("JOHN"), QStringLiteral("PW"));
    // The expected outcome is picked by engine: a server backend can be looked up from anywhere,
    // while a SQLite counter can only look at its own computer.
    const bool released = IsPostgres() ? releasedOnPostgres : releasedOnSqlite;
    QCOMPARE(login.check, released ? LoginCheck::LoggedIn : LoginCheck::AlreadyLoggedIn);
    QCOMPARE(login.releasedEnded, released);
    // A refused login leaves the stored place as it was; a released one replaces it with this
    // program's place.
    QCOMPARE(placeOf(john), released ? ThisSessionPlace() : stored);
    // A refusal message names the stored host, here BOX-OFFICE-9.
    if (!released && place == QLatin1String("elsewhere"))
        QVERIFY(AlreadyLoggedInMessage(login).contains(QStringLiteral("BOX-OFFICE-9")));
}

void TestSessions::placeFollowsANewConnection()
{
    // A PostgreSQL counter that reconnects runs on a new backend; its session
    // must not look ended to the next login.
    CloseDatabase();
    const DataSource source = TestDb::emptySource(TestDb::currentEngine());
    QVERIFY(OpenDatabase(source, NewDatabase::Allowed, [] { return TestDb::AdminPassword; }).ok);
    const int john = *AddUser(QStringLiteral("JOHN"), QStringLiteral("PW"));
    QCOMPARE(LogIn(QStringLiteral("JOHN"), QStringLiteral("PW")).check, LoginCheck::LoggedIn);
    // The database already exists, so a new one is refused and the password lambda gives nothing.
    auto reconnect = [&] {
        CloseDatabase();
        return OpenDatabase(source, NewDatabase::Refused, [] { return std::nullopt; }).ok;
    };
    QVERIFY(reconnect());
    // Renewing moves the stored place to the new connection. The next login therefore still sees a
    // running session and is refused.
    QVERIFY(RenewSessionPlace(john));
    QCOMPARE(placeOf(john), ThisSessionPlace());
    QCOMPARE(LogIn(QStringLiteral("JOHN"), QStringLiteral("PW")).check,
             LoginCheck::AlreadyLoggedIn);

    // A session that another counter took over while this one was away stays theirs.
    QVERIFY(reconnect());
    const SessionPlace other{QStringLiteral("BOX-OFFICE-9"), 77, QStringLiteral("9")};
    QVERIFY(ExecuteSql(QStringLiteral("update admin set sessionhost='?',sessionprocess=?,"
                                      "sessionstart='?' where userid=?"),
                       {other.host, other.process, other.started, john}));
    QVERIFY(RenewSessionPlace(john));
    QCOMPARE(placeOf(john), other);
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    TestSessionRules rules;
    TestSessions sessions;
    // The bitwise OR runs both classes even when the first fails, and returns a nonzero code if
    // either one failed.
    return QTest::qExec(&rules, argc, argv) | QTest::qExec(&sessions, argc, argv);
}
#include "tst_sessions.moc"
