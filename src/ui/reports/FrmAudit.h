#pragma once

#include "core/reports/AuditReport.h"
#include "ui/reports/SpanDialog.h"

class QComboBox;

namespace tiravo {

// The Audit Trail dialog, for ADMIN: a span of the server's time, a user or
// all, and which entries (all, the cancellations, or the changes of users and
// passwords), printed through the host's report control or saved as CSV.
class FrmAudit : public SpanDialog
{
    Q_OBJECT
public:
    explicit FrmAudit(QWidget* parent = nullptr);

    QComboBox* CmbUser = nullptr; // entry data: the user name, empty for all
    QComboBox* CmbKind = nullptr; // entry data: the AuditKind

    // The entries that the controls describe.
    AuditFilter Filter() const;

private:
    FrmAudit(QWidget* parent, QComboBox* user, QComboBox* kind);
    void print(ReportControl& printer) override;
    QString suggestedCsvPath() const override;
    void saveCsv(const QString& path) override;
};

// The Reports menu's Audit Trail entry: the dialog, modal over parent, for
// ADMIN; on SQLite it says that no trail is kept there.
void ShowAudit(QWidget* parent);

} // namespace tiravo
