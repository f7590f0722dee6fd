#include "ui/reports/FrmReport.h"

#include "core/db/Common.h"
#include "core/db/Locations.h"
#include "core/db/Messages.h"
#include "core/reports/ReportData.h"
#include "core/reports/ReportFormula.h"
#include "ui/reports/ReportControl.h"
#include "ui/shell/MDIMain.h"
#include "ui/widgets/BusyPointer.h"
#include "ui/widgets/FormHelpers.h"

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

std::function<QDateTime()> clock;

// The file names of a report's prints and CSV files: the five reports share
// two templates, so they are named after the report chosen.
QString fileStem(const QString& kind)
{
    return kind.toLower();
}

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

    const QDate today = Now().date();
    DTPFrom->setDate(today.addDays(-7));
    DTPTo->setDate(today);

    AskCsvPath = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, tr("Save as CSV"), suggested,
                                            tr("CSV files (*.csv)"));
    };

    connect(CmdPrint, &QPushButton::clicked, this, &FrmReport::CmdPrint_Click);
    connect(CmdCsv, &QPushButton::clicked, this, &FrmReport::CmdCsv_Click);
    connect(CmdExit, &QPushButton::clicked, this, [this] { CloseScreen(this); });
    DTPFrom->setFocus();
    ShowKind();
}

QString FrmReport::ReportName(const QString& kind)
{
    if (kind == QLatin1String("GENERAL"))
        return tr("General Report");
    if (kind == QLatin1String("WINDOW"))
        return tr("Window Booking");
    if (kind == QLatin1String("TELE"))
        return tr("Tele Booking");
    if (kind == QLatin1String("COMPLIMENT"))
        return tr("Compliment Booking");
    if (kind == QLatin1String("CANCEL"))
        return tr("Cancelled Tickets");
    return tr("Reports");
}

void FrmReport::ShowKind()
{
    setWindowTitle(AppTitle + QStringLiteral(" - ") + ReportName(ReportKind));
    // The dates keep their values for the next report that uses them.
    const bool dated = !ReportFormulaFor(ReportKind, DTPFrom->date(), DTPTo->date()).isEmpty() ||
                       ReportTemplateFor(ReportKind).isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{LblFrom, DTPFrom, LblTo, DTPTo})
        w->setEnabled(dated);
    LblAllDates->setVisible(!dated);
}

void FrmReport::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!centred_) {
        centred_ = true;
        CentreOnMain(this);
    }
}

void FrmReport::CmdPrint_Click()
{
    const QString templateName = ReportTemplateFor(ReportKind);
    MDIMain* main = MDIMain::instance();
    if (templateName.isEmpty() || !main || !main->CryRep) {
        MsgBox(tr("Choose a report from the Reports menu."));
        return;
    }
    ReportControl& report = *main->CryRep;
    ResetReport();
    const QString formula = ReportFormulaFor(ReportKind, DTPFrom->date(), DTPTo->date());
    if (!formula.isEmpty())
        report.setSelectionFormula(formula);
    report.setReportFileName(TemplatePath(templateName));
    report.setPrintName(fileStem(ReportKind));
    report.setConnect(QStringLiteral("uid=admin"));
    report.setAction(1);
    ShowWherePrinted(LblPrinted, report);
}

void FrmReport::CmdCsv_Click()
{
    const QString kind = ReportKind;
    if (ReportTemplateFor(kind).isEmpty()) {
        MsgBox(tr("Choose a report from the Reports menu."));
        return;
    }
    const QDate from = DTPFrom->date();
    const QDate to = DTPTo->date();
    const ParsedFormula formula = ParseFormula(ReportFormulaFor(kind, from, to));
    if (!formula.ok)
        return;

    QString name = fileStem(kind);
    if (!formula.filter.isEmpty())
        name += QLatin1Char('-') + from.toString(Qt::ISODate) + QLatin1Char('-') +
                to.toString(Qt::ISODate);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = AskCsvPath(QDir(folder).filePath(name + QStringLiteral(".csv")));
    if (path.isEmpty())
        return;

    QString error;
    ReportTickets data;
    const bool written = [&] {
        const BusyPointer busy;
        data = LoadReportTickets(formula.filter);
        return data.ok && WriteTicketsCsv(data.tickets, path, &error);
    }();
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

void ShowReports(const QString& kind)
{
    ReportKind = kind;
    if (MDIMain* main = MDIMain::instance())
        main->ShowScreen<FrmReport>()->ShowKind();
}

} // namespace tiravo
