#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>

class QSqlError;

namespace tiravo {

// Why a statement, a query or a transaction failed: the engine's reason and
// its own code (the SQLSTATE on PostgreSQL, the result code on SQLite;
// Dialect tells what a code means). Every result carries its own: a timer, a
// notification or a reconnection that runs while a message box is open can
// never change the reason that the box is about to show.
struct DbError
{
    QString reason;
    QString code;

    // A failure that core finds outside SQL.
    static DbError because(const QString& reason) { return {reason, {}}; }
};

// The outcome of a statement or a transaction: true when it ran, else the
// reason why not.
class DbStatus
{
public:
    DbStatus() = default;
    DbStatus(DbError error) : failed_(true), error_(std::move(error)) {}

    explicit operator bool() const { return !failed_; }
    bool ok() const { return !failed_; }
    const DbError& error() const { return error_; }

private:
    bool failed_ = false;
    DbError error_;
};

// A value read from the database, or the reason why it could not be read.
// Reads like std::optional: test it, then take *result.
template <typename T> class DbResult
{
public:
    DbResult(T value) : value_(std::move(value)) {}
    DbResult(DbError error) : error_(std::move(error)) {}

    explicit operator bool() const { return value_.has_value(); }
    bool has_value() const { return value_.has_value(); }
    const T& operator*() const& { return *value_; }
    T& operator*() & { return *value_; }
    T&& operator*() && { return std::move(*value_); }
    const T* operator->() const { return &*value_; }
    T* operator->() { return &*value_; }
    T value_or(T otherwise) const { return value_.value_or(std::move(otherwise)); }
    const DbError& error() const { return error_; }

private:
    std::optional<T> value_;
    DbError error_;
};

// What an operation came to (an outcome enum) with, for its failed outcome,
// the reason. It converts to the enum, so that it compares and switches as
// the enum does.
template <typename E> struct DbOutcome
{
    DbOutcome(E outcome) : outcome(outcome) {}
    DbOutcome(E outcome, DbError error) : outcome(outcome), error(std::move(error)) {}
    operator E() const { return outcome; }

    E outcome;
    DbError error;
};

// The name of the program's one connection.
inline const QString DataSourceName = QStringLiteral("Tiravo");

// The one database connection of the program.
QSqlDatabase DbConnection();
bool IsPostgres();

// Watches the program's connection (ConnectionKeeper): told of every failed
// call, and asked whether the connection is known to be gone, so that a
// failure without words can say so.
class ConnectionWatch
{
public:
    virtual ~ConnectionWatch() = default;
    virtual void failed(const QSqlError& error) = 0;
    virtual bool isLost() const = 0;
};
// Set when the connection is registered (ConfigureDataSource); none before.
void SetConnectionWatch(ConnectionWatch* watch);

// How long the server may run one statement before it cancels it (the
// session's statement_timeout on PostgreSQL), and how much longer a call waits
// for an answer before it takes the connection for lost: a server or network
// that goes silent freezes the window for no longer than the two together.
inline constexpr int StatementTimeoutMs = 2500;
inline constexpr int AnswerGraceMs = 1000;

// Sets those bounds on a newly opened PostgreSQL connection; nothing on SQLite.
DbStatus PrepareSession();

// For the few calls that may run long on a big database (the reports, the
// creation and the upgrade of the tables): within its scope a statement may
// run for up to `ms`. Scopes nest; the outermost one counts.
class LongStatements
{
public:
    explicit LongStatements(int ms = 300000);
    ~LongStatements();
    LongStatements(const LongStatements&) = delete;
    LongStatements& operator=(const LongStatements&) = delete;

private:
    bool outermost_ = false;
};

// The result of a query, read in full when it is opened so that the number of
// rows is known at once and no statement stays open on the connection. Date
// columns (showdt, dtfrom, dtto) read back as QDate on every engine.
class Recordset
{
public:
    Recordset() = default;

    bool ok() const { return ok_; }
    const DbError& error() const { return error_; }

    int RecordCount() const { return rows_.size(); }
    bool isEmpty() const { return rows_.isEmpty(); }

    int fieldCount() const { return names_.size(); }
    QString fieldName(int field) const { return names_.value(field); }
    // Fields of the first row; a null QVariant when there is none.
    QVariant value(int field) const;
    QVariant value(const QString& name) const; // without regard to case
    QVariant rowValue(int row, int field) const { return rows_.value(row).value(field); }

private:
    friend Recordset OpenRecordset(const QString&, const QVariantList&);
    friend Recordset CallServer(const QString&, const QVariantList&);
    void run(const QString& query, const QVariantList& values);

    QStringList names_;
    QList<QVariantList> rows_;
    bool ok_ = false;
    DbError error_;
};

// Placeholders, in statements and queries alike:
//   '?'   a text value; unset gives the empty text
//   #?#   a date value (QDate, or text in the program's date format); unset gives NULL
//   ?     any value; unset (a null QVariant) gives NULL
// Values are bound, never pasted into the text, so any text is stored as given,
// but for NUL characters, which are dropped on both engines.
// A failure shows nothing: it comes back as a failed result with its reason,
// so that the caller can stop and, once its transaction has ended, the screen
// can report it.
Recordset OpenRecordset(const QString& query, const QVariantList& values = {});
DbStatus ExecuteSql(const QString& statement, const QVariantList& values = {});
// The same, telling how many rows the statement changed.
DbStatus ExecuteSql(const QString& statement, const QVariantList& values, int* rowsAffected);

// Runs a query and hands each row to `row` as it is read, without keeping the
// result: for the queries of every refresh, where a Recordset's copies cost
// more than the query.
DbStatus ForEachRow(const QString& query, const QVariantList& values,
                    const std::function<void(const QSqlQuery&)>& row);
// The same while `row` answers true; *stopped tells that it answered false.
DbStatus ForEachRowWhile(const QString& query, const QVariantList& values,
                         const std::function<bool(const QSqlQuery&)>& row, bool* stopped);

// Calls the owner's functions on PostgreSQL: the query names its values $1,
// $2 ... and they travel as libpq's protocol-level parameters, never inside
// the statement's text, which every session of the role may read in
// pg_stat_activity. A QByteArray goes as bytea, a QStringList or a list of
// numbers as an array, a QDate as a date; a null QVariant as NULL. The
// result is read in full; its integers, booleans, dates, timestamps and
// bytea come back as such.
Recordset CallServer(const QString& query, const QVariantList& values = {});

// Runs statements that carry no values: one, or on PostgreSQL several at once
// (its simple protocol), for the layout's statements and the owner's SQL
// files, which are run as they stand.
DbStatus ExecuteScript(const QString& script);

// The same two for the few statements that run on every sale: each is
// prepared once on the connection and kept, saving the engine's parsing and,
// on PostgreSQL, two round trips per statement.
DbStatus ExecutePrepared(const QString& statement, const QVariantList& values,
                         int* rowsAffected = nullptr);
DbStatus ForEachRowPrepared(const QString& query, const QVariantList& values,
                            const std::function<void(const QSqlQuery&)>& row);
// Drops the kept statements; before the connection closes.
void ForgetPreparedStatements();

// ExecuteSql that tells how many rows the statement changed. An update of a
// row that another counter has just deleted changes none.
DbResult<int> ExecuteSqlRows(const QString& statement, const QVariantList& values = {});

// The first field of the first row, or a null QVariant; *status tells
// failure apart.
QVariant QueryValue(const QString& query, const QVariantList& values = {},
                    DbStatus* status = nullptr);

// The id rule: the largest id of the table plus one, 1 for an empty table.
// Read it inside the transaction of the insert, so that a race fails on the
// primary key instead of duplicating.
DbResult<qint64> NextId(const QString& table, const QString& idColumn);

// Doubles apostrophes and removes question marks; kept for texts that are
// built into statements by hand (none of ours are).
QString QuoteSql(const QVariant& value);

// The statement with every placeholder turned into a bound '?', and the
// values to bind, in order.
struct BoundStatement
{
    QString sql;
    QVariantList values;
};
BoundStatement BindPlaceholders(const QString& statement, const QVariantList& values);

// Within its scope SQLite waits for another writer's lock only up to `ms`
// (its busy time-out, SqliteBusyTimeoutMs otherwise); nothing on PostgreSQL,
// where a transaction bounds its lock waits with lock_timeout.
class SqliteBusyWait
{
public:
    explicit SqliteBusyWait(int ms);
    ~SqliteBusyWait();
    SqliteBusyWait(const SqliteBusyWait&) = delete;
    SqliteBusyWait& operator=(const SqliteBusyWait&) = delete;

private:
    bool sqlite_;
};

// Whether a Transaction is open on the connection.
bool InTransaction();

// A write transaction, begun as the dialect says (SQLite waits for other
// writers up to the busy time-out instead of failing later). Rolled
// back on destruction unless committed. A Transaction opened while another is
// open joins it: only the outermost one commits or rolls back.
class Transaction
{
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool ok() const { return begun_.ok(); }
    // Why it could not begin.
    const DbError& error() const { return begun_.error(); }
    DbStatus commit();
    void rollback();

private:
    DbStatus begun_;
    bool outermost_ = false;
    bool finished_ = false;
};

// Runs body, a function that does its work in a transaction of its own and
// returns its outcome (carrying a DbError as `error`, or `error()`), again
// while it failed because another counter has just taken the same new id
// (largest plus one) or another value that must be unique: a few attempts,
// each after a short random pause, before the last outcome is returned as it
// is. A body inside an open transaction is not run again: the outer
// transaction has failed as a whole.
inline constexpr int DuplicateIdAttempts = 12;

namespace detail {
bool RetryAfterDuplicateId(const DbError& error, int attempt);

template <typename Outcome> const DbError& ErrorOf(const Outcome& outcome)
{
    if constexpr (requires { outcome.error.code; })
        return outcome.error;
    else
        return outcome.error();
}
} // namespace detail

template <typename Body> auto RetryOnDuplicateId(Body&& body) -> decltype(body())
{
    for (int attempt = 1;; ++attempt) {
        auto outcome = body();
        if (!detail::RetryAfterDuplicateId(detail::ErrorOf(outcome), attempt))
            return outcome;
    }
}

} // namespace tiravo
