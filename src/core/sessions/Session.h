#pragma once

#include <QString>

namespace tiravo {

// Who works at this program: the user's name as typed at the login and that
// user's admin.userid. Empty while nobody is logged in.
struct Session
{
    QString user;
    int userId = 0;

    bool isEmpty() const { return user.isEmpty() && userId == 0; }
    // The user who gets the administrator menus.
    bool isAdmin() const;
};

// The session of this program, read by the screens and the counter. Only the
// login begins one and only the log-off ends it.
const Session& CurrentSession();
void SetCurrentSession(const Session& session);
// Changes with every session begun or ended: what a cashier chose is kept
// for that session only.
int SessionNumber();

} // namespace tiravo
