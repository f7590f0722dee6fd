#include "core/db/Dialect.h"

#include <QSqlError>

namespace tiravo {

namespace {

Dialect current;

} // namespace

QString Dialect::beginWrite() const
{
    return isPostgres() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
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
    const QString code = error.nativeErrorCode();
    if (isPostgres())
        return code == QLatin1String("23505"); // unique_violation
    // SQLITE_CONSTRAINT_PRIMARYKEY, SQLITE_CONSTRAINT_UNIQUE
    return code == QLatin1String("1555") || code == QLatin1String("2067");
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

QString Dialect::realType() const
{
    return isPostgres() ? QStringLiteral("double precision") : QStringLiteral("real");
}

QString Dialect::tableExistsQuery() const
{
    if (isPostgres())
        return QStringLiteral("select count(*) from information_schema.tables where "
                              "table_schema = current_schema() and table_name = ?");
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
