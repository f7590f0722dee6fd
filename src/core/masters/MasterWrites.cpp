/*
 * Carries out the row holds, writes and server deletes of master-table saves in one of two ways,
 * chosen on each call by ThroughServerFunctions: a call to a server function that takes the
 * session token first, or a plain statement run here. Both ways take their table and key-column
 * names from keyOf, so a server function receives the same table name that the local SQL uses.
 */
#include "core/masters/MasterWrites.h"

#include "core/db/Dialect.h"
#include "core/sessions/Session.h"

namespace tiravo {

namespace {

struct TableKey
{
    const char* table;
    const char* id;
};

// Run leaves the switch and reaches the final return, so runs are held and deleted as rows of
// movie, keyed by movid.
TableKey keyOf(MasterTable table)
{
    switch (table) {
    case MasterTable::Hall:
        return {"hall", "hallid"};
    case MasterTable::Class:
        return {"class", "classid"};
    case MasterTable::Distributor:
        return {"distributor", "did"};
    case MasterTable::Run:
        break;
    }
    return {"movie", "movid"};
}

} // namespace

DbResult<bool> HoldMasterRow(MasterTable table, qint64 id, bool exclusive, qint64 hallId)
{
    const TableKey key = keyOf(table);
    // A hallId of 0 is sent as a null, so the server function applies no hall condition. The first
    // value of its answer is taken as whether the row exists.
    if (ThroughServerFunctions()) {
        const Recordset held =
            CallServer(QStringLiteral("select tiravo_hold_master($1, $2, $3, $4, $5)"),
                       {SessionToken(), QString::fromLatin1(key.table), id,
                        hallId == 0 ? QVariant() : QVariant(hallId), exclusive});
        if (!held.ok())
            return held.error();
        return held.value(0).toBool();
    }
    // Example: Class with id 7, hallId 3 and exclusive builds "select classid from class where
    // classid=? and hallid=?" followed by the dialect's for-update clause, with the values 7 and
    // 3. Any row found gives true.
    QString select = QStringLiteral("select %1 from %2 where %1=?")
                         .arg(QLatin1String(key.id), QLatin1String(key.table));
    QVariantList values{id};
    if (hallId != 0) {
        select += QStringLiteral(" and hallid=?");
        values.append(hallId);
    }
    select += exclusive ? SqlDialect().forUpdate() : SqlDialect().forShare();
    const Recordset rs = OpenRecordset(select, values);
    if (!rs.ok())
        return rs.error();
    return !rs.isEmpty();
}

DbResult<int> WriteMaster(const char* function, const QVariantList& arguments,
                          const QString& statement, const QVariantList& values)
{
    if (!ThroughServerFunctions())
        return ExecuteSqlRows(statement, values);
    // There is one place for each argument plus one for the token, which goes first: three
    // arguments give $1, $2, $3, $4.
    QStringList places;
    for (int i = 1; i <= arguments.size() + 1; ++i)
        places.append(QLatin1Char('$') + QString::number(i));
    const Recordset written =
        CallServer(QStringLiteral("select %1(%2)")
                       .arg(QLatin1String(function), places.join(QStringLiteral(", "))),
                   QVariantList{SessionToken()} + arguments);
    if (!written.ok())
        return written.error();
    return written.value(0).toInt();
}

DbResult<QString> DeleteMasterOnServer(MasterTable table, qint64 id)
{
    const Recordset deleted =
        CallServer(QStringLiteral("select tiravo_delete_master($1, $2, $3)"),
                   {SessionToken(), QString::fromLatin1(keyOf(table).table), id});
    if (!deleted.ok())
        return deleted.error();
    return deleted.value(0).toString();
}

} // namespace tiravo
