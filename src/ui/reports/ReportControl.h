#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>

class QLabel;
class QProgressDialog;
class QWidget;

namespace tiravo {

struct PrintSettings;
struct RenderedReport;
struct ShiftFilter;
struct AuditFilter;

// The report control that every print of the program goes through (the main
// window's CryRep): it is given a template file, a selection formula and a
// connect text, and prints when its action is set to 1. Every print runs:
// ResetReport; the selection formula, when there is one; the report file; the
// connect text; the action.
//
// Where the output goes is the control's destination, read from the settings
// file (print/destination = preview, printer or pdf; print/folder for the PDF
// files). The environment variable TIRAVO_PRINT_DIR sends every print to a
// PDF file in that folder instead, named after the template, the time, the
// computer and the process (ReservePrintFile).
//
// Tickets have a destination of their own (Kind::Ticket), apart from the
// reports': the counter's ticket printer, say, while reports go to preview.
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
    enum class Kind { Report, Ticket };

    explicit ReportControl(QObject* parent = nullptr);

    // What is printed next: a report (the default, again after ResetReport)
    // or a ticket.
    void setKind(Kind kind) { kind_ = kind; }
    Kind kind() const { return kind_; }

    void setReportFileName(const QString& path) { reportFileName_ = path; }
    const QString& reportFileName() const { return reportFileName_; }
    void setSelectionFormula(const QString& formula) { selectionFormula_ = formula; }
    const QString& selectionFormula() const { return selectionFormula_; }
    // Kept as given: the data always comes from the program's own connection.
    void setConnect(const QString& connect) { connect_ = connect; }
    const QString& connectText() const { return connect_; }
    // What a PDF file of the next report is named after; empty names it
    // after its template. Reports that share a template tell their files
    // apart by it.
    void setPrintName(const QString& name) { printName_ = name; }
    const QString& printName() const { return printName_; }
    // Formula slots 0 to 7; other slots are ignored.
    void setFormulas(int slot, const QString& text);
    QString formulas(int slot) const;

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

    // The run action: 1 prints the report now; other values do nothing.
    void setAction(int action);

    // Prints the report now. False when nothing was printed: a refused
    // formula, a missing, unreadable or invalid template, a failed query or
    // an output that cannot be written, each reported in a message.
    bool PrintReport();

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

    // Prints a cashier's shift now with the report file (shift.rpt) instead
    // of a selection formula; failures as for PrintReport.
    bool PrintShift(const ShiftFilter& shift);
    // Prints the audit trail of the filter (audit.rpt) the same way.
    bool PrintAudit(const AuditFilter& filter);

    // The PDF file that the last print wrote; empty when it went elsewhere or failed.
    const QString& lastPrintFile() const { return lastPrintFile_; }

Q_SIGNALS:
    // Every step of a print.
    void progressed(int percent, const QString& text);

private:
    class Job;
    bool fail(const QString& reason);
    // Sends the report to the destination; name names a PDF file.
    bool output(const RenderedReport& report, const QString& name);
    // The template, then `load()`'s rows, then `render(report, rows)` printed,
    // each stage told as it starts.
    template <typename Load, typename Render>
    bool printLoaded(const QString& reading, const QString& layingOut, Load load, Render render);
    void closeProgress();

    QString reportFileName_;
    QString selectionFormula_;
    QString connect_;
    QString printName_;
    std::array<QString, 8> formulas_;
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

// Prepares the main window's report control for a new print: a placeholder
// connect text, no selection formula, no print name, empty formula slots.
void ResetReport();
void ResetReport(ReportControl& control);

} // namespace tiravo
