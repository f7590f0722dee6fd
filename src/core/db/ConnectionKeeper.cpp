#include "core/db/ConnectionKeeper.h"

#include "core/db/Dialect.h"
#include "core/db/Sql.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tiravo {

namespace {

constexpr int HeartbeatMs = 3000;
constexpr int RetryDelaysMs[] = {500, 1000, 2000, 4000, 8000, 10000};

} // namespace

ConnectionKeeper& ConnectionKeeper::instance()
{
    static ConnectionKeeper keeper;
    return keeper;
}

ConnectionKeeper::ConnectionKeeper()
{
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &ConnectionKeeper::tryAgain);
    heartbeat_.setInterval(HeartbeatMs);
    connect(&heartbeat_, &QTimer::timeout, this, &ConnectionKeeper::heartbeat);
}

void ConnectionKeeper::start()
{
    lost_ = false;
    attempt_ = 0;
    retry_.stop();
    if (SqlDialect().isPostgres())
        heartbeat_.start();
    else
        heartbeat_.stop();
}

void ConnectionKeeper::stop()
{
    heartbeat_.stop();
    retry_.stop();
    lost_ = false;
}

bool ConnectionKeeper::isConnectionFailure(const QSqlError& error)
{
    if (!SqlDialect().isPostgres())
        return false;
    if (error.type() == QSqlError::ConnectionError)
        return true;
    // Class 08 (connection exception) and the server shutting down.
    const QString code = error.nativeErrorCode();
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") ||
        code == QLatin1String("57P02") || code == QLatin1String("57P03"))
        return true;
    // The driver reports a dead socket without a code, or with nothing at all
    // (a statement the server refused always says why).
    const QString text = error.databaseText() + error.driverText();
    if (text.trimmed().isEmpty())
        return true;
    return text.contains(QLatin1String("server closed the connection")) ||
           text.contains(QLatin1String("no connection to the server")) ||
           text.contains(QLatin1String("terminating connection")) ||
           text.contains(QLatin1String("connection to server"));
}

void ConnectionKeeper::failed(const QSqlError& error)
{
    if (lost_ || reopening_ || !isConnectionFailure(error))
        return;
    lost_ = true;
    attempt_ = 0;
    heartbeat_.stop();
    // Told from the event loop: the failure may have come inside a transaction.
    QMetaObject::invokeMethod(this, &ConnectionKeeper::lost, Qt::QueuedConnection);
    retry_.start(RetryDelaysMs[0]);
}

void ConnectionKeeper::heartbeat()
{
    if (lost_ || InTransaction())
        return;
    QueryValue(QStringLiteral("select 1")); // a failure reaches failed()
}

void ConnectionKeeper::tryAgain()
{
    if (InTransaction()) {
        retry_.start(RetryDelaysMs[0]);
        return;
    }
    // The handle still says "open" after the server went away: close it and
    // open it anew under the same name.
    reopening_ = true;
    ForgetPreparedStatements();
    QSqlDatabase db = DbConnection();
    db.close();
    bool ok = db.open();
    if (ok)
        ok = QSqlQuery(db).exec(QStringLiteral("select 1"));
    reopening_ = false;
    if (!ok) {
        attempt_ = qMin(attempt_ + 1, int(std::size(RetryDelaysMs)) - 1);
        retry_.start(RetryDelaysMs[attempt_]);
        return;
    }
    lost_ = false;
    attempt_ = 0;
    heartbeat_.start();
    emit restored();
}

} // namespace tiravo
