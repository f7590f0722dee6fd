#pragma once

#include "core/db/Choice.h"
#include "core/db/Sql.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

class QComboBox;
class QTreeWidget;
class QWidget;

namespace tiravo {

// Shows "Error :" and the reason of the latest database failure. Screens call
// it once the core call that failed has returned, so that no message box ever
// waits while a transaction holds the database.
void ShowDbError();

// Fills a combo box from a query whose first field is the entry's text and
// whose second is its id, kept as the entry's item data. False when the query
// failed (shown); the combo box is then empty.
bool FillCombo(QComboBox* combo, const QString& query, const QVariantList& values = {});
// The same from choices that core has read; std::nullopt (the read failed)
// shows the failure and leaves the combo box empty.
bool FillCombo(QComboBox* combo, const std::optional<Choices>& choices);

// Fills a report-style list (its columns laid out by the screen) from the
// result set's current row to its end: the field at the first position is the
// item's text, the following positions its further columns. Dates show in the
// program's date format. The result set is moved back to its first row.
void FillListView(Recordset& rs, QTreeWidget* list, const QList<int>& fieldPositions);

// Copies field i of the current row into control i: the text of a line edit,
// the entry of a combo box, the text of a label, the date of a date edit, the
// time of a time edit. A NULL or empty field blanks a line edit and leaves a
// drop-down list without selection; other controls keep what they show.
void ShowRecord(const Recordset& rs, const QList<QWidget*>& controls);

// Empties every line edit of the screen and clears the selection of every combo box.
void ClearForm(QWidget* screen);

// Appends the 34 state names, without clearing the combo box first.
void FillStates(QComboBox* combo);

// Turns every letter typed anywhere in the screen into upper case before the
// focused control sees it.
void InstallUpperKey(QWidget* screen);

} // namespace tiravo
