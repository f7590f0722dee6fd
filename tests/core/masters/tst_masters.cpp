/*
 * Checks the rules of the master records (halls, classes with their colour slots, distributors,
 * runs and seat plans): how ids are chosen, which names count as duplicates, and when a save or
 * delete is refused. Every test runs once per engine row; init gives each one a fresh database,
 * logged in on the server, and cleanup closes it. Fixtures are written as raw SQL through
 * ExecuteSql so that ids and slots are fixed; then the public save, delete and list functions are
 * called. Outcomes are often turned into text by the nameOf overloads, so a failed comparison
 * shows the name and, for Failed, the reason. masterTables takes a snapshot before and after a
 * refused save to show that nothing was written.
 */
#include "core/db/Dialect.h"
#include "core/db/Sql.h"
#include "core/masters/Masters.h"
#include "core/masters/Schedule.h"
#include "core/seatplan/SeatPlan.h"
#include "support/OtherCounter.h"
#include "support/RefuseWrites.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"

#include <QTest>

using namespace tiravo;
using namespace tiravo::test;

// Lets SaveOutcome be a QTest data column, as classMoveKeepsItsSlot_data uses it in its "expected"
// column.
Q_DECLARE_METATYPE(tiravo::SaveOutcome)

namespace {

QVariant valueOf(const QString& query, const QVariantList& values = {})
{
    return QueryValue(query, values);
}

// The table name is joined straight into the SQL text, so this helper is only given the fixed
// table names used below. The count comes back as qint64 so that it can be compared with numbers
// and list sizes.
qint64 countOf(const QString& table)
{
    return valueOf(QStringLiteral("select count(*) from ") + table).toLongLong();
}

// Writes a class row directly and bypasses SaveClass, so a test can pick the class id and the
// colour slot itself. The colour code is the slot written as text, the charge is 100, and the tax
// and surcharge are 0. For example, insertClass(3, "C2", 1, 2) gives hall 1 a class with slot 2
// and code "2". Returns whether the statement succeeded.
bool insertClass(qint64 id, const QString& name, qint64 hallId, int slot)
{
    return ExecuteSql(QStringLiteral("insert into class (classid,class,hallid,colorid,colorcode,"
                                     "charge,tax,surcharge) values (?,'?',?,?,'?',100,0,0)"),
                      {id, name, hallId, slot, QString::number(slot)})
        .ok();
}

// A read as std::optional, to compare with an expected value.
template <typename T> std::optional<T> read(const DbResult<T>& result)
{
    // A failed read becomes an empty optional, so it compares unequal to both optional(true) and
    // optional(false) and never passes as either one.
    return result ? std::optional<T>(*result) : std::nullopt;
}

// Turns an outcome into its name so QCOMPARE can show a readable difference. Failed carries its
// reason, so an unexpected database error is visible in the test log. A value outside the listed
// cases falls through to an empty string.
QString nameOf(const SaveResult& outcome)
{
    switch (outcome.outcome) {
    case SaveOutcome::Saved:
        return QStringLiteral("Saved");
    case SaveOutcome::Duplicate:
        return QStringLiteral("Duplicate");
    case SaveOutcome::Missing:
        return QStringLiteral("Missing");
    case SaveOutcome::HallGone:
        return QStringLiteral("HallGone");
    case SaveOutcome::HallFull:
        return QStringLiteral("HallFull");
    case SaveOutcome::SlotTaken:
        return QStringLiteral("SlotTaken");
    case SaveOutcome::HasSeats:
        return QStringLiteral("HasSeats");
    case SaveOutcome::Failed:
        return QStringLiteral("Failed: ") + outcome.error.reason;
    }
    return {};
}

// The default branch prints the number of any outcome not listed here, so an unexpected RunOutcome
// still shows up as a distinct string.
QString nameOf(const RunResult& result)
{
    switch (result.outcome) {
    case RunOutcome::Saved:
        return QStringLiteral("Saved");
    case RunOutcome::Missing:
        return QStringLiteral("Missing");
    case RunOutcome::HallGone:
        return QStringLiteral("HallGone");
    case RunOutcome::DistributorGone:
        return QStringLiteral("DistributorGone");
    case RunOutcome::Failed:
        return QStringLiteral("Failed: ") + result.error.reason;
    default:
        return QStringLiteral("RunOutcome %1").arg(int(result.outcome));
    }
}

// Same idea for seat plan saves: ClassGone and Failed are named, and any other outcome appears as
// its number.
QString nameOf(const SeatPlanSave& saved)
{
    switch (saved.outcome) {
    case PlanSaveOutcome::Saved:
        return QStringLiteral("Saved");
    case PlanSaveOutcome::ClassGone:
        return QStringLiteral("ClassGone");
    case PlanSaveOutcome::Failed:
        return QStringLiteral("Failed: ") + saved.error.reason;
    default:
        return QStringLiteral("PlanSaveOutcome %1").arg(int(saved.outcome));
    }
}

// Delete outcomes: Deleted, InUse, or Failed with its reason; anything else gives an empty string.
QString nameOf(const DeleteResult& outcome)
{
    switch (outcome.outcome) {
    case DeleteOutcome::Deleted:
        return QStringLiteral("Deleted");
    case DeleteOutcome::InUse:
        return QStringLiteral("InUse");
    case DeleteOutcome::Failed:
        return QStringLiteral("Failed: ") + outcome.error.reason;
    }
    return {};
}

// Every master table, to compare as a whole before and after a refusal.
QStringList masterTables()
{
    // The rows of all six master tables are appended in one fixed order. Each query is sorted by
    // its first column, so two snapshots are equal only when the data is the same, whatever the
    // engine's natural row order.
    QStringList out;
    for (const char* query :
         {"select hallid,hallname from hall order by 1",
          "select classid,class,hallid,colorid,charge from class order by 1",
          "select seatid,classid,hallid,row,seatno,position from seat order by 1",
          "select did,name from distributor order by 1",
          "select movid,name,hallid,did,dtfrom,dtto from movie order by 1",
          "select sno,movid,showname,timefrom from moviedetail order by 1"})
        out += TestDb::rows(QString::fromLatin1(query));
    return out;
}

// Hall 1 with class 1 (one seat) and run 1 of distributor 1; hall 2 and
// distributor 2 with nothing.
bool insertMasters()
{
    // Hall 1 holds everything: class 1 in slot 1, seat 1 and run 1 with one show. Hall 2 and
    // distributor 2 have no dependants, so tests can delete them or aim saves at them.
    const QStringList fixture = {
        "insert into hall (hallid,hallname) values (1,'A')",
        "insert into hall (hallid,hallname) values (2,'B')",
        "insert into class (classid,class,hallid,colorid,colorcode,charge,tax,surcharge) values "
        "(1,'GOLD',1,1,'1',100,0,0)",
        "insert into seat (seatid,classid,hallid,row,seatno,position) values (1,1,1,'A',1,0)",
        "insert into distributor (did,name) values (1,'D')",
        "insert into distributor (did,name) values (2,'E')",
        "insert into movie (movid,name,hallid,did,noofshows,dtfrom) values "
        "(1,'FILM',1,1,1,'2026-03-01')",
        "insert into moviedetail (sno,movid,showid,showname,timefrom) values "
        "(1,1,1,'MORNING','10:00')",
    };
    // Stops at the first statement that fails and returns false, so the caller's QVERIFY fails
    // before any test runs on a partly built fixture.
    for (const QString& statement : fixture) {
        if (!ExecuteSql(statement))
            return false;
    }
    return true;
}

// The class id is left at its default, so SaveClass treats the record as new. The charge, tax and
// surcharge are the values colourSlot reads back as 120, 12 and 3.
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
    // The engine rows added here make every test function below run once per engine.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init();
    void cleanup() { CloseDatabase(); }

    void hallNamesAreUnique();
    void listsAndChoices();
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
    void saveAgainstAVanishedParent_data();
    void saveAgainstAVanishedParent();
    void parentAndChildAtTwoCounters_data();
    void parentAndChildAtTwoCounters();
    void foreignKeysGuardTheMastersOnly();
    void hallWithRunsOrTicketsStays_data();
    void hallWithRunsOrTicketsStays();
    void updateThatChangesNoRow_data();
    void updateThatChangesNoRow();
    void firstStepsFollowTheData();

private:
    // Collects the messages the code would show. Tests check that its shown list is empty to prove
    // a save produced no message.
    ScriptedMessenger messenger_;
};

// Cleared first so that messages from the previous test are not counted against this one.
void TestMasters::init()
{
    messenger_.clear();
    QVERIFY(TestDb::openFresh());
    QVERIFY(TestDb::logInOnServer());
}

void TestMasters::firstStepsFollowTheData()
{
    // Each step is done once its table has a row, in whatever order they come.
    auto steps = [] {
        // Builds one character per step, in the order hall, classes, seat plan, distributor, run:
        // 'x' when the step is done, '-' when it is not. " done" is added when done() reports
        // true. If only a distributor exists, the text is "---x-".
        const DbResult<FirstSteps> s = LoadFirstSteps();
        if (!s)
            return QString(QStringLiteral("failed"));
        QString text;
        for (bool done : {s->hall, s->classes, s->seatPlan, s->distributor, s->run})
            text += done ? QLatin1Char('x') : QLatin1Char('-');
        return text + (s->done() ? QStringLiteral(" done") : QString());
    };
    QCOMPARE(steps(), QStringLiteral("-----"));
    // The distributor comes first on purpose: its step is marked even though the steps before it
    // in the list are not.
    QVERIFY(ExecuteSql(QStringLiteral("insert into distributor (did,name) values (1,'D')")));
    QCOMPARE(steps(), QStringLiteral("---x-"));
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'A')")));
    QVERIFY(insertClass(1, QStringLiteral("GOLD"), 1, 1));
    // A hall and a class mark both of those steps, but the seat plan step stays '-' until a seat
    // row exists.
    QCOMPARE(steps(), QStringLiteral("xx-x-"));
    QVERIFY(ExecuteSql(QStringLiteral(
        "insert into seat (seatid,classid,hallid,row,seatno,position) values (1,1,1,'A',1,0)")));
    // The run names hall 1 and distributor 1, which both exist by now, so the insert is accepted
    // and the last two steps complete.
    QVERIFY(ExecuteSql(QStringLiteral("insert into movie (movid,name,hallid,did,noofshows,dtfrom) "
                                      "values (1,'FILM',1,1,1,#?#)"),
                       {QDate(2026, 1, 1)}));
    QCOMPARE(steps(), QStringLiteral("xxxxx done"));
}

void TestMasters::hallNamesAreUnique()
{
    // The first hall saved into an empty table gets id 1 and the next gets 2, which shows that the
    // id is the current largest plus one.
    qint64 first = 0;
    QCOMPARE(SaveHall(first, QStringLiteral("SCREEN 1")), SaveOutcome::Saved);
    QCOMPARE(first, 1);
    qint64 second = 0;
    QCOMPARE(SaveHall(second, QStringLiteral("SCREEN 2")), SaveOutcome::Saved);
    QCOMPARE(second, 2);

    qint64 again = 0;
    // A refused duplicate leaves the id at 0, so the caller never receives the id of the other
    // hall that already has that name.
    QCOMPARE(SaveHall(again, QStringLiteral("SCREEN 1")), SaveOutcome::Duplicate);
    QCOMPARE(again, 0);
    // Renaming hall 2 to a name another hall uses is refused, while saving hall 2 under its own
    // current name is not a duplicate.
    QCOMPARE(SaveHall(second, QStringLiteral("SCREEN 1")), SaveOutcome::Duplicate);
    QCOMPARE(SaveHall(second, QStringLiteral("SCREEN 2")), SaveOutcome::Saved); // unchanged
    QCOMPARE(SaveHall(second, QStringLiteral("SCREEN 3")), SaveOutcome::Saved);
    QCOMPARE(valueOf(QStringLiteral("select hallname from hall where hallid=2")).toString(),
             QStringLiteral("SCREEN 3"));
    QCOMPARE(countOf(QStringLiteral("hall")), 2);
    // None of these outcomes, Duplicate included, made the code show a message.
    QVERIFY(messenger_.shown.isEmpty());
}

void TestMasters::listsAndChoices()
{
    // Ids are inserted out of name order (C has id 1, A has id 3), so the checks below can tell
    // ordering by name from ordering by id.
    const QStringList fixture = {
        "insert into hall (hallid,hallname) values (2,'B')",
        "insert into hall (hallid,hallname) values (1,'C')",
        "insert into hall (hallid,hallname) values (3,'A')",
        "insert into class (classid,class,hallid,colorid,colorcode,charge,tax,surcharge) values "
        "(5,'GOLD',1,2,'2',150,15,2.5)",
        "insert into class (classid,class,hallid,colorid,colorcode,charge,tax,surcharge) values "
        "(4,'SILVER',1,1,'1',90,9,0)",
        "insert into class (classid,class,hallid,colorid,colorcode,charge,tax,surcharge) values "
        "(6,'BOX',2,1,'1',300,30,5)",
        "insert into distributor (did,name,city,charge) values (2,'ZED','PUNE',12.5)",
        "insert into distributor (did,name) values (1,'ACME')",
    };
    for (const QString& statement : fixture)
        QVERIFY(ExecuteSql(statement));
    auto texts = [](const DbResult<Choices>& choices) {
        QStringList out;
        for (const Choice& c : *choices)
            out.append(QStringLiteral("%1:%2").arg(c.id).arg(c.name));
        return out;
    };
    // Hall choices come back by name: A (id 3) first, C (id 1) last.
    QCOMPARE(texts(HallChoices()), (QStringList{"3:A", "2:B", "1:C"}));
    // Only hall 1's classes are listed; BOX, which belongs to hall 2, is left out.
    QCOMPARE(texts(ClassChoices(1)), (QStringList{"4:SILVER", "5:GOLD"}));
    QCOMPARE(texts(DistributorChoices()), (QStringList{"1:ACME", "2:ZED"}));

    const QList<HallRecord> halls = *HallList();
    QCOMPARE(halls.size(), 3);
    // Unlike the choices, the full list puts hall 1 (named C) first, not hall A.
    QCOMPARE(halls.at(0).hallId, 1);
    QCOMPARE(halls.at(0).name, QStringLiteral("C"));
    const QList<ClassRecord> classes = *ClassList();
    QCOMPARE(classes.size(), 3);
    QCOMPARE(classes.at(0).name, QStringLiteral("BOX")); // the most expensive first
    QCOMPARE(classes.at(0).hallName, QStringLiteral("B"));
    QCOMPARE(classes.at(1).classId, 5);
    QCOMPARE(classes.at(1).hallId, 1);
    QCOMPARE(classes.at(1).surcharge, 2.5);
    QCOMPARE(classes.at(1).colourSlot, 2);
    const QList<DistributorRecord> distributors = *DistributorList();
    QCOMPARE(distributors.size(), 2);
    QCOMPARE(distributors.at(1).name, QStringLiteral("ZED"));
    QCOMPARE(distributors.at(1).city, QStringLiteral("PUNE"));
    QCOMPARE(distributors.at(1).charge, 12.5);
    // A distributor inserted without a company comes back with an empty company string.
    QCOMPARE(distributors.at(0).company, QString());
}

void TestMasters::namesAreStoredAsTyped()
{
    // The name mixes apostrophes and question marks, characters that could clash with SQL quoting
    // or parameter markers. Every save and read below must keep it exactly as typed.
    const QString name = QStringLiteral("O'NEIL'S? ROOM ?");
    qint64 hall = 0;
    QCOMPARE(SaveHall(hall, name), SaveOutcome::Saved);
    // Saving the same name again under the hall's own id is not a duplicate. The same name under a
    // new id is.
    QCOMPARE(SaveHall(hall, name), SaveOutcome::Saved);
    qint64 other = 0;
    QCOMPARE(SaveHall(other, name), SaveOutcome::Duplicate);

    ClassRecord cls = newClass(name, hall);
    QCOMPARE(SaveClass(cls), SaveOutcome::Saved);
    ClassRecord twin = newClass(name, hall);
    // A second class with the same name in the same hall is refused as a duplicate.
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
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'A')")));
    // No hall, class or distributor has id 5, so each edit finds its row missing.
    qint64 hall = 5;
    QCOMPARE(SaveHall(hall, QStringLiteral("GONE")), SaveOutcome::Missing);
    // Hall 1 exists, so the Missing outcome for the class comes from class id 5 and not from its
    // hall.
    ClassRecord cls = newClass(QStringLiteral("GOLD"), 1);
    cls.classId = 5;
    QCOMPARE(SaveClass(cls), SaveOutcome::Missing);
    DistributorRecord dist;
    dist.did = 5;
    dist.name = QStringLiteral("GONE");
    QCOMPARE(SaveDistributor(dist), SaveOutcome::Missing);
    QCOMPARE(countOf(QStringLiteral("hall")), 1);
    QCOMPARE(countOf(QStringLiteral("class")) + countOf(QStringLiteral("distributor")), 0);
}

void TestMasters::idsDoNotWrap()
{
    // Every table is given a row with id 32767. Each next id must then be 32768 and must not wrap
    // round to a small or negative value.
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
    // A single show, so the new run adds exactly one moviedetail row, and its sno is checked
    // below.
    run.shows = {{0, QTime(10, 0)}};
    QCOMPARE(AddRun(run).outcome, RunOutcome::Saved);
    QCOMPARE(run.movid, 32768);
    QCOMPARE(valueOf(QStringLiteral("select max(sno) from moviedetail")).toLongLong(), 32768);
}

void TestMasters::colourSlot_data()
{
    // Each row lists the slots already taken in hall 1; the expected value is the lowest free
    // slot. For example, with taken slots {1, 3, 5} the new class gets 2.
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
    // Class ids start at 1 and go up through both loops, so no two inserted classes share an id.
    qint64 id = 1;
    for (int slot : taken)
        QVERIFY(insertClass(id++, QStringLiteral("C%1").arg(slot), 1, slot));
    // The other hall's classes take nothing from this hall.
    for (int slot = 1; slot <= ColourSlots; ++slot)
        QVERIFY(insertClass(id++, QStringLiteral("C%1").arg(slot), 2, slot));

    ClassRecord record = newClass(QStringLiteral("NEW"), 1);
    // When every slot is taken, the class id stays 0 and hall 1 keeps exactly its original number
    // of classes.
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
    // The stored colour code must equal the code column of the color row whose id is the chosen
    // slot.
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
    // Fills every slot of hall 1 through SaveClass. The i-th class gets slot i.
    for (int i = 1; i <= ColourSlots; ++i) {
        ClassRecord record = newClass(QStringLiteral("C%1").arg(i), 1);
        QCOMPARE(SaveClass(record), SaveOutcome::Saved);
        QCOMPARE(record.colourSlot, i);
        ids.append(record.classId);
    }
    ClassRecord sixth = newClass(QStringLiteral("SIXTH"), 1);
    QCOMPARE(SaveClass(sixth), SaveOutcome::HallFull);

    // Deletes the classes holding slots 2 and 4, leaving two gaps.
    QCOMPARE(DeleteClass(ids.at(1)), DeleteOutcome::Deleted);
    QCOMPARE(DeleteClass(ids.at(3)), DeleteOutcome::Deleted);
    // The same record that was refused as HallFull is saved again. Its class id was left at 0, so
    // it is still added as new, and it takes the lower gap, 2.
    QCOMPARE(SaveClass(sixth), SaveOutcome::Saved);
    QCOMPARE(sixth.colourSlot, 2);
    ClassRecord seventh = newClass(QStringLiteral("SEVENTH"), 1);
    QCOMPARE(SaveClass(seventh), SaveOutcome::Saved);
    // The seventh class takes the remaining gap, 4, and after that the hall is full again.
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
    // GOLD in hall 2 is accepted because names only need to be unique within one hall.
    QCOMPARE(SaveClass(goldB), SaveOutcome::Saved); // the same name in another hall
    QCOMPARE(SaveClass(silverA), SaveOutcome::Saved);

    ClassRecord again = newClass(QStringLiteral("GOLD"), 1);
    QCOMPARE(SaveClass(again), SaveOutcome::Duplicate);
    silverA.name = QStringLiteral("GOLD");
    // Renaming an existing class to the name of another class in the same hall is refused.
    QCOMPARE(SaveClass(silverA), SaveOutcome::Duplicate);
    goldA.charge = 150;
    QCOMPARE(SaveClass(goldA), SaveOutcome::Saved); // its own name again
    // Moved into the hall that has a GOLD already.
    goldA.hallId = 2;
    // Moving GOLD into hall 2, which already has a GOLD, is refused, and hall 2 still holds one
    // class.
    QCOMPARE(SaveClass(goldA), SaveOutcome::Duplicate);
    QCOMPARE(valueOf(QStringLiteral("select count(*) from class where hallid=2")).toLongLong(), 1);
}

void TestMasters::classMoveKeepsItsSlot_data()
{
    QTest::addColumn<QList<int>>("targetSlots"); // slots of the classes in the target hall
    QTest::addColumn<bool>("seated");            // the class has seats in its hall's plan
    QTest::addColumn<SaveOutcome>("expected");

    // MOVER holds slot 2 in hall 1 and keeps that slot when it moves to hall 2. The move is
    // refused when slot 2 is taken in hall 2, and a full hall gives SlotTaken rather than
    // HallFull.
    QTest::newRow("empty hall") << QList<int>{} << false << SaveOutcome::Saved;
    QTest::newRow("other slots") << QList<int>{1, 3} << false << SaveOutcome::Saved;
    QTest::newRow("its slot taken") << QList<int>{2} << false << SaveOutcome::SlotTaken;
    QTest::newRow("full hall") << QList<int>{1, 2, 3, 4, 5} << false << SaveOutcome::SlotTaken;
    // Its seats would stay in the old hall, where the next class takes its slot.
    QTest::newRow("with seats") << QList<int>{} << true << SaveOutcome::HasSeats;
}

void TestMasters::classMoveKeepsItsSlot()
{
    QFETCH(QList<int>, targetSlots);
    QFETCH(bool, seated);
    QFETCH(SaveOutcome, expected);
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'A')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (2,'B')")));
    QVERIFY(insertClass(1, QStringLiteral("FIRST"), 1, 1));
    QVERIFY(insertClass(2, QStringLiteral("MOVER"), 1, 2));
    if (seated)
        QVERIFY(ExecuteSql(QStringLiteral("insert into seat (seatid,classid,hallid,row,seatno,"
                                          "position) values (1,2,1,'A',1,0)")));
    // The target hall's classes get ids from 10 upward, so they do not clash with classes 1 and 2.
    qint64 id = 10;
    for (int slot : targetSlots)
        QVERIFY(insertClass(id++, QStringLiteral("T%1").arg(slot), 2, slot));

    ClassRecord mover = newClass(QStringLiteral("MOVER"), 2);
    mover.classId = 2;
    QCOMPARE(SaveClass(mover), expected);
    const Recordset stored =
        OpenRecordset(QStringLiteral("select hallid,colorid,colorcode from class where classid=2"));
    // The hall changes only when the move is saved. The slot and colour code stay 2 and "2" in
    // every row, refused or not.
    QCOMPARE(stored.value(0).toLongLong(), expected == SaveOutcome::Saved ? 2 : 1);
    QCOMPARE(stored.value(1).toInt(), 2);
    QCOMPARE(stored.value(2).toString(), QStringLiteral("2"));
    // A seated class that is refused leaves its seat in hall 1.
    if (seated)
        QCOMPARE(valueOf(QStringLiteral("select hallid from seat")).toInt(), 1);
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
    // All three parents get a dependant: hall 1 has a class, class 1 has a seat, and distributor 1
    // has a run that ended in 2020. A closed run still counts as a dependant.
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'A')")));
    QVERIFY(insertClass(1, QStringLiteral("GOLD"), 1, 1));
    QVERIFY(ExecuteSql(QStringLiteral("insert into seat (seatid,classid,hallid,row,seatno,"
                                      "position) values (1,1,1,'A',1,0)")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into distributor (did,name) values (1,'D')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into movie (movid,name,hallid,did,noofshows,dtfrom,"
                                      "dtto) values (1,'M',1,1,1,#?#,#?#)"),
                       {QDate(2020, 1, 1), QDate(2020, 1, 5)}));

    // The lambdas let one test body check the in-use read and the delete for each of the three
    // kinds.
    std::function<DbResult<bool>()> inUse;
    std::function<DeleteResult()> remove;
    QString dependants;
    QString table;
    if (kind == QLatin1String("hall")) {
        inUse = [] {
            return HallInUse(1);
        };
        remove = [] {
            return DeleteHall(1);
        };
        // Seats are deleted before classes, because a class with seats cannot be deleted
        // (foreignKeysGuardTheMastersOnly shows this). The run is deleted too, since it also names
        // hall 1.
        dependants = QStringLiteral("delete from seat; delete from class; delete from movie");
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
    // While dependants exist, the in-use read must succeed and return true, and the delete must be
    // refused with the row kept.
    QCOMPARE(read(inUse()), std::optional<bool>(true));
    QCOMPARE(remove(), DeleteOutcome::InUse);
    QCOMPARE(countOf(table), 1);

    // The dependants text is split on "; " and run as separate statements, in the order written.
    for (const QString& statement : dependants.split(QStringLiteral("; ")))
        QVERIFY(ExecuteSql(statement));
    QCOMPARE(read(inUse()), std::optional<bool>(false));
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
    // Only the name was set. Column 7 (charge) must read back as 0.0 and the other eight as empty
    // strings.
    for (int field = 0; field < 9; ++field) {
        if (field == 7)
            QCOMPARE(stored.value(field).toDouble(), 0.0);
        else
            QCOMPARE(stored.value(field).toString(), QString());
    }

    DistributorRecord padded;
    padded.name = QStringLiteral("  ACME ");
    // A name with spaces around it is still refused as a duplicate of ACME.
    QCOMPARE(SaveDistributor(padded), SaveOutcome::Duplicate);
    DistributorRecord other;
    other.name = QStringLiteral("OTHER");
    QCOMPARE(SaveDistributor(other), SaveOutcome::Saved);
    // An edit to an existing distributor is not checked for duplicates, so two rows named ACME can
    // exist afterwards.
    other.name = QStringLiteral("ACME"); // an edit is not checked
    QCOMPARE(SaveDistributor(other), SaveOutcome::Saved);
    QCOMPARE(
        valueOf(QStringLiteral("select count(*) from distributor where name='ACME'")).toLongLong(),
        2);
}

void TestMasters::saveAgainstAVanishedParent_data()
{
    // What another counter deleted, then what this counter saves against it.
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("expected");

    // Each row first deletes a parent, as another counter would, then saves something that refers
    // to it. A "; " in the deleted text separates statements.
    const QString hall2 = QStringLiteral("delete from hall where hallid=2");
    const QString distributor2 = QStringLiteral("delete from distributor where did=2");
    QTest::newRow("new class in a deleted hall") << hall2 << "new class"
                                                 << "HallGone";
    QTest::newRow("class moved to a deleted hall") << hall2 << "move class"
                                                   << "HallGone";
    QTest::newRow("new run in a deleted hall") << hall2 << "new run"
                                               << "HallGone";
    QTest::newRow("new run of a deleted distributor") << distributor2 << "new run"
                                                      << "DistributorGone";
    QTest::newRow("run edited to a deleted distributor") << distributor2 << "edit run"
                                                         << "DistributorGone";
    QTest::newRow("seat plan of a deleted class") << "delete from seat; delete from class"
                                                  << "seat plan"
                                                  << "ClassGone";
    // The class still exists but now belongs to hall 2, so a seat plan saved for it as part of
    // hall 1 is refused.
    QTest::newRow("seat plan of a class moved to another hall")
        << "delete from seat; update class set hallid=2"
        << "seat plan"
        << "ClassGone";
}

void TestMasters::saveAgainstAVanishedParent()
{
    QFETCH(QString, deleted);
    QFETCH(QString, save);
    QFETCH(QString, expected);
    QVERIFY(insertMasters());
    for (const QString& statement : deleted.split(QStringLiteral("; ")))
        QVERIFY(ExecuteSql(statement));
    // The snapshot is taken after the deletes, so the comparison below shows that the refused save
    // wrote nothing.
    const QStringList before = masterTables();

    QString outcome;
    if (save == QLatin1String("new class")) {
        ClassRecord record = newClass(QStringLiteral("SILVER"), 2);
        outcome = nameOf(SaveClass(record));
    } else if (save == QLatin1String("move class")) {
        ClassRecord record = newClass(QStringLiteral("GOLD"), 2);
        record.classId = 1;
        outcome = nameOf(SaveClass(record));
    } else if (save == QLatin1String("new run") || save == QLatin1String("edit run")) {
        Run run;
        // Run 1 exists in the fixture, so "edit run" goes through UpdateRun; movid 0 means a new
        // run through AddRun.
        run.movid = save == QLatin1String("edit run") ? 1 : 0;
        run.name = QStringLiteral("NEW");
        run.hallId = 2;
        run.did = 2;
        run.from = QDate(2026, 4, 1);
        run.shows = {{1, QTime(13, 0)}};
        outcome = nameOf(run.movid == 0 ? AddRun(run) : UpdateRun(run));
    } else {
        // A plan with one seat, in cell 60, numbered by ArrangeSeatNo before it is saved.
        SeatCells cells;
        cells.fill(SeatPicture::Empty);
        cells[60].picture = SeatPicture::Seat;
        ArrangeSeatNo(cells, 60);
        outcome = nameOf(SaveSeatPlan(1, 1, cells));
    }
    QCOMPARE(outcome, expected);
    QCOMPARE(masterTables(), before);

    // The next hall takes the freed id and nothing with it.
    qint64 next = 0;
    QCOMPARE(SaveHall(next, QStringLiteral("NEXT")), SaveOutcome::Saved);
    // After hall 2 is deleted, the largest hall id is 1, so the next hall gets 2. It must not pick
    // up any class or run still pointing at 2. In the distributor rows hall 2 still exists, so the
    // new hall gets 3 and nothing more is checked.
    if (deleted == QLatin1String("delete from hall where hallid=2")) {
        QCOMPARE(next, 2);
        QCOMPARE(valueOf(QStringLiteral("select count(*) from class where hallid=2")).toInt(), 0);
        QCOMPARE(valueOf(QStringLiteral("select count(*) from movie where hallid=2")).toInt(), 0);
    }
}

void TestMasters::parentAndChildAtTwoCounters_data()
{
    // Another counter's transaction holds what it has done while this counter
    // acts; this counter waits where it must and then sees the other's work.
    QTest::addColumn<QStringList>("other");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expected");

    // " FOR SHARE" and " FOR UPDATE" stand for the engine's locks.
    const QString share = QStringLiteral(" FOR SHARE");
    const QString update = QStringLiteral(" FOR UPDATE");
    // The other counter holds hall 2 under a share lock and adds a class to it. The delete must
    // then see that class and report InUse.
    QTest::newRow("a hall delete waits for a class save")
        << QStringList{"select hallid from hall where hallid=2" + share,
                       "insert into class (classid,class,hallid,colorid,colorcode,charge,tax,"
                       "surcharge) values (2,'NEW',2,1,'1',1,0,0)"}
        << "delete hall 2"
        << "InUse";
    // The other counter deletes hall 2 under an update lock. The class save must then find the
    // hall gone.
    QTest::newRow("a class save waits for a hall delete")
        << QStringList{"select hallid from hall where hallid=2" + update,
                       "delete from hall where hallid=2"}
        << "class into hall 2"
        << "HallGone";
    QTest::newRow("a distributor delete waits for a run save")
        << QStringList{"select did from distributor where did=2" + share,
                       "insert into movie (movid,name,hallid,did,noofshows,dtfrom) values "
                       "(2,'NEW',1,2,1,'2026-05-01')"}
        << "delete distributor 2"
        << "InUse";
}

void TestMasters::parentAndChildAtTwoCounters()
{
    QFETCH(QStringList, other);
    QFETCH(QString, action);
    QFETCH(QString, expected);
    QVERIFY(insertMasters());

    // The placeholders become the current engine's own locking clauses, taken from SqlDialect.
    other.replaceInStrings(QStringLiteral(" FOR SHARE"), SqlDialect().forShare());
    other.replaceInStrings(QStringLiteral(" FOR UPDATE"), SqlDialect().forUpdate());
    OtherCounter counter(other);
    counter.startAndHold();
    QString outcome;
    if (action == QLatin1String("delete hall 2")) {
        outcome = nameOf(DeleteHall(2));
    } else if (action == QLatin1String("delete distributor 2")) {
        outcome = nameOf(DeleteDistributor(2));
    } else {
        ClassRecord record = newClass(QStringLiteral("SILVER"), 2);
        outcome = nameOf(SaveClass(record));
    }
    // The other counter's statements must all have succeeded; otherwise the outcome checked below
    // would mean nothing.
    QVERIFY2(counter.error().isEmpty(), qPrintable(counter.error()));
    QCOMPARE(outcome, expected);
    // No row points to a parent that is gone.
    QCOMPARE(valueOf(QStringLiteral("select count(*) from class c where not exists (select 1 "
                                    "from hall h where h.hallid=c.hallid)"))
                 .toInt(),
             0);
    QCOMPARE(valueOf(QStringLiteral("select count(*) from movie m where not exists (select 1 "
                                    "from distributor d where d.did=m.did)"))
                 .toInt(),
             0);
}

void TestMasters::foreignKeysGuardTheMastersOnly()
{
    // A second guard on new databases: the master relations are keys. The
    // tickets and the telephone program's tables stay writable as they are.
    QVERIFY(insertMasters());
    // Each statement comes with whether the database accepts it. The master statements name
    // missing parents, delete a class that has a seat, or reuse a slot in hall 1, and are refused.
    // The booking and caller statements name missing ids and are still accepted.
    const QList<std::pair<const char*, bool>> statements = {
        {"insert into class (classid,class,hallid,colorid,colorcode,charge,tax,surcharge) "
         "values (9,'X',9,1,'1',1,0,0)",
         false},
        {"insert into seat (seatid,classid,hallid,row,seatno,position) values (9,1,2,'A',1,0)",
         false},
        {"insert into movie (movid,name,hallid,did,noofshows,dtfrom) values "
         "(9,'X',1,9,1,'2026-01-01')",
         false},
        {"insert into moviedetail (sno,movid,showid,showname,timefrom) values "
         "(9,9,1,'MORNING','10:00')",
         false},
        {"delete from class where classid=1", false},
        // Two classes of a hall never share a colour slot.
        {"insert into class (classid,class,hallid,colorid,colorcode,charge,tax,surcharge) "
         "values (9,'X',1,1,'1',1,0,0)",
         false},
        {"insert into bookinghdr (ticketno,showdt,hallid,classid,movid,status) values "
         "(1,'2026-01-01',9,9,9,'ONLINE')",
         true},
        {"insert into bookingdtl (sno,ticketno,row,seatno) values (1,9,'A',1)", true},
        {"insert into telebookhdr (ticketno,hallid,showdt,classid,movid,status) values "
         "(1,9,'2026-01-01',9,9,'RESERVE')",
         true},
        {"insert into telebookdtl (ticketno,row,seatno) values (9,'A',1)", true},
        {"insert into callerinfo (ticketid,name) values (9,'X')", true},
    };
    // Each statement runs in its own transaction. Only accepted statements are committed; a
    // refused one's transaction is left uncommitted when it goes out of scope.
    for (const auto& [statement, allowed] : statements) {
        Transaction transaction;
        QVERIFY(transaction.ok());
        QVERIFY2(ExecuteSql(QString::fromLatin1(statement)).ok() == allowed, statement);
        if (allowed)
            QVERIFY(transaction.commit());
    }
}

void TestMasters::hallWithRunsOrTicketsStays_data()
{
    // Hall 2 has no class; one row of another kind names it.
    QTest::addColumn<QString>("row");
    // Hall 2 has no class. Each row names it in a different table: open and closed runs, counter
    // tickets in any status, and telephone bookings.
    QTest::newRow("an open run") << "insert into movie (movid,name,hallid,did,noofshows,dtfrom) "
                                    "values (2,'R',2,1,1,'2026-01-01')";
    QTest::newRow("a closed run") << "insert into movie (movid,name,hallid,did,noofshows,dtfrom,"
                                     "dtto) values (2,'R',2,1,1,'2020-01-01','2020-01-31')";
    QTest::newRow("a counter ticket") << "insert into bookinghdr (ticketno,showdt,hallid,status) "
                                         "values (1,'2020-01-01',2,'ONLINE')";
    QTest::newRow("a cancelled ticket") << "insert into bookinghdr (ticketno,showdt,hallid,status)"
                                           " values (1,'2020-01-01',2,'CANCEL')";
    QTest::newRow("a telephone booking") << "insert into telebookhdr (ticketno,hallid,showdt,"
                                            "status) values (1,2,'2020-01-01','RESERVE')";
}

void TestMasters::hallWithRunsOrTicketsStays()
{
    // The next hall would take the freed id and with it the runs and tickets.
    QFETCH(QString, row);
    QVERIFY(insertMasters());
    QVERIFY(ExecuteSql(row));
    // Any one of these rows is enough to make hall 2 in use and to refuse its delete, and the hall
    // row stays.
    QCOMPARE(read(HallInUse(2)), std::optional<bool>(true));
    QCOMPARE(DeleteHall(2), DeleteOutcome::InUse);
    QCOMPARE(valueOf(QStringLiteral("select count(*) from hall where hallid=2")).toInt(), 1);
    // Hall 1 is in use because of the fixture's class, seat and run.
    QCOMPARE(read(HallInUse(1)), std::optional<bool>(true)); // classes, seats and a run
    QCOMPARE(DeleteHall(1), DeleteOutcome::InUse);
}

void TestMasters::updateThatChangesNoRow_data()
{
    QTest::addColumn<QString>("table");
    // One row per master table whose update is made to change nothing.
    for (const char* table : {"hall", "class", "distributor", "movie"})
        QTest::newRow(table) << QString::fromLatin1(table);
}

void TestMasters::updateThatChangesNoRow()
{
    // The record was there when the save looked, and gone when it wrote.
    QFETCH(QString, table);
    QVERIFY(insertMasters());
    // From here on, an update on this table changes no row. A save that found its record must then
    // report Missing and not Saved.
    QVERIFY(IgnoreWrites(table, QStringLiteral("update")));
    const QStringList before = masterTables();

    QString outcome;
    if (table == QLatin1String("hall")) {
        qint64 id = 1;
        outcome = nameOf(SaveHall(id, QStringLiteral("RENAMED")));
    } else if (table == QLatin1String("class")) {
        ClassRecord record = newClass(QStringLiteral("RENAMED"), 1);
        record.classId = 1;
        outcome = nameOf(SaveClass(record));
    } else if (table == QLatin1String("distributor")) {
        DistributorRecord record;
        record.did = 1;
        record.name = QStringLiteral("RENAMED");
        outcome = nameOf(SaveDistributor(record));
    } else {
        Run run;
        run.movid = 1;
        run.name = QStringLiteral("RENAMED");
        run.hallId = 1;
        run.did = 1;
        run.from = QDate(2026, 3, 1);
        // The run is changed only in name; its hall, distributor, date and show match the
        // fixture's run 1.
        run.shows = {{0, QTime(10, 0)}};
        outcome = nameOf(UpdateRun(run));
    }
    QCOMPARE(outcome, QStringLiteral("Missing"));
    // Nothing was written, even though each save found its record when it first looked.
    QCOMPARE(masterTables(), before);
}

// Gives the test its own main, which runs it under a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(TestMasters)
#include "tst_masters.moc"
