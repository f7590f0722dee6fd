#include "core/db/Sql.h"

#include "core/db/Common.h"
#include "core/db/ConnectionKeeper.h"
#include "core/db/Database.h"
#include "core/db/Dialect.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <memory>

namespace tiravo {

namespace {

int transactionDepth = 0;
QString lastError;
QString lastErrorCode;

void keepFailure(const QSqlError& error);
bool transactionDoomed = false; // an inner part rolled back: the outermost one must too
bool duplicateSeen = false;     // a statement of this attempt met a taken unique value

QString reasonOf(const QSqlError& error)
{
    QString reason = error.databaseText().trimmed();
    if (reason.isEmpty())
        reason = error.driverText().trimmed();
    if (reason.isEmpty())
        reason = QStringLiteral("unknown database error");
    return reason;
}

bool isDateColumn(const QString& lowerName)
{
    return lowerName == QLatin1String("showdt") || lowerName == QLatin1String("dtfrom") ||
           lowerName == QLatin1String("dtto");
}

QVariant textValue(const QVariant& v)
{
    if (v.isNull())
        return QString(QLatin1String(""));
    if (v.typeId() == QMetaType::QDate)
        return FormatDate(v.toDate());
    return v.toString();
}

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

// Prepares and runs a statement on the connection; reports a failure.
bool runQuery(QSqlQuery& query, const QString& statement, const QVariantList& values)
{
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
    if (!ok) {
        keepFailure(query.lastError());
        if (SqlDialect().isDuplicateKey(query.lastError()))
            duplicateSeen = true;
    }
    return ok;
}

QHash<QString, std::shared_ptr<QSqlQuery>> prepared;

// The kept statement for the text (placeholders already turned into '?').
QSqlQuery* preparedQuery(const QString& sql)
{
    if (const auto it = prepared.constFind(sql); it != prepared.cend())
        return it->get();
    auto query = std::make_shared<QSqlQuery>(DbConnection());
    query->setForwardOnly(true);
    if (!query->prepare(sql)) {
        keepFailure(query->lastError());
        return nullptr;
    }
    prepared.insert(sql, query);
    return query.get();
}

QSqlQuery* runPrepared(const QString& statement, const QVariantList& values)
{
    const BoundStatement bound = BindPlaceholders(statement, values);
    QSqlQuery* query = preparedQuery(bound.sql);
    if (!query)
        return nullptr;
    for (int i = 0; i < bound.values.size(); ++i)
        query->bindValue(i, bound.values.at(i));
    if (!query->exec()) {
        keepFailure(query->lastError());
        query->finish();
        return nullptr;
    }
    return query;
}

} // namespace

bool ExecutePrepared(const QString& statement, const QVariantList& values, int* rowsAffected)
{
    QSqlQuery* query = runPrepared(statement, values);
    if (rowsAffected)
        *rowsAffected = query ? query->numRowsAffected() : 0;
    if (query)
        query->finish();
    return query != nullptr;
}

bool ForEachRowPrepared(const QString& statement, const QVariantList& values,
                        const std::function<void(const QSqlQuery&)>& row)
{
    QSqlQuery* query = runPrepared(statement, values);
    if (!query)
        return false;
    while (query->next())
        row(*query);
    query->finish();
    return true;
}

void ForgetPreparedStatements()
{
    prepared.clear();
}

QSqlDatabase DbConnection()
{
    return QSqlDatabase::database(DataSourceName, false);
}

bool IsPostgres()
{
    return SqlDialect().isPostgres();
}

QString LastDbError()
{
    return lastError;
}

QString LastDbErrorCode()
{
    return lastErrorCode;
}

void SetDbError(const QString& reason)
{
    lastError = reason;
    lastErrorCode.clear();
}

namespace {

void keepFailure(const QSqlError& error)
{
    lastError = reasonOf(error);
    lastErrorCode = error.nativeErrorCode();
    ConnectionKeeper::instance().failed(error);
}

} // namespace

BoundStatement BindPlaceholders(const QString& statement, const QVariantList& values)
{
    BoundStatement out;
    out.sql.reserve(statement.size());
    int index = 0;
    auto next = [&]() {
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

QString QuoteSql(const QVariant& value)
{
    QString text = value.toString();
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    text.remove(QLatin1Char('?'));
    return text;
}

bool Recordset::run()
{
    rows_.clear();
    names_.clear();
    pos_ = 0;
    error_.clear();
    QSqlQuery query(DbConnection());
    ok_ = runQuery(query, query_, params_);
    if (!ok_) {
        error_ = reasonOf(query.lastError());
        return false;
    }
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
    return true;
}

bool Recordset::Requery()
{
    return run();
}

bool Recordset::Find(const std::function<bool(const Recordset&)>& criterion)
{
    for (; pos_ < rows_.size(); ++pos_) {
        if (criterion(*this))
            return true;
    }
    return false;
}

QVariant Recordset::value(int field) const
{
    if (pos_ >= rows_.size())
        return {};
    return rows_.at(pos_).value(field);
}

QVariant Recordset::value(const QString& name) const
{
    return value(names_.indexOf(name.toLower()));
}

Recordset OpenRecordset(const QString& query, const QVariantList& values)
{
    Recordset rs;
    rs.query_ = query;
    rs.params_ = values;
    rs.run();
    return rs;
}

bool ExecuteSql(const QString& statement, const QVariantList& values)
{
    QSqlQuery query(DbConnection());
    return runQuery(query, statement, values);
}

bool ExecuteSql(const QString& statement, const QVariantList& values, int* rowsAffected)
{
    QSqlQuery query(DbConnection());
    const bool ok = runQuery(query, statement, values);
    if (rowsAffected)
        *rowsAffected = ok ? query.numRowsAffected() : 0;
    return ok;
}

bool ForEachRow(const QString& query, const QVariantList& values,
                const std::function<void(const QSqlQuery&)>& row)
{
    QSqlQuery q(DbConnection());
    if (!runQuery(q, query, values))
        return false;
    while (q.next())
        row(q);
    return true;
}

bool ForEachRowWhile(const QString& query, const QVariantList& values,
                     const std::function<bool(const QSqlQuery&)>& row, bool* stopped)
{
    *stopped = false;
    QSqlQuery q(DbConnection());
    if (!runQuery(q, query, values))
        return false;
    while (q.next()) {
        if (!row(q)) {
            *stopped = true;
            break;
        }
    }
    return true;
}

std::optional<int> ExecuteSqlRows(const QString& statement, const QVariantList& values)
{
    QSqlQuery query(DbConnection());
    if (!runQuery(query, statement, values))
        return std::nullopt;
    return query.numRowsAffected();
}

QVariant QueryValue(const QString& query, const QVariantList& values, bool* ok)
{
    const Recordset rs = OpenRecordset(query, values);
    if (ok)
        *ok = rs.ok();
    return rs.value(0);
}

qint64 NextId(const QString& table, const QString& idColumn)
{
    bool ok = false;
    const QVariant max =
        QueryValue(QStringLiteral("select max(%1) from %2").arg(idColumn, table), {}, &ok);
    if (!ok)
        return 0;
    if (max.isNull() || max.toString().isEmpty())
        return 1;
    return max.toLongLong() + 1;
}

bool InTransaction()
{
    return transactionDepth > 0;
}

Transaction::Transaction()
{
    if (transactionDepth > 0) {
        ok_ = true;
        ++transactionDepth;
        return;
    }
    QSqlQuery query(DbConnection());
    // SQLite checks foreign keys only when the connection asks for it, and
    // the setting cannot change inside a transaction.
    const QString foreignKeys = SqlDialect().foreignKeysOn();
    if (!foreignKeys.isEmpty() && !query.exec(foreignKeys)) {
        SetDbError(reasonOf(query.lastError()));
        return;
    }
    ok_ = query.exec(SqlDialect().beginWrite());
    if (!ok_) {
        keepFailure(query.lastError());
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

bool Transaction::commit()
{
    if (!ok_ || finished_)
        return false;
    if (outermost_ && transactionDoomed) {
        rollback();
        return false;
    }
    finished_ = true;
    --transactionDepth;
    if (!outermost_)
        return true;
    QSqlQuery query(DbConnection());
    if (query.exec(QStringLiteral("COMMIT")))
        return true;
    keepFailure(query.lastError());
    QSqlQuery(DbConnection()).exec(QStringLiteral("ROLLBACK"));
    return false;
}

void Transaction::rollback()
{
    if (!ok_ || finished_)
        return;
    finished_ = true;
    --transactionDepth;
    if (outermost_)
        QSqlQuery(DbConnection()).exec(QStringLiteral("ROLLBACK"));
    else
        transactionDoomed = true;
}

namespace detail {

void BeginAttempt()
{
    duplicateSeen = false;
}

bool RetryAfterDuplicateId(int attempt)
{
    if (!duplicateSeen || transactionDepth > 0 || attempt >= DuplicateIdAttempts)
        return false;
    // Counters that collided once would collide again if they tried at once:
    // each waits a random while, longer after every collision.
    const int longest = qMin(100, 5 << attempt);
    QThread::msleep(QRandomGenerator::global()->bounded(1, longest + 1));
    return true;
}

} // namespace detail

} // namespace tiravo
