#pragma once

#include "core/db/Choice.h"
#include "core/db/Sql.h"

#include <QString>
#include <optional>

class QComboBox;
class QWidget;

namespace tiravo {

// Shows "Error :" and the reason of a database failure. Screens call it once
// the core call that failed has returned, so that no message box ever waits
// while a transaction holds the database.
void ShowDbError(const DbError& error);

// Fills a combo box with choices that core has read: each entry shows the
// name and keeps the id as its item data. No entry is selected, and no
// selection handler runs. A failed read shows the failure and leaves the
// combo box empty; false then.
bool FillCombo(QComboBox* combo, const DbResult<Choices>& choices);
// Selects the entry whose item data is the id; none when no entry has it.
void SelectId(QComboBox* combo, qint64 id);

// An amount as the lists and boxes show it: 120, 12.5.
QString AmountText(double amount);

// The suggested path of a CSV export in the user's documents:
// "<kind>-<who or all>-<yyyy-MM-dd-HHmm>.csv", with what a file name cannot
// hold in a user's name replaced.
QString SuggestedCsvPath(const QString& kind, const QString& who, const QDateTime& from);

// Empties every line edit of the screen and clears the selection of every combo box.
void ClearForm(QWidget* screen);

// Appends the 34 state names, without clearing the combo box first.
void FillStates(QComboBox* combo);

// The upper-case form of a typed character code (UpperCased); codes that are
// not letters (digits, signs, Backspace, Enter) come back unchanged.
int UpperKey(int keyCode);

// Turns every letter typed anywhere in the screen into upper case before the
// focused control sees it.
void InstallUpperKey(QWidget* screen);

} // namespace tiravo
