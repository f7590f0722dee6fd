/*
 * Sells the seats of one show and class as a single ticket, cancels tickets and telephone
 * reservations, and finds tickets, sales, cancellations and reservations again. Sell copies the
 * request, lets refusal fill in the fare, show id and run and refuse what may not be sold, then
 * repeats attemptSale. Each attempt either calls the server's sale function or, in one
 * transaction, takes the single permission lock row, re-checks the reservation and the taken
 * seats, numbers and inserts the ticket and its seat rows, notifies the booking maps, clears the
 * lock and commits. Cancelling either calls a server function or reads the row for update, then
 * notifies before the commit. testHooks is shared file state: tests set it to stop at named steps
 * or to run the sale without the lock.
 */
#include "core/booking/Sale.h"

#include "core/booking/BookingWatcher.h"
#include "core/booking/HallPlan.h"
#include "core/db/Dialect.h"
#include "core/db/Sql.h"
#include "core/program/Dates.h"
#include "core/sessions/Session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <QUuid>
#include <optional>

namespace tiravo {

namespace {
// This file's texts, translated under the context Sale.
struct Tr
{
    // Gives Tr::tr, so the failure texts below are looked up under the Sale context.
    Q_DECLARE_TR_FUNCTIONS(Sale)
};
} // namespace

namespace {

// Set only through SetSaleTestHooks and read by every later sale and cancellation; atStep is
// called at named points, and withoutLock runs a sale without lock or transaction.
SaleTestHooks testHooks;

// Lets a test act between two statements of a sale or a cancellation, for instance to start a
// rival sale at "locked" or "numbered".
void reachStep(const char* name)
{
    if (testHooks.atStep)
        testHooks.atStep(name);
}

// How one attempt ended, read by Sell: Done means result is final; LockHeld and LockLeftSet mean
// the lock was not had and Sell may try again; Again means a number was taken by another writer.
enum class Step { Done, LockHeld, LockLeftSet, Again };

// Whether the reservation that a sale picks up still holds "RESERVE" for the
// request's hall, date, show, class and exactly its seats.
DbResult<bool> reservationAsAsked(const SaleRequest& r)
{
    // Column positions of the select below.
    enum { Status, Hall, Date, Show, Class };
    // The dialect's forUpdate text is appended, so the header is read inside the sale's
    // transaction after the lock row was taken.
    const Recordset held = OpenRecordset(
        QStringLiteral("select status,hallid,showdt,showname,classid from telebookhdr where "
                       "ticketno=?") +
            SqlDialect().forUpdate(),
        {r.reservation});
    if (!held.ok())
        return held.error();
    // The reservation's seats as (row, number) pairs; seat rows carry no class, so the class is
    // compared on the header.
    QSet<QPair<QString, int>> reserved;
    const DbStatus seats =
        ForEachRowPrepared(QStringLiteral("select row,seatno from telebookdtl where ticketno=?"),
                           {r.reservation}, [&](const QSqlQuery& q) {
                               reserved.insert({q.value(0).toString(), q.value(1).toInt()});
                           });
    if (!seats)
        return seats.error();
    QSet<QPair<QString, int>> wanted;
    for (const SeatKey& seat : r.seats)
        wanted.insert({seat.row, seat.number});
    // No header gives false. reserved == wanted compares sets, so order does not matter; the size
    // test catches a seat named twice in the request: seats A1, A1 make wanted one pair, so even a
    // reservation of A1 alone fails.
    return !held.isEmpty() && held.value(Status).toString() == StatusReserve &&
           held.value(Hall).toLongLong() == r.show.hallId &&
           held.value(Date).toDate() == r.show.date &&
           held.value(Show).toString() == r.show.showName &&
           held.value(Class).toLongLong() == r.classId && reserved == wanted &&
           int(wanted.size()) == int(r.seats.size());
}

// A failed result carries no ticket and no seat, only the error.
SaleResult failed(const DbError& error)
{
    return {SaleOutcome::Failed, 0, {}, error};
}

// The sale through the owner's function, which makes the same steps in one
// statement and so in one transaction: the seller, the fare and the time are
// the server's.
Step attemptSaleOnServer(const SaleRequest& r, int waitMs, SaleResult& result)
{
    const Dialect& dialect = SqlDialect();
    // The seats go to the server as two parallel lists in request order; index i of rows and of
    // numbers names one seat.
    QStringList rows;
    QStringList numbers;
    for (const SeatKey& seat : r.seats) {
        rows.append(seat.row);
        numbers.append(QString::number(seat.number));
    }
    enum { Outcome, TicketNo, Row, SeatNo };
    // The server answers one row: the outcome text, the ticket number, and for SEATTAKEN the row
    // and number of the taken seat.
    const Recordset sold = CallServer(
        QStringLiteral("select * from tiravo_sell($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, "
                       "$12, $13)"),
        {SessionToken(), r.show.hallId, r.show.date, r.show.showId, r.show.showName, r.classId,
         r.movid, rows, numbers, r.reservation, r.saleId, waitMs, PaymentCode(r.payment)});
    // Errors map as in attemptSale: a lock wait gives LockHeld, a duplicate key Again, anything
    // else Done; result holds the error in every case, so Sell can return it when it stops.
    if (!sold.ok()) {
        result = failed(sold.error());
        if (dialect.isLockWait(sold.error().code))
            return Step::LockHeld;
        return dialect.isDuplicateKey(sold.error().code) ? Step::Again : Step::Done;
    }
    const QString outcome = sold.value(Outcome).toString();
    // result is left untouched here; Sell keeps trying until the total wait has run out and then
    // reports LockLeftSet itself.
    if (outcome == QLatin1String("LOCKLEFTSET"))
        return Step::LockLeftSet;
    if (outcome == QLatin1String("BOOKED"))
        result = {SaleOutcome::Booked, sold.value(TicketNo).toLongLong(), {}, {}};
    else if (outcome == QLatin1String("SEATTAKEN"))
        result = {SaleOutcome::SeatTaken,
                  0,
                  {r.classId, sold.value(Row).toString(), sold.value(SeatNo).toInt()},
                  {}};
    else if (outcome == QLatin1String("RESERVATIONCHANGED"))
        result = {SaleOutcome::ReservationChanged, 0, {}, {}};
    else if (outcome == QLatin1String("NOTONSALE"))
        result = {SaleOutcome::NotOnSale, 0, {}, {}};
    else
        result = failed(DbError::because(Tr::tr("the sale answered %1").arg(outcome)));
    return Step::Done;
}

// The rules that the owner's sale function holds as well, checked before the
// sale: seats named once and all of the class and the hall; the show of the
// hall's run on that date, by its name, whose ids the ticket takes from the
// run; selling until two hours after its start hour. Nothing when the request
// may be sold.
std::optional<SaleResult> refusal(SaleRequest& r)
{
    // An empty request is refused before any statement runs.
    if (r.seats.isEmpty())
        return failed(DbError::because(Tr::tr("a ticket needs its seats")));
    // named finds repeats; oneOf gets one clause per seat and values the hall, the class, then
    // each seat's row and number in the same order, e.g. seats A1, A2 give two clauses and {hall,
    // class, A, 1, A, 2}.
    QSet<QPair<QString, int>> named;
    QStringList oneOf;
    QVariantList values{r.show.hallId, r.classId};
    for (const SeatKey& seat : r.seats) {
        named.insert({seat.row, seat.number});
        oneOf.append(QStringLiteral("(row='?' and seatno=?)"));
        values << seat.row << seat.number;
    }
    // e.g. A1, A2, A1 gives two names for three seats and is refused here with its own text.
    if (named.size() != r.seats.size())
        return failed(DbError::because(Tr::tr("a seat is named twice")));
    // Statements kept prepared, as every sale runs them: the seats' count
    // (one statement a number of seats), then the class's fare with the show
    // of the hall's run on that date.
    qint64 known = 0;
    // Counts the seat rows of this hall and class that match any named seat; the count equals the
    // number of seats asked only when each named seat is found there.
    DbStatus status = ForEachRowPrepared(
        QStringLiteral("select count(*) from seat where hallid=? and classid=? and (") +
            oneOf.join(QStringLiteral(" or ")) + QLatin1Char(')'),
        values, [&](const QSqlQuery& q) { known = q.value(0).toLongLong(); });
    if (!status)
        return failed(status.error());
    // e.g. three seats asked and two found: the request is refused.
    if (known != r.seats.size())
        return failed(DbError::because(Tr::tr("the class has no such seat")));
    enum { Charge, Tax, Surcharge, MovId, ShowId, TimeFrom };
    QVariantList show;
    // The class row is left-joined to the show, so a class with no run or show on that date still
    // gives a row, with MovId null. The run is the hall's movie that started last on or before the
    // date and has not ended before it, ties going to the higher movid; of its details with that
    // show name the lowest showid is taken.
    status = ForEachRowPrepared(
        QStringLiteral("select c.charge,c.tax,c.surcharge,d.movid,d.showid,d.timefrom from class "
                       "c left join moviedetail d on d.movid=(select m.movid from movie m where "
                       "m.hallid=? and m.dtfrom<=#?# and (m.dtto is null or m.dtto>=#?#) order "
                       "by m.dtfrom desc,m.movid desc limit 1) and d.showname='?' where "
                       "c.classid=? and c.hallid=? order by d.showid limit 1"),
        {r.show.hallId, r.show.date, r.show.date, r.show.showName, r.classId, r.show.hallId},
        [&](const QSqlQuery& q) {
            // Copies the six columns; with limit 1 at most one row is read, and show stays empty
            // when the hall has no such class.
            for (int field = Charge; field <= TimeFrom; ++field)
                show.append(q.value(field));
        });
    if (!status)
        return failed(status.error());
    // No class row in that hall: refused with the same text as a missing seat.
    if (show.isEmpty())
        return failed(DbError::because(Tr::tr("the class has no such seat")));
    // The fare is the class's.
    const double n = double(r.seats.size());
    // The class's per-seat values times the seat count: charge 100, tax 18, surcharge 2 and three
    // seats give 300, 54 and 6, total 360. r.fare is set even when the show is then refused.
    const double charge = show.at(Charge).toDouble() * n;
    const double tax = show.at(Tax).toDouble() * n;
    const double surcharge = show.at(Surcharge).toDouble() * n;
    r.fare = {charge, tax, surcharge, tax + charge + surcharge};
    // An unreadable start time fails the test below and so refuses the sale.
    const QTime start = ParseTimeKey(show.at(TimeFrom).toString());
    // A sale time set by the caller is the one checked; otherwise the clock's.
    const QDateTime now = r.soldAt.isValid() ? r.soldAt : QDateTime::currentDateTime();
    // Only the start hour goes to CheckTime, so the minutes of the start do not change the
    // outcome.
    if (!show.at(MovId).isNull() && start.isValid() &&
        CheckTime(start.hour(), r.show.date, now).bookingAllowed) {
        // The ticket takes the show id and movie from the run, replacing whatever the caller sent;
        // attemptSale inserts these.
        r.show.showId = show.at(ShowId).toInt();
        r.movid = show.at(MovId).toLongLong();
        return std::nullopt;
    }
    // A missing run, show or start time, or a time past selling, all give NotOnSale rather than an
    // error.
    return SaleResult{SaleOutcome::NotOnSale, 0, {}, {}};
}

// One attempt in one transaction. Step::LockHeld: the lock was not free
// within waitMs; Step::LockLeftSet: no transaction holds the lock row, but it
// holds 1; Step::Again: another writer took the same ticket or seat-row
// number first.
Step attemptSale(const SaleRequest& r, int waitMs, SaleResult& result)
{
    // With server functions the whole sale is the server's; withoutLock keeps the control run on
    // this local path even then.
    if (ThroughServerFunctions() && !testHooks.withoutLock)
        return attemptSaleOnServer(r, waitMs, result);
    const Dialect& dialect = SqlDialect();
    // A wait for a lock that ran out, anywhere in the sale (the lock row, or
    // a table that another program locked behind it), is the next attempt's
    // business; a number that another writer took first is taken anew;
    // anything else ends the sale.
    auto stop = [&](const DbError& error) {
        // The error is kept as a failed result in every case, so a retried attempt that ends Sell
        // still reports why.
        result = failed(error);
        if (dialect.isLockWait(error.code))
            return Step::LockHeld;
        return dialect.isDuplicateKey(error.code) ? Step::Again : Step::Done;
    };
    // Without the lock (the proof's control run) every statement stands alone,
    // as in a sale that has neither lock nor transaction.
    std::optional<Transaction> t;
    // Under withoutLock t stays empty: no transaction, and the notify and commit steps below are
    // skipped.
    if (!testHooks.withoutLock)
        t.emplace();
    if (t && !t->ok())
        return stop(t->error());
    DbStatus status;
    // On Postgres this transaction's lock wait is bounded by waitMs, so a held lock row surfaces
    // as a lock-wait error and becomes LockHeld.
    if (t && dialect.isPostgres() && !(status = ExecuteSql(dialect.lockTimeout(waitMs))))
        return stop(status.error());

    // The lock: one statement that both tests and takes it. The row lock (and
    // on SQLite the write lock) lasts until the commit or the rollback, which
    // a dying counter's connection gets from the engine.
    if (!testHooks.withoutLock) {
        int changed = 0;
        // The update changes the row only while full is 0; changed 1 means this transaction now
        // holds the lock, 0 means the row was found set.
        status = ExecutePrepared(
            QStringLiteral("UPDATE permission SET \"full\"=1 WHERE \"full\"=0"), {}, &changed);
        if (!status)
            return stop(status.error());
        if (changed == 0)
            return Step::LockLeftSet;
    }
    reachStep("locked");

    // A reservation being picked up is checked only after the lock is taken, and again by the
    // guarded update below.
    if (r.reservation != 0) {
        const DbResult<bool> asAsked = reservationAsAsked(r);
        if (!asAsked)
            return stop(asAsked.error());
        if (!*asAsked) {
            // The attempt ends without a commit, like a taken seat below.
            result = {SaleOutcome::ReservationChanged, 0, {}, {}};
            return Step::Done;
        }
    }

    // The re-check covers what the map shows: counter and telephone bookings
    // of the show that take a seat of the ticket's class (a reservation picked
    // up excepted), and the web's holds that have not expired.
    QSet<QPair<QString, int>> takenSeats;
    // Taken are the show's counter bookings of the class that are not cancelled, and its telephone
    // bookings of the class other than the reservation being picked up, where a HOLD counts only
    // while its holduntil is later than the clock.
    status = ForEachRowPrepared(
        QStringLiteral(
            "select d.row,d.seatno from bookinghdr h join bookingdtl d on "
            "d.ticketno=h.ticketno where h.hallid=? and h.showdt=#?# and h.showname='?' and "
            "h.classid=? and h.status<>'CANCEL' union all select d.row,d.seatno from "
            "telebookhdr h join telebookdtl d on d.ticketno=h.ticketno where h.hallid=? and "
            "h.showdt=#?# and h.showname='?' and h.classid=? and h.status<>'CANCEL' and "
            "h.ticketno<>? and (h.status<>'HOLD' or h.holduntil>?)"),
        {r.show.hallId, r.show.date, r.show.showName, r.classId, r.show.hallId, r.show.date,
         r.show.showName, r.classId, r.reservation,
         Dialect::timestampValue(QDateTime::currentDateTime())},
        [&](const QSqlQuery& q) {
            takenSeats.insert({q.value(0).toString(), q.value(1).toInt()});
        });
    if (!status)
        return stop(status.error());
    // The first seat of the request, in request order, that is taken is the one reported.
    for (const SeatKey& seat : r.seats) {
        if (takenSeats.contains({seat.row, seat.number})) {
            result = {SaleOutcome::SeatTaken, 0, seat, {}};
            return Step::Done; // rolled back: the lock is free again
        }
    }
    reachStep("checked");
    if (r.reservation != 0) {
        int changed = 0;
        // The status test in the where clause makes a second update of the same reservation change
        // nothing, so exactly one changed row is required.
        status = ExecutePrepared(QStringLiteral("update telebookhdr set status='CANCEL' where "
                                                "ticketno=? and status='RESERVE'"),
                                 {r.reservation}, &changed);
        if (!status)
            return stop(status.error());
        if (changed != 1) {
            result = {SaleOutcome::ReservationChanged, 0, {}, {}};
            return Step::Done;
        }
    }

    // The id rule for the ticket and its seat rows, read in one statement.
    qint64 ticketNo = 0;
    qint64 sno = 0;
    // The next numbers are one more than the highest of each table: highest ticket 41 and sno 130
    // give ticket 42 and seat rows 131, 132 and so on. On an empty table max is null, which
    // toLongLong reads as 0, so numbering starts at 1.
    status = ForEachRowPrepared(QStringLiteral("select (select max(ticketno) from bookinghdr),"
                                               "(select max(sno) from bookingdtl)"),
                                {}, [&](const QSqlQuery& q) {
                                    ticketNo = q.value(0).toLongLong() + 1;
                                    sno = q.value(1).toLongLong() + 1;
                                });
    // ticketNo stays 0 only when the statement gave no row.
    if (status && ticketNo == 0)
        status = DbError::because(Tr::tr("the next ticket number could not be read"));
    if (!status)
        return stop(status.error());
    reachStep("numbered");
    // The sale id is stored with the ticket, so FindSale can find it by that id; the sale time is
    // the request's when set, else the clock's.
    status = ExecutePrepared(
        QStringLiteral("insert into bookinghdr (ticketno,showdt,showid,hallid,showname,"
                       "classid,movid,noofseats,amount,tax,surcharge,total,status,"
                       "bookedby,soldat,saleid,payment) values "
                       "(?,#?#,?,?,'?',?,?,?,?,?,?,?,'ONLINE','?',?,'?','?')"),
        {ticketNo, r.show.date, r.show.showId, r.show.hallId, r.show.showName, r.classId, r.movid,
         int(r.seats.size()), r.fare.amount, r.fare.tax, r.fare.surcharge, r.fare.total, r.bookedBy,
         Dialect::timestampValue(r.soldAt.isValid() ? r.soldAt : QDateTime::currentDateTime()),
         r.saleId, PaymentCode(r.payment)});
    if (!status)
        return stop(status.error());
    reachStep("header");
    // Seat rows take consecutive sno values, one per insert in request order.
    for (const SeatKey& seat : r.seats) {
        // Without the lock, each row's number is read just before its insert.
        if (testHooks.withoutLock) {
            const DbResult<qint64> next =
                NextId(QStringLiteral("bookingdtl"), QStringLiteral("sno"));
            if (!next)
                return stop(next.error());
            sno = *next;
        }
        status = ExecutePrepared(
            QStringLiteral("insert into bookingdtl (sno,ticketno,row,seatno) values (?,?,'?',?)"),
            {sno++, ticketNo, seat.row, seat.number});
        if (!status)
            return stop(status.error());
        reachStep("seat");
    }
    // Every counter's map hears of the sale once it is committed.
    if (t && !(status = NotifyBookings(r.show)))
        return stop(status.error());
    // The lock is cleared inside the same transaction, so it frees in the commit that makes the
    // ticket visible, and a failure on the way commits neither.
    if (!testHooks.withoutLock &&
        !(status = ExecuteSql(QStringLiteral("UPDATE permission SET \"full\"=0"))))
        return stop(status.error());
    reachStep("commit");
    // Booked is only set once the commit succeeded.
    if (t && !(status = t->commit()))
        return stop(status.error());
    result = {SaleOutcome::Booked, ticketNo, {}, {}};
    return Step::Done;
}

} // namespace

void SetSaleTestHooks(const SaleTestHooks& hooks)
{
    // Replaces all hooks at once; every later sale and cancellation in the process sees them.
    testHooks = hooks;
}

QString NewSaleId()
{
    // A fresh UUID text without braces, 36 characters.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

SaleResult Sell(const SaleRequest& asked, const LockWait& wait)
{
    // A copy, so refusal can fill in the fare, show id and movie without touching the caller's
    // request.
    SaleRequest request = asked;
    // The sale id is fixed once before the loop, so every attempt, and the server, store the same
    // id.
    if (request.saleId.isEmpty())
        request.saleId = NewSaleId();
    // refusal only runs on the local path with the lock; the server function checks the same rules
    // itself.
    if (!ThroughServerFunctions() && !testHooks.withoutLock) {
        if (std::optional<SaleResult> refused = refusal(request))
            return *refused;
    }
    QElapsedTimer clock;
    clock.start();
    // The per-attempt wait is the caller's when positive, else 250 ms on Postgres and 25 ms
    // otherwise.
    const int attemptMs =
        wait.attemptMs > 0 ? wait.attemptMs : (SqlDialect().isPostgres() ? 250 : 25);
    // Lives for the whole loop, so every attempt runs under the same attemptMs.
    const SqliteBusyWait shortWait(attemptMs);
    int retries = 0;
    for (;;) {
        // An attempt waits min(attemptMs, max(1, left)): totalMs 1000, attemptMs 250 and 900 ms
        // gone give 100 ms; once past 1000 ms, 1 ms.
        const int left = qMax(0, wait.totalMs - int(clock.elapsed()));
        SaleResult result;
        const Step step = attemptSale(request, qMin(attemptMs, qMax(1, left)), result);
        if (step == Step::Done)
            return result;
        // Again is tried at most five more times; the sixth Again returns its failed result, and
        // the control run returns on the first.
        if (step == Step::Again && (++retries > 5 || testHooks.withoutLock))
            return result;
        // The wait is named after what it met last.
        if (step == Step::LockLeftSet && clock.elapsed() >= wait.totalMs)
            return {SaleOutcome::LockLeftSet, 0, {}, {}};
        if (step == Step::LockHeld && clock.elapsed() >= wait.totalMs)
            return {SaleOutcome::LockBusy, 0, {}, {}};
        // Outside the transaction: the screen may repaint; a short random pause
        // keeps counters that met at the lock from meeting again.
        if (wait.between)
            wait.between();
        // bounded(1, 6) gives 1 to 5 ms.
        QThread::msleep(QRandomGenerator::global()->bounded(1, 6));
    }
}

LockReleaseResult ReleaseBookingLock()
{
    // A lock wait means a sale's transaction holds the row, so it is reported as InUse rather than
    // Failed.
    auto failed = [](const DbError& error) {
        return LockReleaseResult{
            SqlDialect().isLockWait(error.code) ? LockRelease::InUse : LockRelease::Failed, error};
    };
    if (ThroughServerFunctions()) {
        const Recordset released =
            CallServer(QStringLiteral("select tiravo_release_lock($1)"), {SessionToken()});
        if (!released.ok())
            return failed(released.error());
        // Any answer other than RELEASED counts as NotSet.
        return released.value(0).toString() == QLatin1String("RELEASED") ? LockRelease::Released
                                                                         : LockRelease::NotSet;
    }
    // A transaction that holds the row is not waited for: it is a sale.
    const SqliteBusyWait noWait(1);
    Transaction t;
    if (!t.ok())
        return failed(t.error());
    DbStatus status;
    // A 1 ms lock timeout makes a held row fail at once, which becomes InUse.
    if (SqlDialect().isPostgres() && !(status = ExecuteSql(SqlDialect().lockTimeout(1))))
        return failed(status.error());
    const Recordset lock =
        OpenRecordset(QStringLiteral("select \"full\" from permission") + SqlDialect().forUpdate());
    if (!lock.ok())
        return failed(lock.error());
    // No row or full 0: nothing to release, and nothing is committed.
    if (lock.isEmpty() || lock.value(0).toInt() == 0)
        return LockRelease::NotSet;
    // Cleared and committed in order; either failure is mapped by failed.
    status = ExecuteSql(QStringLiteral("UPDATE permission SET \"full\"=0"));
    if (status)
        status = t.commit();
    if (!status)
        return failed(status.error());
    return LockRelease::Released;
}

DbResult<qint64> FindSale(const QString& saleId)
{
    DbStatus status;
    const QVariant ticket = QueryValue(
        QStringLiteral("select ticketno from bookinghdr where saleid='?'"), {saleId}, &status);
    if (!status)
        return status.error();
    // A null value, no ticket with that sale id, gives 0.
    return ticket.isNull() ? qint64(0) : ticket.toLongLong();
}

namespace {

// The cancellation through the owner's function: who and when are the
// session's user and the server's clock.
CancelResult cancelOnServer(qint64 ticketNo, const QString& cancelId)
{
    // The hall id and name are taken for every answered outcome, not only CANCELLED.
    CancelResult result;
    enum { Outcome, HallId, HallName };
    const Recordset cancelled =
        CallServer(QStringLiteral("select * from tiravo_cancel_ticket($1, $2, $3)"),
                   {SessionToken(), ticketNo, cancelId.isEmpty() ? QVariant() : cancelId});
    if (!cancelled.ok()) {
        result.error = cancelled.error();
        return result;
    }
    result.hallId = cancelled.value(HallId).toLongLong();
    result.hallName = cancelled.value(HallName).toString();
    const QString outcome = cancelled.value(Outcome).toString();
    if (outcome == QLatin1String("CANCELLED"))
        result.outcome = CancelOutcome::Cancelled;
    else if (outcome == QLatin1String("NOTFOUND"))
        result.outcome = CancelOutcome::NotFound;
    else if (outcome == QLatin1String("ALREADY"))
        result.outcome = CancelOutcome::AlreadyCancelled;
    else if (outcome == QLatin1String("EXPIRED"))
        result.outcome = CancelOutcome::Expired;
    else if (outcome == QLatin1String("NOSHOW"))
        result.outcome = CancelOutcome::NoShow;
    else
        result.error = DbError::because(Tr::tr("the cancellation answered %1").arg(outcome));
    return result;
}

// What the cancelled ticket gives back, and how: read once it is cancelled,
// as the ticket is never changed again.
CancelResult withRefund(CancelResult result, qint64 ticketNo)
{
    // Only a cancelled ticket has its refund read.
    if (result.outcome != CancelOutcome::Cancelled)
        return result;
    enum { Total, PaymentCode, Before };
    const Recordset ticket = OpenRecordset(
        QStringLiteral("select total,payment,cancelledstatus from bookinghdr where ticketno=?"),
        {ticketNo});
    // The outcome stays Cancelled; only the refund is unknown.
    if (!ticket.ok() || ticket.isEmpty()) {
        // Cancelled all the same: the failure says only that the refund is
        // not known.
        result.error = ticket.ok() ? DbError::because(Tr::tr("the cancelled ticket was not found"))
                                   : ticket.error();
        return result;
    }
    // An unknown payment code reads as cash; the refund is 0 when the status before cancelling was
    // the compliment status, else the ticket's total.
    result.payment = PaymentOfCode(ticket.value(PaymentCode).toString()).value_or(Payment::Cash);
    result.refund =
        ticket.value(Before).toString() == StatusCompliment ? 0 : ticket.value(Total).toDouble();
    return result;
}

} // namespace

CancelResult CancelTicket(qint64 ticketNo, const QDateTime& now, const QString& cancelledBy,
                          const QString& cancelId)
{
    CancelResult result;
    // Sets Failed with the error and returns the result as filled so far.
    auto failed = [&result](const DbError& error) {
        result.outcome = CancelOutcome::Failed;
        result.error = error;
        return result;
    };
    // The server path uses the server's clock and session user; now and cancelledBy are not passed
    // on.
    if (ThroughServerFunctions())
        return withRefund(cancelOnServer(ticketNo, cancelId), ticketNo);
    Transaction t;
    if (!t.ok())
        return failed(t.error());
    enum { Status, ShowId, ShowDate, MovId, HallId, ShowName };
    // Read with the dialect's forUpdate text inside the transaction, so the status test and the
    // update below see the same row.
    const Recordset ticket = OpenRecordset(
        QStringLiteral("select status,showid,showdt,movid,hallid,showname from bookinghdr where "
                       "ticketno=?") +
            SqlDialect().forUpdate(),
        {ticketNo});
    if (!ticket.ok())
        return failed(ticket.error());
    if (ticket.isEmpty()) {
        result.outcome = CancelOutcome::NotFound;
        return result;
    }
    result.hallId = ticket.value(HallId).toLongLong();
    DbStatus status;
    // Read before the status test, so an already cancelled ticket still carries its hall's name; a
    // missing hall gives an empty name.
    const QVariant hallName = QueryValue(QStringLiteral("select hallname from hall where hallid=?"),
                                         {result.hallId}, &status);
    if (!status)
        return failed(status.error());
    result.hallName = hallName.toString();
    if (ticket.value(Status).toString() == StatusCancel) {
        result.outcome = CancelOutcome::AlreadyCancelled;
        return result;
    }
    // The show's start comes from the run's detail rows of that show id, ordered by sno.
    const QVariant start = QueryValue(
        QStringLiteral("select timefrom from moviedetail where movid=? and showid=? order by sno"),
        {ticket.value(MovId), ticket.value(ShowId)}, &status);
    if (!status)
        return failed(status.error());
    const QTime startTime = ParseTimeKey(start.toString());
    // A run or show that no longer has a readable start time gives NoShow.
    if (start.isNull() || !startTime.isValid()) {
        result.outcome = CancelOutcome::NoShow;
        return result;
    }
    // Only the start hour and the show date go to CheckTime, seen at the caller's now.
    if (!CheckTime(startTime.hour(), ticket.value(ShowDate).toDate(), now).cancelAllowed) {
        result.outcome = CancelOutcome::Expired;
        return result;
    }
    // cancelledstatus keeps the status before cancelling, which withRefund reads for the
    // compliment rule; an empty cancel id is stored as null.
    status = ExecuteSql(
        QStringLiteral("update bookinghdr set status='CANCEL',cancelledat=?,"
                       "cancelledby='?',cancelledstatus='?',cancelid=? where ticketno=?"),
        {Dialect::timestampValue(now), cancelledBy, ticket.value(Status),
         cancelId.isEmpty() ? QVariant() : QVariant(cancelId), ticketNo});
    // Each step runs only when the one before succeeded; the notify key carries show id 0 with the
    // hall, date and show name.
    if (status)
        reachStep("cancelled");
    if (status)
        status = NotifyBookings(
            {result.hallId, ticket.value(ShowDate).toDate(), 0, ticket.value(ShowName).toString()});
    if (status)
        reachStep("cancel-commit");
    if (status)
        status = t.commit();
    if (!status)
        return failed(status.error());
    // The refund is read after the commit.
    result.outcome = CancelOutcome::Cancelled;
    return withRefund(result, ticketNo);
}

CancelResult FindCancellation(qint64 ticketNo, const QString& cancelId)
{
    CancelResult result;
    DbStatus status;
    const QVariant found =
        QueryValue(QStringLiteral("select count(*) from bookinghdr where ticketno=? and "
                                  "cancelid='?'"),
                   {ticketNo, cancelId}, &status);
    if (!status) {
        result.error = status.error();
        return result;
    }
    // A ticket that carries this cancel id counts as cancelled by it; a failed read leaves the
    // outcome unset with the error.
    result.outcome = found.toLongLong() > 0 ? CancelOutcome::Cancelled : CancelOutcome::NotFound;
    return withRefund(result, ticketNo);
}

TicketDetails FindTicket(qint64 ticketNo)
{
    TicketDetails details;
    details.ticketNo = ticketNo;
    auto failed = [&details](const DbError& error) {
        details.found = TicketDetails::Found::Failed;
        details.error = error;
        return details;
    };
    enum {
        Status,
        ShowId,
        ShowDate,
        ShowName,
        HallId,
        Total,
        HallName,
        Movie,
        ClassName,
        Start,
        PaidBy
    };
    // Left joins let a ticket whose hall, movie or class row is gone still load, with empty names;
    // the start is the earliest start of its run's show.
    const Recordset ticket = OpenRecordset(
        QStringLiteral(
            "select h.status,h.showid,h.showdt,h.showname,h.hallid,h.total,l.hallname,m.name,"
            "c.class,(select min(timefrom) from moviedetail t where t.movid=h.movid and "
            "t.showid=h.showid),h.payment from bookinghdr h left join hall l on l.hallid=h.hallid "
            "left join "
            "movie m on m.movid=h.movid left join class c on c.classid=h.classid where "
            "h.ticketno=?"),
        {ticketNo});
    if (!ticket.ok())
        return failed(ticket.error());
    if (ticket.isEmpty()) {
        details.found = TicketDetails::Found::No;
        return details;
    }
    details.status = ticket.value(Status).toString();
    details.showId = ticket.value(ShowId).toInt();
    details.date = ticket.value(ShowDate).toDate();
    details.showName = ticket.value(ShowName).toString();
    details.hallId = ticket.value(HallId).toLongLong();
    details.total = ticket.value(Total).toDouble();
    details.hallName = ticket.value(HallName).toString();
    details.movie = ticket.value(Movie).toString();
    details.className = ticket.value(ClassName).toString();
    details.start = ParseTimeKey(ticket.value(Start).toString());
    details.payment = PaymentOfCode(ticket.value(PaidBy).toString()).value_or(Payment::Cash);
    const DbStatus seats = ForEachRow(
        QStringLiteral("select row,seatno from bookingdtl where ticketno=? order by sno"),
        {ticketNo}, [&](const QSqlQuery& q) {
            // Seats come in sno order, the order they were inserted, with class id 0.
            details.seats.append({0, q.value(0).toString(), q.value(1).toInt()});
        });
    if (!seats)
        return failed(seats.error());
    details.found = TicketDetails::Found::Yes;
    return details;
}

double RefundOf(const TicketDetails& ticket)
{
    // Zero for a ticket whose current status is the compliment status, else its total.
    return ticket.status == StatusCompliment ? 0 : ticket.total;
}

LookupOutcome FindReservation(const ShowKey& show, qint64 movid, const SeatKey& seat,
                              Reservation& found)
{
    DbStatus status;
    // Finds a reservation still in RESERVE that holds this seat for the show, class and run,
    // ordered by highest ticket number first.
    const QVariant ticket = QueryValue(
        QStringLiteral("select h.ticketno from telebookhdr h join telebookdtl d on "
                       "d.ticketno=h.ticketno where h.hallid=? and h.showdt=#?# and "
                       "h.showname='?' and h.classid=? and h.movid=? and d.row='?' and "
                       "d.seatno=? and h.status='RESERVE' order by h.ticketno desc"),
        {show.hallId, show.date, show.showName, seat.classId, movid, seat.row, seat.number},
        &status);
    auto failed = [&found](const DbError& error) {
        found.error = error;
        return LookupOutcome::Failed;
    };
    if (!status)
        return failed(status.error());
    // found is left untouched when nothing matches.
    if (ticket.isNull())
        return LookupOutcome::NotFound;
    // Reset, so no field of an earlier lookup remains.
    found = Reservation{};
    found.ticketNo = ticket.toLongLong();
    found.classId = seat.classId;
    status = ForEachRow(
        QStringLiteral("select row,seatno from telebookdtl where ticketno=? order by 1,2"),
        {found.ticketNo}, [&](const QSqlQuery& q) {
            // All seats of the reservation, by row then number, each given the searched seat's
            // class.
            found.reservedSeats.append({seat.classId, q.value(0).toString(), q.value(1).toInt()});
        });
    if (!status)
        return failed(status.error());
    enum { Name, Phone, Seats };
    const Recordset caller = OpenRecordset(
        QStringLiteral("select name,phone,noofseats from callerinfo where ticketid=?"),
        {found.ticketNo});
    if (!caller.ok())
        return failed(caller.error());
    // Caller details are optional; callerFound stays false without them.
    if (!caller.isEmpty()) {
        found.callerFound = true;
        found.name = caller.value(Name).toString();
        found.phone = caller.value(Phone).toString();
        found.seats = caller.value(Seats).toInt();
    }
    return LookupOutcome::Found;
}

ReservationCancelResult CancelReservation(qint64 ticketNo)
{
    auto failed = [](const DbError& error) {
        return ReservationCancelResult{ReservationCancel::Failed, error};
    };
    if (ThroughServerFunctions()) {
        const Recordset cancelled = CallServer(
            QStringLiteral("select tiravo_cancel_reservation($1, $2)"), {SessionToken(), ticketNo});
        if (!cancelled.ok())
            return failed(cancelled.error());
        // Any answer other than CANCELLED counts as Changed.
        return cancelled.value(0).toString() == QLatin1String("CANCELLED")
                   ? ReservationCancel::Cancelled
                   : ReservationCancel::Changed;
    }
    Transaction t;
    if (!t.ok())
        return failed(t.error());
    enum { HallId, ShowDate, ShowName };
    // Only a row still in RESERVE is read, with forUpdate; an empty result means it was cancelled
    // or picked up already.
    const Recordset reservation =
        OpenRecordset(QStringLiteral("select hallid,showdt,showname from telebookhdr where "
                                     "ticketno=? and status='RESERVE'") +
                          SqlDialect().forUpdate(),
                      {ticketNo});
    if (!reservation.ok())
        return failed(reservation.error());
    if (reservation.isEmpty())
        return ReservationCancel::Changed;
    DbStatus status = ExecuteSql(
        QStringLiteral("update telebookhdr set status='CANCEL' where ticketno=?"), {ticketNo});
    // Cancel, notify, then commit, each only when the step before succeeded.
    if (status)
        status = NotifyBookings({reservation.value(HallId).toLongLong(),
                                 reservation.value(ShowDate).toDate(), 0,
                                 reservation.value(ShowName).toString()});
    if (status)
        status = t.commit();
    if (!status)
        return failed(status.error());
    return ReservationCancel::Cancelled;
}

} // namespace tiravo
