#pragma once

#include "core/db/Sql.h"
#include "core/reports/ReportTicket.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace tiravo {

// Which rows of bookinghdr a print or a CSV file takes. Every value is
// bound; an empty part selects every ticket.
struct ReportFilter
{
    QString status;      // one booking status; empty for every status
    QDate from;          // the first show date; invalid for no first
    QDate to;            // the last show date, included; invalid for no last
    qint64 ticketNo = 0; // one ticket; 0 for any

    bool isEmpty() const;
    // The condition for a where clause, the columns qualified by alias ("h"),
    // with the placeholders of OpenRecordset; "1=1" when the filter is empty.
    QString sql(const QString& alias) const;
    // The values for the placeholders of sql(), in order.
    QVariantList values() const;
};

// The booking reports of the Reports menu.
enum class BookingReport { General, Window, Tele, Compliment, Cancel };

// A booking report over a range of show dates, both ends included; the
// General Report takes every show date and ignores the range.
struct ReportRequest
{
    BookingReport kind = BookingReport::General;
    QDate from;
    QDate to;
};

// The tickets that a report selects: the status of its kind ("ONLINE" for the
// window report) within its dates; every ticket for the General Report.
ReportFilter FilterOf(const ReportRequest& request);
// The one ticket of a ticket print.
ReportFilter TicketFilter(qint64 ticketNo);
// The template file of a report: "general.rpt", "cancel.rpt" for Cancel.
QString TemplateOf(BookingReport kind);
// A report's name in file names: "general", "window", "tele", "compliment",
// "cancel".
QString FileNameOf(BookingReport kind);
// Whether the report takes the dates of its request.
inline bool UsesDates(BookingReport kind)
{
    return kind != BookingReport::General;
}

struct ReportTickets
{
    bool ok = false;        // false when a query failed (error says why) or it was stopped
    bool cancelled = false; // stopped by the progress
    QList<ReportTicket> tickets;
    DbError error; // why not ok
};

// The tickets that the filter selects, by show date and ticket number, with
// the names of their hall, movie and class and their seats.
ReportTickets LoadReportTickets(const ReportFilter& filter, const ReportProgress& progress = {});

// The same for a condition of core's own on bookinghdr (alias h, with the
// placeholders of OpenRecordset and every value bound), in the order of
// orderBy (columns of h). No text of a user may go into either.
ReportTickets LoadTicketsWhere(const QString& condition, const QVariantList& values,
                               const QString& orderBy, const ReportProgress& progress = {});

struct ReportContext;
struct RenderedReport;
class ReportTemplate;

// Fills the template with the tickets that the filter selected; progress
// hears of each ticket (two steps each) and may stop the work (cancelled).
RenderedReport RenderReport(const ReportTemplate& report, const ReportFilter& filter,
                            const QList<ReportTicket>& tickets, const ReportContext& context,
                            const ReportProgress& progress = {});

// The heading of a report: "Window Booking" and so on after the status that
// the filter selects, "General Report" when it selects none, "Ticket 57" for
// one ticket.
QString ReportTitle(const ReportFilter& filter);
// The show dates that the filter selects, as the heading shows them:
// "07/03/2003 to 14/03/2003", "07/03/2003", "All show dates".
QString ReportRange(const ReportFilter& filter);

// The theatre's name for tickets and report headings: the setting
// ticket/theatre of the program's settings file, "TIRAVO MULTIPLEX" when unset.
QString TheatreName();

// Writes the tickets as CSV (UTF-8 with a byte-order mark so that spreadsheet
// programs read it as such, comma-separated, a header row, one row per
// ticket). A cell that a spreadsheet would take for a formula (beginning
// with =, +, -, @, a tab or a carriage return) gets a leading apostrophe.
// False with a reason when the file cannot be written.
bool WriteTicketsCsv(const QList<ReportTicket>& tickets, const QString& path, QString* error);

// The same for any rows: a header row, then one line per row, cells guarded
// and quoted as above.
bool WriteCsv(const QStringList& header, const QList<QStringList>& rows, const QString& path,
              QString* error);

} // namespace tiravo
