#include "ui/reports/ReportControl.h"

#include "core/db/Common.h"
#include "core/db/Database.h"
#include "core/db/Messages.h"
#include "core/reports/PrintFile.h"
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
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>
#include <QStandardPaths>

namespace tiravo {

namespace {

// The PDF folder when the settings name none: beside the program, or in the
// user's application-data folder when the program's folder is not writable.
QString defaultPrintFolder()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    if (QFileInfo(programDir).isWritable())
        return QDir(programDir).filePath(QStringLiteral("prints"));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("prints"));
}

} // namespace

ReportControl::ReportControl(QObject* parent) : QObject(parent)
{
    const QSettings settings(QStringLiteral("tiravo"), QStringLiteral("tiravo"));
    const QString destination =
        settings.value(QStringLiteral("print/destination")).toString().trimmed().toLower();
    if (destination == QLatin1String("printer"))
        destination_ = Destination::Printer;
    else if (destination == QLatin1String("pdf"))
        destination_ = Destination::File;
    printFolder_ = settings.value(QStringLiteral("print/folder")).toString().trimmed();
    if (printFolder_.isEmpty())
        printFolder_ = defaultPrintFolder();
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
    const ReportTickets data = LoadReportTickets(formula.filter);
    if (!data.ok) {
        ShowDbError();
        return false;
    }
    return output(RenderReport(loaded.report, formula.filter, data.tickets,
                               {TheatreName(), CurrentUser, QDateTime::currentDateTime()}),
                  loaded.report.name);
}

bool ReportControl::PrintShift(const ShiftFilter& shift)
{
    lastPrintFile_.clear();
    if (reportFileName_.isEmpty())
        return fail(QStringLiteral("no report template is given"));
    const LoadedTemplate loaded = LoadReportTemplate(reportFileName_);
    if (!loaded.ok)
        return fail(loaded.error);
    const ShiftTickets data = LoadShiftTickets(shift);
    if (!data.ok) {
        ShowDbError();
        return false;
    }
    return output(RenderShiftReport(loaded.report, shift, data,
                                    {TheatreName(), CurrentUser, QDateTime::currentDateTime()}),
                  loaded.report.name);
}

bool ReportControl::output(const RenderedReport& report, const QString& name)
{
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
        if (!PaintReport(report, printer, &error)) {
            QFile::remove(file);
            return fail(error);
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
        if (!PaintReport(report, printer, &error))
            return fail(error);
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
        connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* target) {
            painted = PaintReport(report, *target, &error) && painted;
        });
        preview.exec();
        if (!painted)
            return fail(error);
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
