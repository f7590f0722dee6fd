/*
 * Implements the booking-report screen. It has a date span and buttons to print the chosen report
 * through the host's report control or save its tickets as CSV. ShowKind switches the report kind
 * and turns the date controls off for kinds that ignore dates. Both the clock and AskCsvPath can
 * be replaced, so a test can fix "now" and the chosen file.
 */
#include "ui/reports/FrmReport.h"

#include "core/program/Dates.h"
#include "core/program/Locations.h"
#include "core/program/Messages.h"
#include "core/reports/ReportData.h"
#include "ui/reports/ReportControl.h"
#include "ui/widgets/BusyPointer.h"
#include "ui/widgets/FormHelpers.h"
#include "ui/widgets/ScreenHost.h"

#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace tiravo {

namespace {

QDateEdit* datePicker(const QString& name)
{
    auto* picker = new QDateEdit;
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(ShortDateFormat());
    picker->setAccessibleName(name);
    return picker;
}

// Empty unless SetClock gave one, and then Now reads the computer's clock.
std::function<QDateTime()> clock;

} // namespace

void FrmReport::SetClock(std::function<QDateTime()> now)
{
    clock = std::move(now);
}

QDateTime FrmReport::Now()
{
    return clock ? clock() : QDateTime::currentDateTime();
}

FrmReport::FrmReport(QWidget* parent) : QWidget(parent)
{
    DTPFrom = datePicker(tr("Date From"));
    DTPTo = datePicker(tr("Date To"));
    LblFrom = new QLabel(tr("  Date From"));
    LblFrom->setBuddy(DTPFrom);
    LblTo = new QLabel(tr("  Date To"));
    LblTo->setBuddy(DTPTo);

    CmdPrint = new QPushButton(tr("&Print Report"));
    CmdCsv = new QPushButton(tr("Save as &CSV"));
    CmdCsv->setToolTip(tr("Save the tickets of the report as a CSV file for a "
                          "spreadsheet"));
    CmdExit = new QPushButton(tr("E&xit"));

    LblAllDates = new QLabel(tr("The General Report lists the tickets of every show date: "
                                "these dates are not used."));
    LblAllDates->setWordWrap(true);
    LblAllDates->hide();

    auto* form = new QFormLayout;
    form->addRow(LblFrom, DTPFrom);
    form->addRow(LblTo, DTPTo);
    form->addRow(LblAllDates);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CmdPrint);
    buttons->addWidget(CmdCsv);
    buttons->addWidget(CmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    LblPrinted = MakePrintedLabel();
    layout->addWidget(LblPrinted);

    setTabOrder(DTPFrom, DTPTo);
    setTabOrder(DTPTo, CmdPrint);
    setTabOrder(CmdPrint, CmdCsv);
    setTabOrder(CmdCsv, CmdExit);

    // The span opens from seven days before today to today.
    const QDate today = Now().date();
    DTPFrom->setDate(today.addDays(-7));
    DTPTo->setDate(today);

    // Returns an empty path when the user cancels, which CmdCsv_Click treats as doing nothing.
    AskCsvPath = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, tr("Save as CSV"), suggested,
                                            tr("CSV files (*.csv)"));
    };

    connect(CmdPrint, &QPushButton::clicked, this, &FrmReport::CmdPrint_Click);
    connect(CmdCsv, &QPushButton::clicked, this, &FrmReport::CmdCsv_Click);
    connect(CmdExit, &QPushButton::clicked, this, [this] { CloseScreen(this); });
    DTPFrom->setFocus();
    // Applies the initial kind's title and date state.
    ShowKind(kind_);
}

QString FrmReport::ReportName(BookingReport kind)
{
    switch (kind) {
    case BookingReport::General:
        return tr("General Report");
    case BookingReport::Window:
        return tr("Window Booking");
    case BookingReport::Tele:
        return tr("Tele Booking");
    case BookingReport::Compliment:
        return tr("Compliment Booking");
    case BookingReport::Cancel:
        return tr("Cancelled Tickets");
    }
    // Reached only for a value outside the listed kinds.
    return tr("Reports");
}

void FrmReport::ShowKind(BookingReport kind)
{
    kind_ = kind;
    setWindowTitle(AppTitle + QStringLiteral(" - ") + ReportName(kind));
    // The dates keep their values for the next report that uses them.
    const bool dated = UsesDates(kind);
    // The date controls are disabled, not hidden, so the dates they hold stay.
    for (QWidget* w : std::initializer_list<QWidget*>{LblFrom, DTPFrom, LblTo, DTPTo})
        w->setEnabled(dated);
    LblAllDates->setVisible(!dated);
}

void FrmReport::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centred on the first show only.
    if (!centred_) {
        centred_ = true;
        CentreOnMain(this);
    }
}

void FrmReport::CmdPrint_Click()
{
    ScreenHost* host = ScreenHost::current();
    // Without a host or a printer the click does nothing.
    if (!host || !host->printer())
        return;
    host->printer()->print({kind_, DTPFrom->date(), DTPTo->date()});
    ShowWherePrinted(LblPrinted, *host->printer());
}

void FrmReport::CmdCsv_Click()
{
    const QDate from = DTPFrom->date();
    const QDate to = DTPTo->date();
    // The dates are passed along even for kinds that do not use them.
    const ReportFilter filter = FilterOf({kind_, from, to});

    // A dated kind adds "-from-to" in ISO form to the kind's file name.
    QString name = FileNameOf(kind_);
    if (UsesDates(kind_))
        name += QLatin1Char('-') + from.toString(Qt::ISODate) + QLatin1Char('-') +
                to.toString(Qt::ISODate);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = AskCsvPath(QDir(folder).filePath(name + QStringLiteral(".csv")));
    if (path.isEmpty())
        return;

    QString error;
    ReportTickets data;
    // BusyPointer lasts only for the load and the write, so the pointer is normal again before any
    // message box.
    const bool written = [&] {
        const BusyPointer busy;
        data = LoadReportTickets(filter);
        // The write is skipped when the load failed.
        return data.ok && WriteTicketsCsv(data.tickets, path, &error);
    }();
    // A load error is reported before any write error.
    if (!data.ok)
        return ShowDbError(data.error);
    if (!written) {
        MsgBox(tr("Cannot save the CSV file %1: %2.").arg(path, error), AppTitle,
               MsgIcon::Critical);
        return;
    }
    MsgBox(tr("%1 ticket(s) saved in %2").arg(data.tickets.size()).arg(path), AppTitle,
           MsgIcon::Information);
}

} // namespace tiravo
