#pragma once

#include "core/reports/ShiftReport.h"
#include "ui/reports/SpanDialog.h"

class QComboBox;

namespace tiravo {

// The Cashier Shift dialog: the span of a shift and its cashier, printed
// through the host's report control or saved as CSV. The cashier is the user
// logged in; ADMIN may choose any cashier or all of them.
class FrmShift : public SpanDialog
{
    Q_OBJECT
public:
    explicit FrmShift(QWidget* parent = nullptr);

    QComboBox* CmbCashier = nullptr; // entry data: the user name, empty for all

    // The shift that the controls describe.
    ShiftFilter Shift() const;

private:
    FrmShift(QWidget* parent, QComboBox* cashier);
    void print(ReportControl& printer) override;
    QString suggestedCsvPath() const override;
    void saveCsv(const QString& path) override;
};

} // namespace tiravo
