#pragma once

#include "core/db/Sql.h"

#include <QString>
#include <QVariantList>

namespace tiravo {

// The master tables change only by ADMIN's saves. On a server the counters'
// roles may only read them, so that no lock beyond a reader's is theirs:
// every row lock and write of a save goes through ADMIN's owner's functions
// there, and through the statements themselves on SQLite.
enum class MasterTable { Hall, Class, Distributor, Run };

// Inside the save's transaction: whether the row exists (a class also of
// hallId when that is not 0). It then stays as it is until the transaction
// ends: locked for update when exclusive, for share otherwise.
DbResult<bool> HoldMasterRow(MasterTable table, qint64 id, bool exclusive, qint64 hallId = 0);

// One write of a save: on a server the owner's function (called with the
// session's token before `arguments`), answering the rows it wrote; here the
// statement with its values.
DbResult<int> WriteMaster(const char* function, const QVariantList& arguments,
                          const QString& statement, const QVariantList& values);

// Whether the row goes, on a server by the owner's function, which checks
// what names the row as the caller does: "DELETED", "INUSE" or "MISSING".
DbResult<QString> DeleteMasterOnServer(MasterTable table, qint64 id);

} // namespace tiravo
