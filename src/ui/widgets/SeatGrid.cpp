/*
 * Draws a cinema seat plan as a widget: a curved screen band at the top, a column of row letters
 * at the left, and one cell per place in each row, each cell showing a seat picture and its
 * number. layoutCells recomputes pitches, offsets and picture size on every resize and every
 * change of counts, number placement or zoom. It also drops the cached pictures, so that pictureOf
 * renders them again at the new size. A cell cursor moves with the mouse and the keys, and the
 * grid reports moves and presses through cursorMoved and cellPressed. An accessibility factory,
 * installed once, shows the grid as a list and each cell as an item named by describeCell.
 */
#include "ui/widgets/SeatGrid.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolTip>
#include <cmath>
#include <iterator>

namespace tiravo {

namespace {

// Pixels left empty on each side of the plan; pitchFor, neededSize and the size hints each take
// twice this value into account.
constexpr int Margin = 4;

// Unpacks a packed colour with red in the lowest byte, green in the next and blue in the third;
// 0x0000FF gives pure red, and higher bits are ignored.
QColor colorFromNumber(int number)
{
    return QColor(number & 0xff, (number >> 8) & 0xff, (number >> 16) & 0xff);
}

// The cell's background and the colour of the chair drawn over it.
struct SeatLook
{
    QColor ground;
    QColor seat;
};

// Used only for pictures that have a chair; every picture without a case of its own gets the
// sand-coloured default ground.
SeatLook lookOf(SeatPicture picture)
{
    const QColor brown(122, 75, 42);
    switch (picture) {
    case SeatPicture::Booked:
        return {QColor(150, 150, 150), QColor(96, 24, 24)};
    case SeatPicture::Selected:
        return {QColor(160, 226, 152), QColor(24, 112, 48)};
    case SeatPicture::Telephone:
        return {QColor(164, 200, 232), brown};
    case SeatPicture::Complimentary:
        return {QColor(244, 214, 110), brown};
    case SeatPicture::Reserved:
        return {QColor(204, 184, 232), brown};
    case SeatPicture::Held:
        return {QColor(190, 226, 222), brown};
    default:
        return {QColor(234, 217, 176), brown};
    }
}

// Ten points alternate between the full radius (even i) and 45% of it (odd i), starting straight
// up at π/2 and stepping 36°, which gives five tips; y is subtracted because screen y grows
// downwards.
void paintStar(QPainter& p, const QPointF& centre, qreal radius)
{
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 ? radius * 0.45 : radius;
        const qreal a = M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + r * std::cos(a), centre.y() - r * std::sin(a));
        i == 0 ? star.moveTo(point) : star.lineTo(point);
    }
    star.closeSubpath();
    p.drawPath(star);
}

// Relative luminance of a colour, as contrast ratios are reckoned.
qreal luminance(const QColor& c)
{
    // Linearises an sRGB channel in 0..1: at or below 0.03928 it is scaled linearly, above that
    // the power curve applies.
    auto channel = [](qreal v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Cell sizes from one step to the next when zooming.
constexpr int ZoomSteps[] = {12, 14, 16, 19, 22, 26, 30, 36, 42, 50, 60, 72};

} // namespace

// Contrast of the ground against black is (L+0.05)/0.05 and against white 1.05/(L+0.05); the
// larger one wins, black on a tie. A pure black ground (L=0) gives 1 against 21, so white.
QColor NumberColourOn(const QColor& ground)
{
    const qreal l = luminance(ground);
    const qreal onBlack = (l + 0.05) / 0.05;
    const qreal onWhite = 1.05 / (l + 0.05);
    return onBlack >= onWhite ? QColor(Qt::black) : QColor(Qt::white);
}

// Works in the rectangle r, with the painter saved and restored so that the caller's pen, brush
// and clip survive; corners are rounded by 12% of the width, at least 1 px. NoSeat draws nothing,
// which leaves a cached pixmap transparent.
void PaintSeatPicture(QPainter& p, const QRectF& r, SeatPicture picture)
{
    const qreal w = r.width();
    const qreal h = r.height();
    const qreal round = qMax<qreal>(1.0, w * 0.12);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
    case SeatPicture::NoSeat:
        break;
    case SeatPicture::Start:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(242, 184, 198));
        p.drawRoundedRect(r, round, round);
        break;
    case SeatPicture::Empty:
        p.setPen(QPen(QColor(150, 160, 172), 1));
        p.setBrush(QColor(70, 76, 86));
        // Inset by half a pixel so that the 1 px outline falls on pixel centres and stays sharp.
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), round, round);
        break;
    // Every picture that has a chair: ground, an optional pattern, the chair parts, then the
    // picture's own symbol.
    default: {
        const SeatLook look = lookOf(picture);
        p.setPen(Qt::NoPen);
        p.setBrush(look.ground);
        p.drawRoundedRect(r, round, round);
        if (picture == SeatPicture::Reserved) {
            // Stripes across the ground, so that the state shows without colour.
            p.setPen(QPen(QColor(120, 90, 170), qMax<qreal>(1.0, w * 0.06)));
            p.setClipRect(r);
            // x starts at -h because each line rises one width of h over a height of h, so the
            // first lines still reach the left edge; the step is 30% of the width, and the clip
            // keeps the stripes inside r.
            for (qreal x = -h; x < w; x += w * 0.3)
                p.drawLine(QPointF(r.left() + x, r.bottom()), QPointF(r.left() + x + h, r.top()));
            p.setClipping(false);
            p.setPen(Qt::NoPen);
        }
        if (picture == SeatPicture::Held) {
            // Dots across the ground: held for a while, told apart without colour.
            p.setBrush(QBrush(QColor(40, 120, 112), Qt::Dense6Pattern));
            p.drawRoundedRect(r, round, round);
        }
        const QColor edge = look.seat.darker(150);
        p.setPen(QPen(edge, qMax<qreal>(0.8, w * 0.04)));
        p.setBrush(look.seat);
        // Positions and sizes are fractions of the picture, and radii follow the width: on a 40×30
        // picture, part(0.22, 0.08, 0.56, 0.52, 0.12) draws a rectangle at (8.8, 2.4) of size
        // 22.4×15.6 with radius 4.8.
        auto part = [&](qreal x, qreal y, qreal pw, qreal ph, qreal radius) {
            p.drawRoundedRect(QRectF(r.left() + x * w, r.top() + y * h, pw * w, ph * h), radius * w,
                              radius * w);
        };
        part(0.24, 0.78, 0.08, 0.14, 0.02); // legs
        part(0.68, 0.78, 0.08, 0.14, 0.02);
        part(0.22, 0.08, 0.56, 0.52, 0.12); // backrest
        part(0.14, 0.58, 0.72, 0.22, 0.08); // cushion
        part(0.06, 0.44, 0.16, 0.36, 0.06); // armrests
        part(0.78, 0.44, 0.16, 0.36, 0.06);
        if (picture == SeatPicture::Selected) {
            p.setPen(QPen(Qt::white, qMax<qreal>(1.5, w * 0.1), Qt::SolidLine, Qt::RoundCap,
                          Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            QPainterPath tick;
            tick.moveTo(r.left() + 0.34 * w, r.top() + 0.34 * h);
            tick.lineTo(r.left() + 0.46 * w, r.top() + 0.48 * h);
            tick.lineTo(r.left() + 0.68 * w, r.top() + 0.18 * h);
            p.drawPath(tick);
        } else if (picture == SeatPicture::Telephone) {
            // A white handset on a dark disc over the backrest: seen in grey too.
            const qreal d = w * 0.62;
            const QRectF disc(r.left() + (w - d) / 2, r.top() + h * 0.04, d, d);
            p.setPen(QPen(Qt::white, qMax<qreal>(0.8, w * 0.04)));
            p.setBrush(QColor(20, 50, 120));
            p.drawEllipse(disc);
            QPen handset(Qt::white, qMax<qreal>(1.5, w * 0.11), Qt::SolidLine, Qt::RoundCap);
            p.setPen(handset);
            p.setBrush(Qt::NoBrush);
            // Arc angles are in sixteenths of a degree: from 200° the arc sweeps 140°
            // anticlockwise, inside the disc inset by 22% of its diameter on each side.
            p.drawArc(disc.adjusted(d * 0.22, d * 0.22, -d * 0.22, -d * 0.22), 200 * 16, 140 * 16);
        } else if (picture == SeatPicture::Complimentary) {
            p.setPen(QPen(QColor(90, 50, 0), qMax<qreal>(0.8, w * 0.05)));
            p.setBrush(QColor(255, 196, 0));
            paintStar(p, QPointF(r.left() + 0.5 * w, r.top() + 0.34 * h), w * 0.36);
        }
        break;
    }
    }
    p.restore();
}

// Screen readers see the grid as a list of cells, one of which (the cell
// cursor) has the focus while the grid has it.
class SeatCellAccessible : public QAccessibleInterface
{
public:
    // The grid is held through a QPointer, so once the grid is destroyed isValid turns false
    // instead of reaching a dangling widget.
    SeatCellAccessible(SeatGrid* grid, int cell) : grid_(grid), cell_(cell) {}

    // Also false when the row count has shrunk below this cell's index.
    bool isValid() const override { return grid_ && cell_ < grid_->cells().cellCount(); }
    // Cells are not QObjects, so there is no object to return.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(grid_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return {};
        return grid_->describeCell(cell_);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = grid_->cellRect(cell_);
        // Assistive tools expect global screen coordinates, hence the mapping from the grid's own
        // coordinates.
        return QRect(grid_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        // Only the cell under the cursor is focused, and only while the grid itself has focus.
        s.focused = grid_->hasFocus() && grid_->cursorCell() == cell_;
        return s;
    }

    int cell() const { return cell_; }

private:
    QPointer<SeatGrid> grid_;
    int cell_;
};

// Creates cell interfaces lazily in child(), registers them with QAccessible and caches their ids
// by index, so that each index always returns the same interface; the destructor deletes every
// registered cell. ids_ is mutable because child() is const.
class SeatGridAccessible : public QAccessibleWidget
{
public:
    explicit SeatGridAccessible(SeatGrid* grid) : QAccessibleWidget(grid, QAccessible::List) {}
    ~SeatGridAccessible() override
    {
        for (QAccessible::Id id : std::as_const(ids_))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return grid()->cells().cellCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (const auto it = ids_.constFind(index); it != ids_.cend())
            return QAccessible::accessibleInterface(*it);
        auto* cell = new SeatCellAccessible(grid(), index);
        ids_.insert(index, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* cell = dynamic_cast<const SeatCellAccessible*>(child);
        return cell ? cell->cell() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // cellAt gives -1 outside the cells, and child(-1) then returns nullptr.
        return child(grid()->cellAt(grid()->mapFromGlobal(QPoint(x, y))));
    }
    QAccessibleInterface* focusChild() const override
    {
        return grid()->hasFocus() ? child(grid()->cursorCell()) : nullptr;
    }

private:
    SeatGrid* grid() const { return static_cast<SeatGrid*>(widget()); }

    mutable QHash<int, QAccessible::Id> ids_;
};

namespace {

QAccessibleInterface* seatGridAccessible(const QString& className, QObject* object)
{
    // QAccessible asks each installed factory with the class name; any other class gets nullptr
    // and falls to the other factories and the defaults.
    if (className == QLatin1String(SeatGrid::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new SeatGridAccessible(static_cast<SeatGrid*>(object));
    return nullptr;
}

} // namespace

SeatGrid::SeatGrid(QWidget* parent) : QWidget(parent)
{
    // A function-local static runs the installation once per process, at the first grid that is
    // built, however many grids follow.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(seatGridAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Safe with paintEvent, which fills every exposed pixel with black first, so Qt need not clear
    // the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(tr("Seat plan"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Lays out from the initial size so that geometry exists before the first paint or size hint.
    layoutCells();
    announceCursor(QAccessible::Focus);
}

void SeatGrid::setCellDescriber(CellText describer)
{
    describer_ = std::move(describer);
    // NameChanged lets a screen reader take up the new wording of the focused cell.
    announceCursor(QAccessible::NameChanged);
}

void SeatGrid::setCellToolTip(CellText toolTip)
{
    toolTip_ = std::move(toolTip);
}

QString SeatGrid::describeCell(int cell) const
{
    return describer_ ? describer_(cell) : CellDescription(cells_, cell);
}

void SeatGrid::refresh()
{
    update();
    announceCursor(QAccessible::NameChanged);
}

void SeatGrid::setRowCount(int rows)
{
    cells_.setRowCount(rows);
    // Keeps the cursor on a real cell when rows are removed; with zero rows it becomes -1, for
    // which cellRect gives an empty rectangle.
    cursor_ = qMin(cursor_, cells_.cellCount() - 1);
    layoutCells();
    updateGeometry();
    update();
}

void SeatGrid::setPlaceCount(int places)
{
    // Places are kept within 1..SeatsPerRow. A cursor past the new last place moves to the last
    // place of its own row: with places going from 10 to 6, a cursor at place 8 of row 2 moves to
    // RowStart(2)+5.
    places_ = qBound(1, places, SeatsPerRow);
    if (PlaceOfCell(cursor_) >= places_)
        cursor_ = RowStart(RowOfCell(cursor_)) + places_ - 1;
    layoutCells();
    updateGeometry();
    update();
}

void SeatGrid::setNumberPlacement(NumberPlacement placement)
{
    placement_ = placement;
    layoutCells();
    update();
}

void SeatGrid::setCursorCell(int cell)
{
    // Clamped into the grid; an unchanged cell returns early, with no repaint, announcement or
    // signal.
    cell = qBound(0, cell, cells_.cellCount() - 1);
    if (cell == cursor_)
        return;
    const QRect old = cellRect(cursor_);
    cursor_ = cell;
    // Both rectangles are widened by 3 px so that the 2 px focus frame is fully erased from the
    // old cell and drawn on the new one.
    update(old.adjusted(-3, -3, 3, 3));
    update(cellRect(cursor_).adjusted(-3, -3, 3, 3));
    announceCursor(QAccessible::Focus);
    emit cursorMoved(cursor_);
}

void SeatGrid::announceCursor(int eventType)
{
    // The grid's description names the cell under the cursor, so that it is
    // heard on entering the grid as well.
    setAccessibleDescription(describeCell(cursor_));
    if (!hasFocus())
        return;
    QAccessibleEvent event(this, QAccessible::Event(eventType));
    // The child index is the cell index, matching SeatGridAccessible's children.
    event.setChild(cursor_);
    QAccessible::updateAccessibility(&event);
}

// A positive fixed pitch is a zoom: fixed 30 gives columns of 30, rows of 40 and a band of 22 (3/4
// of 30, kept within 16..40). Otherwise the pitches fit the size, with one column more than places
// for the row letters. For 800×600 with 20 places and 10 rows: band 25, column 792/21=37, row
// 567/10=56; the shape limits, column at most 4/3 of the row and row at most twice the column,
// leave 37 and 56.
SeatGrid::Pitch SeatGrid::pitchFor(const QSize& size, int fixed) const
{
    const int rows = cells_.rowCount();
    const int columns = places_ + 1;
    if (fixed > 0)
        return {fixed, fixed * 4 / 3, qBound(16, fixed * 3 / 4, 40)};
    const int band = qBound(16, size.height() / 24, 28);
    // At least one pixel per column and row, so the divisions below never give zero.
    const int availW = qMax(columns, size.width() - 2 * Margin);
    const int availH = qMax(rows, size.height() - 2 * Margin - band);
    int column = qMax(1, availW / columns);
    int row = qMax(1, availH / rows);
    // Keep the cells seat-shaped: neither much wider than high nor tall and thin.
    column = qMax(1, qMin(column, row * 4 / 3));
    row = qMax(1, qMin(row, column * 2));
    return {column, row, band};
}

int SeatGrid::fittingPitch(const QSize& area) const
{
    // The column pitch that the unzoomed layout would use for this area.
    return pitchFor(area, 0).column;
}

QSize SeatGrid::neededSize(int columnPitch) const
{
    // For a positive pitch the size is ignored, so the result is the exact zoomed layout: pitch 30
    // with 20 places and 10 rows gives 21×30+8=638 by 10×40+22+8=430.
    const Pitch pitch = pitchFor({}, columnPitch);
    return {(places_ + 1) * pitch.column + 2 * Margin,
            cells_.rowCount() * pitch.row + pitch.band + 2 * Margin};
}

QSize SeatGrid::sizeHint() const
{
    if (fixedPitch_ > 0)
        return neededSize(fixedPitch_);
    // Unzoomed, a nominal 26 px column, 34 px row and 22 px band.
    return {(places_ + 1) * 26 + 2 * Margin, cells_.rowCount() * 34 + 22 + 2 * Margin};
}

QSize SeatGrid::minimumSizeHint() const
{
    if (fixedPitch_ > 0)
        return neededSize(fixedPitch_);
    // Unzoomed, the smallest useful layout: 12 px columns, the same as the smallest zoom step.
    return {(places_ + 1) * 12 + 2 * Margin, cells_.rowCount() * 14 + 16 + 2 * Margin};
}

void SeatGrid::setCellPitch(int pitch)
{
    // Zero or less means fit to the widget; any other pitch is clamped to the smallest and largest
    // zoom steps.
    pitch = pitch <= 0 ? 0 : qBound(ZoomSteps[0], pitch, ZoomSteps[std::size(ZoomSteps) - 1]);
    if (pitch == fixedPitch_)
        return;
    fixedPitch_ = pitch;
    layoutCells();
    updateGeometry();
    update();
}

int SeatGrid::zoomStep(int from, int direction)
{
    // Up gives the first step above from, or the largest; direction zero or less gives the first
    // step below, or the smallest. From 20, up gives 22 and down gives 19.
    if (direction > 0) {
        for (int step : ZoomSteps) {
            if (step > from)
                return step;
        }
        return ZoomSteps[std::size(ZoomSteps) - 1];
    }
    for (auto it = std::rbegin(ZoomSteps); it != std::rend(ZoomSteps); ++it) {
        if (*it < from)
            return *it;
    }
    return ZoomSteps[0];
}

void SeatGrid::layoutCells()
{
    const Pitch pitch = pitchFor(size(), fixedPitch_);
    colPitch_ = pitch.column;
    rowPitch_ = pitch.row;
    band_ = pitch.band;
    // Centres the letter column and the places across the widget.
    left_ = (width() - colPitch_ * (places_ + 1)) / 2;
    top_ = Margin + band_;

    // A gap of one eighth of the column pitch separates neighbouring pictures. Pictures take 3/4
    // of the row when the number is drawn over them and 11/20 when it sits below: a 37×56 pitch
    // gives 33×42 or 33×30.
    const int gap = qMax(1, colPitch_ / 8);
    const int pictureHeight =
        placement_ == NumberPlacement::OverPicture ? rowPitch_ * 3 / 4 : rowPitch_ * 11 / 20;
    pictureSize_ = QSize(qMax(1, colPitch_ - gap), qMax(1, pictureHeight));
    // Cached pictures belong to the old size; pictureOf renders them again on the next use.
    for (QPixmap& pixmap : pictures_)
        pixmap = QPixmap();
}

QPointF SeatGrid::cellCoordinates(const QPoint& pos) const
{
    // Turns a widget position into fractional place and row, with 0 at the first seat column and
    // the first row; positionOf is its inverse.
    return {qreal(pos.x() - left_ - colPitch_) / colPitch_, qreal(pos.y() - top_) / rowPitch_};
}

QPoint SeatGrid::positionOf(const QPointF& coordinates) const
{
    return QPointF(left_ + colPitch_ + coordinates.x() * colPitch_,
                   top_ + coordinates.y() * rowPitch_)
        .toPoint();
}

QRect SeatGrid::screenRect() const
{
    // The band spans the seat columns only, not the letter column, and stops 2 px short of the
    // first row.
    return {left_ + colPitch_, Margin, places_ * colPitch_, band_ - 2};
}

const QPixmap& SeatGrid::pictureOf(SeatPicture picture)
{
    // Indexed by the picture's enum value; rendered at the device pixel ratio so that it stays
    // sharp on high-density displays.
    QPixmap& pixmap = pictures_[size_t(picture)];
    if (pixmap.isNull()) {
        const qreal ratio = devicePixelRatioF();
        pixmap = QPixmap(pictureSize_ * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        PaintSeatPicture(p, QRectF(QPointF(0, 0), QSizeF(pictureSize_)), picture);
    }
    return pixmap;
}

QRect SeatGrid::cellRect(int cell) const
{
    if (cell < 0 || cell >= cells_.cellCount())
        return {};
    // place+1 because column 0 holds the row letters; a cell out of range gives a null rectangle.
    return QRect(left_ + (PlaceOfCell(cell) + 1) * colPitch_, top_ + RowOfCell(cell) * rowPitch_,
                 colPitch_, rowPitch_);
}

QRect SeatGrid::pictureRect(int cell) const
{
    const QRect r = cellRect(cell);
    if (r.isNull())
        return {};
    // The picture is centred across the cell and sits at its top, leaving the rest of the row for
    // a number below.
    return QRect(r.left() + (colPitch_ - pictureSize_.width()) / 2, r.top(), pictureSize_.width(),
                 pictureSize_.height());
}

int SeatGrid::cellAt(const QPoint& pos) const
{
    // Points left of the seats or above the rows are rejected first, because integer division
    // truncates towards zero: with colPitch_ 37, x 10 px left of the seats would still give place
    // 0.
    if (pos.x() < left_ + colPitch_ || pos.y() < top_)
        return -1;
    const int place = (pos.x() - left_) / colPitch_ - 1;
    const int row = (pos.y() - top_) / rowPitch_;
    if (place >= places_ || row >= cells_.rowCount())
        return -1;
    return CellIndexOf(row, place);
}

bool SeatGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // A cell's tip is its row letter, for cells far from the letters.
        auto* help = static_cast<QHelpEvent*>(event);
        const int cell = cellAt(help->pos());
        // Handling the tip here and returning true keeps the base class from showing a tip of its
        // own. Passing cellRect hides the tip once the pointer leaves that cell, and outside any
        // cell an open tip is hidden.
        if (cell >= 0)
            QToolTip::showText(help->globalPos(), toolTip_ ? toolTip_(cell) : cells_.tag(cell),
                               this, cellRect(cell));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void SeatGrid::resizeEvent(QResizeEvent* event)
{
    // Lays out before the base handler, so that anything reacting to the resize sees the new
    // pitches.
    layoutCells();
    QWidget::resizeEvent(event);
}

void SeatGrid::paintScreen(QPainter& p)
{
    const QRectF r = screenRect();
    // Skipped when the band is under 8 px either way, too small for the arc and the word.
    if (r.width() < 8 || r.height() < 8)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A shallow arc across the seats, as the screen bends towards the hall.
    const qreal h = r.height();
    const qreal arcBottom = r.top() + h * 0.4;
    QPainterPath arc;
    arc.moveTo(r.left(), arcBottom);
    // The control point lies above the band's top, so the curve bows upwards between the two ends,
    // which are 40% of the way down the band.
    arc.quadTo(r.center().x(), r.top() - h * 0.15, r.right(), arcBottom);
    p.strokePath(
        arc, QPen(QColor(214, 222, 238), qMax<qreal>(2, h * 0.14), Qt::SolidLine, Qt::RoundCap));
    QFont font(QStringLiteral("Verdana"));
    font.setBold(true);
    font.setPixelSize(qMax(8, int(h * 0.42)));
    font.setLetterSpacing(QFont::PercentageSpacing, 130);
    p.setFont(font);
    p.setPen(QColor(196, 204, 220));
    p.drawText(QRectF(r.left(), arcBottom, r.width(), r.bottom() - arcBottom + 2),
               Qt::AlignHCenter | Qt::AlignVCenter, tr("SCREEN"));
    p.restore();
}

void SeatGrid::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // Needed because the widget paints opaquely: nothing else clears the exposed area.
    p.fillRect(event->rect(), Qt::black);
    if (screenRect().intersects(event->rect()))
        paintScreen(p);

    const int pw = pictureSize_.width();
    const int ph = pictureSize_.height();
    QFont letterFont(QStringLiteral("Verdana"));
    letterFont.setBold(true);
    letterFont.setPixelSize(qMax(7, qMin(colPitch_ * 3 / 5, rowPitch_ / 2)));
    QFont numberFont(QStringLiteral("Verdana"));
    numberFont.setBold(true);
    const bool over = placement_ == NumberPlacement::OverPicture;
    // Over the picture, the number takes the upper 11/20 of it; below it, the number takes the
    // rest of the row under a 2 px gap.
    const int numberHeight = over ? ph * 11 / 20 : rowPitch_ - ph - 2;
    numberFont.setPixelSize(qMax(6, qMin(pw * 9 / 20, numberHeight * 4 / 5)));

    for (int row = 0; row < cells_.rowCount(); ++row) {
        const int y = top_ + row * rowPitch_;
        // Rows wholly outside the exposed area are skipped.
        if (y > event->rect().bottom() || y + rowPitch_ < event->rect().top())
            continue;
        p.setFont(numberFont);
        for (int place = 0; place < places_; ++place) {
            const int cell = CellIndexOf(row, place);
            const QRect picture = pictureRect(cell);
            if (!picture.intersects(event->rect()) && !cellRect(cell).intersects(event->rect()))
                continue;
            const SeatCell& c = cells_[cell];
            p.drawPixmap(picture.topLeft(), pictureOf(c.picture));
            // A number of 0 shows the picture alone.
            if (c.number == 0)
                continue;
            const QString number = QString::number(c.number);
            if (over) {
                p.setPen(Qt::white);
                p.drawText(QRect(picture.left(), picture.top(), pw, numberHeight), Qt::AlignCenter,
                           number);
            } else {
                const QRect label(picture.left(), picture.bottom() + 2, pw, numberHeight);
                QColor ground(Qt::black);
                // A negative class colour leaves no fill, and the ground stays black for the
                // choice of number colour.
                if (c.classColor >= 0) {
                    ground = colorFromNumber(c.classColor);
                    p.fillRect(label, ground);
                }
                if (c.crossed) {
                    // Dark on a light edge, so that it shows on every class colour;
                    // the number stays readable over it.
                    for (const auto& [colour, width] :
                         {std::pair{QColor(255, 255, 255, 170), qMax(2, pw / 10)},
                          std::pair{QColor(40, 40, 40), qMax(1, pw / 18)}}) {
                        // Wide translucent white lines first, then narrower dark ones over them.
                        p.setPen(QPen(colour, width));
                        p.drawLine(label.topLeft(), label.bottomRight());
                        p.drawLine(label.bottomLeft(), label.topRight());
                    }
                }
                p.setPen(NumberColourOn(ground));
                p.drawText(label, Qt::AlignCenter, number);
            }
        }
    }

    // The row letters stay at the left edge of what is in view, over the
    // seats, when a zoomed map is scrolled sideways.
    const int letterX = qMax(left_, visibleRegion().boundingRect().left());
    // When scrolled, the letter column is blanked first so that seats beneath it do not show
    // through the letters.
    if (letterX > left_)
        p.fillRect(QRect(letterX, 0, colPitch_, height()), Qt::black);
    p.setFont(letterFont);
    p.setPen(QColor(255, 255, 192));
    // Letters take the picture's height so that they line up with the pictures rather than with
    // the numbers below them.
    for (int row = 0; row < cells_.rowCount(); ++row)
        p.drawText(QRect(letterX, top_ + row * rowPitch_, colPitch_, ph), Qt::AlignCenter,
                   RowLetter(row));

    if (hasFocus()) {
        // A 2 px yellow frame just inside the cursor cell, drawn only while the grid has focus.
        const QRect r = cellRect(cursor_).adjusted(0, 0, -1, -1);
        p.setPen(QPen(QColor(255, 214, 0), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(1, 1, 0, 0));
    }
}

void SeatGrid::mousePressEvent(QMouseEvent* event)
{
    const int cell = cellAt(event->position().toPoint());
    if (cell < 0) {
        // Presses outside every cell go to the base class.
        QWidget::mousePressEvent(event);
        return;
    }
    // Focus comes first, so that the cursor announcement that follows is sent; the range flag is
    // set for Shift without Ctrl or Alt.
    setFocus(Qt::MouseFocusReason);
    setCursorCell(cell);
    const Qt::KeyboardModifiers mods = event->modifiers();
    emit cellPressed(cell, (mods & Qt::ShiftModifier) &&
                               !(mods & (Qt::ControlModifier | Qt::AltModifier)));
}

void SeatGrid::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is removed so that keypad arrows behave like the others and Shift still
    // marks a range.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool range =
        (mods & Qt::ShiftModifier) && !(mods & (Qt::ControlModifier | Qt::AltModifier));
    const int row = RowOfCell(cursor_);
    const int place = PlaceOfCell(cursor_);
    int target = -1;
    // Arrows stop at the edges; there the target equals the cursor, so nothing moves and no range
    // press is sent. Home and End move within the row without a range press. Space presses the
    // cursor's cell. Other keys, Tab among them, go to the base class.
    switch (event->key()) {
    case Qt::Key_Left:
        target = CellIndexOf(row, qMax(0, place - 1));
        break;
    case Qt::Key_Right:
        target = CellIndexOf(row, qMin(places_ - 1, place + 1));
        break;
    case Qt::Key_Up:
        target = CellIndexOf(qMax(0, row - 1), place);
        break;
    case Qt::Key_Down:
        target = CellIndexOf(qMin(cells_.rowCount() - 1, row + 1), place);
        break;
    case Qt::Key_Home:
        setCursorCell(RowStart(row));
        return;
    case Qt::Key_End:
        setCursorCell(RowStart(row) + places_ - 1);
        return;
    case Qt::Key_Space:
        emit cellPressed(cursor_, range);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (target == cursor_)
        return;
    setCursorCell(target);
    if (range)
        emit cellPressed(target, true);
}

void SeatGrid::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Repaints the cursor cell to show the focus frame and announces it to assistive tools.
    update(cellRect(cursor_).adjusted(-3, -3, 3, 3));
    announceCursor(QAccessible::Focus);
}

void SeatGrid::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Repaints only to erase the frame; nothing is announced once focus has gone.
    update(cellRect(cursor_).adjusted(-3, -3, 3, 3));
}

} // namespace tiravo
