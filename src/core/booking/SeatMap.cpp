/*
 * Loads a show's counter and telephone bookings and turns them into the seat map's cells, figures
 * and texts. LoadShowBookings gathers seat rows, ticket details and per-class sales into one
 * ShowBookings. LayPlan resets the cells to the plan, and MarkBookings paints each row's status
 * over them, returning which row decided each cell so that SeatOwnerText can describe that seat
 * later. ComputeFigures works from the plan and ShowBookings alone and never touches the cells.
 */
#include "core/booking/SeatMap.h"

#include "core/db/Dialect.h"
#include "core/db/Sql.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <algorithm>

namespace tiravo {

namespace {
// This file's texts, translated under the context SeatMap.
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(SeatMap)
};
} // namespace

namespace {

// Columns of the two seat queries.
enum { TicketNo, Status, ClassId, Row, SeatNo };

// The callback appends into `out` by reference, so the list must outlive the ForEachRow call it is
// given to; the column enum above must match the select lists of both seat queries.
std::function<void(const QSqlQuery&)> appendTo(QList<BookedSeat>& out, bool telephone)
{
    return [&out, telephone](const QSqlQuery& q) {
        out.append({telephone, q.value(TicketNo).toLongLong(), q.value(Status).toString(),
                    SeatKey{q.value(ClassId).toLongLong(), q.value(Row).toString(),
                            q.value(SeatNo).toInt()}});
    };
}

// Rows in ticket order, and within a ticket as they came: the last row that
// names a seat decides it.
void sortByTicket(QList<BookedSeat>& rows, qsizetype from)
{
    // Sorting only from `from` keeps the already sorted counter rows ahead of the telephone rows,
    // and the stable sort keeps each ticket's rows in the engine's order, so the later of two rows
    // for one seat still wins in MarkBookings.
    const auto byTicket = [](const BookedSeat& a, const BookedSeat& b) {
        return a.ticketNo < b.ticketNo;
    };
    // The engines mostly return them in that order already.
    if (!std::is_sorted(rows.begin() + from, rows.end(), byTicket))
        std::stable_sort(rows.begin() + from, rows.end(), byTicket);
}

} // namespace

DbResult<ShowBookings> LoadShowBookings(const ShowKey& show)
{
    ShowBookings bookings;
    bookings.seats.reserve(256);
    // The same three values key four of the queries; the sales query below keys on showid instead
    // of showname.
    const QVariantList key = {show.hallId, show.date, show.showName};
    DbStatus status;
    // A failed query returns its error at once, and the partly filled bookings are dropped.
    if (!(status =
              ForEachRow(QStringLiteral("select h.ticketno,h.status,h.classid,d.row,d.seatno from "
                                        "bookinghdr h join bookingdtl d on d.ticketno=h.ticketno "
                                        "where h.hallid=? and h.showdt=#?# and h.showname='?'"),
                         key, appendTo(bookings.seats, false))))
        return status.error();
    sortByTicket(bookings.seats, 0);
    // Taken before the telephone rows are appended, so the second sort touches only those rows.
    const qsizetype telephoneFrom = bookings.seats.size();
    // A web hold that has run out takes no seat, swept or not.
    const QVariant now = Dialect::timestampValue(QDateTime::currentDateTime());
    // Only rows with status "HOLD" are filtered by holduntil; rows of any other status come
    // regardless of it.
    if (!(status =
              ForEachRow(QStringLiteral("select h.ticketno,h.status,h.classid,d.row,d.seatno from "
                                        "telebookhdr h join telebookdtl d on d.ticketno=h.ticketno "
                                        "where h.hallid=? and h.showdt=#?# and h.showname='?' and "
                                        "(h.status<>'HOLD' or h.holduntil>?)"),
                         key + QVariantList{now}, appendTo(bookings.seats, true))))
        return status.error();
    sortByTicket(bookings.seats, telephoneFrom);

    enum { Ticket, Seats, Total, By };
    if (!(status =
              ForEachRow(QStringLiteral("select ticketno,noofseats,total,bookedby from bookinghdr "
                                        "where hallid=? and showdt=#?# and showname='?'"),
                         key, [&](const QSqlQuery& q) {
                             // A counter ticket carries seats, total and seller; its caller fields
                             // and hold time stay empty.
                             bookings.counterTickets.insert(q.value(Ticket).toLongLong(),
                                                            {q.value(Seats).toInt(),
                                                             q.value(Total).toDouble(),
                                                             q.value(By).toString(),
                                                             {},
                                                             {},
                                                             {}});
                         })))
        return status.error();
    // Continues the previous enum, whose Ticket 0 and Seats 1 are reused, so Name, Phone and
    // HeldUntil are columns 2, 3 and 4 of this select list.
    enum { Name = 2, Phone, HeldUntil };
    // The left join keeps a telephone ticket that has no caller row; its seat count then reads 0
    // and its name and phone stay empty.
    if (!(status = ForEachRow(
              QStringLiteral("select h.ticketno,c.noofseats,c.name,c.phone,h.holduntil from "
                             "telebookhdr h left join callerinfo c on c.ticketid=h.ticketno "
                             "where h.hallid=? and h.showdt=#?# and h.showname='?'"),
              key, [&](const QSqlQuery& q) {
                  // A driver may return the hold time as text; it is then read in the fixed form
                  // below, and text in any other form gives an invalid time, which SeatOwnerText
                  // shows as an empty time.
                  const QVariant until = q.value(HeldUntil);
                  bookings.telephoneTickets.insert(
                      q.value(Ticket).toLongLong(),
                      {q.value(Seats).toInt(),
                       0,
                       {},
                       q.value(Name).toString(),
                       q.value(Phone).toString(),
                       until.typeId() == QMetaType::QString
                           ? QDateTime::fromString(until.toString(),
                                                   QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                           : until.toDateTime()});
              })))
        return status.error();

    enum { SalesClass, SalesSeats, SalesCash };
    // Only "ONLINE" counter tickets are summed per class, so telephone, complimentary and reserved
    // seats never count as booked in the figures.
    if (!(status = ForEachRow(
              QStringLiteral("select classid,sum(noofseats),sum(total) from bookinghdr where "
                             "showdt=#?# and showid=? and hallid=? and status='ONLINE' group by "
                             "classid"),
              {show.date, show.showId, show.hallId}, [&](const QSqlQuery& q) {
                  bookings.sales.append({q.value(SalesClass).toLongLong(),
                                         q.value(SalesSeats).toInt(),
                                         q.value(SalesCash).toDouble()});
              })))
        return status.error();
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
    if (status == QLatin1String("HOLD"))
        return SeatPicture::Held;
    if (status == StatusCancel)
        return SeatPicture::Blank;
    return std::nullopt;
}

void LayPlan(const HallPlan& plan, SeatCells& cells)
{
    cells.setRowCount(qMax(1, plan.rowCount));
    // Every cell starts as NoSeat; only the cells the plan names as seats become Blank below, and
    // a seat whose class the plan does not list gets colour -1.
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
        // A row whose seat the plan does not place, or whose cell lies outside the grid, is
        // skipped and decides nothing.
        if (cell < 0 || cell >= cells.cellCount())
            continue;
        // A cancelled row frees a seat only where no live row takes it, in
        // whichever order the rows come: a reservation cancelled at the
        // counter and its seats sold there stay sold.
        if (*picture == SeatPicture::Blank && cells[cell].crossed)
            continue;
        // Later rows overwrite earlier ones, except as above: with ONLINE then CANCEL for one
        // seat, the ONLINE row crosses it and the CANCEL row is skipped, so the seat stays Booked
        // and decidedBy keeps the ONLINE row. A CANCEL row alone still decides its cell, Blank and
        // uncrossed.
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
        // Sales of a class the plan does not list are left out of every total.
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
    // Example: a plan of 100 seats with 15 sold as "ONLINE" gives vacant 85, whatever the
    // telephone rows take.
    figures.vacant = figures.totalSeats - figures.totalBooked;
    // Counts telephone "HOLD" rows only; LoadShowBookings has already left out holds that ran out.
    for (const BookedSeat& seat : bookings.seats)
        figures.held += seat.telephone && seat.status == QLatin1String("HOLD") ? 1 : 0;
    return figures;
}

QString StatusCaption(const QString& status)
{
    // QT_TRANSLATE_NOOP only marks the codes for extraction; Tr::tr translates a matching code
    // under the same context, and any other status is returned as stored.
    static const char* const codes[] = {
        QT_TRANSLATE_NOOP("SeatMap", "ONLINE"),     QT_TRANSLATE_NOOP("SeatMap", "TELE"),
        QT_TRANSLATE_NOOP("SeatMap", "COMPLIMENT"), QT_TRANSLATE_NOOP("SeatMap", "RESERVE"),
        QT_TRANSLATE_NOOP("SeatMap", "CANCEL"),     QT_TRANSLATE_NOOP("SeatMap", "HOLD")};
    for (const char* code : codes) {
        if (status == QLatin1String(code))
            return Tr::tr(code);
    }
    return status;
}

QString SeatOwnerText(const ShowBookings& bookings, int row)
{
    // An index out of range, such as the -1 that MarkBookings gives an undecided cell, yields an
    // empty text.
    if (row < 0 || row >= bookings.seats.size())
        return {};
    const BookedSeat& seat = bookings.seats.at(row);
    QStringList seats;
    for (const BookedSeat& other : bookings.seats) {
        // Both the table flag and the number must match, since counter and telephone tickets are
        // numbered apart; each seat reads as row letter and number, such as "C12".
        if (other.telephone == seat.telephone && other.ticketNo == seat.ticketNo)
            seats.append(other.seat.row + QString::number(other.seat.number));
    }
    const TicketInfo* ticket = bookings.ticketOf(seat);
    const QString seatList = seats.join(QStringLiteral(", "));
    // A web hold names its expiry in hours and minutes; without its ticket that time is left
    // empty.
    if (seat.telephone && seat.status == QLatin1String("HOLD"))
        return Tr::tr("Held online until %1")
                   .arg(ticket ? ticket->heldUntil.toString(QStringLiteral("H:mm")) : QString()) +
               QStringLiteral(": ") + seatList;
    if (seat.telephone) {
        QString text =
            Tr::tr("Reservation No %1 (%2)").arg(seat.ticketNo).arg(StatusCaption(seat.status));
        if (ticket && !ticket->callerName.isEmpty())
            text += Tr::tr(" for %1, %2").arg(ticket->callerName, ticket->callerPhone);
        return text + QStringLiteral(": ") + seatList;
    }
    // A counter ticket with no seller recorded is credited to the telephone program; a missing
    // ticket gives total 0.
    const QString by = ticket && !ticket->bookedBy.isEmpty()
                           ? Tr::tr("sold by ") + ticket->bookedBy
                           : Tr::tr("booked by the telephone program");
    return Tr::tr("Ticket No %1 (%2), %3: %4, total %5")
        .arg(seat.ticketNo)
        .arg(StatusCaption(seat.status), by, seatList, NumberText(ticket ? ticket->total : 0));
}

QString NumberText(double value)
{
    // 'g' with 15 significant digits drops trailing zeros and a bare decimal point; from 1e15
    // upward the text turns to exponent form, as "1e+15".
    return QString::number(value, 'g', 15);
}

} // namespace tiravo
