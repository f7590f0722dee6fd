#pragma once

#include <QObject>
#include <QString>
#include <array>

class QWidget;

namespace tiravo {

struct PrintSettings;
struct RenderedReport;
struct ShiftFilter;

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
class ReportControl : public QObject
{
    Q_OBJECT
public:
    enum class Destination { Window, Printer, File };

    explicit ReportControl(QObject* parent = nullptr);

    void setReportFileName(const QString& path) { reportFileName_ = path; }
    const QString& reportFileName() const { return reportFileName_; }
    void setSelectionFormula(const QString& formula) { selectionFormula_ = formula; }
    const QString& selectionFormula() const { return selectionFormula_; }
    // Kept as given: the data always comes from the program's own connection.
    void setConnect(const QString& connect) { connect_ = connect; }
    const QString& connectText() const { return connect_; }
    // Formula slots 0 to 7; other slots are ignored.
    void setFormulas(int slot, const QString& text);
    QString formulas(int slot) const;

    // Takes the destination and the PDF folder of the settings.
    void ApplySettings(const PrintSettings& settings);

    void setDestination(Destination destination) { destination_ = destination; }
    Destination destination() const { return destination_; }
    // The folder of the PDF files of the File destination.
    void setPrintFolder(const QString& folder) { printFolder_ = folder; }
    const QString& printFolder() const { return printFolder_; }

    // The run action: 1 prints the report now; other values do nothing.
    void setAction(int action);

    // Prints the report now. False when nothing was printed: a refused
    // formula, a missing, unreadable or invalid template, a failed query or
    // an output that cannot be written, each reported in a message.
    bool PrintReport();

    // A print that takes longer than this shows a progress dialog with Cancel;
    // a cancelled print writes nothing and shows no message.
    static constexpr int ProgressDelayMs = 500;
    void setProgressDelay(int ms) { progressDelayMs_ = ms; }

    // Prints a cashier's shift now with the report file (shift.rpt) instead
    // of a selection formula; failures as for PrintReport.
    bool PrintShift(const ShiftFilter& shift);

    // The PDF file that the last print wrote; empty when it went elsewhere or failed.
    const QString& lastPrintFile() const { return lastPrintFile_; }

private:
    bool fail(const QString& reason);
    // Sends the report to the destination; name names a PDF file.
    class PrintProgress;
    bool output(const RenderedReport& report, const QString& name, PrintProgress& progress);

    QString reportFileName_;
    QString selectionFormula_;
    QString connect_;
    std::array<QString, 8> formulas_;
    Destination destination_ = Destination::Window;
    QString printFolder_;
    QString lastPrintFile_;
    int progressDelayMs_ = ProgressDelayMs;
};

// The folder of the PDF files when the settings name none: prints/ in the
// DataFolder.
QString DefaultPrintFolder();

// Prepares the main window's report control for a new print: a placeholder
// connect text, no selection formula, empty formula slots.
void ResetReport();
void ResetReport(ReportControl& control);

} // namespace tiravo
