#include "core/booking/SeatMap.h"

#include "core/db/Sql.h"

namespace tiravo {

namespace {

// Columns of the two booking queries.
enum {
    TicketNo,
    Status,
    ClassId,
    Row,
    SeatNo,
    NoOfSeats,
    Total,
    BookedBy,
    CallerName,
    CallerPhone
};

void appendRows(const Recordset& rs, bool telephone, QList<BookedSeat>& out)
{
    for (int r = 0; r < rs.RecordCount(); ++r) {
        BookedSeat seat;
        seat.telephone = telephone;
        seat.ticketNo = rs.rowValue(r, TicketNo).toLongLong();
        seat.status = rs.rowValue(r, Status).toString();
        seat.seat = {rs.rowValue(r, ClassId).toLongLong(), rs.rowValue(r, Row).toString(),
                     rs.rowValue(r, SeatNo).toInt()};
        seat.noOfSeats = rs.rowValue(r, NoOfSeats).toInt();
        seat.total = rs.rowValue(r, Total).toDouble();
        seat.bookedBy = rs.rowValue(r, BookedBy).toString();
        seat.callerName = rs.rowValue(r, CallerName).toString();
        seat.callerPhone = rs.rowValue(r, CallerPhone).toString();
        out.append(std::move(seat));
    }
}

} // namespace

std::optional<ShowBookings> LoadShowBookings(const ShowKey& show)
{
    ShowBookings bookings;
    const Recordset counter = OpenRecordset(
        QStringLiteral("select h.ticketno,h.status,h.classid,d.row,d.seatno,h.noofseats,h.total,"
                       "h.bookedby,null,null from bookinghdr h join bookingdtl d on "
                       "d.ticketno=h.ticketno where h.hallid=? and h.showdt=#?# and "
                       "h.showname='?' order by h.ticketno,d.sno"),
        {show.hallId, show.date, show.showName});
    if (!counter.ok())
        return std::nullopt;
    const Recordset telephone = OpenRecordset(
        QStringLiteral("select h.ticketno,h.status,h.classid,d.row,d.seatno,c.noofseats,null,null,"
                       "c.name,c.phone from telebookhdr h join telebookdtl d on "
                       "d.ticketno=h.ticketno left join callerinfo c on c.ticketid=h.ticketno "
                       "where h.hallid=? and h.showdt=#?# and h.showname='?' order by h.ticketno"),
        {show.hallId, show.date, show.showName});
    if (!telephone.ok())
        return std::nullopt;
    bookings.seats.reserve(counter.RecordCount() + telephone.RecordCount());
    appendRows(counter, false, bookings.seats);
    appendRows(telephone, true, bookings.seats);

    enum { SalesClass, SalesSeats, SalesCash };
    const Recordset sales = OpenRecordset(
        QStringLiteral("select classid,sum(noofseats),sum(total) from bookinghdr where "
                       "showdt=#?# and showid=? and hallid=? and status='ONLINE' group by classid"),
        {show.date, show.showId, show.hallId});
    if (!sales.ok())
        return std::nullopt;
    for (int r = 0; r < sales.RecordCount(); ++r) {
        bookings.sales.append({sales.rowValue(r, SalesClass).toLongLong(),
                               sales.rowValue(r, SalesSeats).toInt(),
                               sales.rowValue(r, SalesCash).toDouble()});
    }
    return bookings;
}

std::optional<SeatPicture> PictureOfStatus(const QString& status)
{
    if (status == StatusOnline)
        return SeatPicture::Booked;
    if (status == StatusTele)
        return SeatPicture::Telephone;
    if (status == StatusCompliment)
        return SeatPicture::Complimentary;
    if (status == StatusReserve)
        return SeatPicture::Reserved;
    if (status == StatusCancel)
        return SeatPicture::Blank;
    return std::nullopt;
}

void LayPlan(const HallPlan& plan, SeatCells& cells)
{
    cells.setRowCount(qMax(1, plan.rowCount));
    cells.fill(SeatPicture::NoSeat);
    for (const SeatInfo& seat : plan.seats) {
        SeatCell& cell = cells[seat.cell];
        cell.picture = SeatPicture::Blank;
        cell.number = seat.number;
        cell.classId = int(seat.classId);
        const ClassInfo* c = plan.classOf(seat.classId);
        cell.classColor = c ? c->colour : -1;
    }
}

QList<int> MarkBookings(const HallPlan& plan, const ShowBookings& bookings, SeatCells& cells)
{
    QList<int> decidedBy(cells.cellCount(), -1);
    for (int i = 0; i < bookings.seats.size(); ++i) {
        const BookedSeat& row = bookings.seats.at(i);
        const std::optional<SeatPicture> picture = PictureOfStatus(row.status);
        if (!picture)
            continue;
        const int cell = plan.cellOf(row.seat);
        if (cell < 0 || cell >= cells.cellCount())
            continue;
        cells[cell].picture = *picture;
        cells[cell].crossed = *picture != SeatPicture::Blank;
        decidedBy[cell] = i;
    }
    return decidedBy;
}

SeatMapFigures ComputeFigures(const HallPlan& plan, const ShowBookings& bookings)
{
    SeatMapFigures figures;
    figures.totalSeats = int(plan.seats.size());
    for (const ClassInfo& c : plan.classes) {
        ClassFigures row;
        row.classId = c.classId;
        for (const SeatInfo& seat : plan.seats)
            row.seats += seat.classId == c.classId ? 1 : 0;
        for (const ClassSales& sales : bookings.sales) {
            if (sales.classId == c.classId) {
                row.booked += sales.seats;
                row.cash += sales.cash;
            }
        }
        figures.totalBooked += row.booked;
        figures.totalCash += row.cash;
        figures.classes.append(row);
    }
    figures.vacant = figures.totalSeats - figures.totalBooked;
    return figures;
}

QString NumberText(double value)
{
    return QString::number(value, 'g', 15);
}

} // namespace tiravo
