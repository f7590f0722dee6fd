#include "core/db/ConnectionKeeper.h"

#include "core/db/Dialect.h"
#include "core/db/DriverHandle.h"
#include "core/db/Sql.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSqlError>
#include <QThread>
#include <cerrno>
#include <libpq-fe.h>
#include <poll.h>
#include <vector>

namespace tiravo {

namespace {

constexpr int HeartbeatMs = 3000;
// Between the attempts to reach the server: a probe costs the counter nothing,
// so it tries often and is back soon after the server.
constexpr int RetryDelaysMs[] = {250, 500, 1000, 2000};
// How long a server that was asked to end the previous session may take.
constexpr int SessionEndMs = 3000;
// A probe's bound for reaching the server, and again for its answer, where
// the address names no connect_timeout.
constexpr int ProbeTimeoutS = 5;
// How soon a probe notices that it is to stop.
constexpr int ProbeStopCheckMs = 50;

// Waits until the socket is ready for events; false once the deadline has
// passed or stop is set.
bool waitFor(int socket, short events, const QDeadlineTimer& deadline,
             const std::atomic<bool>& stop)
{
    while (!stop && !deadline.hasExpired()) {
        pollfd fd{socket, events, 0};
        const int ready =
            ::poll(&fd, 1, int(qMin<qint64>(deadline.remainingTime(), ProbeStopCheckMs)));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
    return false;
}

} // namespace

// Whether the server answers "select 1" on a connection of libpq's own,
// made and dropped here. Not through Qt SQL: the probe uses nothing that the
// program's end takes away, and it gives up at once when stop is set, where
// a blocking connect would keep the program's end waiting for its time-out.
bool ConnectionKeeper::serverAnswers(const Address& address, const std::atomic<bool>& stop)
{
    std::vector<QByteArray> keys;
    std::vector<QByteArray> values;
    auto add = [&](const QString& key, const QString& value) {
        if (value.isEmpty())
            return;
        keys.push_back(key.toUtf8());
        values.push_back(value.toUtf8());
    };
    add(QStringLiteral("host"), address.host);
    add(QStringLiteral("port"), address.port >= 0 ? QString::number(address.port) : QString());
    add(QStringLiteral("dbname"), address.database);
    add(QStringLiteral("user"), address.user);
    add(QStringLiteral("password"), address.password);
    int timeoutS = ProbeTimeoutS;
    // The options as the driver takes them: key=value, separated by ';'.
    for (const QString& option : address.options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = option.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = option.left(equals).trimmed();
        const QString value = option.mid(equals + 1).trimmed();
        // libpq leaves the bound of a connection made step by step to its caller.
        if (key == QLatin1String("connect_timeout") && value.toInt() > 0)
            timeoutS = value.toInt();
        add(key, value);
    }
    std::vector<const char*> keyList;
    std::vector<const char*> valueList;
    for (size_t i = 0; i < keys.size(); ++i) {
        keyList.push_back(keys[i].constData());
        valueList.push_back(values[i].constData());
    }
    keyList.push_back(nullptr);
    valueList.push_back(nullptr);

    PGconn* conn = PQconnectStartParams(keyList.data(), valueList.data(), 0);
    if (!conn)
        return false;
    if (PQstatus(conn) == CONNECTION_BAD) {
        PQfinish(conn);
        return false;
    }
    bool answered = false;
    QDeadlineTimer deadline{std::chrono::seconds{timeoutS}};
    PostgresPollingStatusType polled = PGRES_POLLING_WRITING;
    while (polled != PGRES_POLLING_OK && polled != PGRES_POLLING_FAILED) {
        if (!waitFor(PQsocket(conn), polled == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline,
                     stop)) {
            polled = PGRES_POLLING_FAILED;
            break;
        }
        polled = PQconnectPoll(conn);
    }
    if (polled == PGRES_POLLING_OK && PQsetnonblocking(conn, 1) == 0 &&
        PQsendQuery(conn, "select 1")) {
        deadline = QDeadlineTimer{std::chrono::seconds{timeoutS}};
        bool waiting = true;
        while (waiting) {
            const int flushed = PQflush(conn);
            if (flushed < 0)
                break;
            if (flushed == 0 && !PQisBusy(conn)) {
                // The first result tells; the rest goes with the connection.
                PGresult* result = PQgetResult(conn);
                answered = result && PQresultStatus(result) == PGRES_TUPLES_OK;
                PQclear(result);
                break;
            }
            waiting = waitFor(PQsocket(conn), flushed > 0 ? short(POLLIN | POLLOUT) : POLLIN,
                              deadline, stop) &&
                      PQconsumeInput(conn);
        }
    }
    PQfinish(conn);
    return answered;
}

ConnectionKeeper& ConnectionKeeper::instance()
{
    static ConnectionKeeper keeper;
    return keeper;
}

ConnectionKeeper::~ConnectionKeeper()
{
    endProbe();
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
    endProbe();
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
    endProbe();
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
    if (!lost_ || probe_)
        return;
    // A thread of its own, so that the window goes on meanwhile, however long
    // the network keeps the probe waiting.
    stopProbe_ = false;
    const int round = ++probeRound_;
    const Address address = address_;
    probe_ = QThread::create([this, round, address] {
        const bool answered = serverAnswers(address, stopProbe_);
        if (!stopProbe_)
            QMetaObject::invokeMethod(
                this, [this, round, answered] { probed(round, answered); }, Qt::QueuedConnection);
    });
    probe_->start();
}

void ConnectionKeeper::endProbe()
{
    if (!probe_)
        return;
    stopProbe_ = true;
    probe_->wait();
    delete probe_;
    probe_ = nullptr;
}

void ConnectionKeeper::probed(int round, bool answered)
{
    // A probe that was stopped meanwhile has nothing to say.
    if (round != probeRound_ || !probe_)
        return;
    endProbe(); // its thread has ended or is about to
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
    // A user's token works only on the connection it was proved on; a
    // session that ended meanwhile says so at the next call.
    if (ok)
        emit reopened();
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

DbResult<bool> ConnectionKeeper::IsListed(const ServerSession& session)
{
    if (session.pid == 0)
        return false;
    DbStatus status;
    const QVariant listed =
        QueryValue(QStringLiteral("select count(*) from pg_stat_activity where pid=? and "
                                  "backend_start::text='?'"),
                   {session.pid, session.startedAt}, &status);
    if (!status)
        return status.error();
    return listed.toLongLong() > 0;
}

void ConnectionKeeper::endPreviousSession()
{
    if (session_.pid == 0 || !endsPrevious_)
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
