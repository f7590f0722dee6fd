/*
 * Loads a hall's plan (its seat classes and seats), its name, and the run of a date with its
 * shows, then decides which shows to list and when selling stops. Each loader runs its statements
 * in order and returns the first failed statement's error instead of a partial result. After the
 * seats are filled, the plan is indexed by seat key to its cell.
 */
#include "core/booking/HallPlan.h"

#include "core/db/Sql.h"
#include "core/program/Dates.h"

#include <QDateTime>

namespace tiravo {

// Combines class, row and seat number so that a SeatKey can be a hash key.
size_t qHash(const SeatKey& key, size_t seed)
{
    return qHashMulti(seed, key.classId, key.row, key.number);
}

// Linear search over the loaded classes; nullptr when no class has that id.
const ClassInfo* HallPlan::classOf(qint64 classId) const
{
    for (const ClassInfo& c : classes) {
        if (c.classId == classId)
            return &c;
    }
    return nullptr;
}

// Clears and rebuilds the lookup from (class, row, number) to cell, so it must run again whenever
// seats changes.
void HallPlan::index()
{
    cellIndex_.clear();
    cellIndex_.reserve(seats.size());
    for (int i = 0; i < seats.size(); ++i) {
        const SeatInfo& s = seats.at(i);
        cellIndex_.insert({s.classId, s.row, s.number}, s.cell);
    }
}

// Classes are read before seats, and both must succeed or no plan is returned.
DbResult<HallPlan> LoadHallPlan(qint64 hallId)
{
    HallPlan plan;
    plan.hallId = hallId;

    enum { ClassId, ClassName, ColourCode, Charge, Tax, Surcharge };
    const Recordset classes = OpenRecordset(
        QStringLiteral("select classid,class,colorcode,charge,tax,surcharge from class where "
                       "hallid=? order by classid"),
        {hallId});
    if (!classes.ok())
        return classes.error();
    for (int r = 0; r < classes.RecordCount(); ++r) {
        plan.classes.append(
            {classes.rowValue(r, ClassId).toLongLong(), classes.rowValue(r, ClassName).toString(),
             classes.rowValue(r, ColourCode).toInt(), classes.rowValue(r, Charge).toDouble(),
             classes.rowValue(r, Tax).toDouble(), classes.rowValue(r, Surcharge).toDouble()});
    }

    enum { Position, SeatClass, Row, SeatNo };
    const Recordset seats = OpenRecordset(
        QStringLiteral(
            "select position,classid,row,seatno from seat where hallid=? order by position"),
        {hallId});
    if (!seats.ok())
        return seats.error();
    plan.seats.reserve(seats.RecordCount());
    for (int r = 0; r < seats.RecordCount(); ++r) {
        const int cell = seats.rowValue(r, Position).toInt();
        // Seats whose position lies outside the grid are dropped, so they are neither in seats nor
        // in the index, nor do they raise rowCount.
        if (cell < 0 || cell >= CellCount)
            continue;
        plan.seats.append({cell, seats.rowValue(r, SeatClass).toLongLong(),
                           seats.rowValue(r, Row).toString(), seats.rowValue(r, SeatNo).toInt()});
        // The grid reaches down to the row of the lowest seat.
        plan.rowCount = qMax(plan.rowCount, RowOfCell(cell) + 1);
    }
    plan.index();
    return plan;
}

DbResult<QString> HallName(qint64 hallId)
{
    DbStatus status;
    const QVariant name =
        QueryValue(QStringLiteral("select hallname from hall where hallid=?"), {hallId}, &status);
    if (!status)
        return status.error();
    // A null name gives an empty string, not an error.
    return name.isNull() ? QString() : name.toString();
}

// Of the runs covering the date, the one starting latest wins, and the higher movid breaks ties;
// with none, the run is empty and has no shows.
DbResult<RunOfDay> FindRun(qint64 hallId, const QDate& date)
{
    enum { MovId, Name };
    const Recordset runs = OpenRecordset(
        QStringLiteral("select movid,name from movie where hallid=? and dtfrom<=#?# and (dtto "
                       "is null or dtto>=#?#) order by dtfrom desc,movid desc"),
        {hallId, date, date});
    if (!runs.ok())
        return runs.error();
    RunOfDay run;
    if (runs.isEmpty())
        return run;
    run.movid = runs.rowValue(0, MovId).toLongLong();
    run.name = runs.rowValue(0, Name).toString();

    enum { ShowId, ShowName, TimeFrom };
    const Recordset shows = OpenRecordset(
        QStringLiteral(
            "select showid,showname,timefrom from moviedetail where movid=? order by showid"),
        {run.movid});
    if (!shows.ok())
        return shows.error();
    for (int r = 0; r < shows.RecordCount(); ++r) {
        run.shows.append({shows.rowValue(r, ShowId).toInt(), shows.rowValue(r, ShowName).toString(),
                          ParseTimeKey(shows.rowValue(r, TimeFrom).toString())});
    }
    return run;
}

QList<ShowOfDay> ShowsToList(const QList<ShowOfDay>& shows, const QDate& date, const QDateTime& now)
{
    // A later date lists every show; any other date is filtered by the current hour.
    if (date > now.date())
        return shows;
    // Shows from two hours before the current hour on are kept: at 21:40 the limit is 19, so 19:00
    // stays and 18:00 goes. Shows with an invalid start are dropped.
    const int earliestHour = now.time().hour() - 2;
    QList<ShowOfDay> listed;
    for (const ShowOfDay& show : shows) {
        if (show.start.isValid() && show.start.hour() >= earliestHour)
            listed.append(show);
    }
    return listed;
}

QDateTime SellingEnds(const QDate& showDate, const QTime& start)
{
    // Minutes are ignored, so a 19:30 show stops selling at 21:00.
    return QDateTime(showDate, QTime(start.hour(), 0)).addSecs(2 * 3600);
}

TimeCheck CheckTime(int startHour, const QDate& showDate, const QDateTime& now)
{
    // Whole hours, as the show list counts them; a late show's selling time
    // runs on past midnight.
    const QDateTime start(showDate, QTime(qBound(0, startHour, 23), 0));
    // The result is {not started yet, still selling}. For example, a 23:00 show still sells at
    // 00:30 the next day, until 01:00.
    return {now < start, now < start.addSecs(2 * 3600)};
}

} // namespace tiravo
