#pragma once

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QPushButton;

namespace tiravo {

// What the Cashier Shift and the Audit Trail dialogs share: their own choices,
// then a span of time that a day sets to the whole day, and Print, Save as
// CSV and Exit. Enter prints, Esc closes.
class SpanDialog : public QDialog
{
    Q_OBJECT
public:
    // The clock the dialogs read ("now"); tests set their own, and an empty
    // one brings the computer's clock back.
    static void SetClock(std::function<QDateTime()> clock);
    static QDateTime Now();
    // The names of the users, in order, to choose from.
    static QStringList UserNames();

    QLabel* LblDay = nullptr;
    QDateEdit* DTPDay = nullptr; // sets the span to the whole day
    QLabel* LblFrom = nullptr;
    QDateTimeEdit* DTPFrom = nullptr;
    QLabel* LblTo = nullptr;
    QDateTimeEdit* DTPTo = nullptr; // the end, not included
    QPushButton* CmdPrint = nullptr;
    QPushButton* CmdCsv = nullptr;
    QPushButton* CmdExit = nullptr;

    // Asks where to save the CSV file, offering a name; empty cancels.
    // A file dialog; tests replace it.
    std::function<QString(const QString& suggested)> AskCsvPath;

protected:
    // choices: the dialog's own rows above the span, in tab order; toTip
    // says that the span ends before its end, csvTip what the CSV file holds.
    SpanDialog(QWidget* parent, const QList<std::pair<QLabel*, QWidget*>>& choices,
               const QString& toTip, const QString& csvTip);

    // The span of the pickers, to the minute.
    QDateTime from() const;
    QDateTime to() const;
    // False, having said refusal, when the span does not end after it begins.
    bool CheckSpan(const QString& refusal);
    // Shows what Save as CSV did: saved, or why the file could not be written.
    static void ShowSaved(bool written, const QString& path, const QString& error,
                          const QString& saved);

    virtual void CmdPrint_Click() = 0;
    virtual void CmdCsv_Click() = 0;

private:
    void DTPDay_Change();
};

} // namespace tiravo
