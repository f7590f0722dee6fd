#pragma once

#include "core/db/Database.h"
#include "core/db/Dialect.h"
#include "core/db/Sql.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <sqlite3.h>

namespace tiravo::test {

// Another counter's write transaction, in a thread and on a connection of its
// own: it runs its statements and keeps the locks they took until this
// counter (the test, on DbConnection) waits for one of them, then commits.
// The test acts meanwhile, as this counter would; error() tells when it never
// waited. Which connection waits is seen on the engine: PostgreSQL lists the
// sessions that another one blocks; on SQLite the connection's busy handler
// runs while it waits.
class OtherCounter final : public QThread
{
public:
    explicit OtherCounter(const QStringList& statements) : statements_(statements) {}
    ~OtherCounter() override
    {
        wait();
        restoreBusyHandler();
    }
    OtherCounter(const OtherCounter&) = delete;
    OtherCounter& operator=(const OtherCounter&) = delete;

    // Starts the transaction and returns once its statements have run.
    void startAndHold()
    {
        if (!SqlDialect().isPostgres()) {
            sqlite_ = handleOf(DbConnection());
            if (sqlite_)
                sqlite3_busy_handler(sqlite_, &OtherCounter::busy, this);
        }
        start();
        held_.acquire();
    }
    // Empty when every statement and the commit succeeded after this counter
    // had waited.
    QString error()
    {
        wait();
        restoreBusyHandler();
        return error_;
    }

protected:
    void run() override
    {
        const QString name = QStringLiteral("other-counter");
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(DataSourceName, name);
            if (!db.open())
                error_ = db.lastError().text();
            QSqlQuery query(db);
            if (error_.isEmpty() && !query.exec(SqlDialect().beginWrite()))
                error_ = query.lastError().text();
            for (const QString& statement : std::as_const(statements_)) {
                if (error_.isEmpty() && !query.exec(statement))
                    error_ = statement + QStringLiteral(": ") + query.lastError().text();
            }
            held_.release();
            if (error_.isEmpty() && !waitForWaiter(db))
                error_ = QStringLiteral("this counter never waited for the other");
            if (!query.exec(QString::fromLatin1(error_.isEmpty() ? "COMMIT" : "ROLLBACK")) &&
                error_.isEmpty())
                error_ = query.lastError().text();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    static sqlite3* handleOf(const QSqlDatabase& db)
    {
        const QVariant handle = db.driver()->handle();
        if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
            return nullptr;
        return *static_cast<sqlite3* const*>(handle.data());
    }

    // SQLite's own busy wait, that also says that it waits.
    static int busy(void* self, int attempts)
    {
        static_cast<OtherCounter*>(self)->waiting_ = true;
        if (attempts >= SqliteBusyTimeoutMs)
            return 0;
        sqlite3_sleep(1);
        return 1;
    }

    void restoreBusyHandler()
    {
        if (sqlite_)
            sqlite3_busy_timeout(sqlite_, SqliteBusyTimeoutMs);
        sqlite_ = nullptr;
    }

    // Whether this counter waited for one of the other's locks within a
    // bound that no test reaches.
    bool waitForWaiter(const QSqlDatabase& db)
    {
        QElapsedTimer waited;
        waited.start();
        QSqlQuery blocked(db);
        while (waited.elapsed() < 60000) {
            if (!SqlDialect().isPostgres()) {
                if (waiting_)
                    return true;
            } else if (blocked.exec(
                           QStringLiteral("select count(*) from pg_stat_activity where "
                                          "pg_backend_pid() = any(pg_blocking_pids(pid))")) &&
                       blocked.next() && blocked.value(0).toInt() > 0) {
                return true;
            }
            QThread::msleep(2);
        }
        return false;
    }

    QStringList statements_;
    QSemaphore held_;
    QString error_;
    sqlite3* sqlite_ = nullptr;
    std::atomic<bool> waiting_ = false;
};

} // namespace tiravo::test
