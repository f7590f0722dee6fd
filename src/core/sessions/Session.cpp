#include "core/sessions/Session.h"

#include "core/sessions/Sessions.h"

namespace tiravo {

namespace {

Session current;
int sessionsBegun = 0;

} // namespace

bool Session::isAdmin() const
{
    return user == AdminUser;
}

const Session& CurrentSession()
{
    return current;
}

void SetCurrentSession(const Session& session)
{
    current = session;
    ++sessionsBegun;
}

int SessionNumber()
{
    return sessionsBegun;
}

} // namespace tiravo
