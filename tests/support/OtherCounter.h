#pragma once

#include "core/db/Database.h"
#include "core/db/Dialect.h"

#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

namespace tiravo::test {

// Another counter's write transaction, in a thread and on a connection of its
// own: it runs its statements, keeps the locks they took for holdMs, then
// commits. The test acts meanwhile, as this counter would, and waits where
// the database makes it wait.
class OtherCounter final : public QThread
{
public:
    OtherCounter(const QStringList& statements, int holdMs)
        : statements_(statements), holdMs_(holdMs)
    {}
    ~OtherCounter() override { wait(); }

    // Starts the transaction and returns once its statements have run.
    void startAndHold()
    {
        start();
        held_.acquire();
    }
    // Empty when every statement and the commit succeeded.
    QString error()
    {
        wait();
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
            QThread::msleep(holdMs_);
            if (!query.exec(QString::fromLatin1(error_.isEmpty() ? "COMMIT" : "ROLLBACK")) &&
                error_.isEmpty())
                error_ = query.lastError().text();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    QStringList statements_;
    int holdMs_;
    QSemaphore held_;
    QString error_;
};

} // namespace tiravo::test
