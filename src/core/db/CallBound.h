#pragma once

#include <QSqlDatabase>

namespace tiravo {

// Bounds one call on a PostgreSQL connection. A server or network that goes
// silent leaves libpq waiting for an answer until TCP gives up, which on a
// network that still acknowledges (a router, a proxy) is never: the window
// would freeze. While a CallBound lives, a helper thread watches the clock;
// when the bound passes, it shuts the connection's socket down, so that the
// blocked call returns, failed, and libpq holds the connection for broken.
// Calls nest: only the outermost one is watched. Nothing is watched on
// other engines.
class CallBound
{
public:
    CallBound(const QSqlDatabase& db, int boundMs);
    ~CallBound();
    CallBound(const CallBound&) = delete;
    CallBound& operator=(const CallBound&) = delete;

    // Whether the bound passed and the socket was shut down.
    bool tripped() const;

private:
    bool watched_ = false;
};

} // namespace tiravo
