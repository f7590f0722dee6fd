/*
 * Builds, edits, loads and stores the seat plan of one class of a hall on the fixed grid of
 * SeatCells. Editing goes through ClickCell, which changes pictures with FillRange or a single
 * toggle and then renumbers the row with ArrangeSeatNo, so the numbers follow the pictures.
 * LoadSeatPlan fills the cells from the seat table. SaveSeatPlan writes back every cell that
 * carries a number, and refuses when another class or a sold ticket stands in the way.
 * SeatPictureName and CellDescription give the texts read out to screen readers.
 */
#include "core/seatplan/SeatPlan.h"

#include "core/db/Sql.h"
#include "core/masters/Masters.h"
#include "core/sessions/Session.h"

#include <QCoreApplication>
#include <QSet>

namespace tiravo {

namespace {
// This file's texts, translated under the context SeatPlan.
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(SeatPlan)
};
} // namespace

QString RowLetter(int row)
{
    return QString(QChar(char16_t(u'A' + row)));
}

QString RowLetterOfCell(int cell)
{
    return RowLetter(RowOfCell(cell));
}

QString SeatPictureName(SeatPicture picture)
{
    // Start, Empty and NoSeat read alike, as "empty"; a value outside the enum falls through to an
    // empty string.
    switch (picture) {
    case SeatPicture::Start:
    case SeatPicture::Empty:
    case SeatPicture::NoSeat:
        return Tr::tr("empty");
    case SeatPicture::Seat:
        return Tr::tr("seat");
    case SeatPicture::Blank:
        return Tr::tr("free");
    case SeatPicture::Booked:
        return Tr::tr("booked");
    case SeatPicture::Selected:
        return Tr::tr("selected");
    case SeatPicture::Telephone:
        return Tr::tr("telephone booking");
    case SeatPicture::Complimentary:
        return Tr::tr("complimentary");
    case SeatPicture::Reserved:
        return Tr::tr("reserved");
    case SeatPicture::Held:
        return Tr::tr("held online");
    }
    return {};
}

void SeatCells::setRowCount(int rows)
{
    // Clamps into 1 to RowCount: 0 gives 1 and 25 gives 20. Only cellCount() depends on it,
    // because the array keeps all CellCount cells.
    rowCount_ = qBound(1, rows, RowCount);
}

void SeatCells::fill(SeatPicture picture)
{
    // Runs over all CellCount cells, also rows beyond rowCount(), and resets number, colour, class
    // and cross to their defaults.
    for (SeatCell& cell : cells_)
        cell = SeatCell{picture};
}

void SeatCells::clearRow(int row)
{
    // Only the picture and the number change; colour, class and cross of the cells are kept.
    for (int i = RowStart(row); i < RowStart(row + 1); ++i) {
        cells_[i].picture = SeatPicture::Empty;
        cells_[i].number = 0;
    }
}

QString CellDescription(const SeatCells& cells, int cell)
{
    const SeatCell& c = cells[cell];
    // Place is counted from 1. Cell 55 is row 1, place 5, so it reads "Row B, place 6"; with
    // number 3 and picture Booked it goes on ", seat 3, booked".
    QString text = Tr::tr("Row %1, place %2").arg(RowLetterOfCell(cell)).arg(PlaceOfCell(cell) + 1);
    if (c.number != 0)
        text += Tr::tr(", seat %1").arg(c.number);
    // A seat without a number still says so; every other picture names itself, so Start reads
    // "empty".
    if (c.picture != SeatPicture::Seat)
        text += QStringLiteral(", ") + SeatPictureName(c.picture);
    else if (c.number == 0)
        text += Tr::tr(", seat");
    return text;
}

void ArrangeSeatNo(SeatCells& cells, int Index)
{
    const int row = RowOfCell(Index);
    // Only Seat cells count: seats at places 2, 5 and 9 of the row get 1, 2 and 3, and every other
    // cell of the row gets 0.
    int counter = 0;
    for (int i = RowStart(row); i < RowStart(row + 1); ++i)
        cells[i].number = cells.holdsSeat(i) ? ++counter : 0;
}

bool FillRange(SeatCells& cells, int from, int to)
{
    if (RowOfCell(from) != RowOfCell(to))
        return false;
    // The picture of `from` is read once before the loop, so the range copies it even when `from`
    // lies at the high end (from 7 to 3 fills cells 3 to 7). Numbers are left for ArrangeSeatNo.
    const SeatPicture picture = cells.holdsSeat(from) ? SeatPicture::Seat : SeatPicture::Empty;
    for (int i = qMin(from, to); i <= qMax(from, to); ++i)
        cells[i].picture = picture;
    return true;
}

void ClickCell(SeatCells& cells, int& lastCell, int index, bool range)
{
    if (range) {
        // A range into another row returns here, so neither the numbers nor lastCell change.
        if (!FillRange(cells, lastCell, index))
            return;
    } else {
        // Any picture other than Seat, Start included, becomes Seat.
        cells[index].picture = cells.holdsSeat(index) ? SeatPicture::Empty : SeatPicture::Seat;
    }
    // The row is renumbered after each change, so the numbers that SaveSeatPlan stores match the
    // pictures.
    ArrangeSeatNo(cells, index);
    lastCell = index;
}

DbStatus LoadSeatPlan(qint64 hallId, qint64 classId, SeatCells& cells)
{
    enum { Position, SeatNo };
    const Recordset rs = OpenRecordset(
        QStringLiteral("select position,seatno from seat where classid=? and hallid=?"),
        {classId, hallId});
    if (!rs.ok()) {
        // Start rather than Empty, so the grid shows that no plan was read.
        cells.fill(SeatPicture::Start);
        return rs.error();
    }
    // Clears the pictures and numbers left from an earlier class before the stored seats are
    // placed.
    cells.fill(SeatPicture::Empty);
    for (int row = 0; row < rs.RecordCount(); ++row) {
        const int position = rs.rowValue(row, Position).toInt();
        // A stored position outside the grid is skipped instead of indexing past the array.
        if (position < 0 || position >= CellCount)
            continue;
        cells[position].picture = SeatPicture::Seat;
        cells[position].number = rs.rowValue(row, SeatNo).toInt();
    }
    return {};
}

namespace {

// The first stored seat of the class, in cell order, that holds a ticket for
// a show on `today` or later and would not keep its cell and number in the
// new plan. Tickets name a seat by hall, class, row letter and seat number.
DbResult<QString> movedBookedSeat(qint64 hallId, qint64 classId, const SeatCells& cells,
                                  const QDate& today)
{
    enum { Row, SeatNo };
    // Counter and telephone bookings are merged. Each seat becomes a key of row letter and seat
    // number, such as "B3", the way a ticket names it.
    const Recordset booked = OpenRecordset(
        QStringLiteral("select d.row,d.seatno from bookinghdr h,bookingdtl d where "
                       "d.ticketno=h.ticketno and h.hallid=? and h.classid=? and "
                       "h.status<>'CANCEL' and h.showdt>=#?# union select d.row,d.seatno from "
                       "telebookhdr h,telebookdtl d where d.ticketno=h.ticketno and h.hallid=? "
                       "and h.classid=? and h.status<>'CANCEL' and h.showdt>=#?#"),
        {hallId, classId, today, hallId, classId, today});
    if (!booked.ok())
        return booked.error();
    QSet<QString> bookedSeats;
    for (int row = 0; row < booked.RecordCount(); ++row)
        bookedSeats.insert(booked.rowValue(row, Row).toString() +
                           QString::number(booked.rowValue(row, SeatNo).toInt()));
    // With no live ticket nothing can move, and the second query is not needed.
    if (bookedSeats.isEmpty())
        return QString();

    enum { StoredPosition, StoredRow, StoredSeatNo };
    // Ordered by position, so the first moved seat found is the first in cell order.
    const Recordset stored = OpenRecordset(
        QStringLiteral("select position,row,seatno from seat where hallid=? and classid=? order "
                       "by position"),
        {hallId, classId});
    if (!stored.ok())
        return stored.error();
    for (int row = 0; row < stored.RecordCount(); ++row) {
        const int position = stored.rowValue(row, StoredPosition).toInt();
        const QString letter = stored.rowValue(row, StoredRow).toString();
        const int seatNo = stored.rowValue(row, StoredSeatNo).toInt();
        const QString seat = letter + QString::number(seatNo);
        if (!bookedSeats.contains(seat))
            continue;
        // A booked seat is kept only when the new grid gives the same cell the same number and the
        // cell's row letter matches the stored one. A cell whose seat was removed carries number 0
        // after ArrangeSeatNo, and a stored cell beyond cellCount() counts as moved.
        const bool kept = position >= 0 && position < cells.cellCount() &&
                          cells[position].number == seatNo && RowLetterOfCell(position) == letter;
        if (!kept)
            return seat;
    }
    return QString();
}

} // namespace

namespace {

SeatPlanSave saveSeatPlanOnce(qint64 hallId, qint64 classId, const SeatCells& cells,
                              const QDate& today)
{
    // The seats to store are the cells with a number, in rising cell order; an empty list leaves
    // the class with no seats.
    QList<int> seatCells;
    for (int i = 0; i < cells.cellCount(); ++i) {
        if (cells[i].number != 0)
            seatCells.append(i);
    }

    auto failed = [](const DbError& error) {
        return SeatPlanSave{PlanSaveOutcome::Failed, -1, {}, error};
    };
    Transaction t;
    if (!t.ok())
        return failed(t.error());
    if (const DbStatus admin = BeginAdminWrites(); !admin)
        return failed(admin.error());
    // A false value means the class is no longer one of the hall's, reported as ClassGone.
    const DbResult<bool> held = HoldClass(hallId, classId);
    if (!held)
        return failed(held.error());
    if (!*held)
        return {PlanSaveOutcome::ClassGone, -1, {}, {}};

    // The class's own stored seats are about to be replaced: only the other
    // classes of the hall can hold a cell.
    const Recordset taken =
        OpenRecordset(QStringLiteral("select position from seat where hallid=? and classid<>?"),
                      {hallId, classId});
    if (!taken.ok())
        return failed(taken.error());
    QSet<int> takenCells;
    for (int row = 0; row < taken.RecordCount(); ++row)
        takenCells.insert(taken.rowValue(row, 0).toInt());
    // seatCells rises, so conflictCell is the lowest cell that another class holds.
    for (int cell : seatCells) {
        if (takenCells.contains(cell))
            return {PlanSaveOutcome::Conflict, cell, {}, {}};
    }
    // No sale may slip in between the count of the tickets and the new plan.
    if (const DbStatus sales = HoldSales(); !sales)
        return failed(sales.error());
    // An empty name means no booked seat would move; any name refuses the save as SeatBooked.
    const DbResult<QString> booked = movedBookedSeat(hallId, classId, cells, today);
    if (!booked)
        return failed(booked.error());
    if (!booked->isEmpty())
        return {PlanSaveOutcome::SeatBooked, -1, *booked, {}};

    if (ThroughServerFunctions()) {
        // The owner's function replaces the plan, checking the cells and the
        // sold seats again under the same locks.
        QStringList rows, numbers, positions;
        // These are three parallel lists, one entry per seat in the same order: cell 55 numbered 3
        // gives "B", "3" and "55".
        for (int cell : seatCells) {
            rows.append(RowLetterOfCell(cell));
            numbers.append(QString::number(cells[cell].number));
            positions.append(QString::number(cell));
        }
        const Recordset written =
            CallServer(QStringLiteral("select tiravo_put_seats($1, $2, $3, $4, $5, $6)"),
                       {SessionToken(), hallId, classId, rows, numbers, positions});
        if (!written.ok())
            return failed(written.error());
        if (const DbStatus committed = t.commit(); !committed)
            return failed(committed.error());
        return {PlanSaveOutcome::Saved, -1, {}, {}};
    }
    if (const DbStatus cleared = ExecuteSql(
            QStringLiteral("delete from seat where classid=? and hallid=?"), {classId, hallId});
        !cleared)
        return failed(cleared.error());
    // The ids run on from this first one, one per seat in cell order.
    const DbResult<qint64> firstId = NextId(QStringLiteral("seat"), QStringLiteral("seatid"));
    if (!firstId)
        return failed(firstId.error());
    qint64 seatId = *firstId;

    // A hundred seats per statement: one round trip each instead of one per seat.
    constexpr int batch = 100;
    const QString rowPlaceholders = QStringLiteral("(?,?,?,'?',?,?)");
    // 250 seats give statements of 100, 100 and 50 rows: count is the smaller of the batch and
    // what is left (250 - 200 = 50).
    for (int first = 0; first < seatCells.size(); first += batch) {
        const int count = qMin(batch, int(seatCells.size()) - first);
        QStringList rows;
        QVariantList values;
        values.reserve(count * 6);
        for (int k = first; k < first + count; ++k) {
            const int cell = seatCells.at(k);
            rows.append(rowPlaceholders);
            // Six values per row, in the column order of the insert.
            values << seatId++ << classId << hallId << RowLetterOfCell(cell) << cells[cell].number
                   << cell;
        }
        const DbStatus inserted = ExecuteSql(
            QStringLiteral("insert into seat (seatid,classid,hallid,row,seatno,position) values ") +
                rows.join(QLatin1Char(',')),
            values);
        if (!inserted)
            return failed(inserted.error());
    }
    if (const DbStatus committed = t.commit(); !committed)
        return failed(committed.error());
    return {PlanSaveOutcome::Saved, -1, {}, {}};
}

} // namespace

SeatPlanSave SaveSeatPlan(qint64 hallId, qint64 classId, const SeatCells& cells, const QDate& today)
{
    // Each run of the lambda is a whole new attempt, with a new transaction, new checks and a new
    // first id from NextId.
    return RetryOnDuplicateId([&] { return saveSeatPlanOnce(hallId, classId, cells, today); });
}

} // namespace tiravo
