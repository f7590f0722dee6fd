#include "core/db/Common.h"
#include "core/db/ConnectionKeeper.h"
#include "core/db/Database.h"
#include "core/db/Messages.h"
#include "core/sessions/Sessions.h"
#include "ui/shell/FirstStartDialog.h"
#include "ui/shell/MDIMain.h"
#include "ui/shell/MessageBoxMessenger.h"

#include <QApplication>
#include <QTextStream>

using namespace tiravo;

namespace {

// The first administrator password: TIRAVO_ADMIN_PASSWORD for an unattended
// install, else asked for in a dialog. Upper-cased like everything typed at
// the login, so that the administrator can log in with it.
std::optional<QString> askAdminPassword(const QString& databaseName)
{
    QString refusal;
    QString password = AdminPasswordFromSetting(&refusal);
    if (!refusal.isEmpty()) {
        QTextStream(stderr) << refusal << Qt::endl;
        MsgBox(refusal, AppTitle, MsgIcon::Critical);
        return std::nullopt;
    }
    if (password.isEmpty()) {
        FirstStartDialog dialog(databaseName);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        password = dialog.password();
    }
    for (QChar& c : password)
        c = QChar(static_cast<char16_t>(UpperKey(c.unicode())));
    return password;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tiravo"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.1"));

    MessageBoxMessenger messenger;
    SetMessenger(&messenger);

    const DataSource source = SelectDataSource(QApplication::arguments());
    bool asked = false;
    const NewDatabase newDatabase = NewDatabaseFor(source, QApplication::arguments());
    const OpenResult opened = OpenDatabase(source, newDatabase, [&] {
        asked = true;
        return askAdminPassword(source.describe());
    });
    if (!opened.ok) {
        QTextStream(stderr) << opened.error << Qt::endl;
        if (!opened.cancelled)
            MsgBox(opened.error, AppTitle, MsgIcon::Critical);
        return 1;
    }
    // Another counter that started at the same moment created the database
    // first, with the administrator password given there.
    if (asked && !opened.created)
        MsgBox(QStringLiteral("Another counter has just set up the database %1. The "
                              "administrator password given here was not used.")
                   .arg(source.describe()),
               AppTitle, MsgIcon::Information);

    ConnectionKeeper::instance().start();

    // Shows the main window, asks for the login and fills the Book Seats menu;
    // Cancel at the login ends the program here.
    MDIMain window;
    if (!window.Load()) {
        CloseDatabase();
        return 0;
    }
    const int code = QApplication::exec();
    CloseDatabase();
    return code;
}
