#pragma once

#include "core/booking/HallPlan.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace tiravo {

// The booking statuses, as stored.
inline const QString StatusOnline = QStringLiteral("ONLINE");
inline const QString StatusTele = QStringLiteral("TELE");
inline const QString StatusCompliment = QStringLiteral("COMPLIMENT");
inline const QString StatusReserve = QStringLiteral("RESERVE");
inline const QString StatusCancel = QStringLiteral("CANCEL");

// The show a booking screen shows: hall, date and show.
struct ShowKey
{
    qint64 hallId = 0;
    QDate date;
    int showId = 0;
    QString showName;
};

// One seat row of a counter ticket or a telephone booking.
struct BookedSeat
{
    bool telephone = false; // from the telephone program's tables
    qint64 ticketNo = 0;
    QString status;
    SeatKey seat;
};

// A ticket as a whole, for a seat's description.
struct TicketInfo
{
    int noOfSeats = 0;
    double total = 0;
    QString bookedBy;
    QString callerName; // telephone reservations
    QString callerPhone;
    QDateTime heldUntil; // a web hold
};

// The counter tickets with status "ONLINE" of one class for the show.
struct ClassSales
{
    qint64 classId = 0;
    int seats = 0;   // sum of noofseats
    double cash = 0; // sum of total
};

struct ShowBookings
{
    // Counter rows first, then telephone rows, each in ticket order: the last
    // row that names a seat decides its state.
    QList<BookedSeat> seats;
    QList<ClassSales> sales;
    // The tickets of those rows; counter and telephone tickets are numbered apart.
    QHash<qint64, TicketInfo> counterTickets;
    QHash<qint64, TicketInfo> telephoneTickets;

    const TicketInfo* ticketOf(const BookedSeat& seat) const
    {
        const auto& tickets = seat.telephone ? telephoneTickets : counterTickets;
        const auto it = tickets.constFind(seat.ticketNo);
        return it == tickets.cend() ? nullptr : &*it;
    }
};

// The bookings of a show: one query over the counter tables, one over the
// telephone tables, one for the figures.
DbResult<ShowBookings> LoadShowBookings(const ShowKey& show);

// The figures beside the map.
struct ClassFigures
{
    qint64 classId = 0;
    int booked = 0; // seats of "ONLINE" tickets
    int seats = 0;  // seats of the class in the plan
    double cash = 0;
};
struct SeatMapFigures
{
    QList<ClassFigures> classes; // in the order of the plan's classes
    int totalSeats = 0;
    int totalBooked = 0;
    int vacant = 0;
    double totalCash = 0;
    int held = 0; // seats held on the web page
};

// What a cell of the map shows for a status: Blank for "CANCEL", nullopt for
// a status that changes nothing.
std::optional<SeatPicture> PictureOfStatus(const QString& status);

// Lays the hall's plan on the cells: every seat Blank with its number and
// class colour, every other cell NoSeat.
void LayPlan(const HallPlan& plan, SeatCells& cells);

// Marks the bookings on cells laid by LayPlan: each booking row marks the seat
// of its own class, row letter and number, with the picture and cross of its
// status; a "CANCEL" row never frees a seat that a live row takes. Returns for each cell the index
// in bookings.seats of the row that decided it, -1 where none did.
QList<int> MarkBookings(const HallPlan& plan, const ShowBookings& bookings, SeatCells& cells);

// The class rows and totals: only "ONLINE" tickets count as booked.
SeatMapFigures ComputeFigures(const HallPlan& plan, const ShowBookings& bookings);

// Who took a seat and on which ticket, from the bookings already loaded: the
// booking row `row` of bookings.seats (the row that decided the seat), its
// ticket's status, who sold it (or the telephone program), the ticket's seats
// and total; for a telephone reservation, the caller's name and phone.
QString SeatOwnerText(const ShowBookings& bookings, int row);

// A ticket's or reservation's status as people read it, in the program's
// language ("storniert" for "CANCEL" in German); the stored code stays.
QString StatusCaption(const QString& status);

// A text for a number, in its shortest decimal form (1650, 157.5).
QString NumberText(double value);

} // namespace tiravo
