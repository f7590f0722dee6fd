/*
 * Wraps a SeatGrid in a scroll area that sizes the grid itself and zooms by changing the grid's
 * cell pitch, 0 meaning fit. Every zoom, whether it comes from the buttons, the keys, Ctrl+wheel
 * or setZoom, goes through zoomTo, which sets the pitch, resizes the grid, scrolls so the hall
 * point under an anchor stays put and refreshes the buttons. Only the user's changes emit
 * zoomChanged.
 */
#include "ui/widgets/SeatMapView.h"

#include "ui/widgets/SeatGrid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QToolButton>
#include <QWheelEvent>

namespace tiravo {

SeatMapView::SeatMapView(SeatGrid* grid, QWidget* parent) : QScrollArea(parent), grid_(grid)
{
    setWidget(grid_);
    // The view sizes the grid itself: to the view when fitting, to the room
    // its cells need when zoomed.
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Black around the grid too, whatever the desktop's palette.
    setStyleSheet(QStringLiteral("QScrollArea { background: black; }"));
    // The cell's full width and height are given as margins around its centre, so the whole cell,
    // with half a cell more on each side, comes into view.
    connect(grid_, &SeatGrid::cursorMoved, this, [this](int cell) {
        const QRect r = grid_->cellRect(cell);
        ensureVisible(r.center().x(), r.center().y(), r.width(), r.height());
    });
}

int SeatMapView::zoom() const
{
    return grid_->cellPitch();
}

void SeatMapView::setZoom(int pitch)
{
    zoomTo(pitch, middle());
}

void SeatMapView::zoomIn()
{
    zoomBy(1, middle());
}

void SeatMapView::zoomOut()
{
    zoomBy(-1, middle());
}

void SeatMapView::fit()
{
    if (zoom() == 0)
        return;
    zoomTo(0, middle());
    emit zoomChanged(0);
}

QPoint SeatMapView::middle() const
{
    return viewport()->rect().center();
}

void SeatMapView::zoomBy(int direction, const QPoint& anchor)
{
    // Steps from the pitch shown rather than the stored zoom, so zooming in from fit starts at the
    // fitted size.
    const int from = grid_->columnPitch();
    int pitch = SeatGrid::zoomStep(from, direction);
    if (direction > 0 && pitch <= from)
        return; // as large as it gets
    // Smaller than the whole hall in the view is no use: that is fitting.
    if (direction < 0 && (zoom() == 0 || pitch <= grid_->fittingPitch(viewport()->size())))
        pitch = 0;
    // Zooming out while fitting ends here with no change; otherwise, if a step down from 30 gave
    // 20 while the hall fits the view at 22, the pitch becomes 0 and the grid fits again.
    if (pitch == zoom())
        return;
    zoomTo(pitch, anchor);
    emit zoomChanged(pitch);
}

void SeatMapView::zoomTo(int pitch, const QPoint& anchor)
{
    // The point of the hall under the anchor stays there.
    const QPointF cells = grid_->cellCoordinates(grid_->mapFrom(viewport(), anchor));
    // The anchor's cell coordinates are read before the pitch changes. After placeGrid they give
    // its new pixel position, and scrolling by that minus the anchor puts the same point back
    // under it. Near the hall's edges the scroll bars clamp the values.
    grid_->setCellPitch(pitch);
    placeGrid();
    const QPoint after = grid_->positionOf(cells);
    horizontalScrollBar()->setValue(after.x() - anchor.x());
    verticalScrollBar()->setValue(after.y() - anchor.y());
    updateButtons();
}

void SeatMapView::placeGrid()
{
    const QSize area = viewport()->size();
    // Fitting: the viewport's size, but never below the grid's smallest legible size, past which
    // the view scrolls. Zoomed: the room the cells need, and at least the viewport so the black
    // grid covers it.
    const QSize size = zoom() == 0 ? area.expandedTo(grid_->minimumSizeHint())
                                   : grid_->sizeHint().expandedTo(area);
    if (grid_->size() != size)
        grid_->resize(size);
}

bool SeatMapView::viewportEvent(QEvent* event)
{
    // Widget resizing is off, so each viewport resize must re-place the grid here.
    if (event->type() == QEvent::Resize)
        placeGrid();
    return QScrollArea::viewportEvent(event);
}

void SeatMapView::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    if (dx != 0)
        grid_->update(); // the row letters move to the new left edge
}

void SeatMapView::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    // A step per notch; a touchpad's small turns add up to one.
    wheel_ += event->angleDelta().y();
    // Delivered through the viewport: the position is the viewport's.
    const QPoint anchor = event->position().toPoint();
    // angleDelta counts eighths of a degree and a usual notch is 120, so one notch is one step;
    // wheel_ keeps the remainder, with its sign, between events.
    while (qAbs(wheel_) >= 120) {
        const int direction = wheel_ > 0 ? 1 : -1;
        wheel_ -= direction * 120;
        zoomBy(direction, anchor);
    }
    event->accept();
}

void SeatMapView::addZoomKeys(QWidget* scope)
{
    // Ctrl+= is added beside the platform's ZoomIn keys for layouts where plus needs Shift.
    const QList<std::pair<QKeySequence, void (SeatMapView::*)()>> keys = {
        {QKeySequence::ZoomIn, &SeatMapView::zoomIn},
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), &SeatMapView::zoomIn},
        {QKeySequence::ZoomOut, &SeatMapView::zoomOut},
        {QKeySequence(Qt::CTRL | Qt::Key_0), &SeatMapView::fit},
    };
    for (const auto& [sequence, action] : keys) {
        auto* shortcut = new QShortcut(sequence, scope);
        // The shortcuts are children of scope and fire only while the focus is in scope or one of
        // its children.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    }
}

QWidget* SeatMapView::createZoomButtons()
{
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto make = [&](const QString& text, const QString& name, const QString& tip,
                    void (SeatMapView::*action)()) {
        auto* button = new QToolButton;
        button->setText(text);
        button->setAccessibleName(name);
        button->setToolTip(tip);
        button->setFocusPolicy(Qt::NoFocus); // the keys do the same from anywhere
        connect(button, &QToolButton::clicked, this, action);
        row->addWidget(button);
        return button;
    };
    out_ = make(QStringLiteral("\u2212"), tr("Zoom out"), tr("Smaller seats (Ctrl+minus)"),
                &SeatMapView::zoomOut);
    in_ = make(QStringLiteral("+"), tr("Zoom in"), tr("Larger seats (Ctrl+plus, Ctrl+wheel)"),
               &SeatMapView::zoomIn);
    fit_ = make(tr("Fit"), tr("Fit the hall"), tr("The whole hall in view (Ctrl+0)"),
                &SeatMapView::fit);
    updateButtons();
    return buttons;
}

void SeatMapView::updateButtons()
{
    if (!fit_)
        return;
    const bool fitting = zoom() == 0;
    out_->setEnabled(!fitting);
    fit_->setEnabled(!fitting);
    // Zoom in is disabled once zoomStep gives no larger pitch, the same test zoomBy makes before
    // zooming in.
    in_->setEnabled(SeatGrid::zoomStep(grid_->columnPitch(), 1) > grid_->columnPitch());
}

namespace {

QString zoomKey(const QString& screen, qint64 hallId)
{
    // For example, screen "map" and hall 7 give the key "zoom/map-7".
    return QStringLiteral("zoom/%1-%2").arg(screen).arg(hallId);
}

} // namespace

int StoredZoom(const QString& screen, qint64 hallId)
{
    const QSettings settings(QStringLiteral("tiravo"), QStringLiteral("tiravo"));
    // A missing key reads as 0, which is fit; a negative stored value is taken as fit too.
    return qMax(0, settings.value(zoomKey(screen, hallId), 0).toInt());
}

void StoreZoom(const QString& screen, qint64 hallId, int pitch)
{
    QSettings settings(QStringLiteral("tiravo"), QStringLiteral("tiravo"));
    // Fit is stored by removing the key, so having no entry and choosing fit mean the same.
    if (pitch == 0)
        settings.remove(zoomKey(screen, hallId));
    else
        settings.setValue(zoomKey(screen, hallId), pitch);
}

} // namespace tiravo
