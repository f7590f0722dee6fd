#pragma once

#include "core/db/Choice.h"
#include "core/db/Sql.h"

#include <QList>
#include <QString>
#include <optional>

namespace tiravo {

// What became of a save of a master record.
enum class SaveOutcome {
    Saved,
    Duplicate, // the name is taken by another record
    Missing,   // the record being edited no longer exists (deleted meanwhile)
    HallGone,  // a class: its hall no longer exists (deleted meanwhile)
    HallFull,  // a new class: its hall has no free colour slot left
    SlotTaken, // a class moved to another hall: a class there has its colour slot
    HasSeats,  // a class moved to another hall: its seats would stay in the old one
    Failed,    // a statement failed (the result's error says why); nothing written
};
using SaveResult = DbOutcome<SaveOutcome>;

enum class DeleteOutcome {
    Deleted,
    InUse, // rows still point to the record
    Failed,
};
using DeleteResult = DbOutcome<DeleteOutcome>;

// The entries of the drop-down lists: the halls in the order of their names,
// the classes of a hall in the order of their ids, the distributors in the
// order of their names.
DbResult<Choices> HallChoices();
DbResult<Choices> ClassChoices(qint64 hallId);
DbResult<Choices> DistributorChoices();

// Inside a write transaction: whether the row still exists. It then stays
// as it is until the transaction ends (a share lock on PostgreSQL, SQLite's
// write lock), so that no counter deletes it under a save that points to it.
DbResult<bool> HoldHall(qint64 hallId);

// What a new cinema has set up so far, in the order of the first steps: a
// hall, its classes, their seats, a distributor, a movie run.
struct FirstSteps
{
    bool hall = false;
    bool classes = false;
    bool seatPlan = false;
    bool distributor = false;
    bool run = false;
    bool done() const { return hall && classes && seatPlan && distributor && run; }
};
DbResult<FirstSteps> LoadFirstSteps();
DbResult<bool> HoldDistributor(qint64 did);
// The class, as a class of that hall.
DbResult<bool> HoldClass(qint64 hallId, qint64 classId);

// Inside a write transaction: keeps the counters from selling tickets until
// the transaction ends (the booking lock row, on PostgreSQL; SQLite's write
// lock already does), so that tickets counted stay all there are.
DbStatus HoldSales();

// The next ids (largest plus one, 1 for an empty table). The saves below read
// them inside the transaction of their insert.
DbResult<qint64> GetHallId();
DbResult<qint64> GetClId();
DbResult<qint64> GetDiId();

// ---- Halls ----

struct HallRecord
{
    qint64 hallId = 0;
    QString name;
};

// Every hall, in the order of the ids.
DbResult<QList<HallRecord>> HallList();

// Adds the hall when hallId is 0 (hallId then holds the new id), else renames
// the hall hallId. The name must not be another hall's. A rename of a hall
// deleted meanwhile is Missing.
SaveResult SaveHall(qint64& hallId, const QString& name);

// Whether classes, seats, runs or tickets (counter or telephone, cancelled
// ones included) name the hall: the next hall would take its id and inherit
// them.
DbResult<bool> HallInUse(qint64 hallId);
// Deletes the hall unless such rows name it by now.
DeleteResult DeleteHall(qint64 hallId);

// ---- Seat classes ----

inline constexpr int ColourSlots = 5;

struct ClassRecord
{
    qint64 classId = 0; // 0 adds a new class
    QString name;
    qint64 hallId = 0;
    double charge = 0;
    double tax = 0;
    double surcharge = 0;
    int colourSlot = 0; // set by SaveClass when it adds the class
    QString hallName;   // the hall's name, as the list shows it; not saved
};

// Every class with its hall's name, the most expensive first; classes whose
// hall is gone are not listed.
DbResult<QList<ClassRecord>> ClassList();

// Adds or updates a class. The hall must exist and the name be unique
// within it. A new class takes the lowest colour slot that is free in its
// hall, with that slot's colour; a class keeps its slot and colour for good,
// so it cannot move to a hall where another class has that slot (the booking
// screen finds a seat's class by its colour within the hall). Nor can it move
// while it has seats: they would stay behind in the old hall.
SaveResult SaveClass(ClassRecord& record);

// Whether seats of the seat plan name the class.
DbResult<bool> ClassInUse(qint64 classId);
DeleteResult DeleteClass(qint64 classId);

// ---- Distributors ----

struct DistributorRecord
{
    qint64 did = 0; // 0 adds a new distributor
    QString name;
    QString company;
    QString address;
    QString city;
    QString state;
    QString resno;
    QString offno;
    QString mobile;
    double charge = 0;
    QString email;
};

// Every distributor, in the order of the ids.
DbResult<QList<DistributorRecord>> DistributorList();

// Adds or updates a distributor. Only an addition is checked for a name that
// is taken (compared without surrounding blanks); the name is stored as typed.
SaveResult SaveDistributor(DistributorRecord& record);

// Whether movie runs, open or closed, name the distributor.
DbResult<bool> DistributorInUse(qint64 did);
DeleteResult DeleteDistributor(qint64 did);

} // namespace tiravo
