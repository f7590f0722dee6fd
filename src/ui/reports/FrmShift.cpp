#include "ui/reports/FrmShift.h"

#include "core/db/Common.h"
#include "core/db/Locations.h"
#include "core/db/Messages.h"
#include "core/sessions/Sessions.h"
#include "ui/reports/ReportControl.h"
#include "ui/shell/MDIMain.h"
#include "ui/widgets/FormHelpers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <algorithm>

namespace tiravo {

namespace {

QDateTimeEdit* timePicker(const QString& name)
{
    auto* picker = new QDateTimeEdit;
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(ShortDateFormat() + QStringLiteral(" HH:mm"));
    picker->setAccessibleName(name);
    return picker;
}

std::function<QDateTime()> clock;

} // namespace

void FrmShift::SetClock(std::function<QDateTime()> now)
{
    clock = std::move(now);
}

QDateTime FrmShift::Now()
{
    return clock ? clock() : QDateTime::currentDateTime();
}

FrmShift::FrmShift(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Tiravo - Cashier Shift"));

    CmbCashier = new QComboBox;
    CmbCashier->setAccessibleName(tr("Cashier"));
    if (CurrentUser == AdminUser) {
        CmbCashier->addItem(tr("All cashiers"), QString());
        QStringList names;
        if (const auto users = ListUsers()) {
            for (const UserRow& user : *users)
                names.append(user.name);
        }
        names.sort();
        for (const QString& name : std::as_const(names))
            CmbCashier->addItem(name, name);
    } else {
        CmbCashier->addItem(CurrentUser, CurrentUser);
        CmbCashier->setEnabled(false);
    }
    CmbCashier->setCurrentIndex(std::max(0, CmbCashier->findData(CurrentUser)));

    DTPDay = new QDateEdit;
    DTPDay->setCalendarPopup(true);
    DTPDay->setDisplayFormat(ShortDateFormat());
    DTPDay->setAccessibleName(tr("Day"));
    DTPFrom = timePicker(tr("From"));
    DTPTo = timePicker(tr("To"));
    DTPTo->setToolTip(tr("The shift ends just before this time"));

    LblCashier = new QLabel(tr("C&ashier"));
    LblCashier->setBuddy(CmbCashier);
    LblDay = new QLabel(tr("&Day"));
    LblDay->setBuddy(DTPDay);
    LblFrom = new QLabel(tr("&From"));
    LblFrom->setBuddy(DTPFrom);
    LblTo = new QLabel(tr("&To"));
    LblTo->setBuddy(DTPTo);

    CmdPrint = new QPushButton(tr("&Print Report"));
    CmdPrint->setDefault(true);
    CmdCsv = new QPushButton(tr("Save as &CSV"));
    CmdCsv->setAutoDefault(false);
    CmdCsv->setToolTip(tr("Save the tickets of the shift as a CSV file for a "
                          "spreadsheet"));
    CmdExit = new QPushButton(tr("E&xit"));
    CmdExit->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(LblCashier, CmbCashier);
    form->addRow(LblDay, DTPDay);
    form->addRow(LblFrom, DTPFrom);
    form->addRow(LblTo, DTPTo);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CmdPrint);
    buttons->addWidget(CmdCsv);
    buttons->addWidget(CmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    LblPrinted = MakePrintedLabel();
    layout->addWidget(LblPrinted);

    setTabOrder(CmbCashier, DTPDay);
    setTabOrder(DTPDay, DTPFrom);
    setTabOrder(DTPFrom, DTPTo);
    setTabOrder(DTPTo, CmdPrint);
    setTabOrder(CmdPrint, CmdCsv);
    setTabOrder(CmdCsv, CmdExit);

    AskCsvPath = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, tr("Save as CSV"), suggested,
                                            tr("CSV files (*.csv)"));
    };

    connect(DTPDay, &QDateEdit::dateChanged, this, &FrmShift::DTPDay_Change);
    connect(CmdPrint, &QPushButton::clicked, this, &FrmShift::CmdPrint_Click);
    connect(CmdCsv, &QPushButton::clicked, this, &FrmShift::CmdCsv_Click);
    connect(CmdExit, &QPushButton::clicked, this, &QDialog::reject);

    // Today's shift by default.
    DTPDay->setDate(Now().date());
    DTPDay_Change();
    (CmbCashier->isEnabled() ? static_cast<QWidget*>(CmbCashier) : DTPDay)->setFocus();
}

ShiftFilter FrmShift::Shift() const
{
    auto minute = [](QDateTime time) {
        time.setTime(QTime(time.time().hour(), time.time().minute()));
        return time;
    };
    return {minute(DTPFrom->dateTime()), minute(DTPTo->dateTime()),
            CmbCashier->currentData().toString()};
}

void FrmShift::DTPDay_Change()
{
    const QDate day = DTPDay->date();
    DTPFrom->setDateTime(QDateTime(day, QTime(0, 0)));
    DTPTo->setDateTime(QDateTime(day.addDays(1), QTime(0, 0)));
}

bool FrmShift::CheckSpan()
{
    const ShiftFilter shift = Shift();
    if (shift.to > shift.from)
        return true;
    MsgBox(tr("The shift must end after it begins."), tr("Error"), MsgIcon::Critical);
    DTPTo->setFocus();
    return false;
}

void FrmShift::CmdPrint_Click()
{
    MDIMain* main = MDIMain::instance();
    if (!main || !main->CryRep || !CheckSpan())
        return;
    ReportControl& report = *main->CryRep;
    ResetReport();
    report.setReportFileName(TemplatePath(QStringLiteral("shift.rpt")));
    report.setConnect(QStringLiteral("uid=admin"));
    report.PrintShift(Shift());
    ShowWherePrinted(LblPrinted, report);
}

void FrmShift::CmdCsv_Click()
{
    if (!CheckSpan())
        return;
    const ShiftFilter shift = Shift();
    const QString path =
        AskCsvPath(SuggestedCsvPath(QStringLiteral("shift"), shift.cashier, shift.from));
    if (path.isEmpty())
        return;

    const ShiftTickets data = LoadShiftTickets(shift);
    if (!data.ok)
        return ShowDbError(data.error);
    QString error;
    if (!WriteShiftCsv(data, path, &error)) {
        MsgBox(tr("Cannot save the CSV file %1: %2.").arg(path, error), AppTitle,
               MsgIcon::Critical);
        return;
    }
    const auto rows = data.sales.size() + data.cancellations.size() + data.unstamped.size();
    MsgBox(tr("%1 ticket(s) saved in %2").arg(rows).arg(path), AppTitle, MsgIcon::Information);
}

void ShowShift()
{
    FrmShift dialog(MDIMain::instance());
    dialog.exec();
}

} // namespace tiravo
