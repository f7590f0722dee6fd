#pragma once

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <utility>

class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QPushButton;

namespace tiravo {

class ReportControl;

// What the Cashier Shift and the Audit Trail dialogs share: their own choices,
// then a span of time that a day sets to the whole day, and Print, Save as
// CSV and Exit, and below them where a print to a PDF file went. Enter prints,
// Esc closes.
class SpanDialog : public QDialog
{
    Q_OBJECT
public:
    // The clock the dialogs read ("now"); tests set their own, and an empty
    // one brings the computer's clock back.
    static void SetClock(std::function<QDateTime()> clock);
    static QDateTime Now();

    // A choice of "all" (entry data empty) and every user by name.
    static QComboBox* UserChoice(const QString& accessibleName, const QString& all);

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

    // Asks where to save the CSV file, offering a name; empty cancels.
    // A file dialog; tests replace it.
    std::function<QString(const QString& suggested)> AskCsvPath;

protected:
    struct Texts
    {
        QString toTip;   // the span ends before its end
        QString csvTip;  // what the CSV file holds
        QString refusal; // the span does not end after it begins
    };
    // choices: the dialog's own rows above the span, in tab order.
    SpanDialog(QWidget* parent, const QList<std::pair<QLabel*, QWidget*>>& choices,
               const Texts& texts);

    // The span of the pickers, to the minute.
    QDateTime from() const;
    QDateTime to() const;
    // Shows what Save as CSV did: saved, or why the file could not be written.
    static void ShowSaved(bool written, const QString& path, const QString& error,
                          const QString& saved);

    // What Print prints and what Save as CSV offers and writes, once the
    // span is checked.
    virtual void print(ReportControl& printer) = 0;
    virtual QString suggestedCsvPath() const = 0;
    virtual void saveCsv(const QString& path) = 0;

private:
    void DTPDay_Change();
    // False, having said so, when the span does not end after it begins.
    bool CheckSpan();
    void CmdPrint_Click();
    void CmdCsv_Click();

    QString refusal_;
};

} // namespace tiravo
