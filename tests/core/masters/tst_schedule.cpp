/*
 * Tests the scheduling of film runs in halls, where a run has up to five numbered show slots.
 * TestShowRules checks ThreeHourClash on its own, with no database. TestSchedule opens a fresh
 * database before each test, seeds two halls and two distributors, and logs in. Each test then
 * calls AddRun, UpdateRun, DeleteRun or RunHasBookings and checks the movie, moviedetail and
 * booking tables with plain SQL. The helpers in the anonymous namespace turn slot text such as
 * "10:00 - 13:00" into the Run values those calls take, and read stored rows back as comparable
 * strings.
 */
#include "core/db/Sql.h"
#include "core/masters/Schedule.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"

#include <QTest>

using namespace tiravo;
using namespace tiravo::test;

// Lets RunOutcome serve as a QTest data column and a QFETCH type in addRun.
Q_DECLARE_METATYPE(tiravo::RunOutcome)

namespace {

// "10:00 - 13:00 - -": the time of each slot in slot order, "-" for a slot
// that is not a show.
QList<ShowTime> showsOf(const QString& text)
{
    // Example: "- 13:00 16:00" gives {1, 13:00} and {2, 16:00}, so each show keeps its slot number
    // even when earlier slots are empty.
    QList<ShowTime> shows;
    // Repeated spaces produce no empty parts, so they never shift the slot numbers.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int slot = 0; slot < parts.size(); ++slot) {
        if (parts.at(slot) != QLatin1String("-"))
            shows.append({slot, QTime::fromString(parts.at(slot), QStringLiteral("H:mm"))});
    }
    return shows;
}

// Returns the first column of the first row, which is how the single-value checks below read dtto,
// dtfrom and counts.
QVariant valueOf(const QString& query, const QVariantList& values = {})
{
    return QueryValue(query, values);
}

qint64 countOf(const QString& query, const QVariantList& values = {})
{
    // A null result, such as max(sno) over an empty table, converts to 0.
    return valueOf(query, values).toLongLong();
}

// The show rows of a run as "SHOWNAME@H:MM" texts in slot order, each with its showid checked.
QStringList storedShows(qint64 movid)
{
    QStringList out;
    const DbResult<QList<RunShow>> shows = RunShows(movid);
    // On a read error the list holds only the error reason, so the QCOMPARE that uses it fails and
    // prints why.
    if (!shows)
        return {shows.error().reason};
    for (const RunShow& show : *shows) {
        // Each show's stored showid must match the id of the show name stored with it.
        if (ShowIdOf(show.showName) != show.showId)
            return {QStringLiteral("wrong show id for ") + show.showName};
        out.append(show.showName + QLatin1Char('@') + show.timeFrom);
    }
    return out;
}

Run runOf(const QString& name, qint64 hallId, const QDate& from, const QString& shows)
{
    Run run;
    run.name = name;
    run.hallId = hallId;
    // Distributor 1 is one of the rows init inserts, so runs built here meet any distributor
    // reference.
    run.did = 1;
    run.from = from;
    run.shows = showsOf(shows);
    return run;
}

QDate march(int day)
{
    // Every test date falls in one month, so the day numbers in the data rows can be compared
    // directly.
    return QDate(2026, 3, day);
}

} // namespace

// The rules that need no database, tested once.
class TestShowRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the show text and the expected clashing slot pair, or -1 and -1 when the
    // slots are accepted.
    void threeHourRule_data();
    void threeHourRule();
};

class TestSchedule : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init();
    void cleanup() { CloseDatabase(); }

    void fiveShowsWritten();
    void addRun_data();
    void addRun();
    void editRun_data();
    void editRun();
    void closingARunWithTickets_data();
    void closingARunWithTickets();
    void editClashesWithAnotherRun();
    void editOfADeletedRun();
    void deleteTakesTheShows();
    void failureWritesNothing_data();
    void failureWritesNothing();

private:
    ScriptedMessenger messenger_;
};

void TestShowRules::threeHourRule_data()
{
    QTest::addColumn<QString>("shows");
    QTest::addColumn<int>("first"); // -1: accepted
    QTest::addColumn<int>("second");

    // Shows exactly three hours apart pass, so three hours is allowed and only less is refused.
    QTest::newRow("five shows three hours apart") << "10:00 13:00 16:00 19:00 22:00" << -1 << -1;
    QTest::newRow("two and a half hours") << "10:00 12:30" << 0 << 1;
    // These four rows expect only the hour values to count. 10:45 and 13:00 pass because 13 − 10 =
    // 3, and so do 10:59 and 13:00. 10:00 and 12:59 fail because 12 − 10 = 2.
    QTest::newRow("hour values three apart") << "10:45 13:00" << -1 << -1;
    QTest::newRow("one minute short of three hour values") << "10:00 12:59" << 0 << 1;
    QTest::newRow("10:59 and 13:00") << "10:59 13:00" << -1 << -1;
    QTest::newRow("morning and noon an hour apart") << "10:00 11:00 - - -" << 0 << 1;
    // Slots 0 and 2 (10 and 11) clash, and so do slots 1 and 4 (16 and 17). The lower pair in slot
    // order is the one expected.
    QTest::newRow("first pair in slot order") << "10:00 16:00 11:00 - 17:00" << 0 << 2;
    QTest::newRow("later shows clash") << "9:00 13:00 16:00 18:00 -" << 2 << 3;
    QTest::newRow("unchecked slots between") << "10:00 - - - 12:00" << 0 << 4;
    QTest::newRow("same time") << "- 14:00 14:00" << 1 << 2;
    // A later slot may hold an earlier time, and the gap still counts: 13 and 11 clash.
    QTest::newRow("earlier time in a later slot") << "13:00 11:30" << 0 << 1;
    // The hours 0 and 23 are 23 apart, so no wrap-around gap of 1.5 hours across midnight is
    // expected.
    QTest::newRow("night and morning across midnight") << "0:30 - - - 23:00" << -1 << -1;
    QTest::newRow("one show") << "- - 15:00" << -1 << -1;
    QTest::newRow("no show") << "- - - - -" << -1 << -1;
}

void TestShowRules::threeHourRule()
{
    QFETCH(QString, shows);
    QFETCH(int, first);
    QFETCH(int, second);
    // The result is empty when there is no clash, and otherwise holds the slot numbers of the
    // clashing pair.
    const auto clash = ThreeHourClash(showsOf(shows));
    if (first < 0) {
        QVERIFY(!clash);
        return;
    }
    QVERIFY(clash);
    QCOMPARE(clash->first, first);
    QCOMPARE(clash->second, second);
}

void TestSchedule::init()
{
    // Clears what an earlier test's calls left, so failureWritesNothing sees only its own
    // messages.
    messenger_.clear();
    // Every test starts on an empty database, so the first run added gets movid 1 and the first
    // show rows get sno 1 and 2.
    QVERIFY(TestDb::openFresh());
    // Hall 2 and distributor 2 exist so that tests can move a run to another hall or distributor.
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'SCREEN 1')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (2,'SCREEN 2')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into distributor (did,name) values (1,'D')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into distributor (did,name) values (2,'E')")));
    QVERIFY(TestDb::logInOnServer());
}

void TestSchedule::fiveShowsWritten()
{
    Run run =
        runOf(QStringLiteral("FILM"), 1, march(1), QStringLiteral("10:00 13:00 16:00 19:00 22:00"));
    const RunResult result = AddRun(run);
    QCOMPARE(result.outcome, RunOutcome::Saved);
    // AddRun writes the new id back into the Run it was given.
    QCOMPARE(run.movid, 1);
    QCOMPARE(result.closedRun, 0);
    // The show names follow slot order: slot 0 is MORNING and slot 4 is NIGHT.
    QCOMPARE(storedShows(1), (QStringList{"MORNING@10:00", "NOON@13:00", "MATINEE@16:00",
                                          "EVENING@19:00", "NIGHT@22:00"}));
    const Recordset stored =
        OpenRecordset(QStringLiteral("select name,hallid,did,noofshows,dtfrom,dtto from movie"));
    QCOMPARE(stored.value(0).toString(), QStringLiteral("FILM"));
    QCOMPARE(stored.value(3).toInt(), 5);
    QCOMPARE(stored.value(4).toDate(), march(1));
    // A new run has a null dtto, so it stays open until a later run in its hall closes it.
    QVERIFY(stored.value(5).isNull());
    // Each of the five shows must get its own sno.
    QCOMPARE(countOf(QStringLiteral("select count(distinct sno) from moviedetail")), 5);
}

// Global data rows from TestDb::addEngineRows are combined with these rows, so each row runs once
// per global row.
void TestSchedule::addRun_data()
{
    // One run A is in the database; a new run B is added.
    QTest::addColumn<int>("aHall");
    QTest::addColumn<QDate>("aFrom");
    QTest::addColumn<QDate>("aTo"); // invalid: open
    QTest::addColumn<QString>("aShows");
    QTest::addColumn<int>("bHall");
    QTest::addColumn<QDate>("bFrom");
    QTest::addColumn<QString>("bShows");
    QTest::addColumn<RunOutcome>("outcome");
    QTest::addColumn<int>("clashSlot");
    QTest::addColumn<QDate>("aToAfter"); // A's end afterwards; invalid: open

    const QDate open;
    // In rows that use this text for both runs, A and B share slot 0. That matters only when their
    // dates meet.
    const QString morning = QStringLiteral("10:00 - - - -");
    QTest::newRow("a week after the open run closes it")
        << 1 << march(1) << open << morning << 1 << march(8) << morning << RunOutcome::Saved << -1
        << march(7);
    // A starts on the 10th and ends on the 9th, so it is closed before any of its days, and B
    // takes the hall.
    QTest::newRow("same day, other shows: saved, old run closed before its start")
        << 1 << march(10) << open << "10:00 - - - 22:00" << 1 << march(10) << "- 13:00 16:00"
        << RunOutcome::Saved << -1 << march(9);
    // Slot 4 is in both runs on the same start day, so the save is refused with clashSlot 4 and A
    // stays open.
    QTest::newRow("same day, a show of the open run")
        << 1 << march(10) << open << "10:00 - - - 22:00" << 1 << march(10)
        << "- 13:00 16:00 - 22:00" << RunOutcome::ShowClash << 4 << open;
    QTest::newRow("inside a closed run") << 1 << march(1) << march(20) << morning << 1 << march(10)
                                         << morning << RunOutcome::DateTaken << -1 << march(20);
    QTest::newRow("first day of a closed run")
        << 1 << march(1) << march(20) << morning << 1 << march(1) << morning
        << RunOutcome::DateTaken << -1 << march(20);
    QTest::newRow("last day of a closed run")
        << 1 << march(1) << march(20) << morning << 1 << march(20) << morning
        << RunOutcome::DateTaken << -1 << march(20);
    QTest::newRow("the day after a closed run")
        << 1 << march(1) << march(20) << morning << 1 << march(21) << morning << RunOutcome::Saved
        << -1 << march(20);
    // B starts before the open A, so nothing is closed and both runs stay open.
    QTest::newRow("before the open run: two open runs")
        << 1 << march(10) << open << morning << 1 << march(5) << morning << RunOutcome::Saved << -1
        << open;
    QTest::newRow("another hall's open run") << 2 << march(1) << open << morning << 1 << march(1)
                                             << morning << RunOutcome::Saved << -1 << open;
    QTest::newRow("a closed run of another hall")
        << 2 << march(1) << march(20) << morning << 1 << march(10) << morning << RunOutcome::Saved
        << -1 << march(20);
}

void TestSchedule::addRun()
{
    QFETCH(int, aHall);
    QFETCH(QDate, aFrom);
    QFETCH(QDate, aTo);
    QFETCH(QString, aShows);
    QFETCH(int, bHall);
    QFETCH(QDate, bFrom);
    QFETCH(QString, bShows);
    QFETCH(RunOutcome, outcome);
    QFETCH(int, clashSlot);
    QFETCH(QDate, aToAfter);

    // The apostrophe and question mark in the name must survive the insert, because the name is
    // read back as takenBy in the DateTaken rows.
    Run a = runOf(QStringLiteral("A'S FILM?"), aHall, aFrom, aShows);
    QCOMPARE(AddRun(a).outcome, RunOutcome::Saved);
    // AddRun always leaves a run open, so the closed rows set A's end afterwards. Only one movie
    // row exists at this point, so the update without a where clause sets A's end only.
    if (aTo.isValid())
        QVERIFY(ExecuteSql(QStringLiteral("update movie set dtto=#?#"), {aTo}));
    // This snapshot is checked again after B, so adding B must never rewrite A's shows, whatever
    // the outcome.
    const QStringList aStored = storedShows(a.movid);

    Run b = runOf(QStringLiteral("B"), bHall, bFrom, bShows);
    const RunResult result = AddRun(b);
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.clashSlot, clashSlot);
    QCOMPARE(valueOf(QStringLiteral("select dtto from movie where movid=?"), {a.movid}).toDate(),
             aToAfter);
    QCOMPARE(storedShows(a.movid), aStored);

    if (outcome == RunOutcome::Saved) {
        QCOMPARE(b.movid, a.movid + 1);
        // closedRun names A only when A was open and then got an end. Example: in the first row
        // aTo is invalid and aToAfter is the 7th, so closedRun equals a.movid. In the "day after"
        // row A was already closed, so closedRun is 0.
        QCOMPARE(result.closedRun, aToAfter.isValid() && !aTo.isValid() ? a.movid : 0);
        QCOMPARE(storedShows(b.movid).size(), showsOf(bShows).size());
        QVERIFY(
            valueOf(QStringLiteral("select dtto from movie where movid=?"), {b.movid}).isNull());
        return;
    }
    // On refusal B keeps movid 0 and nothing of B is written: one movie row and only A's show rows
    // remain.
    QCOMPARE(b.movid, 0);
    QCOMPARE(countOf(QStringLiteral("select count(*) from movie")), 1);
    QCOMPARE(countOf(QStringLiteral("select count(*) from moviedetail")), aStored.size());
    if (outcome == RunOutcome::DateTaken) {
        QCOMPARE(result.takenBy, QStringLiteral("A'S FILM?"));
        QCOMPARE(result.takenUntil, aTo);
    }
}

void TestSchedule::editRun_data()
{
    QTest::addColumn<bool>("booked");
    QTest::addColumn<bool>("sameSchedule"); // only the name and the distributor change
    QTest::newRow("without tickets") << false << false;
    QTest::newRow("with tickets") << true << false;
    QTest::newRow("with tickets, name and distributor only") << true << true;
}

void TestSchedule::editRun()
{
    QFETCH(bool, booked);
    QFETCH(bool, sameSchedule);
    // Its two shows are the first show rows written, which is why oldSnos below is {1, 2}.
    Run run = runOf(QStringLiteral("OLD"), 1, march(1), QStringLiteral("10:00 13:00 - - -"));
    QCOMPARE(AddRun(run).outcome, RunOutcome::Saved);
    // A second run in hall 2 whose shows must stay as they are whatever happens to the edited run.
    Run other = runOf(QStringLiteral("OTHER"), 2, march(1), QStringLiteral("9:00"));
    QCOMPARE(AddRun(other).outcome, RunOutcome::Saved);
    // The ticket is cancelled, yet the booked rows still expect the schedule to be kept. Any
    // bookinghdr row for the run counts here.
    if (booked) {
        QVERIFY(ExecuteSql(QStringLiteral("insert into bookinghdr (ticketno,showdt,hallid,movid,"
                                          "status) values (1,#?#,1,?,'CANCEL')"),
                           {march(2), run.movid}));
    }
    // New show rows written by the edit must get an sno above this value.
    const qint64 lastSno = countOf(QStringLiteral("select max(sno) from moviedetail"));
    const QList<qint64> oldSnos{1, 2};

    Run edited =
        sameSchedule
            ? runOf(QStringLiteral("NEW"), 1, march(1), QStringLiteral("10:00 13:00"))
            : runOf(QStringLiteral("NEW"), 2, march(5), QStringLiteral("- - 15:00 19:30 -"));
    edited.movid = run.movid;
    edited.did = 2;
    const RunResult result = UpdateRun(edited);
    QCOMPARE(result.outcome, RunOutcome::Saved);
    // The screen says when what was asked for is not what is stored.
    QCOMPARE(result.scheduleKept, booked && !sameSchedule);

    const Recordset stored = OpenRecordset(
        QStringLiteral("select name,did,hallid,dtfrom,noofshows from movie where movid=?"),
        {run.movid});
    QCOMPARE(stored.value(0).toString(), QStringLiteral("NEW"));
    QCOMPARE(stored.value(1).toInt(), 2);
    QCOMPARE(stored.value(4).toInt(), 2); // the number written when the run was added
    const QList<RunShow> snos = RunShows(run.movid).value_or(QList<RunShow>());
    QCOMPARE(snos.size(), 2);
    // With tickets, only the name and distributor change. The hall, start date, show times and the
    // show rows themselves, down to their sno values, stay.
    if (booked) {
        QCOMPARE(stored.value(2).toInt(), 1);
        QCOMPARE(stored.value(3).toDate(), march(1));
        QCOMPARE(storedShows(run.movid), (QStringList{"MORNING@10:00", "NOON@13:00"}));
        QCOMPARE(snos.at(0).sno, oldSnos.at(0));
        QCOMPARE(snos.at(1).sno, oldSnos.at(1));
    } else if (!sameSchedule) {
        QCOMPARE(stored.value(2).toInt(), 2);
        QCOMPARE(stored.value(3).toDate(), march(5));
        QCOMPARE(storedShows(run.movid), (QStringList{"MATINEE@15:00", "EVENING@19:30"}));
        QVERIFY(snos.at(0).sno > lastSno);
        QVERIFY(snos.at(1).sno > lastSno);
    }
    QCOMPARE(storedShows(other.movid), (QStringList{"MORNING@9:00"}));
}

void TestSchedule::closingARunWithTickets_data()
{
    // Run A is open from 1 March in hall 1; a new run starts on 10 March.
    QTest::addColumn<QString>("kind"); // "counter" or "telephone"
    QTest::addColumn<QString>("status");
    QTest::addColumn<QList<int>>("days"); // March days of A's tickets
    // The expected lastDay is the latest March day of a live ticket on or after the new start. For
    // days {2, 14, 11} that is 14, and day 2 is ignored.
    QTest::addColumn<int>("lastDay");     // 0: saved, A closed on the 9th

    QTest::newRow("a ticket on the new start day") << "counter"
                                                   << "ONLINE" << QList<int>{10} << 10;
    QTest::newRow("the last day with tickets is named") << "counter"
                                                        << "ONLINE" << QList<int>{2, 14, 11} << 14;
    QTest::newRow("tickets before the new start") << "counter"
                                                  << "ONLINE" << QList<int>{5, 9} << 0;
    // Cancelled tickets do not block the closing, in both the counter and the telephone table.
    QTest::newRow("cancelled tickets") << "counter"
                                       << "CANCEL" << QList<int>{12} << 0;
    QTest::newRow("a telephone reservation") << "telephone"
                                             << "RESERVE" << QList<int>{20} << 20;
    QTest::newRow("a cancelled telephone reservation") << "telephone"
                                                       << "CANCEL" << QList<int>{20} << 0;
}

void TestSchedule::closingARunWithTickets()
{
    // Closing A would leave its tickets from the new start on without a run.
    QFETCH(QString, kind);
    QFETCH(QString, status);
    QFETCH(QList<int>, days);
    QFETCH(int, lastDay);
    Run a = runOf(QStringLiteral("FIRST"), 1, march(1), QStringLiteral("10:00"));
    QCOMPARE(AddRun(a).outcome, RunOutcome::Saved);
    int ticket = 0;
    // One ticket row is written per day, numbered from 1, in the table chosen by kind.
    for (int day : days) {
        QVERIFY(ExecuteSql(kind == QLatin1String("counter")
                               ? QStringLiteral("insert into bookinghdr (ticketno,showdt,hallid,"
                                                "movid,status) values (?,#?#,1,?,'?')")
                               : QStringLiteral("insert into telebookhdr (ticketno,showdt,hallid,"
                                                "movid,status) values (?,#?#,1,?,'?')"),
                           {++ticket, march(day), a.movid, status}));
    }

    Run b = runOf(QStringLiteral("SECOND"), 1, march(10), QStringLiteral("- - - 19:00"));
    const RunResult result = AddRun(b);
    const QVariant aEnd =
        valueOf(QStringLiteral("select dtto from movie where movid=?"), {a.movid});
    // With no blocking ticket, A is closed the day before B's start.
    if (lastDay == 0) {
        QCOMPARE(result.outcome, RunOutcome::Saved);
        QCOMPARE(aEnd.toDate(), march(9));
        return;
    }
    QCOMPARE(result.outcome, RunOutcome::TicketsAfter);
    QCOMPARE(result.takenBy, QStringLiteral("FIRST"));
    QCOMPARE(result.takenUntil, march(lastDay));
    // On TicketsAfter the closing is refused: A stays open and B is not inserted.
    QVERIFY(aEnd.isNull());
    QCOMPARE(countOf(QStringLiteral("select count(*) from movie")), 1);
}

void TestSchedule::editClashesWithAnotherRun()
{
    Run a = runOf(QStringLiteral("A"), 1, march(10), QStringLiteral("10:00 - - - -"));
    Run b = runOf(QStringLiteral("B"), 1, march(1), QStringLiteral("- 13:00 - - 22:00"));
    QCOMPARE(AddRun(b).outcome, RunOutcome::Saved);
    // Adding A closes B, and the update then reopens B so that both runs are open in hall 1.
    QCOMPARE(AddRun(a).outcome, RunOutcome::Saved); // closes B on the 9th
    QVERIFY(ExecuteSql(QStringLiteral("update movie set dtto=null where movid=?"), {b.movid}));

    // A run's own shows never clash with themselves.
    a.name = QStringLiteral("A2");
    QCOMPARE(UpdateRun(a).outcome, RunOutcome::Saved);

    // B moved onto A's first day with A's morning show.
    Run moved = runOf(QStringLiteral("B"), 1, march(10), QStringLiteral("11:00 - - - 22:00"));
    moved.movid = b.movid;
    const RunResult result = UpdateRun(moved);
    QCOMPARE(result.outcome, RunOutcome::ShowClash);
    QCOMPARE(result.clashSlot, 0);
    // The refused edit leaves B's start date and show rows unchanged.
    QCOMPARE(valueOf(QStringLiteral("select dtfrom from movie where movid=?"), {b.movid}).toDate(),
             march(1));
    QCOMPARE(storedShows(b.movid), (QStringList{"NOON@13:00", "NIGHT@22:00"}));

    // Slots 1 and 4 are free in A, so the same move is saved.
    moved.shows = showsOf(QStringLiteral("- 13:00 - - 22:00"));
    QCOMPARE(UpdateRun(moved).outcome, RunOutcome::Saved);
}

void TestSchedule::editOfADeletedRun()
{
    Run run = runOf(QStringLiteral("GONE"), 1, march(1), QStringLiteral("10:00"));
    // No movie row has id 7 in the fresh database.
    run.movid = 7;
    // UpdateRun must not insert the run when the id is not found.
    QCOMPARE(UpdateRun(run).outcome, RunOutcome::Missing);
    QCOMPARE(countOf(QStringLiteral("select count(*) from movie")), 0);
    QCOMPARE(countOf(QStringLiteral("select count(*) from moviedetail")), 0);
}

void TestSchedule::deleteTakesTheShows()
{
    Run first = runOf(QStringLiteral("FIRST"), 1, march(1), QStringLiteral("10:00 13:00"));
    Run second = runOf(QStringLiteral("SECOND"), 2, march(1), QStringLiteral("10:00 13:00 16:00"));
    QCOMPARE(AddRun(first).outcome, RunOutcome::Saved);
    QCOMPARE(AddRun(second).outcome, RunOutcome::Saved);
    QVERIFY(ExecuteSql(QStringLiteral("insert into bookinghdr (ticketno,showdt,hallid,movid,"
                                      "status) values (1,#?#,1,?,'ONLINE')"),
                       {march(1), first.movid}));

    // RunHasBookings returns a result that is dereferenced for its value, here true because of the
    // inserted ticket.
    QCOMPARE(*RunHasBookings(first.movid), true);
    // A run with tickets is not deleted, and its show rows stay too.
    QCOMPARE(DeleteRun(first.movid), DeleteOutcome::InUse);
    QCOMPARE(storedShows(first.movid).size(), 2);

    QCOMPARE(*RunHasBookings(second.movid), false);
    QCOMPARE(DeleteRun(second.movid), DeleteOutcome::Deleted);
    // Deleting removes the movie row and its moviedetail rows together.
    QCOMPARE(countOf(QStringLiteral("select count(*) from movie where movid=?"), {second.movid}),
             0);
    QCOMPARE(
        countOf(QStringLiteral("select count(*) from moviedetail where movid=?"), {second.movid}),
        0);

    // The next run takes the freed id, and only its own shows.
    Run next = runOf(QStringLiteral("NEXT"), 2, march(2), QStringLiteral("- - - 19:00"));
    QCOMPARE(AddRun(next).outcome, RunOutcome::Saved);
    // The new run gets the deleted run's id, and storedShows shows only its own EVENING show, so
    // none of the deleted show rows remain under that id.
    QCOMPARE(next.movid, second.movid);
    QCOMPARE(storedShows(next.movid), QStringList{"EVENING@19:00"});
}

void TestSchedule::failureWritesNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("movie insert fails") << "movie";
    QTest::newRow("show insert fails") << "moviedetail";
}

void TestSchedule::failureWritesNothing()
{
    QFETCH(QString, table);
    // OPEN is added before the trigger exists, so its rows are written normally.
    Run open = runOf(QStringLiteral("OPEN"), 1, march(1), QStringLiteral("10:00"));
    QCOMPARE(AddRun(open).outcome, RunOutcome::Saved);

    // Postgres needs a trigger function. The other branch uses the RAISE(ABORT) form of SQLite
    // triggers. Both reject every insert on the chosen table with the message 'refused'.
    if (IsPostgres()) {
        QVERIFY(
            ExecuteSql(QStringLiteral("create function refuse() returns trigger language "
                                      "plpgsql as $$ begin raise exception 'refused'; end $$")));
        QVERIFY(ExecuteSql(QStringLiteral("create trigger refuse before insert on %1 for each row "
                                          "execute function refuse()")
                               .arg(table)));
    } else {
        QVERIFY(ExecuteSql(QStringLiteral("create trigger refuse before insert on %1 begin select "
                                          "raise(abort, 'refused'); end")
                               .arg(table)));
    }

    // Starting on the 8th would close OPEN, so the rollback must also undo that update.
    Run next = runOf(QStringLiteral("NEXT"), 1, march(8), QStringLiteral("10:00 13:00"));
    const RunResult added = AddRun(next);
    QCOMPARE(added.outcome, RunOutcome::Failed);
    // Returned for the screen, never shown from inside the transaction.
    QVERIFY(messenger_.shown.isEmpty());
    // The trigger's message reaches the caller inside error.reason.
    QVERIFY(added.error.reason.contains(QStringLiteral("refused")));
    QCOMPARE(next.movid, 0);
    // The counts are unchanged: the movie insert and any show inserts were undone together.
    QCOMPARE(countOf(QStringLiteral("select count(*) from movie")), 1);
    QCOMPARE(countOf(QStringLiteral("select count(*) from moviedetail")), 1);
    QVERIFY(valueOf(QStringLiteral("select dtto from movie")).isNull()); // not closed
}

int main(int argc, char* argv[])
{
    // QTest::qExec needs an application object to run the tests.
    QCoreApplication app(argc, argv);
    TestShowRules rules;
    TestSchedule schedule;
    // The two exit codes are ORed, so the process fails if either class had a failure. Both
    // classes always run.
    return QTest::qExec(&rules, argc, argv) | QTest::qExec(&schedule, argc, argv);
}
#include "tst_schedule.moc"
