#pragma once

#include "core/booking/SeatMap.h"
#include "core/booking/Selection.h"
#include "core/db/Payment.h"
#include "core/db/Sql.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <functional>
#include <optional>

namespace tiravo {

// A ticket to sell: the seats of one class for one show.
struct SaleRequest
{
    ShowKey show;
    qint64 movid = 0;
    qint64 classId = 0;
    QList<SeatKey> seats; // in cell order; every one of classId
    Fare fare;
    QString bookedBy;
    QDateTime soldAt; // when the ticket is sold; the time of the sale when not set
    // A telephone reservation picked up at the counter: its seats are the
    // request's, and it is marked "CANCEL" in the sale's transaction.
    qint64 reservation = 0;
    // The sale's own id, chosen by the counter and stored with the ticket:
    // after a lost connection the sale is looked up by it. Sell chooses one
    // when it is empty.
    QString saleId;
    Payment payment = Payment::Cash;
};

// A new sale id, unique across counters.
QString NewSaleId();

enum class SaleOutcome {
    Booked,
    SeatTaken,          // a seat was sold or reserved meanwhile: nothing written
    LockBusy,           // the booking lock stayed held for the whole wait: nothing written
    LockLeftSet,        // no counter holds the lock, but its row holds 1: left so by a
                        // program that stopped outside a transaction; nothing written
    Failed,             // a statement failed: nothing written; error says why
    ReservationChanged, // the reservation picked up is no longer as asked: nothing written
    NotOnSale,          // the hall's run has no such show that day, or its selling time is
                        // over: nothing written
};

struct SaleResult
{
    SaleOutcome outcome = SaleOutcome::Failed;
    qint64 ticketNo = 0; // Booked
    SeatKey takenSeat;   // SeatTaken: the first seat of the request found taken
    DbError error;       // Failed
};

// How long a sale waits for the booking lock. The wait is spent in short
// attempts; `between` runs after an attempt that found the lock held, outside
// any transaction (a screen repaints there).
struct LockWait
{
    int totalMs = 5000;
    // 0: the engine's own. PostgreSQL queues lock waiters fairly, so an
    // attempt may wait long; SQLite's busy wait backs off to long sleeps, so
    // short attempts with short pauses keep the slowest sale near the others.
    int attemptMs = 0;
    std::function<void()> between;
};

// Sells the seats in one transaction that shows nothing: takes the booking
// lock (the PERMISSION row, set from 0 to 1 in the transaction; a row holding 1
// that another program left counts as held), checks that no counter or
// telephone booking of the show takes a seat of the request, numbers the
// ticket and its seat rows by the id rule, writes them with status "ONLINE",
// sets the lock back to 0 and commits once. A counter that dies on the way
// leaves nothing written and no lock held. A pick-up (request.reservation)
// sells only while the reservation still holds "RESERVE" for exactly the
// request's show, class and seats, and writes "CANCEL" over it.
SaleResult Sell(const SaleRequest& request, const LockWait& wait = {});

// After a sale failed because the connection dropped, whether it was
// committed all the same: the number of the ticket that carries the sale's
// id, 0 when there is none. Never another ticket, however like it.
DbResult<qint64> FindSale(const QString& saleId);

// Sets the booking lock back to 0 where a program that stopped outside a
// transaction left it at 1. Refused (InUse) while a transaction holds the
// lock row: a counter is selling at this moment.
enum class LockRelease { Released, NotSet, InUse, Failed };
using LockReleaseResult = DbOutcome<LockRelease>;
LockReleaseResult ReleaseBookingLock();

// ---- Cancellation ----

enum class CancelOutcome {
    Cancelled,
    NotFound,         // no ticket of that number
    AlreadyCancelled, // written "CANCEL" before: left alone
    Expired,          // its show day is past or its start hour has come
    NoShow,           // its run has no show of the ticket's show id
    Failed,
};

struct CancelResult
{
    CancelOutcome outcome = CancelOutcome::Failed;
    qint64 hallId = 0; // the ticket's hall
    QString hallName;
    // Cancelled: what goes back to the customer, and the way it was paid,
    // by which it goes back.
    double refund = 0;
    Payment payment = Payment::Cash;
    DbError error; // Failed
};

// Cancels a ticket by its number, at `now`, in one transaction that shows
// nothing. The ticket keeps when and by whom it was cancelled, the status it
// had before, and the cancellation's own id (chosen by the counter, as a
// sale's): after a lost connection the cancellation is looked up by it.
CancelResult CancelTicket(qint64 ticketNo, const QDateTime& now, const QString& cancelledBy,
                          const QString& cancelId = {});

// After a cancellation failed because the connection dropped, whether it was
// committed all the same: Cancelled (with the refund due and its way) when
// the ticket carries the cancellation's id, NotFound when it does not.
CancelResult FindCancellation(qint64 ticketNo, const QString& cancelId);

// A ticket as the counter names it before cancelling or printing it again.
struct TicketDetails
{
    enum class Found { Yes, No, Failed };
    Found found = Found::Failed;
    DbError error; // Failed
    qint64 ticketNo = 0;
    QString status;
    qint64 hallId = 0;
    QString hallName;
    QString movie;
    int showId = 0;
    QString showName;
    QTime start; // invalid when the run has no such show any more
    QDate date;
    QString className;
    QList<SeatKey> seats; // in the order sold
    double total = 0;
    Payment payment = Payment::Cash;
};
TicketDetails FindTicket(qint64 ticketNo);

// What the cancellation of a ticket gives back: nothing for a complimentary
// ticket, which was never paid.
double RefundOf(const TicketDetails& ticket);

// ---- Telephone reservations ----

struct Reservation
{
    qint64 ticketNo = 0;
    bool callerFound = false;
    QString name;
    QString phone;
    int seats = 0; // as the caller asked
    qint64 classId = 0;
    QList<SeatKey> reservedSeats; // its seat rows
    DbError error;                // LookupOutcome::Failed
};

enum class LookupOutcome { Found, NotFound, Failed };

// The reservation (status "RESERVE") of the show on the screen that holds the
// seat: its hall, date, show, run, class, row letter and number.
LookupOutcome FindReservation(const ShowKey& show, qint64 movid, const SeatKey& seat,
                              Reservation& found);

enum class ReservationCancel { Cancelled, Changed, Failed };
using ReservationCancelResult = DbOutcome<ReservationCancel>;
// Writes "CANCEL" over the reservation unless it changed meanwhile.
ReservationCancelResult CancelReservation(qint64 ticketNo);

// ---- For the proof across counters only ----

// A test driver may switch the lock off (to show that the proof finds double
// sales without it) and pause a sale at a named step ("locked", "checked",
// "numbered", "header", "seat") to kill the process there or to act inside
// the sale's transaction. The program never sets these.
struct SaleTestHooks
{
    bool withoutLock = false;
    std::function<void(const char* step)> atStep;
};
void SetSaleTestHooks(const SaleTestHooks& hooks);

} // namespace tiravo
