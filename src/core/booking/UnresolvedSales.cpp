/*
 * Keeps, in one program-wide instance, the sales and cancellations whose outcome a lost connection
 * left unknown, each paired with the server session the keeper named when it was added. A
 * repeating timer and the keeper's restored signal both call resolve. resolve looks each entry up,
 * drops the ones it can settle, and emits their outcomes only after both lists have been walked. A
 * not-found answer settles an entry only once the session it was recorded with is no longer
 * listed. clear drops every entry without emitting anything.
 */
#include "core/booking/UnresolvedSales.h"

#include "core/db/ConnectionKeeper.h"

namespace tiravo {

namespace {

// Retry interval in milliseconds. The timer repeats at this pace for as long as either list holds
// an entry.
constexpr int AgainMs = 3000;

} // namespace

UnresolvedSales& UnresolvedSales::instance()
{
    static UnresolvedSales sales;
    return sales;
}

UnresolvedSales::UnresolvedSales()
{
    again_.setInterval(AgainMs);
    connect(&again_, &QTimer::timeout, this, &UnresolvedSales::resolve);
    connect(&ConnectionKeeper::instance(), &ConnectionKeeper::restored, this,
            &UnresolvedSales::resolve);
}

void UnresolvedSales::add(const SaleRequest& request)
{
    // The keeper still names the session that was lost: it renews it only
    // once it reconnects.
    sales_.append({request, ConnectionKeeper::instance().session()});
    // start() also restarts a running timer, so each new entry pushes the next retry a full
    // interval away.
    again_.start();
}

void UnresolvedSales::addCancellation(qint64 ticketNo, const QString& cancelId)
{
    cancellations_.append({ticketNo, cancelId, ConnectionKeeper::instance().session()});
    again_.start();
}

bool UnresolvedSales::awaitsCancellation(qint64 ticketNo) const
{
    for (const CutOffCancellation& c : cancellations_) {
        if (c.ticketNo == ticketNo)
            return true;
    }
    return false;
}

void UnresolvedSales::resolve()
{
    // A message box that tells one outcome runs the event loop.
    if (resolving_ || ConnectionKeeper::instance().isLost())
        return;
    // Set before the look-ups and cleared only after every signal has gone out, so a timer tick or
    // restored signal that arrives while a slot runs returns at once.
    resolving_ = true;
    QList<std::pair<SaleRequest, qint64>> answered;
    for (auto it = sales_.begin(); it != sales_.end();) {
        const DbResult<qint64> ticket = FindSale(it->request.saleId);
        if (!ticket) {
            // A look-up that failed settles nothing: the entry stays for the next tick or
            // reconnect.
            ++it; // asked again
            continue;
        }
        // Ticket 0 means no sale was found. It counts as not gone through only when IsListed
        // succeeded and said the selling session is gone; a failed IsListed or a still-listed
        // session keeps the entry.
        if (*ticket == 0) {
            const DbResult<bool> listed = ConnectionKeeper::IsListed(it->session);
            if (!listed || *listed) {
                ++it; // its commit may still land
                continue;
            }
        }
        // Reached for a found ticket, or for a 0 that is now sure. Erasing returns the next
        // iterator, so the loop goes on without skipping.
        answered.append({it->request, *ticket});
        it = sales_.erase(it);
    }
    QList<std::pair<qint64, CancelResult>> cancelled;
    for (auto it = cancellations_.begin(); it != cancellations_.end();) {
        const CancelResult found = FindCancellation(it->ticketNo, it->cancelId);
        // Cancelled settles at once. NotFound settles only when the selling session is known to be
        // gone. Any other outcome stays pending.
        bool known = found.outcome == CancelOutcome::Cancelled;
        if (found.outcome == CancelOutcome::NotFound) {
            const DbResult<bool> listed = ConnectionKeeper::IsListed(it->session);
            known = listed && !*listed;
        }
        if (!known) {
            ++it;
            continue;
        }
        cancelled.append({it->ticketNo, found});
        it = cancellations_.erase(it);
    }
    // The timer is stopped before the signals go out, so a slot that calls add or addCancellation
    // restarts it and its entry is not left without retries.
    if (sales_.isEmpty() && cancellations_.isEmpty())
        again_.stop();
    // Emitted only after both walks, so slots that call isEmpty or awaitsCancellation already see
    // the answered entries gone.
    for (const auto& [request, ticket] : std::as_const(answered))
        emit resolved(request, ticket);
    for (const auto& [ticketNo, result] : std::as_const(cancelled))
        emit cancellationResolved(ticketNo, result);
    resolving_ = false;
}

void UnresolvedSales::clear()
{
    // Nothing is emitted for the dropped entries.
    sales_.clear();
    cancellations_.clear();
    again_.stop();
}

} // namespace tiravo
