#pragma once

#include <QDate>
#include <QDateTime>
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
    QString payment;         // how it was paid: "CASH", "CARD" or "OTHER"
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

// Hears how far a long report has come, done of total steps, from time to
// time (a few hundred times at most); answers false to stop the work, which
// then returns without a result. Reading the tickets counts one step per
// ticket and per seat; laying them out (RenderReport) one per ticket.
using ReportProgress = std::function<bool(qint64 done, qint64 total)>;

// Money as the reports show it: two decimals.
inline QString FormatMoney(double value)
{
    return QString::number(value, 'f', 2);
}

// The text a ticket's QR code holds, for a check at the door:
// TIRAVO;TICKET=57;DATE=2003-03-07;HALL=1;SHOW=4;SEATS=A7 A8.
inline QString TicketCode(const ReportTicket& ticket)
{
    return QStringLiteral("TIRAVO;TICKET=%1;DATE=%2;HALL=%3;SHOW=%4;SEATS=%5")
        .arg(ticket.ticketNo)
        .arg(ticket.showDate.toString(Qt::ISODate))
        .arg(ticket.hallId)
        .arg(ticket.showId)
        .arg(ticket.seatList.join(QLatin1Char(' ')));
}

} // namespace tiravo
