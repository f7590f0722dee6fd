#pragma once

#include <QAbstractScrollArea>
#include <QCache>
#include <QDialog>
#include <QImage>
#include <functional>

class QLabel;
class QPrinter;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QToolBar;

namespace tiravo {

class ReportPages;
struct RenderedReport;

// The pages of a report, one below the other. Only the pages in view are
// painted, each when it first comes into view, so that a report of
// thousands of pages opens as fast as one of a few.
class ReportPageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    ReportPageView(ReportPages& pages, QPrinter& printer, QWidget* parent = nullptr);

    enum class Fit { Width, Page, None };
    void setFit(Fit fit);
    Fit fit() const { return fit_; }
    // Screen pixels per millimetre of paper; sets Fit::None.
    void setZoom(qreal pixelsPerMm);
    qreal zoom() const { return pixelsPerMm_; }
    void zoomBy(qreal factor);

    int pageCount() const;
    QSize pageSize() const; // on the screen, at the zoom
    // The page at the top of the view, from 0.
    int currentPage() const;
    void showPage(int page);

    // How many pages have been painted so far (each at each zoom).
    int paintedPages() const { return painted_; }

Q_SIGNALS:
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int pitch() const { return pageSize().height() + Gap; }
    void updateGeometry();
    const QImage& image(int page);

    static constexpr int Gap = 12;
    ReportPages& pages_;
    QPrinter& printer_;
    QSizeF paperMm_;
    Fit fit_ = Fit::Width;
    qreal pixelsPerMm_ = 3;
    QCache<int, QImage> cache_;
    int painted_ = 0;
    int lastPage_ = -1;
};

// The preview window of a report: its pages, zoom and page number, and from
// there the print on a printer or into a PDF file. Printing shows its
// progress in the window itself and can be stopped there.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    // fail tells the user why a print from here did not come out.
    ReportPreview(const RenderedReport& report, ReportPages& pages, QPrinter& printer,
                  std::function<void(const QString& reason)> fail, QWidget* parent = nullptr);

    ReportPageView* view() const { return view_; }
    bool isPrinting() const { return printing_; }

public Q_SLOTS:
    // While a print runs, closing stops it first.
    void reject() override;

private:
    void print();
    void saveAsPdf();
    // Paints the whole report on the printer with progress and Cancel here;
    // false with the reason shown when it failed, quietly when stopped.
    bool paintAll(QPrinter& target);
    void pageChanged(int page);

    const RenderedReport& report_;
    ReportPageView* view_ = nullptr;
    QToolBar* tools_ = nullptr;
    QSpinBox* SpnPage = nullptr;
    QLabel* LblPages = nullptr;
    QProgressBar* BarPrint = nullptr;
    QPushButton* CmdStop = nullptr;
    std::function<void(const QString&)> fail_;
    bool printing_ = false;
    bool stop_ = false;
};

} // namespace tiravo
