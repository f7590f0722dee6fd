#pragma once

#include <QSqlDatabase>

typedef struct pg_conn PGconn;

namespace tiravo {

// What the database drivers know of their connection beyond Qt SQL's view,
// read from the native handle (libpq's PGconn, SQLite's sqlite3).

// Whether libpq holds the PostgreSQL connection for broken (CONNECTION_BAD):
// the server or the network went away. False for any other engine and for
// a connection that is fine. A closed connection counts as broken.
bool ConnectionBroken(const QSqlDatabase& db);

// libpq's own connection behind a PostgreSQL connection; null for any other
// engine and for no connection.
PGconn* PostgresConnection(const QSqlDatabase& db);

// The socket of the PostgreSQL connection; -1 when there is none.
int ConnectionSocket(const QSqlDatabase& db);

// The process id of the server session behind the PostgreSQL connection, as
// the server names it; 0 when there is none.
int ServerSessionPid(const QSqlDatabase& db);

// The operating system's error number behind the latest failed SQLite call
// of the connection (ENOSPC for a full disk); 0 for other engines.
int SqliteSystemErrno(const QSqlDatabase& db);

} // namespace tiravo
