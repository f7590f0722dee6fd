#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <functional>

class QDateEdit;
class QLabel;
class QPushButton;

namespace tiravo {

// The reports screen: the range of show dates of the report that ReportKind
// names, printed through the main window's report control or saved as CSV.
class FrmReport : public QWidget
{
    Q_OBJECT
public:
    explicit FrmReport(QWidget* parent = nullptr);

    // The clock the screen reads ("now"); tests set their own, and an empty
    // one brings the computer's clock back.
    static void SetClock(std::function<QDateTime()> clock);
    static QDateTime Now();

    QLabel* LblFrom = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QLabel* LblTo = nullptr;
    QDateEdit* DTPTo = nullptr;
    QPushButton* CmdPrint = nullptr;
    QPushButton* CmdCsv = nullptr;
    QPushButton* CmdExit = nullptr;
    // Where the last print went, when it went to a PDF file.
    QLabel* LblPrinted = nullptr;
    // Beside the dates when the report named uses none (the General Report).
    QLabel* LblAllDates = nullptr;

    // Shows whether the dates apply to the report that ReportKind names,
    // and names it in the title.
    void ShowKind();
    // The report a ReportKind names, as its prints title it.
    static QString ReportName(const QString& kind);

    // Asks where to save the CSV file, offering a name; empty cancels.
    // A file dialog; tests replace it.
    std::function<QString(const QString& suggested)> AskCsvPath;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CmdPrint_Click();
    void CmdCsv_Click();

    bool centred_ = false;
};

// A Reports menu entry: names the report and shows the reports screen (or
// brings it forward, keeping its dates).
void ShowReports(const QString& kind);

} // namespace tiravo
