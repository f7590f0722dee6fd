#include "ShiftFixture.h"

#include "BookingFixture.h"
#include "core/booking/Sale.h"
#include "core/db/Sql.h"

#include <QStringList>

namespace tiravo::test {

namespace {

using F = BookingFixture;

bool sell(qint64 expectedNo, const char* soldAt, const char* by, qint64 classId, double perSeat,
          const QStringList& seats, int showDays = 1)
{
    SaleRequest r;
    r.show = {F::Hall, ShiftDay.addDays(showDays), 4, QStringLiteral("EVENING")};
    r.movid = F::Run;
    r.classId = classId;
    for (const QString& seat : seats)
        r.seats.append({classId, seat.left(1), seat.mid(1).toInt()});
    const double n = double(seats.size());
    const double tax = classId == F::Gold ? 20 : classId == F::Silver ? 10 : 25;
    const double surcharge = classId == F::Silver ? 2 : 5;
    r.fare = {(perSeat - tax - surcharge) * n, tax * n, surcharge * n, perSeat * n};
    r.bookedBy = QString::fromLatin1(by);
    r.soldAt = ShiftTime(soldAt);
    const SaleResult sold = Sell(r);
    if (sold.outcome != SaleOutcome::Booked || sold.ticketNo != expectedNo) {
        qWarning("ticket %lld not sold: %s", expectedNo, qPrintable(sold.error.reason));
        return false;
    }
    return true;
}

bool cancel(qint64 ticketNo, const char* at, const char* by)
{
    const CancelResult result = CancelTicket(ticketNo, ShiftTime(at), QString::fromLatin1(by));
    if (result.outcome != CancelOutcome::Cancelled) {
        qWarning("ticket %lld not cancelled: %d", ticketNo, int(result.outcome));
        return false;
    }
    return true;
}

} // namespace

bool FillShiftFixture()
{
    return FillBookingFixture(ShiftDay) && sell(1, "14:05", "JOHN", F::Gold, 125, {"E1", "E2"}) &&
           sell(2, "15:30", "JOHN", F::Silver, 72, {"A1", "A2", "A3"}, 3) &&
           sell(3, "16:00", "JOHN", F::Balcony, 180, {"J10"}) &&
           sell(4, "13:59", "JOHN", F::Gold, 125, {"E3"}) &&
           sell(5, "14:10", "MARY", F::Silver, 72, {"A4"}) &&
           sell(6, "15:00", "MARY", F::Gold, 125, {"E4", "E5"}) &&
           sell(7, "22:00", "JOHN", F::Silver, 72, {"A5"}) &&
           AddTicket(8, QStringLiteral("COMPLIMENT"), F::Balcony, ShiftDay.addDays(1), 4,
                     QStringLiteral("J11"), 180) &&
           AddTicket(9, QStringLiteral("ONLINE"), F::Gold, ShiftDay, 1, QStringLiteral("F1"),
                     125) &&
           cancel(4, "14:30", "JOHN") && cancel(3, "17:00", "JOHN") && cancel(5, "18:00", "JOHN") &&
           cancel(8, "19:00", "JOHN") && cancel(6, "21:00", "MARY");
}

} // namespace tiravo::test
