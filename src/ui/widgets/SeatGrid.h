#pragma once

#include "core/seatplan/SeatPlan.h"

#include <QPixmap>
#include <QWidget>
#include <array>
#include <functional>

class QPainter;

namespace tiravo {

// Paints one seat picture stretched to the rectangle (for legends as well as
// the grid). NoSeat paints nothing.
void PaintSeatPicture(QPainter& painter, const QRectF& rect, SeatPicture picture);

// The colour that a seat number is written in on its class colour: black or
// white, whichever stands out more.
QColor NumberColourOn(const QColor& ground);

// The seat grid of a hall: the screen across the top, on the side of row A,
// row letters down the left, then the cells of SeatCells, each its picture
// with its seat number, painted in one widget on black whatever the desktop's
// palette. By default the cells scale with the widget so that a whole row
// always fits across; with a cell pitch set they keep that size and the
// widget asks for the room they need (see SeatMapView).
//
// Any mouse button pressed on a cell, and Space on the cell cursor, report
// the cell through cellPressed; what that does is the screen's business.
// Keyboard: arrows move the cell cursor (Home/End to the ends of the row),
// Shift+arrow moves it and presses the new cell as a range.
class SeatGrid : public QWidget
{
    Q_OBJECT
public:
    // Where the seat number goes: over the top of the picture (designer) or
    // below it on the class colour, with the cross of a taken seat (booking).
    enum class NumberPlacement { OverPicture, BelowPicture };

    explicit SeatGrid(QWidget* parent = nullptr);

    // The cells shown. After changing them call refresh().
    SeatCells& cells() { return cells_; }
    const SeatCells& cells() const { return cells_; }
    void refresh();

    void setRowCount(int rows);
    void setNumberPlacement(NumberPlacement placement);
    // Places shown across a row, counted from the left (all 50 by default):
    // a hall's map need not show the empty right end of the grid.
    void setPlaceCount(int places);

    // What a screen reader hears of a cell, and a cell's tool tip; by default
    // the cell's description and its row letter.
    using CellText = std::function<QString(int cell)>;
    void setCellDescriber(CellText describer);
    void setCellToolTip(CellText toolTip);
    QString describeCell(int cell) const;

    int cursorCell() const { return cursor_; }
    void setCursorCell(int cell);

    // The width of a cell in pixels: 0 (the default) fits the grid to the
    // widget; any other value is kept, and sizeHint() asks for the room.
    void setCellPitch(int pitch);
    int cellPitch() const { return fixedPitch_; }
    // The width of a cell as shown now, and as it would be fitted to an area.
    int columnPitch() const { return colPitch_; }
    int fittingPitch(const QSize& area) const;
    // The next cell pitch up (direction > 0) or down from a pitch.
    static int zoomStep(int from, int direction);

    // A point of the widget in cells (fractions included), counted from the
    // left edge of the first place and the top of row A, and back: what stays
    // under the mouse while the cells change size.
    QPointF cellCoordinates(const QPoint& pos) const;
    QPoint positionOf(const QPointF& coordinates) const;

    // The cell at a point of the widget, -1 outside every cell.
    int cellAt(const QPoint& pos) const;
    // The screen marker across the top.
    QRect screenRect() const;
    // The area of a cell (its picture and number), in widget coordinates.
    QRect cellRect(int cell) const;
    // The picture part of a cell.
    QRect pictureRect(int cell) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // range: Shift held without Ctrl or Alt.
    void cellPressed(int cell, bool range);
    // The cell cursor moved (keyboard or mouse).
    void cursorMoved(int cell);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Pitch
    {
        int column;
        int row;
        int band; // the screen marker's height
    };
    Pitch pitchFor(const QSize& size, int fixed) const;
    QSize neededSize(int columnPitch) const;
    void layoutCells();
    void paintScreen(QPainter& p);
    const QPixmap& pictureOf(SeatPicture picture);
    void announceCursor(int eventType);

    SeatCells cells_;
    CellText describer_;
    CellText toolTip_;
    NumberPlacement placement_ = NumberPlacement::OverPicture;
    int cursor_ = 0;
    int places_ = SeatsPerRow;

    // Layout, renewed on every resize: whole pixels so that every cell has
    // the same size and its pictures can be painted once.
    int fixedPitch_ = 0;
    int left_ = 0;
    int top_ = 0;
    int band_ = 0;
    int colPitch_ = 1;
    int rowPitch_ = 1;
    QSize pictureSize_;
    std::array<QPixmap, SeatPictureCount> pictures_;
};

} // namespace tiravo
