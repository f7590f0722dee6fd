#pragma once

#include "core/db/Sql.h"

#include <QString>

namespace tiravo::test {

// Makes the database refuse every `operation` ("insert", "update", "delete")
// on the table with the error "refused", on either engine: a fixture for the
// paths where a write fails.
inline bool RefuseWrites(const QString& table, const QString& operation)
{
    const QString name = QStringLiteral("refuse_%1_%2").arg(table, operation);
    if (IsPostgres()) {
        return ExecuteSql(QStringLiteral("create or replace function refuse_write() returns "
                                         "trigger language plpgsql as $$ begin raise exception "
                                         "'refused'; end $$"))
                   .ok() &&
               ExecuteSql(QStringLiteral("create trigger %1 before %2 on %3 for each row "
                                         "execute function refuse_write()")
                              .arg(name, operation, table))
                   .ok();
    }
    return ExecuteSql(QStringLiteral("create trigger %1 before %2 on %3 begin select "
                                     "raise(abort, 'refused'); end")
                          .arg(name, operation, table))
        .ok();
}

// Makes every `operation` ("update", "delete") on the table change no row and
// succeed all the same, on either engine: what a counter sees when another
// one deleted the row just before its statement ran.
inline bool IgnoreWrites(const QString& table, const QString& operation)
{
    const QString name = QStringLiteral("ignore_%1_%2").arg(table, operation);
    if (IsPostgres()) {
        return ExecuteSql(QStringLiteral("create or replace function ignore_write() returns "
                                         "trigger language plpgsql as $$ begin return null; "
                                         "end $$"))
                   .ok() &&
               ExecuteSql(QStringLiteral("create trigger %1 before %2 on %3 for each row "
                                         "execute function ignore_write()")
                              .arg(name, operation, table))
                   .ok();
    }
    return ExecuteSql(QStringLiteral("create trigger %1 before %2 on %3 begin select "
                                     "raise(ignore); end")
                          .arg(name, operation, table))
        .ok();
}

} // namespace tiravo::test
