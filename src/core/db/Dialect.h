#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

class QSqlError;

namespace tiravo {

enum class Engine { SQLite, PostgreSQL };

// How long a SQLite statement waits for another connection's write lock.
inline constexpr int SqliteBusyTimeoutMs = 10000;

// How long a PostgreSQL write transaction may wait for its counter's next
// statement before the server ends the session, rolling the transaction back
// and freeing its locks: a counter cut off inside a sale holds the booking
// lock no longer.
inline constexpr int IdleInTransactionMs = 5000;

// Everything that SQLite and PostgreSQL spell differently, in one place. The
// connection's dialect is chosen when the database opens.
class Dialect
{
public:
    explicit Dialect(Engine engine = Engine::SQLite) : engine_(engine) {}

    Engine engine() const { return engine_; }
    bool isPostgres() const { return engine_ == Engine::PostgreSQL; }

    // Starts a write transaction. SQLite takes the write lock at once (waiting
    // up to the busy time-out) instead of failing at the first write of a
    // transaction that began by reading. PostgreSQL's is read committed and
    // bounds its own idle time (IdleInTransactionMs).
    QString beginWrite() const;

    // Appended to a select that reads rows the transaction is about to
    // change: a row lock on PostgreSQL; SQLite's write lock already covers it.
    QString forUpdate() const;
    // Appended to a select that reads a parent row which must stay until
    // the transaction ends: another counter cannot delete it or change it
    // meanwhile; SQLite's write lock already covers it.
    QString forShare() const;

    // Run on the connection before a write transaction: SQLite checks
    // foreign keys only when asked to. Empty on PostgreSQL.
    QString foreignKeysOn() const;

    // Whether the failure is a value that must be unique and is taken: a
    // new id (largest plus one) that another counter has just written.
    bool isDuplicateKey(const QSqlError& error) const;

    // Bounds the wait for a row lock inside the current transaction; empty on
    // SQLite, whose busy time-out bounds the wait for the write lock.
    QString lockTimeout(int milliseconds) const;

    // The hour of an H:MM text column, as a number.
    QString hourOf(const QString& timeColumn) const;
    // The code of the first character of a text column.
    QString charCode(const QString& textColumn) const;

    // What a failure's code (DbError::code) means: the wait for a lock ran
    // out (SQLite's busy time-out, PostgreSQL's lock_timeout), or an insert met
    // a key that another counter took first.
    bool isLockWait(const QString& errorCode) const;
    bool isDuplicateKey(const QString& errorCode) const;
    // The disk of the database (the server's, on PostgreSQL) has no room
    // left. SQLite says so itself on most writes; on the others it reports
    // an I/O error whose system error is ENOSPC (systemErrno).
    bool isDiskFull(const QString& errorCode, int systemErrno) const;

    // Column type of amounts of money.
    QString realType() const;
    // A date column of a create statement. PostgreSQL's date type takes
    // nothing else; SQLite's column takes any value, so a check refuses all
    // but an ISO date (yyyy-mm-dd): a date in another form would match no
    // comparison and drop out of every report and seat map unseen.
    QString dateColumn(const QString& column, bool notNull) const;

    // A date-and-time column of a create or alter statement, to the second,
    // in the counter's local time. SQLite's column takes only the text
    // yyyy-mm-dd hh:mm:ss, so that times compare as texts.
    QString timestampColumn(const QString& column) const;
    // The value to bind for such a column: that text on both engines (the
    // PostgreSQL driver would bind a date-time converted to UTC).
    static QVariant timestampValue(const QDateTime& time);
    // A value read from such a column; an invalid QDateTime for NULL.
    static QDateTime readTimestamp(const QVariant& value);

    // Waits, inside a transaction, until no other connection is creating the
    // tables; empty on SQLite, whose write transaction already excludes others.
    QString schemaLock() const;

    // Whether a failure's code means that the connected role lacks a right
    // (PostgreSQL; SQLite has no rights).
    bool isPermissionDenied(const QString& errorCode) const;

    // A count query: 1 when the table exists in the connected database.
    QString tableExistsQuery() const; // one bound value: the table name

private:
    Engine engine_;
};

// The dialect of the open connection.
const Dialect& SqlDialect();
void SetSqlDialect(Engine engine);

} // namespace tiravo
