#include "core/reports/ShiftReport.h"

#include "core/db/Common.h"
#include "core/db/Dialect.h"
#include "core/db/Sql.h"

#include <QMap>

namespace tiravo {

namespace {

QString whenText(const QDateTime& time)
{
    if (!time.isValid())
        return {};
    return FormatDate(time.date()) + time.toString(QStringLiteral(" HH:mm"));
}

QList<NamedSums> named(const QMap<QString, TicketSums>& sums)
{
    QList<NamedSums> out;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        out.append({it.key(), it.value()});
    return out;
}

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
        if (!filter.cashier.isEmpty()) {
            condition += QStringLiteral(" and h.") + cashierColumn + QStringLiteral("='?'");
            values.append(filter.cashier);
        }
        ReportTickets loaded = LoadTicketsWhere(condition, values, order);
        into = std::move(loaded.tickets);
        out.error = loaded.error;
        return loaded.ok;
    };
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

bool IsRefund(const ReportTicket& cancelled)
{
    return cancelled.cancelledStatus != QLatin1String("COMPLIMENT");
}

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
    totals.netCash = totals.sales.total - totals.refunds.total;
    return totals;
}

QString ShiftRange(const ShiftFilter& filter)
{
    return whenText(filter.from) + QStringLiteral(" to ") + whenText(filter.to);
}

QString ShiftCashier(const ShiftFilter& filter)
{
    return filter.cashier.isEmpty() ? QStringLiteral("All cashiers") : filter.cashier;
}

bool WriteShiftCsv(const ShiftTickets& tickets, const QString& path, QString* error)
{
    const QString seconds = QStringLiteral(" HH:mm:ss");
    auto full = [&](const QDateTime& time) {
        return time.isValid() ? FormatDate(time.date()) + time.toString(seconds) : QString();
    };
    QList<QStringList> rows;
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
                         t.cancelledBy});
        }
    };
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
                     QStringLiteral("Cancelled At"), QStringLiteral("Cancelled By")},
                    rows, path, error);
}

} // namespace tiravo
