/*
 * Carries each print from its template to its output. Each entry point sets kind_, loads its
 * template and opens a Job that marks the control as printing. It then reads and lays out the
 * rows, reporting through step(), and hands the rendered report to output(), which sends it to a
 * PDF file, the default printer or a modal preview. step() is the shared progress gate: it emits
 * progressed, raises the progress dialog once the delay has passed, and answers false after
 * cancel(). Every stage then returns false without a message. kind_ selects the ticket or report
 * wording, destination and folder.
 */
#include "ui/reports/ReportControl.h"

#include "core/db/Database.h"
#include "core/program/Dates.h"
#include "core/program/Language.h"
#include "core/program/Locations.h"
#include "core/program/Messages.h"
#include "core/reports/AuditReport.h"
#include "core/reports/PrintFile.h"
#include "core/reports/PrintSettings.h"
#include "core/reports/ReportData.h"
#include "core/reports/ReportTemplate.h"
#include "core/reports/ShiftReport.h"
#include "core/sessions/Session.h"
#include "ui/reports/ReportPainter.h"
#include "ui/reports/ReportPreview.h"
#include "ui/widgets/FormHelpers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QScopeGuard>

namespace tiravo {

// One print, from its start to its end: the progress dialog goes with it.
class ReportControl::Job
{
public:
    // Resets the cancel flag and restarts the timer, so a Cancel from an earlier print cannot stop
    // this one, and the delay counts from this print's start.
    explicit Job(ReportControl& control) : control_(control)
    {
        control_.printing_ = true;
        control_.cancelled_ = false;
        control_.printStarted_.start();
    }
    // Runs on every way out of a print, cancels and failures included, so the dialog goes with the
    // work and step() answers true again afterwards.
    ~Job()
    {
        control_.closeProgress();
        control_.printing_ = false;
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

private:
    ReportControl& control_;
};

bool ReportControl::step(int percent, const QString& text)
{
    // Outside a Job, step() does nothing and answers true, so core code given the callback can run
    // without a print.
    if (!printing_)
        return true;
    emit progressed(percent, text);
    if (cancelled_)
        return false;
    // The dialog appears only after progressDelayMs_ of work (500 ms by default), so short prints
    // never flash one. It also never appears while a preview is open.
    if (!progressBox_ && !previewOpen_ && printStarted_.elapsed() >= progressDelayMs_) {
        // Made only when it is to be seen, and gone with the work: a dialog
        // kept hidden would show itself again later, over the preview.
        progressBox_ =
            new QProgressDialog(text, tr("Cancel"), 0, 100, qobject_cast<QWidget*>(parent()));
        progressBox_->setObjectName(QStringLiteral("PrintProgress"));
        progressBox_->setWindowTitle(AppTitle + tr(" - Printing"));
        progressBox_->setWindowModality(Qt::WindowModal);
        // With autoClose and autoReset off, reaching 100 leaves the dialog up; closeProgress() is
        // what removes it.
        progressBox_->setAutoClose(false);
        progressBox_->setAutoReset(false);
        // Cancel, Esc and the window's close button.
        connect(progressBox_, &QProgressDialog::canceled, this, &ReportControl::cancel);
        progressBox_->show();
    }
    if (progressBox_) {
        if (!text.isEmpty())
            progressBox_->setLabelText(text);
        // qBound keeps any percent a caller passes inside the dialog's 0 to 100 range.
        progressBox_->setValue(qBound(0, percent, 100));
        // The window keeps answering, so that Cancel can be pressed.
        QCoreApplication::processEvents();
        // progressBox_ is checked again because processEvents may have run code that deleted the
        // dialog; the QPointer then reads as null.
        if (progressBox_ && progressBox_->wasCanceled())
            cancel();
    }
    return !cancelled_;
}

std::function<bool(int, const QString&)> ReportControl::progress()
{
    // The callback may outlive the control: once the control is gone the QPointer is null, and the
    // callback answers true without touching it.
    QPointer<ReportControl> self(this);
    return [self](int percent, const QString& text) {
        return !self || self->step(percent, text);
    };
}

void ReportControl::cancel()
{
    // A cancel between prints is ignored, so it cannot stop the next one.
    if (printing_)
        cancelled_ = true;
}

void ReportControl::closeProgress()
{
    // Deleting through the QPointer does nothing when no dialog was made, and leaves progressBox_
    // null so the next print can make a new one.
    delete progressBox_.data();
}

QString DefaultPrintFolder()
{
    return QDir(DataFolder()).filePath(QStringLiteral("prints"));
}

ReportControl::ReportControl(QObject* parent) : QObject(parent)
{
    ApplySettings(ReadPrintSettings());
}

namespace {

// Who prints, where and when: the heading of every print.
ReportContext printContext()
{
    return {TheatreName(), CurrentSession().user, QDateTime::currentDateTime()};
}

ReportControl::Destination destinationOf(const QString& setting)
{
    if (setting == QLatin1String("printer"))
        return ReportControl::Destination::Printer;
    if (setting == QLatin1String("pdf"))
        return ReportControl::Destination::File;
    // Any other value, an empty setting included, falls back to the preview window.
    return ReportControl::Destination::Window;
}

} // namespace

void ReportControl::ApplySettings(const PrintSettings& settings)
{
    destination_ = destinationOf(settings.destination);
    // An empty folder in the settings means prints/ under the data folder.
    printFolder_ = settings.folder.isEmpty() ? DefaultPrintFolder() : settings.folder;
    // The ticket destination also depends on whether a default printer exists; TicketDestination
    // makes that choice.
    ticketDestination_ =
        destinationOf(TicketDestination(settings, !QPrinterInfo::defaultPrinter().isNull()));
    ticketFolder_ = settings.ticketFolder.isEmpty() ? DefaultPrintFolder() : settings.ticketFolder;
}

bool ReportControl::fail(const QString& reason)
{
    // The cashier is told what did not come out: the ticket or the report.
    const QString what =
        kind_ == Kind::Ticket ? tr("Cannot print the ticket: ") : tr("Cannot print the report: ");
    // The reason follows the prefix and gets a full stop, e.g. "Cannot print the report: no
    // printer is set up on this computer."
    MsgBox(what + reason + QLatin1Char('.'), AppTitle, MsgIcon::Critical);
    return false;
}

QString ReportControl::templateFile(const QString& name) const
{
    // A folder given to setTemplateFolder replaces the program's own template lookup.
    return templateFolder_.isEmpty() ? TemplatePath(name) : QDir(templateFolder_).filePath(name);
}

bool ReportControl::print(const ReportRequest& request)
{
    // kind_ must be set before printTickets, since fail() and output() read it.
    kind_ = Kind::Report;
    // The five reports share two templates: their files are named after the
    // report chosen.
    return printTickets(templateFile(TemplateOf(request.kind)), FilterOf(request),
                        FileNameOf(request.kind));
}

bool ReportControl::printTicket(qint64 ticketNo)
{
    kind_ = Kind::Ticket;
    // The customer's ticket speaks the counter's language.
    const QString ticket = QStringLiteral("ticket.rpt");
    // Only the program's own templates are looked up by language; a template folder that has been
    // set serves plain ticket.rpt.
    return printTickets(templateFolder_.isEmpty() ? TemplatePathFor(ticket, InstalledLanguage())
                                                  : templateFile(ticket),
                        TicketFilter(ticketNo), QString());
}

bool ReportControl::printTickets(const QString& templatePath, const ReportFilter& filter,
                                 const QString& fileName)
{
    // Cleared first so a failed or cancelled print names no file, and ShowWherePrinted hides its
    // label.
    lastPrintFile_.clear();
    const LoadedTemplate loaded = LoadReportTemplate(templatePath);
    if (!loaded.ok)
        return fail(loaded.error);
    // The Job starts only after the template loads, so a template error shows its message with no
    // printing state.
    const Job job(*this);
    if (!step(0, tr("Reading the tickets...")))
        return false;
    // A year of tickets takes a while: both stages tell how far they are and
    // stop at Cancel.
    ReportTickets data = LoadReportTickets(filter, [this](qint64 done, qint64 total) {
        // Reading covers 0 to 10 percent: 250 of 1000 tickets gives 2. A total of zero stays at 0
        // instead of dividing by it.
        return step(total > 0 ? int(10 * done / total) : 0, tr("Reading the tickets..."));
    });
    // A cancelled read returns quietly, with no database message.
    if (data.cancelled)
        return false;
    if (!data.ok) {
        ShowDbError(data.error);
        return false;
    }
    const qsizetype count = data.tickets.size();
    const RenderedReport report =
        RenderReport(loaded.report, filter, data.tickets, printContext(),
                     [this, count](qint64 done, qint64 total) {
                         // Layout covers 10 to 20 percent: 30 of 60 rows gives 15. The max keeps a
                         // zero total from being a divisor.
                         return step(10 + int(10 * done / std::max<qint64>(1, total)),
                                     tr("Laying out %1 ticket(s)...").arg(count));
                     });
    if (report.cancelled)
        return false;
    // The report's rows hold all that the pages need.
    data = {};
    // A booking report's PDF is named after the report chosen; a ticket passes an empty name and
    // takes the template's own.
    return output(report, fileName.isEmpty() ? loaded.report.name : fileName);
}

template <typename Load, typename Render>
bool ReportControl::printLoaded(const QString& templateName, const QString& reading,
                                const QString& layingOut, Load load, Render render)
{
    // Unlike printTickets, the work inside load() and render() reports no progress; only their
    // starts, at 0 and 10 percent, are told.
    kind_ = Kind::Report;
    lastPrintFile_.clear();
    const LoadedTemplate loaded = LoadReportTemplate(templateFile(templateName));
    if (!loaded.ok)
        return fail(loaded.error);
    const Job job(*this);
    if (!step(0, reading))
        return false;
    const auto data = load();
    if (!data.ok) {
        ShowDbError(data.error);
        return false;
    }
    if (!step(10, layingOut))
        return false;
    return output(render(loaded.report, data), loaded.report.name);
}

bool ReportControl::PrintShift(const ShiftFilter& shift)
{
    // The lambdas capture shift by reference and run only inside printLoaded, while shift still
    // exists.
    return printLoaded(
        QStringLiteral("shift.rpt"), tr("Reading the shift..."), tr("Laying out the shift..."),
        [&] { return LoadShiftTickets(shift); },
        [&](const ReportTemplate& report, const ShiftTickets& data) {
            return RenderShiftReport(report, shift, data, printContext());
        });
}

bool ReportControl::PrintAudit(const AuditFilter& filter)
{
    return printLoaded(
        QStringLiteral("audit.rpt"), tr("Reading the audit trail..."),
        tr("Laying out the audit trail..."), [&] { return LoadAuditTrail(filter); },
        [&](const ReportTemplate& report, const AuditEntries& data) {
            return RenderAuditReport(report, filter, data, printContext());
        });
}

bool ReportControl::output(const RenderedReport& report, const QString& name)
{
    // Painting covers 20 to 100 percent: page 2 (counted from zero) of 5 gives 20 + 160/5 = 52 and
    // the label "page 3 of 5". The page count is at least one.
    const PageProgress pageProgress = [this](int page, int pages) {
        return step(20 + 80 * page / pages,
                    tr("Printing page %1 of %2...").arg(page + 1).arg(pages));
    };
    const bool ticket = kind_ == Kind::Ticket;
    // A non-blank TIRAVO_PRINT_DIR overrides both settings: every print, report or ticket, goes to
    // a PDF file in that folder.
    QString folder = qEnvironmentVariable("TIRAVO_PRINT_DIR").trimmed();
    Destination destination = ticket ? ticketDestination_ : destination_;
    if (!folder.isEmpty())
        destination = Destination::File;
    else
        folder = ticket ? ticketFolder_ : printFolder_;

    QString error;
    switch (destination) {
    case Destination::File: {
        // An empty path means no file could be reserved, with the reason in error.
        const QString file = ReservePrintFile(folder, name, QDateTime::currentDateTime(), &error);
        if (file.isEmpty())
            return fail(error);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        SetupPrinter(printer, report);
        if (!PaintReport(report, printer, &error, pageProgress)) {
            // A failed or cancelled paint leaves no partial PDF. An empty error means the print
            // was cancelled, which shows no message.
            QFile::remove(file);
            return error.isEmpty() ? false : fail(error);
        }
        // A full disk cuts the file short without a word from the printer.
        if (!PrintFileComplete(file)) {
            QFile::remove(file);
            return fail(tr("the file %1 could not be written whole (is the disk "
                           "full?)")
                            .arg(QDir::toNativeSeparators(file)));
        }
        // Set only once the file is known to be whole.
        lastPrintFile_ = file;
        return true;
    }
    case Destination::Printer: {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        // Printer output goes to the system default printer.
        if (info.isNull())
            return fail(tr("no printer is set up on this computer"));
        QPrinter printer(info, QPrinter::HighResolution);
        SetupPrinter(printer, report);
        if (!PaintReport(report, printer, &error, pageProgress))
            return error.isEmpty() ? false : fail(error);
        return true;
    }
    case Destination::Window: {
        QPrinter printer(QPrinter::HighResolution);
        SetupPrinter(printer, report);
        // The preview has its own 20 percent step because its pages are laid out here, not in
        // PaintReport.
        if (!step(20, tr("Laying out the pages...")))
            return false;
        // Laid out once; the preview paints only the pages in view.
        ReportPages pages(report, printer);
        // The work before the preview is done: its progress goes, and none
        // shows over the preview.
        closeProgress();
        // previewOpen_ stops step() from raising a progress dialog while the preview is up; the
        // scope guard clears it however exec() returns.
        previewOpen_ = true;
        const auto previewClosed = qScopeGuard([this] { previewOpen_ = false; });
        ReportPreview preview(
            report, pages, printer, [this](const QString& reason) { fail(reason); },
            qobject_cast<QWidget*>(parent()));
        // The preview takes nine-tenths of the owner window's size, or 900 by 1000 pixels when it
        // has no owner.
        if (const QWidget* owner = preview.parentWidget())
            preview.resize(owner->window()->size() * 0.9);
        else
            preview.resize(900, 1000);
        preview.exec();
        // A preview counts as printed whatever the user does in it, and records no file.
        return true;
    }
    }
    return false;
}

QLabel* MakePrintedLabel()
{
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("LblPrinted"));
    // Plain text keeps a path containing < or & from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->hide();
    return label;
}

void ShowWherePrinted(QLabel* label, const ReportControl& control)
{
    const QString file = control.lastPrintFile();
    // An empty lastPrintFile (a printer, preview, failed or cancelled print) clears and hides the
    // label.
    label->setText(file.isEmpty()
                       ? QString()
                       : ReportControl::tr("Printed to %1").arg(QDir::toNativeSeparators(file)));
    label->setVisible(!file.isEmpty());
    // The dialog, or the screen's window in the main window, grows to show
    // the path whole.
    for (QWidget* w = label->parentWidget(); w; w = w->parentWidget()) {
        if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w)) {
            // expandedTo only grows the window, so a window the user made larger keeps its size.
            // Only the first window or MDI subwindow found is resized.
            w->resize(w->size().expandedTo(w->sizeHint()));
            break;
        }
    }
}

} // namespace tiravo
