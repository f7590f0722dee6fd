/*
 * Lists, offers as choices, saves and deletes the master rows: halls, seat classes and
 * distributors. Each save runs once inside RetryOnDuplicateId, opens a transaction, calls
 * BeginAdminWrites, checks for a duplicate name, then either takes a new id from NextId and
 * inserts, or locks the stored row and updates it; it commits only at the end. The caller's id is
 * set only after a successful commit. Deletes go through deleteUnlessUsed, which locks the row
 * before counting what refers to it. Row locks and writes go through MasterWrites, so the same
 * code serves both the server functions and plain statements.
 */
#include "core/masters/Masters.h"

#include "core/db/Dialect.h"
#include "core/db/Sql.h"
#include "core/masters/MasterWrites.h"
#include "core/sessions/Session.h"

#include <QCoreApplication>
#include <QSet>

namespace tiravo {

namespace {
// This file's texts, translated under the context Masters.
struct Tr
{
    // Supplies tr() for the one message here, the missing colour of a slot.
    Q_DECLARE_TR_FUNCTIONS(Masters)
};
} // namespace

namespace {

// The count of a "select count(*) ..." query.
DbResult<qint64> countOf(const QString& query, const QVariantList& values)
{
    DbStatus status;
    const QVariant count = QueryValue(query, values, &status);
    // The query's error is returned in place of a count.
    if (!status)
        return status.error();
    return count.toLongLong();
}

DbResult<bool> anyOf(const QString& query, const QVariantList& values)
{
    // True when the count is above zero.
    const DbResult<qint64> count = countOf(query, values);
    if (!count)
        return count.error();
    return *count > 0;
}

// Whether any of the count queries finds rows for the id.
DbResult<bool> anyOfAll(const QStringList& queries, qint64 id)
{
    // Stops at the first query that fails or finds a row and returns that result. An empty list
    // gives false.
    for (const QString& query : queries) {
        const DbResult<bool> found = anyOf(query, {id});
        if (!found || *found)
            return found;
    }
    return false;
}

// Whether the select finds a row.
DbResult<bool> rowExists(const QString& select, const QVariantList& values)
{
    // Only emptiness is used, so the select's fields do not matter.
    const Recordset rs = OpenRecordset(select, values);
    if (!rs.ok())
        return rs.error();
    return !rs.isEmpty();
}

DeleteResult deleteFailed(const DbError& error)
{
    return {DeleteOutcome::Failed, error};
}

// Deletes one row unless the dependants queries find rows, in one
// transaction. The row is locked first, so that a save that points to it
// either ends before the dependants are counted or finds the row gone.
DeleteResult deleteUnlessUsed(MasterTable table, const QStringList& dependants,
                              const QString& statement, qint64 id)
{
    // Every early return leaves before commit, so nothing is committed on InUse or on failure.
    Transaction transaction;
    if (!transaction.ok())
        return deleteFailed(transaction.error());
    if (ThroughServerFunctions()) {
        // The owner's function counts the same dependants under the same lock.
        const DbResult<QString> deleted = DeleteMasterOnServer(table, id);
        if (!deleted)
            return deleteFailed(deleted.error());
        // Only INUSE is refused here. DELETED and MISSING both go on to commit and report Deleted.
        if (*deleted == QLatin1String("INUSE"))
            return DeleteOutcome::InUse;
    } else {
        // The exclusive lock makes a save that holds this row with a share lock finish before the
        // count. The answer of whether the row exists is not used: a row already gone still
        // reaches the delete, which removes nothing, and the result is Deleted.
        if (const DbResult<bool> locked = HoldMasterRow(table, id, true); !locked)
            return deleteFailed(locked.error());
        const DbResult<bool> used = anyOfAll(dependants, id);
        if (!used)
            return deleteFailed(used.error());
        if (*used)
            return DeleteOutcome::InUse;
        if (const DbStatus deleted = ExecuteSql(statement, {id}); !deleted)
            return deleteFailed(deleted.error());
    }
    if (const DbStatus committed = transaction.commit(); !committed)
        return deleteFailed(committed.error());
    return DeleteOutcome::Deleted;
}

SaveResult saveFailed(const DbError& error)
{
    return {SaveOutcome::Failed, error};
}

// Runs an update of the record being edited: Missing when it changed no
// row, because another counter deleted the record meanwhile.
std::optional<SaveResult> updateRecord(const DbResult<int>& changed)
{
    // nullopt means the update changed a row and the caller goes on to commit.
    if (!changed)
        return saveFailed(changed.error());
    if (*changed == 0)
        return SaveResult(SaveOutcome::Missing);
    return std::nullopt;
}

// What names a hall: its id goes to the next hall added, and with it these rows.
const QStringList hallDependants = {
    QStringLiteral("select count(*) from class where hallid=?"),
    QStringLiteral("select count(*) from seat where hallid=?"),
    QStringLiteral("select count(*) from movie where hallid=?"),
    QStringLiteral("select count(*) from bookinghdr where hallid=?"),
    QStringLiteral("select count(*) from telebookhdr where hallid=?"),
};

// Turns the commit's status into Saved or Failed.
SaveResult committed(Transaction& transaction)
{
    const DbStatus status = transaction.commit();
    if (!status)
        return saveFailed(status.error());
    return SaveOutcome::Saved;
}

// The choices of a query whose first field is the id, the second the name.
DbResult<Choices> choicesOf(const QString& query, const QVariantList& values = {})
{
    // Field 0 is the id and field 1 the name, as the doc comment above states.
    enum { Id, Name };
    const Recordset rs = OpenRecordset(query, values);
    if (!rs.ok())
        return rs.error();
    Choices choices;
    choices.reserve(rs.RecordCount());
    for (int row = 0; row < rs.RecordCount(); ++row)
        choices.append({rs.rowValue(row, Id).toLongLong(), rs.rowValue(row, Name).toString()});
    return choices;
}

} // namespace

DbResult<Choices> HallChoices()
{
    // Ties in name are ordered by id, so equal names keep a stable order.
    return choicesOf(QStringLiteral("select hallid,hallname from hall order by hallname,hallid"));
}

DbResult<Choices> ClassChoices(qint64 hallId)
{
    // Offers only the classes of the given hall, in id order.
    return choicesOf(
        QStringLiteral("select classid,class from class where hallid=? order by classid"),
        {hallId});
}

DbResult<Choices> DistributorChoices()
{
    return choicesOf(QStringLiteral("select did,name from distributor order by name,did"));
}

DbResult<FirstSteps> LoadFirstSteps()
{
    FirstSteps steps;
    // Each pair points at a field of steps, so the loop fills steps directly. A field becomes true
    // when its table holds any row, and the first failed query returns its error in place of the
    // steps.
    const std::pair<const char*, bool*> tables[] = {{"hall", &steps.hall},
                                                    {"class", &steps.classes},
                                                    {"seat", &steps.seatPlan},
                                                    {"distributor", &steps.distributor},
                                                    {"movie", &steps.run}};
    for (const auto& [table, done] : tables) {
        const DbResult<bool> any =
            rowExists(QStringLiteral("select 1 from %1 limit 1").arg(QLatin1String(table)), {});
        if (!any)
            return any.error();
        *done = *any;
    }
    return steps;
}

DbResult<bool> HoldHall(qint64 hallId)
{
    // Share lock: other readers may hold the hall too, but the exclusive lock of a delete or
    // rename waits until this transaction ends.
    return HoldMasterRow(MasterTable::Hall, hallId, false);
}

DbResult<bool> HoldDistributor(qint64 did)
{
    return HoldMasterRow(MasterTable::Distributor, did, false);
}

DbResult<bool> HoldClass(qint64 hallId, qint64 classId)
{
    // The argument order differs from HoldMasterRow: here the hall comes first and the class id is
    // passed as the id.
    return HoldMasterRow(MasterTable::Class, classId, false, hallId);
}

DbStatus HoldSales()
{
    // Does nothing and succeeds on anything but Postgres.
    if (!IsPostgres())
        return {};
    if (ThroughServerFunctions()) {
        const Recordset held =
            CallServer(QStringLiteral("select tiravo_hold_sales($1)"), {SessionToken()});
        return held.ok() ? DbStatus() : DbStatus(held.error());
    }
    // Locks every row of permission for update for the rest of the transaction.
    const Recordset held =
        OpenRecordset(QStringLiteral("select \"full\" from permission") + SqlDialect().forUpdate());
    if (!held.ok())
        return held.error();
    return {};
}

DbResult<qint64> GetHallId()
{
    // The next hall id comes from NextId for the table and its key column. Class and distributor
    // ids below are taken the same way.
    return NextId(QStringLiteral("hall"), QStringLiteral("hallid"));
}

DbResult<qint64> GetClId()
{
    return NextId(QStringLiteral("class"), QStringLiteral("classid"));
}

DbResult<qint64> GetDiId()
{
    return NextId(QStringLiteral("distributor"), QStringLiteral("did"));
}

// ---- Halls ----

DbResult<QList<HallRecord>> HallList()
{
    // Halls in id order, unlike the name order of HallChoices.
    enum { HallId, HallName };
    const Recordset rs =
        OpenRecordset(QStringLiteral("select hallid,hallname from hall order by 1"));
    if (!rs.ok())
        return rs.error();
    QList<HallRecord> halls;
    halls.reserve(rs.RecordCount());
    for (int row = 0; row < rs.RecordCount(); ++row)
        halls.append(
            {rs.rowValue(row, HallId).toLongLong(), rs.rowValue(row, HallName).toString()});
    return halls;
}

namespace {

// A hallId of 0 means a new hall. The name check excludes the hall's own id, so keeping the name
// on a rename passes, while taking the name of another hall gives Duplicate.
SaveResult saveHallOnce(qint64& hallId, const QString& name)
{
    Transaction transaction;
    if (!transaction.ok())
        return saveFailed(transaction.error());
    if (const DbStatus admin = BeginAdminWrites(); !admin)
        return saveFailed(admin.error());
    const DbResult<bool> taken =
        anyOf(QStringLiteral("select count(*) from hall where hallname='?' and hallid<>?"),
              {name, hallId});
    if (!taken)
        return saveFailed(taken.error());
    if (*taken)
        return SaveOutcome::Duplicate;

    if (hallId == 0) {
        const DbResult<qint64> id = GetHallId();
        if (!id)
            return saveFailed(id.error());
        // The leading true tells the server function to insert, and false below tells it to
        // update.
        if (const DbResult<int> inserted = WriteMaster(
                "tiravo_put_hall", {true, *id, name},
                QStringLiteral("insert into hall (hallid,hallname) values (?,'?')"), {*id, name});
            !inserted)
            return saveFailed(inserted.error());
        // hallId is set only after a successful commit, so a retry by RetryOnDuplicateId still
        // sees 0 and takes a fresh id.
        const SaveResult outcome = committed(transaction);
        if (outcome == SaveOutcome::Saved)
            hallId = *id;
        return outcome;
    }
    // Exclusive lock on the hall being renamed. A row already deleted gives Missing before any
    // update is tried.
    const DbResult<bool> exists = HoldMasterRow(MasterTable::Hall, hallId, true);
    if (!exists)
        return saveFailed(exists.error());
    if (!*exists)
        return SaveOutcome::Missing;
    if (const auto refused = updateRecord(WriteMaster(
            "tiravo_put_hall", {false, hallId, name},
            QStringLiteral("update hall set hallname='?' where hallid=?"), {name, hallId})))
        return *refused;
    return committed(transaction);
}

} // namespace

SaveResult SaveHall(qint64& hallId, const QString& name)
{
    // The lambda holds hallId by reference, so the id set by a successful try reaches the caller.
    return RetryOnDuplicateId([&] { return saveHallOnce(hallId, name); });
}

DbResult<bool> HallInUse(qint64 hallId)
{
    // The five dependant queries of hallDependants, checked in order until one finds a row.
    return anyOfAll(hallDependants, hallId);
}

DeleteResult DeleteHall(qint64 hallId)
{
    return deleteUnlessUsed(MasterTable::Hall, hallDependants,
                            QStringLiteral("delete from hall where hallid = ?"), hallId);
}

// ---- Seat classes ----

DbResult<QList<ClassRecord>> ClassList()
{
    // The inner join leaves out any class whose hall row is absent. Classes come in charge order,
    // highest first.
    enum { ClassId, Name, HallId, HallName, Charge, Tax, Surcharge, ColourSlot };
    const Recordset rs = OpenRecordset(QStringLiteral(
        "select c.classid,c.class,c.hallid,h.hallname,c.charge,c.tax,c.surcharge,c.colorid from "
        "class c,hall as h where c.hallid=h.hallid order by charge desc"));
    if (!rs.ok())
        return rs.error();
    QList<ClassRecord> classes;
    classes.reserve(rs.RecordCount());
    for (int row = 0; row < rs.RecordCount(); ++row) {
        ClassRecord record;
        record.classId = rs.rowValue(row, ClassId).toLongLong();
        record.name = rs.rowValue(row, Name).toString();
        record.hallId = rs.rowValue(row, HallId).toLongLong();
        record.hallName = rs.rowValue(row, HallName).toString();
        record.charge = rs.rowValue(row, Charge).toDouble();
        record.tax = rs.rowValue(row, Tax).toDouble();
        record.surcharge = rs.rowValue(row, Surcharge).toDouble();
        record.colourSlot = rs.rowValue(row, ColourSlot).toInt();
        classes.append(record);
    }
    return classes;
}

namespace {

// The share lock on the hall keeps a hall delete, which locks exclusively, waiting until this save
// ends; that delete then counts the saved class. A missing hall gives HallGone.
SaveResult saveClassOnce(ClassRecord& record)
{
    Transaction transaction;
    if (!transaction.ok())
        return saveFailed(transaction.error());
    if (const DbStatus admin = BeginAdminWrites(); !admin)
        return saveFailed(admin.error());
    const DbResult<bool> hall = HoldHall(record.hallId);
    if (!hall)
        return saveFailed(hall.error());
    if (!*hall)
        return SaveOutcome::HallGone;
    // Another class of that hall with the name; the class itself does not count,
    // wherever it stands now.
    const DbResult<bool> taken = anyOf(
        QStringLiteral("select count(*) from class where class='?' and hallid=? and classid<>?"),
        {record.name, record.hallId, record.classId});
    if (!taken)
        return saveFailed(taken.error());
    if (*taken)
        return SaveOutcome::Duplicate;

    if (record.classId == 0) {
        const DbResult<qint64> id = GetClId();
        if (!id)
            return saveFailed(id.error());
        const Recordset used = OpenRecordset(
            QStringLiteral("select colorid from class where hallid=?"), {record.hallId});
        if (!used.ok())
            return saveFailed(used.error());
        QSet<int> usedSlots;
        for (int row = 0; row < used.RecordCount(); ++row)
            usedSlots.insert(used.rowValue(row, 0).toInt());
        // Takes the lowest free slot of the hall from 1 to ColourSlots. Example: with slots {1, 2,
        // 4} used, the result is 3; with every slot used, the result is HallFull.
        int slot = 1;
        while (slot <= ColourSlots && usedSlots.contains(slot))
            ++slot;
        if (slot > ColourSlots)
            return SaveOutcome::HallFull;

        DbStatus status;
        // The slot's colour code is read from color. A null value fails the save with the
        // translated message.
        const QVariant code =
            QueryValue(QStringLiteral("select code from color where id=?"), {slot}, &status);
        if (!status)
            return saveFailed(status.error());
        if (code.isNull())
            return saveFailed(
                DbError::because(Tr::tr("no colour is defined for slot %1").arg(slot)));
        // The server function receives only the slot, while the local insert stores both the slot
        // and its colour code.
        const DbResult<int> inserted =
            WriteMaster("tiravo_put_class",
                        {true, *id, record.name, record.hallId, slot, record.charge, record.tax,
                         record.surcharge},
                        QStringLiteral("insert into class (classid,class,hallid,colorid,"
                                       "colorcode,charge,tax,surcharge) values "
                                       "(?,'?',?,?,'?',?,?,?)"),
                        {*id, record.name, record.hallId, slot, code.toString(), record.charge,
                         record.tax, record.surcharge});
        if (!inserted)
            return saveFailed(inserted.error());
        // The id and slot reach the record only once the commit succeeds, for the same retry
        // reason as halls.
        const SaveResult outcome = committed(transaction);
        if (outcome == SaveOutcome::Saved) {
            record.classId = *id;
            record.colourSlot = slot;
        }
        return outcome;
    }

    // Locked: a seat plan saved meanwhile for the old hall waits for the move.
    enum { StoredHall, StoredSlot };
    // Whether the class exists is decided by the select that follows, which runs under this lock.
    // No row gives Missing.
    const DbResult<bool> held = HoldMasterRow(MasterTable::Class, record.classId, true);
    if (!held)
        return saveFailed(held.error());
    const Recordset stored = OpenRecordset(
        QStringLiteral("select hallid,colorid from class where classid=?"), {record.classId});
    if (!stored.ok())
        return saveFailed(stored.error());
    if (stored.isEmpty())
        return SaveOutcome::Missing;
    // The stored slot replaces whatever the record carried, so an update never changes a class's
    // colour.
    record.colourSlot = stored.value(StoredSlot).toInt();
    // Moving a class to another hall is refused with HasSeats when it has seats, and with
    // SlotTaken when a class of the new hall already uses its slot. Example: class 4 with slot 2
    // moved to hall 3, where class 9 has slot 2, gives SlotTaken.
    if (stored.value(StoredHall).toLongLong() != record.hallId) {
        const DbResult<bool> seated = ClassInUse(record.classId);
        if (!seated)
            return saveFailed(seated.error());
        if (*seated)
            return SaveOutcome::HasSeats;
        const DbResult<bool> shared =
            anyOf(QStringLiteral(
                      "select count(*) from class where hallid=? and colorid=? and classid<>?"),
                  {record.hallId, record.colourSlot, record.classId});
        if (!shared)
            return saveFailed(shared.error());
        if (*shared)
            return SaveOutcome::SlotTaken;
    }
    // The local update leaves colorid and colorcode as stored, and the server function is given
    // the stored slot.
    if (const auto refused = updateRecord(
            WriteMaster("tiravo_put_class",
                        {false, record.classId, record.name, record.hallId, record.colourSlot,
                         record.charge, record.tax, record.surcharge},
                        QStringLiteral("update class set class='?',hallid=?,"
                                       "charge=?,tax=?,surcharge=? where classid=?"),
                        {record.name, record.hallId, record.charge, record.tax, record.surcharge,
                         record.classId})))
        return *refused;
    return committed(transaction);
}

} // namespace

SaveResult SaveClass(ClassRecord& record)
{
    // record is captured by reference, so its id and slot reach the caller after a successful try.
    return RetryOnDuplicateId([&] { return saveClassOnce(record); });
}

DbResult<bool> ClassInUse(qint64 classId)
{
    // Only seats make a class in use.
    return anyOf(QStringLiteral("select count(*) from seat where classid=?"), {classId});
}

DeleteResult DeleteClass(qint64 classId)
{
    return deleteUnlessUsed(MasterTable::Class,
                            {QStringLiteral("select count(*) from seat where classid=?")},
                            QStringLiteral("delete from class where classid = ?"), classId);
}

// ---- Distributors ----

DbResult<QList<DistributorRecord>> DistributorList()
{
    // The enum follows the select's field order.
    enum { Did, Name, Company, Address, City, State, ResNo, OffNo, Mobile, Charge, Email };
    const Recordset rs = OpenRecordset(
        QStringLiteral("select did,name,companyname,address,city,state,resno,offno,mobile,charge,"
                       "email from distributor order by 1"));
    if (!rs.ok())
        return rs.error();
    QList<DistributorRecord> distributors;
    distributors.reserve(rs.RecordCount());
    for (int row = 0; row < rs.RecordCount(); ++row) {
        auto text = [&](int field) {
            return rs.rowValue(row, field).toString();
        };
        DistributorRecord record;
        record.did = rs.rowValue(row, Did).toLongLong();
        record.name = text(Name);
        record.company = text(Company);
        record.address = text(Address);
        record.city = text(City);
        record.state = text(State);
        record.resno = text(ResNo);
        record.offno = text(OffNo);
        record.mobile = text(Mobile);
        record.charge = rs.rowValue(row, Charge).toDouble();
        record.email = text(Email);
        distributors.append(record);
    }
    return distributors;
}

namespace {

// fields keeps one order for both statements: after the id for an insert, and before did, which
// fills the where clause, for an update.
SaveResult saveDistributorOnce(DistributorRecord& record)
{
    Transaction transaction;
    if (!transaction.ok())
        return saveFailed(transaction.error());
    if (const DbStatus admin = BeginAdminWrites(); !admin)
        return saveFailed(admin.error());
    const QVariantList fields{record.name,   record.company, record.address, record.city,
                              record.state,  record.resno,   record.offno,   record.mobile,
                              record.charge, record.email};
    if (record.did == 0) {
        // Only a new distributor is checked for a duplicate name, and the name is compared trimmed
        // while fields store it as given.
        const DbResult<bool> taken =
            anyOf(QStringLiteral("select count(*) from distributor where name = '?'"),
                  {record.name.trimmed()});
        if (!taken)
            return saveFailed(taken.error());
        if (*taken)
            return SaveOutcome::Duplicate;
        const DbResult<qint64> id = GetDiId();
        if (!id)
            return saveFailed(id.error());
        if (const DbResult<int> inserted = WriteMaster(
                "tiravo_put_distributor", QVariantList{true, *id} + fields,
                QStringLiteral("insert into distributor (did,name,companyname,address,city,state,"
                               "resno,offno,mobile,charge,email) values "
                               "(?,'?','?','?','?','?','?','?','?',?,'?')"),
                QVariantList{*id} + fields);
            !inserted)
            return saveFailed(inserted.error());
        const SaveResult outcome = committed(transaction);
        if (outcome == SaveOutcome::Saved)
            record.did = *id;
        return outcome;
    }
    // Exclusive lock on the distributor being edited. A row already gone gives Missing.
    const DbResult<bool> exists = HoldMasterRow(MasterTable::Distributor, record.did, true);
    if (!exists)
        return saveFailed(exists.error());
    if (!*exists)
        return SaveOutcome::Missing;
    if (const auto refused = updateRecord(WriteMaster(
            "tiravo_put_distributor", QVariantList{false, record.did} + fields,
            QStringLiteral("update distributor set name='?',companyname='?',address='?',city='?',"
                           "state='?',resno='?',offno='?', mobile='?', charge=?,email='?' where "
                           "did=?"),
            fields + QVariantList{record.did})))
        return *refused;
    return committed(transaction);
}

} // namespace

SaveResult SaveDistributor(DistributorRecord& record)
{
    return RetryOnDuplicateId([&] { return saveDistributorOnce(record); });
}

DbResult<bool> DistributorInUse(qint64 did)
{
    // A distributor is in use while any run in movie names it.
    return anyOf(QStringLiteral("select count(*) from movie where did=?"), {did});
}

DeleteResult DeleteDistributor(qint64 did)
{
    return deleteUnlessUsed(MasterTable::Distributor,
                            {QStringLiteral("select count(*) from movie where did=?")},
                            QStringLiteral("delete from distributor where did = ?"), did);
}

} // namespace tiravo
