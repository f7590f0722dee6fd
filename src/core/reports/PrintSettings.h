#pragma once

#include <QString>

namespace tiravo {

// What the settings file (~/.config/tiravo/tiravo.conf) says about printing:
//   [print]  destination = preview, printer or pdf; folder = the PDF folder
//   [ticket] theatre = the theatre's name on tickets and reports;
//            destination and folder = where tickets go, apart from reports
struct PrintSettings
{
    QString destination;       // "preview", "printer" or "pdf"; anything else counts as preview
    QString folder;            // empty: the default folder
    QString theatre;           // empty: the default name
    QString ticketDestination; // as destination; empty: see TicketDestination
    QString ticketFolder;      // empty: the default folder
};

PrintSettings ReadPrintSettings();

// Where tickets go: the ticket destination of the settings; without one the
// printer when one is installed, else the preview.
QString TicketDestination(const PrintSettings& settings, bool printerInstalled);

// Writes the values, keeping every other entry of the file. False with
// a reason when the file cannot be written.
bool WritePrintSettings(const PrintSettings& settings, QString* error);

// The settings file, for messages.
QString SettingsFilePath();

} // namespace tiravo
