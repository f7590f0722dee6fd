/*
 * Runs statements on the program's one named connection through Qt SQL, and on PostgreSQL also
 * through libpq directly for server calls and whole scripts. Most paths first pass the statement
 * through BindPlaceholders, which turns the quoted '?' and #?# forms into plain '?' and converts
 * their values. The call then runs under a CallBound sized from the session's current statement
 * timeout. Every failure goes through failureOf, which tells the ConnectionWatch and rewords
 * silent or disk-full errors. State shared at file level: the nesting depth and doom flag of
 * Transaction, the tracked timeout that LongStatements changes, and the cache of prepared queries
 * that ForgetPreparedStatements clears.
 */
#include "core/db/Sql.h"

#include "core/db/CallBound.h"
#include "core/db/Dialect.h"
#include "core/db/DriverHandle.h"
#include "core/program/Dates.h"

#include <QCoreApplication>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <vector>

namespace tiravo {

namespace {
// This file's texts, translated under the context Sql.
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(Sql)
};
} // namespace

namespace {

// Set by SetConnectionWatch; while null, failures are reported to the caller only.
ConnectionWatch* watch = nullptr;
// Count of Transaction objects begun and not yet finished; only the one that raised it from 0
// sends BEGIN, COMMIT or ROLLBACK.
int transactionDepth = 0;
// Tracks what was last set on the session, so that boundCall's limit follows LongStatements;
// PrepareSession and the outermost LongStatements destructor put it back to StatementTimeoutMs.
int statementTimeoutMs = StatementTimeoutMs; // the session's, on PostgreSQL

// Watches a call on the connection: it may take the statement's time on the
// server and the grace for its answer.
CallBound boundCall()
{
    return CallBound(DbConnection(), statementTimeoutMs + AnswerGraceMs);
}
// Cleared when an outermost Transaction begins and read only by the outermost commit.
bool transactionDoomed = false; // an inner part rolled back: the outermost one must too

// Server text first, then the driver's, then a translated fallback, so a DbError never carries an
// empty reason.
QString reasonOf(const QSqlError& error)
{
    QString reason = error.databaseText().trimmed();
    if (reason.isEmpty())
        reason = error.driverText().trimmed();
    if (reason.isEmpty())
        reason = Tr::tr("unknown database error");
    return reason;
}

// Lower-case column names whose values Recordset::run turns into QDate when the driver hands back
// something else; all other columns stay as they come.
bool isDateColumn(const QString& lowerName)
{
    return lowerName == QLatin1String("showdt") || lowerName == QLatin1String("dtfrom") ||
           lowerName == QLatin1String("dtto");
}

// Value for a '?' placeholder written in quotes: always bound as text, so a null becomes an empty
// string rather than NULL, and a QDate is written by FormatDate.
QVariant textValue(const QVariant& v)
{
    if (v.isNull())
        return QString(QLatin1String(""));
    if (v.typeId() == QMetaType::QDate)
        return FormatDate(v.toDate());
    return v.toString();
}

// Value for a #?# placeholder: always a QVariant of type QDate, a null date when the input is null
// or cannot be read. Text goes through ParseDate first and then, trimmed, as ISO yyyy-MM-dd.
QVariant dateValue(const QVariant& v)
{
    const QVariant nullDate(QMetaType::fromType<QDate>());
    if (v.isNull())
        return nullDate;
    QDate date;
    if (v.typeId() == QMetaType::QDate)
        date = v.toDate();
    else if (v.typeId() == QMetaType::QDateTime)
        date = v.toDateTime().date();
    else {
        date = ParseDate(v.toString());
        if (!date.isValid())
            date = QDate::fromString(v.toString().trimmed(), Qt::ISODate);
    }
    return date.isValid() ? QVariant(date) : nullDate;
}

// The failure of a statement, told to the connection's keeper as well.
DbError failureOf(const QSqlError& error)
{
    if (watch)
        watch->failed(error);
    DbError failure{reasonOf(error), error.nativeErrorCode()};
    // A call on a connection that is gone often fails without a word.
    if (error.databaseText().trimmed().isEmpty() && error.driverText().trimmed().isEmpty() &&
        watch && watch->isLost())
        failure.reason = Tr::tr("the database server cannot be reached");
    // Said plainly: SQLite's own words ("disk I/O error", "database or disk
    // is full") leave the cashier guessing.
    if (SqlDialect().isDiskFull(failure.code, SqliteSystemErrno(DbConnection())))
        failure.reason = Tr::tr("disk full: the database's disk has no room left, and "
                                "nothing was written");
    return failure;
}

// Prepares and runs a statement on the connection.
DbStatus runQuery(QSqlQuery& query, const QString& statement, const QVariantList& values)
{
    // A statement without values runs by plain exec; with values it is prepared and the values
    // bound by position, in placeholder order.
    const BoundStatement bound = BindPlaceholders(statement, values);
    query.setForwardOnly(true);
    bool ok;
    if (bound.values.isEmpty()) {
        ok = query.exec(bound.sql);
    } else {
        ok = query.prepare(bound.sql);
        if (ok) {
            for (const QVariant& v : bound.values)
                query.addBindValue(v);
            ok = query.exec();
        }
    }
    if (!ok)
        return failureOf(query.lastError());
    return {};
}

// Kept queries keyed by the rewritten SQL, so texts that differ only in '?' versus #?# share one
// entry. Each entry is reused by every call with that text, which is why every path that runs one
// calls finish() before returning.
QHash<QString, std::shared_ptr<QSqlQuery>> prepared;

// The kept statement for the text (placeholders already turned into '?').
DbResult<QSqlQuery*> preparedQuery(const QString& sql)
{
    if (const auto it = prepared.constFind(sql); it != prepared.cend())
        return it->get();
    auto query = std::make_shared<QSqlQuery>(DbConnection());
    query->setForwardOnly(true);
    // A failed prepare is not cached, so the next call with that text prepares it again.
    if (!query->prepare(sql))
        return failureOf(query->lastError());
    prepared.insert(sql, query);
    return query.get();
}

DbResult<QSqlQuery*> runPrepared(const QString& statement, const QVariantList& values)
{
    const BoundStatement bound = BindPlaceholders(statement, values);
    DbResult<QSqlQuery*> query = preparedQuery(bound.sql);
    if (!query)
        return query;
    for (int i = 0; i < bound.values.size(); ++i)
        (*query)->bindValue(i, bound.values.at(i));
    // The error is taken before finish(), which releases whatever the failed run left on the kept
    // query.
    if (!(*query)->exec()) {
        const DbError error = failureOf((*query)->lastError());
        (*query)->finish();
        return error;
    }
    return query;
}

} // namespace

// rowsAffected is 0 on failure; on success finish() releases the kept query's result before the
// next use of that text.
DbStatus ExecutePrepared(const QString& statement, const QVariantList& values, int* rowsAffected)
{
    const CallBound bound = boundCall();
    const DbResult<QSqlQuery*> query = runPrepared(statement, values);
    if (rowsAffected)
        *rowsAffected = query ? (*query)->numRowsAffected() : 0;
    if (!query)
        return query.error();
    (*query)->finish();
    return {};
}

// The callback gets the kept query placed on each row in turn; it is finished after the last row.
DbStatus ForEachRowPrepared(const QString& statement, const QVariantList& values,
                            const std::function<void(const QSqlQuery&)>& row)
{
    const CallBound bound = boundCall();
    const DbResult<QSqlQuery*> query = runPrepared(statement, values);
    if (!query)
        return query.error();
    while ((*query)->next())
        row(**query);
    (*query)->finish();
    return {};
}

// Destroys the cached queries; a QSqlQuery pointer obtained from an earlier run must not be used
// after this.
void ForgetPreparedStatements()
{
    prepared.clear();
}

// Also resets the tracked timeout on SQLite. On PostgreSQL it sets the session-level
// statement_timeout, which outlasts any transaction.
DbStatus PrepareSession()
{
    statementTimeoutMs = StatementTimeoutMs;
    if (!IsPostgres())
        return {};
    return ExecuteSql(QStringLiteral("set statement_timeout = %1").arg(StatementTimeoutMs));
}

namespace {
int longScopes = 0;
} // namespace

// Only the outermost scope on PostgreSQL changes the timeout; nested scopes only count, so they
// run under the outer scope's limit whatever they ask. If the SET fails, outermost_ stays false:
// the destructor restores nothing and the tracked timeout keeps its usual value.
LongStatements::LongStatements(int ms)
{
    if (longScopes++ > 0 || !IsPostgres())
        return;
    if (ExecuteSql(QStringLiteral("set statement_timeout = %1").arg(ms))) {
        statementTimeoutMs = ms;
        outermost_ = true;
    }
}

// The count drops for every scope; only the scope that changed the timeout puts the session and
// the tracked value back to StatementTimeoutMs.
LongStatements::~LongStatements()
{
    --longScopes;
    if (!outermost_)
        return;
    statementTimeoutMs = StatementTimeoutMs;
    ExecuteSql(QStringLiteral("set statement_timeout = %1").arg(StatementTimeoutMs));
}

void SetConnectionWatch(ConnectionWatch* connectionWatch)
{
    watch = connectionWatch;
}

// Passing false looks up the named connection without opening it.
QSqlDatabase DbConnection()
{
    return QSqlDatabase::database(DataSourceName, false);
}

bool IsPostgres()
{
    return SqlDialect().isPostgres();
}

// Walks the text character by character. Quoted literals and quoted names are copied whole, so a
// '?' inside them is no placeholder. Example: "a = '?' and d = #?# and n = ?" with values ("x",
// some date text, 5) gives "a = ? and d = ? and n = ?" with [text "x", QDate, 5].
BoundStatement BindPlaceholders(const QString& statement, const QVariantList& values)
{
    BoundStatement out;
    out.sql.reserve(statement.size());
    int index = 0;
    auto next = [&]() {
        // Placeholders beyond the given values get a null QVariant while the index still advances;
        // values beyond the placeholders are ignored.
        QVariant v = index < values.size() ? values.at(index++) : (++index, QVariant());
        // A NUL character cannot be kept alike: PostgreSQL refuses it in text
        // (the driver even cuts the statement there), SQLite would keep it.
        if (v.typeId() == QMetaType::QString && v.toString().contains(QChar(0)))
            v = v.toString().remove(QChar(0));
        return v;
    };

    const int n = statement.size();
    for (int i = 0; i < n;) {
        const QChar c = statement.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Checked before the literal scan: exactly the three characters '?' mark a text
            // placeholder; any other quoted text is copied.
            if (c == QLatin1Char('\'') && statement.mid(i, 3) == QLatin1String("'?'")) {
                out.values.append(textValue(next()));
                out.sql += QLatin1Char('?');
                i += 3;
                continue;
            }
            // A literal or a quoted name: copied as it stands, doubled quotes included.
            int j = i + 1;
            while (j < n) {
                if (statement.at(j) == c) {
                    if (j + 1 < n && statement.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.sql += statement.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('#') && statement.mid(i, 3) == QLatin1String("#?#")) {
            out.values.append(dateValue(next()));
            out.sql += QLatin1Char('?');
            i += 3;
            continue;
        }
        if (c == QLatin1Char('?')) {
            out.values.append(next());
            out.sql += QLatin1Char('?');
            ++i;
            continue;
        }
        out.sql += c;
        ++i;
    }
    return out;
}

// Doubles single quotes and drops every '?', so text pasted between quotes cannot be read as a
// placeholder by BindPlaceholders. Example: "it's?" becomes "it''s". Adds no surrounding quotes.
QString QuoteSql(const QVariant& value)
{
    QString text = value.toString();
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    text.remove(QLatin1Char('?'));
    return text;
}

// Reads every row into rows_ at once, with column names in lower case. A date column that comes
// back as anything else keeps only its first ten characters, read as ISO yyyy-MM-dd, which drops a
// timestamp's time.
void Recordset::run(const QString& statement, const QVariantList& values)
{
    const CallBound bound = boundCall();
    QSqlQuery query(DbConnection());
    const DbStatus status = runQuery(query, statement, values);
    ok_ = status.ok();
    error_ = status.error();
    if (!ok_)
        return;
    const QSqlRecord record = query.record();
    QList<bool> dates;
    for (int i = 0; i < record.count(); ++i) {
        names_.append(record.fieldName(i).toLower());
        dates.append(isDateColumn(names_.last()));
    }
    while (query.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i) {
            QVariant v = query.value(i);
            if (dates.at(i) && !v.isNull() && v.typeId() != QMetaType::QDate)
                v = QDate::fromString(v.toString().left(10), Qt::ISODate);
            row.append(v);
        }
        rows_.append(std::move(row));
    }
}

namespace {

// A value as the text of a protocol-level parameter; nullopt for NULL.
std::optional<QByteArray> parameterText(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    auto arrayOf = [](const QStringList& items) {
        QByteArray text("{");
        for (int i = 0; i < items.size(); ++i) {
            QString item = items.at(i);
            item.remove(QChar(u'\0'));
            item.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
            item.replace(QLatin1Char('"'), QStringLiteral("\\\""));
            if (i > 0)
                text += ',';
            text += '"' + item.toUtf8() + '"';
        }
        return text + '}';
    };
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QDateTime:
        // Local time without a zone, to the millisecond.
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    case QMetaType::Bool:
        return QByteArray(v.toBool() ? "t" : "f");
    case QMetaType::QByteArray:
        return "\\x" + v.toByteArray().toHex();
    case QMetaType::QStringList:
        return arrayOf(v.toStringList());
    case QMetaType::QVariantList: {
        QStringList items;
        for (const QVariant& item : v.toList())
            items.append(item.toString());
        return arrayOf(items);
    }
    default: {
        // Dropped as the bound values of every other statement drop it: libpq
        // ends a parameter at the first NUL.
        QString text = v.toString();
        text.remove(QChar(u'\0'));
        return text.toUtf8();
    }
    }
}

// A field of a libpq result as the value of its type.
QVariant fieldValue(const PGresult* result, int row, int field)
{
    if (PQgetisnull(result, row, field))
        return {};
    const QByteArray text(PQgetvalue(result, row, field), PQgetlength(result, row, field));
    switch (PQftype(result, field)) {
    case 16: // bool
        return text == "t";
    case 20: // int8
    case 21: // int2
    case 23: // int4
        return text.toLongLong();
    case 700: // float4
    case 701: // float8
        return text.toDouble();
    case 1082: // date
        return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
    case 1114: // timestamp
        return QDateTime::fromString(QString::fromLatin1(text.left(19)), Qt::ISODate);
    case 17: { // bytea, in whichever output form the session has
        // PQunescapeBytea reads both the hex and the escape output forms; its buffer is copied and
        // then freed with PQfreemem.
        size_t length = 0;
        unsigned char* bytes =
            PQunescapeBytea(reinterpret_cast<const unsigned char*>(text.constData()), &length);
        const QByteArray value(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return value;
    }
    default:
        return QString::fromUtf8(text);
    }
}

} // namespace

// Bypasses Qt's driver: values travel as separate text parameters, with their types left to the
// server. A missing or failed result becomes a QSqlError with the SQLSTATE and primary message, so
// failureOf treats it like any other failure. Column names are kept as the server gives them.
Recordset CallServer(const QString& query, const QVariantList& values)
{
    Recordset rs;
    PGconn* conn = PostgresConnection(DbConnection());
    if (!conn) {
        rs.error_ = DbError::because(Tr::tr("the database server cannot be reached"));
        return rs;
    }
    // texts owns each parameter's bytes until the call returns; a null value gets a null pointer,
    // which libpq sends as NULL.
    std::vector<std::optional<QByteArray>> texts;
    texts.reserve(values.size());
    std::vector<const char*> pointers;
    for (const QVariant& v : values) {
        texts.push_back(parameterText(v));
        pointers.push_back(texts.back() ? texts.back()->constData() : nullptr);
    }
    // Created after the parameters are built, so only the server call itself is timed.
    const CallBound bound = boundCall();
    const std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexecParams(conn, query.toUtf8().constData(), int(pointers.size()), nullptr,
                     pointers.data(), nullptr, nullptr, 0),
        &PQclear);
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
        const char* primary =
            result ? PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        const QString reason = QString::fromUtf8(primary ? primary : PQerrorMessage(conn));
        rs.error_ = failureOf(QSqlError(QString(), reason.trimmed(), QSqlError::StatementError,
                                        QString::fromLatin1(state ? state : "")));
        return rs;
    }
    // Notifications that arrived during the call wait in libpq: the driver
    // reads them only when the socket stirs again.
    if (QSqlDriver* driver = DbConnection().driver();
        driver && !driver->subscribedToNotifications().isEmpty())
        QMetaObject::invokeMethod(driver, "_q_handleNotification", Qt::QueuedConnection);
    const int fields = PQnfields(result.get());
    for (int f = 0; f < fields; ++f)
        rs.names_.append(QString::fromUtf8(PQfname(result.get(), f)));
    const int rows = PQntuples(result.get());
    rs.rows_.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QVariantList row;
        row.reserve(fields);
        for (int f = 0; f < fields; ++f)
            row.append(fieldValue(result.get(), r, f));
        rs.rows_.append(row);
    }
    rs.ok_ = true;
    return rs;
}

// On PostgreSQL, PQexec takes the whole text at once, so a script of several statements needs no
// splitting; libpq stops at the first failing statement and reports it. Without a libpq connection
// the script goes through ExecuteSql, and so through BindPlaceholders, as one statement.
DbStatus ExecuteScript(const QString& script)
{
    PGconn* conn = PostgresConnection(DbConnection());
    if (!conn)
        return ExecuteSql(script);
    const CallBound bound = boundCall();
    const std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexec(conn, script.toUtf8().constData()), &PQclear);
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
        return {};
    const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    const char* primary =
        result ? PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    return failureOf(
        QSqlError(QString(), QString::fromUtf8(primary ? primary : PQerrorMessage(conn)).trimmed(),
                  QSqlError::StatementError, QString::fromLatin1(state ? state : "")));
}

// Reads the first row only: null when there are no rows or the index is out of range, so an
// unknown name, which gives -1, also yields null.
QVariant Recordset::value(int field) const
{
    if (rows_.isEmpty())
        return {};
    return rows_.first().value(field);
}

QVariant Recordset::value(const QString& name) const
{
    return value(names_.indexOf(name.toLower()));
}

Recordset OpenRecordset(const QString& query, const QVariantList& values)
{
    Recordset rs;
    rs.run(query, values);
    return rs;
}

DbStatus ExecuteSql(const QString& statement, const QVariantList& values)
{
    const CallBound bound = boundCall();
    QSqlQuery query(DbConnection());
    return runQuery(query, statement, values);
}

// rowsAffected is 0 when the statement failed.
DbStatus ExecuteSql(const QString& statement, const QVariantList& values, int* rowsAffected)
{
    const CallBound bound = boundCall();
    QSqlQuery query(DbConnection());
    DbStatus status = runQuery(query, statement, values);
    if (rowsAffected)
        *rowsAffected = status ? query.numRowsAffected() : 0;
    return status;
}

DbStatus ForEachRow(const QString& query, const QVariantList& values,
                    const std::function<void(const QSqlQuery&)>& row)
{
    const CallBound bound = boundCall();
    QSqlQuery q(DbConnection());
    DbStatus status = runQuery(q, query, values);
    if (!status)
        return status;
    while (q.next())
        row(q);
    return status;
}

// stopped must point somewhere; it is true only when the callback returned false.
DbStatus ForEachRowWhile(const QString& query, const QVariantList& values,
                         const std::function<bool(const QSqlQuery&)>& row, bool* stopped)
{
    const CallBound bound = boundCall();
    *stopped = false;
    QSqlQuery q(DbConnection());
    DbStatus status = runQuery(q, query, values);
    if (!status)
        return status;
    while (q.next()) {
        if (!row(q)) {
            *stopped = true;
            break;
        }
    }
    return status;
}

DbResult<int> ExecuteSqlRows(const QString& statement, const QVariantList& values)
{
    const CallBound bound = boundCall();
    QSqlQuery query(DbConnection());
    const DbStatus status = runQuery(query, statement, values);
    if (!status)
        return status.error();
    return query.numRowsAffected();
}

// First column of the first row; null both for no rows and for failure, which only *status tells
// apart.
QVariant QueryValue(const QString& query, const QVariantList& values, DbStatus* status)
{
    const Recordset rs = OpenRecordset(query, values);
    if (status)
        *status = rs.ok() ? DbStatus() : DbStatus(rs.error());
    return rs.value(0);
}

// max + 1, or 1 for an empty table. Two counters can read the same maximum; the insert's
// duplicate-key error is then what detail::RetryAfterDuplicateId answers outside a transaction.
DbResult<qint64> NextId(const QString& table, const QString& idColumn)
{
    DbStatus status;
    const QVariant max =
        QueryValue(QStringLiteral("select max(%1) from %2").arg(idColumn, table), {}, &status);
    if (!status)
        return status.error();
    if (max.isNull() || max.toString().isEmpty())
        return qint64(1);
    return max.toLongLong() + 1;
}

// Lengthens SQLite's wait for a locked database for this scope only; on exit it sets
// SqliteBusyTimeoutMs, not whatever a surrounding scope had set.
SqliteBusyWait::SqliteBusyWait(int ms) : sqlite_(!SqlDialect().isPostgres())
{
    if (sqlite_)
        ExecuteSql(QStringLiteral("PRAGMA busy_timeout = %1").arg(ms));
}

SqliteBusyWait::~SqliteBusyWait()
{
    if (sqlite_)
        ExecuteSql(QStringLiteral("PRAGMA busy_timeout = %1").arg(SqliteBusyTimeoutMs));
}

bool InTransaction()
{
    return transactionDepth > 0;
}

// A nested Transaction only counts and sends nothing. The outermost one first switches on foreign
// keys where the dialect needs it, then begins with the dialect's write start. If either fails,
// begun_ holds the error and the depth stays unchanged, so commit returns that error and rollback
// and the destructor do nothing.
Transaction::Transaction()
{
    if (transactionDepth > 0) {
        ++transactionDepth;
        return;
    }
    const CallBound bound = boundCall();
    QSqlQuery query(DbConnection());
    // SQLite checks foreign keys only when the connection asks for it, and
    // the setting cannot change inside a transaction.
    const QString foreignKeys = SqlDialect().foreignKeysOn();
    if (!foreignKeys.isEmpty() && !query.exec(foreignKeys)) {
        begun_ = failureOf(query.lastError());
        return;
    }
    if (!query.exec(SqlDialect().beginWrite())) {
        begun_ = failureOf(query.lastError());
        return;
    }
    outermost_ = true;
    transactionDepth = 1;
    transactionDoomed = false;
}

Transaction::~Transaction()
{
    if (!finished_)
        rollback();
}

// An inner commit only lowers the depth. The outermost commit rolls back and fails when an inner
// part was rolled back. A failed COMMIT is followed by ROLLBACK so the connection is not left
// inside a broken transaction.
DbStatus Transaction::commit()
{
    const CallBound bound = boundCall();
    if (!begun_)
        return begun_;
    if (finished_)
        return DbError::because(Tr::tr("the transaction has ended already"));
    if (outermost_ && transactionDoomed) {
        rollback();
        return DbError::because(Tr::tr("a part of the transaction failed"));
    }
    finished_ = true;
    --transactionDepth;
    if (!outermost_)
        return {};
    QSqlQuery query(DbConnection());
    if (query.exec(QStringLiteral("COMMIT")))
        return {};
    const DbError error = failureOf(query.lastError());
    QSqlQuery(DbConnection()).exec(QStringLiteral("ROLLBACK"));
    return error;
}

// An inner rollback cannot undo its own part alone, so it marks the whole transaction doomed for
// the outermost commit.
void Transaction::rollback()
{
    const CallBound bound = boundCall();
    if (!begun_ || finished_)
        return;
    finished_ = true;
    --transactionDepth;
    if (outermost_)
        QSqlQuery(DbConnection()).exec(QStringLiteral("ROLLBACK"));
    else
        transactionDoomed = true;
}

namespace detail {

// Retries only after a duplicate-key error, outside every transaction, while attempts remain. The
// longest wait doubles from 5 ms and is capped at 100 ms: attempt 0 gives 5, 3 gives 40, 5 gives
// 160 capped to 100. The sleep is random between 1 ms and that bound.
bool RetryAfterDuplicateId(const DbError& error, int attempt)
{
    if (!SqlDialect().isDuplicateKey(error.code) || transactionDepth > 0 ||
        attempt >= DuplicateIdAttempts)
        return false;
    // Counters that collided once would collide again if they tried at once:
    // each waits a random while, longer after every collision.
    const int longest = qMin(100, 5 << attempt);
    QThread::msleep(QRandomGenerator::global()->bounded(1, longest + 1));
    return true;
}

} // namespace detail

} // namespace tiravo
