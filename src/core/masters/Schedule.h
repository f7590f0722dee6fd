#pragma once

#include "core/masters/Masters.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>
#include <utility>

namespace tiravo {

// The five daily shows. The slot index (0 to 4) orders them; the show id
// stored with a show is the slot index plus one.
inline constexpr int ShowSlots = 5;
QString ShowName(int slot);            // "MORNING", "NOON", "MATINEE", "EVENING", "NIGHT"
int ShowIdOf(const QString& showName); // 1 to 5; 0 for any other text
// A show's name as people read it, in the program's language ("ABEND" for
// "EVENING" in German); the stored name stays. Other texts come back as they are.
QString ShowCaption(const QString& showName);
// The time a new run offers for a slot: 10:00, 13:00, 16:00, 19:00, 22:00,
// three hours apart, so that a run opened with every show saves as it stands.
QTime DefaultShowTime(int slot);

struct ShowTime
{
    int slot = 0;
    QTime time;
};

// The three-hour rule: two shows of a run must lie at least three hours apart,
// counted on their hour values alone (10:45 and 13:00 are three apart, 10:00
// and 12:59 two). Shows are compared in slot order, each with every other;
// the first pair that fails comes back as (earlier slot, later slot).
std::optional<std::pair<int, int>> ThreeHourClash(const QList<ShowTime>& shows);

// A run: one movie in one hall from a start date, open while it has no end.
struct Run
{
    qint64 movid = 0; // 0 for a new run; AddRun sets it
    QString name;
    qint64 hallId = 0;
    qint64 did = 0;
    QDate from;
    QList<ShowTime> shows; // the checked shows, in slot order
};

enum class RunOutcome {
    Saved,
    ShowClash,       // another open run of the hall starts that day with one of the shows
    DateTaken,       // a closed run of the hall covers the start date
    TicketsAfter,    // the open run that the new run would close has tickets from its start on
    Missing,         // the edited run no longer exists
    HallGone,        // the hall no longer exists (deleted meanwhile)
    DistributorGone, // the distributor no longer exists (deleted meanwhile)
    Failed,          // a statement failed (error says why); nothing written
};

struct RunResult
{
    RunOutcome outcome = RunOutcome::Failed;
    int clashSlot = -1;   // ShowClash: the first of the run's shows that is taken
    QString takenBy;      // DateTaken, TicketsAfter: the name of the other run
    QDate takenUntil;     // DateTaken: its last day; TicketsAfter: its last day with tickets
    qint64 closedRun = 0; // Saved, new run: the hall's open run that now ends the day before
    // Saved, edited run with tickets: the hall, start date or shows asked for
    // differ from the stored ones, which stay.
    bool scheduleKept = false;
    DbError error; // Failed
};

// A run as the list of runs shows it.
struct RunRow
{
    qint64 movid = 0;
    QString name;
    qint64 hallId = 0;
    QString hallName;
    qint64 did = 0;
    QString distributorName;
    QDate from;
    int noofshows = 0; // as written when the run was added
};

// Every run, in the order of the ids; runs whose hall or distributor is gone
// are not listed.
DbResult<QList<RunRow>> RunList();

// One stored show of a run.
struct RunShow
{
    qint64 sno = 0;
    int showId = 0;
    QString showName;
    QString timeFrom; // H:MM, as stored
};

// The shows of a run in slot order.
DbResult<QList<RunShow>> RunShows(qint64 movid);

DbResult<qint64> GetMovId();

// Adds a run with its shows in one transaction. Refused when the hall or the
// distributor no longer exists, when another open run of the hall that starts
// the same day has one of its shows, or when a closed run of the hall covers
// the start date. An open run of the hall that started on or before the date
// is closed the day before it, unless it has tickets (not cancelled, counter
// or telephone) for the start date or later: then the run is refused.
RunResult AddRun(Run& run);

// Saves an edited run in one transaction. A run with tickets keeps its hall,
// start date and shows: only its name and distributor change, and the result
// says when other values were asked for. A run without tickets gets its
// shows written anew. Refused when the run, its hall or the distributor no
// longer exists, or when another open run of the hall that starts the same
// day has one of the shows.
RunResult UpdateRun(const Run& run);

// Whether tickets name the run: such a run is locked.
DbResult<bool> RunHasBookings(qint64 movid);

// Deletes a run with its show rows, unless tickets name it by now.
DeleteResult DeleteRun(qint64 movid);

} // namespace tiravo
