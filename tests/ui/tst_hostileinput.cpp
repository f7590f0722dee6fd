// Hostile text typed into every text box of every screen, then saved: each is
// stored as the box holds it, or refused with a message; never an SQL error,
// never a crash. On both engines.
#include "core/db/Sql.h"
#include "core/passwords/Password.h"
#include "core/program/Dates.h"
#include "core/sessions/Session.h"
#include "core/sessions/Sessions.h"
#include "support/BookingFixture.h"
#include "support/MainWindow.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"
#include "ui/booking/FrmWindow.h"
#include "ui/masters/FrmClass.h"
#include "ui/masters/FrmDistributor.h"
#include "ui/masters/FrmHall.h"
#include "ui/masters/FrmMovie.h"
#include "ui/reports/FrmReport.h"
#include "ui/reports/ReportControl.h"
#include "ui/shell/FirstStartDialog.h"
#include "ui/shell/FrmChangePwd.h"
#include "ui/shell/FrmCloseSession.h"
#include "ui/shell/FrmCreate.h"
#include "ui/shell/MDIMain.h"
#include "ui/shell/frmLogin.h"
#include "ui/widgets/FormHelpers.h"
#include "ui/widgets/SeatGrid.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <functional>
#include <memory>

using namespace tiravo;
using namespace tiravo::test;

namespace {

// Texts longer than this are pasted: typing them key by key lays the whole
// line out again at every key.
constexpr int LongestTyped = 200;

// Each text, and what the screens make of it, written out: what a name box
// stores (typed keys are upper-cased, pasted text is kept as it is; NUL is
// dropped), what an amount box keeps (digits only, at most 15), how many seats
// a typed count selects on the booking screen (its leading number, at most
// the 85 free seats of the first class), and the administrator's password
// that the first start sets (trimmed and upper-cased; empty: refused as
// longer than ten characters).
void addHostileRows()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<int>("seats");
    QTest::addColumn<QString>("password");
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(0);
    const QString rtl = QString::fromUtf8("\u202Eabc\u202C \u200F\u05E9\u05DC\u05D5\u05DD\u200F "
                                          "\u0645\u0631\u062D\u0628\u0627 \u200E");
    const QString emoji = QString::fromUtf8("\U0001F3AC\U0001F37F "
                                            "\U0001F468\u200D\U0001F469\u200D\U0001F467 "
                                            "\U0001F1EE\U0001F1F3");
    const QString characters = QStringLiteral("abcdefghi ").repeated(1000);
    const QString digits = QStringLiteral("1234567890").repeated(1000);
    QTest::newRow("quotes") << QStringLiteral("o'neil's \"best\" `cut` ''")
                            << QStringLiteral("O'NEIL'S \"BEST\" `CUT` ''") << QString() << 0
                            << QString();
    QTest::newRow("question marks")
        << QStringLiteral("who? '?' #?# ? ??") << QStringLiteral("WHO? '?' #?# ? ??") << QString()
        << 0 << QString();
    QTest::newRow("statement end and comment")
        << QStringLiteral("x'); drop table hall;-- /* y */")
        << QStringLiteral("X'); DROP TABLE HALL;-- /* Y */") << QString() << 0 << QString();
    QTest::newRow("percent") << QStringLiteral("100% off %1 %2 %n %s _%")
                             << QStringLiteral("100% OFF %1 %2 %N %S _%") << QStringLiteral("10012")
                             << 85 << QString();
    QTest::newRow("backslashes") << QStringLiteral("c:\\temp\\new \\' \\\\ \\0 \\n")
                                 << QStringLiteral("C:\\TEMP\\NEW \\' \\\\ \\0 \\N")
                                 << QStringLiteral("0") << 0 << QString();
    QTest::newRow("nul") << nul << QStringLiteral("ab") << QString() << 0
                         << QStringLiteral("A") + QChar(0) + QStringLiteral("B") + QChar(0);
    QTest::newRow("right-to-left marks")
        << rtl << QString(rtl).replace(QStringLiteral("abc"), QStringLiteral("ABC")) << QString()
        << 0 << QString();
    QTest::newRow("emoji") << emoji << emoji << QString() << 0 << QString();
    QTest::newRow("combining marks")
        << QString::fromUtf8("e\u0301 a\u030A z\u0336\u0336 \u0915\u094D\u0937 \u0301")
        << QString::fromUtf8("E\u0301 A\u030A Z\u0336\u0336 \u0915\u094D\u0937 \u0301") << QString()
        << 0 << QString();
    QTest::newRow("10000 characters") << characters << characters << QString() << 0 << QString();
    QTest::newRow("10000 digits") << digits << digits << QStringLiteral("123456789012345") << 85
                                  << QString();
}

// Whether a key event can carry every character: the box takes printable
// characters, format marks and surrogate pairs from the keyboard.
bool typeable(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!c.isPrint() && c.category() != QChar::Other_Format)
            return false;
    }
    return true;
}

// Types the text into the box key by key, as a cashier would (the screen sees
// every key first), or pastes it where keys cannot carry it. Returns what the
// box then holds.
QString enter(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    box->del();
    if (text.size() <= LongestTyped && typeable(text)) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, text.mid(i, n), Qt::NoModifier);
            i += n - 1;
        }
    } else {
        QGuiApplication::clipboard()->setText(text);
        box->paste();
    }
    return box->text();
}

// What the database keeps of a text: everything but NUL characters, which
// neither engine can hold alike (PostgreSQL refuses them in text).
QString kept(QString text)
{
    return text.remove(QChar(0));
}

QVariant valueOf(const QString& query)
{
    return QueryValue(query);
}

qint64 countOf(const QString& table)
{
    return QueryValue(QStringLiteral("select count(*) from ") + table).toLongLong();
}

void showOn(QWidget* screen)
{
    screen->show();
    QVERIFY(QTest::qWaitForWindowExposed(screen));
}

} // namespace

class TestHostileInput : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void initTestCase();
    void init();
    void cleanup();

    void masterScreens_data() { addHostileRows(); }
    void masterScreens();
    void userAndLogin_data() { addHostileRows(); }
    void userAndLogin();
    void passwordBoxes_data() { addHostileRows(); }
    void passwordBoxes();
    void firstStart_data() { addHostileRows(); }
    void firstStart();
    void bookingScreen_data() { addHostileRows(); }
    void bookingScreen();

private:
    // No "Error :" among the messages since the last clear().
    void noDbError();

    ScriptedMessenger messenger_;
    QTemporaryDir prints_;
};

void TestHostileInput::initTestCase()
{
    qputenv("TIRAVO_PRINT_DIR", prints_.path().toUtf8());
}

void TestHostileInput::init()
{
    messenger_.clear();
    QVERIFY(TestDb::openFresh());
}

void TestHostileInput::cleanup()
{
    CloseDatabase();
    SetCurrentSession({});
    FrmWindow::SetClock({});
    FrmReport::SetClock({});
}

void TestHostileInput::noDbError()
{
    for (const ScriptedMessenger::Shown& shown : std::as_const(messenger_.shown))
        QVERIFY2(!shown.text.startsWith(QLatin1String("Error :")), qPrintable(shown.text));
}

void TestHostileInput::masterScreens()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(QString, digits);
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'A')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into distributor (did,name) values (1,'D')")));

    // One box of one screen: the screen, the box, the table, the column that
    // keeps the box and the id column (the newest record has the largest),
    // and what the box holds: a name (the row's `stored`), an amount (the
    // row's `digits`, 0 when there are none), the class's charge (refused
    // when there are none) or an e-mail address (no text of the table is
    // one). The screen's other required fields are filled, so that only this
    // box can be refused.
    enum class Kind { Name, Amount, Charge, Email };
    struct Box
    {
        QString screen;
        QString box;
        QString table;
        QString column;
        QString id;
        Kind kind = Kind::Name;
        QString confirmed = QString(); // the message of a save, if the screen shows one
    };
    const QList<Box> boxes{
        {"hall", "TxtName", "hall", "hallname", "hallid"},
        {"class", "TxtName", "class", "class", "classid"},
        {"class", "TxtCharge", "class", "charge", "classid", Kind::Charge},
        {"class", "TxtTax", "class", "tax", "classid", Kind::Amount},
        {"class", "TxtSurcharge", "class", "surcharge", "classid", Kind::Amount},
        {"distributor", "TxtName", "distributor", "name", "did"},
        {"distributor", "TxtCompany", "distributor", "companyname", "did"},
        {"distributor", "TxtAdd1", "distributor", "address", "did"},
        {"distributor", "txtcity", "distributor", "city", "did"},
        {"distributor", "TxtRes", "distributor", "resno", "did"},
        {"distributor", "TxtOff", "distributor", "offno", "did"},
        {"distributor", "TxtMobile", "distributor", "mobile", "did"},
        {"distributor", "TxtAmt", "distributor", "charge", "did", Kind::Amount},
        {"distributor", "txtmail", "distributor", "email", "did", Kind::Email},
        {"movie", "TxtMovie", "movie", "name", "movid", Kind::Name, "Details Saved"},
    };
    int saved = 0;
    for (const Box& b : boxes) {
        const QString label = b.screen + QLatin1Char('.') + b.box;
        const QString other = QStringLiteral("OTHER %1").arg(++saved);
        std::unique_ptr<MasterScreen> screen;
        QLineEdit* box = nullptr;
        if (b.screen == QLatin1String("hall")) {
            auto* s = new FrmHall;
            screen.reset(s);
            box = s->TxtName;
        } else if (b.screen == QLatin1String("class")) {
            auto* s = new FrmClass;
            screen.reset(s);
            s->TxtName->setText(other);
            s->CmbHall->setCurrentIndex(0);
            s->TxtCharge->setText(QStringLiteral("50"));
            box = b.box == QLatin1String("TxtName")     ? s->TxtName
                  : b.box == QLatin1String("TxtCharge") ? s->TxtCharge
                  : b.box == QLatin1String("TxtTax")    ? s->TxtTax
                                                        : s->TxtSurcharge;
        } else if (b.screen == QLatin1String("distributor")) {
            auto* s = new FrmDistributor;
            screen.reset(s);
            s->TxtName->setText(other);
            const QMap<QString, QLineEdit*> byName{
                {"TxtName", s->TxtName},     {"TxtCompany", s->TxtCompany},
                {"TxtAdd1", s->TxtAdd1},     {"txtcity", s->txtcity},
                {"TxtRes", s->TxtRes},       {"TxtOff", s->TxtOff},
                {"TxtMobile", s->TxtMobile}, {"TxtAmt", s->TxtAmt},
                {"txtmail", s->txtmail}};
            box = byName.value(b.box);
        } else {
            // One show, so that no two shows of the run are too close.
            auto* s = new FrmMovie;
            screen.reset(s);
            s->CmbDistributor->setCurrentIndex(0);
            s->CmbHall->setCurrentIndex(0);
            for (int slot = 0; slot < s->ChkShow.size(); ++slot)
                s->ChkShow.at(slot)->setChecked(slot == 0);
            s->DtpTime.at(0)->setTime(QTime(10, 0));
            box = s->TxtMovie;
        }
        QVERIFY2(box, qPrintable(label));
        showOn(screen.get());
        const QString held = enter(box, text);
        const bool amount = b.kind == Kind::Amount || b.kind == Kind::Charge;
        if (amount)
            QCOMPARE(held, digits);
        const qint64 before = countOf(b.table);
        messenger_.clear();
        screen->CmdSave->click();
        noDbError();
        QString refusal;
        if (b.kind == Kind::Email)
            refusal = QStringLiteral("Wrong email!");
        else if (b.kind == Kind::Charge && digits.isEmpty())
            refusal = QStringLiteral("Enter the charge for this class!");
        if (!refusal.isEmpty()) {
            QCOMPARE(messenger_.texts(), QStringList{refusal});
            QCOMPARE(countOf(b.table), before);
            continue;
        }
        QCOMPARE(messenger_.texts(),
                 b.confirmed.isEmpty() ? QStringList() : QStringList{b.confirmed});
        QCOMPARE(countOf(b.table), before + 1);
        const QVariant value =
            valueOf(QStringLiteral("select %1 from %2 where %3=(select max(%3) from %2)")
                        .arg(b.column, b.table, b.id));
        if (amount)
            QCOMPARE(value.toDouble(), digits.toDouble()); // none: 0
        else
            QCOMPARE(value.toString(), stored);
    }
}

void TestHostileInput::userAndLogin()
{
    QFETCH(QString, text);
    FrmCreate create;
    showOn(&create);

    // The text as a user name, then as a password.
    const QString name = enter(create.TxtUser, text);
    create.TxtPwd->setText(QStringLiteral("PW"));
    create.TxtConfirm->setText(QStringLiteral("PW"));
    create.CmdSave->click();
    noDbError();
    QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.last()));
    QCOMPARE(valueOf(QStringLiteral("select \"user\" from admin where userid=2")).toString(),
             kept(name.trimmed()));

    // As a password it is refused when it is too long; its first ten
    // characters are kept as their hash.
    QString storedPwd;
    const QList<std::pair<QString, QString>> users{
        {QStringLiteral("SECOND"), text}, {QStringLiteral("THIRD"), text.left(MaxPasswordLength)}};
    for (const auto& [user, password] : users) {
        create.TxtUser->setText(user);
        const QString pwd = enter(create.TxtPwd, password);
        QCOMPARE(enter(create.TxtConfirm, password), pwd);
        create.CmdSave->click();
        noDbError();
        const QString hash =
            valueOf(QStringLiteral("select pwd from admin where \"user\"='%1'").arg(user))
                .toString();
        if (hash.isEmpty()) {
            QCOMPARE(messenger_.texts(), QStringList{PasswordTooLongMessage()});
            QVERIFY(!PasswordFits(pwd));
        } else {
            QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.last()));
            QVERIFY(TestDb::storedPasswordIs(hash, pwd.trimmed()));
            storedPwd = pwd.trimmed();
        }
        messenger_.clear();
        ClearForm(&create);
    }
    QVERIFY(!storedPwd.isEmpty());

    // The login finds the user by the name typed as it was stored, and takes
    // the password typed as it was set (both without the blanks around them,
    // which the user screen drops and the login does not).
    for (const bool asName : {true, false}) {
        frmLogin login;
        showOn(&login);
        if (asName) {
            enter(login.txtUserName, name.trimmed());
            login.txtPassword->setText(QStringLiteral("PW"));
        } else {
            login.txtUserName->setText(QStringLiteral("THIRD"));
            enter(login.txtPassword, storedPwd);
        }
        login.cmdOK->click();
        noDbError();
        QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.last()));
        QCOMPARE(login.result(), int(QDialog::Accepted));
    }
}

void TestHostileInput::passwordBoxes()
{
    QFETCH(QString, text);

    // A new password: kept as its hash, or refused.
    {
        FrmChangePwd change;
        showOn(&change);
        change.CmbUser->setCurrentIndex(change.CmbUser->findText(QStringLiteral("ADMIN")));
        enter(change.TxtOld, TestDb::AdminPassword);
        const QString typed = enter(change.TxtNew, text);
        QCOMPARE(enter(change.TxtConfirm, text), typed);
        QVERIFY(typed.size() <= MaxPasswordLength);
        change.CmdSave->click();
        noDbError();
        const QString hash =
            valueOf(QStringLiteral("select pwd from admin where userid=1")).toString();
        if (messenger_.shown.isEmpty())
            QVERIFY(TestDb::storedPasswordIs(hash, typed.trimmed()));
        else
            QVERIFY(TestDb::storedPasswordIs(hash, TestDb::AdminPassword));
        messenger_.clear();
        QVERIFY(ExecuteSql(QStringLiteral("update admin set pwd='?' where userid=1"),
                           {HashPassword(TestDb::AdminPassword)}));
    }
    // As an old password it does not match.
    {
        FrmChangePwd change;
        showOn(&change);
        change.CmbUser->setCurrentIndex(change.CmbUser->findText(QStringLiteral("ADMIN")));
        enter(change.TxtOld, text);
        change.TxtNew->setText(QStringLiteral("NEW"));
        change.TxtConfirm->setText(QStringLiteral("NEW"));
        change.CmdSave->click();
        noDbError();
        if (!change.TxtOld->text().isEmpty())
            QCOMPARE(messenger_.texts(), QStringList{"Old password does not match!"});
        messenger_.clear();
    }
    // As the administrator's password when ending sessions.
    {
        FrmCloseSession close;
        showOn(&close);
        close.CmbUser->setCurrentIndex(0); // nobody is chosen at first
        close.CmdOK->click();
        enter(close.TxtPAss, text);
        close.CmdOK1->click();
        noDbError();
        QCOMPARE(messenger_.texts(), QStringList{"Password does not match!"});
        messenger_.clear();
    }
}

void TestHostileInput::firstStart()
{
    QFETCH(QString, text);
    QFETCH(QString, password);
    CloseDatabase();
    bool accepted = false;
    const OpenResult opened =
        OpenDatabase(TestDb::emptySource(TestDb::currentEngine()), NewDatabase::Allowed,
                     [&]() -> std::optional<QString> {
                         FirstStartDialog dialog(QStringLiteral("hostile"));
                         enter(dialog.TxtPwd, text);
                         enter(dialog.TxtConfirm, text);
                         dialog.accept();
                         accepted = dialog.result() == QDialog::Accepted;
                         if (!accepted)
                             return std::nullopt;
                         // Upper-cased like every password typed at the login.
                         QString password = dialog.password();
                         for (QChar& c : password)
                             c = QChar(static_cast<char16_t>(UpperKey(c.unicode())));
                         return password;
                     });
    noDbError();
    if (password.isEmpty()) {
        QVERIFY(!accepted);
        QVERIFY(!opened.ok);
        QCOMPARE(messenger_.texts(), QStringList{PasswordTooLongMessage()});
        return;
    }
    QVERIFY(accepted);
    QVERIFY2(opened.ok, qPrintable(opened.error));
    QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.last()));
    const QString hash = valueOf(QStringLiteral("select pwd from admin where userid=1")).toString();
    QVERIFY(TestDb::storedPasswordIs(hash, password));
}

void TestHostileInput::bookingScreen()
{
    QFETCH(QString, text);
    QFETCH(int, seats);
    // The screens' day, not the computer's: midnight during a run changes nothing.
    const QDateTime now(QDate(2031, 5, 16), QTime(9, 0));
    const QDate today = now.date();
    FrmWindow::SetClock([now] { return now; });
    FrmReport::SetClock([now] { return now; });
    QVERIFY(FillBookingFixture(today));
    // The names that the screen shows and the ticket and the report print.
    const QString name = kept(text).toUpper();
    QVERIFY(ExecuteSql(QStringLiteral("update hall set hallname='?' where hallid=1"), {name}));
    QVERIFY(ExecuteSql(QStringLiteral("update class set class='?' where classid=1"), {name}));
    QVERIFY(ExecuteSql(QStringLiteral("update movie set name='?' where hallid=1"), {name}));
    SetCurrentSession({name});
    MDIMain main;
    main.resize(1280, 1000);
    main.show();
    FrmWindow* screen = OpenBookingScreen(BookingFixture::Hall);
    QVERIFY(screen);
    QVERIFY(QTest::qWaitForWindowExposed(screen));
    screen->CmbShow->setCurrentIndex(
        screen->CmbShow->findText(QStringLiteral("EVENING"), Qt::MatchStartsWith));
    messenger_.clear();

    // A typed count selects seats by the number it begins with; Book sells them.
    enter(screen->TxtBook, text);
    QCOMPARE(screen->ImgSeat->cells().cellCount() > 0, true);
    int selected = 0;
    for (int cell = 0; cell < screen->ImgSeat->cells().cellCount(); ++cell)
        selected += screen->ImgSeat->cells()[cell].picture == SeatPicture::Selected;
    QCOMPARE(selected, seats);
    messenger_.answerChoice(int(Payment::Cash));
    screen->CmdBook->click();
    noDbError();
    QCOMPARE(QueryValue(QStringLiteral("select coalesce(sum(noofseats),0) from bookinghdr"))
                 .toLongLong(),
             qint64(selected));
    if (selected > 0) {
        QVERIFY(QFile::exists(main.printer()->lastPrintFile()));
        QCOMPARE(QueryValue(QStringLiteral("select bookedby from bookinghdr")).toString(), name);
    }
    messenger_.clear();

    // A ticket number to cancel: the box takes digits only.
    screen->CmdCancel->click();
    const QString ticket = enter(screen->TxtTicket, text);
    QVERIFY(ticket.size() <= 9);
    screen->CmdOk->click();
    noDbError();
    if (!ticket.isEmpty() && ticket.toLongLong() != 1)
        QCOMPARE(messenger_.texts(), QStringList{"Invalid ticket no!"});
    messenger_.clear();

    // The reports screen has date pickers only: they keep a date whatever is
    // typed, and the report of the sale prints.
    Entry(main, "MnuRepWindow")->trigger();
    auto* report = main.findChild<FrmReport*>();
    QVERIFY(report);
    QVERIFY(QTest::qWaitForWindowExposed(report));
    const QString before = main.printer()->lastPrintFile();
    for (QDateEdit* picker : {report->DTPFrom, report->DTPTo}) {
        enter(picker->findChild<QLineEdit*>(), text);
        QVERIFY(picker->date().isValid());
    }
    report->DTPFrom->setDate(qMin(report->DTPFrom->date(), today));
    report->DTPTo->setDate(qMax(report->DTPTo->date(), today));
    report->CmdPrint->click();
    noDbError();
    QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.last()));
    QVERIFY(main.printer()->lastPrintFile() != before);
    QVERIFY(QFile::exists(main.printer()->lastPrintFile()));
}

QTEST_MAIN(TestHostileInput)
#include "tst_hostileinput.moc"
