/*
 * Implements the Audit Trail dialog on top of SpanDialog, which supplies the span controls. This
 * file adds a user choice and an entry-kind choice. Filter combines the span with the two choices,
 * and printing, the suggested CSV name and the CSV export all read it. ShowAudit opens the dialog
 * only for an admin on a PostgreSQL server.
 */
#include "ui/reports/FrmAudit.h"

#include "core/db/Dialect.h"
#include "core/program/Dates.h"
#include "core/program/Locations.h"
#include "core/program/Messages.h"
#include "core/sessions/Session.h"
#include "core/sessions/Sessions.h"
#include "ui/reports/ReportControl.h"
#include "ui/widgets/FormHelpers.h"

#include <QComboBox>
#include <QLabel>

namespace tiravo {

namespace {

QComboBox* kindChoice()
{
    auto* choice = new QComboBox;
    choice->setAccessibleName(FrmAudit::tr("Entries"));
    // Each item's data is the AuditKind as an int, which Filter casts back.
    for (const AuditKind kind : {AuditKind::All, AuditKind::Cancellations, AuditKind::UserChanges})
        choice->addItem(AuditKindCaption(kind), int(kind));
    return choice;
}

} // namespace

// The two choices are built before the base, so they can be handed to SpanDialog's rows.
FrmAudit::FrmAudit(QWidget* parent)
    : FrmAudit(parent, UserChoice(tr("User"), tr("All users")), kindChoice())
{}

FrmAudit::FrmAudit(QWidget* parent, QComboBox* user, QComboBox* kind)
    : SpanDialog(parent, {{new QLabel(tr("&User")), user}, {new QLabel(tr("&Show")), kind}},
                 {tr("The span ends just before this time"),
                  tr("Save the entries as a CSV file for a spreadsheet"),
                  tr("The span must end after it begins.")}),
      CmbUser(user), CmbKind(kind)
{
    setWindowTitle(tr("Tiravo - Audit Trail"));
    CmbUser->setFocus();
}

AuditFilter FrmAudit::Filter() const
{
    // The user data is an empty string when all users are chosen.
    return {from(), to(), CmbUser->currentData().toString(),
            AuditKind(CmbKind->currentData().toInt())};
}

void FrmAudit::print(ReportControl& printer)
{
    printer.PrintAudit(Filter());
}

QString FrmAudit::suggestedCsvPath() const
{
    const AuditFilter filter = Filter();
    // The name is built from "audit", the chosen user and the span's start.
    return SuggestedCsvPath(QStringLiteral("audit"), filter.user, filter.from);
}

void FrmAudit::saveCsv(const QString& path)
{
    // On a failed read only the database error is shown, and no file is written.
    const AuditEntries data = LoadAuditTrail(Filter());
    if (!data.ok)
        return ShowDbError(data.error);
    QString error;
    const bool written = WriteAuditCsv(data, path, &error);
    // Chooses the singular text for exactly one entry.
    ShowSaved(written, path, error,
              data.entries.size() == 1
                  ? tr("1 entry saved in %1").arg(path)
                  : tr("%1 entries saved in %2").arg(data.entries.size()).arg(path));
}

void ShowAudit(QWidget* parent)
{
    // Non-admins get nothing, not even a message.
    if (!CurrentSession().isAdmin())
        return;
    // On any other dialect it explains and returns without opening the dialog.
    if (!SqlDialect().isPostgres()) {
        MsgBox(FrmAudit::tr("The audit trail is kept by a PostgreSQL server only. A SQLite "
                            "database file is protected by nothing but its permissions."),
               AppTitle, MsgIcon::Information);
        return;
    }
    FrmAudit dialog(parent);
    dialog.exec();
}

} // namespace tiravo
