#pragma once

#include "core/db/Sql.h"
#include "core/seatplan/SeatPlan.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace tiravo {

// A seat class of a hall with its per-seat fare.
struct ClassInfo
{
    qint64 classId = 0;
    QString name;
    int colour = 0; // colour number, red in the low byte
    double charge = 0;
    double tax = 0;
    double surcharge = 0;
};

// A seat of the hall's plan.
struct SeatInfo
{
    int cell = 0; // seat.position
    qint64 classId = 0;
    QString row;
    int number = 0;
};

// Where a booked seat is: booking rows name a seat by class, row letter and
// number, never by cell.
struct SeatKey
{
    qint64 classId = 0;
    QString row;
    int number = 0;
    friend bool operator==(const SeatKey&, const SeatKey&) = default;
};
size_t qHash(const SeatKey& key, size_t seed = 0);

// The seats and classes of a hall, loaded once per booking screen.
class HallPlan
{
public:
    qint64 hallId = 0;
    QList<ClassInfo> classes; // in the order of their ids; at most five
    QList<SeatInfo> seats;    // in cell order
    int rowCount = 0;         // grid rows up to the highest row letter; 0 without seats

    bool hasSeats() const { return !seats.isEmpty(); }
    // The class of that id, nullptr when the hall has none such.
    const ClassInfo* classOf(qint64 classId) const;
    // The cell of a seat, -1 when the plan has no such seat.
    int cellOf(const SeatKey& key) const { return cellIndex_.value(key, -1); }
    // Builds the index from seats; call after filling seats.
    void index();

private:
    QHash<SeatKey, int> cellIndex_;
};

// The hall's plan. A hall without seats comes back with none.
DbResult<HallPlan> LoadHallPlan(qint64 hallId);

// The name of the hall; an empty text when the hall no longer exists.
DbResult<QString> HallName(qint64 hallId);

// The run of a hall on a date: one movie, its shows.
struct ShowOfDay
{
    int showId = 0; // slot 1 to 5
    QString showName;
    QTime start;
};

struct RunOfDay
{
    qint64 movid = 0; // 0: no run on that date
    QString name;
    QList<ShowOfDay> shows; // by show id
};

// The run of the hall that plays on the date: started on or before it and
// not ended before it. Of several, the one that started last.
DbResult<RunOfDay> FindRun(qint64 hallId, const QDate& date);

// The shows that can still be sold on the date, seen at `now`: every show of a
// later date; on today or an earlier date, those whose start hour is at least
// the current hour minus two (a show that starts at 14:30 is listed up to
// 16:59).
QList<ShowOfDay> ShowsToList(const QList<ShowOfDay>& shows, const QDate& date,
                             const QDateTime& now);

// When a ticket of a show may still be cancelled and seats of it still be
// sold, seen at `now`: cancelling ends when the clock reaches the start hour
// of the show day, selling two hours after it (for a show from 22:00 on, past
// midnight). Minutes are not looked at.
struct TimeCheck
{
    bool cancelAllowed = true;
    bool bookingAllowed = true;
};
TimeCheck CheckTime(int startHour, const QDate& showDate, const QDateTime& now);
// When selling the show ends: two hours after its start hour.
QDateTime SellingEnds(const QDate& showDate, const QTime& start);

} // namespace tiravo
