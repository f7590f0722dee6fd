#include "core/db/Dialect.h"

#include <QSqlError>
#include <cerrno>

namespace tiravo {

namespace {

Dialect current;

} // namespace

QString Dialect::beginWrite() const
{
    if (!isPostgres())
        return QStringLiteral("BEGIN IMMEDIATE");
    // Read committed whatever the database's default: a stricter level would
    // turn a wait for another counter into a failure. A transaction whose
    // counter has gone silent ends by itself, with its locks.
    return QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED; SET LOCAL "
                          "idle_in_transaction_session_timeout = %1")
        .arg(IdleInTransactionMs);
}

QString Dialect::forUpdate() const
{
    return isPostgres() ? QStringLiteral(" for update") : QString();
}

QString Dialect::forShare() const
{
    return isPostgres() ? QStringLiteral(" for share") : QString();
}

QString Dialect::foreignKeysOn() const
{
    return isPostgres() ? QString() : QStringLiteral("PRAGMA foreign_keys=ON");
}

bool Dialect::isDuplicateKey(const QSqlError& error) const
{
    return isDuplicateKey(error.nativeErrorCode());
}

QString Dialect::lockTimeout(int milliseconds) const
{
    if (!isPostgres())
        return {};
    return QStringLiteral("set local lock_timeout = %1").arg(milliseconds);
}

QString Dialect::hourOf(const QString& timeColumn) const
{
    if (isPostgres())
        return QStringLiteral("cast(split_part(%1,':',1) as integer)").arg(timeColumn);
    return QStringLiteral("cast(substr(%1,1,instr(%1,':')-1) as integer)").arg(timeColumn);
}

QString Dialect::charCode(const QString& textColumn) const
{
    return (isPostgres() ? QStringLiteral("ascii(%1)") : QStringLiteral("unicode(%1)"))
        .arg(textColumn);
}

bool Dialect::isLockWait(const QString& errorCode) const
{
    if (isPostgres())
        return errorCode == QLatin1String("55P03");
    // SQLITE_BUSY and SQLITE_LOCKED, with their extended codes.
    const int code = errorCode.toInt();
    return (code & 0xff) == 5 || (code & 0xff) == 6;
}

bool Dialect::isDuplicateKey(const QString& errorCode) const
{
    if (isPostgres())
        return errorCode == QLatin1String("23505");
    // SQLITE_CONSTRAINT_PRIMARYKEY and SQLITE_CONSTRAINT_UNIQUE.
    const int code = errorCode.toInt();
    return code == 1555 || code == 2067;
}

bool Dialect::isDiskFull(const QString& errorCode, int systemErrno) const
{
    if (isPostgres())
        return errorCode == QLatin1String("53100");
    // SQLITE_FULL, and SQLITE_IOERR with its extended codes.
    const int primary = errorCode.toInt() & 0xff;
    return primary == 13 || (primary == 10 && systemErrno == ENOSPC);
}

QString Dialect::realType() const
{
    return isPostgres() ? QStringLiteral("double precision") : QStringLiteral("real");
}

QString Dialect::schemaLock() const
{
    // A key of our own among the database's advisory locks; released at the
    // end of the transaction.
    return isPostgres() ? QStringLiteral("select pg_advisory_xact_lock(7469726176)") : QString();
}

QString Dialect::dateColumn(const QString& column, bool notNull) const
{
    QString sql = column + QStringLiteral(" date");
    if (notNull)
        sql += QStringLiteral(" not null");
    // date() gives NULL for text that is no date, drops a time and, given a
    // modifier, turns 2003-02-30 into 2003-03-02: only a valid ISO date comes
    // back unchanged. NULL is NULL.
    if (!isPostgres())
        sql += QStringLiteral(" check (date(%1,'+0 days') is %1)").arg(column);
    return sql;
}

QString Dialect::timestampColumn(const QString& column) const
{
    if (isPostgres())
        return column + QStringLiteral(" timestamp(0)");
    // As for dates: only the exact text comes back unchanged.
    return QStringLiteral("%1 timestamp check (datetime(%1,'+0 seconds') is %1)").arg(column);
}

namespace {

const QString timestampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

QVariant Dialect::timestampValue(const QDateTime& time)
{
    if (!time.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return time.toLocalTime().toString(timestampFormat);
}

QDateTime Dialect::readTimestamp(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime) {
        // Stored without a zone: the wall-clock time as written.
        const QDateTime read = value.toDateTime();
        return QDateTime(read.date(), read.time());
    }
    const QString text = value.toString();
    // The column's own form, read without the general parser: a report reads
    // two for every ticket.
    auto digits = [&](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return -1;
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    if (text.size() >= 19 && text.at(4) == u'-' && text.at(7) == u'-' &&
        (text.at(10) == u' ' || text.at(10) == u'T') && text.at(13) == u':' &&
        text.at(16) == u':') {
        const QDate date(digits(0, 4), digits(5, 2), digits(8, 2));
        const QTime time(digits(11, 2), digits(14, 2), digits(17, 2));
        if (date.isValid() && time.isValid())
            return QDateTime(date, time);
    }
    return QDateTime::fromString(text.left(19), timestampFormat);
}

bool Dialect::isPermissionDenied(const QString& errorCode) const
{
    return isPostgres() && errorCode == QLatin1String("42501");
}

QString Dialect::tableExistsQuery() const
{
    // pg_tables, unlike information_schema, lists tables on which the role
    // has no right at all: such a table exists all the same.
    if (isPostgres())
        return QStringLiteral("select count(*) from pg_catalog.pg_tables where "
                              "schemaname = current_schema() and tablename = ?");
    return QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ?");
}

const Dialect& SqlDialect()
{
    return current;
}

void SetSqlDialect(Engine engine)
{
    current = Dialect(engine);
}

} // namespace tiravo
