/*
 * Finds the program's files: its data folder, report templates and documentation pages. Each
 * lookup tries the executable's folder first, then the installed tree, which is reached by a
 * relative path from that folder. RunsInstalled tells the two cases apart by where the ticket.rpt
 * marker lies.
 */
#include "core/program/Locations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef TIRAVO_DATA_FROM_BIN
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
    // With the default relative path, a program in /usr/bin gets /usr/share/tiravo.
    return QDir::cleanPath(QDir(programDir()).filePath(QStringLiteral(TIRAVO_DATA_FROM_BIN)));
}

} // namespace

bool RunsInstalled()
{
    return !QFileInfo::exists(QDir(programDir()).filePath(MarkerTemplate)) &&
           QFileInfo::exists(QDir(installedDataDir()).filePath(MarkerTemplate));
}

QString DataFolder()
{
    if (!RunsInstalled() && QFileInfo(programDir()).isWritable())
        return programDir();
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataDir);
    return dataDir;
}

QString TemplatePathFor(const QString& name, const QString& language)
{
    if (!language.isEmpty() && language != QLatin1String("en")) {
        QString localized = name;
        // The language goes before the last dot, so ticket.rpt with de gives ticket_de.rpt.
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
    return QStringLiteral("docs/") + name;
}

QString TemplatePath(const QString& name)
{
    QString file = name;
    // Leading slashes are dropped because QDir::filePath returns an absolute name unchanged;
    // without this, /general.rpt would bypass every folder searched.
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
    // When no folder holds the file, the path beside the program is returned even though it does
    // not exist.
    return system.isEmpty() ? beside : system;
}

} // namespace tiravo
