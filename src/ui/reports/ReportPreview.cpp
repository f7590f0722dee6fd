/*
 * Shows a laid-out report as a column of page images in a scroll area, and prints it or saves it
 * as a PDF from a dialog built around that view. ReportPageView maps scroll positions to pages
 * through a fixed pitch (page height plus gap). It paints each visible page once into an image at
 * the current zoom and keeps it in a size-bounded cache, which is emptied whenever the zoom
 * changes. ReportPreview keeps the page spin box and the view in step through currentPageChanged.
 * For a print or a PDF it hands a fresh printer to PaintReport, which lays the report out again;
 * the progress callback drives the progress bar and the Stop button.
 */
#include "ui/reports/ReportPreview.h"

#include "core/program/Messages.h"
#include "core/reports/PrintFile.h"
#include "core/reports/ReportTemplate.h"
#include "ui/reports/ReportControl.h"
#include "ui/reports/ReportPainter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace tiravo {

namespace {

// Every zoom, whether set directly or derived from a fit, is clamped to this range in pixels per
// millimetre.
constexpr qreal MinZoom = 0.5; // pixels per millimetre
constexpr qreal MaxZoom = 20;
// Pages kept painted: a few screens' worth at any zoom.
constexpr int CacheKib = 96 * 1024;

} // namespace

// paperMm_ is read from the printer only here. The cache's capacity and the cost given in image()
// are both in KiB.
ReportPageView::ReportPageView(ReportPages& pages, QPrinter& printer, QWidget* parent)
    : QAbstractScrollArea(parent), pages_(pages), printer_(printer), cache_(CacheKib)
{
    paperMm_ = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    setObjectName(QStringLiteral("ReportPages"));
    setAccessibleName(tr("Pages"));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(24);
    horizontalScrollBar()->setSingleStep(24);
}

int ReportPageView::pageCount() const
{
    return pages_.count();
}

// Rounds the paper size times the zoom; A4 (210 x 297 mm) at 3 px/mm gives 630 x 891 pixels.
QSize ReportPageView::pageSize() const
{
    return {int(std::lround(paperMm_.width() * pixelsPerMm_)),
            int(std::lround(paperMm_.height() * pixelsPerMm_))};
}

// Only records the mode; updateGeometry derives the actual zoom from it and from the viewport.
// Fit::None keeps whatever zoom is current.
void ReportPageView::setFit(Fit fit)
{
    fit_ = fit;
    updateGeometry();
}

// The current page is read before the zoom changes, because currentPage depends on the pitch and
// the pitch depends on the zoom; showPage then scrolls back to that page at the new scale.
void ReportPageView::setZoom(qreal pixelsPerMm)
{
    const int page = currentPage();
    fit_ = Fit::None;
    pixelsPerMm_ = qBound(MinZoom, pixelsPerMm, MaxZoom);
    cache_.clear();
    updateGeometry();
    showPage(page);
}

void ReportPageView::zoomBy(qreal factor)
{
    setZoom(pixelsPerMm_ * factor);
}

// For Fit::Width, a 654-pixel viewport leaves 630 pixels of room, and 630 / 210 mm gives 3 px/mm.
// Fit::Page takes the smaller of the width and height ratios. The cache is emptied only when the
// zoom really changes, so a resize that keeps the zoom reuses the painted pages.
void ReportPageView::updateGeometry()
{
    const QSize room = viewport()->size() - QSize(2 * Gap, 2 * Gap);
    qreal zoom = pixelsPerMm_;
    if (fit_ == Fit::Width)
        zoom = room.width() / paperMm_.width();
    else if (fit_ == Fit::Page)
        zoom = std::min(room.width() / paperMm_.width(), room.height() / paperMm_.height());
    zoom = qBound(MinZoom, zoom, MaxZoom);
    if (!qFuzzyCompare(zoom, pixelsPerMm_)) {
        pixelsPerMm_ = zoom;
        cache_.clear();
    }
    const QSize size = pageSize();
    // Page n starts at n * pitch + Gap, so the total is count pitches plus the leading gap. The
    // range is held to INT_MAX because thousands of pages at a high zoom can exceed an int.
    const qint64 height = qint64(pitch()) * pageCount() + Gap;
    verticalScrollBar()->setRange(
        0, int(std::min<qint64>(INT_MAX, std::max<qint64>(0, height - viewport()->height()))));
    verticalScrollBar()->setPageStep(viewport()->height());
    // Page width plus a gap on each side; the range is 0 when the page fits, and paintEvent then
    // centres it.
    horizontalScrollBar()->setRange(0, std::max(0, size.width() + 2 * Gap - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    viewport()->update();
}

// Uses the point one third down the view rather than its top edge, so a page that has mostly
// scrolled away no longer counts. With a pitch of 903, a 600-pixel view scrolled to 800 gives y =
// 1000, which is page 1.
int ReportPageView::currentPage() const
{
    const qint64 y = verticalScrollBar()->value() + viewport()->height() / 3;
    return int(qBound<qint64>(0, y / pitch(), qint64(pageCount()) - 1));
}

// Puts the gap above the page at the top of the view; the scroll bar clamps the value, so the last
// pages may stop short of the top.
void ReportPageView::showPage(int page)
{
    verticalScrollBar()->setValue(qBound(0, page, pageCount() - 1) * pitch());
}

// Device pixels are mapped to the screen by moving to the printable area's corner and scaling by
// zoom * 25.4 / dpi. At 3 px/mm on a 1200 dpi printer that is about 0.0635. The cache owns the
// image after insert, so the reference returned is the cached one.
const QImage& ReportPageView::image(int page)
{
    if (const QImage* kept = cache_.object(page))
        return *kept;
    const QSize size = pageSize();
    auto* image = new QImage(size, QImage::Format_RGB32);
    image->fill(Qt::white);
    QPainter painter(image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    const QRectF paint = printer_.pageLayout().paintRect(QPageLayout::Millimeter);
    painter.translate(paint.left() * pixelsPerMm_, paint.top() * pixelsPerMm_);
    const qreal scale = pixelsPerMm_ * 25.4 / printer_.resolution();
    painter.scale(scale, scale);
    pages_.paint(painter, page);
    painter.end();
    ++painted_;
    cache_.insert(page, image, int(image->sizeInBytes() / 1024));
    return *cache_.object(page);
}

// Pages narrower than the view are centred, and wider ones start at Gap less the horizontal
// scroll. first is the earliest page that can reach the top of the view. The loop stops at the
// first page below the exposed rect, so image() paints only pages that show.
void ReportPageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QSize size = pageSize();
    const int x =
        std::max(Gap, (viewport()->width() - size.width()) / 2) - horizontalScrollBar()->value();
    const qint64 top = verticalScrollBar()->value();
    const int first = int(std::max<qint64>(0, (top - Gap) / pitch()));
    for (int page = first; page < pageCount(); ++page) {
        const qint64 y = qint64(page) * pitch() + Gap - top;
        if (y > event->rect().bottom())
            break;
        const QRect where(x, int(y), size.width(), size.height());
        if (!where.intersects(event->rect()))
            continue;
        // A translucent shadow offset by 3 pixels, drawn before the page so that only its right
        // and bottom edges remain visible.
        painter.fillRect(where.translated(3, 3), QColor(0, 0, 0, 90));
        painter.drawImage(where.topLeft(), image(page));
    }
    // Reported from here because every scroll repaints the view; the signal is sent only when the
    // page differs from the last one reported.
    const int now = currentPage();
    if (now != lastPage_) {
        lastPage_ = now;
        emit currentPageChanged(now);
    }
}

// The page is read before the zoom is refitted to the new size. Under a fit the view returns to
// that page; with Fit::None the scroll position stays where it was.
void ReportPageView::resizeEvent(QResizeEvent* event)
{
    const int page = currentPage();
    QAbstractScrollArea::resizeEvent(event);
    updateGeometry();
    if (fit_ != Fit::None)
        showPage(page);
}

void ReportPageView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // One wheel notch is 120 units and scales the zoom by 1.15; two notches back give 1.15^-2,
        // about 0.756. Smaller deltas give 0 steps and are accepted without zooming.
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0)
            zoomBy(std::pow(1.15, steps));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// Repaints the whole viewport rather than shifting pixels, because paintEvent places the pages
// from the scroll bar values.
void ReportPageView::scrollContentsBy(int, int)
{
    viewport()->update();
}

ReportPreview::ReportPreview(const RenderedReport& report, ReportPages& pages, QPrinter& printer,
                             std::function<void(const QString&)> fail, QWidget* parent)
    : QDialog(parent), report_(report), fail_(std::move(fail))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(AppTitle + QStringLiteral(" - ") + report.title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    view_ = new ReportPageView(pages, printer, this);

    tools_ = new QToolBar(this);
    tools_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* print = tools_->addAction(tr("&Print..."), this, &ReportPreview::print);
    print->setShortcut(QKeySequence::Print);
    QAction* pdf = tools_->addAction(tr("Save as P&DF..."), this, &ReportPreview::saveAsPdf);
    pdf->setShortcut(QKeySequence::Save);
    tools_->addSeparator();
    tools_->addAction(tr("Fit &Width"), this,
                      [this] { view_->setFit(ReportPageView::Fit::Width); });
    tools_->addAction(tr("Whole Pa&ge"), this,
                      [this] { view_->setFit(ReportPageView::Fit::Page); });
    QAction* in = tools_->addAction(tr("Zoom &In"), this, [this] { view_->zoomBy(1.25); });
    in->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    QAction* out = tools_->addAction(tr("Zoom &Out"), this, [this] { view_->zoomBy(0.8); });
    out->setShortcut(QKeySequence::ZoomOut);
    tools_->addSeparator();
    SpnPage = new QSpinBox(this);
    // At least 1, so that a report without pages still has a valid range.
    SpnPage->setRange(1, std::max(1, pages.count()));
    SpnPage->setAccessibleName(tr("Page"));
    LblPages = new QLabel(tr(" of %1 ").arg(pages.count()), this);
    auto* pageCaption = new QLabel(tr(" P&age "), this);
    pageCaption->setBuddy(SpnPage);
    tools_->addWidget(pageCaption);
    tools_->addWidget(SpnPage);
    tools_->addWidget(LblPages);
    connect(SpnPage, &QSpinBox::valueChanged, this, [this](int page) {
        // Skips the scroll when the chosen page is already current, so the view is not snapped to
        // that page's top.
        if (view_->currentPage() != page - 1)
            view_->showPage(page - 1);
    });
    connect(view_, &ReportPageView::currentPageChanged, this, &ReportPreview::pageChanged);
    tools_->addSeparator();
    tools_->addAction(tr("&Close"), this, &ReportPreview::reject);

    BarPrint = new QProgressBar(this);
    BarPrint->setObjectName(QStringLiteral("PrintProgress"));
    BarPrint->setRange(0, 100);
    CmdStop = new QPushButton(tr("&Stop Printing"), this);
    // Read by the progress callback before the next page is painted.
    connect(CmdStop, &QPushButton::clicked, this, [this] { stop_ = true; });
    auto* printing = new QHBoxLayout;
    printing->addWidget(BarPrint, 1);
    printing->addWidget(CmdStop);
    BarPrint->hide();
    CmdStop->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools_);
    layout->addWidget(view_, 1);
    layout->addLayout(printing);
    // A ticket, or any print of one page, is seen whole; longer reports are
    // read at the width of their pages.
    if (pages.count() == 1)
        view_->setFit(ReportPageView::Fit::Page);
    view_->setFocus();
}

void ReportPreview::pageChanged(int page)
{
    // Blocks valueChanged, which would otherwise call showPage and snap the view to the page top
    // while the user scrolls.
    const QSignalBlocker quiet(SpnPage);
    SpnPage->setValue(page + 1);
}

void ReportPreview::reject()
{
    // Close, Escape and the window's close button all arrive here, so none of them closes the
    // dialog in the middle of a print.
    if (printing_) {
        stop_ = true;
        return;
    }
    QDialog::reject();
}

bool ReportPreview::paintAll(QPrinter& target)
{
    printing_ = true;
    stop_ = false;
    // The toolbar is disabled so that no second print, zoom or Close can start while the event
    // loop runs inside the progress callback.
    tools_->setEnabled(false);
    BarPrint->setValue(0);
    BarPrint->show();
    CmdStop->show();
    CmdStop->setFocus();
    QString error;
    const bool ok = PaintReport(report_, target, &error, [this](int page, int pages) {
        // Shown before each page; page 3 (index 2) of 8 gives 25%.
        BarPrint->setValue(100 * page / std::max(1, pages));
        BarPrint->setFormat(tr("Printing page %1 of %2...").arg(page + 1).arg(pages));
        // Stop Printing can be pressed meanwhile.
        QApplication::processEvents();
        return !stop_;
    });
    BarPrint->hide();
    CmdStop->hide();
    tools_->setEnabled(true);
    view_->setFocus();
    printing_ = false;
    // A stopped print returns false with an empty reason, so only real failures reach fail_.
    if (!ok && !error.isEmpty() && fail_)
        fail_(error);
    return ok;
}

void ReportPreview::print()
{
    // A printer of its own, so choices made in the dialog affect this print only and not the
    // printer behind the preview.
    QPrinter target(QPrinter::HighResolution);
    SetupPrinter(target, report_);
    QPrintDialog dialog(&target, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    paintAll(target);
}

void ReportPreview::saveAsPdf()
{
    // The folder is created first so that the dialog can open in it.
    QDir().mkpath(DefaultPrintFolder());
    const QString suggested =
        QDir(DefaultPrintFolder())
            .filePath(SafeFileName(report_.title.simplified()) + QStringLiteral(".pdf"));
    QString file =
        QFileDialog::getSaveFileName(this, tr("Save as PDF"), suggested, tr("PDF files (*.pdf)"));
    if (file.isEmpty())
        return;
    // "report" becomes "report.pdf", while "A.PDF" is kept as it is.
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    QPrinter target(QPrinter::HighResolution);
    target.setOutputFormat(QPrinter::PdfFormat);
    target.setOutputFileName(file);
    SetupPrinter(target, report_);
    // A failed or stopped export leaves no partial file behind.
    if (!paintAll(target)) {
        QFile::remove(file);
        return;
    }
    // A full disk cuts the file short without a word from the printer.
    if (!PrintFileComplete(file)) {
        QFile::remove(file);
        if (fail_)
            fail_(tr("the file %1 could not be written whole (is the disk full?)")
                      .arg(QDir::toNativeSeparators(file)));
    }
}

} // namespace tiravo
