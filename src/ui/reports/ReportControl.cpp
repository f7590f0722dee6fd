#include "ui/reports/ReportControl.h"

#include "core/db/Common.h"
#include "core/db/Database.h"
#include "core/db/Locations.h"
#include "core/db/Messages.h"
#include "core/reports/PrintFile.h"
#include "core/reports/PrintSettings.h"
#include "core/reports/ReportData.h"
#include "core/reports/ReportFormula.h"
#include "core/reports/ReportTemplate.h"
#include "core/reports/ShiftReport.h"
#include "ui/reports/ReportPainter.h"
#include "ui/shell/MDIMain.h"
#include "ui/widgets/FormHelpers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <limits>

namespace tiravo {

// A progress dialog that appears once a print has taken longer than the delay
// and then keeps the window answering, so that Cancel can stop the print at
// its next step. Quick prints never show it.
class ReportControl::PrintProgress
{
public:
    PrintProgress(QObject* owner, int delayMs)
        : dialog_(QStringLiteral("Preparing the report..."), QStringLiteral("Cancel"), 0, 100,
                  qobject_cast<QWidget*>(owner)),
          delayMs_(delayMs)
    {
        dialog_.setWindowTitle(AppTitle + QStringLiteral(" - Printing"));
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        dialog_.setMinimumDuration(std::numeric_limits<int>::max()); // shown by step()
        started_.start();
    }

    // False once Cancel was pressed.
    bool step(int percent, const QString& label = {})
    {
        if (!label.isEmpty())
            dialog_.setLabelText(label);
        if (!dialog_.isVisible() && started_.elapsed() >= delayMs_)
            dialog_.show();
        dialog_.setValue(percent);
        if (dialog_.isVisible())
            QCoreApplication::processEvents();
        return !dialog_.wasCanceled();
    }

    // The pages are painted: a preview shows them without the dialog over it.
    void done() { dialog_.hide(); }

private:
    QProgressDialog dialog_;
    QElapsedTimer started_;
    int delayMs_;
};

QString DefaultPrintFolder()
{
    return QDir(DataFolder()).filePath(QStringLiteral("prints"));
}

ReportControl::ReportControl(QObject* parent) : QObject(parent)
{
    ApplySettings(ReadPrintSettings());
}

void ReportControl::ApplySettings(const PrintSettings& settings)
{
    if (settings.destination == QLatin1String("printer"))
        destination_ = Destination::Printer;
    else if (settings.destination == QLatin1String("pdf"))
        destination_ = Destination::File;
    else
        destination_ = Destination::Window;
    printFolder_ = settings.folder.isEmpty() ? DefaultPrintFolder() : settings.folder;
}

void ReportControl::setFormulas(int slot, const QString& text)
{
    if (slot >= 0 && slot < int(formulas_.size()))
        formulas_[std::size_t(slot)] = text;
}

QString ReportControl::formulas(int slot) const
{
    if (slot >= 0 && slot < int(formulas_.size()))
        return formulas_[std::size_t(slot)];
    return {};
}

void ReportControl::setAction(int action)
{
    if (action == 1)
        PrintReport();
}

bool ReportControl::fail(const QString& reason)
{
    MsgBox(QStringLiteral("Cannot print the report: ") + reason + QLatin1Char('.'), AppTitle,
           MsgIcon::Critical);
    return false;
}

bool ReportControl::PrintReport()
{
    lastPrintFile_.clear();
    if (reportFileName_.isEmpty())
        return fail(QStringLiteral("no report template is given"));
    const ParsedFormula formula = ParseFormula(selectionFormula_);
    if (!formula.ok)
        return fail(QStringLiteral("the selection formula is not valid: ") + formula.error);
    const LoadedTemplate loaded = LoadReportTemplate(reportFileName_);
    if (!loaded.ok)
        return fail(loaded.error);
    PrintProgress progress(parent(), progressDelayMs_);
    const ReportTickets data = LoadReportTickets(formula.filter);
    if (!data.ok) {
        ShowDbError();
        return false;
    }
    if (!progress.step(10, QStringLiteral("Laying out %1 ticket(s)...").arg(data.tickets.size())))
        return false;
    return output(RenderReport(loaded.report, formula.filter, data.tickets,
                               {TheatreName(), CurrentUser, QDateTime::currentDateTime()}),
                  loaded.report.name, progress);
}

bool ReportControl::PrintShift(const ShiftFilter& shift)
{
    lastPrintFile_.clear();
    if (reportFileName_.isEmpty())
        return fail(QStringLiteral("no report template is given"));
    const LoadedTemplate loaded = LoadReportTemplate(reportFileName_);
    if (!loaded.ok)
        return fail(loaded.error);
    PrintProgress progress(parent(), progressDelayMs_);
    const ShiftTickets data = LoadShiftTickets(shift);
    if (!data.ok) {
        ShowDbError();
        return false;
    }
    if (!progress.step(10, QStringLiteral("Laying out the shift...")))
        return false;
    return output(RenderShiftReport(loaded.report, shift, data,
                                    {TheatreName(), CurrentUser, QDateTime::currentDateTime()}),
                  loaded.report.name, progress);
}

bool ReportControl::output(const RenderedReport& report, const QString& name,
                           PrintProgress& progress)
{
    const PageProgress pageProgress = [&progress](int page, int pages) {
        return progress.step(20 + 80 * page / pages,
                             QStringLiteral("Printing page %1 of %2...").arg(page + 1).arg(pages));
    };
    QString folder = qEnvironmentVariable("TIRAVO_PRINT_DIR").trimmed();
    Destination destination = destination_;
    if (!folder.isEmpty())
        destination = Destination::File;
    else
        folder = printFolder_;

    QString error;
    switch (destination) {
    case Destination::File: {
        const QString file = ReservePrintFile(folder, name, QDateTime::currentDateTime(), &error);
        if (file.isEmpty())
            return fail(error);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        SetupPrinter(printer, report);
        if (!PaintReport(report, printer, &error, pageProgress)) {
            QFile::remove(file);
            return error.isEmpty() ? false : fail(error);
        }
        lastPrintFile_ = file;
        return true;
    }
    case Destination::Printer: {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            return fail(QStringLiteral("no printer is set up on this computer"));
        QPrinter printer(info, QPrinter::HighResolution);
        SetupPrinter(printer, report);
        if (!PaintReport(report, printer, &error, pageProgress))
            return error.isEmpty() ? false : fail(error);
        return true;
    }
    case Destination::Window: {
        QPrinter printer(QPrinter::HighResolution);
        SetupPrinter(printer, report);
        QPrintPreviewDialog preview(&printer, qobject_cast<QWidget*>(parent()));
        preview.setWindowTitle(AppTitle + QStringLiteral(" - ") + report.title);
        if (const QWidget* owner = preview.parentWidget())
            preview.resize(owner->window()->size() * 0.9);
        bool painted = true;
        bool cancelled = false;
        connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* target) {
            if (cancelled)
                return;
            const bool ok = PaintReport(report, *target, &error, pageProgress);
            progress.done();
            if (!ok) {
                painted = false;
                cancelled = error.isEmpty();
                if (cancelled)
                    QMetaObject::invokeMethod(&preview, &QDialog::reject, Qt::QueuedConnection);
            }
        });
        preview.exec();
        if (!painted)
            return cancelled ? false : fail(error);
        return true;
    }
    }
    return false;
}

void ResetReport(ReportControl& control)
{
    control.setConnect(QStringLiteral("dsn=") + DataSourceName);
    control.setSelectionFormula(QString());
    for (int slot = 0; slot < 8; ++slot)
        control.setFormulas(slot, QString());
}

void ResetReport()
{
    if (MDIMain* main = MDIMain::instance(); main && main->CryRep)
        ResetReport(*main->CryRep);
}

} // namespace tiravo
