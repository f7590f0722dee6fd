#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QLabel;
class QProgressDialog;
class QWidget;

namespace tiravo {

struct PrintSettings;
struct RenderedReport;
struct ShiftFilter;
struct AuditFilter;
struct ReportFilter;
struct ReportRequest;

// The report control that every print of the program goes through (the main
// window's CryRep). A print is a typed request: a booking report of the
// Reports menu, one ticket, a cashier's shift or the audit trail; the control
// finds its template, reads its rows, lays them out and sends them to the
// destination.
//
// Where the output goes is the control's destination, read from the settings
// file (print/destination = preview, printer or pdf; print/folder for the PDF
// files). The environment variable TIRAVO_PRINT_DIR sends every print to a
// PDF file in that folder instead, named after the report (a booking report
// after the report chosen, any other print after its template), the time,
// the computer and the process (ReservePrintFile).
//
// Tickets have a destination of their own, apart from the reports': the
// counter's ticket printer, say, while reports go to preview. A ticket prints
// from the template of the program's language where there is one
// (ticket_de.rpt).
//
// A long print reports its progress through step(): its own stages do, and
// work in core that takes long (reading the tickets of a year, say) gets
// progress() as its callback. Once a print has run longer than the progress
// delay, a progress dialog with Cancel shows how far it is; it closes as soon
// as the work ends, and never shows while a preview window is open. Cancel, or
// cancel(), makes the next step() answer false: the work stops there, and the
// print writes nothing and shows no message.
class ReportControl : public QObject
{
    Q_OBJECT
public:
    enum class Destination { Window, Printer, File };

    explicit ReportControl(QObject* parent = nullptr);

    // Each print below is false when nothing was printed: a missing,
    // unreadable or invalid template, a failed query or an output that cannot
    // be written, each reported in a message; or a cancelled print.

    // A booking report of the Reports menu over its show dates.
    bool print(const ReportRequest& request);
    // One ticket, to the tickets' destination.
    bool printTicket(qint64 ticketNo);
    // A cashier's shift.
    bool PrintShift(const ShiftFilter& shift);
    // The audit trail of the filter.
    bool PrintAudit(const AuditFilter& filter);

    // Where the templates are looked for; empty (the default) for the
    // program's own (TemplatePath).
    void setTemplateFolder(const QString& folder) { templateFolder_ = folder; }

    // Takes the destinations and the PDF folders of the settings, for
    // reports and for tickets.
    void ApplySettings(const PrintSettings& settings);

    // Where reports go.
    void setDestination(Destination destination) { destination_ = destination; }
    Destination destination() const { return destination_; }
    // The folder of the PDF files of the File destination.
    void setPrintFolder(const QString& folder) { printFolder_ = folder; }
    const QString& printFolder() const { return printFolder_; }
    // Where tickets go.
    void setTicketDestination(Destination destination) { ticketDestination_ = destination; }
    Destination ticketDestination() const { return ticketDestination_; }
    void setTicketFolder(const QString& folder) { ticketFolder_ = folder; }
    const QString& ticketFolder() const { return ticketFolder_; }

    // A print that takes longer than this shows a progress dialog with Cancel.
    static constexpr int ProgressDelayMs = 500;
    void setProgressDelay(int ms) { progressDelayMs_ = ms; }
    // How far the running print is, 0 to 100, and what it does; false once
    // it is cancelled. Outside a print it does nothing and answers true.
    bool step(int percent, const QString& text);
    // step(), as a callback for work in core.
    std::function<bool(int percent, const QString& text)> progress();
    // Stops the running print at its next step.
    void cancel();
    bool isPrinting() const { return printing_; }
    bool isCancelled() const { return cancelled_; }

    // The PDF file that the last print wrote; empty when it went elsewhere or failed.
    const QString& lastPrintFile() const { return lastPrintFile_; }

Q_SIGNALS:
    // Every step of a print.
    void progressed(int percent, const QString& text);

private:
    class Job;
    enum class Kind { Report, Ticket };
    // The template file of a print, looked for where the templates are.
    QString templateFile(const QString& name) const;
    bool fail(const QString& reason);
    // The tickets of the filter in the template file; a PDF file is named
    // after fileName, or after the template when it is empty.
    bool printTickets(const QString& templatePath, const ReportFilter& filter,
                      const QString& fileName);
    // Sends the report to the destination; name names a PDF file.
    bool output(const RenderedReport& report, const QString& name);
    // The template, then `load()`'s rows, then `render(report, rows)` printed,
    // each stage told as it starts.
    template <typename Load, typename Render>
    bool printLoaded(const QString& templateName, const QString& reading, const QString& layingOut,
                     Load load, Render render);
    void closeProgress();

    QString templateFolder_;
    Kind kind_ = Kind::Report;
    Destination destination_ = Destination::Window;
    QString printFolder_;
    Destination ticketDestination_ = Destination::Window;
    QString ticketFolder_;
    QString lastPrintFile_;
    int progressDelayMs_ = ProgressDelayMs;
    bool printing_ = false;
    bool cancelled_ = false;
    bool previewOpen_ = false;
    QElapsedTimer printStarted_;
    QPointer<QProgressDialog> progressBox_;
};

// The folder of the PDF files when the settings name none: prints/ in the
// DataFolder.
QString DefaultPrintFolder();

// The line of a print dialog that says where its last print went: made
// hidden, and shown by ShowWherePrinted with the path of a print to a PDF
// file (the text can be selected and copied), the dialog grown to show it
// whole. Any other print hides it.
QLabel* MakePrintedLabel();
void ShowWherePrinted(QLabel* label, const ReportControl& control);

} // namespace tiravo
