#pragma once

#include "core/booking/Sale.h"
#include "core/db/ConnectionKeeper.h"

#include <QList>
#include <QObject>
#include <QTimer>

namespace tiravo {

// The sales that a lost connection cut off, whose outcome is not known yet.
// They belong to the program, not to the booking screen that sold them: they
// outlive its closing and a look-up that failed. Each is looked up by its
// sale id once the connection is back, and again every few seconds until it
// is answered. A sale that is not found is answered only once the server no
// longer lists the server session that sold it: until then its commit may
// still land (the keeper ends that session when it reconnects, but the
// server may take its time). While one is unresolved nothing may be sold.
// Cancellations cut off are kept and looked up in the same way.
class UnresolvedSales : public QObject
{
    Q_OBJECT
public:
    static UnresolvedSales& instance();

    void add(const SaleRequest& request);
    bool isEmpty() const { return sales_.isEmpty(); }
    // A cancellation cut off likewise, looked up by its id in the same way.
    void addCancellation(qint64 ticketNo, const QString& cancelId);
    bool awaitsCancellation(qint64 ticketNo) const;
    // Looks each sale up; each one answered is told (resolved) and dropped.
    void resolve();
    // Forgets them all, untold (a new database).
    void clear();

Q_SIGNALS:
    // ticketNo: the ticket it became; 0 when it did not go through.
    void resolved(const tiravo::SaleRequest& request, qint64 ticketNo);
    // result: Cancelled (with the refund due) or NotFound (still valid).
    void cancellationResolved(qint64 ticketNo, const tiravo::CancelResult& result);

private:
    UnresolvedSales();

    struct CutOff
    {
        SaleRequest request;
        ConnectionKeeper::ServerSession session; // the one that sold it
    };
    QList<CutOff> sales_;
    struct CutOffCancellation
    {
        qint64 ticketNo = 0;
        QString cancelId;
        ConnectionKeeper::ServerSession session;
    };
    QList<CutOffCancellation> cancellations_;
    QTimer again_;
    bool resolving_ = false;
};

} // namespace tiravo
