#pragma once

#include "core/reports/AuditReport.h"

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

// The Audit Trail dialog, for ADMIN: a span of the server's time, a user or
// all, and which entries (all, the cancellations, or the changes of users and
// passwords), printed through the main window's report control or saved as
// CSV. Enter prints, Esc closes.
class FrmAudit : public QDialog
{
    Q_OBJECT
public:
    explicit FrmAudit(QWidget* parent = nullptr);

    QLabel* LblUser = nullptr;
    QComboBox* CmbUser = nullptr; // entry data: the user name, empty for all
    QLabel* LblKind = nullptr;
    QComboBox* CmbKind = nullptr; // entry data: the AuditKind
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

    // The entries that the controls describe.
    AuditFilter Filter() const;

    // Asks where to save the CSV file, offering a name; empty cancels.
    // A file dialog; tests replace it.
    std::function<QString(const QString& suggested)> AskCsvPath;

private:
    void DTPDay_Change();
    bool CheckSpan();
    void CmdPrint_Click();
    void CmdCsv_Click();
};

// The Reports menu's Audit Trail entry: the dialog, modal over the main
// window, for ADMIN; on SQLite it says that no trail is kept there.
void ShowAudit();

} // namespace tiravo
