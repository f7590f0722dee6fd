/*
 * Turns a RenderedReport into painted pages for any QPrinter, whether a PDF file, a printer or a
 * preview. Page derives the paint area, row height, footer and column edges from the printer's
 * resolution and the report's page settings. layOut walks the blocks once and records each HTML
 * band, caption line and row as a Placed item with its page and y. ReportPages indexes that list
 * by page, so paint() can draw any single page in any order through RowPainter, which keeps each
 * cell's laid-out text for reuse. PaintReport drives ReportPages over all pages, and PaintQrCode
 * draws the codes that HTML bands ask for with qr: image names.
 */
#include "ui/reports/ReportPainter.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <qrencode.h>
#include <vector>

namespace tiravo {

namespace {

// Ids above Qt's reserved base values, so the QR object and its properties do not collide with
// Qt's own formats.
constexpr int QrObjectType = QTextFormat::UserObject + 1;
constexpr int QrTextProperty = QTextFormat::UserProperty + 1;
constexpr int QrSizeProperty = QTextFormat::UserProperty + 2;

// Draws the QR codes of a document as vector squares, so that they stay sharp
// at any printer resolution.
class QrCodeObject : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    // A square whose side, in printer pixels, was stored in the format when the image was
    // replaced.
    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override
    {
        const qreal side = format.doubleProperty(QrSizeProperty);
        return {side, side};
    }
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                    const QTextFormat& format) override
    {
        // The text is the part of the image name after qr:. If encoding fails, nothing is drawn in
        // the rect.
        PaintQrCode(*painter, rect, format.stringProperty(QrTextProperty));
    }
};

// Everything the layout needs to know about the page and the fonts.
class Page
{
public:
    Page(const RenderedReport& report, QPrinter& printer) : report_(report), printer_(printer)
    {
        // All page measures below are in printer pixels at this resolution; mm() converts
        // millimetres with the same dpi.
        dpi_ = printer.resolution();
        const QRect paint = printer.pageLayout().paintRectPixels(int(dpi_));
        width_ = paint.width();
        font_ = QFont(report.page.font);
        font_.setPointSizeF(report.page.fontSizePt);
        const QFontMetricsF fm(font_, &printer);
        // Rows are 1.45 line heights, rounded up to whole pixels: a 20-pixel line gives 29.
        rowHeight_ = std::ceil(fm.height() * 1.45);
        // The footer takes two line heights off the bottom of the paint area, and nothing when the
        // report has no footer.
        footerHeight_ = report.page.footer.isEmpty() ? 0 : std::ceil(fm.height() * 2);
        height_ = paint.height() - footerHeight_;
        // Column widths are weights shared out over the page width: weights 1, 2 and 1 on a
        // 4000-pixel page give edges at 0, 1000, 3000 and 4000.
        qreal weights = 0;
        for (const ReportColumn& c : report.columns)
            weights += c.width;
        qreal x = 0;
        for (const ReportColumn& c : report.columns) {
            columnX_.push_back(x);
            // When the weights add up to zero, every column starts at 0 and nothing divides by
            // zero.
            x += weights > 0 ? width_ * c.width / weights : 0;
        }
        // The extra last edge lets a cell in column c spanning s columns end at columnX(c + s).
        columnX_.push_back(width_);
    }

    qreal mm(qreal v) const { return v * dpi_ / 25.4; }
    qreal width() const { return width_; }
    qreal height() const { return height_; }
    qreal rowHeight() const { return rowHeight_; }
    qreal footerHeight() const { return footerHeight_; }
    const QFont& font() const { return font_; }
    QPrinter& printer() const { return printer_; }
    const RenderedReport& report() const { return report_; }
    qreal columnX(int column) const { return columnX_.at(std::size_t(column)); }

    // A kind that the report gives no style gets a default-constructed RowStyle.
    RowStyle style(RowKind kind) const { return report_.styles.value(int(kind)); }
    qreal spaceAbove(RowKind kind) const { return mm(style(kind).spaceAboveMm); }
    bool hasCaptions() const
    {
        for (const ReportColumn& c : report_.columns) {
            if (!c.caption.isEmpty())
                return true;
        }
        return false;
    }

    // A document for an HTML band, laid out for the printer; tall bands are
    // paginated by the document itself.
    std::unique_ptr<QTextDocument> document(const QString& html, bool paged) const
    {
        auto doc = std::make_unique<QTextDocument>();
        // With the printer as paint device, the document measures fonts at the printer's
        // resolution, so its heights match the page measures.
        doc->documentLayout()->setPaintDevice(&printer_);
        // The handler is parented to the document and is deleted with it.
        doc->documentLayout()->registerHandler(QrObjectType, new QrCodeObject(doc.get()));
        doc->setDefaultFont(font_);
        doc->setDocumentMargin(0);
        doc->setHtml(html);
        // Runs after setHtml, because the image fragments exist only once the HTML is parsed.
        replaceQrImages(*doc);
        // A paged document splits itself into page-height slices; otherwise only the width is
        // fixed and the height follows the content.
        if (paged)
            doc->setPageSize(QSizeF(width_, height_));
        else
            doc->setTextWidth(width_);
        return doc;
    }

private:
    // <img src="qr:TEXT"> becomes a QR code object of the page's qr-size.
    void replaceQrImages(QTextDocument& doc) const
    {
        struct Found
        {
            int position;
            QString text;
        };
        std::vector<Found> found;
        // The positions are collected first and replaced from the last one back, so no edit
        // happens while the blocks are walked and the positions not yet replaced stay where they
        // were found.
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QTextCharFormat format = fragment.charFormat();
                if (!format.isImageFormat())
                    continue;
                const QString name = format.toImageFormat().name();
                if (name.startsWith(QLatin1String("qr:")))
                    found.push_back({fragment.position(), name.mid(3)});
            }
        }
        for (auto it = found.rbegin(); it != found.rend(); ++it) {
            QTextCursor cursor(&doc);
            cursor.setPosition(it->position);
            // An image is one character in the document, so a one-character selection covers it
            // exactly.
            cursor.setPosition(it->position + 1, QTextCursor::KeepAnchor);
            QTextCharFormat qr;
            qr.setObjectType(QrObjectType);
            qr.setProperty(QrTextProperty, it->text);
            // The side given in millimetres by the page settings becomes printer pixels here.
            qr.setProperty(QrSizeProperty, mm(report_.page.qrSizeMm));
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), qr);
        }
    }

    const RenderedReport& report_;
    QPrinter& printer_;
    qreal dpi_ = 72;
    qreal width_ = 0;
    qreal height_ = 0;
    qreal rowHeight_ = 0;
    qreal footerHeight_ = 0;
    QFont font_;
    std::vector<qreal> columnX_;
};

// One thing placed on a page.
struct Placed
{
    enum class What { Html, Captions, Row };
    What what = What::Html;
    int page = 0;
    // Measured from the top of the page's paint area, in printer pixels.
    qreal y = 0;
    int block = 0;
    int row = 0;   // Row: the row of the block
    int slice = 0; // Html: the page of a paginated band
    // The band is drawn from its paginated document, one slice per page.
    bool paged = false;
    // A detail row painted with its kind's stripe colour.
    bool striped = false;
    bool atTop = false; // a row at the top of a page leaves out its space above
};

std::vector<Placed> layOut(const Page& page, int* pageCount)
{
    const RenderedReport& report = page.report();
    std::vector<Placed> placed;
    // current is the zero-based page being filled, y the next free height on it, and pageUsed
    // whether anything has been placed there yet.
    int current = 0;
    qreal y = 0;
    bool pageUsed = false;
    // A 2 mm gap separates each block from the next.
    const qreal gap = page.mm(2);
    auto newPage = [&] {
        ++current;
        y = 0;
        pageUsed = false;
    };

    for (int b = 0; b < report.blocks.size(); ++b) {
        const ReportBlock& block = report.blocks.at(b);
        switch (block.type) {
        case ReportBlock::Type::PageBreak:
            // A page break on an empty page is skipped, so consecutive breaks, or one at the
            // start, make no blank page.
            if (pageUsed)
                newPage();
            break;
        case ReportBlock::Type::Html: {
            // The band is laid out unpaged here only to measure its height; paint() lays it out
            // again.
            const auto doc = page.document(block.html, false);
            const qreal h = doc->size().height();
            // A band that fits on a page moves whole to the next page if it would run past the
            // bottom.
            if (h <= page.height()) {
                if (pageUsed && y + h > page.height())
                    newPage();
                placed.push_back({Placed::What::Html, current, y, b, 0, 0, false, false, false});
                y += h + gap;
                pageUsed = true;
                break;
            }
            // A band taller than a page starts on a new page and is placed once per slice, each
            // slice at the top of its page.
            if (pageUsed)
                newPage();
            const auto paged = page.document(block.html, true);
            const int slices = paged->pageCount();
            for (int s = 0; s < slices; ++s) {
                if (s > 0)
                    newPage();
                placed.push_back({Placed::What::Html, current, 0, b, 0, s, true, false, false});
            }
            // y continues below the last slice: a document 2500 pixels tall on 1000-pixel pages
            // has 3 slices and leaves y at 2500 - 2000 = 500, plus the gap.
            y = paged->size().height() - (slices - 1) * page.height() + gap;
            pageUsed = true;
            break;
        }
        case ReportBlock::Type::Rows: {
            const qreal rowH = page.rowHeight();
            const bool captions = page.hasCaptions();
            const qreal captionH = captions ? rowH : 0;
            int groupHeader = -1;
            int stripe = 0;
            // Places the caption line at the top of the block or of a new page. When asked, it
            // also repeats the open group's header after a page break, so a continued group is
            // still labelled.
            auto startRows = [&](bool repeatGroup) {
                if (captions)
                    placed.push_back(
                        {Placed::What::Captions, current, y, b, 0, 0, false, false, true});
                y += captionH;
                if (repeatGroup && groupHeader >= 0) {
                    placed.push_back(
                        {Placed::What::Row, current, y, b, groupHeader, 0, false, false, true});
                    y += rowH;
                }
                pageUsed = true;
            };
            // The table moves to a new page unless its captions and two rows fit, so it never
            // starts with only captions at the foot of a page.
            if (pageUsed && y + captionH + 2 * rowH > page.height())
                newPage();
            startRows(false);
            bool atTop = true;
            for (int r = 0; r < block.rows.size(); ++r) {
                const RowKind kind = block.rows.at(r).kind;
                // The block's first row follows the captions directly, with no space above.
                const qreal above = atTop ? 0 : page.spaceAbove(kind);
                // A show date's heading stays with its first ticket.
                const qreal needed = above + rowH + (kind == RowKind::GroupHeader ? rowH : 0);
                bool top = atTop;
                if (y + needed > page.height()) {
                    newPage();
                    // Group headers and totals move to the new page without the open group's
                    // header repeated above them.
                    startRows(kind != RowKind::GroupHeader && kind != RowKind::Total);
                    top = true;
                }
                // Computed again because a page break puts the row at the top, where it takes no
                // space above.
                const qreal space = top ? 0 : page.spaceAbove(kind);
                if (kind == RowKind::GroupHeader) {
                    groupHeader = r;
                    stripe = 0;
                }
                // Only detail rows advance the count, and it restarts at each group header, so the
                // 2nd, 4th and later even details of a group are striped.
                const bool striped = kind == RowKind::Detail && (stripe++ % 2 == 1);
                placed.push_back(
                    {Placed::What::Row, current, y + space, b, r, 0, false, striped, top});
                y += space + rowH;
                // After a group footer there is no open group to repeat on the next page.
                if (kind == RowKind::GroupFooter)
                    groupHeader = -1;
                atTop = false;
            }
            y += gap;
            break;
        }
        }
    }
    *pageCount = current + 1;
    return placed;
}

// Paints the rows of a report. Each text of a cell is laid out once for the
// whole report and kept as glyphs: a month's report prints the same halls,
// movies, amounts and names tens of thousands of times, and laying a text
// out costs more than painting it.
class RowPainter
{
public:
    // The rule pen is 0.25 mm wide at the printer's resolution.
    explicit RowPainter(const Page& page) : page_(page), pen_(Qt::black, page.mm(0.25)) {}

    void paint(QPainter& painter, qreal y, RowKind kind, const QList<ReportCell>& cells,
               bool striped)
    {
        const Kind& k = kindOf(kind);
        const QRectF full(0, y, page_.width(), page_.rowHeight());
        // The shade fills the whole row, and a stripe colour, when set, is painted over it.
        if (k.shade.isValid())
            painter.fillRect(full, k.shade);
        if (striped && k.stripe.isValid())
            painter.fillRect(full, k.stripe);
        painter.setPen(pen_);
        if (k.style.lineAbove)
            painter.drawLine(full.topLeft(), full.topRight());
        if (k.style.lineBelow)
            painter.drawLine(full.bottomLeft(), full.bottomRight());
        const qreal pad = page_.mm(1.2);
        for (const ReportCell& cell : cells) {
            // Empty cells are skipped and never enter the cache.
            if (cell.text.isEmpty())
                continue;
            const qreal x0 = page_.columnX(cell.column) + pad;
            const Laid& laid = laidOut(kind, k, cell);
            // The text is centred vertically in the row; laid.x places it for its alignment within
            // the padded room.
            laid.layout->draw(&painter,
                              QPointF(x0 + laid.x, y + (page_.rowHeight() - laid.height) / 2));
        }
    }

private:
    struct Kind
    {
        RowStyle style;
        QFont font;
        QColor shade;
        QColor stripe;
        // Marks a kind whose style and font have been read; kinds_ fills on first use of each
        // kind.
        bool ready = false;
    };
    // A cell's text as painted: its glyphs, where they start in the cell, and
    // the height of their line.
    struct Laid
    {
        // Kept laid out: painting it again shapes nothing, on a PDF file, a
        // printer or a preview alike.
        std::shared_ptr<QTextLayout> layout;
        qreal x = 0;
        qreal height = 0;
    };
    // The key holds the kind, column and span as well as the text, since they decide the font, the
    // room and the alignment.
    struct Key
    {
        int kind;
        int column;
        int span;
        QString text;
        friend bool operator==(const Key&, const Key&) = default;
    };
    friend size_t qHash(const Key& key, size_t seed = 0)
    {
        return qHashMulti(seed, key.kind, key.column, key.span, key.text);
    }

    const Kind& kindOf(RowKind kind)
    {
        // RowKind values index the five entries of kinds_.
        Kind& k = kinds_[std::size_t(kind)];
        if (!k.ready) {
            k.style = page_.style(kind);
            k.font = page_.font();
            k.font.setBold(k.style.bold);
            k.font.setItalic(k.style.italic);
            // An empty colour name leaves the QColor invalid, which paint() reads as no fill.
            if (!k.style.shade.isEmpty())
                k.shade = QColor(k.style.shade);
            if (!k.style.stripe.isEmpty())
                k.stripe = QColor(k.style.stripe);
            k.ready = true;
        }
        return k;
    }

    // The text laid out on one line in the font, on the printer.
    void layOut(const QString& text, const QFont& font, Laid& laid, qreal* width) const
    {
        laid.layout = std::make_shared<QTextLayout>(text, font, &page_.printer());
        laid.layout->setCacheEnabled(true);
        laid.layout->beginLayout();
        QTextLine line = laid.layout->createLine();
        // A line width far beyond any page keeps the text on one unbroken line, and its natural
        // width then tells whether it fits.
        line.setLineWidth(std::numeric_limits<int>::max() / 4.0);
        laid.layout->endLayout();
        laid.height = line.height();
        *width = line.naturalTextWidth();
    }

    const Laid& laidOut(RowKind kind, const Kind& k, const ReportCell& cell)
    {
        const Key key{int(kind), cell.column, cell.span, cell.text};
        // A text already laid out for this kind, column and span is reused as it is.
        if (const auto it = laid_.constFind(key); it != laid_.cend())
            return *it;
        const qreal x0 = page_.columnX(cell.column);
        const qreal x1 = page_.columnX(cell.column + cell.span);
        const qreal pad = page_.mm(1.2);
        // The room is the cell's width less 1.2 mm of padding on each side.
        const qreal room = x1 - x0 - 2 * pad;
        const Qt::Alignment align =
            cell.span > 1 ? Qt::AlignLeft : page_.report().columns.at(cell.column).alignment;
        Laid laid;
        qreal width = 0;
        layOut(cell.text, k.font, laid, &width);
        if (width > room) {
            if (align & Qt::AlignLeft) {
                // Names are shortened; figures are never cut, they get smaller.
                const QFontMetricsF fm(k.font, &page_.printer());
                layOut(fm.elidedText(cell.text, Qt::ElideRight, room), k.font, laid, &width);
            } else {
                QFont smaller = k.font;
                // Right or centred text shrinks to fit, but to no less than 60% of its size. A
                // text 120 pixels wide in 90 pixels of room is set at 75%; one that would need 50%
                // stays at 60%.
                smaller.setPointSizeF(
                    std::max(k.font.pointSizeF() * 0.6, k.font.pointSizeF() * room / width));
                layOut(cell.text, smaller, laid, &width);
            }
        }
        // x is measured from the left of the padded room: right alignment with a room of 300 and a
        // width of 120 gives 180, and centring gives 90.
        if (align & Qt::AlignRight)
            laid.x = room - width;
        else if (align & Qt::AlignHCenter)
            laid.x = (room - width) / 2;
        // Ticket numbers are each printed once: the kept texts are let go
        // from time to time, so that a year's report does not keep them all.
        if (laid_.size() >= 20000)
            laid_.clear();
        // The returned reference points into the hash and stays valid only until the next insert
        // or clear; paint() uses it at once.
        return *laid_.insert(key, laid);
    }

    const Page& page_;
    std::array<Kind, 5> kinds_;
    QHash<Key, Laid> laid_;
    QPen pen_;
};

} // namespace

void SetupPrinter(QPrinter& printer, const RenderedReport& report)
{
    const ReportPage& p = report.page;
    // ExactMatch keeps the page at the report's own size instead of a nearby standard size.
    const QPageSize size(p.sizeMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    printer.setPageLayout(QPageLayout(size,
                                      p.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      p.marginsMm, QPageLayout::Millimeter));
    printer.setDocName(report.title);
    printer.setCreator(QStringLiteral("Tiravo"));
}

struct ReportPages::Impl
{
    // page must be built before rows, which keeps a reference to it; the members are declared in
    // that order.
    Impl(const RenderedReport& report, QPrinter& printer) : page(report, printer), rows(page) {}

    Page page;
    RowPainter rows;
    std::vector<Placed> placed;
    std::vector<std::size_t> firstOfPage; // into placed, one per page and one past the end
};

ReportPages::ReportPages(const RenderedReport& report, QPrinter& printer)
    : d_(std::make_unique<Impl>(report, printer))
{
    // layOut sets this to at least one, even for a report with no blocks.
    int pages = 1;
    d_->placed = layOut(d_->page, &pages);
    // Every entry starts at placed.size(), one past the end.
    d_->firstOfPage.assign(std::size_t(pages) + 1, d_->placed.size());
    // Walking backwards leaves each page's entry at its first item, since lower indices overwrite
    // higher ones. Items only on pages 0 and 2 leave page 1 at the end marker until the next loop.
    for (std::size_t i = d_->placed.size(); i-- > 0;)
        d_->firstOfPage[std::size_t(d_->placed[i].page)] = i;
    // A page with nothing placed on it starts where the next one does.
    for (std::size_t p = std::size_t(pages); p-- > 0;)
        d_->firstOfPage[p] = std::min(d_->firstOfPage[p], d_->firstOfPage[p + 1]);
}

ReportPages::~ReportPages() = default;

int ReportPages::count() const
{
    // One fewer than the entries, as the last entry is the end marker.
    return int(d_->firstOfPage.size()) - 1;
}

void ReportPages::paint(QPainter& painter, int p)
{
    // A page number out of range paints nothing, not even a footer.
    if (p < 0 || p >= count())
        return;
    const Page& page = d_->page;
    const RenderedReport& report = page.report();
    int openBlock = -1;
    std::unique_ptr<QTextDocument> doc;
    for (std::size_t next = d_->firstOfPage[std::size_t(p)];
         next < d_->firstOfPage[std::size_t(p) + 1]; ++next) {
        const Placed& item = d_->placed[next];
        const ReportBlock& block = report.blocks.at(item.block);
        switch (item.what) {
        case Placed::What::Html: {
            // An unpaged band's document is reused for further items of the same block; a paged
            // slice always gets a new one.
            if (openBlock != item.block || item.paged) {
                doc = page.document(block.html, item.paged);
                openBlock = item.block;
            }
            painter.save();
            // A slice starts at slice times the page height in the paged document, so the painter
            // shifts up by that much and clips to one page. Slice 2 of 1000-pixel pages shows
            // document heights 2000 to 3000.
            const qreal top = item.slice * page.height();
            painter.translate(0, item.y - top);
            const QRectF clip(0, top, page.width(), page.height());
            painter.setClipRect(clip, Qt::IntersectClip);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = clip;
            // Text is black unless the HTML sets a colour, whatever the system palette says.
            context.palette.setColor(QPalette::Text, Qt::black);
            doc->documentLayout()->draw(&painter, context);
            painter.restore();
            break;
        }
        case Placed::What::Captions: {
            QList<ReportCell> cells;
            // The captions are painted as a row of the Columns kind, one single-span cell per
            // column.
            for (int c = 0; c < report.columns.size(); ++c)
                cells.append({report.columns.at(c).caption, c, 1});
            d_->rows.paint(painter, item.y, RowKind::Columns, cells, false);
            break;
        }
        case Placed::What::Row: {
            const ReportRow& row = block.rows.at(item.row);
            d_->rows.paint(painter, item.y, row.kind, row.cells, item.striped);
            break;
        }
        }
    }
    // The footer gets the one-based page number and the page count, and is drawn right-aligned at
    // the bottom of the strip below the page's height.
    const QString footer = report.footer(p + 1, count());
    if (!footer.isEmpty()) {
        QFont font = page.font();
        // The footer uses 90% of the body size.
        font.setPointSizeF(report.page.fontSizePt * 0.9);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QRectF area(0, page.height(), page.width(), page.footerHeight());
        painter.drawText(area, int(Qt::AlignRight | Qt::AlignBottom), footer);
    }
}

bool PaintReport(const RenderedReport& report, QPrinter& printer, QString* error,
                 const PageProgress& progress)
{
    // All pages are laid out before painting begins, so the page count is known for progress and
    // footers.
    ReportPages pages(report, printer);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error) {
            *error =
                printer.outputFileName().isEmpty()
                    ? QStringLiteral("the printer %1 cannot be used").arg(printer.printerName())
                    : QStringLiteral("the file %1 cannot be written").arg(printer.outputFileName());
        }
        return false;
    }
    for (int p = 0; p < pages.count(); ++p) {
        // progress is asked before each page. A false answer ends the painter and clears error, so
        // the caller can tell a cancel from a failure.
        if (progress && !progress(p, pages.count())) {
            painter.end();
            if (error)
                error->clear();
            return false;
        }
        // A new page is started before every page but the first, which begin() has already opened.
        if (p > 0 && !printer.newPage()) {
            if (error)
                *error = QStringLiteral("the printer stopped at page %1").arg(p + 1);
            return false;
        }
        pages.paint(painter, p);
    }
    // The output is finished in end(), so a failure there is reported as well.
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("the output could not be finished");
        return false;
    }
    return true;
}

bool PaintQrCode(QPainter& painter, const QRectF& rect, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets the library choose the smallest QR version that holds the text, at medium
    // error correction.
    QRcode* code = QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M);
    if (!code)
        return false;
    const int n = code->width;
    // A quiet zone of four modules surrounds the code, and the smaller side of the rect is shared
    // among n + 8 modules: a 21-module code in 290 pixels gets 10-pixel modules.
    const int quiet = 4;
    const qreal module = std::min(rect.width(), rect.height()) / (n + 2 * quiet);
    painter.save();
    // With antialiasing off, neighbouring squares meet without blended edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(rect, Qt::white);
    const qreal x0 = rect.left() + quiet * module;
    const qreal y0 = rect.top() + quiet * module;
    // One rectangle per run of dark modules in a row keeps the output small.
    for (int r = 0; r < n; ++r) {
        int c = 0;
        while (c < n) {
            // The low bit of each module's byte is its colour, 1 for dark.
            if (!(code->data[r * n + c] & 1)) {
                ++c;
                continue;
            }
            const int start = c;
            while (c < n && (code->data[r * n + c] & 1))
                ++c;
            painter.fillRect(
                QRectF(x0 + start * module, y0 + r * module, (c - start) * module, module),
                Qt::black);
        }
    }
    painter.restore();
    // The code is freed once drawn; an encoding failure returns earlier with nothing painted.
    QRcode_free(code);
    return true;
}

} // namespace tiravo

#include "ReportPainter.moc"
