#pragma once

#include "core/booking/HallPlan.h"
#include "core/seatplan/SeatPlan.h"

#include <QList>
#include <QString>

namespace tiravo {

// The amounts of a ticket of n seats of one class: each per-seat figure times
// n, in double precision without rounding.
struct Fare
{
    double amount = 0;
    double tax = 0;
    double surcharge = 0;
    double total = 0;
};
Fare FareOf(const ClassInfo* seatClass, int seats);

// The number that a typed count begins with: leading digits with an optional
// sign and decimal point ("3" 3, "2.7" 2.7, "-1" -1); 0 for a text that does
// not begin with a number.
double LeadingNumber(const QString& text);

// The seats a cashier has chosen on the map, all of one class, in the order of
// their cells. The cells show them as Selected; everything else about a cell
// belongs to the map.
class Selection
{
public:
    enum class Click {
        Selected,
        Deselected,
        OtherClass, // a free seat of another class while seats are selected: refused
        Reserved,   // a seat reserved by telephone: the screen asks about it
        Ignored,    // taken, or no seat
    };

    // A click on a cell (mouse or Space).
    Click click(const HallPlan& plan, SeatCells& cells, int cell);
    // A typed count: n free seats of one class (the class clicked last, else
    // the class of the first free seat), n read by the leading-number rule
    // and rounded up. Together in one row when a row has them side by side
    // (rows in cell order), else the first free seats in cell order. Returns
    // how many were selected.
    int typeCount(const HallPlan& plan, SeatCells& cells, double n);
    // Whether the seats of the last typed count stand side by side.
    bool together() const { return together_; }
    // Every selected cell back to Blank.
    void clear(SeatCells& cells);
    // Lays the selection again on freshly marked cells, dropping the seats
    // that are taken now; returns the cells dropped.
    QList<int> reapply(SeatCells& cells);

    const QList<int>& cells() const { return cells_; }
    int count() const { return int(cells_.size()); }
    bool isEmpty() const { return cells_.isEmpty(); }
    // The class of the seat clicked last (0 before the first click); kept
    // through deselection and refreshes, it prices the selection.
    qint64 classId() const { return classId_; }
    Fare fare(const HallPlan& plan) const { return FareOf(plan.classOf(classId_), count()); }

    // A free seat: a seat of the plan that no booking takes and that is not
    // selected.
    static bool isFree(const SeatCells& cells, int cell);
    // The free seats of a class.
    static int freeSeats(const SeatCells& cells, qint64 classId);

private:
    void add(SeatCells& cells, int cell);

    QList<int> cells_; // kept in cell order
    qint64 classId_ = 0;
    bool together_ = true;
};

} // namespace tiravo
