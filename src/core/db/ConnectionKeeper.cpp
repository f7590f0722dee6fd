#include "core/db/ConnectionKeeper.h"

#include "core/db/Dialect.h"
#include "core/db/DriverHandle.h"
#include "core/db/ServerFunctions.h"
#include "core/db/Sql.h"

#include <QAtomicInteger>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace tiravo {

namespace {

constexpr int HeartbeatMs = 3000;
// Between the attempts to reach the server: a probe costs the counter nothing,
// so it tries often and is back soon after the server.
constexpr int RetryDelaysMs[] = {250, 500, 1000, 2000};
// How long a server that was asked to end the previous session may take.
constexpr int SessionEndMs = 3000;

} // namespace

ConnectionKeeper& ConnectionKeeper::instance()
{
    static ConnectionKeeper keeper;
    return keeper;
}

ConnectionKeeper::ConnectionKeeper()
{
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &ConnectionKeeper::probe);
    heartbeat_.setInterval(HeartbeatMs);
    connect(&heartbeat_, &QTimer::timeout, this, &ConnectionKeeper::heartbeat);
}

void ConnectionKeeper::start()
{
    lost_ = false;
    attempt_ = 0;
    retry_.stop();
    if (!SqlDialect().isPostgres()) {
        heartbeat_.stop();
        return;
    }
    const QSqlDatabase db = DbConnection();
    address_ = {db.hostName(), db.port(),     db.databaseName(),
                db.userName(), db.password(), db.connectOptions()};
    rememberSession();
    heartbeat_.start();
}

void ConnectionKeeper::stop()
{
    heartbeat_.stop();
    retry_.stop();
    lost_ = false;
    session_ = {};
}

bool ConnectionKeeper::isConnectionFailure(const QString& sqlState, bool connectionBroken)
{
    if (connectionBroken)
        return true;
    // Connection exceptions, and the codes of a server that ends the session.
    return sqlState.startsWith(QLatin1String("08")) || sqlState == QLatin1String("57P01") ||
           sqlState == QLatin1String("57P02") || sqlState == QLatin1String("57P03") ||
           sqlState == QLatin1String("57P05") || sqlState == QLatin1String("25P03");
}

void ConnectionKeeper::failed(const QSqlError& error)
{
    if (lost_ || reopening_ || !SqlDialect().isPostgres() ||
        !isConnectionFailure(error.nativeErrorCode(), ConnectionBroken(DbConnection())))
        return;
    lost_ = true;
    attempt_ = 0;
    heartbeat_.stop();
    // Told from the event loop: the failure may have come inside a transaction.
    QMetaObject::invokeMethod(this, &ConnectionKeeper::closeLost, Qt::QueuedConnection);
}

void ConnectionKeeper::closeLost()
{
    if (!lost_)
        return;
    if (InTransaction()) {
        QMetaObject::invokeMethod(this, &ConnectionKeeper::closeLost, Qt::QueuedConnection);
        return;
    }
    // A broken connection still says "open"; closed, its statements fail at
    // once and its socket is no longer watched for notifications.
    ForgetPreparedStatements();
    DbConnection().close();
    emit lost();
    probeSoon();
}

void ConnectionKeeper::probeSoon()
{
    retry_.start(RetryDelaysMs[attempt_]);
    attempt_ = qMin(attempt_ + 1, int(std::size(RetryDelaysMs)) - 1);
}

void ConnectionKeeper::heartbeat()
{
    if (lost_ || InTransaction())
        return;
    QueryValue(QStringLiteral("select 1")); // a failure reaches failed()
}

void ConnectionKeeper::probe()
{
    if (!lost_ || probing_)
        return;
    probing_ = true;
    // A connection of the helper thread's own, made and dropped there: the
    // window goes on meanwhile, however long the network keeps it waiting.
    static QAtomicInteger<int> probes;
    const QString name = QStringLiteral("tiravo-probe-%1").arg(probes.fetchAndAddRelaxed(1));
    const Address address = address_;
    QThread* thread = QThread::create([this, name, address] {
        bool answered = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(address.host);
            db.setPort(address.port);
            db.setDatabaseName(address.database);
            db.setUserName(address.user);
            db.setPassword(address.password);
            db.setConnectOptions(address.options);
            answered = db.open() && QSqlQuery(db).exec(QStringLiteral("select 1"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        QMetaObject::invokeMethod(
            this, [this, answered] { probed(answered); }, Qt::QueuedConnection);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void ConnectionKeeper::probed(bool answered)
{
    probing_ = false;
    if (!lost_)
        return;
    if (answered)
        reopen();
    else
        probeSoon();
}

void ConnectionKeeper::reopen()
{
    if (InTransaction()) {
        retry_.start(RetryDelaysMs[0]);
        return;
    }
    reopening_ = true;
    ForgetPreparedStatements();
    QSqlDatabase db = DbConnection();
    db.close();
    bool ok = db.open() && PrepareSession().ok();
    if (ok) {
        endPreviousSession();
        rememberSession();
        ok = session_.pid != 0;
    }
    // The user's token works only on the connection it was proved on; a
    // session that ended meanwhile says so at the next call.
    if (ok)
        RebindSessionToken();
    reopening_ = false;
    if (!ok) {
        db.close();
        probeSoon();
        return;
    }
    lost_ = false;
    attempt_ = 0;
    heartbeat_.start();
    emit restored();
}

void ConnectionKeeper::endPreviousSession()
{
    if (session_.pid == 0)
        return;
    // The previous session may still hold a transaction whose commit is on
    // its way: ended first, so that whatever is asked next is final. Only
    // that very session: its pid may belong to another counter by now.
    const QVariantList previous = {session_.pid, session_.startedAt};
    if (!ExecuteSql(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                   "where pid=? and backend_start::text='?'"),
                    previous))
        return;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < SessionEndMs) {
        DbStatus status;
        const QVariant left =
            QueryValue(QStringLiteral("select count(*) from pg_stat_activity where pid=? and "
                                      "backend_start::text='?'"),
                       previous, &status);
        if (!status || left.toLongLong() == 0)
            return;
        QThread::msleep(20);
    }
}

void ConnectionKeeper::rememberSession()
{
    session_ = {};
    const int pid = ServerSessionPid(DbConnection());
    if (pid == 0)
        return;
    DbStatus status;
    const QVariant started =
        QueryValue(QStringLiteral("select backend_start::text from pg_stat_activity where pid=?"),
                   {pid}, &status);
    if (status)
        session_ = {pid, started.toString()};
}

} // namespace tiravo
