#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace tiravo {

// The one database connection of the program.
QSqlDatabase DbConnection();
bool IsPostgres();

// The result of a query, read in full when it is opened so that the number of
// rows is known at once and no statement stays open on the connection. Date
// columns (showdt, dtfrom, dtto) read back as QDate on every engine.
class Recordset
{
public:
    Recordset() = default;

    bool ok() const { return ok_; }
    const QString& error() const { return error_; }

    int RecordCount() const { return rows_.size(); }
    bool isEmpty() const { return rows_.isEmpty(); }
    bool eof() const { return pos_ >= rows_.size(); }
    void MoveFirst() { pos_ = 0; }
    void MoveNext()
    {
        if (pos_ < rows_.size())
            ++pos_;
    }
    int AbsolutePosition() const { return pos_; }
    void setAbsolutePosition(int row) { pos_ = qBound(0, row, int(rows_.size())); }
    // Runs the query again; the position moves to the first row.
    bool Requery();
    // Searches forward from the current row for a row that meets the criterion;
    // stays past the last row (eof) when none does.
    bool Find(const std::function<bool(const Recordset&)>& criterion);

    int fieldCount() const { return names_.size(); }
    QString fieldName(int field) const { return names_.value(field); }
    // Fields of the current row; a null QVariant past the last row.
    QVariant value(int field) const;
    QVariant value(const QString& name) const; // without regard to case
    QVariant rowValue(int row, int field) const { return rows_.value(row).value(field); }

private:
    friend Recordset OpenRecordset(const QString&, const QVariantList&);
    bool run();

    QString query_;
    QVariantList params_;
    QStringList names_;
    QList<QVariantList> rows_;
    int pos_ = 0;
    bool ok_ = false;
    QString error_;
};

// Placeholders, in statements and queries alike:
//   '?'   a text value; unset gives the empty text
//   #?#   a date value (QDate, or text in the program's date format); unset gives NULL
//   ?     any value; unset (a null QVariant) gives NULL
// Values are bound, never pasted into the text, so any text is stored as given,
// but for NUL characters, which are dropped on both engines.
// A failure shows nothing: it comes back as a failed result, with its reason
// kept in LastDbError, so that the caller can stop and, once its transaction
// has ended, the screen can report it.
Recordset OpenRecordset(const QString& query, const QVariantList& values = {});
bool ExecuteSql(const QString& statement, const QVariantList& values = {});
// The same, telling how many rows the statement changed.
bool ExecuteSql(const QString& statement, const QVariantList& values, int* rowsAffected);

// Runs a query and hands each row to `row` as it is read, without keeping the
// result: for the queries of every refresh, where a Recordset's copies cost
// more than the query. False when the query failed (LastDbError).
bool ForEachRow(const QString& query, const QVariantList& values,
                const std::function<void(const QSqlQuery&)>& row);
// The same while `row` answers true; *stopped tells that it answered false.
bool ForEachRowWhile(const QString& query, const QVariantList& values,
                     const std::function<bool(const QSqlQuery&)>& row, bool* stopped);

// The same two for the few statements that run on every sale: each is
// prepared once on the connection and kept, saving the engine's parsing and,
// on PostgreSQL, two round trips per statement.
bool ExecutePrepared(const QString& statement, const QVariantList& values,
                     int* rowsAffected = nullptr);
bool ForEachRowPrepared(const QString& query, const QVariantList& values,
                        const std::function<void(const QSqlQuery&)>& row);
// Drops the kept statements; before the connection closes.
void ForgetPreparedStatements();

// ExecuteSql that tells how many rows the statement changed; std::nullopt
// when it failed. An update of a row that another counter has just deleted
// changes none.
std::optional<int> ExecuteSqlRows(const QString& statement, const QVariantList& values = {});

// The first field of the first row, or a null QVariant; *ok tells failure apart.
QVariant QueryValue(const QString& query, const QVariantList& values = {}, bool* ok = nullptr);

// The id rule: the largest id of the table plus one, 1 for an empty table.
// Read it inside the transaction of the insert, so that a race fails on the
// primary key instead of duplicating. 0 when the query fails (reported).
qint64 NextId(const QString& table, const QString& idColumn);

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

// A write transaction, begun as the dialect says (SQLite waits for other
// writers up to the busy time-out instead of failing later). Rolled
// back on destruction unless committed. A Transaction opened while another is
// open joins it: only the outermost one commits or rolls back.
// Whether a Transaction is open on the connection.
bool InTransaction();

class Transaction
{
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool ok() const { return ok_; }
    bool commit();
    void rollback();

private:
    bool ok_ = false;
    bool outermost_ = false;
    bool finished_ = false;
};

// Runs body, a function that does its work in a transaction of its own and
// returns its outcome, again while it fails because another counter has just
// taken the same new id (largest plus one) or another value that must be
// unique: a few attempts, each after a short random pause, before the last
// outcome is returned as it is. A body inside an open transaction is not
// run again: the outer transaction has failed as a whole.
inline constexpr int DuplicateIdAttempts = 12;

namespace detail {
void BeginAttempt();
bool RetryAfterDuplicateId(int attempt);
} // namespace detail

template <typename Body> auto RetryOnDuplicateId(Body&& body) -> decltype(body())
{
    for (int attempt = 1;; ++attempt) {
        detail::BeginAttempt();
        auto outcome = body();
        if (!detail::RetryAfterDuplicateId(attempt))
            return outcome;
    }
}

// The reason of the latest failure of a statement, a query or a transaction;
// kept until the next failure. Core never shows it: a message box runs an
// event loop, and one shown inside a transaction would hold the database's
// locks until OK is clicked.
QString LastDbError();
// The engine's own code of that failure: the SQLSTATE on PostgreSQL, the
// result code on SQLite. Dialect tells what it means.
QString LastDbErrorCode();
// Keeps the reason of a failure that core finds outside SQL.
void SetDbError(const QString& reason);

} // namespace tiravo
