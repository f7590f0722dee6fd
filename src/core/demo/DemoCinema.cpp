/*
 * Fills an empty database with a demo cinema: three halls with classes and seats, three
 * distributors, the film runs of the week of a given day, and one day of counter sales, telephone
 * reservations and cancellations. FillDemoCinema hashes the passwords first. Then, inside one
 * Transaction, it checks that no hall exists, has Writer reserve the next id of every table, and
 * writes users, halls, distributors, runs and tickets in that order, because later rows look up
 * the ids of earlier ones by index. The sales come from sellShow, driven by a Dice seeded from the
 * date, so the same day always yields the same sales. Any failed step returns Failed with its
 * reason, and the Transaction's destructor rolls the whole fill back.
 */
#include "core/demo/DemoCinema.h"

#include "core/db/Dialect.h"
#include "core/db/Sql.h"
#include "core/masters/Schedule.h"
#include "core/passwords/Password.h"
#include "core/program/Locations.h"
#include "core/seatplan/SeatPlan.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QVariantList>
#include <algorithm>
#include <array>
#include <random>
#include <tuple>

namespace tiravo {

namespace {
// This file's texts, translated under the context DemoCinema.
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(DemoCinema)
};
} // namespace

namespace {

// The prices of one seat in a class; addTicket multiplies each of them by the number of seats in
// the ticket.
struct ClassSpec
{
    const char* name;
    double charge;
    double tax; // 18 % of the charge
    double surcharge;
};

// One row of a hall's plan: its seats lie in one class, in runs of cells.
struct RowSpec
{
    // Grid row of the plan: RowLetter turns it into the stored row letter, and CellIndexOf turns
    // it, with a cell, into the seat's position.
    int row;
    // Index into the hall's classes list, which is also the index into Writer's classIds_ for that
    // hall.
    int classIndex;
    QList<std::pair<int, int>> places; // first and last cell of each block
};

// A hall as the demo writes it. Its position in FillDemoCinema's list is the index that
// RunSpec::hall and Ticket::hall use.
struct HallSpec
{
    const char* name;
    QList<ClassSpec> classes;
    // One start time per show slot, in H:mm form; sellShow parses it, and addRun stores it as the
    // show's timefrom.
    std::array<const char*, ShowSlots> times;
    QList<RowSpec> rows;
};

// About 120 seats in a fan that widens towards the back.
HallSpec smallHall()
{
    // A class's position i in this list becomes colour id i+1 in addHall. Each tax is 18 % of the
    // charge, for example 150 gives 27.
    HallSpec hall{"SCREEN 1",
                  {{"CLASSIC", 150, 27, 3}, {"RECLINER", 300, 54, 6}},
                  {"10:00", "13:00", "16:00", "19:00", "22:00"},
                  {}};
    // Ten rows with 8 to 14 seats each, 120 in all; rows 0 to 5 are class 0 and rows 6 to 9 are
    // class 1.
    const int widths[] = {8, 10, 10, 12, 12, 12, 14, 14, 14, 14};
    for (int row = 0; row < 10; ++row) {
        // Near the left edge, where the counter's seat map starts.
        const int first = 8 - widths[row] / 2;
        hall.rows.append({row, row < 6 ? 0 : 1, {{first, first + widths[row] - 1}}});
    }
    return hall;
}

// About 300 seats in two blocks with an aisle between them, a cross aisle
// between the classes, and a balcony row at the back.
HallSpec mediumHall()
{
    HallSpec hall{"SCREEN 2",
                  {{"SILVER", 100, 18, 2}, {"GOLD", 150, 27, 3}, {"BALCONY", 200, 36, 4}},
                  {"10:30", "13:30", "16:30", "19:30", "22:30"},
                  {}};
    // Cells 13 and 14 stay empty as the aisle. Rows 6 and 13 have no seats, which gives the cross
    // aisle and the gap before the balcony: 144 + 144 + 20 = 308 seats.
    const QList<std::pair<int, int>> blocks = {{1, 12}, {15, 26}};
    for (int row = 0; row < 6; ++row)
        hall.rows.append({row, 0, blocks});
    for (int row = 7; row < 13; ++row)
        hall.rows.append({row, 1, blocks});
    hall.rows.append({14, 2, {{4, 23}}});
    return hall;
}

// A thousand seats: every cell of the grid.
HallSpec largeHall()
{
    HallSpec hall{"SCREEN 3",
                  {{"STALLS", 100, 18, 2}, {"EXECUTIVE", 150, 27, 3}, {"ROYAL", 250, 45, 5}},
                  {"11:00", "14:00", "17:00", "20:00", "23:00"},
                  {}};
    // Rows 0 to 7 are class 0, rows 8 to 15 are class 1, and every later row is class 2.
    for (int row = 0; row < RowCount; ++row)
        hall.rows.append({row, row < 8 ? 0 : (row < 16 ? 1 : 2), {{0, SeatsPerRow - 1}}});
    return hall;
}

struct DistributorSpec
{
    const char* name;
    const char* company;
    const char* address;
    const char* city;
    const char* state;
    const char* phone;
    const char* mobile;
    const char* email;
    double charge;
};

const DistributorSpec Distributors[] = {
    {"SUNRISE FILMS", "SUNRISE FILMS PVT LTD", "12 STUDIO ROAD, ANDHERI WEST", "MUMBAI",
     "MAHARASHTRA", "022-5550101", "555-0101", "bookings@sunrise-films.example", 40000},
    {"LOTUS PICTURES", "LOTUS PICTURES AND CO", "4 MG ROAD", "BENGALURU", "KARNATAKA",
     "080-5550202", "555-0202", "release@lotus-pictures.example", 25000},
    {"BAYVIEW RELEASING", "BAYVIEW RELEASING LLP", "88 MOUNT ROAD", "CHENNAI", "TAMIL NADU",
     "044-5550303", "555-0303", "office@bayview-releasing.example", 30000},
};

// One film's run in one hall; addRun turns the day offsets into dates from the Monday of today's
// week.
struct RunSpec
{
    int hall; // index into the halls
    const char* name;
    int distributor; // index into Distributors
    int fromDays;    // first day, counted from the week's Monday
    // Day 3 is Thursday and day 4 is Friday, which is how the second hall's two runs meet without
    // overlap; 99 becomes a NULL dtto.
    int toDays;      // last day, or 99 while the run is open
};

// The week of `today`, Monday to Sunday, always has a run in every hall; the
// second hall changes its film on Friday, as releases do.
const RunSpec Runs[] = {
    {0, "MONSOON LETTERS", 0, -3, 99},
    {1, "RIVER OF KITES", 1, -10, 3},
    {1, "CHAI AND CHESS", 0, 4, 99},
    {2, "THE BRASS ELEPHANT", 2, -10, 99},
};

// addTicket picks a caller by the reservation number modulo the length of this list.
const char* const Callers[] = {"ANITA RAO",   "VIKRAM SHAH", "MEERA IYER",  "ARJUN NAIR",
                               "FATIMA KHAN", "RAHUL GUPTA", "SNEHA JOSHI", "DAVID D'SOUZA",
                               "PRIYA MENON", "KARAN MEHTA", "LATA PILLAI", "JOHN FERNANDES"};
const char* const Streets[] = {"LINK ROAD", "STATION ROAD", "CHURCH STREET", "LAKE VIEW",
                               "PARK AVENUE"};

// How full each show of today is, before a little chance: mornings are quiet,
// evenings busy.
constexpr std::array<double, ShowSlots> Fill = {0.18, 0.28, 0.38, 0.62, 0.48};

// The id rule for many rows of one table in one transaction: the largest id
// plus one, read once inside the transaction, then counted on.
class Ids
{
public:
    // Must run inside the fill's transaction before any insert into the table, so that the ids
    // handed out after it are past every existing row.
    DbStatus start(const QString& table, const QString& column)
    {
        const DbResult<qint64> next = NextId(table, column);
        if (!next)
            return next.error();
        next_ = *next;
        return {};
    }
    // Returns the current id and then advances: if NextId gave 5, the calls to take return 5, 6, 7
    // and so on.
    qint64 take() { return next_++; }

private:
    qint64 next_ = 0;
};

// A small generator whose numbers depend only on its seed, the same on every
// platform (the standard fixes mt19937's sequence, not its distributions').
class Dice
{
public:
    // The seed is the date's Julian day cut to 32 bits, so one date always replays one sequence.
    explicit Dice(const QDate& date) : engine_(std::uint32_t(date.toJulianDay())) {}
    // Returns a number from 0 to n-1. For n of 1 or less it returns 0 without drawing, which
    // leaves the sequence of later draws unchanged.
    int below(int n) { return n <= 1 ? 0 : int(engine_() % std::uint32_t(n)); }

private:
    std::mt19937 engine_;
};

struct Seat
{
    QString row;
    int number = 0;
};

// Counter tickets are written to bookinghdr and bookingdtl; Telephone tickets are written to
// telebookhdr, callerinfo and telebookdtl.
enum class Kind { Counter, Telephone };

struct Ticket
{
    Kind kind = Kind::Counter;
    int hall = 0;
    int slot = 0;
    int classIndex = 0;
    QString status;
    QString bookedBy;
    QDateTime soldAt;      // a counter's sale; none for the telephone program's
    QDateTime cancelledAt; // a counter's cancellation
    QString cancelledBy;
    QList<Seat> seats;
};

// The counters open at nine, and the first cashier hands over to the next at
// four: a ticket is sold by whoever sits at the counter at its sale time.
constexpr int CountersOpen = 9 * 60;
// Sales from 16:00 on are credited to the last cashier in the list.
constexpr int ShiftChange = 16 * 60;

// Needs at least one cashier; with exactly one, that cashier sells all day.
QString cashierAt(const QStringList& cashiers, int minute)
{
    return cashiers.at(minute < ShiftChange ? 0 : cashiers.size() - 1);
}

// Turns a minute of the day into a time on `day`; the minute must stay below 24 * 60 for the QTime
// to be valid.
QDateTime at(const QDate& day, int minute, int second)
{
    return QDateTime(day, QTime(minute / 60, minute % 60, second));
}

// The seats of a row, numbered per class from the left.
struct RowSeats
{
    int classIndex = 0;
    QString letter;
    int seats = 0;
};

// Gives one entry per RowSpec. The seats are counted across all of the row's blocks, so sellShow's
// seat i+1 matches addHall's running number: in the medium hall, cells 15 to 26 become seats 13 to
// 24.
QList<RowSeats> rowSeatsOf(const HallSpec& hall)
{
    QList<RowSeats> rows;
    for (const RowSpec& row : hall.rows) {
        int count = 0;
        for (const auto& [first, last] : row.places)
            count += last - first + 1;
        rows.append({row.classIndex, RowLetter(row.row), count});
    }
    return rows;
}

// Sells one show of `day` partly: groups of one to six neighbours in one
// row, most at the counters, some by telephone, a few given away or
// cancelled. The counters sell from their opening until ten minutes before
// the show; a cancellation follows its sale within the hour, before the show.
QList<Ticket> sellShow(const HallSpec& hall, int hallIndex, int slot, const QDate& day, Dice& dice,
                       const QStringList& cashiers)
{
    const QTime startTime =
        QTime::fromString(QString::fromLatin1(hall.times.at(std::size_t(slot))), u"H:mm");
    const int starts = startTime.hour() * 60 + startTime.minute();
    // A 10:00 show stops selling at 9:50 (590). The max keeps the last sale from falling before
    // the counters open.
    const int lastSale = std::max(CountersOpen, starts - 10);
    const QList<RowSeats> rows = rowSeatsOf(hall);
    int capacity = 0;
    QList<QList<bool>> taken;
    for (const RowSeats& row : rows) {
        capacity += row.seats;
        taken.append(QList<bool>(row.seats, false));
    }
    // The slot's fill moves by up to ten points either way: slot 3 with a draw of 15 gives 0.67,
    // and a capacity of 120 then gives a target of 80 seats.
    const double share = Fill[std::size_t(slot)] + (dice.below(21) - 10) / 100.0;
    const int target = int(capacity * share);
    static const int groupSizes[] = {1, 2, 2, 2, 2, 3, 3, 4, 4, 4, 5, 6};

    QList<Ticket> tickets;
    int sold = 0;
    // The bound of 20 tries per seat stops the loop when the free gaps no longer fit the groups
    // that are drawn.
    for (int attempt = 0; sold < target && attempt < 20 * capacity; ++attempt) {
        const int r = dice.below(int(rows.size()));
        const int n = groupSizes[dice.below(int(std::size(groupSizes)))];
        const RowSeats& row = rows.at(r);
        if (n > row.seats)
            continue;
        // The start is chosen so that the whole group fits inside the row; the group is then
        // skipped if any of its seats is already taken.
        const int start = dice.below(row.seats - n + 1);
        bool free = true;
        for (int i = start; i < start + n && free; ++i)
            free = !taken[r][i];
        if (!free)
            continue;

        Ticket ticket;
        ticket.hall = hallIndex;
        ticket.slot = slot;
        ticket.classIndex = row.classIndex;
        for (int i = start; i < start + n; ++i)
            ticket.seats.append({row.letter, i + 1});
        // Out of 100 draws: 66 ONLINE, 8 cancelled counter sales, 8 TELE, 5 COMPLIMENT and 13
        // telephone program reservations, of which one in six is cancelled.
        const int kind = dice.below(100);
        if (kind < 66) {
            ticket.status = QStringLiteral("ONLINE");
        } else if (kind < 74) {
            ticket.status = QStringLiteral("CANCEL");
        } else if (kind < 82) {
            ticket.status = QStringLiteral("TELE");
        } else if (kind < 87) {
            ticket.status = QStringLiteral("COMPLIMENT");
        } else {
            ticket.kind = Kind::Telephone;
            // Now and then a caller's reservation has been cancelled at a counter.
            ticket.status =
                dice.below(6) == 0 ? QStringLiteral("CANCEL") : QStringLiteral("RESERVE");
        }
        // TELE and COMPLIMENT tickets get no sale time, so the sort in FillDemoCinema places them
        // with the reservations, ahead of every counter sale.
        if (ticket.status == QLatin1String("TELE") ||
            ticket.status == QLatin1String("COMPLIMENT")) {
            ticket.bookedBy = QStringLiteral("TELEPHONE");
        } else if (ticket.kind == Kind::Counter) {
            const int sold = CountersOpen + dice.below(lastSale - CountersOpen + 1);
            ticket.soldAt = at(day, sold, dice.below(60));
            ticket.bookedBy = cashierAt(cashiers, sold);
            if (ticket.status == QLatin1String("CANCEL")) {
                // The cap keeps a cancellation before the show. Because a sale happens at least
                // ten minutes before the start, the cancellation still comes after its sale.
                const int cancelled = std::min(sold + 1 + dice.below(60), starts - 1);
                ticket.cancelledAt = at(day, cancelled, dice.below(60));
                ticket.cancelledBy = cashierAt(cashiers, cancelled);
            }
        }
        // A cancelled ticket or reservation leaves its seats free.
        if (ticket.status != QLatin1String("CANCEL")) {
            for (int i = start; i < start + n; ++i)
                taken[r][i] = true;
            sold += n;
        }
        tickets.append(ticket);
    }
    return tickets;
}

// Writes the demo's rows; a step that failed returns false and leaves its
// reason in error().
class Writer
{
public:
    // For a Wednesday (day 3), today.addDays(-2) gives the Monday.
    explicit Writer(const QDate& today)
        : today_(today), monday_(today.addDays(1 - today.dayOfWeek()))
    {}

    const DbError& error() const { return error_; }

    // Reads the next id of each of the ten tables once. It must succeed before any add call, since
    // every add takes its ids from these counters.
    bool startIds()
    {
        const std::tuple<Ids*, const char*, const char*> ids[] = {
            {&users_, "admin", "userid"},           {&halls_, "hall", "hallid"},
            {&classes_, "class", "classid"},        {&seats_, "seat", "seatid"},
            {&distributors_, "distributor", "did"}, {&runs_, "movie", "movid"},
            {&shows_, "moviedetail", "sno"},        {&tickets_, "bookinghdr", "ticketno"},
            {&ticketSeats_, "bookingdtl", "sno"},   {&reservations_, "telebookhdr", "ticketno"}};
        for (const auto& [next, table, column] : ids) {
            if (!check(next->start(QString::fromLatin1(table), QString::fromLatin1(column))))
                return false;
        }
        return true;
    }

    bool addUser(const QString& name, const QString& hash)
    {
        return exec("insert into admin (userid,\"user\",pwd,status) values (?,'?','?','OUT')",
                    {users_.take(), name, hash});
    }

    // Writes the hall, then its classes, then its seats. The hall's ids are recorded only after
    // all of them are written, so hallIds_ and classIds_ line up with the order of the halls list.
    bool addHall(const HallSpec& hall)
    {
        const qint64 hallId = halls_.take();
        if (!exec("insert into hall (hallid,hallname) values (?,'?')",
                  {hallId, QString::fromLatin1(hall.name)}))
            return false;
        QList<qint64> classIds;
        for (int i = 0; i < hall.classes.size(); ++i) {
            const ClassSpec& c = hall.classes.at(i);
            // The colour of the slot, copied as the class screen copies it.
            DbStatus status;
            // Copies the code of colour i+1; if no such colour exists, the null result is stored
            // as empty text.
            const QVariant code =
                QueryValue(QStringLiteral("select code from color where id=?"), {i + 1}, &status);
            if (!check(status))
                return false;
            const qint64 classId = classes_.take();
            if (!exec("insert into class (classid,class,hallid,colorid,colorcode,charge,tax,"
                      "surcharge) values (?,'?',?,?,'?',?,?,?)",
                      {classId, QString::fromLatin1(c.name), hallId, i + 1, code.toString(),
                       c.charge, c.tax, c.surcharge}))
                return false;
            classIds.append(classId);
        }
        for (const RowSpec& row : hall.rows) {
            int number = 0;
            // The seat number counts on across the row's blocks, while the position comes from the
            // grid cell, so aisle cells are skipped in numbering but not in position.
            for (const auto& [first, last] : row.places) {
                for (int place = first; place <= last; ++place) {
                    if (!exec("insert into seat (seatid,classid,hallid,row,seatno,position) "
                              "values (?,?,?,'?',?,?)",
                              {seats_.take(), classIds.at(row.classIndex), hallId,
                               RowLetter(row.row), ++number, CellIndexOf(row.row, place)}))
                        return false;
                }
            }
        }
        hallIds_.append(hallId);
        classIds_.append(classIds);
        return true;
    }

    bool addDistributor(const DistributorSpec& d)
    {
        const qint64 did = distributors_.take();
        // The id is recorded before the insert, so didOf_ keeps the order of Distributors; a
        // failure ends the fill in any case.
        didOf_.append(did);
        return exec("insert into distributor (did,name,companyname,address,city,state,resno,"
                    "offno,mobile,email,charge) values (?,'?','?','?','?','?','?','?','?','?',?)",
                    {did, QString::fromLatin1(d.name), QString::fromLatin1(d.company),
                     QString::fromLatin1(d.address), QString::fromLatin1(d.city),
                     QString::fromLatin1(d.state), QString(), QString::fromLatin1(d.phone),
                     QString::fromLatin1(d.mobile), QString::fromLatin1(d.email), d.charge});
    }

    bool addRun(const RunSpec& run, const HallSpec& hall)
    {
        const qint64 movid = runs_.take();
        const QDate from = monday_.addDays(run.fromDays);
        // A null QVariant binds NULL through the #?# placeholder, which marks the run as open.
        const QVariant to = run.toDays == 99 ? QVariant() : QVariant(monday_.addDays(run.toDays));
        if (!exec("insert into movie (movid,name,hallid,did,noofshows,dtfrom,dtto) values "
                  "(?,'?',?,?,?,#?#,#?#)",
                  {movid, QString::fromLatin1(run.name), hallIds_.at(run.hall),
                   didOf_.at(run.distributor), ShowSlots, from, to}))
            return false;
        // Writes one moviedetail row per slot; showid is the slot plus one, the same number that
        // bookinghdr stores.
        for (int slot = 0; slot < ShowSlots; ++slot) {
            if (!exec("insert into moviedetail (sno,movid,showid,showname,timefrom) values "
                      "(?,?,?,'?','?')",
                      {shows_.take(), movid, slot + 1, ShowName(slot),
                       QString::fromLatin1(hall.times.at(std::size_t(slot)))}))
                return false;
        }
        // The run that covers today becomes its hall's run for every ticket. A later run in Runs
        // that also covered today would replace it.
        if (from <= today_ && (!to.isValid() || to.toDate() >= today_))
            todaysRun_[run.hall] = movid;
        return true;
    }

    bool addTicket(const Ticket& t, const HallSpec& hall)
    {
        const ClassSpec& c = hall.classes.at(t.classIndex);
        const qint64 hallId = hallIds_.at(t.hall);
        const qint64 classId = classIds_.at(t.hall).at(t.classIndex);
        const qint64 movid = todaysRun_[t.hall];
        const int n = int(t.seats.size());
        if (t.kind == Kind::Telephone) {
            const qint64 no = reservations_.take();
            // The reservation number also drives the made-up address and phone: number 13 gives
            // caller 1, house 2 (91 % 90 + 1), street 3 and phone suffix 13.
            const int caller = int(no % qint64(std::size(Callers)));
            if (!exec("insert into telebookhdr (ticketno,hallid,showdt,showname,classid,movid,"
                      "status) values (?,?,#?#,'?',?,?,'?')",
                      {no, hallId, today_, ShowName(t.slot), classId, movid, t.status}) ||
                !exec("insert into callerinfo (ticketid,name,address,phone,noofseats) values "
                      "(?,'?','?','?',?)",
                      {no, QString::fromLatin1(Callers[caller]),
                       QStringLiteral("%1 %2")
                           .arg(no * 7 % 90 + 1)
                           .arg(QString::fromLatin1(Streets[no % qint64(std::size(Streets))])),
                       QStringLiteral("555-01%1").arg(no % 100, 2, 10, QLatin1Char('0')), n}))
                return false;
            for (const Seat& seat : t.seats) {
                if (!exec("insert into telebookdtl (ticketno,row,seatno) values (?,'?',?)",
                          {no, seat.row, seat.number}))
                    return false;
            }
            return true;
        }
        const qint64 no = tickets_.take();
        // Three RECLINER seats give 900 + 162 + 18, a total of 1080.
        const double amount = c.charge * n;
        const double tax = c.tax * n;
        const double surcharge = c.surcharge * n;
        // A missing time binds as NULL; a present one is converted as Dialect::timestampValue
        // requires.
        const auto stamp = [](const QDateTime& time) {
            return time.isValid() ? Dialect::timestampValue(time) : QVariant();
        };
        // A cancelled counter sale records ONLINE as its status before cancellation; every other
        // ticket leaves that column NULL.
        const QString before =
            t.cancelledAt.isValid() ? QStringLiteral("ONLINE") : QString(); // a sale, cancelled
        if (!exec("insert into bookinghdr (ticketno,showdt,showid,hallid,showname,classid,movid,"
                  "noofseats,amount,tax,surcharge,total,status,bookedby,soldat,cancelledat,"
                  "cancelledby,cancelledstatus) values "
                  "(?,#?#,?,?,'?',?,?,?,?,?,?,?,'?','?',?,?,?,?)",
                  {no, today_, t.slot + 1, hallId, ShowName(t.slot), classId, movid, n, amount, tax,
                   surcharge, tax + amount + surcharge, t.status, t.bookedBy, stamp(t.soldAt),
                   stamp(t.cancelledAt), t.cancelledBy.isEmpty() ? QVariant() : t.cancelledBy,
                   before.isEmpty() ? QVariant() : before}))
            return false;
        for (const Seat& seat : t.seats) {
            if (!exec("insert into bookingdtl (sno,ticketno,row,seatno) values (?,?,'?',?)",
                      {ticketSeats_.take(), no, seat.row, seat.number}))
                return false;
        }
        return true;
    }

private:
    QDate today_;
    QDate monday_;
    // Keeps the reason of the latest failure only; a success leaves error_ as it was.
    bool check(const DbStatus& status)
    {
        if (!status)
            error_ = status.error();
        return status.ok();
    }
    // Goes through ExecutePrepared, so each statement text is prepared once and reused for every
    // row written with it.
    bool exec(const char* sql, const QVariantList& values)
    {
        return check(ExecutePrepared(QString::fromLatin1(sql), values));
    }

    DbError error_;
    Ids users_, halls_, classes_, seats_, distributors_, runs_, shows_, tickets_, ticketSeats_,
        reservations_;
    QList<qint64> hallIds_;
    QList<QList<qint64>> classIds_;
    QList<qint64> didOf_;
    // One slot per hall, zero until addRun finds the hall's run for today.
    std::array<qint64, 3> todaysRun_{};
};

} // namespace

QString NewDemoPassword()
{
    // The alphabet leaves out I, L, O, 0 and 1. sizeof - 1 excludes the terminating NUL, so there
    // are 31 choices for each of the 10 characters.
    static const char alphabet[] = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
    QString password;
    for (int i = 0; i < 10; ++i)
        password.append(
            QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]));
    return password;
}

// Gives one user per entry of DemoUserNames, in order, each with a fresh password.
QList<DemoUser> NewDemoUsers()
{
    QList<DemoUser> users;
    for (const QString& name : DemoUserNames)
        users.append({name, NewDemoPassword()});
    return users;
}

QString DemoDatabasePath()
{
    return QDir(DataFolder()).filePath(QStringLiteral("tiravo-demo.db"));
}

// Skips args[0], the program path, and accepts both "--database" on its own and "--database=…".
bool NamesDatabase(const QStringList& args)
{
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--database") ||
            args.at(i).startsWith(QLatin1String("--database=")))
            return true;
    }
    return false;
}

DemoResult FillDemoCinema(const QDate& today, const QList<DemoUser>& users)
{
    // Hashing takes a moment per password: before the transaction, not in it.
    QList<std::pair<QString, QString>> hashes;
    for (const DemoUser& user : users) {
        // The first name gets no admin row here; only the names after it are hashed and written.
        if (user.name == DemoUserNames.first())
            continue;
        const QString hash = HashPassword(user.password);
        // An empty hash ends the fill before any transaction is opened.
        if (hash.isEmpty())
            return {DemoOutcome::Failed,
                    DbError::because(Tr::tr("the password could not be hashed"))};
        hashes.append({user.name, hash});
    }

    Transaction transaction;
    if (!transaction.ok())
        return {DemoOutcome::Failed, transaction.error()};
    DbStatus status;
    const QVariant hallCount = QueryValue(QStringLiteral("select count(*) from hall"), {}, &status);
    if (!status)
        return {DemoOutcome::Failed, status.error()};
    // Returning here lets the Transaction's destructor roll back; nothing has been written yet.
    if (hallCount.toLongLong() > 0)
        return DemoOutcome::NotEmpty;

    Writer writer(today);
    if (!writer.startIds())
        return {DemoOutcome::Failed, writer.error()};
    for (const auto& [name, hash] : hashes) {
        if (!writer.addUser(name, hash))
            return {DemoOutcome::Failed, writer.error()};
    }
    // The order of this list gives the hall indexes used by Runs, by Ticket::hall and by Writer's
    // id lists.
    const QList<HallSpec> halls = {smallHall(), mediumHall(), largeHall()};
    for (const HallSpec& hall : halls) {
        if (!writer.addHall(hall))
            return {DemoOutcome::Failed, writer.error()};
    }
    for (const DistributorSpec& d : Distributors) {
        if (!writer.addDistributor(d))
            return {DemoOutcome::Failed, writer.error()};
    }
    for (const RunSpec& run : Runs) {
        if (!writer.addRun(run, halls.at(run.hall)))
            return {DemoOutcome::Failed, writer.error()};
    }

    Dice dice(today);
    // The names after the first are the cashiers; cashierAt takes the first of them before 16:00
    // and the last after.
    const QStringList cashiers = DemoUserNames.mid(1);
    QList<Ticket> tickets;
    // Dice is drawn hall by hall and slot by slot. Changing this order changes every sale
    // generated for the date.
    for (int h = 0; h < halls.size(); ++h) {
        for (int slot = 0; slot < ShowSlots; ++slot)
            tickets += sellShow(halls.at(h), h, slot, today, dice, cashiers);
    }
    // Numbered in the order they were sold, as the counters number them; the
    // telephone program's come first.
    std::stable_sort(tickets.begin(), tickets.end(), [](const Ticket& a, const Ticket& b) {
        return a.soldAt.isValid() && b.soldAt.isValid() ? a.soldAt < b.soldAt
                                                        : !a.soldAt.isValid() && b.soldAt.isValid();
    });
    for (const Ticket& ticket : tickets) {
        if (!writer.addTicket(ticket, halls.at(ticket.hall)))
            return {DemoOutcome::Failed, writer.error()};
    }
    // Only the commit makes the rows visible; its failure is reported like any other.
    if (const DbStatus committed = transaction.commit(); !committed)
        return {DemoOutcome::Failed, committed.error()};
    return DemoOutcome::Filled;
}

} // namespace tiravo
