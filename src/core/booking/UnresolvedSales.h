#pragma once

#include "core/booking/Sale.h"

#include <QList>
#include <QObject>
#include <QTimer>

namespace tiravo {

// The sales that a lost connection cut off, whose outcome is not known yet.
// They belong to the program, not to the booking screen that sold them: they
// outlive its closing and a look-up that failed. Each is looked up by its
// sale id once the connection is back (the keeper has ended the previous
// server session by then, so the answer is final), and again every few
// seconds while a look-up fails. While one is unresolved nothing may be sold.
class UnresolvedSales : public QObject
{
    Q_OBJECT
public:
    static UnresolvedSales& instance();

    void add(const SaleRequest& request);
    bool isEmpty() const { return sales_.isEmpty(); }
    // Looks each sale up; each one answered is told (resolved) and dropped.
    void resolve();
    // Forgets them all, untold (a new database).
    void clear();

Q_SIGNALS:
    // ticketNo: the ticket it became; 0 when it did not go through.
    void resolved(const tiravo::SaleRequest& request, qint64 ticketNo);

private:
    UnresolvedSales();

    QList<SaleRequest> sales_;
    QTimer again_;
    bool resolving_ = false;
};

} // namespace tiravo
