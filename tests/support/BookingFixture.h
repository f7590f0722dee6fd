#pragma once

#include <QDate>
#include <QString>

namespace tiravo::test {

// A hall to sell from, on the open database: SCREEN 1 (hall 1) with three
// classes and a seat plan, and a run of `today` with five shows at 10:00,
// 13:00, 16:00, 19:00 and 22:00. A second hall SCREEN 2 (hall 2) has one class
// of ten seats in row A and the same shows.
//
//   class 1 SILVER   colour slot 1, 60 + 10 + 2 per seat, rows A to D, cells 2 to 21
//   class 2 GOLD     colour slot 2, 100 + 20 + 5, rows E to H, cells 2 to 21, and row
//                    E's cells 30 to 34 as SILVER seats 1 to 5 (two classes in one row)
//   class 3 BALCONY  colour slot 3, 150 + 25 + 5, row J, cells 10 to 29
//
// 80 SILVER + 80 GOLD + 5 SILVER + 20 BALCONY = 185 seats in hall 1.
struct BookingFixture
{
    static constexpr qint64 Hall = 1;
    static constexpr qint64 OtherHall = 2;
    static constexpr qint64 Silver = 1;
    static constexpr qint64 Gold = 2;
    static constexpr qint64 Balcony = 3;
    static constexpr qint64 Run = 1;
    static constexpr int SeatsInHall = 185;
};

bool FillBookingFixture(const QDate& today);

// A ticket of the show as another program or an earlier sale left it, with
// its seat rows: status "ONLINE", "TELE", "COMPLIMENT" or "CANCEL" go to the
// counter tables, "RESERVE" to the telephone tables (with a caller). seats:
// "E1 E2".
bool AddTicket(qint64 ticketNo, const QString& status, qint64 classId, const QDate& date,
               int showId, const QString& seats, double total = 0, qint64 hallId = 1,
               const QString& callerName = {}, const QString& callerPhone = {});

// The whole show of the fixture as the map sees it, for tests and screenshots:
// a counter ticket, a cancelled one, telephone, complimentary and reserved
// seats on `date`'s EVENING show (show 4).
bool AddShowBookings(const QDate& date);

} // namespace tiravo::test
