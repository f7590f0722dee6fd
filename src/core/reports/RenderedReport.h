#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <memory>

namespace tiravo {

// What a report template lays out, and a report ready to be laid out on
// pages (the format of the templates: ReportTemplate.h).

struct ReportPage
{
    QSizeF sizeMm{210, 297};
    bool landscape = false;
    QMarginsF marginsMm{12, 12, 12, 12};
    QString font = QStringLiteral("DejaVu Sans");
    double fontSizePt = 9;
    double qrSizeMm = 25;
    QString footer;
};

struct ReportColumn
{
    QString caption;
    double width = 1;
    Qt::Alignment alignment = Qt::AlignLeft;
};

enum class RowKind { Columns, GroupHeader, Detail, GroupFooter, Total };

struct RowStyle
{
    bool bold = false;
    bool italic = false;
    QString shade;
    QString stripe;
    bool lineAbove = false;
    bool lineBelow = false;
    double spaceAboveMm = 0;
};

struct ReportCell
{
    QString text;
    int column = 0;
    int span = 1;
};

struct ReportRow
{
    RowKind kind = RowKind::Detail;
    QList<ReportCell> cells;
};

struct ReportBlock
{
    enum class Type { Html, Rows, PageBreak };
    Type type = Type::Html;
    QString html;
    QList<ReportRow> rows;
};

// A template's bands, compiled once (ReportBands.h).
struct CompiledBands;

// What a print shows besides its tickets; rendering reads nothing else.
struct ReportContext
{
    QString theatre;
    QString user; // who prints; empty when nobody is logged in
    QDateTime printed;
};

// A report ready to be laid out on pages.
struct RenderedReport
{
    QString title;
    ReportPage page;
    QList<ReportColumn> columns;
    QHash<int, RowStyle> styles;
    QList<ReportBlock> blocks;
    int ticketCount = 0;
    bool cancelled = false; // stopped by the progress: nothing to print

    // The footer of a page, numbered from 1.
    QString footer(int page, int pages) const;

    QString theatre;
    QString printed; // the print time as the report shows it
    std::shared_ptr<CompiledBands> compiled;
};

} // namespace tiravo
