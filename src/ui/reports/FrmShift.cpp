#include "ui/reports/FrmShift.h"

#include "core/db/Common.h"
#include "core/db/Locations.h"
#include "core/db/Messages.h"
#include "core/sessions/Session.h"
#include "core/sessions/Sessions.h"
#include "ui/reports/ReportControl.h"
#include "ui/widgets/FormHelpers.h"
#include "ui/widgets/ScreenHost.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <algorithm>

namespace tiravo {

namespace {

// The cashiers to choose from: only the user logged in, or for ADMIN anyone.
QComboBox* cashierChoice()
{
    auto* choice = new QComboBox;
    choice->setAccessibleName(FrmShift::tr("Cashier"));
    const Session& session = CurrentSession();
    if (session.isAdmin()) {
        choice->addItem(FrmShift::tr("All cashiers"), QString());
        for (const QString& name : FrmShift::UserNames())
            choice->addItem(name, name);
    } else {
        choice->addItem(session.user, session.user);
        choice->setEnabled(false);
    }
    choice->setCurrentIndex(std::max(0, choice->findData(session.user)));
    return choice;
}

} // namespace

FrmShift::FrmShift(QWidget* parent) : FrmShift(parent, new QLabel(tr("C&ashier")), cashierChoice())
{}

FrmShift::FrmShift(QWidget* parent, QLabel* label, QComboBox* cashier)
    : SpanDialog(parent, {{label, cashier}}, tr("The shift ends just before this time"),
                 tr("Save the tickets of the shift as a CSV file for a spreadsheet")),
      LblCashier(label), CmbCashier(cashier)
{
    setWindowTitle(tr("Tiravo - Cashier Shift"));
    (CmbCashier->isEnabled() ? static_cast<QWidget*>(CmbCashier) : DTPDay)->setFocus();
}

ShiftFilter FrmShift::Shift() const
{
    return {from(), to(), CmbCashier->currentData().toString()};
}

void FrmShift::CmdPrint_Click()
{
    ScreenHost* host = ScreenHost::current();
    if (!host || !host->printer() || !CheckSpan(tr("The shift must end after it begins.")))
        return;
    host->printer()->PrintShift(Shift());
}

void FrmShift::CmdCsv_Click()
{
    if (!CheckSpan(tr("The shift must end after it begins.")))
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
    const bool written = WriteShiftCsv(data, path, &error);
    const auto rows = data.sales.size() + data.cancellations.size() + data.unstamped.size();
    ShowSaved(written, path, error, tr("%1 ticket(s) saved in %2").arg(rows).arg(path));
}

} // namespace tiravo
