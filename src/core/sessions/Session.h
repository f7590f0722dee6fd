#pragma once

#include "core/db/Sql.h"

#include <QString>

namespace tiravo {

// The user who gets the administrator menus and may always log in again.
inline const QString AdminUser = QStringLiteral("ADMIN");

// Who works at this program: the user's name as typed at the login, that
// user's admin.userid, and on PostgreSQL the token of the session that LogIn
// opened on the server, with which the owner's functions act as that user.
// Empty while nobody is logged in.
struct Session
{
    QString user;
    int userId = 0;
    QString token = {}; // empty on SQLite, and until LogIn has opened a server session

    bool isEmpty() const { return user.isEmpty() && userId == 0; }
    // The user who gets the administrator menus.
    bool isAdmin() const;
};

// The session of this program, read by the screens, the counter and the
// server's calls. Only the login begins one and only the log-off ends it.
const Session& CurrentSession();
void SetCurrentSession(const Session& session);
// Changes with every session begun or ended: what a cashier chose is kept
// for that session only.
int SessionNumber();

// The token of the current session. LogIn sets it, the log-off clears it, and
// it goes with the connection when the program closes the database: it works
// only on the connection that it was issued to.
QString SessionToken();
void SetSessionToken(const QString& token);

// True when the writes of the logged-in user go through the server's
// functions: on PostgreSQL, once LogIn has opened a session there.
bool ThroughServerFunctions();

// Moves the session's token to the connection that was just opened again,
// without sending it; fails when the session has ended meanwhile. The
// reconnection calls it before it says that the connection is back.
DbStatus RebindSessionToken();

// Opens the master tables (halls, classes, seats, distributors, runs and
// their shows) to the statements of the current transaction, for ADMIN's
// session only; nothing to do on SQLite or without a server session. Call it
// first in every transaction that writes them.
DbStatus BeginAdminWrites();

} // namespace tiravo
