#include "ui/reports/FrmAudit.h"

#include "core/db/Common.h"
#include "core/db/Dialect.h"
#include "core/db/Locations.h"
#include "core/db/Messages.h"
#include "core/sessions/Sessions.h"
#include "ui/reports/FrmShift.h"
#include "ui/reports/ReportControl.h"
#include "ui/shell/MDIMain.h"
#include "ui/widgets/FormHelpers.h"

#include <QComboBox>
#include <QCoreApplication>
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

} // namespace

FrmAudit::FrmAudit(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Tiravo - Audit Trail"));

    CmbUser = new QComboBox;
    CmbUser->setAccessibleName(tr("User"));
    CmbUser->addItem(tr("All users"), QString());
    QStringList names;
    if (const auto users = ListUsers()) {
        for (const UserRow& user : *users)
            names.append(user.name);
    }
    names.sort();
    for (const QString& name : std::as_const(names))
        CmbUser->addItem(name, name);

    CmbKind = new QComboBox;
    CmbKind->setAccessibleName(tr("Entries"));
    for (const AuditKind kind : {AuditKind::All, AuditKind::Cancellations, AuditKind::UserChanges})
        CmbKind->addItem(AuditKindCaption(kind), int(kind));

    DTPDay = new QDateEdit;
    DTPDay->setCalendarPopup(true);
    DTPDay->setDisplayFormat(ShortDateFormat());
    DTPDay->setAccessibleName(tr("Day"));
    DTPFrom = timePicker(tr("From"));
    DTPTo = timePicker(tr("To"));
    DTPTo->setToolTip(tr("The span ends just before this time"));

    LblUser = new QLabel(tr("&User"));
    LblUser->setBuddy(CmbUser);
    LblKind = new QLabel(tr("&Show"));
    LblKind->setBuddy(CmbKind);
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
    CmdCsv->setToolTip(tr("Save the entries as a CSV file for a spreadsheet"));
    CmdExit = new QPushButton(tr("E&xit"));
    CmdExit->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(LblUser, CmbUser);
    form->addRow(LblKind, CmbKind);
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

    setTabOrder(CmbUser, CmbKind);
    setTabOrder(CmbKind, DTPDay);
    setTabOrder(DTPDay, DTPFrom);
    setTabOrder(DTPFrom, DTPTo);
    setTabOrder(DTPTo, CmdPrint);
    setTabOrder(CmdPrint, CmdCsv);
    setTabOrder(CmdCsv, CmdExit);

    AskCsvPath = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, tr("Save as CSV"), suggested,
                                            tr("CSV files (*.csv)"));
    };

    connect(DTPDay, &QDateEdit::dateChanged, this, &FrmAudit::DTPDay_Change);
    connect(CmdPrint, &QPushButton::clicked, this, &FrmAudit::CmdPrint_Click);
    connect(CmdCsv, &QPushButton::clicked, this, &FrmAudit::CmdCsv_Click);
    connect(CmdExit, &QPushButton::clicked, this, &QDialog::reject);

    // Today's entries by default.
    DTPDay->setDate(FrmShift::Now().date());
    DTPDay_Change();
    CmbUser->setFocus();
}

AuditFilter FrmAudit::Filter() const
{
    auto minute = [](QDateTime time) {
        time.setTime(QTime(time.time().hour(), time.time().minute()));
        return time;
    };
    return {minute(DTPFrom->dateTime()), minute(DTPTo->dateTime()),
            CmbUser->currentData().toString(), AuditKind(CmbKind->currentData().toInt())};
}

void FrmAudit::DTPDay_Change()
{
    const QDate day = DTPDay->date();
    DTPFrom->setDateTime(QDateTime(day, QTime(0, 0)));
    DTPTo->setDateTime(QDateTime(day.addDays(1), QTime(0, 0)));
}

bool FrmAudit::CheckSpan()
{
    const AuditFilter filter = Filter();
    if (filter.to > filter.from)
        return true;
    MsgBox(tr("The span must end after it begins."), tr("Error"), MsgIcon::Critical);
    DTPTo->setFocus();
    return false;
}

void FrmAudit::CmdPrint_Click()
{
    MDIMain* main = MDIMain::instance();
    if (!main || !main->CryRep || !CheckSpan())
        return;
    ReportControl& report = *main->CryRep;
    ResetReport();
    report.setReportFileName(TemplatePath(QStringLiteral("audit.rpt")));
    report.setConnect(QStringLiteral("uid=admin"));
    report.PrintAudit(Filter());
    ShowWherePrinted(LblPrinted, report);
}

void FrmAudit::CmdCsv_Click()
{
    if (!CheckSpan())
        return;
    const AuditFilter filter = Filter();
    const QString path =
        AskCsvPath(SuggestedCsvPath(QStringLiteral("audit"), filter.user, filter.from));
    if (path.isEmpty())
        return;

    const AuditEntries data = LoadAuditTrail(filter);
    if (!data.ok)
        return ShowDbError(data.error);
    QString error;
    if (!WriteAuditCsv(data, path, &error)) {
        MsgBox(tr("Cannot save the CSV file %1: %2.").arg(path, error), AppTitle,
               MsgIcon::Critical);
        return;
    }
    const QString saved = data.entries.size() == 1
                              ? tr("1 entry saved in %1").arg(path)
                              : tr("%1 entries saved in %2").arg(data.entries.size()).arg(path);
    MsgBox(saved, AppTitle, MsgIcon::Information);
}

void ShowAudit()
{
    if (CurrentUser != AdminUser)
        return;
    if (!SqlDialect().isPostgres()) {
        MsgBox(FrmAudit::tr("The audit trail is kept by a PostgreSQL server only. A SQLite "
                            "database file is protected by nothing but its permissions."),
               AppTitle, MsgIcon::Information);
        return;
    }
    FrmAudit dialog(MDIMain::instance());
    dialog.exec();
}

} // namespace tiravo
