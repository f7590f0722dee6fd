#include "core/db/ConnectionKeeper.h"
#include "core/db/Database.h"
#include "core/demo/DemoCinema.h"
#include "core/program/Dates.h"
#include "core/program/Language.h"
#include "core/program/Messages.h"
#include "core/program/Typing.h"
#include "core/sessions/Sessions.h"
#include "ui/shell/DemoStart.h"
#include "ui/shell/FirstStartDialog.h"
#include "ui/shell/MDIMain.h"
#include "ui/shell/MessageBoxMessenger.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

using namespace tiravo;

namespace {
// This file's texts, translated under the context main.
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(main)
};
} // namespace

namespace {

// What the first start of a new database decided: ADMIN's password, and the
// demo's users when the database gets the demo cinema.
struct FirstStart
{
    QList<DemoUser> demoUsers;
    bool adminFromEnvironment = false;
};

// The first administrator password: TIRAVO_ADMIN_PASSWORD for an unattended
// install, else asked for in a dialog, which may choose the demo cinema
// instead; --demo chooses it at once. Upper-cased like everything typed at the
// login, so that the administrator can log in with it.
std::optional<QString> askAdminPassword(const QString& databaseName, bool demo, FirstStart& start)
{
    QString refusal;
    QString password = AdminPasswordFromSetting(&refusal);
    if (!refusal.isEmpty()) {
        QTextStream(stderr) << refusal << Qt::endl;
        MsgBox(refusal, AppTitle, MsgIcon::Critical);
        return std::nullopt;
    }
    start.adminFromEnvironment = !password.isEmpty();
    if (password.isEmpty() && !demo) {
        FirstStartDialog dialog(databaseName);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        demo = dialog.demo();
        password = dialog.password();
    }
    if (demo) {
        start.demoUsers = NewDemoUsers();
        if (start.adminFromEnvironment)
            start.demoUsers.first().password = UpperCased(password);
        else
            password = start.demoUsers.first().password;
    }
    return UpperCased(password);
}

} // namespace

int main(int argc, char* argv[])
{
    ReadSystemTimeZoneOnce();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tiravo"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.1"));
    // Ties the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tiravo.Tiravo"));
    // The language of the settings file, else the desktop's.
    InstallTranslations(LanguageSetting());

    MessageBoxMessenger messenger;
    SetMessenger(&messenger);

    // --demo opens the demo cinema, made on first use, in a file of its own
    // unless --database names another new database for it.
    const QStringList args = QApplication::arguments();
    const bool demo = args.mid(1).contains(QLatin1String("--demo"));
    const DataSource source = demo && !NamesDatabase(args)
                                  ? DataSource::fromText(DemoDatabasePath())
                                  : SelectDataSource(args);
    bool asked = false;
    FirstStart start;
    const NewDatabase newDatabase = demo ? NewDatabase::Allowed : NewDatabaseFor(source, args);
    const OpenResult opened = OpenDatabase(source, newDatabase, [&] {
        asked = true;
        return askAdminPassword(source.describe(), demo, start);
    });
    if (!opened.ok) {
        QTextStream(stderr) << opened.error << Qt::endl;
        ShowOpenFailure(opened);
        return 1;
    }
    // Another counter that started at the same moment created the database
    // first, with the administrator password given there.
    if (asked && !opened.created)
        MsgBox(Tr::tr("Another counter has just set up the database %1. The "
                      "administrator password given here was not used.")
                   .arg(source.describe()),
               AppTitle, MsgIcon::Information);
    if (opened.created && !start.demoUsers.isEmpty())
        FillDemoAndWelcome(source.describe(), start.demoUsers, start.adminFromEnvironment);
    else if (demo && !opened.created && NamesDatabase(args))
        MsgBox(Tr::tr("The database %1 exists already: it is opened as it is, without "
                      "a demo cinema.")
                   .arg(source.describe()),
               AppTitle, MsgIcon::Information);

    ConnectionKeeper::instance().start();

    // Shows the main window, asks for the login and fills the Book Seats menu;
    // Cancel at the login ends the program here.
    MDIMain window;
    window.setDailyBackup(true);
    if (!window.Load()) {
        CloseDatabase();
        return 0;
    }
    const int code = QApplication::exec();
    CloseDatabase();
    return code;
}
