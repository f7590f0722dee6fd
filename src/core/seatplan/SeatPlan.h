#pragma once

#include "core/db/Sql.h"

#include <QDate>
#include <QString>
#include <array>

namespace tiravo {

// The grid every hall is laid out on, in the designer and at the counter:
// rows lettered "A" to "T" of 50 cells, numbered row by row. The cell index
// is what seat.position stores.
inline constexpr int RowCount = 20;
inline constexpr int SeatsPerRow = 50;
// Columns across the grid: the row letters, then the cells.
inline constexpr int ColCount = SeatsPerRow + 1;
inline constexpr int CellCount = RowCount * SeatsPerRow;

constexpr int CellIndexOf(int row, int place)
{
    return SeatsPerRow * row + place;
}
constexpr int RowOfCell(int cell)
{
    return cell / SeatsPerRow;
}
constexpr int PlaceOfCell(int cell)
{
    return cell % SeatsPerRow;
}
// The first cell of a row; RowStart(RowCount) closes the last row.
constexpr int RowStart(int row)
{
    return SeatsPerRow * row;
}
// "A" for row 0 to "T" for row 19.
QString RowLetter(int row);
QString RowLetterOfCell(int cell);

// What a cell shows. The designer uses Start, Empty and Seat; the booking
// screen shows a seat by its state for the chosen show, and NoSeat where the
// plan has none.
enum class SeatPicture : unsigned char {
    Start, // nothing loaded yet; counts as empty
    Empty, // no seat of the chosen class
    Seat,  // a seat of the chosen class
    Blank, // free
    Booked,
    Selected,
    Telephone,
    Complimentary,
    Reserved,
    Held, // held on the web page for a few minutes
    NoSeat,
};
inline constexpr int SeatPictureCount = int(SeatPicture::NoSeat) + 1;

// The picture in words, for screen readers ("seat", "empty", "booked" ...).
QString SeatPictureName(SeatPicture picture);

struct SeatCell
{
    SeatPicture picture = SeatPicture::Start;
    int number = 0;       // seat number shown on the cell; 0 shows none
    int classColor = -1;  // colour number of the seat's class (red in the low byte); -1 none
    int classId = 0;      // the seat's class, where the screen needs it
    bool crossed = false; // the seat is taken
};

// The cells of one grid. Every cell's row tag is its row letter.
class SeatCells
{
public:
    // Rows in use, 1 to RowCount: the booking screen draws only the rows
    // its hall has.
    int rowCount() const { return rowCount_; }
    void setRowCount(int rows);
    int cellCount() const { return rowCount_ * SeatsPerRow; }

    SeatCell& operator[](int cell) { return cells_[cell]; }
    const SeatCell& operator[](int cell) const { return cells_[cell]; }
    QString tag(int cell) const { return RowLetterOfCell(cell); }
    bool holdsSeat(int cell) const { return cells_[cell].picture == SeatPicture::Seat; }

    // Every cell shows the picture, without number, colour or cross.
    void fill(SeatPicture picture);
    // The cells of a row become Empty, without numbers.
    void clearRow(int row);

private:
    std::array<SeatCell, CellCount> cells_{};
    int rowCount_ = RowCount;
};

// What a screen reader says of a cell: "Row A, place 5, seat 3" (the place
// counted from 1), "Row A, place 6, empty", "Row B, place 1, seat 1, booked".
QString CellDescription(const SeatCells& cells, int cell);

// Numbers the seats of the row that holds cell Index 1, 2, 3 ... from the
// left; every other cell of the row loses its number.
void ArrangeSeatNo(SeatCells& cells, int Index);

// Gives every cell from `from` to `to` (both included, either direction) the
// state of cell `from`: a seat if it holds one, else empty. Nothing happens,
// and false comes back, when the two lie in different rows.
bool FillRange(SeatCells& cells, int from, int to);

// One click on cell index (a mouse button or Space): with range (Shift held
// without Ctrl or Alt) the range from lastCell, else the cell changes over.
// The row is renumbered and lastCell becomes index, except when a range
// reaches into another row: then nothing changes.
void ClickCell(SeatCells& cells, int& lastCell, int index, bool range);

// Shows the stored plan of a class: its seats with their numbers, every other
// cell empty. When the query failed the cells are all back at Start.
DbStatus LoadSeatPlan(qint64 hallId, qint64 classId, SeatCells& cells);

enum class PlanSaveOutcome {
    Saved,
    Conflict,   // another class of the hall has a seat in one of the cells
    SeatBooked, // a seat with tickets would move or go
    ClassGone,  // the class is no longer one of the hall's (deleted or moved meanwhile)
    Failed,
};
struct SeatPlanSave
{
    PlanSaveOutcome outcome = PlanSaveOutcome::Failed;
    int conflictCell = -1; // Conflict: the first cell that another class of the hall holds
    QString bookedSeat;    // SeatBooked: the first such seat in cell order, named as on
                           // its ticket ("B3")
    DbError error;         // Failed
};

// Stores the seats of the cells (those with a number) as the plan of the
// class, in one transaction: refused when the class is no longer one of the
// hall's, when another class of the hall has a seat in one of the cells, or
// when a seat that holds a ticket (not cancelled, counter or telephone) for
// a show on `today` or later would move to another cell or go; else the
// class's stored seats are replaced (an empty grid removes them). A refusal
// or a failure leaves the stored seats as they were.
SeatPlanSave SaveSeatPlan(qint64 hallId, qint64 classId, const SeatCells& cells,
                          const QDate& today = QDate::currentDate());

} // namespace tiravo
