/*
 * Gathers one cashier shift's tickets and turns them into totals, a CSV file and a rendered
 * report. LoadShiftTickets reads three lists over the filter's span: tickets sold in it, tickets
 * cancelled in it, and tickets with no sale time whose show date falls in it. TotalShift sums
 * these lists by status, by class and by cashier and way of payment. WriteShiftCsv writes the
 * loaded lists as they are, while RenderShiftReport calls TotalShift itself and builds the
 * template's values, with one row-band section for sales, one for cancellations and one per show
 * date of the unstamped tickets.
 */
#include "core/reports/ShiftReport.h"

#include "core/db/Dialect.h"
#include "core/db/Payment.h"
#include "core/db/Sql.h"
#include "core/program/Dates.h"
#include "core/reports/ReportBands.h"

#include <QMap>

namespace tiravo {

namespace {

// Date and minutes of a time; an invalid time gives an empty text, so a span with no end reads "…
// to ".
QString whenText(const QDateTime& time)
{
    if (!time.isValid())
        return {};
    return FormatDate(time.date()) + time.toString(QStringLiteral(" HH:mm"));
}

// A QMap iterates in key order, so the list comes out sorted by name.
QList<NamedSums> named(const QMap<QString, TicketSums>& sums)
{
    QList<NamedSums> out;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        out.append({it.key(), it.value()});
    return out;
}

// The class name, or "CLASS 3" for class id 3 when it has none, prefixed by the hall when there is
// one, e.g. "Hall 1 Gold".
QString classOf(const ReportTicket& t)
{
    const QString name =
        t.className.isEmpty() ? QStringLiteral("CLASS %1").arg(t.classId) : t.className;
    return t.hall.isEmpty() ? name : t.hall + QLatin1Char(' ') + name;
}

} // namespace

ShiftTickets LoadShiftTickets(const ShiftFilter& filter)
{
    const LongStatements reading; // a long span on a big database
    ShiftTickets out;
    const QVariant from = Dialect::timestampValue(filter.from);
    const QVariant to = Dialect::timestampValue(filter.to);
    // The conditions are fixed texts; the span and the cashier are bound.
    auto load = [&](QString condition, QVariantList values, const QString& cashierColumn,
                    const QString& order, QList<ReportTicket>& into) {
        // With a cashier set, sales match the seller and cancellations match whoever cancelled, as
        // named by cashierColumn.
        if (!filter.cashier.isEmpty()) {
            condition += QStringLiteral(" and h.") + cashierColumn + QStringLiteral("='?'");
            values.append(filter.cashier);
        }
        ReportTickets loaded = LoadTicketsWhere(condition, values, order);
        into = std::move(loaded.tickets);
        // Each load overwrites the error, but the && chain below stops at the first failure, so a
        // failed load's reason is the one kept.
        out.error = loaded.error;
        return loaded.ok;
    };
    // The span is from inclusive and to exclusive; the unstamped list takes show dates up to the
    // date of the second before to, so to = 2003-03-08 00:00 gives a last show date of 2003-03-07.
    // Its order by show date is what lets RenderShiftReport group it by date.
    out.ok = load(QStringLiteral("h.soldat>=? and h.soldat<?"), {from, to},
                  QStringLiteral("bookedby"), QStringLiteral("h.soldat,h.ticketno"), out.sales) &&
             load(QStringLiteral("h.cancelledat>=? and h.cancelledat<?"), {from, to},
                  QStringLiteral("cancelledby"), QStringLiteral("h.cancelledat,h.ticketno"),
                  out.cancellations) &&
             // Found through the show dates: without its statistics SQLite
             // would walk the index of the sale times, where every ticket of
             // other writers ever sold sits at NULL.
             load(QStringLiteral("coalesce(h.soldat,null) is null and h.showdt>=#?# and "
                                 "h.showdt<=#?#"),
                  {filter.from.date(), filter.to.addSecs(-1).date()}, QStringLiteral("bookedby"),
                  QStringLiteral("h.showdt,h.ticketno"), out.unstamped);
    return out;
}

// A cancelled complimentary ticket took no money in, so its cancellation gives none back and is no
// refund.
bool IsRefund(const ReportTicket& cancelled)
{
    return cancelled.cancelledStatus != QLatin1String("COMPLIMENT");
}

// Sales are grouped by their current status and cancellations by the status they had before, both
// also by hall and class.
ShiftTotals TotalShift(const ShiftTickets& tickets)
{
    ShiftTotals totals;
    QMap<QString, TicketSums> salesByStatus, salesByClass, cancelledByStatus, cancelledByClass;
    for (const ReportTicket& t : tickets.sales) {
        totals.sales.add(t);
        salesByStatus[t.status].add(t);
        salesByClass[classOf(t)].add(t);
    }
    for (const ReportTicket& t : tickets.cancellations) {
        totals.cancellations.add(t);
        // Every cancellation counts, but only refunds lower the net.
        if (IsRefund(t))
            totals.refunds.add(t);
        cancelledByStatus[t.cancelledStatus].add(t);
        cancelledByClass[classOf(t)].add(t);
    }
    for (const ReportTicket& t : tickets.unstamped)
        totals.unstamped.add(t);
    totals.salesByStatus = named(salesByStatus);
    totals.salesByClass = named(salesByClass);
    totals.cancellationsByStatus = named(cancelledByStatus);
    totals.cancellationsByClass = named(cancelledByClass);
    // Net is money taken less money returned; non-refund cancellations do not touch it.
    totals.net = totals.sales.total - totals.refunds.total;

    // The money by whose hands it went through: the seller took it, the one
    // who cancelled gave it back.
    QMap<std::pair<QString, int>, PaymentSums> byPayment;
    auto entry = [&](const QString& cashier, const QString& code) -> PaymentSums& {
        // Tickets of before, and of writers that left it out, were paid in cash.
        const Payment way = PaymentOfCode(code).value_or(Payment::Cash);
        // Keyed by cashier and payment, so the list is ordered by cashier, then by the enum value
        // of the payment, and each pair appears once.
        PaymentSums& sums = byPayment[{cashier, int(way)}];
        sums.cashier = cashier;
        sums.payment = PaymentCode(way);
        return sums;
    };
    for (const ReportTicket& t : tickets.sales)
        entry(t.cashier, t.payment).sales.add(t);
    for (const ReportTicket& t : tickets.cancellations) {
        if (IsRefund(t))
            entry(t.cancelledBy, t.payment).refunds.add(t);
    }
    for (const PaymentSums& sums : std::as_const(byPayment)) {
        totals.byPayment.append(sums);
        // Cash is the net of the cash entries only, summed over every cashier.
        if (sums.payment == PaymentCode(Payment::Cash))
            totals.cash += sums.net();
    }
    return totals;
}

// Both ends as date and minutes, joined by " to ".
QString ShiftRange(const ShiftFilter& filter)
{
    return whenText(filter.from) + QStringLiteral(" to ") + whenText(filter.to);
}

// An empty filter cashier means the shift covers everyone.
QString ShiftCashier(const ShiftFilter& filter)
{
    return filter.cashier.isEmpty() ? QStringLiteral("All cashiers") : filter.cashier;
}

// Times here carry seconds, unlike the report's minutes; an invalid time is an empty cell.
bool WriteShiftCsv(const ShiftTickets& tickets, const QString& path, QString* error)
{
    const QString seconds = QStringLiteral(" HH:mm:ss");
    auto full = [&](const QDateTime& time) {
        return time.isValid() ? FormatDate(time.date()) + time.toString(seconds) : QString();
    };
    QList<QStringList> rows;
    // Each row begins with its section label; its 21 cells must stay in the order of the headers
    // passed to WriteCsv.
    auto add = [&](const QString& section, const QList<ReportTicket>& list) {
        for (const ReportTicket& t : list) {
            rows.append({section,
                         QString::number(t.ticketNo),
                         FormatDate(t.showDate),
                         t.hall,
                         t.movie,
                         t.showName,
                         t.start,
                         t.className,
                         QString::number(t.seats),
                         t.seatList.join(QLatin1Char(' ')),
                         FormatMoney(t.amount),
                         FormatMoney(t.tax),
                         FormatMoney(t.surcharge),
                         FormatMoney(t.total),
                         t.status,
                         t.cancelledStatus,
                         full(t.soldAt),
                         t.cashier,
                         full(t.cancelledAt),
                         t.cancelledBy,
                         t.payment});
        }
    };
    // Sales, then cancellations, then unstamped tickets, each in its loaded order.
    add(QStringLiteral("SALE"), tickets.sales);
    add(QStringLiteral("CANCELLATION"), tickets.cancellations);
    add(QStringLiteral("NO SALE TIME"), tickets.unstamped);
    return WriteCsv({QStringLiteral("Section"),      QStringLiteral("Ticket No"),
                     QStringLiteral("Show Date"),    QStringLiteral("Hall"),
                     QStringLiteral("Movie"),        QStringLiteral("Show"),
                     QStringLiteral("Start"),        QStringLiteral("Class"),
                     QStringLiteral("Seats"),        QStringLiteral("Seat Numbers"),
                     QStringLiteral("Amount"),       QStringLiteral("Tax"),
                     QStringLiteral("Surcharge"),    QStringLiteral("Total"),
                     QStringLiteral("Status"),       QStringLiteral("Status Before Cancel"),
                     QStringLiteral("Sold At"),      QStringLiteral("Sold By"),
                     QStringLiteral("Cancelled At"), QStringLiteral("Cancelled By"),
                     QStringLiteral("Payment")},
                    rows, path, error);
}

RenderedReport RenderShiftReport(const ReportTemplate& report, const ShiftFilter& filter,
                                 const ShiftTickets& tickets, const ReportContext& context)
{
    using namespace bands;
    // The ticket count covers all three lists, so a shift with only cancellations or only
    // unstamped tickets still prints rows instead of the no-data band.
    RenderedReport out = startReport(
        report, QStringLiteral("Cashier Shift: ") + ShiftCashier(filter),
        int(tickets.sales.size() + tickets.cancellations.size() + tickets.unstamped.size()),
        context);
    const ShiftTotals totals = TotalShift(tickets);

    mstch::data root = headingData(out, context);
    put(root, "cashier", mstch::data(utf8(ShiftCashier(filter))));
    put(root, "range", mstch::data(utf8(ShiftRange(filter))));
    // Adds "any" to the usual sums so a template can hide an empty block.
    auto sums = [](const TicketSums& s) {
        mstch::data d = sumsData(s);
        put(d, "any", mstch::data(s.count > 0));
        return d;
    };
    put(root, "sales", sums(totals.sales));
    put(root, "cancellations", sums(totals.cancellations));
    put(root, "refunds", sums(totals.refunds));
    put(root, "unstamped", sums(totals.unstamped));
    put(root, "net", mstch::data(utf8(FormatMoney(totals.net))));
    put(root, "cash", mstch::data(utf8(FormatMoney(totals.cash))));
    // One entry per cashier and way of payment, in TotalShift's order, with the sales and refunds
    // it handled.
    mstch::data payments(mstch::data::type::list);
    for (const PaymentSums& entry : totals.byPayment) {
        mstch::data d;
        put(d, "cashier", mstch::data(utf8(entry.cashier)));
        put(d, "payment", mstch::data(utf8(entry.payment)));
        put(d, "iscash", mstch::data(entry.payment == PaymentCode(Payment::Cash)));
        put(d, "sales", sums(entry.sales));
        put(d, "refunds", sums(entry.refunds));
        put(d, "net", mstch::data(utf8(FormatMoney(entry.net()))));
        append(payments, std::move(d));
    }
    put(root, "bypayment", std::move(payments));

    // The tables by status and by class, sales first.
    auto table = [](const char* key, const QList<NamedSums>& sales,
                    const QList<NamedSums>& cancellations) {
        // Sales entries are listed before cancellation entries, each tagged with its section, e.g.
        // "Sales"; key names the field holding the status or class.
        mstch::data list(mstch::data::type::list);
        for (const auto& [section, entries] :
             {std::pair{"Sales", &sales}, std::pair{"Cancellations", &cancellations}}) {
            for (const NamedSums& entry : *entries) {
                mstch::data d = sumsData(entry.sums);
                put(d, "section", mstch::data(section));
                put(d, key, mstch::data(utf8(entry.name)));
                append(list, std::move(d));
            }
        }
        return list;
    };
    put(root, "bystatus", table("status", totals.salesByStatus, totals.cancellationsByStatus));
    put(root, "byclass", table("class", totals.salesByClass, totals.cancellationsByClass));

    // The sections of the row bands; each ticket shows the time of the
    // section's event as "at".
    mstch::data sections(mstch::data::type::list);
    // Builds one row-band section from list[first, last) and sums its tickets; at names the member
    // whose time shows as "at", or is null for no time.
    auto section = [&](const char* kind, const QList<ReportTicket>& list, qsizetype first,
                       qsizetype last, const QDateTime ReportTicket::*at) {
        mstch::data d;
        // Exactly one of the three flags is true: the one equal to kind.
        for (const char* flag : {"issale", "iscancellation", "isunstamped"})
            put(d, flag, mstch::data(std::strcmp(flag, kind) == 0));
        TicketSums sectionSums;
        mstch::data rows(mstch::data::type::list);
        reserve(rows, std::size_t(last - first));
        for (qsizetype i = first; i < last; ++i) {
            const ReportTicket& t = list.at(i);
            sectionSums.add(t);
            mstch::data ticket = ticketData(t);
            // Unstamped tickets have no event time, so their "at" is empty.
            put(ticket, "at", mstch::data(at ? timeText(t.*at) : std::string()));
            put(ticket, "refund", mstch::data(IsRefund(t)));
            append(rows, std::move(ticket));
        }
        sumsInto(sectionSums, d);
        put(d, "tickets", std::move(rows));
        return d;
    };
    // Sales and cancellations each make at most one section, and none when empty.
    if (!tickets.sales.isEmpty())
        append(sections,
               section("issale", tickets.sales, 0, tickets.sales.size(), &ReportTicket::soldAt));
    if (!tickets.cancellations.isEmpty())
        append(sections, section("iscancellation", tickets.cancellations, 0,
                                 tickets.cancellations.size(), &ReportTicket::cancelledAt));
    const QList<ReportTicket>& unstamped = tickets.unstamped;
    qsizetype groups = 0;
    // Splits the unstamped list into runs of equal show date; this relies on the list being loaded
    // ordered by show date, or one date would give several sections.
    for (qsizetype first = 0; first < unstamped.size(); ++groups) {
        qsizetype last = first;
        while (last < unstamped.size() &&
               unstamped.at(last).showDate == unstamped.at(first).showDate)
            ++last;
        mstch::data d = section("isunstamped", unstamped, first, last, nullptr);
        put(d, "date", mstch::data(utf8(FormatDate(unstamped.at(first).showDate))));
        put(d, "weekday", mstch::data(weekday(unstamped.at(first).showDate)));
        append(sections, std::move(d));
        first = last;
    }
    put(root, "sections", std::move(sections));

    // "sections" is the list the row bands walk; with no ticket at all the no-data band is chosen.
    renderBands(*report.compiled, root, "sections", out.ticketCount == 0,
                out.ticketCount + 2 * (groups + 2) + 1, out);
    return out;
}

} // namespace tiravo
