#pragma once

#include "core/reports/ShiftReport.h"

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QPushButton;

namespace tiravo {

// The Cashier Shift dialog: the span of a shift and its cashier, printed
// through the main window's report control or saved as CSV. The cashier is
// the user logged in; ADMIN may choose any cashier or all of them. Enter
// prints, Esc closes.
class FrmShift : public QDialog
{
    Q_OBJECT
public:
    explicit FrmShift(QWidget* parent = nullptr);

    // The clock the screen reads ("now"); tests set their own, and an empty
    // one brings the computer's clock back.
    static void SetClock(std::function<QDateTime()> clock);
    static QDateTime Now();

    QLabel* LblCashier = nullptr;
    QComboBox* CmbCashier = nullptr; // entry data: the user name, empty for all
    QLabel* LblDay = nullptr;
    QDateEdit* DTPDay = nullptr; // sets the span to the whole day
    QLabel* LblFrom = nullptr;
    QDateTimeEdit* DTPFrom = nullptr;
    QLabel* LblTo = nullptr;
    QDateTimeEdit* DTPTo = nullptr; // the end, not included
    QPushButton* CmdPrint = nullptr;
    QPushButton* CmdCsv = nullptr;
    QPushButton* CmdExit = nullptr;
    // Where the last print went, when it went to a PDF file.
    QLabel* LblPrinted = nullptr;

    // The shift that the controls describe.
    ShiftFilter Shift() const;

    // Asks where to save the CSV file, offering a name; empty cancels.
    // A file dialog; tests replace it.
    std::function<QString(const QString& suggested)> AskCsvPath;

private:
    void DTPDay_Change();
    bool CheckSpan();
    void CmdPrint_Click();
    void CmdCsv_Click();
};

// The Reports menu's Cashier Shift entry: the dialog, modal over the main window.
void ShowShift();

} // namespace tiravo
