#pragma once

#include "core/reports/ReportTemplate.h"

#include <QString>
#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QRectF;

namespace tiravo {

// Gives the printer the report's paper, orientation and margins.
void SetupPrinter(QPrinter& printer, const RenderedReport& report);

// Lays the report out on the printer's pages and paints it: HTML bands through
// QTextDocument, the rows of the row bands on the column grid (the column
// captions and the current show date again at the top of each page), and the
// page footer. False with a reason when the printer cannot be painted on.
// progress, when given, hears of each page before it is painted (from 0) and
// of the page count; when it answers false the painting stops there: false
// with an empty reason.
using PageProgress = std::function<bool(int page, int pages)>;
bool PaintReport(const RenderedReport& report, QPrinter& printer, QString* error,
                 const PageProgress& progress = {});

// A report laid out on the pages of a printer, to be painted page by page in
// any order: on that printer, or scaled onto a screen (the preview paints only
// the pages in view). The report and the printer must outlive it.
class ReportPages
{
public:
    ReportPages(const RenderedReport& report, QPrinter& printer);
    ~ReportPages();
    ReportPages(const ReportPages&) = delete;
    ReportPages& operator=(const ReportPages&) = delete;

    int count() const;
    // Paints page p (from 0) with the painter's origin at the top left of the
    // printer's printable area, in the printer's device pixels.
    void paint(QPainter& painter, int p);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Paints the QR code of text into the square rect, with its quiet zone; false
// when the text cannot be encoded.
bool PaintQrCode(QPainter& painter, const QRectF& rect, const QString& text);

} // namespace tiravo
