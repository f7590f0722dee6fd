#include "core/masters/Masters.h"

#include <QSet>

namespace tiravo {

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

// Deletes one row unless the dependants query finds rows, both in one
// transaction so that no dependant slips in between.
DeleteOutcome deleteUnlessUsed(const QString& dependants, const QString& statement, qint64 id)
{
    Transaction transaction;
    if (!transaction.ok())
        return DeleteOutcome::Failed;
    const std::optional<bool> used = anyOf(dependants, {id});
    if (!used)
        return DeleteOutcome::Failed;
    if (*used)
        return DeleteOutcome::InUse;
    if (!ExecuteSql(statement, {id}))
        return DeleteOutcome::Failed;
    return transaction.commit() ? DeleteOutcome::Deleted : DeleteOutcome::Failed;
}

SaveOutcome committed(Transaction& transaction)
{
    return transaction.commit() ? SaveOutcome::Saved : SaveOutcome::Failed;
}

} // namespace

std::optional<Choices> HallChoices()
{
    enum { HallName, HallId };
    const Recordset rs = OpenRecordset(HallComboQuery);
    if (!rs.ok())
        return std::nullopt;
    Choices choices;
    for (int row = 0; row < rs.RecordCount(); ++row)
        choices.append(
            {rs.rowValue(row, HallId).toLongLong(), rs.rowValue(row, HallName).toString()});
    return choices;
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

Recordset OpenHallList()
{
    return OpenRecordset(QStringLiteral("select hallid,hallname from hall order by 1"));
}

SaveOutcome SaveHall(qint64& hallId, const QString& name)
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
    const std::optional<bool> exists =
        anyOf(QStringLiteral("select count(*) from hall where hallid=?"), {hallId});
    if (!exists)
        return SaveOutcome::Failed;
    if (!*exists)
        return SaveOutcome::Missing;
    if (!ExecuteSql(QStringLiteral("update hall set hallname='?' where hallid=?"), {name, hallId}))
        return SaveOutcome::Failed;
    return committed(transaction);
}

std::optional<bool> HallInUse(qint64 hallId)
{
    return anyOf(QStringLiteral("select count(*) from class where hallid=?"), {hallId});
}

DeleteOutcome DeleteHall(qint64 hallId)
{
    return deleteUnlessUsed(QStringLiteral("select count(*) from class where hallid=?"),
                            QStringLiteral("delete from hall where hallid = ?"), hallId);
}

// ---- Seat classes ----

Recordset OpenClassList()
{
    return OpenRecordset(QStringLiteral(
        "select c.classid,c.class,h.hallname,c.charge,c.tax,c.surcharge from class c,hall as h "
        "where c.hallid=h.hallid order by charge desc"));
}

SaveOutcome SaveClass(ClassRecord& record)
{
    Transaction transaction;
    if (!transaction.ok())
        return SaveOutcome::Failed;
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
            SetDbError(QStringLiteral("no colour is defined for slot %1").arg(slot));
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

    const Recordset stored = OpenRecordset(
        QStringLiteral("select hallid,colorid from class where classid=?"), {record.classId});
    if (!stored.ok())
        return SaveOutcome::Failed;
    if (stored.isEmpty())
        return SaveOutcome::Missing;
    record.colourSlot = stored.value(1).toInt();
    if (stored.value(0).toLongLong() != record.hallId) {
        const std::optional<bool> shared =
            anyOf(QStringLiteral(
                      "select count(*) from class where hallid=? and colorid=? and classid<>?"),
                  {record.hallId, record.colourSlot, record.classId});
        if (!shared)
            return SaveOutcome::Failed;
        if (*shared)
            return SaveOutcome::SlotTaken;
    }
    if (!ExecuteSql(QStringLiteral("update class set class='?',hallid=?,charge=?,tax=?,"
                                   "surcharge=? where classid=?"),
                    {record.name, record.hallId, record.charge, record.tax, record.surcharge,
                     record.classId}))
        return SaveOutcome::Failed;
    return committed(transaction);
}

std::optional<bool> ClassInUse(qint64 classId)
{
    return anyOf(QStringLiteral("select count(*) from seat where classid=?"), {classId});
}

DeleteOutcome DeleteClass(qint64 classId)
{
    return deleteUnlessUsed(QStringLiteral("select count(*) from seat where classid=?"),
                            QStringLiteral("delete from class where classid = ?"), classId);
}

// ---- Distributors ----

Recordset OpenDistributorList()
{
    return OpenRecordset(
        QStringLiteral("select did,name,companyname,address,city,state,resno,offno,mobile,charge,"
                       "email from distributor order by 1"));
}

SaveOutcome SaveDistributor(DistributorRecord& record)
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
    const std::optional<bool> exists =
        anyOf(QStringLiteral("select count(*) from distributor where did=?"), {record.did});
    if (!exists)
        return SaveOutcome::Failed;
    if (!*exists)
        return SaveOutcome::Missing;
    if (!ExecuteSql(QStringLiteral("update distributor set name='?',companyname='?',address='?',"
                                   "city='?',state='?',resno='?',offno='?', mobile='?', "
                                   "charge=?,email='?' where did=?"),
                    fields + QVariantList{record.did}))
        return SaveOutcome::Failed;
    return committed(transaction);
}

std::optional<bool> DistributorInUse(qint64 did)
{
    return anyOf(QStringLiteral("select count(*) from movie where did=?"), {did});
}

DeleteOutcome DeleteDistributor(qint64 did)
{
    return deleteUnlessUsed(QStringLiteral("select count(*) from movie where did=?"),
                            QStringLiteral("delete from distributor where did = ?"), did);
}

} // namespace tiravo
