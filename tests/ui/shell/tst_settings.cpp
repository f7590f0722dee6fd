// The Settings screen: ADMIN's only, shows the database without a password,
// writes the settings file and applies the print settings at once.
#include "core/db/Database.h"
#include "core/db/Sql.h"
#include "core/program/Dates.h"
#include "core/program/Language.h"
#include "core/reports/PrintSettings.h"
#include "core/sessions/Session.h"
#include "core/sessions/Sessions.h"
#include "support/MainWindow.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"
#include "ui/reports/ReportControl.h"
#include "ui/shell/FrmSettings.h"
#include "ui/shell/MDIMain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using namespace tiravo;
using namespace tiravo::test;

namespace {

// Set on the open connection and then searched for in every text the window shows.
const QString Password = QStringLiteral("PW-IN-MEMORY");

// Triggers the Settings entry and returns the screen it opened, or null when none was opened.
FrmSettings* openSettings(MDIMain& main)
{
    Entry(main, "MnuSettings")->trigger();
    const auto screens = main.findChildren<FrmSettings*>();
    return screens.isEmpty() ? nullptr : screens.first();
}

// Every text that a person can read on the widget and its children.
QStringList shownTexts(const QWidget* widget)
{
    // The tool tip is appended to each label's text, and the placeholder to each line edit's text,
    // so that a value in any of them is found.
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>())
        texts.append(label->text() + label->toolTip());
    for (const QLineEdit* edit : widget->findChildren<QLineEdit*>())
        texts.append(edit->text() + edit->placeholderText());
    return texts;
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One row per database engine, so every test runs once on each.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void initTestCase();
    void init();
    void cleanup();

    void onlyAdminOpensIt();
    void showsTheDatabaseNeverAPassword();
    void savesTheSettingsFile();
    void refusesARelativeFolder();
    void ticketsGoWhereTheCounterPrintsThem();

private:
    // A temporary folder used as the configuration folder, so that the tests never touch the
    // user's own settings file.
    QTemporaryDir config_;
    ScriptedMessenger messenger_;
};

void TestSettings::initTestCase()
{
    // Before anything reads a setting: the settings file of this test only.
    QVERIFY(config_.isValid());
    // Set before anything reads a setting; savesTheSettingsFile then checks that the file lies in
    // this folder.
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    qunsetenv("TIRAVO_PRINT_DIR");
}

void TestSettings::init()
{
    QVERIFY(TestDb::openFresh());
    // Each test starts from an empty settings file.
    QSettings(QStringLiteral("tiravo"), QStringLiteral("tiravo")).clear();
    // The administrator's session, since only the administrator opens the screen.
    SetCurrentSession({AdminUser});
    messenger_.clear();
}

void TestSettings::cleanup()
{
    CloseDatabase();
    // No session is left for the next test.
    SetCurrentSession({});
}

void TestSettings::onlyAdminOpensIt()
{
    MDIMain main;
    // Under a user who is not the administrator, sessionStarted hides the entry, and even
    // triggered directly it opens no screen.
    SetCurrentSession({QStringLiteral("JOHN")});
    main.sessionStarted();
    QVERIFY(!Entry(main, "MnuSettings")->isVisible());
    QVERIFY(!openSettings(main));

    SetCurrentSession({AdminUser});
    main.sessionStarted();
    QVERIFY(Entry(main, "MnuSettings")->isVisible());
    QVERIFY(openSettings(main));
    // Opened once, brought to the front after.
    QVERIFY(openSettings(main));
    // Triggered twice, the entry leaves a single screen.
    QCOMPARE(main.findChildren<FrmSettings*>().size(), 1);
}

void TestSettings::showsTheDatabaseNeverAPassword()
{
    // A password on the open connection, as a driver may keep one, is never shown.
    QSqlDatabase db = DbConnection();
    // The QSqlDatabase returned is a handle to the open connection, so the password is set on that
    // connection itself.
    db.setPassword(Password);
    const QString inUse = DatabaseInUse();
    QVERIFY(!inUse.isEmpty());
    if (TestDb::currentEngine() == QLatin1String("sqlite"))
        QCOMPARE(inUse, db.databaseName());
    else
        QCOMPARE(inUse, QStringLiteral("postgresql://%1@%2:%3/%4")
                            .arg(db.userName(), db.hostName())
                            .arg(db.port())
                            .arg(db.databaseName()));

    MDIMain main;
    FrmSettings* settings = openSettings(main);
    QVERIFY(settings);
    QCOMPARE(settings->TxtDatabase->text(), inUse);
    // The database is shown read-only on the screen, and the status panel 6 ends with the same
    // text.
    QVERIFY(settings->TxtDatabase->isReadOnly());
    QVERIFY(StatusPanel(main, 6)->text().endsWith(inUse));
    // Every label and line edit of the main window, the settings screen included.
    for (const QString& text : shownTexts(&main))
        QVERIFY2(!text.contains(Password), qPrintable(text));
}

void TestSettings::savesTheSettingsFile()
{
    MDIMain main;
    FrmSettings* settings = openSettings(main);
    QVERIFY(settings);
    // The reports go to the preview by default, and the folder box is enabled only for PDF.
    QCOMPARE(settings->CmbDestination->currentData().toString(), QStringLiteral("preview"));
    QVERIFY(!settings->TxtFolder->isEnabled());

    // The folder name has a space in it.
    const QString folder = config_.filePath(QStringLiteral("box office"));
    settings->CmbDestination->setCurrentIndex(settings->CmbDestination->findData("pdf"));
    QVERIFY(settings->TxtFolder->isEnabled());
    settings->TxtFolder->setText(folder);
    // The spaces around the theatre's name are trimmed on saving.
    settings->TxtTheatre->setText(QStringLiteral("  GRAND MULTIPLEX "));
    // 14 backups are kept by default.
    QCOMPARE(settings->SpnBackups->value(), 14);
    settings->SpnBackups->setValue(30);
    // The desktop's language unless one is chosen; a new one waits for the next start.
    QCOMPARE(settings->CmbLanguage->currentData().toString(), QString());
    settings->CmbLanguage->setCurrentIndex(settings->CmbLanguage->findData("de"));
    settings->CmdSave_Click();
    // The restart notice comes when the saved language changes; saving again with the same
    // language only says that the settings were saved.
    QCOMPARE(messenger_.texts(),
             QStringList(QStringLiteral(
                 "Settings saved. The new language is used when Tiravo starts again.")));
    QCOMPARE(LanguageSetting(), QStringLiteral("de"));
    messenger_.clear();
    settings->CmdSave_Click();
    QCOMPARE(messenger_.texts(), QStringList(QStringLiteral("Settings saved.")));

    QSettings file(QStringLiteral("tiravo"), QStringLiteral("tiravo"));
    // The settings file is the one in the temporary folder.
    QVERIFY(file.fileName().startsWith(config_.path()));
    QCOMPARE(file.value("print/destination").toString(), QStringLiteral("pdf"));
    QCOMPARE(file.value("print/folder").toString(), folder);
    QCOMPARE(file.value("ticket/theatre").toString(), QStringLiteral("GRAND MULTIPLEX"));
    QCOMPARE(file.value("backup/keep").toInt(), 30);
    // The prints follow at once, without a new start.
    QCOMPARE(main.printer()->destination(), ReportControl::Destination::File);
    QCOMPARE(main.printer()->printFolder(), folder);

    // Read back by a new screen; emptied values leave the file.
    settings->CmdExit_Click();
    // Runs the deferred deletes, so the closed screen is gone and the next open builds a new one
    // that reads the file again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(main.findChildren<FrmSettings*>().isEmpty());
    settings = openSettings(main);
    QVERIFY(settings);
    // The folder is shown with the platform's separators.
    QCOMPARE(settings->TxtFolder->text(), QDir::toNativeSeparators(folder));
    QCOMPARE(settings->TxtTheatre->text(), QStringLiteral("GRAND MULTIPLEX"));
    QCOMPARE(settings->SpnBackups->value(), 30);
    QCOMPARE(settings->CmbLanguage->currentData().toString(), QStringLiteral("de"));
    // Every value is put back to its default: 14 backups, the desktop's language, the printer, and
    // empty folder and theatre.
    settings->SpnBackups->setValue(14);
    settings->CmbLanguage->setCurrentIndex(0);
    settings->CmbDestination->setCurrentIndex(settings->CmbDestination->findData("printer"));
    settings->TxtFolder->clear();
    settings->TxtTheatre->clear();
    settings->CmdSave_Click();
    // Reloads what the screen wrote through its own settings object.
    file.sync();
    QCOMPARE(file.value("print/destination").toString(), QStringLiteral("printer"));
    // Empty values and values equal to their default are removed from the file; the destination is
    // written even so.
    QVERIFY(!file.contains("print/folder"));
    QVERIFY(!file.contains("ticket/theatre"));
    QVERIFY(!file.contains("backup/keep"));
    QVERIFY(!file.contains("language"));
    QCOMPARE(main.printer()->destination(), ReportControl::Destination::Printer);
    // Without a folder in the file, the printer falls back to the default print folder.
    QCOMPARE(main.printer()->printFolder(), DefaultPrintFolder());
}

void TestSettings::refusesARelativeFolder()
{
    MDIMain main;
    FrmSettings* settings = openSettings(main);
    QVERIFY(settings);
    settings->CmbDestination->setCurrentIndex(settings->CmbDestination->findData("pdf"));
    // A relative folder is refused, with a message, before anything is written.
    settings->TxtFolder->setText(QStringLiteral("prints"));
    settings->CmdSave_Click();
    QCOMPARE(messenger_.texts(),
             QStringList(QStringLiteral("Give the PDF folder as a full path!")));
    QVERIFY(
        !QSettings(QStringLiteral("tiravo"), QStringLiteral("tiravo")).contains("print/folder"));
    // The reports stay on the preview, the Window destination.
    QCOMPARE(main.printer()->destination(), ReportControl::Destination::Window);
}

void TestSettings::ticketsGoWhereTheCounterPrintsThem()
{
    // Without a setting of their own: the printer when one is installed.
    PrintSettings unset;
    // With no ticket destination of their own, tickets go to the printer when one is installed and
    // to the preview otherwise; a destination that was set wins over an installed printer.
    QCOMPARE(TicketDestination(unset, true), QStringLiteral("printer"));
    QCOMPARE(TicketDestination(unset, false), QStringLiteral("preview"));
    unset.ticketDestination = QStringLiteral("pdf");
    QCOMPARE(TicketDestination(unset, true), QStringLiteral("pdf"));

    // Apart from the reports' destination.
    MDIMain main;
    FrmSettings* settings = openSettings(main);
    QVERIFY(settings);
    // An empty choice means that the rule above decides; the ticket folder is enabled only for
    // PDF.
    QCOMPARE(settings->CmbTicketDestination->currentData().toString(), QString());
    QVERIFY(!settings->TxtTicketFolder->isEnabled());
    const QString folder = config_.filePath(QStringLiteral("tickets"));
    settings->CmbTicketDestination->setCurrentIndex(
        settings->CmbTicketDestination->findData("pdf"));
    // The ticket folder follows the same rule: a relative one is refused and nothing is saved.
    settings->TxtTicketFolder->setText(QStringLiteral("tickets"));
    settings->CmdSave_Click();
    QCOMPARE(messenger_.texts(),
             QStringList(QStringLiteral("Give the PDF folder as a full path!")));
    QVERIFY(!QSettings(QStringLiteral("tiravo"), QStringLiteral("tiravo"))
                 .contains("ticket/destination"));
    messenger_.clear();
    settings->TxtTicketFolder->setText(folder);
    // With a full path the save goes through.
    settings->CmdSave_Click();
    QCOMPARE(messenger_.texts(), QStringList(QStringLiteral("Settings saved.")));
    QSettings file(QStringLiteral("tiravo"), QStringLiteral("tiravo"));
    QCOMPARE(file.value("ticket/destination").toString(), QStringLiteral("pdf"));
    QCOMPARE(file.value("ticket/folder").toString(), folder);
    // The reports' destination is written as it stands, preview.
    QCOMPARE(file.value("print/destination").toString(), QStringLiteral("preview"));
    // Tickets go to a file while the reports stay on the preview.
    QCOMPARE(main.printer()->ticketDestination(), ReportControl::Destination::File);
    QCOMPARE(main.printer()->ticketFolder(), folder);
    QCOMPARE(main.printer()->destination(), ReportControl::Destination::Window);
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
