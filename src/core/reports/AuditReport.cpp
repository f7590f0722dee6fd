/*
 * Reads the server's audit trail for a filter and turns its entries into text: one-line details, a
 * CSV file and a report grouped by day. LoadAuditTrail calls a server function and fills
 * AuditEntries. Those entries then feed AuditDetails, WriteAuditCsv and RenderAuditReport. The
 * details are read from the JSON images of each row before and after the change. Kind names are
 * written once and serve both untranslated on paper and translated in the dialog.
 */
#include "core/reports/AuditReport.h"

#include "core/db/Dialect.h"
#include "core/db/Sql.h"
#include "core/program/Dates.h"
#include "core/reports/ReportBands.h"
#include "core/reports/ReportData.h"
#include "core/reports/ReportTemplate.h"
#include "core/sessions/Session.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

namespace tiravo {

namespace {

// This file's texts, translated under the context AuditReport.
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(AuditReport)
};

QString whenText(const QDateTime& time)
{
    // An invalid time gives empty text, so an open end of the range prints as nothing.
    return time.isValid() ? FormatDate(time.date()) + time.toString(QStringLiteral(" HH:mm"))
                          : QString();
}

QJsonObject objectOf(const QString& json)
{
    // Text that is not a JSON object yields an empty object, which the callers treat as no row.
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

QString text(const QJsonObject& row, const char* field)
{
    const QJsonValue value = row.value(QLatin1String(field));
    // Numbers come back in their shortest form, 3 rather than 3.0; a value that is neither a
    // number nor a string gives empty text.
    if (value.isDouble())
        return QString::number(value.toDouble());
    return value.toString();
}

QString showOf(const QJsonObject& row)
{
    QString date = text(row, "showdt");
    // The show's date is reformatted only when it reads as an ISO date; any other text is shown as
    // it came.
    const QDate day = QDate::fromString(date, Qt::ISODate);
    if (day.isValid())
        date = FormatDate(day);
    return QStringLiteral("hall %1, %2 %3").arg(text(row, "hallid"), date, text(row, "showname"));
}

} // namespace

AuditEntries LoadAuditTrail(const AuditFilter& filter)
{
    AuditEntries out;
    // On any database but PostgreSQL the result is empty but successful, and kept tells the caller
    // that no trail exists.
    if (!SqlDialect().isPostgres()) {
        out.ok = true;
        out.kept = false;
        return out;
    }
    const LongStatements reading; // a year's trail takes longer than a map query may
    // This array is indexed by the AuditKind value, so its order must match the enum: All,
    // Cancellations, UserChanges.
    static const char* const kinds[] = {"ALL", "CANCELLATIONS", "USERS"};
    // These are the column indexes of the function's result, in the order the rows are read below.
    enum { Id, At, User, Role, Client, Action, Table, Key, Old, New };
    const Recordset rs = CallServer(
        QStringLiteral("select * from tiravo_audit_trail($1, $2, $3, $4, $5)"),
        {SessionToken(), Dialect::timestampValue(filter.from), Dialect::timestampValue(filter.to),
         filter.user, QString::fromLatin1(kinds[int(filter.kind)])});
    if (!rs.ok()) {
        out.error = rs.error();
        // ok stays false, so the caller sees the error rather than an empty trail.
        return out;
    }
    out.entries.reserve(rs.RecordCount());
    for (int row = 0; row < rs.RecordCount(); ++row) {
        auto field = [&](int column) {
            return rs.rowValue(row, column).toString();
        };
        out.entries.append({rs.rowValue(row, Id).toLongLong(),
                            Dialect::readTimestamp(rs.rowValue(row, At)), field(User), field(Role),
                            field(Client), field(Action), field(Table), field(Key), field(Old),
                            field(New)});
    }
    out.ok = true;
    return out;
}

QString AuditDetails(const AuditEntry& entry)
{
    const QJsonObject before = objectOf(entry.oldValue);
    const QJsonObject after = objectOf(entry.newValue);
    // A deleted row has only a before image, so the row described falls back to it.
    const QJsonObject& row = after.isEmpty() ? before : after;
    if (entry.table == QLatin1String("bookinghdr")) {
        QString line = QStringLiteral("Ticket %1, %2, %3 seat(s), %4, sold by %5")
                           .arg(entry.key, showOf(row), text(row, "noofseats"),
                                FormatMoney(row.value(QLatin1String("total")).toDouble()),
                                text(row, "bookedby"));
        // A changed status is reported with its old value; a new ticket has no before image and
        // adds nothing here.
        if (!before.isEmpty() && text(before, "status") != text(after, "status"))
            line += QStringLiteral(", was %1").arg(text(before, "status"));
        return line;
    }
    if (entry.table == QLatin1String("telebookhdr"))
        return QStringLiteral("Reservation %1, %2").arg(entry.key, showOf(row));
    if (entry.table == QLatin1String("admin")) {
        // Ending every session is logged under the key ALL, which names no single user.
        if (entry.action == QLatin1String("SESSION TERMINATED") &&
            entry.key == QLatin1String("ALL"))
            return QStringLiteral("Every user's session");
        QString line = QStringLiteral("User %1").arg(entry.key);
        const QString name = text(row, "user");
        if (!name.isEmpty())
            line += QStringLiteral(" (%1)").arg(name);
        // A renamed user is reported only when both images exist and the name differs.
        if (!before.isEmpty() && !after.isEmpty() && text(before, "user") != name)
            line += QStringLiteral(", was %1").arg(text(before, "user"));
        if (!text(after, "host").isEmpty())
            line += QStringLiteral(", at %1").arg(text(after, "host"));
        return line;
    }
    if (row.isEmpty())
        return {};
    // A master record: its id and name, whatever the table calls them.
    for (const char* name : {"hallname", "class", "name", "showname"}) {
        if (row.contains(QLatin1String(name)))
            return QStringLiteral("%1 %2").arg(entry.table, text(row, name));
    }
    // A row with none of these fields is described by its table alone.
    return entry.table;
}

QString AuditRange(const AuditFilter& filter)
{
    return whenText(filter.from) + QStringLiteral(" to ") + whenText(filter.to);
}

QString AuditUser(const AuditFilter& filter)
{
    return filter.user.isEmpty() ? QStringLiteral("All users") : filter.user;
}

namespace {

// The kinds' names: English on paper, like the rest of the printed report;
// translated in the dialog.
const char* kindText(AuditKind kind)
{
    // All, and any value outside the listed cases, leave the switch and get All entries.
    switch (kind) {
    case AuditKind::Cancellations:
        return QT_TRANSLATE_NOOP("AuditReport", "Cancellations");
    case AuditKind::UserChanges:
        return QT_TRANSLATE_NOOP("AuditReport", "Password or user changes");
    case AuditKind::All:
        break;
    }
    return QT_TRANSLATE_NOOP("AuditReport", "All entries");
}

} // namespace

QString AuditKindName(AuditKind kind)
{
    return QString::fromLatin1(kindText(kind));
}

QString AuditKindCaption(AuditKind kind)
{
    // The text is looked up under the AuditReport context, the same context that the
    // QT_TRANSLATE_NOOP marks use.
    return Tr::tr(kindText(kind));
}

bool WriteAuditCsv(const AuditEntries& entries, const QString& path, QString* error)
{
    QList<QStringList> rows;
    rows.reserve(entries.entries.size());
    for (const AuditEntry& e : entries.entries) {
        // Each row holds eleven values in the order of the header below. Here the time keeps its
        // seconds, unlike the report's range.
        rows.append({QString::number(e.entryId),
                     e.at.isValid()
                         ? FormatDate(e.at.date()) + e.at.toString(QStringLiteral(" HH:mm:ss"))
                         : QString(),
                     e.user, e.role, e.client, e.action, AuditDetails(e), e.table, e.key,
                     e.oldValue, e.newValue});
    }
    return WriteCsv({QStringLiteral("Entry"), QStringLiteral("At"), QStringLiteral("User"),
                     QStringLiteral("Server Role"), QStringLiteral("Client Address"),
                     QStringLiteral("Action"), QStringLiteral("Details"), QStringLiteral("Table"),
                     QStringLiteral("Key"), QStringLiteral("Before"), QStringLiteral("After")},
                    rows, path, error);
}

RenderedReport RenderAuditReport(const ReportTemplate& report, const AuditFilter& filter,
                                 const AuditEntries& entries, const ReportContext& context)
{
    using namespace bands;
    RenderedReport out = startReport(report, QStringLiteral("Audit Trail: ") + AuditUser(filter),
                                     int(entries.entries.size()), context);

    mstch::data root = headingData(out, context);
    put(root, "auditeduser", mstch::data(utf8(AuditUser(filter))));
    put(root, "kind", mstch::data(utf8(AuditKindName(filter.kind))));
    put(root, "range", mstch::data(utf8(AuditRange(filter))));

    // One group per day of the server's clock; each entry is a "ticket" of
    // the row bands.
    const QList<AuditEntry>& list = entries.entries;
    mstch::data days(mstch::data::type::list);
    qsizetype groups = 0;
    // The entries come ordered by time, so each day's entries sit together. The inner loop takes
    // entries while the date stays the same, and each outer step counts one group. Entries on days
    // A, A and B make two groups, one of two entries and one of one.
    for (qsizetype first = 0; first < list.size(); ++groups) {
        const QDate day = list.at(first).at.date();
        qsizetype last = first;
        mstch::data rows(mstch::data::type::list);
        while (last < list.size() && list.at(last).at.date() == day) {
            const AuditEntry& e = list.at(last);
            mstch::data d;
            put(d, "at", mstch::data(utf8(e.at.toString(QStringLiteral("HH:mm:ss")))));
            put(d, "who", mstch::data(utf8(e.user)));
            put(d, "role", mstch::data(utf8(e.role)));
            put(d, "client", mstch::data(utf8(e.client)));
            put(d, "action", mstch::data(utf8(e.action)));
            put(d, "details", mstch::data(utf8(AuditDetails(e))));
            append(rows, std::move(d));
            ++last;
        }
        mstch::data d;
        put(d, "date", mstch::data(utf8(FormatDate(day))));
        put(d, "weekday", mstch::data(weekday(day)));
        put(d, "count", mstch::data(std::to_string(last - first)));
        put(d, "tickets", std::move(rows));
        append(days, std::move(d));
        first = last;
    }
    put(root, "days", std::move(days));
    // With 3 entries over 2 days, the count passed here is 3 + 2 × 2 + 1 = 8.
    renderBands(*report.compiled, root, "days", out.ticketCount == 0,
                out.ticketCount + 2 * groups + 1, out);
    return out;
}

} // namespace tiravo
