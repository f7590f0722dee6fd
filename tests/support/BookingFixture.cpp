/*
 * Fills the open database with the halls, classes, seats, distributor and two film runs that the
 * booking tests sell from, and adds tickets to the counter or telephone tables. Every insert goes
 * through run, which binds the values into the statement's ? markers through ExecuteSql, and the
 * first failure stops the chain with false. FillBookingFixture holds a single Transaction over the
 * whole fill and commits only at the end. AddTicket and AddShowBookings open no transaction of
 * their own.
 */
#include "BookingFixture.h"

#include "core/db/Sql.h"
#include "core/masters/Schedule.h"

#include <QStringList>
#include <QVariantList>

namespace tiravo::test {

namespace {

// Only success or failure is kept; the error that ExecuteSql reports is dropped here.
bool run(const char* sql, const QVariantList& values)
{
    return ExecuteSql(QString::fromLatin1(sql), values).ok();
}

// Shared by every addSeats call, so each seat gets the next seatid; FillBookingFixture resets it
// to 1 before each fill.
int nextSeatId = 1;

// Seats of one class in one row, numbered from `first` left to right.
bool addSeats(qint64 hall, qint64 classId, int row, int fromPlace, int toPlace, int first = 1)
{
    // Row index 0 is letter A. For row 4 with places 30 to 34 and first 1, the seats are E1 to E5
    // at positions 230 to 234, which stay clear of E's cells 2 to 21 at positions 202 to 221.
    for (int place = fromPlace; place <= toPlace; ++place) {
        if (!run("insert into seat (seatid,classid,hallid,row,seatno,position) values "
                 "(?,?,?,'?',?,?)",
                 {nextSeatId++, classId, hall, QString(QChar(u'A' + row)),
                  first + place - fromPlace, 50 * row + place}))
            return false;
    }
    return true;
}

bool addRun(qint64 movid, qint64 hall, const QString& name, const QDate& from)
{
    // Each run uses distributor 1 and five shows, starting at `from`; dtto is left unset.
    if (!run("insert into movie (movid,name,hallid,did,noofshows,dtfrom) values "
             "(?,'?',?,1,5,#?#)",
             {movid, name, hall, from}))
        return false;
    const char* times[] = {"10:00", "13:00", "16:00", "19:00", "22:00"};
    // Slots 0 to 4 become show ids 1 to 5, and sno is movid times ten plus the slot: film 2, slot
    // 3 gives sno 23, show 4 at 19:00.
    for (int slot = 0; slot < 5; ++slot) {
        if (!run("insert into moviedetail (sno,movid,showid,showname,timefrom) values "
                 "(?,?,?,'?','?')",
                 {movid * 10 + slot, movid, slot + 1, ShowName(slot),
                  QString::fromLatin1(times[slot])}))
            return false;
    }
    return true;
}

} // namespace

bool FillBookingFixture(const QDate& today)
{
    // One commit for the whole fixture.
    Transaction t;
    // Restarts the seat ids, so a second fill numbers its seats from 1 again.
    nextSeatId = 1;
    const char* cls = "insert into class (classid,class,hallid,colorid,colorcode,charge,tax,"
                      "surcharge) values (?,'?',?,?,'?',?,?,?)";
    // Each class has a colour slot and its code, written by QString::number as a decimal string,
    // followed by its charge, tax and surcharge per seat. SILVER is therefore 60 + 10 + 2.
    bool ok = run("insert into hall (hallid,hallname) values (1,'SCREEN 1')", {}) &&
              run("insert into hall (hallid,hallname) values (2,'SCREEN 2')", {}) &&
              run(cls, {1, "SILVER", 1, 1, QString::number(0xb27200), 60, 10, 2}) &&
              run(cls, {2, "GOLD", 1, 2, QString::number(0x009fe6), 100, 20, 5}) &&
              run(cls, {3, "BALCONY", 1, 3, QString::number(0x739e00), 150, 25, 5}) &&
              run(cls, {4, "STALLS", 2, 1, QString::number(0xb27200), 50, 5, 0}) &&
              run("insert into distributor (did,name) values (1,'REELS')", {});
    // Rows A to D are SILVER and rows E to H are GOLD, each with cells 2 to 21, which gives 20
    // seats per row and 80 per class.
    for (int row = 0; ok && row < 4; ++row)
        ok = addSeats(1, 1, row, 2, 21);
    for (int row = 4; ok && row < 8; ++row)
        ok = addSeats(1, 2, row, 2, 21);
    // Adds five SILVER seats at the end of row E, numbered 1 to 5. It also adds BALCONY in row J
    // (index 9) with 20 seats, and hall 2's row A with cells 0 to 9, numbered 1 to 10.
    ok = ok && addSeats(1, 1, 4, 30, 34) && addSeats(1, 3, 9, 10, 29) && addSeats(2, 4, 0, 0, 9);
    // Both runs start three days before `today`, and the commit comes only after every insert has
    // succeeded.
    return ok && addRun(1, 1, QStringLiteral("THE LONG QUEUE"), today.addDays(-3)) &&
           addRun(2, 2, QStringLiteral("SECOND FEATURE"), today.addDays(-3)) && t.commit();
}

bool AddTicket(qint64 ticketNo, const QString& status, qint64 classId, const QDate& date,
               int showId, const QString& seats, double total, qint64 hallId,
               const QString& callerName, const QString& callerPhone)
{
    // Seats are split on spaces and empty parts are dropped, so "E5 E6 E7" gives three. Each
    // seat's first character is the row and the rest its number, so "A10" is row A, seat 10.
    const QStringList list = seats.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Show ids count from 1 and ShowName's slots from 0, matching addRun's showid = slot + 1.
    const QString showName = ShowName(showId - 1);
    // Hall 1 always books film 1, and any other hall books film 2.
    const qint64 movid = hallId == 1 ? 1 : 2;
    if (status == QLatin1String("RESERVE")) {
        if (!run("insert into telebookhdr (ticketno,hallid,showdt,showname,classid,movid,status) "
                 "values (?,?,#?#,'?',?,?,'RESERVE')",
                 {ticketNo, hallId, date, showName, classId, movid}) ||
            !run("insert into callerinfo (ticketid,name,address,phone,noofseats) values "
                 "(?,'?','','?',?)",
                 {ticketNo, callerName, callerPhone, int(list.size())}))
            return false;
        for (const QString& seat : list) {
            if (!run("insert into telebookdtl (ticketno,row,seatno) values (?,'?',?)",
                     {ticketNo, seat.left(1), seat.mid(1).toInt()}))
                return false;
        }
        return true;
    }
    // Both amount and total take `total`, with tax and surcharge at 0. bookedby is JOHN only for
    // ONLINE tickets.
    if (!run("insert into bookinghdr (ticketno,showdt,showid,hallid,showname,classid,movid,"
             "noofseats,amount,tax,surcharge,total,status,bookedby) values "
             "(?,#?#,?,?,'?',?,?,?,?,0,0,?,'?','?')",
             {ticketNo, date, showId, hallId, showName, classId, movid, int(list.size()), total,
              total, status,
              status == QLatin1String("ONLINE") ? QStringLiteral("JOHN") : QString()}))
        return false;
    // Detail rows continue after the highest sno. On an empty bookingdtl, coalesce yields 0 and
    // the first row gets 1.
    const QVariant sno = QueryValue(QStringLiteral("select coalesce(max(sno),0) from bookingdtl"));
    qint64 next = sno.toLongLong() + 1;
    for (const QString& seat : list) {
        if (!run("insert into bookingdtl (sno,ticketno,row,seatno) values (?,?,'?',?)",
                 {next++, ticketNo, seat.left(1), seat.mid(1).toInt()}))
            return false;
    }
    return true;
}

bool AddShowBookings(const QDate& date)
{
    using F = BookingFixture;
    // The totals follow the class prices: three GOLD seats at 100 + 20 + 5 make 375, and two
    // SILVER seats at 60 + 10 + 2 make 144. TELE and COMPLIMENT keep the default total of 0.
    return AddTicket(1, QStringLiteral("ONLINE"), F::Gold, date, 4, QStringLiteral("E5 E6 E7"),
                     375) &&
           AddTicket(2, QStringLiteral("CANCEL"), F::Gold, date, 4, QStringLiteral("F5 F6"), 250) &&
           AddTicket(3, QStringLiteral("TELE"), F::Silver, date, 4, QStringLiteral("B3 B4")) &&
           AddTicket(4, QStringLiteral("COMPLIMENT"), F::Balcony, date, 4, QStringLiteral("J9")) &&
           AddTicket(5, QStringLiteral("ONLINE"), F::Silver, date, 4, QStringLiteral("A10 A11"),
                     144) &&
           AddTicket(101, QStringLiteral("RESERVE"), F::Gold, date, 4, QStringLiteral("H10 H11"), 0,
                     1, QStringLiteral("MARY SMITH"), QStringLiteral("555-0142"));
}

} // namespace tiravo::test
