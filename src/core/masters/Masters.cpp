#include "core/masters/Masters.h"

#include "core/db/Dialect.h"
#include "core/db/Sql.h"

#include <QCoreApplication>
#include <QSet>

namespace tiravo {

namespace {
// This file's texts, translated under the context Masters.
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(Masters)
};
} // namespace

namespace {

// The count of a "select count(*) ..." query; nullopt when it failed (reported).
std::optional<qint64> countOf(const QString& query, const QVariantList& values)
{
    bool ok = false;
    const QVariant count = QueryValue(query, values, &ok);
    if (!ok)
        return std::nullopt;
    return count.toLongLong();
}

std::optional<bool> anyOf(const QString& query, const QVariantList& values)
{
    const std::optional<qint64> count = countOf(query, values);
    if (!count)
        return std::nullopt;
    return *count > 0;
}

// Whether any of the count queries finds rows for the id.
std::optional<bool> anyOfAll(const QStringList& queries, qint64 id)
{
    for (const QString& query : queries) {
        const std::optional<bool> found = anyOf(query, {id});
        if (!found || *found)
            return found;
    }
    return false;
}

// Whether the select finds a row.
std::optional<bool> rowExists(const QString& select, const QVariantList& values)
{
    const Recordset rs = OpenRecordset(select, values);
    if (!rs.ok())
        return std::nullopt;
    return !rs.isEmpty();
}

// Deletes one row unless the dependants queries find rows, in one
// transaction. The row is locked first, so that a save that points to it
// either ends before the dependants are counted or finds the row gone.
DeleteOutcome deleteUnlessUsed(const QString& lockRow, const QStringList& dependants,
                               const QString& statement, qint64 id)
{
    Transaction transaction;
    if (!transaction.ok())
        return DeleteOutcome::Failed;
    if (!rowExists(lockRow + SqlDialect().forUpdate(), {id}))
        return DeleteOutcome::Failed;
    const std::optional<bool> used = anyOfAll(dependants, id);
    if (!used)
        return DeleteOutcome::Failed;
    if (*used)
        return DeleteOutcome::InUse;
    if (!ExecuteSql(statement, {id}))
        return DeleteOutcome::Failed;
    return transaction.commit() ? DeleteOutcome::Deleted : DeleteOutcome::Failed;
}

// Runs an update of the record being edited: Missing when it changed no
// row, because another counter deleted the record meanwhile.
std::optional<SaveOutcome> updateRecord(const QString& statement, const QVariantList& values)
{
    const std::optional<int> changed = ExecuteSqlRows(statement, values);
    if (!changed)
        return SaveOutcome::Failed;
    if (*changed == 0)
        return SaveOutcome::Missing;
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

SaveOutcome committed(Transaction& transaction)
{
    return transaction.commit() ? SaveOutcome::Saved : SaveOutcome::Failed;
}

// The choices of a query whose first field is the id, the second the name.
std::optional<Choices> choicesOf(const QString& query, const QVariantList& values = {})
{
    enum { Id, Name };
    const Recordset rs = OpenRecordset(query, values);
    if (!rs.ok())
        return std::nullopt;
    Choices choices;
    choices.reserve(rs.RecordCount());
    for (int row = 0; row < rs.RecordCount(); ++row)
        choices.append({rs.rowValue(row, Id).toLongLong(), rs.rowValue(row, Name).toString()});
    return choices;
}

} // namespace

std::optional<Choices> HallChoices()
{
    return choicesOf(QStringLiteral("select hallid,hallname from hall order by hallname,hallid"));
}

std::optional<Choices> ClassChoices(qint64 hallId)
{
    return choicesOf(
        QStringLiteral("select classid,class from class where hallid=? order by classid"),
        {hallId});
}

std::optional<Choices> DistributorChoices()
{
    return choicesOf(QStringLiteral("select did,name from distributor order by name,did"));
}

std::optional<FirstSteps> LoadFirstSteps()
{
    FirstSteps steps;
    const std::pair<const char*, bool*> tables[] = {{"hall", &steps.hall},
                                                    {"class", &steps.classes},
                                                    {"seat", &steps.seatPlan},
                                                    {"distributor", &steps.distributor},
                                                    {"movie", &steps.run}};
    for (const auto& [table, done] : tables) {
        const std::optional<bool> any =
            rowExists(QStringLiteral("select 1 from %1 limit 1").arg(QLatin1String(table)), {});
        if (!any)
            return std::nullopt;
        *done = *any;
    }
    return steps;
}

std::optional<bool> HoldHall(qint64 hallId)
{
    return rowExists(QStringLiteral("select hallid from hall where hallid=?") +
                         SqlDialect().forShare(),
                     {hallId});
}

std::optional<bool> HoldDistributor(qint64 did)
{
    return rowExists(
        QStringLiteral("select did from distributor where did=?") + SqlDialect().forShare(), {did});
}

std::optional<bool> HoldClass(qint64 hallId, qint64 classId)
{
    return rowExists(QStringLiteral("select classid from class where classid=? and hallid=?") +
                         SqlDialect().forShare(),
                     {classId, hallId});
}

bool HoldSales()
{
    if (!IsPostgres())
        return true;
    return OpenRecordset(QStringLiteral("select \"full\" from permission") +
                         SqlDialect().forUpdate())
        .ok();
}

qint64 GetHallId()
{
    return NextId(QStringLiteral("hall"), QStringLiteral("hallid"));
}

qint64 GetClId()
{
    return NextId(QStringLiteral("class"), QStringLiteral("classid"));
}

qint64 GetDiId()
{
    return NextId(QStringLiteral("distributor"), QStringLiteral("did"));
}

// ---- Halls ----

std::optional<QList<HallRecord>> HallList()
{
    enum { HallId, HallName };
    const Recordset rs =
        OpenRecordset(QStringLiteral("select hallid,hallname from hall order by 1"));
    if (!rs.ok())
        return std::nullopt;
    QList<HallRecord> halls;
    halls.reserve(rs.RecordCount());
    for (int row = 0; row < rs.RecordCount(); ++row)
        halls.append(
            {rs.rowValue(row, HallId).toLongLong(), rs.rowValue(row, HallName).toString()});
    return halls;
}

namespace {

SaveOutcome saveHallOnce(qint64& hallId, const QString& name)
{
    Transaction transaction;
    if (!transaction.ok())
        return SaveOutcome::Failed;
    const std::optional<bool> taken =
        anyOf(QStringLiteral("select count(*) from hall where hallname='?' and hallid<>?"),
              {name, hallId});
    if (!taken)
        return SaveOutcome::Failed;
    if (*taken)
        return SaveOutcome::Duplicate;

    if (hallId == 0) {
        const qint64 id = GetHallId();
        if (id <= 0)
            return SaveOutcome::Failed;
        if (!ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (?,'?')"),
                        {id, name}))
            return SaveOutcome::Failed;
        const SaveOutcome outcome = committed(transaction);
        if (outcome == SaveOutcome::Saved)
            hallId = id;
        return outcome;
    }
    const std::optional<bool> exists = rowExists(
        QStringLiteral("select hallid from hall where hallid=?") + SqlDialect().forUpdate(),
        {hallId});
    if (!exists)
        return SaveOutcome::Failed;
    if (!*exists)
        return SaveOutcome::Missing;
    if (const auto refused = updateRecord(
            QStringLiteral("update hall set hallname='?' where hallid=?"), {name, hallId}))
        return *refused;
    return committed(transaction);
}

} // namespace

SaveOutcome SaveHall(qint64& hallId, const QString& name)
{
    return RetryOnDuplicateId([&] { return saveHallOnce(hallId, name); });
}

std::optional<bool> HallInUse(qint64 hallId)
{
    return anyOfAll(hallDependants, hallId);
}

DeleteOutcome DeleteHall(qint64 hallId)
{
    return deleteUnlessUsed(QStringLiteral("select hallid from hall where hallid=?"),
                            hallDependants, QStringLiteral("delete from hall where hallid = ?"),
                            hallId);
}

// ---- Seat classes ----

std::optional<QList<ClassRecord>> ClassList()
{
    enum { ClassId, Name, HallId, HallName, Charge, Tax, Surcharge, ColourSlot };
    const Recordset rs = OpenRecordset(QStringLiteral(
        "select c.classid,c.class,c.hallid,h.hallname,c.charge,c.tax,c.surcharge,c.colorid from "
        "class c,hall as h where c.hallid=h.hallid order by charge desc"));
    if (!rs.ok())
        return std::nullopt;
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

SaveOutcome saveClassOnce(ClassRecord& record)
{
    Transaction transaction;
    if (!transaction.ok())
        return SaveOutcome::Failed;
    const std::optional<bool> hall = HoldHall(record.hallId);
    if (!hall)
        return SaveOutcome::Failed;
    if (!*hall)
        return SaveOutcome::HallGone;
    // Another class of that hall with the name; the class itself does not count,
    // wherever it stands now.
    const std::optional<bool> taken = anyOf(
        QStringLiteral("select count(*) from class where class='?' and hallid=? and classid<>?"),
        {record.name, record.hallId, record.classId});
    if (!taken)
        return SaveOutcome::Failed;
    if (*taken)
        return SaveOutcome::Duplicate;

    if (record.classId == 0) {
        const qint64 id = GetClId();
        if (id <= 0)
            return SaveOutcome::Failed;
        const Recordset used = OpenRecordset(
            QStringLiteral("select colorid from class where hallid=?"), {record.hallId});
        if (!used.ok())
            return SaveOutcome::Failed;
        QSet<int> usedSlots;
        for (int row = 0; row < used.RecordCount(); ++row)
            usedSlots.insert(used.rowValue(row, 0).toInt());
        int slot = 1;
        while (slot <= ColourSlots && usedSlots.contains(slot))
            ++slot;
        if (slot > ColourSlots)
            return SaveOutcome::HallFull;

        bool ok = false;
        const QVariant code =
            QueryValue(QStringLiteral("select code from color where id=?"), {slot}, &ok);
        if (!ok)
            return SaveOutcome::Failed;
        if (code.isNull()) {
            SetDbError(Tr::tr("no colour is defined for slot %1").arg(slot));
            return SaveOutcome::Failed;
        }
        if (!ExecuteSql(QStringLiteral("insert into class (classid,class,hallid,colorid,colorcode,"
                                       "charge,tax,surcharge) values (?,'?',?,?,'?',?,?,?)"),
                        {id, record.name, record.hallId, slot, code.toString(), record.charge,
                         record.tax, record.surcharge}))
            return SaveOutcome::Failed;
        const SaveOutcome outcome = committed(transaction);
        if (outcome == SaveOutcome::Saved) {
            record.classId = id;
            record.colourSlot = slot;
        }
        return outcome;
    }

    // Locked: a seat plan saved meanwhile for the old hall waits for the move.
    enum { StoredHall, StoredSlot };
    const Recordset stored =
        OpenRecordset(QStringLiteral("select hallid,colorid from class where classid=?") +
                          SqlDialect().forUpdate(),
                      {record.classId});
    if (!stored.ok())
        return SaveOutcome::Failed;
    if (stored.isEmpty())
        return SaveOutcome::Missing;
    record.colourSlot = stored.value(StoredSlot).toInt();
    if (stored.value(StoredHall).toLongLong() != record.hallId) {
        const std::optional<bool> seated = ClassInUse(record.classId);
        if (!seated)
            return SaveOutcome::Failed;
        if (*seated)
            return SaveOutcome::HasSeats;
        const std::optional<bool> shared =
            anyOf(QStringLiteral(
                      "select count(*) from class where hallid=? and colorid=? and classid<>?"),
                  {record.hallId, record.colourSlot, record.classId});
        if (!shared)
            return SaveOutcome::Failed;
        if (*shared)
            return SaveOutcome::SlotTaken;
    }
    if (const auto refused =
            updateRecord(QStringLiteral("update class set class='?',hallid=?,"
                                        "charge=?,tax=?,surcharge=? where classid=?"),
                         {record.name, record.hallId, record.charge, record.tax, record.surcharge,
                          record.classId}))
        return *refused;
    return committed(transaction);
}

} // namespace

SaveOutcome SaveClass(ClassRecord& record)
{
    return RetryOnDuplicateId([&] { return saveClassOnce(record); });
}

std::optional<bool> ClassInUse(qint64 classId)
{
    return anyOf(QStringLiteral("select count(*) from seat where classid=?"), {classId});
}

DeleteOutcome DeleteClass(qint64 classId)
{
    return deleteUnlessUsed(QStringLiteral("select classid from class where classid=?"),
                            {QStringLiteral("select count(*) from seat where classid=?")},
                            QStringLiteral("delete from class where classid = ?"), classId);
}

// ---- Distributors ----

std::optional<QList<DistributorRecord>> DistributorList()
{
    enum { Did, Name, Company, Address, City, State, ResNo, OffNo, Mobile, Charge, Email };
    const Recordset rs = OpenRecordset(
        QStringLiteral("select did,name,companyname,address,city,state,resno,offno,mobile,charge,"
                       "email from distributor order by 1"));
    if (!rs.ok())
        return std::nullopt;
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

SaveOutcome saveDistributorOnce(DistributorRecord& record)
{
    Transaction transaction;
    if (!transaction.ok())
        return SaveOutcome::Failed;
    const QVariantList fields{record.name,   record.company, record.address, record.city,
                              record.state,  record.resno,   record.offno,   record.mobile,
                              record.charge, record.email};
    if (record.did == 0) {
        const std::optional<bool> taken =
            anyOf(QStringLiteral("select count(*) from distributor where name = '?'"),
                  {record.name.trimmed()});
        if (!taken)
            return SaveOutcome::Failed;
        if (*taken)
            return SaveOutcome::Duplicate;
        const qint64 id = GetDiId();
        if (id <= 0)
            return SaveOutcome::Failed;
        if (!ExecuteSql(QStringLiteral("insert into distributor (did,name,companyname,address,city,"
                                       "state,resno,offno,mobile,charge,email) values "
                                       "(?,'?','?','?','?','?','?','?','?',?,'?')"),
                        QVariantList{id} + fields))
            return SaveOutcome::Failed;
        const SaveOutcome outcome = committed(transaction);
        if (outcome == SaveOutcome::Saved)
            record.did = id;
        return outcome;
    }
    const std::optional<bool> exists = rowExists(
        QStringLiteral("select did from distributor where did=?") + SqlDialect().forUpdate(),
        {record.did});
    if (!exists)
        return SaveOutcome::Failed;
    if (!*exists)
        return SaveOutcome::Missing;
    if (const auto refused = updateRecord(
            QStringLiteral("update distributor set name='?',companyname='?',address='?',city='?',"
                           "state='?',resno='?',offno='?', mobile='?', charge=?,email='?' where "
                           "did=?"),
            fields + QVariantList{record.did}))
        return *refused;
    return committed(transaction);
}

} // namespace

SaveOutcome SaveDistributor(DistributorRecord& record)
{
    return RetryOnDuplicateId([&] { return saveDistributorOnce(record); });
}

std::optional<bool> DistributorInUse(qint64 did)
{
    return anyOf(QStringLiteral("select count(*) from movie where did=?"), {did});
}

DeleteOutcome DeleteDistributor(qint64 did)
{
    return deleteUnlessUsed(QStringLiteral("select did from distributor where did=?"),
                            {QStringLiteral("select count(*) from movie where did=?")},
                            QStringLiteral("delete from distributor where did = ?"), did);
}

} // namespace tiravo
