// The report-template reader: a template file is refused with its line and a
// reason, or read into a page that leaves room to print on, with finite
// measures, and bands that render with tickets.
#include "FuzzCheck.h"
#include "core/reports/ReportData.h"
#include "core/reports/ReportTemplate.h"

#include <QDateTime>
#include <cmath>
#include <cstdint>

using namespace tiravo;

namespace {

bool isFiniteMm(double v)
{
    return std::isfinite(v);
}

QList<ReportTicket> tickets()
{
    ReportTicket a;
    a.ticketNo = 57;
    a.showDate = QDate(2003, 3, 7);
    a.showId = 4;
    a.showName = QStringLiteral("EVENING");
    a.start = QStringLiteral("19:00");
    a.hallId = 1;
    a.hall = QStringLiteral("SCREEN 1");
    a.movie = QStringLiteral("O'NEIL & <SONS> {{x}}");
    a.classId = 2;
    a.className = QStringLiteral("GOLD");
    a.seats = 2;
    a.amount = 200;
    a.tax = 40;
    a.surcharge = 10;
    a.total = 250;
    a.status = QStringLiteral("ONLINE");
    a.cashier = QStringLiteral("ADMIN");
    a.seatList = {QStringLiteral("E1"), QStringLiteral("E2")};
    ReportTicket b = a;
    b.ticketNo = 58;
    b.status = QStringLiteral("CANCEL");
    b.seatList = {QStringLiteral("E3")};
    ReportTicket c = a;
    c.ticketNo = 59;
    c.showDate = QDate(2003, 3, 8);
    return {a, b, c};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    LoadedTemplate loaded = ParseReportTemplate(text, QStringLiteral("fuzz.rpt"));
    if (!loaded.ok) {
        FUZZ_CHECK(loaded.error.startsWith(QLatin1String("the template fuzz.rpt is not valid")));
        return 0;
    }
    FUZZ_CHECK(loaded.error.isEmpty());

    const ReportTemplate& t = loaded.report;
    const ReportPage& p = t.page;
    FUZZ_CHECK(isFiniteMm(p.sizeMm.width()) && isFiniteMm(p.sizeMm.height()));
    FUZZ_CHECK(isFiniteMm(p.marginsMm.left()) && isFiniteMm(p.marginsMm.top()) &&
               isFiniteMm(p.marginsMm.right()) && isFiniteMm(p.marginsMm.bottom()));
    FUZZ_CHECK(p.marginsMm.left() >= 0 && p.marginsMm.top() >= 0 && p.marginsMm.right() >= 0 &&
               p.marginsMm.bottom() >= 0);
    const QSizeF paper = p.landscape ? p.sizeMm.transposed() : p.sizeMm;
    FUZZ_CHECK(p.marginsMm.left() + p.marginsMm.right() < paper.width());
    FUZZ_CHECK(p.marginsMm.top() + p.marginsMm.bottom() < paper.height());
    FUZZ_CHECK(p.fontSizePt >= 4 && p.fontSizePt <= 72);
    FUZZ_CHECK(isFiniteMm(p.qrSizeMm) && p.qrSizeMm >= 10);
    FUZZ_CHECK(!p.font.isEmpty());
    for (const ReportColumn& c : t.columns)
        FUZZ_CHECK(isFiniteMm(c.width) && c.width >= 0);
    for (const RowStyle& s : t.styles)
        FUZZ_CHECK(isFiniteMm(s.spaceAboveMm) && s.spaceAboveMm >= 0);

    // Rendered with tickets and without any, as a print does.
    const ReportFilter filter =
        FilterOf({BookingReport::Window, QDate(2003, 3, 1), QDate(2003, 3, 31)});
    const ReportContext context{QStringLiteral("TIRAVO MULTIPLEX"), QStringLiteral("ADMIN"),
                                QDateTime(QDate(2003, 3, 7), QTime(18, 30))};
    for (const QList<ReportTicket>& selected : {tickets(), QList<ReportTicket>()}) {
        const RenderedReport report = RenderReport(t, filter, selected, context);
        FUZZ_CHECK(report.ticketCount == selected.size());
        for (const ReportBlock& block : report.blocks) {
            for (const ReportRow& row : block.rows) {
                for (const ReportCell& cell : row.cells) {
                    FUZZ_CHECK(cell.column >= 0 && cell.span >= 1);
                    FUZZ_CHECK(cell.column + cell.span <= t.columns.size());
                }
            }
        }
        (void)report.footer(1, 2);
    }
    return 0;
}
