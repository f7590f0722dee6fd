#pragma once

#include "core/db/Sql.h"
#include "core/reports/ReportTemplate.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace tiravo {

// What the Audit Trail lists: a span of the server's time, one user or all,
// and which entries.
enum class AuditKind {
    All,
    Cancellations, // of tickets and of telephone reservations
    UserChanges,   // users added or changed, passwords changed, sessions ended
};

struct AuditFilter
{
    QDateTime from; // the first moment
    QDateTime to;   // the span ends just before this moment
    QString user;   // the user behind the entries; empty for every user
    AuditKind kind = AuditKind::All;
};

// One entry as the server wrote it: when (server time), who (the user of the
// session, and the server role that wrote), from where, what, and the row
// before and after as JSON text.
struct AuditEntry
{
    qint64 entryId = 0;
    QDateTime at;
    QString user;
    QString role;
    QString client;
    QString action;
    QString table;
    QString key;
    QString oldValue;
    QString newValue;
};

struct AuditEntries
{
    bool ok = false;
    // False on SQLite, which keeps no trail: a file has no users of its own.
    bool kept = true;
    QList<AuditEntry> entries; // by time
    DbError error;
};

// The entries of the filter, read through the owner's function with ADMIN's
// session; any other user's is refused by the server.
AuditEntries LoadAuditTrail(const AuditFilter& filter);

// One line on what the entry changed: the ticket, reservation, user or
// master record, with the values that matter.
QString AuditDetails(const AuditEntry& entry);

// The heading's texts: "13/12/2026 00:00 to 14/12/2026 00:00"; the user, or
// "All users"; the kind, as the dialog names it in English.
QString AuditRange(const AuditFilter& filter);
QString AuditUser(const AuditFilter& filter);
QString AuditKindName(AuditKind kind);
// The kind as the dialog shows it, in the program's language.
QString AuditKindCaption(AuditKind kind);

// Fills a template (audit.rpt) with the entries, grouped by day. The values
// are told in ReportTemplate.h.
RenderedReport RenderAuditReport(const ReportTemplate& report, const AuditFilter& filter,
                                 const AuditEntries& entries, const ReportContext& context);

// Writes the entries as CSV, the old and new rows in full.
bool WriteAuditCsv(const AuditEntries& entries, const QString& path, QString* error);

} // namespace tiravo
