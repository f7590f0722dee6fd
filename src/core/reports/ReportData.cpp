#include "core/reports/ReportData.h"

#include "core/db/Common.h"
#include "core/db/Dialect.h"
#include "core/db/Sql.h"

#include <QHash>
#include <QSaveFile>
#include <QSettings>

namespace tiravo {

namespace {

QString csvField(const QString& value)
{
    // A spreadsheet takes a cell that begins so for a formula: a hall named
    // =HYPERLINK(...) would run as one on the reader's computer.
    static const QString formulaStart = QStringLiteral("=+-@\t\r");
    QString text = value;
    if (!text.isEmpty() && formulaStart.contains(text.front()))
        text.prepend(QLatin1Char('\''));
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

ReportTickets LoadReportTickets(const ReportFilter& filter)
{
    return LoadTicketsWhere(filter.sql(QStringLiteral("h")), filter.values(),
                            QStringLiteral("h.showdt,h.ticketno"));
}

ReportTickets LoadTicketsWhere(const QString& where, const QVariantList& values,
                               const QString& orderBy)
{
    // A report over a year of a big cinema may read for a while.
    const LongStatements reading;
    ReportTickets out;

    // The columns of the ticket query, in the order of its select list.
    enum TicketColumn {
        TicketNo,
        ShowDt,
        ShowId,
        ShowName,
        HallId,
        HallName,
        MovId,
        MovieName,
        ClassId,
        ClassName,
        NoOfSeats,
        Amount,
        Tax,
        Surcharge,
        Total,
        Status,
        BookedBy,
        TimeFrom,
        SoldAt,
        CancelledAt,
        CancelledBy,
        CancelledStatus,
    };
    const Recordset rs = OpenRecordset(
        QStringLiteral(
            "select h.ticketno,h.showdt,h.showid,h.showname,h.hallid,hl.hallname,h.movid,m.name,"
            "h.classid,c.class,h.noofseats,h.amount,h.tax,h.surcharge,h.total,h.status,"
            "h.bookedby,(select min(md.timefrom) from moviedetail md where md.movid=h.movid "
            "and md.showid=h.showid) as timefrom,h.soldat,h.cancelledat,h.cancelledby,"
            "h.cancelledstatus "
            "from bookinghdr h left join hall hl on hl.hallid=h.hallid "
            "left join movie m on m.movid=h.movid left join class c on c.classid=h.classid "
            "where ") +
            where + QStringLiteral(" order by ") + orderBy,
        values);
    if (!rs.ok()) {
        out.error = rs.error();
        return out;
    }

    enum SeatColumn { SeatTicketNo, SeatRow, SeatNo };
    const Recordset seats = OpenRecordset(
        QStringLiteral("select d.ticketno,d.row,d.seatno from bookingdtl d,bookinghdr h "
                       "where d.ticketno=h.ticketno and ") +
            where + QStringLiteral(" order by d.ticketno,d.sno"),
        values);
    if (!seats.ok()) {
        out.error = seats.error();
        return out;
    }
    QHash<qint64, QStringList> seatsOf;
    seatsOf.reserve(rs.RecordCount());
    for (int r = 0; r < seats.RecordCount(); ++r) {
        seatsOf[seats.rowValue(r, SeatTicketNo).toLongLong()].append(
            seats.rowValue(r, SeatRow).toString() + seats.rowValue(r, SeatNo).toString());
    }

    out.tickets.reserve(rs.RecordCount());
    for (int r = 0; r < rs.RecordCount(); ++r) {
        auto field = [&](TicketColumn column) {
            return rs.rowValue(r, column);
        };
        ReportTicket t;
        t.ticketNo = field(TicketNo).toLongLong();
        t.showDate = field(ShowDt).toDate();
        t.showId = field(ShowId).toInt();
        t.showName = field(ShowName).toString();
        t.hallId = field(HallId).toInt();
        t.hall = field(HallName).toString();
        t.movId = field(MovId).toInt();
        t.movie = field(MovieName).toString();
        t.classId = field(ClassId).toInt();
        t.className = field(ClassName).toString();
        t.seats = field(NoOfSeats).toInt();
        t.amount = field(Amount).toDouble();
        t.tax = field(Tax).toDouble();
        t.surcharge = field(Surcharge).toDouble();
        t.total = field(Total).toDouble();
        t.status = field(Status).toString();
        t.cashier = field(BookedBy).toString();
        t.start = TimeKey(field(TimeFrom).toString());
        t.seatList = seatsOf.value(t.ticketNo);
        t.soldAt = Dialect::readTimestamp(field(SoldAt));
        t.cancelledAt = Dialect::readTimestamp(field(CancelledAt));
        t.cancelledBy = field(CancelledBy).toString();
        t.cancelledStatus = field(CancelledStatus).toString();
        out.tickets.append(std::move(t));
    }
    out.ok = true;
    return out;
}

QString ReportTitle(const ReportFilter& filter)
{
    const QVariant ticket = filter.value(QStringLiteral("TicketNo"), QStringLiteral("="));
    if (!ticket.isNull())
        return QStringLiteral("Ticket ") + ticket.toString();
    const QString status = filter.value(QStringLiteral("Status"), QStringLiteral("=")).toString();
    if (status.isEmpty())
        return QStringLiteral("General Report");
    if (status == QLatin1String("ONLINE"))
        return QStringLiteral("Window Booking");
    if (status == QLatin1String("TELE"))
        return QStringLiteral("Tele Booking");
    if (status == QLatin1String("COMPLIMENT"))
        return QStringLiteral("Compliment Booking");
    if (status == QLatin1String("CANCEL"))
        return QStringLiteral("Cancelled Tickets");
    return status + QStringLiteral(" Tickets");
}

QString ReportRange(const ReportFilter& filter)
{
    const QDate on = filter.value(QStringLiteral("ShowDt"), QStringLiteral("=")).toDate();
    if (on.isValid())
        return FormatDate(on);
    const QDate from = filter.value(QStringLiteral("ShowDt"), QStringLiteral(">=")).toDate();
    const QDate to = filter.value(QStringLiteral("ShowDt"), QStringLiteral("<=")).toDate();
    if (from.isValid() && to.isValid())
        return FormatDate(from) + QStringLiteral(" to ") + FormatDate(to);
    if (from.isValid())
        return QStringLiteral("From ") + FormatDate(from);
    if (to.isValid())
        return QStringLiteral("Up to ") + FormatDate(to);
    return QStringLiteral("All show dates");
}

QString TheatreName()
{
    const QSettings settings(QStringLiteral("tiravo"), QStringLiteral("tiravo"));
    const QString name = settings.value(QStringLiteral("ticket/theatre")).toString().trimmed();
    return name.isEmpty() ? QStringLiteral("TIRAVO MULTIPLEX") : name;
}

QString FormatMoney(double value)
{
    return QString::number(value, 'f', 2);
}

bool WriteTicketsCsv(const QList<ReportTicket>& tickets, const QString& path, QString* error)
{
    QList<QStringList> rows;
    rows.reserve(tickets.size());
    for (const ReportTicket& t : tickets) {
        rows.append({QString::number(t.ticketNo), FormatDate(t.showDate), t.hall, t.movie,
                     t.showName, t.start, t.className, QString::number(t.seats),
                     t.seatList.join(QLatin1Char(' ')), FormatMoney(t.amount), FormatMoney(t.tax),
                     FormatMoney(t.surcharge), FormatMoney(t.total), t.status, t.cashier});
    }
    return WriteCsv({QStringLiteral("Ticket No"), QStringLiteral("Show Date"),
                     QStringLiteral("Hall"), QStringLiteral("Movie"), QStringLiteral("Show"),
                     QStringLiteral("Start"), QStringLiteral("Class"), QStringLiteral("Seats"),
                     QStringLiteral("Seat Numbers"), QStringLiteral("Amount"),
                     QStringLiteral("Tax"), QStringLiteral("Surcharge"), QStringLiteral("Total"),
                     QStringLiteral("Status"), QStringLiteral("Cashier")},
                    rows, path, error);
}

bool WriteCsv(const QStringList& header, const QList<QStringList>& rows, const QString& path,
              QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QString text;
    text.reserve(int(rows.size()) * 120 + 200);
    text += QChar(0xFEFF);
    auto line = [&](const QStringList& fields) {
        for (int i = 0; i < fields.size(); ++i) {
            if (i)
                text += QLatin1Char(',');
            text += csvField(fields.at(i));
        }
        text += QStringLiteral("\r\n");
    };
    line(header);
    for (const QStringList& row : rows)
        line(row);
    file.write(text.toUtf8());
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace tiravo
