/*
 * Reads and writes the print and ticket entries of the tiravo/tiravo QSettings store, and picks
 * where tickets go. ReadPrintSettings trims every value and lowercases the two destinations.
 * WritePrintSettings trims again and removes any key whose value is blank, so an empty field falls
 * back to its default on the next read. TicketDestination and SettingsFilePath need no state
 * beyond that store.
 */
#include "core/reports/PrintSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace tiravo {

namespace {
// This file's texts, translated under the context PrintSettings.
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(PrintSettings)
};
} // namespace

PrintSettings ReadPrintSettings()
{
    const QSettings settings(QStringLiteral("tiravo"), QStringLiteral("tiravo"));
    return {settings.value(QStringLiteral("print/destination")).toString().trimmed().toLower(),
            settings.value(QStringLiteral("print/folder")).toString().trimmed(),
            settings.value(QStringLiteral("ticket/theatre")).toString().trimmed(),
            settings.value(QStringLiteral("ticket/destination")).toString().trimmed().toLower(),
            settings.value(QStringLiteral("ticket/folder")).toString().trimmed()};
}

QString TicketDestination(const PrintSettings& settings, bool printerInstalled)
{
    // Only the three known words are kept. A misspelt value such as "pfd" counts as unset and
    // falls through to the printer or preview choice below.
    for (const char* known : {"preview", "printer", "pdf"}) {
        if (settings.ticketDestination == QLatin1String(known))
            return settings.ticketDestination;
    }
    return printerInstalled ? QStringLiteral("printer") : QStringLiteral("preview");
}

bool WritePrintSettings(const PrintSettings& values, QString* error)
{
    QSettings settings(QStringLiteral("tiravo"), QStringLiteral("tiravo"));
    auto put = [&](const QString& key, const QString& value) {
        if (value.trimmed().isEmpty())
            settings.remove(key);
        else
            settings.setValue(key, value.trimmed());
    };
    put(QStringLiteral("print/destination"), values.destination);
    put(QStringLiteral("print/folder"), values.folder);
    put(QStringLiteral("ticket/theatre"), values.theatre);
    put(QStringLiteral("ticket/destination"), values.ticketDestination);
    put(QStringLiteral("ticket/folder"), values.ticketFolder);
    // sync flushes the writes now, so that status() reports a failure to save the file (a
    // read-only folder, say) instead of the writes being lost unnoticed later.
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    if (error)
        *error = Tr::tr("the settings file %1 cannot be written")
                     .arg(QDir::toNativeSeparators(settings.fileName()));
    return false;
}

QString SettingsFilePath()
{
    return QDir::toNativeSeparators(
        QSettings(QStringLiteral("tiravo"), QStringLiteral("tiravo")).fileName());
}

} // namespace tiravo
