#pragma once

#include <QDate>
#include <QDateTime>

namespace tiravo::test {

// JOHN's and MARY's day at the counters of the booking fixture on ShiftDay
// (Friday 7 March 2003), sold and cancelled through the program's own sale
// and cancellation; the shows are on later days.
//
//   ticket  sold   by    class, seats        total   paid   cancelled  by
//   1       14:05  JOHN  GOLD E1 E2          250.00  cash
//   2       15:30  JOHN  SILVER A1 A2 A3     216.00  card   (show 10/03)
//   3       16:00  JOHN  BALCONY J10         180.00  card   17:00      JOHN
//   4       13:59  JOHN  GOLD E3             125.00  cash   14:30      JOHN
//   5       14:10  MARY  SILVER A4            72.00  cash   18:00      JOHN
//   6       15:00  MARY  GOLD E4 E5          250.00  other  21:00      MARY
//   7       22:00  JOHN  SILVER A5            72.00  cash
//   8       complimentary, from the telephone program:
//                        BALCONY J11         180.00  cash   19:00      JOHN
//   9       JOHN's, without a sale time, for the MORNING show of ShiftDay:
//                        GOLD F1             125.00  cash
//
// JOHN's shift from 14:00 to 22:00: sales 1 2 3 (646.00), cancellations
// 4 3 5 8, of which 8 gave nothing back: refunds 377.00, net 269.00; in cash
// 250.00 sold less 197.00 given back (4 and 5): 53.00 in the drawer; by card
// 396.00 sold less 180.00 given back (3): 216.00.
bool FillShiftFixture();

// The night after it, on top of FillShiftFixture:
//
//   ticket  sold           by    class, seats   total   cancelled      by
//   10      23:59:59       MARY  GOLD E6        125.00  00:00 next day JOHN
//   11      00:00 next day MARY  SILVER B1       72.00  06:00 next day MARY
//   12      01:30 next day JOHN  BALCONY J12    180.00
bool FillShiftNight();

inline const QDate ShiftDay(2003, 3, 7);

// "HH:mm" or "HH:mm:ss" of ShiftDay, or of a day after it.
inline QDateTime ShiftTime(const char* time, int days = 0)
{
    const QString text = QString::fromLatin1(time);
    return QDateTime(ShiftDay.addDays(days),
                     QTime::fromString(text, text.size() > 5 ? QStringLiteral("HH:mm:ss")
                                                             : QStringLiteral("HH:mm")));
}

} // namespace tiravo::test
