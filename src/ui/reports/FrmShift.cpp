/*
 * Builds the Cashier Shift dialog on SpanDialog, adding one cashier row whose combo box must exist
 * before the base is constructed. Shift() turns the span and the chosen entry's data into a
 * ShiftFilter. Printing and CSV saving both start from that filter: print() hands it to the report
 * control, and saveCsv() loads the shift's tickets and writes them out.
 */
#include "ui/reports/FrmShift.h"

#include "core/program/Dates.h"
#include "core/program/Locations.h"
#include "core/program/Messages.h"
#include "core/sessions/Session.h"
#include "core/sessions/Sessions.h"
#include "ui/reports/ReportControl.h"
#include "ui/widgets/FormHelpers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <algorithm>

namespace tiravo {

namespace {

// The cashiers to choose from: only the user logged in, or for ADMIN anyone.
QComboBox* cashierChoice()
{
    const Session& session = CurrentSession();
    QComboBox* choice = nullptr;
    // An admin gets the shared user list with an all-cashiers entry. Anyone else gets a disabled
    // box holding only their own name, so the filter can name nobody else.
    if (session.isAdmin()) {
        choice = FrmShift::UserChoice(FrmShift::tr("Cashier"), FrmShift::tr("All cashiers"));
    } else {
        choice = new QComboBox;
        choice->setAccessibleName(FrmShift::tr("Cashier"));
        choice->addItem(session.user, session.user);
        choice->setEnabled(false);
    }
    // findData answers -1 when the user is not in the list; max turns that into the first item.
    choice->setCurrentIndex(std::max(0, choice->findData(session.user)));
    return choice;
}

} // namespace

// The delegating form makes cashierChoice() run before SpanDialog's constructor, which needs the
// combo box for its row.
FrmShift::FrmShift(QWidget* parent) : FrmShift(parent, cashierChoice()) {}

FrmShift::FrmShift(QWidget* parent, QComboBox* cashier)
    : SpanDialog(parent, {{new QLabel(tr("C&ashier")), cashier}},
                 {tr("The shift ends just before this time"),
                  tr("Save the tickets of the shift as a CSV file for a spreadsheet"),
                  tr("The shift must end after it begins.")}),
      CmbCashier(cashier)
{
    setWindowTitle(tr("Tiravo - Cashier Shift"));
    (CmbCashier->isEnabled() ? static_cast<QWidget*>(CmbCashier) : DTPDay)->setFocus();
}

ShiftFilter FrmShift::Shift() const
{
    return {from(), to(), CmbCashier->currentData().toString()};
}

void FrmShift::print(ReportControl& printer)
{
    printer.PrintShift(Shift());
}

QString FrmShift::suggestedCsvPath() const
{
    const ShiftFilter shift = Shift();
    return SuggestedCsvPath(QStringLiteral("shift"), shift.cashier, shift.from);
}

void FrmShift::saveCsv(const QString& path)
{
    const ShiftTickets data = LoadShiftTickets(Shift());
    if (!data.ok)
        return ShowDbError(data.error);
    QString error;
    const bool written = WriteShiftCsv(data, path, &error);
    // The count in the message adds the three lists: 12 sales, 1 cancellation and 2 unstamped
    // tickets give 15.
    const auto rows = data.sales.size() + data.cancellations.size() + data.unstamped.size();
    ShowSaved(written, path, error, tr("%1 ticket(s) saved in %2").arg(rows).arg(path));
}

} // namespace tiravo
