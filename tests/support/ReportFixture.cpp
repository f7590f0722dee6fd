/*
 * Fills the open database with the report tests' box office inside one transaction: halls, seat
 * classes, a distributor, two movie runs and their shows first, then each ticket's booking header
 * with one detail row per seat. The first insert that fails makes the function return false before
 * the commit, so true means every row was written and committed.
 */
#include "ReportFixture.h"

#include "core/db/Sql.h"

#include <QVariantList>

namespace tiravo::test {

bool FillReportFixture()
{
    // One commit for the whole fixture.
    Transaction transaction;
    auto run = [](const char* sql, const QVariantList& values) {
        return ExecuteSql(QString::fromLatin1(sql), values).ok();
    };
    // Each value list below has one value per ? mark, counting the marks inside quotes and between
    // # signs, in the same order.
    const char* hall = "insert into hall (hallid,hallname) values (?,'?')";
    const char* cls = "insert into class (classid,class,hallid,colorid,colorcode,charge,tax,"
                      "surcharge) values (?,'?',?,?,'?',?,?,?)";
    const char* movie = "insert into movie (movid,name,hallid,did,noofshows,dtfrom) values "
                        "(?,'?',?,1,2,#?#)";
    const char* show = "insert into moviedetail (sno,movid,showid,showname,timefrom) values "
                       "(?,?,?,'?','?')";
    // The && chain stops at the first failed insert. The class rows hold per-seat charge, tax and
    // surcharge, such as GOLD in hall 1 at 100, 20 and 5, which the tickets below repeat.
    bool ok = run(hall, {1, "SCREEN 1"}) && run(hall, {2, "SCREEN 2"}) &&
              run(cls, {1, "GOLD", 1, 1, "1", 100, 20, 5}) &&
              run(cls, {2, "SILVER", 1, 2, "2", 60, 10, 2}) &&
              run(cls, {3, "BALCONY", 2, 1, "1", 80, 15, 5}) &&
              run("insert into distributor (did,name) values (1,'?')", {"REELS"}) &&
              run(movie, {1, "O'NEIL & SONS <2>", 1, QDate(2003, 3, 1)}) &&
              run(movie, {2, "MONSOON, PART 2", 2, QDate(2003, 3, 1)}) &&
              run(show, {1, 1, 1, "MORNING", "9:30"}) && run(show, {2, 1, 4, "EVENING", "18:45"}) &&
              run(show, {3, 2, 3, "MATINEE", "14:30"});
    if (!ok)
        return false;

    struct Ticket
    {
        int no;
        QDate date;
        int showId;
        const char* showName;
        int hallId;
        int classId;
        int movId;
        QStringList seats;
        double charge, tax, surcharge;
        const char* status;
        const char* cashier;
    };
    const QList<Ticket> tickets{
        {1, {2003, 3, 6}, 1, "MORNING", 1, 2, 1, {"B1"}, 60, 10, 2, "ONLINE", "ANITA"},
        {2, {2003, 3, 7}, 4, "EVENING", 1, 1, 1, {"A7", "A8", "A9"}, 100, 20, 5, "ONLINE", "ANITA"},
        {3, {2003, 3, 7}, 4, "EVENING", 1, 2, 1, {"B4", "B5"}, 60, 10, 2, "TELE", "PHONE"},
        {4, {2003, 3, 10}, 3, "MATINEE", 2, 3, 2, {"D3"}, 80, 15, 5, "COMPLIMENT", "RAVI"},
        {5, {2003, 3, 10}, 3, "MATINEE", 2, 3, 2, {"D4", "D5"}, 80, 15, 5, "CANCEL", "RAVI"},
        {6, {2003, 3, 14}, 3, "MATINEE", 2, 3, 2, {"C1", "C2"}, 80, 15, 5, "ONLINE", "RAVI"},
        {7, {2003, 3, 14}, 1, "MORNING", 1, 1, 1, {"A1"}, 100, 20, 5, "CANCEL", "ANITA"},
        {8, {2003, 3, 15}, 4, "EVENING", 1, 1, 1, {"A2"}, 100, 20, 5, "ONLINE", "ANITA"},
    };
    // Counts across all tickets, so every bookingdtl row gets its own sno: ticket 1's B1 is 1,
    // ticket 2's A7 A8 A9 are 2 to 4, and ticket 3's seats are 5 and 6.
    int sno = 0;
    for (const Ticket& t : tickets) {
        const int n = int(t.seats.size());
        // The header amounts are the per-seat fares times the seat count. Ticket 2 has 3 seats, so
        // it gets 300, 60 and 15, and a total of 125 × 3 = 375.
        ok = run("insert into bookinghdr (ticketno,showdt,showid,hallid,showname,classid,movid,"
                 "noofseats,amount,tax,surcharge,total,status,bookedby) values "
                 "(?,#?#,?,?,'?',?,?,?,?,?,?,?,'?','?')",
                 {t.no, t.date, t.showId, t.hallId, t.showName, t.classId, t.movId, n, t.charge * n,
                  t.tax * n, t.surcharge * n, (t.charge + t.tax + t.surcharge) * n, t.status,
                  t.cashier});
        for (const QString& seat : t.seats) {
            // Once one insert fails, ok && skips the remaining seats. A seat such as "A7" splits
            // into row "A" and seat number 7.
            ok = ok && run("insert into bookingdtl (sno,ticketno,row,seatno) values (?,?,'?',?)",
                           {++sno, t.no, seat.left(1), seat.mid(1).toInt()});
        }
        if (!ok)
            return false;
    }
    return transaction.commit().ok();
}

} // namespace tiravo::test
