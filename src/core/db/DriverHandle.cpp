/*
 * Reads the native handle behind a QSqlDatabase to learn what libpq or SQLite know of a connection
 * that Qt SQL does not show. Each public function first checks the driver name, then nativeHandle
 * matches the handle's reported type name and unwraps the pointer. Other engines, and drivers
 * without a handle, get a neutral answer: null, -1, 0 or false.
 */
#include "core/db/DriverHandle.h"

#include <QSqlDriver>
#include <QVariant>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace tiravo {

namespace {

// The driver's native handle when it is of one of the named types: Qt
// names a typedef's pointer after the struct behind it ("pg_conn*").
template <typename Handle>
Handle* nativeHandle(const QSqlDatabase& db, std::initializer_list<const char*> typeNames)
{
    const QSqlDriver* driver = db.driver();
    if (!driver)
        return nullptr;
    const QVariant handle = driver->handle();
    if (!handle.isValid())
        return nullptr;
    for (const char* name : typeNames) {
        // The names are compared as C strings, so PGconn is accepted whether Qt reports the
        // typedef or the struct behind it; any other type yields null.
        if (qstrcmp(handle.typeName(), name) == 0)
            return *static_cast<Handle* const*>(handle.constData());
    }
    return nullptr;
}

PGconn* pgConnection(const QSqlDatabase& db)
{
    return nativeHandle<PGconn>(db, {"PGconn*", "pg_conn*"});
}

} // namespace

PGconn* PostgresConnection(const QSqlDatabase& db)
{
    if (db.driverName() != QLatin1String("QPSQL"))
        return nullptr;
    return pgConnection(db);
}

bool ConnectionBroken(const QSqlDatabase& db)
{
    if (db.driverName() != QLatin1String("QPSQL"))
        return false;
    // PQstatus of no connection is CONNECTION_BAD too.
    return PQstatus(pgConnection(db)) == CONNECTION_BAD;
}

int ConnectionSocket(const QSqlDatabase& db)
{
    if (db.driverName() != QLatin1String("QPSQL"))
        return -1;
    const PGconn* conn = pgConnection(db);
    // Without a handle there is no socket, and -1 keeps the same meaning that PQsocket gives for
    // no open connection.
    return conn ? PQsocket(conn) : -1;
}

int ServerSessionPid(const QSqlDatabase& db)
{
    if (db.driverName() != QLatin1String("QPSQL"))
        return 0;
    const PGconn* conn = pgConnection(db);
    // Only a healthy connection reports the server's process id, so a broken one gives 0.
    return conn && PQstatus(conn) == CONNECTION_OK ? PQbackendPID(conn) : 0;
}

int SqliteSystemErrno(const QSqlDatabase& db)
{
    if (db.driverName() != QLatin1String("QSQLITE"))
        return 0;
    sqlite3* handle = nativeHandle<sqlite3>(db, {"sqlite3*"});
    return handle ? sqlite3_system_errno(handle) : 0;
}

} // namespace tiravo
