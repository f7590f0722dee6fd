#pragma once

#include "core/db/Sql.h"
#include "core/reports/ReportFormula.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tiravo {

// One ticket as the reports and the ticket print show it.
struct ReportTicket
{
    qint64 ticketNo = 0;
    QDate showDate;
    int showId = 0;
    QString showName;
    QString start; // the show's start time, H:MM; empty when the run has no such show
    int hallId = 0;
    QString hall;
    int movId = 0;
    QString movie;
    int classId = 0;
    QString className;
    int seats = 0;
    double amount = 0;
    double tax = 0;
    double surcharge = 0;
    double total = 0;
    QString status;
    QString cashier;
    QStringList seatList; // "A7", "A8", ... in the order they were booked
    // Written for the tickets of the counters; empty for other writers' rows
    // and for the rows of before the shift report.
    QDateTime soldAt;
    QDateTime cancelledAt;
    QString cancelledBy;
    QString cancelledStatus; // the status before the cancellation
};

// The count, seats and money of a set of tickets.
struct TicketSums
{
    int count = 0;
    qint64 seats = 0;
    double amount = 0;
    double tax = 0;
    double surcharge = 0;
    double total = 0;

    void add(const ReportTicket& t)
    {
        ++count;
        seats += t.seats;
        amount += t.amount;
        tax += t.tax;
        surcharge += t.surcharge;
        total += t.total;
    }
};

// A cancelled ticket stays in the reports but counts in no total of sales.
inline bool IsCancelled(const ReportTicket& ticket)
{
    return ticket.status == QLatin1String("CANCEL");
}

struct ReportTickets
{
    bool ok = false;        // false when a query failed (error says why) or it was stopped
    bool cancelled = false; // stopped by the progress
    QList<ReportTicket> tickets;
    DbError error; // why not ok
};

// Hears how far a long report has come, done of total steps, from time to
// time (a few hundred times at most); answers false to stop the work, which
// then returns without a result. Reading the tickets counts one step per
// ticket and per seat; laying them out (RenderReport) one per ticket.
using ReportProgress = std::function<bool(qint64 done, qint64 total)>;

// The tickets that the filter selects, by show date and ticket number, with
// the names of their hall, movie and class and their seats.
ReportTickets LoadReportTickets(const ReportFilter& filter, const ReportProgress& progress = {});

// The same for a condition of core's own on bookinghdr (alias h, with the
// placeholders of OpenRecordset and every value bound), in the order of
// orderBy (columns of h). No text of a user may go into either.
ReportTickets LoadTicketsWhere(const QString& condition, const QVariantList& values,
                               const QString& orderBy, const ReportProgress& progress = {});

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

// Money as the reports show it: two decimals.
QString FormatMoney(double value);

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
