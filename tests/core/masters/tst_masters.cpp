#include "core/db/Sql.h"
#include "core/masters/Masters.h"
#include "core/masters/Schedule.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"

#include <QTest>

using namespace tiravo;
using namespace tiravo::test;

Q_DECLARE_METATYPE(tiravo::SaveOutcome)

namespace {

QVariant valueOf(const QString& query, const QVariantList& values = {})
{
    return QueryValue(query, values);
}

qint64 countOf(const QString& table)
{
    return valueOf(QStringLiteral("select count(*) from ") + table).toLongLong();
}

bool insertClass(qint64 id, const QString& name, qint64 hallId, int slot)
{
    return ExecuteSql(QStringLiteral("insert into class (classid,class,hallid,colorid,colorcode,"
                                     "charge,tax,surcharge) values (?,'?',?,?,'?',100,0,0)"),
                      {id, name, hallId, slot, QString::number(slot)});
}

ClassRecord newClass(const QString& name, qint64 hallId)
{
    ClassRecord record;
    record.name = name;
    record.hallId = hallId;
    record.charge = 120;
    record.tax = 12;
    record.surcharge = 3;
    return record;
}

} // namespace

class TestMasters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init();
    void cleanup() { CloseDatabase(); }

    void hallNamesAreUnique();
    void namesAreStoredAsTyped();
    void editOfAVanishedRecord();
    void idsDoNotWrap();
    void colourSlot_data();
    void colourSlot();
    void slotsFreedByDeletion();
    void classNameUniqueWithinHall();
    void classMoveKeepsItsSlot_data();
    void classMoveKeepsItsSlot();
    void deleteRefusedByDependants_data();
    void deleteRefusedByDependants();
    void distributorDuplicateOnlyWhenAdding();

private:
    ScriptedMessenger messenger_;
};

void TestMasters::init()
{
    messenger_.clear();
    QVERIFY(TestDb::openFresh());
}

void TestMasters::hallNamesAreUnique()
{
    qint64 first = 0;
    QCOMPARE(SaveHall(first, QStringLiteral("SCREEN 1")), SaveOutcome::Saved);
    QCOMPARE(first, 1);
    qint64 second = 0;
    QCOMPARE(SaveHall(second, QStringLiteral("SCREEN 2")), SaveOutcome::Saved);
    QCOMPARE(second, 2);

    qint64 again = 0;
    QCOMPARE(SaveHall(again, QStringLiteral("SCREEN 1")), SaveOutcome::Duplicate);
    QCOMPARE(again, 0);
    QCOMPARE(SaveHall(second, QStringLiteral("SCREEN 1")), SaveOutcome::Duplicate);
    QCOMPARE(SaveHall(second, QStringLiteral("SCREEN 2")), SaveOutcome::Saved); // unchanged
    QCOMPARE(SaveHall(second, QStringLiteral("SCREEN 3")), SaveOutcome::Saved);
    QCOMPARE(valueOf(QStringLiteral("select hallname from hall where hallid=2")).toString(),
             QStringLiteral("SCREEN 3"));
    QCOMPARE(countOf(QStringLiteral("hall")), 2);
    QVERIFY(messenger_.shown.isEmpty());
}

void TestMasters::namesAreStoredAsTyped()
{
    const QString name = QStringLiteral("O'NEIL'S? ROOM ?");
    qint64 hall = 0;
    QCOMPARE(SaveHall(hall, name), SaveOutcome::Saved);
    QCOMPARE(SaveHall(hall, name), SaveOutcome::Saved);
    qint64 other = 0;
    QCOMPARE(SaveHall(other, name), SaveOutcome::Duplicate);

    ClassRecord cls = newClass(name, hall);
    QCOMPARE(SaveClass(cls), SaveOutcome::Saved);
    ClassRecord twin = newClass(name, hall);
    QCOMPARE(SaveClass(twin), SaveOutcome::Duplicate);

    DistributorRecord dist;
    dist.name = name;
    dist.address = QStringLiteral("1 KING'S ROAD?");
    dist.email = QStringLiteral("O'NEIL@EXAMPLE.COM");
    QCOMPARE(SaveDistributor(dist), SaveOutcome::Saved);
    DistributorRecord distTwin;
    distTwin.name = name;
    QCOMPARE(SaveDistributor(distTwin), SaveOutcome::Duplicate);

    QCOMPARE(valueOf(QStringLiteral("select hallname from hall")).toString(), name);
    QCOMPARE(valueOf(QStringLiteral("select class from class")).toString(), name);
    const Recordset stored =
        OpenRecordset(QStringLiteral("select name,address,email from distributor"));
    QCOMPARE(stored.value(0).toString(), name);
    QCOMPARE(stored.value(1).toString(), dist.address);
    QCOMPARE(stored.value(2).toString(), dist.email);
    QVERIFY(messenger_.shown.isEmpty());
}

void TestMasters::editOfAVanishedRecord()
{
    // Deleted at another counter while this one edits it: nothing is written.
    qint64 hall = 5;
    QCOMPARE(SaveHall(hall, QStringLiteral("GONE")), SaveOutcome::Missing);
    ClassRecord cls = newClass(QStringLiteral("GOLD"), 1);
    cls.classId = 5;
    QCOMPARE(SaveClass(cls), SaveOutcome::Missing);
    DistributorRecord dist;
    dist.did = 5;
    dist.name = QStringLiteral("GONE");
    QCOMPARE(SaveDistributor(dist), SaveOutcome::Missing);
    QCOMPARE(countOf(QStringLiteral("hall")) + countOf(QStringLiteral("class")) +
                 countOf(QStringLiteral("distributor")),
             0);
}

void TestMasters::idsDoNotWrap()
{
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (32767,'LAST')")));
    QVERIFY(insertClass(32767, QStringLiteral("LAST"), 32767, 1));
    QVERIFY(ExecuteSql(QStringLiteral("insert into distributor (did,name) values (32767,'LAST')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into movie (movid,name,hallid,did,noofshows,dtfrom,"
                                      "dtto) values (32767,'OLD',32767,32767,1,#?#,#?#)"),
                       {QDate(2020, 1, 1), QDate(2020, 1, 31)}));
    QVERIFY(ExecuteSql(QStringLiteral("insert into moviedetail (sno,movid,showid,showname,"
                                      "timefrom) values (32767,32767,1,'MORNING','10:00')")));

    qint64 hall = 0;
    QCOMPARE(SaveHall(hall, QStringLiteral("NEXT")), SaveOutcome::Saved);
    QCOMPARE(hall, 32768);
    ClassRecord cls = newClass(QStringLiteral("NEXT"), hall);
    QCOMPARE(SaveClass(cls), SaveOutcome::Saved);
    QCOMPARE(cls.classId, 32768);
    DistributorRecord dist;
    dist.name = QStringLiteral("NEXT");
    QCOMPARE(SaveDistributor(dist), SaveOutcome::Saved);
    QCOMPARE(dist.did, 32768);
    Run run;
    run.name = QStringLiteral("NEXT");
    run.hallId = hall;
    run.did = dist.did;
    run.from = QDate(2026, 1, 1);
    run.shows = {{0, QTime(10, 0)}};
    QCOMPARE(AddRun(run).outcome, RunOutcome::Saved);
    QCOMPARE(run.movid, 32768);
    QCOMPARE(valueOf(QStringLiteral("select max(sno) from moviedetail")).toLongLong(), 32768);
}

void TestMasters::colourSlot_data()
{
    QTest::addColumn<QList<int>>("taken"); // slots of the hall's classes
    QTest::addColumn<int>("expected");     // 0: refused

    QTest::newRow("first class") << QList<int>{} << 1;
    QTest::newRow("next after three") << QList<int>{1, 2, 3} << 4;
    QTest::newRow("lowest gap first") << QList<int>{2, 3} << 1;
    QTest::newRow("gap in the middle") << QList<int>{1, 3, 5} << 2;
    QTest::newRow("only the fifth left") << QList<int>{1, 2, 3, 4} << 5;
    QTest::newRow("sixth class") << QList<int>{1, 2, 3, 4, 5} << 0;
    QTest::newRow("fifth taken, third free") << QList<int>{1, 2, 4, 5} << 3;
}

void TestMasters::colourSlot()
{
    QFETCH(QList<int>, taken);
    QFETCH(int, expected);
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'A')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (2,'B')")));
    qint64 id = 1;
    for (int slot : taken)
        QVERIFY(insertClass(id++, QStringLiteral("C%1").arg(slot), 1, slot));
    // The other hall's classes take nothing from this hall.
    for (int slot = 1; slot <= ColourSlots; ++slot)
        QVERIFY(insertClass(id++, QStringLiteral("C%1").arg(slot), 2, slot));

    ClassRecord record = newClass(QStringLiteral("NEW"), 1);
    if (expected == 0) {
        QCOMPARE(SaveClass(record), SaveOutcome::HallFull);
        QCOMPARE(record.classId, 0);
        QCOMPARE(valueOf(QStringLiteral("select count(*) from class where hallid=1")).toLongLong(),
                 taken.size());
        return;
    }
    QCOMPARE(SaveClass(record), SaveOutcome::Saved);
    QCOMPARE(record.colourSlot, expected);
    const Recordset stored = OpenRecordset(
        QStringLiteral("select colorid,colorcode,charge,tax,surcharge from class where classid=?"),
        {record.classId});
    QCOMPARE(stored.value(0).toInt(), expected);
    QCOMPARE(stored.value(1).toString(),
             valueOf(QStringLiteral("select code from color where id=?"), {expected}).toString());
    QCOMPARE(stored.value(2).toDouble(), 120.0);
    QCOMPARE(stored.value(3).toDouble(), 12.0);
    QCOMPARE(stored.value(4).toDouble(), 3.0);
}

void TestMasters::slotsFreedByDeletion()
{
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'A')")));
    QList<qint64> ids;
    for (int i = 1; i <= ColourSlots; ++i) {
        ClassRecord record = newClass(QStringLiteral("C%1").arg(i), 1);
        QCOMPARE(SaveClass(record), SaveOutcome::Saved);
        QCOMPARE(record.colourSlot, i);
        ids.append(record.classId);
    }
    ClassRecord sixth = newClass(QStringLiteral("SIXTH"), 1);
    QCOMPARE(SaveClass(sixth), SaveOutcome::HallFull);

    QCOMPARE(DeleteClass(ids.at(1)), DeleteOutcome::Deleted);
    QCOMPARE(DeleteClass(ids.at(3)), DeleteOutcome::Deleted);
    QCOMPARE(SaveClass(sixth), SaveOutcome::Saved);
    QCOMPARE(sixth.colourSlot, 2);
    ClassRecord seventh = newClass(QStringLiteral("SEVENTH"), 1);
    QCOMPARE(SaveClass(seventh), SaveOutcome::Saved);
    QCOMPARE(seventh.colourSlot, 4);
    ClassRecord eighth = newClass(QStringLiteral("EIGHTH"), 1);
    QCOMPARE(SaveClass(eighth), SaveOutcome::HallFull);
}

void TestMasters::classNameUniqueWithinHall()
{
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'A')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (2,'B')")));
    ClassRecord goldA = newClass(QStringLiteral("GOLD"), 1);
    ClassRecord goldB = newClass(QStringLiteral("GOLD"), 2);
    ClassRecord silverA = newClass(QStringLiteral("SILVER"), 1);
    QCOMPARE(SaveClass(goldA), SaveOutcome::Saved);
    QCOMPARE(SaveClass(goldB), SaveOutcome::Saved); // the same name in another hall
    QCOMPARE(SaveClass(silverA), SaveOutcome::Saved);

    ClassRecord again = newClass(QStringLiteral("GOLD"), 1);
    QCOMPARE(SaveClass(again), SaveOutcome::Duplicate);
    silverA.name = QStringLiteral("GOLD");
    QCOMPARE(SaveClass(silverA), SaveOutcome::Duplicate);
    goldA.charge = 150;
    QCOMPARE(SaveClass(goldA), SaveOutcome::Saved); // its own name again
    // Moved into the hall that has a GOLD already.
    goldA.hallId = 2;
    QCOMPARE(SaveClass(goldA), SaveOutcome::Duplicate);
    QCOMPARE(valueOf(QStringLiteral("select count(*) from class where hallid=2")).toLongLong(), 1);
}

void TestMasters::classMoveKeepsItsSlot_data()
{
    QTest::addColumn<QList<int>>("targetSlots"); // slots of the classes in the target hall
    QTest::addColumn<SaveOutcome>("expected");

    QTest::newRow("empty hall") << QList<int>{} << SaveOutcome::Saved;
    QTest::newRow("other slots") << QList<int>{1, 3} << SaveOutcome::Saved;
    QTest::newRow("its slot taken") << QList<int>{2} << SaveOutcome::SlotTaken;
    QTest::newRow("full hall") << QList<int>{1, 2, 3, 4, 5} << SaveOutcome::SlotTaken;
}

void TestMasters::classMoveKeepsItsSlot()
{
    QFETCH(QList<int>, targetSlots);
    QFETCH(SaveOutcome, expected);
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'A')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (2,'B')")));
    QVERIFY(insertClass(1, QStringLiteral("FIRST"), 1, 1));
    QVERIFY(insertClass(2, QStringLiteral("MOVER"), 1, 2));
    qint64 id = 10;
    for (int slot : targetSlots)
        QVERIFY(insertClass(id++, QStringLiteral("T%1").arg(slot), 2, slot));

    ClassRecord mover = newClass(QStringLiteral("MOVER"), 2);
    mover.classId = 2;
    QCOMPARE(SaveClass(mover), expected);
    const Recordset stored =
        OpenRecordset(QStringLiteral("select hallid,colorid,colorcode from class where classid=2"));
    QCOMPARE(stored.value(0).toLongLong(), expected == SaveOutcome::Saved ? 2 : 1);
    QCOMPARE(stored.value(1).toInt(), 2);
    QCOMPARE(stored.value(2).toString(), QStringLiteral("2"));
}

void TestMasters::deleteRefusedByDependants_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("hall with a class") << "hall";
    QTest::newRow("class with a seat") << "class";
    QTest::newRow("distributor with a closed run") << "distributor";
}

void TestMasters::deleteRefusedByDependants()
{
    QFETCH(QString, kind);
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'A')")));
    QVERIFY(insertClass(1, QStringLiteral("GOLD"), 1, 1));
    QVERIFY(ExecuteSql(QStringLiteral("insert into seat (seatid,classid,hallid,row,seatno,"
                                      "position) values (1,1,1,'A',1,0)")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into distributor (did,name) values (1,'D')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into movie (movid,name,hallid,did,noofshows,dtfrom,"
                                      "dtto) values (1,'M',1,1,1,#?#,#?#)"),
                       {QDate(2020, 1, 1), QDate(2020, 1, 5)}));

    std::function<std::optional<bool>()> inUse;
    std::function<DeleteOutcome()> remove;
    QString dependants;
    QString table;
    if (kind == QLatin1String("hall")) {
        inUse = [] {
            return HallInUse(1);
        };
        remove = [] {
            return DeleteHall(1);
        };
        dependants = QStringLiteral("delete from class");
        table = QStringLiteral("hall");
    } else if (kind == QLatin1String("class")) {
        inUse = [] {
            return ClassInUse(1);
        };
        remove = [] {
            return DeleteClass(1);
        };
        dependants = QStringLiteral("delete from seat");
        table = QStringLiteral("class");
    } else {
        inUse = [] {
            return DistributorInUse(1);
        };
        remove = [] {
            return DeleteDistributor(1);
        };
        dependants = QStringLiteral("delete from movie");
        table = QStringLiteral("distributor");
    }
    QCOMPARE(inUse(), std::optional<bool>(true));
    QCOMPARE(remove(), DeleteOutcome::InUse);
    QCOMPARE(countOf(table), 1);

    QVERIFY(ExecuteSql(dependants));
    QCOMPARE(inUse(), std::optional<bool>(false));
    QCOMPARE(remove(), DeleteOutcome::Deleted);
    QCOMPARE(countOf(table), 0);
}

void TestMasters::distributorDuplicateOnlyWhenAdding()
{
    DistributorRecord acme;
    acme.name = QStringLiteral("ACME");
    QCOMPARE(SaveDistributor(acme), SaveOutcome::Saved);
    const Recordset stored = OpenRecordset(QStringLiteral(
        "select companyname,address,city,state,resno,offno,mobile,charge,email from distributor"));
    for (int field = 0; field < 9; ++field) {
        if (field == 7)
            QCOMPARE(stored.value(field).toDouble(), 0.0);
        else
            QCOMPARE(stored.value(field).toString(), QString());
    }

    DistributorRecord padded;
    padded.name = QStringLiteral("  ACME ");
    QCOMPARE(SaveDistributor(padded), SaveOutcome::Duplicate);
    DistributorRecord other;
    other.name = QStringLiteral("OTHER");
    QCOMPARE(SaveDistributor(other), SaveOutcome::Saved);
    other.name = QStringLiteral("ACME"); // an edit is not checked
    QCOMPARE(SaveDistributor(other), SaveOutcome::Saved);
    QCOMPARE(
        valueOf(QStringLiteral("select count(*) from distributor where name='ACME'")).toLongLong(),
        2);
}

QTEST_GUILESS_MAIN(TestMasters)
#include "tst_masters.moc"
