#pragma once

#include <QScrollArea>

class QToolButton;

namespace tiravo {

class SeatGrid;

// The seat grid in a view that scrolls and zooms. At the start the grid fits
// the view: it shrinks with it down to its smallest legible size and scrolls
// below that. Ctrl+plus and Ctrl+minus (also Ctrl+= and the keypad's keys),
// Ctrl with the mouse wheel and the zoom buttons make the seats larger or
// smaller; Ctrl+0 and Fit show the whole hall again. Zooming keeps the seat
// under the mouse (or in the middle of the view) in its place, and the cell
// cursor always stays in view.
class SeatMapView : public QScrollArea
{
    Q_OBJECT
public:
    explicit SeatMapView(SeatGrid* grid, QWidget* parent = nullptr);

    SeatGrid* grid() const { return grid_; }

    // 0 fits the hall to the view; any other value is a cell's width in
    // pixels. setZoom() restores a zoom without announcing it.
    int zoom() const;
    void setZoom(int pitch);
    void zoomIn();
    void zoomOut();
    void fit();

    // The zoom keys work wherever the focus is within scope (the screen).
    void addZoomKeys(QWidget* scope);
    // Zoom out, zoom in and Fit as small buttons for the screen's layout.
    QWidget* createZoomButtons();

Q_SIGNALS:
    // The user changed the zoom: keep it (StoreZoom).
    void zoomChanged(int pitch);

protected:
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void zoomTo(int pitch, const QPoint& anchor);
    void zoomBy(int direction, const QPoint& anchor);
    QPoint middle() const;
    void placeGrid();
    void updateButtons();

    SeatGrid* grid_;
    int wheel_ = 0; // wheel turns not yet a whole step
    QToolButton* out_ = nullptr;
    QToolButton* in_ = nullptr;
    QToolButton* fit_ = nullptr;
};

// The zoom of a hall's map as its user left it, kept in the settings file per
// screen ("map" for the booking screen, "plan" for the designer) and hall;
// 0 is fit.
int StoredZoom(const QString& screen, qint64 hallId);
void StoreZoom(const QString& screen, qint64 hallId, int pitch);

} // namespace tiravo
