#include "core/booking/UnresolvedSales.h"

#include "core/db/ConnectionKeeper.h"

namespace tiravo {

namespace {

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
    sales_.append(request);
    again_.start();
}

void UnresolvedSales::resolve()
{
    // A message box that tells one outcome runs the event loop.
    if (resolving_ || ConnectionKeeper::instance().isLost())
        return;
    resolving_ = true;
    QList<std::pair<SaleRequest, qint64>> answered;
    for (auto it = sales_.begin(); it != sales_.end();) {
        const DbResult<qint64> ticket = FindSale(it->saleId);
        if (!ticket) {
            ++it; // asked again
            continue;
        }
        answered.append({*it, *ticket});
        it = sales_.erase(it);
    }
    if (sales_.isEmpty())
        again_.stop();
    for (const auto& [request, ticket] : std::as_const(answered))
        emit resolved(request, ticket);
    resolving_ = false;
}

void UnresolvedSales::clear()
{
    sales_.clear();
    again_.stop();
}

} // namespace tiravo
