/*
 * Prices a ticket, reads a typed seat count, and keeps the cashier's chosen cells sorted by cell
 * while marking them Selected on the shared SeatCells. click and typeCount change the choice,
 * clear returns it to Blank, and reapply lays it again after the map is marked anew.
 */
#include "core/booking/Selection.h"

#include <algorithm>
#include <cmath>

namespace tiravo {

Fare FareOf(const ClassInfo* seatClass, int seats)
{
    Fare fare;
    if (!seatClass)
        return fare;
    // Example: charge 100, tax 12.5, surcharge 5 and 3 seats give 300, 37.5 and 15, total 352.5;
    // no class gives all zeros.
    fare.amount = seatClass->charge * seats;
    fare.tax = seatClass->tax * seats;
    fare.surcharge = seatClass->surcharge * seats;
    fare.total = fare.tax + fare.amount + fare.surcharge;
    return fare;
}

double LeadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    int end = 0;
    if (end < t.size() && (t.at(end) == QLatin1Char('+') || t.at(end) == QLatin1Char('-')))
        ++end;
    const int digitsFrom = end;
    // Only ASCII digits count, since isDigit also accepts other scripts' digits; such a digit ends
    // the number.
    while (end < t.size() && t.at(end).isDigit() && t.at(end).unicode() < 128)
        ++end;
    int digits = end - digitsFrom;
    if (end < t.size() && t.at(end) == QLatin1Char('.')) {
        ++end;
        const int fractionFrom = end;
        while (end < t.size() && t.at(end).isDigit() && t.at(end).unicode() < 128)
            ++end;
        digits += end - fractionFrom;
    }
    // Digits on either side of the point count: ".5" reads 0.5, while "+", "." or "seats" read 0,
    // and "3 seats" and "1e3" read 3 and 1.
    if (digits == 0)
        return 0;
    return t.left(end).toDouble();
}

bool Selection::isFree(const SeatCells& cells, int cell)
{
    const SeatCell& c = cells[cell];
    // Selected cells are not Blank, so they are never free, and a cell numbered 0 is not free
    // either.
    return c.picture == SeatPicture::Blank && !c.crossed && c.number != 0;
}

void Selection::add(SeatCells& cells, int cell)
{
    cells[cell].picture = SeatPicture::Selected;
    // lower_bound keeps cells_ sorted; callers add only free cells, so no cell goes in twice.
    cells_.insert(std::lower_bound(cells_.begin(), cells_.end(), cell), cell);
}

Selection::Click Selection::click(const HallPlan& plan, SeatCells& cells, int cell)
{
    if (cell < 0 || cell >= cells.cellCount())
        return Click::Ignored;
    SeatCell& c = cells[cell];
    if (c.picture == SeatPicture::Selected) {
        c.picture = SeatPicture::Blank;
        cells_.removeOne(cell);
        return Click::Deselected;
    }
    // Tested before isFree, which would otherwise ignore a reserved seat.
    if (c.picture == SeatPicture::Reserved)
        return Click::Reserved;
    if (!isFree(cells, cell))
        return Click::Ignored;
    // One ticket holds seats of one class, priced by that class.
    if (!cells_.isEmpty() && c.classId != classId_)
        return Click::OtherClass;
    if (!plan.classOf(c.classId))
        return Click::Ignored;
    classId_ = c.classId;
    add(cells, cell);
    return Click::Selected;
}

int Selection::typeCount(const HallPlan& plan, SeatCells& cells, double n)
{
    // The old selection goes even when nothing is chosen after, as for a NaN or non-positive n.
    clear(cells);
    together_ = true;
    if (!(n > 0))
        return 0;
    // 2.7 seats are three.
    const int wanted = n >= CellCount ? CellCount : int(std::ceil(n));
    qint64 classId = plan.classOf(classId_) ? classId_ : 0;
    for (int cell = 0; classId == 0 && cell < cells.cellCount(); ++cell) {
        if (isFree(cells, cell))
            classId = cells[cell].classId;
    }
    if (classId == 0)
        return 0;
    classId_ = classId;
    auto free = [&](int cell) {
        return isFree(cells, cell) && cells[cell].classId == classId;
    };
    // Together when a row has room: the first run of neighbouring free seats,
    // rows in cell order. Neighbours are next to each other on the plan (no
    // aisle between) and in their numbers.
    int together = 0;
    for (int cell = 0; cell < cells.cellCount(); ++cell) {
        if (!free(cell)) {
            together = 0;
            continue;
        }
        // A cell whose PlaceOfCell is 0, or whose number differs by more than one from its left
        // neighbour's, starts a new run; numbers may rise or fall. Example: wanting 3 with seats
        // 4, 5, 6 free, the run reaches 3 at seat 6 and cells of 4 to 6 are added.
        const bool next = together > 0 && PlaceOfCell(cell) > 0 &&
                          qAbs(cells[cell].number - cells[cell - 1].number) == 1;
        together = next ? together + 1 : 1;
        if (together == wanted) {
            for (int k = cell - wanted + 1; k <= cell; ++k)
                add(cells, k);
            return count();
        }
    }
    // Else the first free seats, wherever they are.
    for (int cell = 0; cell < cells.cellCount() && count() < wanted; ++cell) {
        if (free(cell))
            add(cells, cell);
    }
    // The fallback may find fewer than wanted; one seat or none still counts as together.
    together_ = count() < 2;
    return count();
}

int Selection::freeSeats(const SeatCells& cells, qint64 classId)
{
    int free = 0;
    for (int cell = 0; cell < cells.cellCount(); ++cell)
        free += isFree(cells, cell) && cells[cell].classId == classId ? 1 : 0;
    return free;
}

void Selection::clear(SeatCells& cells)
{
    for (int cell : std::as_const(cells_)) {
        // Only cells still showing Selected go back to Blank, so a cell the map has marked since
        // keeps its mark.
        if (cells[cell].picture == SeatPicture::Selected)
            cells[cell].picture = SeatPicture::Blank;
    }
    cells_.clear();
}

QList<int> Selection::reapply(SeatCells& cells)
{
    QList<int> dropped;
    QList<int> kept;
    for (int cell : std::as_const(cells_)) {
        // The bounds test covers a map laid again with fewer cells; the class test keeps the
        // selection to one class.
        if (cell < cells.cellCount() && isFree(cells, cell) && cells[cell].classId == classId_) {
            cells[cell].picture = SeatPicture::Selected;
            kept.append(cell);
        } else {
            dropped.append(cell);
        }
    }
    cells_ = kept;
    return dropped;
}

} // namespace tiravo
