/*
 * Finds where the program's files live, telling a build folder (files beside the executable) from
 * an installation (a share folder reached from the executable's folder). RunsInstalled decides by
 * where the marker template lies, and DataFolder and TemplatePath follow that choice. Templates
 * are looked up beside the program, then in the installed data folder, then in the generic data
 * locations. DatabaseInUse describes the current connection for display.
 */
#include "core/db/Locations.h"

#include "core/db/Sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#ifndef TIRAVO_DATA_FROM_BIN
// A path relative to the executable's folder, which the build may set to something else.
#define TIRAVO_DATA_FROM_BIN "../share/tiravo"
#endif
#ifndef TIRAVO_DOC_FROM_BIN
#define TIRAVO_DOC_FROM_BIN "../share/doc/tiravo"
#endif

namespace tiravo {

namespace {

// Every installation and every build folder holds this one.
const QString MarkerTemplate = QStringLiteral("ticket.rpt");

QString programDir()
{
    return QCoreApplication::applicationDirPath();
}

QString installedDataDir()
{
    return QDir::cleanPath(QDir(programDir()).filePath(QStringLiteral(TIRAVO_DATA_FROM_BIN)));
}

} // namespace

bool RunsInstalled()
{
    // Both checks are needed: an executable in bin with the marker under share/tiravo and none
    // beside it counts as installed; a marker beside the executable always means a build run.
    return !QFileInfo::exists(QDir(programDir()).filePath(MarkerTemplate)) &&
           QFileInfo::exists(QDir(installedDataDir()).filePath(MarkerTemplate));
}

QString DataFolder()
{
    if (!RunsInstalled() && QFileInfo(programDir()).isWritable())
        return programDir();
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The folder is created here so that callers can write into it straight away.
    QDir().mkpath(dataDir);
    return dataDir;
}

QString TemplatePathFor(const QString& name, const QString& language)
{
    if (!language.isEmpty() && language != QLatin1String("en")) {
        QString localized = name;
        // The language goes before the extension: "ticket.rpt" with "de" becomes "ticket_de.rpt",
        // used only if that file exists.
        localized.insert(localized.lastIndexOf(QLatin1Char('.')), QLatin1Char('_') + language);
        const QString path = TemplatePath(localized);
        if (QFileInfo::exists(path))
            return path;
    }
    return TemplatePath(name);
}

QString DocPage(const QString& name)
{
    const QString installed = QDir::cleanPath(
        QDir(programDir()).filePath(QStringLiteral(TIRAVO_DOC_FROM_BIN "/") + name));
    if (QFileInfo::exists(installed))
        return QDir::toNativeSeparators(installed);
    // When no installed page exists, the page is named relative to the current folder.
    return QStringLiteral("docs/") + name;
}

QString TemplatePath(const QString& name)
{
    QString file = name;
    // Leading separators are stripped so that filePath joins the name to each folder instead of
    // taking it as an absolute path.
    while (file.startsWith(QLatin1Char('/')) || file.startsWith(QLatin1Char('\\')))
        file.remove(0, 1);
    const QString beside = QDir(programDir()).filePath(file);
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed = QDir(installedDataDir()).filePath(file);
    if (QFileInfo::exists(installed))
        return installed;
    const QString system = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                  QStringLiteral("tiravo/") + file);
    // When found nowhere, the path beside the program is returned rather than an empty string.
    return system.isEmpty() ? beside : system;
}

QString DatabaseInUse()
{
    const QSqlDatabase db = DbConnection();
    if (!db.isValid())
        return {};
    if (db.driverName() != QLatin1String("QPSQL"))
        return QDir::toNativeSeparators(db.databaseName());
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(db.userName());
    url.setHost(db.hostName());
    // A port of zero or less is left out of the text.
    if (db.port() > 0)
        url.setPort(db.port());
    url.setPath(QLatin1Char('/') + db.databaseName());
    // Who sells from where, as it was given: the connect options, most of
    // them the program's own time-outs, say nothing to a cashier.
    return url.toString(QUrl::RemovePassword);
}

} // namespace tiravo
