#pragma once

#include <QString>

namespace tiravo {

// What the settings file (~/.config/tiravo/tiravo.conf) says about printing:
//   [print]  destination = preview, printer or pdf; folder = the PDF folder
//   [ticket] theatre = the theatre's name on tickets and reports
struct PrintSettings
{
    QString destination; // "preview", "printer" or "pdf"; anything else counts as preview
    QString folder;      // empty: the default folder
    QString theatre;     // empty: the default name
};

PrintSettings ReadPrintSettings();

// Writes the three values, keeping every other entry of the file. False with
// a reason when the file cannot be written.
bool WritePrintSettings(const PrintSettings& settings, QString* error);

// The settings file, for messages.
QString SettingsFilePath();

} // namespace tiravo
