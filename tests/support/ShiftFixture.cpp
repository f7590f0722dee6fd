/*
 * Builds the shift tests' day on top of the booking fixture by calling the program's own Sell and
 * CancelTicket, plus two tickets added directly. Each helper logs a warning and returns false when
 * the outcome is not the expected one, and the && chains stop at the first failure. Tickets are
 * numbered in call order, not by sale time: ticket 4 is sold at 13:59 yet must come back as number
 * 4. FillShiftNight expects numbers 10 to 12, so it only works after FillShiftFixture.
 */
#include "ShiftFixture.h"

#include "BookingFixture.h"
#include "core/booking/Sale.h"
#include "core/db/Sql.h"

#include <QStringList>

namespace tiravo::test {

namespace {

using F = BookingFixture;

// Sells seats for the EVENING show (id 4) showDays after ShiftDay. The per-seat price is split
// into base, tax and surcharge, each multiplied by the seat count.
bool sell(qint64 expectedNo, const QDateTime& soldAt, const char* by, qint64 classId,
          double perSeat, const QStringList& seats, int showDays = 1,
          Payment payment = Payment::Cash)
{
    SaleRequest r;
    r.show = {F::Hall, ShiftDay.addDays(showDays), 4, QStringLiteral("EVENING")};
    r.movid = F::Run;
    r.classId = classId;
    for (const QString& seat : seats)
        r.seats.append({classId, seat.left(1), seat.mid(1).toInt()});
    const double n = double(seats.size());
    // Any class other than Gold or Silver is taxed 25 with surcharge 5. Example: Silver at 72 for
    // 3 seats gives tax 10 and surcharge 2, so the fare is 180, 30, 6 and 216.
    const double tax = classId == F::Gold ? 20 : classId == F::Silver ? 10 : 25;
    const double surcharge = classId == F::Silver ? 2 : 5;
    r.fare = {(perSeat - tax - surcharge) * n, tax * n, surcharge * n, perSeat * n};
    r.bookedBy = QString::fromLatin1(by);
    r.soldAt = soldAt;
    r.payment = payment;
    const SaleResult sold = Sell(r);
    // A booking with another ticket number also fails, which checks that numbering follows the
    // call order.
    if (sold.outcome != SaleOutcome::Booked || sold.ticketNo != expectedNo) {
        qWarning("ticket %lld not sold: %s", expectedNo, qPrintable(sold.error.reason));
        return false;
    }
    return true;
}

bool cancel(qint64 ticketNo, const QDateTime& at, const char* by)
{
    const CancelResult result = CancelTicket(ticketNo, at, QString::fromLatin1(by));
    // Fails on any outcome other than Cancelled, logging the outcome's number.
    if (result.outcome != CancelOutcome::Cancelled) {
        qWarning("ticket %lld not cancelled: %d", ticketNo, int(result.outcome));
        return false;
    }
    return true;
}

} // namespace

bool FillShiftFixture()
{
    return FillBookingFixture(ShiftDay) &&
           sell(1, ShiftTime("14:05"), "JOHN", F::Gold, 125, {"E1", "E2"}) &&
           sell(2, ShiftTime("15:30"), "JOHN", F::Silver, 72, {"A1", "A2", "A3"}, 3,
                Payment::Card) &&
           sell(3, ShiftTime("16:00"), "JOHN", F::Balcony, 180, {"J10"}, 1, Payment::Card) &&
           sell(4, ShiftTime("13:59"), "JOHN", F::Gold, 125, {"E3"}) &&
           sell(5, ShiftTime("14:10"), "MARY", F::Silver, 72, {"A4"}) &&
           sell(6, ShiftTime("15:00"), "MARY", F::Gold, 125, {"E4", "E5"}, 1, Payment::Other) &&
           sell(7, ShiftTime("22:00"), "JOHN", F::Silver, 72, {"A5"}) &&
           AddTicket(8, QStringLiteral("COMPLIMENT"), F::Balcony, ShiftDay.addDays(1), 4,
                     QStringLiteral("J11"), 180) &&
           AddTicket(9, QStringLiteral("ONLINE"), F::Gold, ShiftDay, 1, QStringLiteral("F1"),
                     125) &&
           cancel(4, ShiftTime("14:30"), "JOHN") && cancel(3, ShiftTime("17:00"), "JOHN") &&
           cancel(5, ShiftTime("18:00"), "JOHN") && cancel(8, ShiftTime("19:00"), "JOHN") &&
           cancel(6, ShiftTime("21:00"), "MARY");
}

bool FillShiftNight()
{
    return sell(10, ShiftTime("23:59:59"), "MARY", F::Gold, 125, {"E6"}) &&
           sell(11, ShiftTime("00:00", 1), "MARY", F::Silver, 72, {"B1"}) &&
           sell(12, ShiftTime("01:30", 1), "JOHN", F::Balcony, 180, {"J12"}) &&
           cancel(10, ShiftTime("00:00", 1), "JOHN") && cancel(11, ShiftTime("06:00", 1), "MARY");
}

} // namespace tiravo::test
