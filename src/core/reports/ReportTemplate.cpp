/*
 * Reads a report template: a text of sections, each headed by a line "[name]", into a
 * ReportTemplate. TemplateReader splits the text into sections, then reads the settings sections
 * (page, columns, styles) line by line into the template's fields, checks that the page and
 * columns leave a usable layout, and compiles the HTML and row bands as mustache templates into
 * the CompiledBands that ParseReportTemplate creates. Reading stops at the first fault, which
 * LoadedTemplate.error records with its line and reason. LoadReportTemplate reads the file with a
 * byte limit and then hands its text to ParseReportTemplate.
 */
#include "core/reports/ReportTemplate.h"

#include "core/reports/CompiledBands.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace tiravo {

namespace {

// The sections compiled as HTML with escaping; rowBands lists the one-line, cell-by-column bands.
// Both lists and settingReaders together are every section name split accepts.
const QStringList htmlBands{QStringLiteral("report-header"), QStringLiteral("no-data"),
                            QStringLiteral("ticket"), QStringLiteral("report-footer")};
const QStringList rowBands{QStringLiteral("group-header"), QStringLiteral("detail"),
                           QStringLiteral("group-footer"), QStringLiteral("total")};

// "columns" is not a row band, but [styles] may style the column caption row through it. Any name
// not listed, "detail" included, gives Detail.
RowKind rowKindOf(const QString& band)
{
    if (band == QLatin1String("group-header"))
        return RowKind::GroupHeader;
    if (band == QLatin1String("group-footer"))
        return RowKind::GroupFooter;
    if (band == QLatin1String("total"))
        return RowKind::Total;
    if (band == QLatin1String("columns"))
        return RowKind::Columns;
    return RowKind::Detail;
}

// line is the 1-based line of the "[name]" header, so the k-th entry of lines lies on line + 1 +
// k.
struct Section
{
    QString name;
    int line = 0; // of the header
    QStringList lines;
};

// A trailing "mm" or "pt" is only removed, never converted, so "12pt" and "12mm" both give 12.
// Negative values, NaN and infinity are refused.
bool parseNumber(const QString& text, double& value)
{
    bool ok = false;
    QString t = text.trimmed();
    if (t.endsWith(QLatin1String("mm")) || t.endsWith(QLatin1String("pt")))
        t.chop(2);
    value = t.trimmed().toDouble(&ok);
    // "inf" reads as a number too.
    return ok && std::isfinite(value) && value >= 0;
}

// Only the form #rrggbb is accepted; "#fff" or a colour name is refused.
bool parseColor(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    return hex.match(text).hasMatch();
}

// The flags of a [styles] line: the flag's words (its name first) into the
// style; false when they do not fit.
using StyleSetter = bool (*)(RowStyle&, const QStringList& words);

// A flag takes no argument: "bold" is accepted and "bold yes" refused.
template <bool RowStyle::*flag> bool setFlag(RowStyle& style, const QStringList& words)
{
    if (words.size() != 1)
        return false;
    style.*flag = true;
    return true;
}

// Reads only the second word as the colour, e.g. "stripe #f0f0f0".
template <QString RowStyle::*colour> bool setColour(RowStyle& style, const QStringList& words)
{
    if (!parseColor(words.value(1)))
        return false;
    style.*colour = words.value(1);
    return true;
}

// A missing value reads as an empty string, which parseNumber refuses.
bool setSpaceAbove(RowStyle& style, const QStringList& words)
{
    return parseNumber(words.value(1), style.spaceAboveMm);
}

const QHash<QString, StyleSetter>& styleSetters()
{
    static const QHash<QString, StyleSetter> table{
        {QStringLiteral("bold"), &setFlag<&RowStyle::bold>},
        {QStringLiteral("italic"), &setFlag<&RowStyle::italic>},
        {QStringLiteral("line-above"), &setFlag<&RowStyle::lineAbove>},
        {QStringLiteral("line-below"), &setFlag<&RowStyle::lineBelow>},
        {QStringLiteral("shade"), &setColour<&RowStyle::shade>},
        {QStringLiteral("stripe"), &setColour<&RowStyle::stripe>},
        {QStringLiteral("space-above"), &setSpaceAbove},
    };
    return table;
}

} // namespace

ReportTemplate::ReportTemplate() = default;
ReportTemplate::~ReportTemplate() = default;
ReportTemplate::ReportTemplate(ReportTemplate&&) noexcept = default;
ReportTemplate& ReportTemplate::operator=(ReportTemplate&&) noexcept = default;

namespace {

// A template is a page of settings and a few bands: far below these. A file
// of another kind, or one made to hurt, would take the memory of the
// computer (every nested section costs the compiler a level of its own).
constexpr qsizetype MaxTemplateSize = 1024 * 1024; // bytes of a file, characters of a text
constexpr int MaxSectionDepth = 16;

// The line at which a text passes MaxTemplateSize.
template <typename Text> int lineAtSizeLimit(const Text& text)
{
    // Counts newlines within the first MaxTemplateSize units, plus one, giving the line in which
    // the limit falls. For a byte array, as in LoadReportTemplate, the units are bytes.
    return int(text.left(MaxTemplateSize).count('\n')) + 1;
}

// The offset of the first section tag in a mustache source that opens a
// section deeper than MaxSectionDepth, or -1. Follows the tags that change
// the delimiters.
qsizetype tooDeepAt(const QString& source)
{
    // Tracks the current delimiters so that a template that switches to "<% %>" is still measured.
    // Under the default delimiters, "{{{" is closed by "}}}".
    QString open = QStringLiteral("{{");
    QString close = QStringLiteral("}}");
    int depth = 0;
    for (qsizetype at = 0; (at = source.indexOf(open, at)) >= 0;) {
        const qsizetype start = at + open.size();
        QString end = close;
        if (open == QLatin1String("{{") && source.mid(start, 1) == QLatin1String("{"))
            end = QStringLiteral("}}}");
        const qsizetype stop = source.indexOf(end, start);
        if (stop < 0)
            return -1; // the compiler names the unclosed tag
        const QString tag = source.mid(start, stop - start).trimmed();
        if (tag.startsWith(QLatin1Char('#')) || tag.startsWith(QLatin1Char('^'))) {
            if (++depth > MaxSectionDepth)
                return at;
        } else if (tag.startsWith(QLatin1Char('/'))) {
            // An unmatched closing tag never takes the depth below zero, so stray closers cannot
            // make room for deeper nesting later.
            depth = qMax(0, depth - 1);
        } else if (tag.size() > 1 && tag.startsWith(QLatin1Char('=')) &&
                   tag.endsWith(QLatin1Char('='))) {
            // "{{=<% %>=}}" gives open "<%" and close "%>". A set-delimiter tag without exactly
            // two parts leaves the delimiters as they were.
            const QStringList delimiters =
                tag.mid(1, tag.size() - 2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (delimiters.size() == 2) {
                open = delimiters.at(0);
                close = delimiters.at(1);
            }
        }
        at = stop + end.size();
    }
    return -1;
}

// Reads a template's text into out.report, section by section; the first
// fault ends the reading with its line and reason in out.error.
class TemplateReader
{
public:
    TemplateReader(LoadedTemplate& out, const QString& name)
        : out_(out), t_(out.report), name_(name)
    {}

    bool read(const QString& text)
    {
        if (text.size() > MaxTemplateSize)
            return failTooLarge(lineAtSizeLimit(text));
        // The order matters: settings from every section come first in file order, then
        // checkLayout, then the bands, because readRowBand counts cells against the columns and
        // checkLayout needs the final page and column list.
        QList<Section> sections;
        if (!split(text, sections))
            return false;
        // Settings first: the row bands need the columns.
        for (const Section& s : sections) {
            const auto reader = settingReaders().constFind(s.name);
            if (reader != settingReaders().cend() && !forEachSetting(s, *reader))
                return false;
        }
        if (!checkLayout(sections))
            return false;
        for (const Section& s : sections) {
            if (htmlBands.contains(s.name) && !readHtmlBand(s))
                return false;
            if (rowBands.contains(s.name) && !readRowBand(s))
                return false;
        }
        return true;
    }

private:
    // Reads one line of a settings section: its number and its trimmed text.
    using SettingReader = bool (TemplateReader::*)(int lineNo, const QString& line);
    // Sets one [page] key from its value.
    using PageSetter = bool (TemplateReader::*)(int lineNo, const QString& value);

    static const QHash<QString, SettingReader>& settingReaders()
    {
        static const QHash<QString, SettingReader> table{
            {QStringLiteral("page"), &TemplateReader::readPageLine},
            {QStringLiteral("columns"), &TemplateReader::readColumnLine},
            {QStringLiteral("styles"), &TemplateReader::readStyleLine},
        };
        return table;
    }

    static const QHash<QString, PageSetter>& pageSetters()
    {
        static const QHash<QString, PageSetter> table{
            {QStringLiteral("size"), &TemplateReader::setSize},
            {QStringLiteral("orientation"), &TemplateReader::setOrientation},
            {QStringLiteral("margins"), &TemplateReader::setMargins},
            {QStringLiteral("font"), &TemplateReader::setFont},
            {QStringLiteral("font-size"), &TemplateReader::setFontSize},
            {QStringLiteral("qr-size"), &TemplateReader::setQrSize},
            {QStringLiteral("footer"), &TemplateReader::setFooter},
        };
        return table;
    }

    bool fail(int line, const QString& reason)
    {
        out_.error = QStringLiteral("the template %1 is not valid (line %2: %3)")
                         .arg(name_)
                         .arg(line)
                         .arg(reason);
        return false;
    }

public:
    bool failTooLarge(int line)
    {
        return fail(
            line, QStringLiteral("the template is larger than %1 KB").arg(MaxTemplateSize / 1024));
    }

private:
    // The nesting check runs before the mustache compiler sees the source. A fault there is
    // reported at the band's line plus the newlines before the offending tag.
    bool compile(const QString& source, int line, std::unique_ptr<mstch::mustache>& into,
                 bool escapeHtml)
    {
        if (const qsizetype deep = tooDeepAt(source); deep >= 0)
            return fail(line + int(source.left(deep).count(QLatin1Char('\n'))),
                        QStringLiteral("sections nested deeper than %1").arg(MaxSectionDepth));
        // Any occurrence of "qr" in the source, plain text included, marks the template as using
        // QR codes.
        if (source.contains(QLatin1String("qr")))
            t_.compiled->usesQr = true;
        into = std::make_unique<mstch::mustache>(utf8(source));
        if (!into->is_valid())
            return fail(line, fromUtf8(into->error_message()));
        // HTML bands escape their values for HTML. Row bands and the footer get the values
        // unchanged.
        into->set_custom_escape(escapeHtml ? htmlEscape : plain);
        return true;
    }

    // The sections of the text, each begun by its line "[name]".
    bool split(const QString& text, QList<Section>& sections)
    {
        // A header is lowercase letters and hyphens in brackets, so "[Page]" is not a header: it
        // becomes a line of the section before it, or "text before the first section" when none
        // has begun.
        static const QRegularExpression header(QStringLiteral("^\\[([a-z-]+)\\]$"));
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            QString line = lines.at(i);
            // A trailing carriage return is dropped so that files with CRLF line ends read the
            // same as LF ones.
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            const QRegularExpressionMatch m = header.match(line.trimmed());
            if (m.hasMatch()) {
                const QString section = m.captured(1);
                if (!htmlBands.contains(section) && !rowBands.contains(section) &&
                    !settingReaders().contains(section))
                    return fail(i + 1, QStringLiteral("unknown section [%1]").arg(section));
                for (const Section& s : sections) {
                    if (s.name == section)
                        return fail(i + 1, QStringLiteral("[%1] appears twice").arg(section));
                }
                sections.append({section, i + 1, {}});
                continue;
            }
            if (sections.isEmpty()) {
                if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char(';')))
                    continue;
                return fail(i + 1, QStringLiteral("text before the first section"));
            }
            // Band lines are kept untrimmed, since HTML bands keep their layout; settings and row
            // lines are trimmed where they are read.
            sections.last().lines.append(line);
        }
        if (sections.isEmpty())
            return fail(1, QStringLiteral("no section"));
        return true;
    }

    // The lines of a settings section that are neither empty nor comments.
    bool forEachSetting(const Section& s, SettingReader reader)
    {
        // Blank lines and lines starting with ";" are skipped, but they still count toward the
        // line numbers in messages.
        for (int k = 0; k < s.lines.size(); ++k) {
            const QString line = s.lines.at(k).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
                continue;
            if (!(this->*reader)(s.line + 1 + k, line))
                return false;
        }
        return true;
    }

    // "key = value" of [page] and [styles].
    bool splitKey(int lineNo, const QString& line, QString& key, QString& value)
    {
        // The split is at the first "=", so a value, such as a footer, may itself contain "=".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            return fail(lineNo, QStringLiteral("\"key = value\" expected"));
        key = line.left(eq).trimmed().toLower();
        value = line.mid(eq + 1).trimmed();
        return true;
    }

    // [columns]: caption | relative width | alignment
    bool readColumnLine(int lineNo, const QString& line)
    {
        // For example "Amount | 2 | right". A missing width or alignment keeps ReportColumn's
        // default, and "left" or an empty alignment leaves the default alignment too.
        const QStringList parts = line.split(QLatin1Char('|'));
        ReportColumn column;
        column.caption = parts.value(0).trimmed();
        if (parts.size() > 1 && !parseNumber(parts.at(1), column.width))
            return fail(lineNo,
                        QStringLiteral("the width \"%1\" is no number").arg(parts.at(1).trimmed()));
        const QString align = parts.value(2).trimmed().toLower();
        if (align == QLatin1String("right"))
            column.alignment = Qt::AlignRight;
        else if (align == QLatin1String("center"))
            column.alignment = Qt::AlignHCenter;
        else if (!align.isEmpty() && align != QLatin1String("left"))
            return fail(
                lineNo,
                QStringLiteral("alignment is left, right or center, not \"%1\"").arg(align));
        // Checked only after the width and alignment, so with a bad width in a line of too many
        // parts the width is what gets reported.
        if (parts.size() > 3)
            return fail(lineNo, QStringLiteral("a column is caption | width | alignment"));
        t_.columns.append(column);
        return true;
    }

    // [styles]: row kind = flag, flag ...
    bool readStyleLine(int lineNo, const QString& line)
    {
        static const QStringList kinds{QStringLiteral("columns"), QStringLiteral("group-header"),
                                       QStringLiteral("detail"), QStringLiteral("group-footer"),
                                       QStringLiteral("total")};
        QString key, value;
        if (!splitKey(lineNo, line, key, value))
            return false;
        if (!kinds.contains(key))
            return fail(lineNo, QStringLiteral("unknown row kind \"%1\"").arg(key));
        RowStyle style;
        // For example "detail = bold, stripe #f0f0f0, space-above 2mm": each comma-separated part
        // is split into words and its first word, lowercased, chooses the setter. Empty parts are
        // skipped.
        for (const QString& flagText : value.split(QLatin1Char(','))) {
            const QStringList words =
                flagText.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.isEmpty())
                continue;
            const StyleSetter set = styleSetters().value(words.at(0).toLower());
            if (!set || !set(style, words))
                return fail(lineNo, QStringLiteral("unknown style \"%1\"").arg(flagText.trimmed()));
        }
        // Each line builds its style from a default RowStyle, not from an earlier line for the
        // same kind.
        t_.styles.insert(int(rowKindOf(key)), style);
        return true;
    }

    // [page]: key = value
    bool readPageLine(int lineNo, const QString& line)
    {
        QString key, value;
        if (!splitKey(lineNo, line, key, value))
            return false;
        const PageSetter set = pageSetters().value(key);
        if (!set)
            return fail(lineNo, QStringLiteral("unknown page setting \"%1\"").arg(key));
        return (this->*set)(lineNo, value);
    }

    bool setSize(int lineNo, const QString& value)
    {
        static const QMap<QString, QSizeF> named{{QStringLiteral("a4"), {210, 297}},
                                                 {QStringLiteral("a5"), {148, 210}},
                                                 {QStringLiteral("a6"), {105, 148}},
                                                 {QStringLiteral("letter"), {215.9, 279.4}},
                                                 {QStringLiteral("legal"), {215.9, 355.6}}};
        static const QRegularExpression wxh(
            QStringLiteral("^(\\d+(?:\\.\\d+)?)\\s*x\\s*(\\d+(?:\\.\\d+)?)\\s*(?:mm)?$"));
        // Named sizes are checked first and case-insensitively. Otherwise "80 x 200mm" gives 80 by
        // 200, and either side below 30 mm is refused. Without a match the captures are empty and
        // read as 0, which is not used.
        const QRegularExpressionMatch m = wxh.match(value.toLower());
        // Hundreds of digits read as infinity.
        const double w = m.captured(1).toDouble();
        const double h = m.captured(2).toDouble();
        if (named.contains(value.toLower()))
            t_.page.sizeMm = named.value(value.toLower());
        else if (m.hasMatch() && std::isfinite(w) && std::isfinite(h) && w >= 30 && h >= 30)
            t_.page.sizeMm = QSizeF(w, h);
        else
            return fail(lineNo, QStringLiteral("unknown page size \"%1\"").arg(value));
        return true;
    }

    bool setOrientation(int lineNo, const QString& value)
    {
        if (value.compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0)
            t_.page.landscape = true;
        else if (value.compare(QLatin1String("portrait"), Qt::CaseInsensitive) == 0)
            t_.page.landscape = false;
        else
            return fail(lineNo, QStringLiteral("orientation is portrait or landscape"));
        return true;
    }

    bool setMargins(int lineNo, const QString& value)
    {
        QList<double> mm;
        for (const QString& part : value.simplified().split(QLatin1Char(' '))) {
            double v = 0;
            if (!parseNumber(part, v))
                return fail(lineNo, QStringLiteral("margins are millimetres"));
            mm.append(v);
        }
        // One value sets every side. Four values run top, right, bottom, left: "10 15 20 25" gives
        // top 10, right 15, bottom 20 and left 25. An empty value splits into one empty part and
        // is refused as not millimetres.
        if (mm.size() == 1)
            t_.page.marginsMm = QMarginsF(mm[0], mm[0], mm[0], mm[0]);
        else if (mm.size() == 4)
            t_.page.marginsMm = QMarginsF(mm[3], mm[0], mm[1], mm[2]);
        else
            return fail(lineNo, QStringLiteral("margins take one or four values"));
        return true;
    }

    bool setFont(int lineNo, const QString& value)
    {
        if (value.isEmpty())
            return fail(lineNo, QStringLiteral("the font has no name"));
        t_.page.font = value;
        return true;
    }

    bool setFontSize(int lineNo, const QString& value)
    {
        // The size is written before the range check, but a refusal ends the reading.
        double& size = t_.page.fontSizePt;
        if (!parseNumber(value, size) || size < 4 || size > 72)
            return fail(lineNo, QStringLiteral("font-size is 4 to 72 points"));
        return true;
    }

    bool setQrSize(int lineNo, const QString& value)
    {
        if (!parseNumber(value, t_.page.qrSizeMm) || t_.page.qrSizeMm < 10)
            return fail(lineNo, QStringLiteral("qr-size is 10 mm or more"));
        return true;
    }

    bool setFooter(int lineNo, const QString& value)
    {
        t_.page.footer = value;
        // The footer keeps its raw text and is also compiled without HTML escaping.
        return compile(value, lineNo, t_.compiled->footer, false);
    }

    // The page leaves room to print on, and row bands have columns to fill.
    bool checkLayout(const QList<Section>& sections)
    {
        const ReportPage& p = t_.page;
        // Landscape swaps the sides. The margins must leave at least 20 mm each way: on A4
        // portrait, 210 mm wide, left and right margins that add up to more than 190 mm are
        // refused.
        const QSizeF paper = p.landscape ? p.sizeMm.transposed() : p.sizeMm;
        if (p.marginsMm.left() + p.marginsMm.right() > paper.width() - 20 ||
            p.marginsMm.top() + p.marginsMm.bottom() > paper.height() - 20)
            return fail(sections.first().line,
                        QStringLiteral("the margins leave no room on the page"));
        const bool hasRows = std::any_of(sections.cbegin(), sections.cend(), [](const Section& s) {
            return rowBands.contains(s.name);
        });
        if (hasRows && t_.columns.isEmpty())
            return fail(sections.first().line, QStringLiteral("row bands need [columns]"));
        return true;
    }

    // Whether a tag of the band names a group's list of tickets.
    static bool namesTickets(const QString& band)
    {
        // Matches "tickets" as the first name of a tag in any form, e.g. "{{#tickets}}",
        // "{{/tickets}}", "{{{tickets}}}". "\b" excludes longer names such as "ticketsTotal", and
        // only the default delimiters are recognised.
        static const QRegularExpression tag(QStringLiteral("\\{\\{\\s*[#^/&{]?\\s*tickets\\b"));
        return tag.match(band).hasMatch();
    }

    bool readHtmlBand(const Section& s)
    {
        // The ticket band itself does not count, and neither does the detail band in readRowBand.
        // Only the other bands set listsTickets.
        if (s.name != QLatin1String("ticket") && namesTickets(s.lines.join(QLatin1Char('\n'))))
            t_.compiled->listsTickets = true;
        // A compiler error is reported at the band's first line, not at the line inside it.
        return compile(s.lines.join(QLatin1Char('\n')), s.line + 1, t_.compiled->html[s.name],
                       true);
    }

    // One line of cells separated by "|"; a cell "<" widens the one before.
    bool readRowBand(const Section& s)
    {
        QString line;
        int lineNo = s.line + 1;
        for (int k = 0; k < s.lines.size(); ++k) {
            const QString l = s.lines.at(k).trimmed();
            if (l.isEmpty() || l.startsWith(QLatin1Char(';')))
                continue;
            // Only one line that is neither blank nor a comment is allowed. A band with none
            // leaves an empty line, which splits into a single empty cell.
            if (!line.isEmpty())
                return fail(s.line + 1 + k, QStringLiteral("a row band is one line"));
            line = l;
            lineNo = s.line + 1 + k;
        }
        CompiledRow row;
        QStringList texts;
        int column = 0;
        // column counts positions, spans included, so the cells never cover more than the column
        // count. With three columns, "Total | < | {{amount}}" gives a cell at column 0 spanning 2
        // and one at column 2.
        for (const QString& cell : line.split(QLatin1Char('|'))) {
            if (column >= t_.columns.size())
                return fail(lineNo, QStringLiteral("more cells than columns"));
            if (cell.trimmed() == QLatin1String("<")) {
                if (row.cells.isEmpty())
                    return fail(lineNo, QStringLiteral("\"<\" has no cell before it"));
                ++row.cells.last().span;
            } else {
                row.cells.append({QString(), column, 1});
                texts.append(cell);
            }
            ++column;
        }
        if (s.name != QLatin1String("detail") && namesTickets(line))
            t_.compiled->listsTickets = true;
        // The texts of a row are joined by cellSeparator and compiled as one template, so one
        // render yields every cell at once. "<" cells contribute no text.
        if (!compile(texts.join(QLatin1Char(cellSeparator)), lineNo, row.line, false))
            return false;
        // A row band is stored under its row kind, so "detail" fills the Detail row.
        t_.compiled->rows[int(rowKindOf(s.name))] = std::move(row);
        return true;
    }

    LoadedTemplate& out_;
    ReportTemplate& t_;
    const QString& name_;
};

} // namespace

LoadedTemplate LoadReportTemplate(const QString& path)
{
    LoadedTemplate out;
    const QFileInfo info(path);
    if (!info.exists()) {
        out.error = QStringLiteral("the template %1 is missing").arg(path);
        return out;
    }
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        out.error =
            QStringLiteral("the template %1 cannot be read (%2)")
                .arg(path, info.isFile() ? file.errorString() : QStringLiteral("it is not a file"));
        return out;
    }
    // Never more than the limit and a byte: the file may be anything.
    const QByteArray bytes = file.read(MaxTemplateSize + 1);
    if (file.error() != QFileDevice::NoError) {
        out.error =
            QStringLiteral("the template %1 cannot be read (%2)").arg(path, file.errorString());
        return out;
    }
    if (bytes.size() > MaxTemplateSize) {
        // The message line is counted in bytes, and messages name the file with its extension.
        TemplateReader(out, info.fileName()).failTooLarge(lineAtSizeLimit(bytes));
        return out;
    }
    // The bytes are decoded as UTF-8, and the report's name is the file name without its
    // extension.
    out = ParseReportTemplate(QString::fromUtf8(bytes), info.fileName());
    out.report.name = info.completeBaseName();
    return out;
}

LoadedTemplate ParseReportTemplate(const QString& text, const QString& name)
{
    LoadedTemplate out;
    out.report.name = QFileInfo(name).completeBaseName();
    // A fresh CompiledBands is created before reading, because compile writes into t_.compiled,
    // and the same object is shared by every copy of the result.
    out.report.compiled = std::make_shared<CompiledBands>();
    TemplateReader reader(out, name);
    out.ok = reader.read(text);
    return out;
}

} // namespace tiravo
