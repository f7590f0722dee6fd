/*
 * Keeps the schedule of movie runs: the five named daily shows, the checks on a run's show times,
 * and the adding, editing and deleting of runs with their show rows. AddRun and UpdateRun each
 * make one attempt inside their own Transaction. An attempt starts admin writes, holds the hall
 * and distributor rows and checks for a same-day show clash, and only then writes the movie row
 * and its moviedetail rows. Nothing stays unless the commit succeeds. Writes go through the
 * server's functions or through plain SQL: writeShows and DeleteRun choose by
 * ThroughServerFunctions, and WriteMaster is given both forms. Show names are stored untranslated;
 * only ShowCaption translates them.
 */
#include "core/masters/Schedule.h"

#include "core/db/Dialect.h"
#include "core/db/Sql.h"
#include "core/masters/MasterWrites.h"
#include "core/program/Dates.h"
#include "core/sessions/Session.h"

#include <QCoreApplication>
#include <QSet>
#include <algorithm>

namespace tiravo {

namespace {

// This file's texts, translated under the context Schedule.
struct Tr
{
    // Gives Tr::tr under the context Schedule, the same context the QT_TRANSLATE_NOOP marks below
    // use, so ShowCaption finds their translations.
    Q_DECLARE_TR_FUNCTIONS(Schedule)
};

// Indexed by slot; these untranslated texts are what the database stores and what ShowIdOf
// matches, so their order decides which show id each name maps to.
const char* const showNames[ShowSlots] = {
    QT_TRANSLATE_NOOP("Schedule", "MORNING"), QT_TRANSLATE_NOOP("Schedule", "NOON"),
    QT_TRANSLATE_NOOP("Schedule", "MATINEE"), QT_TRANSLATE_NOOP("Schedule", "EVENING"),
    QT_TRANSLATE_NOOP("Schedule", "NIGHT")};

// The first of the shows (in their order) that is also a show of another open
// run of the hall starting on the date; -1 when none is.
DbResult<int> sameDayClash(qint64 hallId, const QDate& date, const QList<ShowTime>& shows,
                           qint64 ownMovid)
{
    // QueryValue reports a failed query through this pointer, not through its return value.
    DbStatus status;
    const QVariant other = QueryValue(
        QStringLiteral("select movid from movie where hallid=? and dtfrom=#?# and dtto is null "
                       "and movid<>? order by movid"),
        {hallId, date, ownMovid}, &status);
    if (!status)
        return status.error();
    // QueryValue yields the first row, the other open run with the lowest movid starting that day;
    // a null means there is none, so no show can clash.
    if (other.isNull())
        return -1;
    // The clash is decided by show name alone, whatever the times: if the other run has EVENING at
    // any hour and this run asks for EVENING, that slot is returned.
    const Recordset taken =
        OpenRecordset(QStringLiteral("select showname from moviedetail where movid=?"), {other});
    if (!taken.ok())
        return taken.error();
    QSet<QString> names;
    for (int row = 0; row < taken.RecordCount(); ++row)
        names.insert(taken.rowValue(row, 0).toString());
    // Walking the run's own shows in list order returns the first of them that is taken, and Run
    // keeps them in slot order.
    for (const ShowTime& show : shows) {
        if (names.contains(ShowName(show.slot)))
            return show.slot;
    }
    return -1;
}

// The run's shows, in place of those it had.
DbStatus writeShows(qint64 movid, const QList<ShowTime>& shows)
{
    // The server path hands the whole list over at once as two parallel lists: show ids (slot plus
    // one, so slot 3 goes as 4) and time keys.
    if (ThroughServerFunctions()) {
        QStringList showIds, times;
        for (const ShowTime& show : shows) {
            showIds.append(QString::number(show.slot + 1));
            times.append(TimeKey(show.time));
        }
        const Recordset written =
            CallServer(QStringLiteral("select tiravo_put_shows($1, $2, $3, $4)"),
                       {SessionToken(), movid, showIds, times});
        return written.ok() ? DbStatus() : DbStatus(written.error());
    }
    // The local path first removes every stored show of the run, then inserts one row per show, so
    // an empty list leaves the run with no show rows.
    if (const DbStatus cleared =
            ExecuteSql(QStringLiteral("delete from moviedetail where movid=?"), {movid});
        !cleared)
        return cleared;
    for (const ShowTime& show : shows) {
        // Read per row inside the caller's transaction, so each insert takes the id after the one
        // just written.
        const DbResult<qint64> sno = NextId(QStringLiteral("moviedetail"), QStringLiteral("sno"));
        if (!sno)
            return sno.error();
        const DbStatus written =
            ExecuteSql(QStringLiteral("insert into moviedetail (sno,movid,showid,showname,"
                                      "timefrom) values (?,?,?,'?','?')"),
                       {*sno, movid, show.slot + 1, ShowName(show.slot), TimeKey(show.time)});
        if (!written)
            return written;
    }
    return {};
}

// The last day on or after `from` for which the run has tickets that are not
// cancelled, at the counter or by telephone; an invalid date when it has none.
DbResult<QDate> lastTicketDay(qint64 movid, const QDate& from)
{
    // Two rows come back, one per ticket table, each holding the latest matching day there, or
    // null when that table has none.
    const Recordset rs = OpenRecordset(
        QStringLiteral("select max(showdt) as showdt from bookinghdr where movid=? and "
                       "showdt>=#?# and status<>'CANCEL' union all select max(showdt) as showdt "
                       "from telebookhdr where movid=? and showdt>=#?# and status<>'CANCEL'"),
        {movid, from, movid, from});
    if (!rs.ok())
        return rs.error();
    QDate last;
    // A null row converts to an invalid date and is skipped. The later valid day wins, and with
    // neither valid the result stays invalid, which the caller reads as no tickets.
    for (int row = 0; row < rs.RecordCount(); ++row) {
        const QDate day = rs.rowValue(row, 0).toDate();
        if (day.isValid() && (!last.isValid() || day > last))
            last = day;
    }
    return last;
}

// A result with only the outcome set; clashSlot, takenBy and the other fields keep their defaults.
RunResult outcome(RunOutcome what)
{
    RunResult result;
    result.outcome = what;
    return result;
}

RunResult runFailed(const DbError& error)
{
    RunResult result = outcome(RunOutcome::Failed);
    result.error = error;
    return result;
}

// The hall and the distributor that a run names, held until the save ends.
std::optional<RunResult> holdParents(qint64 hallId, qint64 did)
{
    // The hall is checked before the distributor, so when both are gone the answer is HallGone;
    // the caller returns any refusal without committing.
    const DbResult<bool> hall = HoldHall(hallId);
    if (!hall)
        return runFailed(hall.error());
    if (!*hall)
        return outcome(RunOutcome::HallGone);
    const DbResult<bool> distributor = HoldDistributor(did);
    if (!distributor)
        return runFailed(distributor.error());
    if (!*distributor)
        return outcome(RunOutcome::DistributorGone);
    return std::nullopt;
}

// Shows as texts that compare as a whole, whatever their order.
QStringList showKeys(const QList<ShowTime>& shows)
{
    // Each show becomes name@time, e.g. EVENING@19:00; sorting makes two lists with the same shows
    // compare equal in any order.
    QStringList keys;
    for (const ShowTime& show : shows)
        keys.append(ShowName(show.slot) + QLatin1Char('@') + TimeKey(show.time));
    keys.sort();
    return keys;
}

// Refused: the show of this slot is already a show of another run.
RunResult showClash(int slot)
{
    RunResult result = outcome(RunOutcome::ShowClash);
    result.clashSlot = slot;
    return result;
}

} // namespace

QString ShowName(int slot)
{
    // A slot out of range gives an empty string, which ShowIdOf maps to 0.
    if (slot < 0 || slot >= ShowSlots)
        return {};
    return QString::fromLatin1(showNames[slot]);
}

QString ShowCaption(const QString& showName)
{
    // A text that is no show name (id 0) comes back unchanged; otherwise id minus one indexes the
    // table of untranslated texts.
    const int id = ShowIdOf(showName);
    return id == 0 ? showName : Tr::tr(showNames[id - 1]);
}

int ShowIdOf(const QString& showName)
{
    for (int slot = 0; slot < ShowSlots; ++slot) {
        if (showName == QLatin1String(showNames[slot]))
            return slot + 1;
    }
    return 0;
}

QTime DefaultShowTime(int slot)
{
    if (slot < 0 || slot >= ShowSlots)
        return {};
    // Slot 0 gives 10:00 and slot 4 gives 10+12 = 22:00, each three hours after the last, so
    // ThreeHourClash finds nothing among the defaults.
    return QTime(10 + 3 * slot, 0);
}

std::optional<std::pair<int, int>> ThreeHourClash(const QList<ShowTime>& shows)
{
    // Sorting a copy by slot decides which pair is met first; stable_sort keeps list order among
    // shows that share a slot.
    QList<ShowTime> ordered = shows;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const ShowTime& a, const ShowTime& b) { return a.slot < b.slot; });
    for (int i = 0; i < ordered.size(); ++i) {
        for (int j = 0; j < ordered.size(); ++j) {
            if (i == j)
                continue;
            // Only hour values count: 10:45 and 12:10 differ by 2 and clash, while 10:59 and 13:00
            // differ by 3 and pass. The test is symmetric, so the first pair met always has the
            // earlier slot first.
            const int hours = ordered.at(j).time.hour() - ordered.at(i).time.hour();
            if (hours >= -2 && hours <= 2)
                return std::make_pair(ordered.at(i).slot, ordered.at(j).slot);
        }
    }
    return std::nullopt;
}

DbResult<QList<RunRow>> RunList()
{
    // Column positions in the select below, as rowValue reads them.
    enum { MovId, Name, HallId, HallName, Did, DistributorName, From, NoOfShows };
    // The inner joins with distributor and hall drop any run whose hall or distributor row is
    // gone.
    const Recordset rs = OpenRecordset(QStringLiteral(
        "select m.movid,m.name as mname,m.hallid,h.hallname,m.did,d.name as dname,m.dtfrom,"
        "m.noofshows from movie m,distributor d,hall h where m.did=d.did and m.hallid=h.hallid "
        "order by 1"));
    if (!rs.ok())
        return rs.error();
    QList<RunRow> runs;
    runs.reserve(rs.RecordCount());
    for (int row = 0; row < rs.RecordCount(); ++row) {
        RunRow run;
        run.movid = rs.rowValue(row, MovId).toLongLong();
        run.name = rs.rowValue(row, Name).toString();
        run.hallId = rs.rowValue(row, HallId).toLongLong();
        run.hallName = rs.rowValue(row, HallName).toString();
        run.did = rs.rowValue(row, Did).toLongLong();
        run.distributorName = rs.rowValue(row, DistributorName).toString();
        run.from = rs.rowValue(row, From).toDate();
        run.noofshows = rs.rowValue(row, NoOfShows).toInt();
        runs.append(run);
    }
    return runs;
}

DbResult<QList<RunShow>> RunShows(qint64 movid)
{
    enum { Sno, ShowId, ShowName, TimeFrom };
    // Ordered by showid, which is slot plus one, so rows come in slot order; timefrom stays the
    // stored text.
    const Recordset rs = OpenRecordset(
        QStringLiteral("select sno,showid,showname,timefrom from moviedetail where movid = ? "
                       "order by showid"),
        {movid});
    if (!rs.ok())
        return rs.error();
    QList<RunShow> shows;
    shows.reserve(rs.RecordCount());
    for (int row = 0; row < rs.RecordCount(); ++row)
        shows.append({rs.rowValue(row, Sno).toLongLong(), rs.rowValue(row, ShowId).toInt(),
                      rs.rowValue(row, ShowName).toString(),
                      rs.rowValue(row, TimeFrom).toString()});
    return shows;
}

DbResult<qint64> GetMovId()
{
    // addRunOnce reads it inside the transaction of the insert that uses it.
    return NextId(QStringLiteral("movie"), QStringLiteral("movid"));
}

DbResult<bool> RunHasBookings(qint64 movid)
{
    DbStatus status;
    // Counts counter tickets in bookinghdr of any status, cancelled ones included; a single one
    // makes the run keep its hall, start date and shows.
    const QVariant count = QueryValue(
        QStringLiteral("select count(*) from bookinghdr where movid=?"), {movid}, &status);
    if (!status)
        return status.error();
    return count.toLongLong() > 0;
}

namespace {

// One attempt at adding a run; every early return leaves the Transaction uncommitted, so nothing
// written in it stays.
RunResult addRunOnce(Run& run)
{
    Transaction transaction;
    if (!transaction.ok())
        return runFailed(transaction.error());
    if (const DbStatus admin = BeginAdminWrites(); !admin)
        return runFailed(admin.error());
    // A value here is the refusal or failure to return; std::nullopt means both parents exist and
    // stay held until the transaction ends.
    if (const auto refused = holdParents(run.hallId, run.did))
        return *refused;

    // Passing 0 as the own movid excludes no stored run, as the new run has no id yet.
    const DbResult<int> clash = sameDayClash(run.hallId, run.from, run.shows, 0);
    if (!clash)
        return runFailed(clash.error());
    if (*clash >= 0)
        return showClash(*clash);

    // The runs of the hall that cover the start date. A closed one refuses the
    // date; otherwise the latest open one is closed the day before.
    const Recordset covering = OpenRecordset(
        QStringLiteral("select movid,name,dtfrom,dtto from movie where dtfrom<=#?# and (dtto is "
                       "null or dtto>=#?#) and hallid=? order by case when dtto is null then 1 "
                       "else 0 end, dtfrom desc, movid"),
        {run.from, run.from, run.hallId});
    if (!covering.ok())
        return runFailed(covering.error());
    qint64 lastMovId = 0;
    // The query's order puts closed runs first, so any closed run covering the date refuses the
    // save with its name and last day. Only when every covering run is open is the first row the
    // open run with the latest start.
    if (!covering.isEmpty()) {
        if (!covering.value(QStringLiteral("dtto")).isNull()) {
            RunResult result = outcome(RunOutcome::DateTaken);
            result.takenBy = covering.value(QStringLiteral("name")).toString();
            result.takenUntil = covering.value(QStringLiteral("dtto")).toDate();
            return result;
        }
        // From here the first row is an open run; its id is kept so that it can be closed once the
        // new rows are written.
        lastMovId = covering.value(QStringLiteral("movid")).toLongLong();
        // Its tickets from the new start on would belong to no run. Sales
        // wait until this save has ended, so none slips in after the count.
        if (const DbStatus held = HoldSales(); !held)
            return runFailed(held.error());
        const DbResult<QDate> lastDay = lastTicketDay(lastMovId, run.from);
        if (!lastDay)
            return runFailed(lastDay.error());
        // An invalid date means no live ticket from the new start on. A valid one refuses the save
        // and reports that day: tickets up to the 14th for a new start on the 10th report the
        // 14th.
        if (lastDay->isValid()) {
            RunResult result = outcome(RunOutcome::TicketsAfter);
            result.takenBy = covering.value(QStringLiteral("name")).toString();
            result.takenUntil = *lastDay;
            return result;
        }
    }

    // The id is taken only after every check has passed, inside this transaction.
    const DbResult<qint64> movid = GetMovId();
    if (!movid)
        return runFailed(movid.error());
    // WriteMaster is given both the server function with its arguments and the plain SQL form;
    // addRunOnce passes true first where updateRunOnce passes false, and noofshows is the count of
    // checked shows.
    const DbResult<int> inserted =
        WriteMaster("tiravo_put_run",
                    {true, *movid, run.name, run.hallId, run.did, int(run.shows.size()), run.from},
                    QStringLiteral("insert into movie (movid,name,hallid,did,noofshows,dtfrom) "
                                   "values (?,'?',?,?,?,#?#)"),
                    {*movid, run.name, run.hallId, run.did, int(run.shows.size()), run.from});
    // status carries the first failure forward: each later write runs only while it is still good,
    // so a failed insert skips the shows, the closing and the commit.
    DbStatus status = inserted ? DbStatus() : DbStatus(inserted.error());
    if (status)
        status = writeShows(*movid, run.shows);
    if (status && lastMovId != 0) {
        // The old open run ends the day before the new one starts: a start on the 10th sets its
        // last day to the 9th.
        const DbResult<int> closed =
            WriteMaster("tiravo_close_run", {lastMovId, run.from.addDays(-1)},
                        QStringLiteral("update movie set dtto=#?# where movid=?"),
                        {run.from.addDays(-1), lastMovId});
        if (!closed)
            status = closed.error();
    }
    if (status)
        status = transaction.commit();
    if (!status)
        return runFailed(status.error());

    // run.movid is set only after a successful commit, so a refused or failed save leaves it as it
    // was; closedRun stays 0 when no run was closed.
    run.movid = *movid;
    RunResult result = outcome(RunOutcome::Saved);
    result.closedRun = lastMovId;
    return result;
}

} // namespace

RunResult AddRun(Run& run)
{
    // Each attempt calls addRunOnce afresh, with its own transaction and its own next id.
    return RetryOnDuplicateId([&] { return addRunOnce(run); });
}

namespace {

RunResult updateRunOnce(const Run& run)
{
    Transaction transaction;
    if (!transaction.ok())
        return runFailed(transaction.error());
    if (const DbStatus admin = BeginAdminWrites(); !admin)
        return runFailed(admin.error());

    enum { StoredHall, StoredFrom };
    // The run's row is held before anything is read, so a delete or another edit of the run waits,
    // and the ticket count below holds until this transaction ends.
    const DbResult<bool> held = HoldMasterRow(MasterTable::Run, run.movid, true);
    if (!held)
        return runFailed(held.error());
    const Recordset stored =
        OpenRecordset(QStringLiteral("select hallid,dtfrom from movie where movid=?"), {run.movid});
    if (!stored.ok())
        return runFailed(stored.error());
    // An empty read means the run was deleted before the lock was taken.
    if (stored.isEmpty())
        return outcome(RunOutcome::Missing);
    const DbResult<bool> booked = RunHasBookings(run.movid);
    if (!booked)
        return runFailed(booked.error());

    // A booked run stays where it is, whatever the screen still shows.
    const qint64 hallId = *booked ? stored.value(StoredHall).toLongLong() : run.hallId;
    const QDate from = *booked ? stored.value(StoredFrom).toDate() : run.from;
    if (const auto refused = holdParents(hallId, run.did))
        return *refused;
    // For a booked run, the stored shows replace the ones asked for: each slot is rebuilt as
    // ShowIdOf of its stored name minus one, with its time text parsed back.
    QList<ShowTime> shows = run.shows;
    bool scheduleKept = false;
    if (*booked) {
        const DbResult<QList<RunShow>> stored = RunShows(run.movid);
        if (!stored)
            return runFailed(stored.error());
        shows.clear();
        for (const RunShow& show : *stored)
            shows.append({ShowIdOf(show.showName) - 1, ParseTimeKey(show.timeFrom)});
        // True only for a booked run whose asked hall, start or shows were set aside, so the
        // caller can say so.
        scheduleKept =
            hallId != run.hallId || from != run.from || showKeys(shows) != showKeys(run.shows);
    }
    // The run's own movid is excluded so that it cannot clash with itself; a booked run is checked
    // with its stored hall, date and shows.
    const DbResult<int> clash = sameDayClash(hallId, from, shows, run.movid);
    if (!clash)
        return runFailed(clash.error());
    if (*clash >= 0)
        return showClash(*clash);

    // The owner's function keeps a booked run's hall and first day itself.
    const QVariantList asked{
        false, run.movid, run.name, run.hallId, run.did, int(run.shows.size()), run.from};
    // For a booked run, the local statement changes only the name and the distributor; otherwise
    // the hall and the start date are written too.
    const DbResult<int> changed =
        *booked ? WriteMaster("tiravo_put_run", asked,
                              QStringLiteral("update movie set name='?',did=? where movid=?"),
                              {run.name, run.did, run.movid})
                : WriteMaster("tiravo_put_run", asked,
                              QStringLiteral("update movie set name='?',hallid=?,did=?,"
                                             "dtfrom=#?# where movid=?"),
                              {run.name, run.hallId, run.did, run.from, run.movid});
    if (!changed)
        return runFailed(changed.error());
    // A count of zero changed rows is read as the run being gone.
    if (*changed == 0)
        return outcome(RunOutcome::Missing);
    DbStatus status;
    // A booked run's show rows are left as they are.
    if (!*booked)
        status = writeShows(run.movid, run.shows);
    if (status)
        status = transaction.commit();
    if (!status)
        return runFailed(status.error());
    RunResult result = outcome(RunOutcome::Saved);
    result.scheduleKept = scheduleKept;
    return result;
}

} // namespace

RunResult UpdateRun(const Run& run)
{
    // As with AddRun, each attempt calls updateRunOnce afresh with its own transaction.
    return RetryOnDuplicateId([&] { return updateRunOnce(run); });
}

DeleteResult DeleteRun(qint64 movid)
{
    Transaction transaction;
    if (!transaction.ok())
        return {DeleteOutcome::Failed, transaction.error()};
    DbStatus status;
    if (ThroughServerFunctions()) {
        // The owner's function counts the tickets under the same lock.
        const DbResult<QString> deleted = DeleteMasterOnServer(MasterTable::Run, movid);
        if (!deleted)
            return {DeleteOutcome::Failed, deleted.error()};
        // The text INUSE is the refusal; any other text goes on to the commit and reports Deleted.
        if (*deleted == QLatin1String("INUSE"))
            return DeleteOutcome::InUse;
    } else {
        // Locked first: an edit of the run ends before the tickets are counted.
        const DbResult<bool> locked = HoldMasterRow(MasterTable::Run, movid, true);
        if (!locked)
            return {DeleteOutcome::Failed, locked.error()};
        const DbResult<bool> booked = RunHasBookings(movid);
        if (!booked)
            return {DeleteOutcome::Failed, booked.error()};
        if (*booked)
            return DeleteOutcome::InUse;
        // Show rows go first, then the movie row; a failure of either skips the rest and the
        // commit.
        status = ExecuteSql(QStringLiteral("delete from moviedetail where movid=?"), {movid});
        if (status)
            status = ExecuteSql(QStringLiteral("delete from movie where movid = ?"), {movid});
    }
    if (status)
        status = transaction.commit();
    if (!status)
        return {DeleteOutcome::Failed, status.error()};
    return DeleteOutcome::Deleted;
}

} // namespace tiravo
