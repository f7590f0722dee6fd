#pragma once

#include "core/reports/ReportData.h"

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <functional>

class QDateEdit;
class QLabel;
class QPushButton;

namespace tiravo {

// The reports screen: the range of show dates of the report chosen in the
// Reports menu, printed through the host's report control or saved as CSV.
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

    // The report that Print and Save as CSV take from now on; shows whether
    // the dates apply to it and names it in the title.
    void ShowKind(BookingReport kind);
    BookingReport kind() const { return kind_; }
    // A report's name, as its prints title it.
    static QString ReportName(BookingReport kind);

    // Asks where to save the CSV file, offering a name; empty cancels.
    // A file dialog; tests replace it.
    std::function<QString(const QString& suggested)> AskCsvPath;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CmdPrint_Click();
    void CmdCsv_Click();

    BookingReport kind_ = BookingReport::General;
    bool centred_ = false;
};

} // namespace tiravo
