#pragma once

#include "core/reports/RenderedReport.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>

namespace tiravo {

// Report templates (.rpt) are text files of sections, each begun by a line
// "[name]":
//
//   [page]          key = value lines: size (A4, A5, A6, Letter, Legal or
//                   WIDTHxHEIGHT in mm), orientation (portrait, landscape),
//                   margins (mm: one value, or top right bottom left), font,
//                   font-size (pt), qr-size (mm, the side of a QR code),
//                   footer (text painted at the foot of every page; may use
//                   {{page}}, {{pages}}, {{title}}, {{printed}})
//   [columns]       the grid of the row bands, one column a line:
//                   caption | relative width | left, right or center
//   [styles]        row kind = flags; kinds: columns, group-header, detail,
//                   group-footer, total; flags: bold, italic, shade #rrggbb,
//                   stripe #rrggbb (every other row), line-above, line-below,
//                   space-above MM
//   [report-header] [no-data] [ticket] [report-footer]
//                   HTML bands with mustache tags: {{name}} is escaped;
//                   <img src="qr:{{qr}}"> draws a QR code of the text
//   [group-header] [detail] [group-footer] [total]
//                   row bands: one line of cells separated by "|", each with
//                   mustache tags (plain text, nothing escaped); a cell "<"
//                   joins the cell before it; missing cells are empty
//
// Lines starting with ";" in [page], [columns] and [styles] are comments.
// A report prints: report-header; then no-data when no ticket is selected,
// else every ticket of [ticket] on a page of its own, then the row bands
// (the column captions at the top of each page, per show date a
// group-header, the detail rows and a group-footer, then the total); then
// report-footer.
//
// The values the bands can use: theatre, title, range, printed, user (absent
// when nobody is logged in), count, empty, totals.count .seats .amount .tax
// .surcharge .total, valid (the same sums over the tickets that are not
// cancelled), statuses[status count seats amount tax surcharge total],
// dates[date weekday count seats amount tax surcharge total valid tickets[...]].
// The [ticket] band and the detail rows see one ticket: ticketno showdate
// weekday hall movie show start class seats seatlist amount tax surcharge
// total status cashier payment qr cancelled soldat cancelledat cancelledby
// cancelledstatus, and localshow and localweekday: the show's name and the
// weekday in the language the program speaks (a stored name and an English
// weekday otherwise); the group rows see their date's values.
//
// A booking report (RenderReport, ReportData.h) gives the values above. A
// shift report (RenderShiftReport, ShiftReport.h) groups its rows by section instead of
// by show date and gives: theatre, title, cashier, range, printed, user,
// count, empty, sales cancellations refunds unstamped (each count seats amount
// tax surcharge total any), net (sales less refunds), cash (cash sales less
// cash refunds), bypayment[cashier payment iscash sales refunds net],
// bystatus[section status
// count ... total], byclass[section class count ... total],
// sections[issale iscancellation isunstamped (one of them true) date weekday
// count ... total tickets[... at refund]]: the detail rows see a ticket of
// the section with "at", the time of its sale or cancellation.
//
// An audit trail (RenderAuditReport, AuditReport.h) groups its entries by day and gives:
// theatre, title, auditeduser, kind, range, printed, user, count, empty,
// days[date weekday count tickets[at who role client action details]]: the
// detail rows see one entry.

// A template read from its file; the mustache parts are compiled once.
class ReportTemplate
{
public:
    ReportTemplate();
    ~ReportTemplate();
    ReportTemplate(ReportTemplate&&) noexcept;
    ReportTemplate& operator=(ReportTemplate&&) noexcept;

    QString name; // the file's base name, e.g. "general"
    ReportPage page;
    QList<ReportColumn> columns;
    QHash<int, RowStyle> styles; // by RowKind

    std::shared_ptr<CompiledBands> compiled; // shared with the reports rendered from it
};

struct LoadedTemplate
{
    bool ok = false;
    ReportTemplate report;
    QString error; // the file and the reason it cannot be used
};

// Reads and checks a template file: missing, unreadable and malformed files
// are refused with a reason.
LoadedTemplate LoadReportTemplate(const QString& path);
// The same from text already read (name for messages).
LoadedTemplate ParseReportTemplate(const QString& text, const QString& name);

} // namespace tiravo
