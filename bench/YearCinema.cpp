/*
 * Fills an empty cinema database with a simulated run of days. A fixed layout of ten halls is
 * built first, then FillYear writes users, distributors, halls, classes and seats, followed by one
 * movie per hall per fortnight, each with five shows. It then walks every day, hall and show,
 * drawing from a random generator seeded for that show alone to place telephone reservations and
 * tickets in a per-show seat grid. Booking rows are buffered in Batch objects that send multi-row
 * inserts. The `plain` query holds one open write transaction, which is committed, after every
 * batch is flushed, on the first of each month and on the last day.
 */
#include "YearCinema.h"

#include "core/db/Dialect.h"
#include "core/db/Schema.h"
#include "core/db/Sql.h"
#include "core/passwords/Password.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <vector>

namespace tiravo::bench {

namespace {

// ShowNames, ShowHours and Demand are parallel arrays of this length; index s is the same show in
// each, and the stored showid is s + 1.
constexpr int ShowsPerDay = 5;
// A day's run is its offset from the first day divided by this, so days 0 to 13 are run 0 and day
// 14 starts run 1.
constexpr int RunDays = 14;
const char* const ShowNames[ShowsPerDay] = {"MORNING", "NOON", "MATINEE", "EVENING", "NIGHT"};
const int ShowHours[ShowsPerDay] = {10, 13, 16, 19, 22};
// The share of a hall that a show sells on a weekday.
const double Demand[ShowsPerDay] = {0.18, 0.28, 0.42, 0.58, 0.46};

// A seat class over the zero-based rows firstRow to lastRow inclusive; charge, tax and surcharge
// are per seat and are multiplied by the group size in bookinghdr.
struct ClassPlan
{
    qint64 id = 0;
    QString name;
    int firstRow = 0;
    int lastRow = 0;
    double charge = 0;
    double tax = 0;
    double surcharge = 0;
};

// Classes are appended SILVER, GOLD, then the optional BALCONY, and chooseClass relies on index 2
// being the balcony.
struct HallLayout
{
    qint64 id = 0;
    int rows = 0;
    int seatsPerRow = 0;
    QList<ClassPlan> classes;

    int capacity() const { return rows * seatsPerRow; }
};

// Hall h (1 to 10) has 8 + h rows of 12 + 2h seats: 126 to 576 seats, 3,270
// in all. The front rows are SILVER, the back ones GOLD, and the larger
// halls have two rows of BALCONY at the back.
QList<HallLayout> layouts()
{
    QList<HallLayout> halls;
    // Class ids run on across halls, so they are unique and ascend in hall order.
    qint64 classId = 0;
    for (int h = 1; h <= YearHalls; ++h) {
        HallLayout hall;
        hall.id = h;
        hall.rows = 8 + h;
        hall.seatsPerRow = 12 + 2 * h;
        const int balcony = h >= 6 ? 2 : 0;
        // SILVER takes 60% of the non-balcony rows, rounded down: hall 1 has 9 rows, so SILVER is
        // rows 0 to 4 and GOLD rows 5 to 8; hall 6 has 14 rows, so SILVER is 0 to 6, GOLD 7 to 11
        // and BALCONY 12 to 13.
        const int silver = (hall.rows - balcony) * 6 / 10;
        hall.classes.append({++classId, QStringLiteral("SILVER"), 0, silver - 1, 120, 18, 2});
        hall.classes.append(
            {++classId, QStringLiteral("GOLD"), silver, hall.rows - balcony - 1, 180, 27, 3});
        if (balcony)
            hall.classes.append({++classId, QStringLiteral("BALCONY"), hall.rows - balcony,
                                 hall.rows - 1, 250, 37.5, 5});
        halls.append(hall);
    }
    return halls;
}

// Multi-row inserts, prepared once for a full batch: the round trips of a
// million single-row statements would take longer than the year itself.
class Batch
{
public:
    // rowsPerStatement is the buffer size at which add sends a statement; every row must carry one
    // value per column, because the placeholders are counted from columns.
    Batch(const QString& table, const QStringList& columns, int rowsPerStatement)
        : table_(table), columns_(columns), perStatement_(rowsPerStatement)
    {}

    // Returns false only when the flush triggered by a full buffer failed, with the reason in
    // error.
    bool add(QVariantList row)
    {
        rows_.append(std::move(row));
        return rows_.size() < perStatement_ || flush();
    }

    bool flush()
    {
        if (rows_.isEmpty())
            return true;
        QSqlQuery partial(DbConnection());
        QSqlQuery* query = &partial;
        // A full buffer reuses full_, which is prepared on the first full flush and kept. A
        // shorter remainder, which only an explicit flush sends, gets a statement prepared for its
        // exact row count.
        if (rows_.size() == perStatement_) {
            if (!fullPrepared_) {
                full_ = QSqlQuery(DbConnection());
                if (!full_.prepare(sql(perStatement_)))
                    return fail(full_);
                fullPrepared_ = true;
            }
            query = &full_;
        } else if (!partial.prepare(sql(int(rows_.size())))) {
            return fail(partial);
        }
        // Binds positionally across rows: column j of row i goes to index i * columns + j,
        // matching the placeholder order that sql() writes.
        int index = 0;
        for (const QVariantList& row : std::as_const(rows_)) {
            for (const QVariant& value : row)
                query->bindValue(index++, value);
        }
        if (!query->exec())
            return fail(*query);
        // Releases the result so that the kept full_ statement can be executed again.
        query->finish();
        // On a failed exec the rows stay buffered; only a successful statement clears them.
        rows_.clear();
        return true;
    }

    QString error;

private:
    // For columns a,b and 2 rows this gives "insert into t (a,b) values (?,?),(?,?)".
    QString sql(int rows) const
    {
        const QString one =
            QLatin1Char('(') + QStringList(columns_.size(), QStringLiteral("?")).join(',') + ')';
        return QStringLiteral("insert into %1 (%2) values ").arg(table_, columns_.join(',')) +
               QStringList(rows, one).join(',');
    }
    bool fail(const QSqlQuery& query)
    {
        error = table_ + QStringLiteral(": ") + query.lastError().text();
        return false;
    }

    QString table_;
    QStringList columns_;
    int perStatement_;
    QList<QVariantList> rows_;
    QSqlQuery full_;
    bool fullPrepared_ = false;
};

// Runs one statement through ExecuteSql; on failure error holds the first 60 characters of the SQL
// and the reason.
bool run(const QString& sql, const QVariantList& values, QString* error)
{
    const DbStatus done = ExecuteSql(sql, values);
    if (done)
        return true;
    *error = sql.left(60) + QStringLiteral(": ") + done.error().reason;
    return false;
}

QVariant stamp(const QDateTime& time)
{
    return Dialect::timestampValue(time);
}

} // namespace

bool FillYear(const YearPlan& plan, YearFigures* figures, QString* error)
{
    const QList<HallLayout> halls = layouts();
    // The last day is included: with 365 days the first day is 364 days before it, and with one
    // day both days are the same.
    const QDate firstDay = plan.lastDay.addDays(1 - plan.days);
    QSqlQuery plain(DbConnection());
    // PostgreSQL only: commits do not wait for the log to reach disk; the result is not checked.
    if (IsPostgres())
        plain.exec(QStringLiteral("set synchronous_commit = off"));
    // Opens the first write transaction, which `plain` keeps until the COMMIT in the day loop.
    if (!plain.exec(SqlDialect().beginWrite())) {
        *error = plain.lastError().text();
        return false;
    }

    // The users, the distributors, the halls with their classes and seats.
    const QString hash = HashPassword(QStringLiteral("BENCH"));
    // Cashier user ids start at 2, so CASHIER1 is userid 2.
    for (int c = 1; c <= YearCashiers; ++c) {
        if (!run(QStringLiteral("insert into admin (userid,\"user\",pwd,status) values "
                                "(?,'?','?','OUT')"),
                 {c + 1, QStringLiteral("CASHIER%1").arg(c), hash}, error))
            return false;
    }
    for (int d = 1; d <= 5; ++d) {
        // Distributor d is given a charge of 1000 * d, for example 3000 for distributor 3.
        if (!run(QStringLiteral("insert into distributor (did,name,companyname,city,charge) "
                                "values (?,'?','?','CHENNAI',?)"),
                 {d, QStringLiteral("DISTRIBUTOR %1").arg(d),
                  QStringLiteral("FILM RELEASING COMPANY %1").arg(d), 1000 * d},
                 error))
            return false;
    }
    // The k-th class of each hall takes entry k of ClassColors as its colour code and k + 1 as its
    // colorid.
    const QList<int> colours = ClassColors();
    qint64 seatId = 0;
    for (const HallLayout& hall : halls) {
        if (!run(QStringLiteral("insert into hall (hallid,hallname) values (?,'?')"),
                 {hall.id, QStringLiteral("SCREEN %1").arg(hall.id)}, error))
            return false;
        for (int k = 0; k < hall.classes.size(); ++k) {
            const ClassPlan& c = hall.classes.at(k);
            if (!run(QStringLiteral("insert into class (classid,class,hallid,colorid,colorcode,"
                                    "charge,tax,surcharge) values (?,'?',?,?,'?',?,?,?)"),
                     {c.id, c.name, hall.id, k + 1, QString::number(colours.at(k)), c.charge, c.tax,
                      c.surcharge},
                     error))
                return false;
        }
        // One seat batch per hall, 100 rows per statement, flushed at the end of the hall so the
        // remainder is written.
        Batch seats(QStringLiteral("seat"),
                    {QStringLiteral("seatid"), QStringLiteral("classid"), QStringLiteral("hallid"),
                     QStringLiteral("row"), QStringLiteral("seatno"), QStringLiteral("position")},
                    100);
        // Centres the row in 50 positions per row: hall 1 has 14 seats, so the offset is 18 and
        // row r covers positions 50r + 18 to 50r + 31.
        const int offset = (50 - hall.seatsPerRow) / 2;
        for (const ClassPlan& c : hall.classes) {
            for (int r = c.firstRow; r <= c.lastRow; ++r) {
                for (int s = 0; s < hall.seatsPerRow; ++s) {
                    // Seat ids run on across halls; the row letter is 'A' + r and seat numbers
                    // start at 1.
                    if (!seats.add({++seatId, c.id, hall.id, QString(QChar('A' + r)), s + 1,
                                    50 * r + offset + s})) {
                        *error = seats.error;
                        return false;
                    }
                }
            }
        }
        if (!seats.flush()) {
            *error = seats.error;
            return false;
        }
    }

    // A new movie in every hall each fortnight; the last run of a hall is open.
    qint64 movid = 0;
    qint64 showRow = 0;
    // Rounds up: 365 days give 27 runs, the last of them a single day.
    const int runs = (plan.days + RunDays - 1) / RunDays;
    // movieOf[run][hall - 1]
    std::vector<std::vector<qint64>> movieOf(std::size_t(runs), std::vector<qint64>(YearHalls, 0));
    for (int r = 0; r < runs; ++r) {
        for (const HallLayout& hall : halls) {
            const QDate from = firstDay.addDays(qint64(r) * RunDays);
            // Only the last run gets a null dtto, which leaves it open; the others end 13 days
            // after they start.
            const QVariant to = r + 1 == runs ? QVariant(QMetaType::fromType<QDate>())
                                              : QVariant(from.addDays(RunDays - 1));
            if (!run(QStringLiteral("insert into movie (movid,name,hallid,did,noofshows,dtfrom,"
                                    "dtto) values (?,'?',?,?,5,#?#,#?#)"),
                     {++movid, QStringLiteral("FEATURE %1 OF THE YEAR").arg(movid), hall.id,
                      1 + movid % 5, from, to},
                     error))
                return false;
            // Recorded so that the day loop can find the movie of a hall from the day's run index.
            movieOf[std::size_t(r)][std::size_t(hall.id - 1)] = movid;
            for (int s = 0; s < ShowsPerDay; ++s) {
                if (!run(QStringLiteral("insert into moviedetail (sno,movid,showid,showname,"
                                        "timefrom) values (?,?,?,'?','?')"),
                         {++showRow, movid, s + 1, QLatin1String(ShowNames[s]),
                          QStringLiteral("%1:00").arg(ShowHours[s])},
                         error))
                    return false;
            }
        }
    }

    Batch headers(QStringLiteral("bookinghdr"),
                  {QStringLiteral("ticketno"), QStringLiteral("showdt"), QStringLiteral("showid"),
                   QStringLiteral("hallid"), QStringLiteral("showname"), QStringLiteral("classid"),
                   QStringLiteral("movid"), QStringLiteral("noofseats"), QStringLiteral("amount"),
                   QStringLiteral("tax"), QStringLiteral("surcharge"), QStringLiteral("total"),
                   QStringLiteral("status"), QStringLiteral("bookedby"), QStringLiteral("soldat"),
                   QStringLiteral("cancelledat"), QStringLiteral("cancelledby"),
                   QStringLiteral("cancelledstatus")},
                  400);
    Batch seatRows(QStringLiteral("bookingdtl"),
                   {QStringLiteral("sno"), QStringLiteral("ticketno"), QStringLiteral("row"),
                    QStringLiteral("seatno")},
                   1000);
    Batch reservations(QStringLiteral("telebookhdr"),
                       {QStringLiteral("ticketno"), QStringLiteral("hallid"),
                        QStringLiteral("showdt"), QStringLiteral("showname"),
                        QStringLiteral("classid"), QStringLiteral("movid"),
                        QStringLiteral("status")},
                       500);
    Batch reservedSeats(
        QStringLiteral("telebookdtl"),
        {QStringLiteral("ticketno"), QStringLiteral("row"), QStringLiteral("seatno")}, 1000);
    Batch callers(QStringLiteral("callerinfo"),
                  {QStringLiteral("ticketid"), QStringLiteral("name"), QStringLiteral("address"),
                   QStringLiteral("phone"), QStringLiteral("noofseats")},
                  500);
    // Lets failed() and the month-end flush treat all five batches alike.
    Batch* batches[] = {&headers, &seatRows, &reservations, &reservedSeats, &callers};
    // Copies the error of any batch that has one (the last wins) and always returns false, so it
    // can be returned directly.
    auto failed = [&] {
        for (Batch* b : batches) {
            if (!b->error.isEmpty())
                *error = b->error;
        }
        return false;
    };

    YearFigures counted;
    qint64 ticketNo = 0;
    qint64 sno = 0;
    qint64 reservationNo = 0;
    // Null variants typed as QString, written into the empty time and text columns.
    const QVariant noTime(QMetaType::fromType<QString>());
    const QVariant noText(QMetaType::fromType<QString>());
    for (QDate day = firstDay; day <= plan.lastDay; day = day.addDays(1)) {
        const int run = int(firstDay.daysTo(day) / RunDays);
        // Qt numbers Monday as 1, so Friday, Saturday and Sunday count as the weekend.
        const bool weekend = day.dayOfWeek() >= 5;
        for (const HallLayout& hall : halls) {
            const qint64 movie = movieOf[std::size_t(run)][std::size_t(hall.id - 1)];
            for (int s = 0; s < ShowsPerDay; ++s) {
                ++counted.shows;
                // Each show from its own numbers: the same show sells alike in
                // a database of one day and in one of the year.
                QRandomGenerator random(plan.seed ^
                                        quint32(day.toJulianDay() * 131 + hall.id * 7 + s));
                // Used as the reference for sale and cancellation times.
                const QDateTime start(day, QTime(ShowHours[s], 0));
                // Seat occupancy for this show only, rows by seats; a new show starts with every
                // seat free.
                std::vector<std::vector<bool>> taken(
                    std::size_t(hall.rows), std::vector<bool>(std::size_t(hall.seatsPerRow)));
                // Finds `count` free seats side by side in a row of the class.
                auto place = [&](const ClassPlan& c, int count, int* row, int* first) {
                    // Up to 12 random tries of a row in the class and a first seat, with f limited
                    // so that the block fits the row. A nearly full class can report no room even
                    // when a block is left.
                    for (int attempt = 0; attempt < 12; ++attempt) {
                        const int r = c.firstRow + int(random.bounded(c.lastRow - c.firstRow + 1));
                        const int f = int(random.bounded(hall.seatsPerRow - count + 1));
                        bool free = true;
                        for (int k = 0; k < count && free; ++k)
                            free = !taken[std::size_t(r)][std::size_t(f) + std::size_t(k)];
                        if (free) {
                            *row = r;
                            *first = f;
                            return true;
                        }
                    }
                    return false;
                };
                // A roll from 0 to 99: with a balcony, 0 to 9 picks BALCONY, 10 to 54 SILVER and
                // 55 to 99 GOLD; without one, 0 to 54 picks SILVER and the rest GOLD.
                auto chooseClass = [&]() -> const ClassPlan& {
                    const int roll = int(random.bounded(100));
                    if (hall.classes.size() > 2 && roll < 10)
                        return hall.classes.at(2);
                    return hall.classes.at(roll < 55 ? 0 : 1);
                };
                // Gives 1 seat for 20% of rolls, 2 for 45%, 3 for 15% and 4 for 20%.
                auto groupSize = [&] {
                    const int roll = int(random.bounded(100));
                    return roll < 20 ? 1 : roll < 65 ? 2 : roll < 80 ? 3 : 4;
                };

                // Telephone reservations, some of them called off.
                const int calls = int(random.bounded(7));
                for (int k = 0; k < calls; ++k) {
                    const ClassPlan& c = chooseClass();
                    const int count = groupSize();
                    int row = 0;
                    int first = 0;
                    // A call that finds no room is dropped: it is not counted and takes no
                    // reservation number.
                    if (!place(c, count, &row, &first))
                        continue;
                    // Thirty percent of the calls are called off.
                    const bool called = random.bounded(100) < 30;
                    ++reservationNo;
                    ++counted.reservations;
                    if (!reservations.add(
                            {reservationNo, hall.id, day, QLatin1String(ShowNames[s]), c.id, movie,
                             called ? QStringLiteral("CANCEL") : QStringLiteral("RESERVE")}) ||
                        !callers.add({reservationNo, QStringLiteral("CALLER %1").arg(reservationNo),
                                      QStringLiteral("%1 MOUNT ROAD").arg(reservationNo % 400),
                                      QStringLiteral("044-%1").arg(2400000 + reservationNo),
                                      count}))
                        return failed();
                    // Seat rows are written for called-off reservations too, but only kept ones
                    // hold their seats against the tickets.
                    for (int n = 0; n < count; ++n) {
                        if (!called)
                            taken[std::size_t(row)][std::size_t(first) + std::size_t(n)] = true;
                        if (!reservedSeats.add(
                                {reservationNo, QString(QChar('A' + row)), first + n + 1}))
                            return failed();
                    }
                }

                // The tickets, up to the show's demand.
                const double share =
                    Demand[s] * (weekend ? 1.3 : 1.0) * (0.7 + 0.6 * random.generateDouble());
                // For example, hall 1 holds 126 seats, so a share of 0.5 wants 63 seats.
                const int wanted = int(qMin(0.95, share) * hall.capacity());
                int sold = 0;
                int misses = 0;
                // Stops at the wanted count or after 20 failed placements; since whole groups are
                // sold, sold can pass wanted by up to 3.
                while (sold < wanted && misses < 20) {
                    const ClassPlan& c = chooseClass();
                    const int count = groupSize();
                    int row = 0;
                    int first = 0;
                    if (!place(c, count, &row, &first)) {
                        ++misses;
                        continue;
                    }
                    const int roll = int(random.bounded(100));
                    // A roll of 0 to 4 gives TELE (5%), 5 to 7 COMPLIMENT (3%), 8 to 15 CANCEL
                    // (8%) and 16 to 99 ONLINE (84%).
                    const QString status = roll < 5    ? QStringLiteral("TELE")
                                           : roll < 8  ? QStringLiteral("COMPLIMENT")
                                           : roll < 16 ? QStringLiteral("CANCEL")
                                                       : QStringLiteral("ONLINE");
                    // Only CANCEL and ONLINE tickets are counter sales; TELE and COMPLIMENT are
                    // booked by TELEPHONE and have no soldat.
                    const bool counter = roll >= 8;
                    const QString cashier =
                        QStringLiteral("CASHIER%1").arg(1 + random.bounded(YearCashiers));
                    // Sold up to three days ahead, never after the show began.
                    const QDateTime soldAt =
                        start.addSecs(-qint64(600 + random.bounded(3 * 24 * 3600)));
                    QVariant cancelledAt = noTime;
                    QVariant cancelledBy = noText;
                    QVariant cancelledStatus = noText;
                    if (status == QLatin1String("CANCEL")) {
                        ++counted.cancelled;
                        // The cancellation falls between the sale and the show start; qMax keeps
                        // the bound at least 1 when the two are under a second apart.
                        cancelledAt = stamp(soldAt.addSecs(
                            qint64(random.bounded(qMax(1, int(soldAt.secsTo(start)))))));
                        cancelledBy = cashier;
                        cancelledStatus = QStringLiteral("ONLINE");
                    } else {
                        // A cancelled ticket's seats are sold again.
                        for (int n = 0; n < count; ++n)
                            taken[std::size_t(row)][std::size_t(first) + std::size_t(n)] = true;
                        // Only tickets that were not cancelled count toward the wanted seats.
                        sold += count;
                    }
                    ++ticketNo;
                    ++counted.tickets;
                    // Amount, tax and surcharge are the per-seat values times count, and total is
                    // their sum; a GOLD pair gives 360 + 54 + 6 = 420.
                    if (!headers.add({ticketNo, day, s + 1, hall.id, QLatin1String(ShowNames[s]),
                                      c.id, movie, count, c.charge * count, c.tax * count,
                                      c.surcharge * count, (c.charge + c.tax + c.surcharge) * count,
                                      status, counter ? cashier : QStringLiteral("TELEPHONE"),
                                      counter ? stamp(soldAt) : noTime, cancelledAt, cancelledBy,
                                      cancelledStatus}))
                        return failed();
                    // Cancelled tickets get seat rows as well, so counted.seats includes them.
                    for (int n = 0; n < count; ++n) {
                        ++counted.seats;
                        if (!seatRows.add(
                                {++sno, ticketNo, QString(QChar('A' + row)), first + n + 1}))
                            return failed();
                    }
                }
            }
        }
        // A transaction a month keeps the write-ahead log small.
        if (day.day() == 1 || day == plan.lastDay) {
            // Every buffered row is sent before the COMMIT, so each month's rows belong to that
            // month's transaction.
            for (Batch* b : batches) {
                if (!b->flush())
                    return failed();
            }
            // After the last day no new transaction is opened, so the final COMMIT leaves none
            // open.
            if (!plain.exec(QStringLiteral("COMMIT")) ||
                (day != plan.lastDay && !plain.exec(SqlDialect().beginWrite()))) {
                *error = plain.lastError().text();
                return false;
            }
        }
    }
    // Refreshes the planner statistics after the bulk load; the result is not checked.
    if (IsPostgres())
        plain.exec(QStringLiteral("analyze")); // as the server's autovacuum would soon
    // figures may be null and is written only when every statement succeeded.
    if (figures)
        *figures = counted;
    return true;
}

} // namespace tiravo::bench
