#pragma once

#include "core/reports/ReportData.h"
#include "core/reports/ReportTemplate.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace tiravo {

// A cashier's shift: a span of sale and cancellation times, not of show
// dates, so that a ticket sold in advance belongs to the day it was sold.
struct ShiftFilter
{
    QDateTime from;  // the first moment of the shift
    QDateTime to;    // the shift ends just before this moment
    QString cashier; // the user who sold and cancelled; empty for every cashier
};

// The tickets of a shift.
struct ShiftTickets
{
    bool ok = false;                   // false when a query failed (error says why)
    QList<ReportTicket> sales;         // sold in the shift, by sale time
    QList<ReportTicket> cancellations; // cancelled in the shift, by cancellation time
    // The cashier's tickets without a sale time (written by the telephone
    // program, or sold before the program kept sale times) whose show date is
    // a day of the shift, by show date; they count in no total of the shift.
    QList<ReportTicket> unstamped;
    DbError error;
};

ShiftTickets LoadShiftTickets(const ShiftFilter& filter);

// Whether the cancellation of the ticket gave its money back: a
// complimentary ticket was never paid for.
bool IsRefund(const ReportTicket& cancelled);

struct NamedSums
{
    QString name;
    TicketSums sums;
};

// One cashier's money of one way of payment: the sales the cashier made
// and the refunds the cashier gave, which go back the way the ticket was
// paid.
struct PaymentSums
{
    QString cashier;
    QString payment; // "CASH", "CARD", "OTHER"
    TicketSums sales;
    TicketSums refunds;
    double net() const { return sales.total - refunds.total; }
};

struct ShiftTotals
{
    TicketSums sales;
    TicketSums cancellations;
    TicketSums refunds; // the cancellations that gave money back
    TicketSums unstamped;
    QList<NamedSums> salesByStatus;         // by the status the tickets have now
    QList<NamedSums> cancellationsByStatus; // by the status they had before
    QList<NamedSums> salesByClass;          // "hall class", in name order
    QList<NamedSums> cancellationsByClass;
    // By cashier, then cash, card and other; only the ways that moved money.
    QList<PaymentSums> byPayment;
    double net = 0;  // sales less refunds, every way of payment
    double cash = 0; // what the cash drawers gained: cash sales less cash refunds
};

ShiftTotals TotalShift(const ShiftTickets& tickets);

// The heading's texts: "07/03/2003 14:00 to 07/03/2003 22:00"; the cashier,
// or "All cashiers".
QString ShiftRange(const ShiftFilter& filter);
QString ShiftCashier(const ShiftFilter& filter);

// Fills a template (shift.rpt) with the shift: its row bands run over the
// sections (sales, cancellations, then the tickets without a sale time by
// show date). The values are told in ReportTemplate.h.
RenderedReport RenderShiftReport(const ReportTemplate& report, const ShiftFilter& filter,
                                 const ShiftTickets& tickets, const ReportContext& context);

// Writes the tickets of the shift as CSV, as WriteTicketsCsv does, one row
// per ticket and section.
bool WriteShiftCsv(const ShiftTickets& tickets, const QString& path, QString* error);

} // namespace tiravo
