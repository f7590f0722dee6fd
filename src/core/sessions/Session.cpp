#include "core/sessions/Session.h"

#include "core/sessions/Sessions.h"

namespace tiravo {

namespace {

Session current;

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
}

} // namespace tiravo
