#include "core/reports/ReportTemplate.h"

#include "core/db/Common.h"
#include "core/db/Language.h"
#include "core/masters/Schedule.h"
#include "core/reports/AuditReport.h"
#include "core/reports/ShiftReport.h"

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
#include <kainjow/mustache.hpp>

namespace tiravo {

namespace mstch = kainjow::mustache;

namespace {

// Separates the cells of a row band while it is rendered as one text.
constexpr char cellSeparator = '\x1f';

std::string htmlEscape(const std::string& s)
{
    std::string out;
    out.reserve(s.size() + 16);
    for (const char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Values of the row bands go in unescaped, but without the separator of
// their cells: a name holding it would push the rest of its row one column on.
std::string plain(const std::string& s)
{
    std::string out = s;
    std::erase(out, cellSeparator);
    return out;
}

std::string utf8(const QString& s)
{
    return s.toStdString();
}

QString fromUtf8(const std::string& s)
{
    return QString::fromStdString(s);
}

struct CompiledRow
{
    std::unique_ptr<mstch::mustache> line; // the cells joined by cellSeparator
    QList<ReportCell> cells;               // column and span of each rendered cell
};

const QStringList htmlBands{QStringLiteral("report-header"), QStringLiteral("no-data"),
                            QStringLiteral("ticket"), QStringLiteral("report-footer")};
const QStringList rowBands{QStringLiteral("group-header"), QStringLiteral("detail"),
                           QStringLiteral("group-footer"), QStringLiteral("total")};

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

struct Section
{
    QString name;
    int line = 0; // of the header
    QStringList lines;
};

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

bool parseColor(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    return hex.match(text).hasMatch();
}

// The flags of a [styles] line: the flag's words (its name first) into the
// style; false when they do not fit.
using StyleSetter = bool (*)(RowStyle&, const QStringList& words);

template <bool RowStyle::*flag> bool setFlag(RowStyle& style, const QStringList& words)
{
    if (words.size() != 1)
        return false;
    style.*flag = true;
    return true;
}

template <QString RowStyle::*colour> bool setColour(RowStyle& style, const QStringList& words)
{
    if (!parseColor(words.value(1)))
        return false;
    style.*colour = words.value(1);
    return true;
}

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

struct ReportTemplate::Compiled
{
    std::map<QString, std::unique_ptr<mstch::mustache>> html;
    std::map<int, CompiledRow> rows;
    std::unique_ptr<mstch::mustache> footer;
    // Whether a band names the QR code's text; made for every ticket only then.
    bool usesQr = false;
    // Whether a band but [ticket] and [detail] may list a group's tickets:
    // only then are the values of every ticket kept together.
    bool listsTickets = false;
};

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
    return int(text.left(MaxTemplateSize).count('\n')) + 1;
}

// The offset of the first section tag in a mustache source that opens a
// section deeper than MaxSectionDepth, or -1. Follows the tags that change
// the delimiters.
qsizetype tooDeepAt(const QString& source)
{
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
            depth = qMax(0, depth - 1);
        } else if (tag.size() > 1 && tag.startsWith(QLatin1Char('=')) &&
                   tag.endsWith(QLatin1Char('='))) {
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
    bool compile(const QString& source, int line, std::unique_ptr<mstch::mustache>& into,
                 bool escapeHtml)
    {
        if (const qsizetype deep = tooDeepAt(source); deep >= 0)
            return fail(line + int(source.left(deep).count(QLatin1Char('\n'))),
                        QStringLiteral("sections nested deeper than %1").arg(MaxSectionDepth));
        if (source.contains(QLatin1String("qr")))
            t_.compiled->usesQr = true;
        into = std::make_unique<mstch::mustache>(utf8(source));
        if (!into->is_valid())
            return fail(line, fromUtf8(into->error_message()));
        into->set_custom_escape(escapeHtml ? htmlEscape : plain);
        return true;
    }

    // The sections of the text, each begun by its line "[name]".
    bool split(const QString& text, QList<Section>& sections)
    {
        static const QRegularExpression header(QStringLiteral("^\\[([a-z-]+)\\]$"));
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            QString line = lines.at(i);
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
            sections.last().lines.append(line);
        }
        if (sections.isEmpty())
            return fail(1, QStringLiteral("no section"));
        return true;
    }

    // The lines of a settings section that are neither empty nor comments.
    bool forEachSetting(const Section& s, SettingReader reader)
    {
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
        for (const QString& flagText : value.split(QLatin1Char(','))) {
            const QStringList words =
                flagText.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.isEmpty())
                continue;
            const StyleSetter set = styleSetters().value(words.at(0).toLower());
            if (!set || !set(style, words))
                return fail(lineNo, QStringLiteral("unknown style \"%1\"").arg(flagText.trimmed()));
        }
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
        return compile(value, lineNo, t_.compiled->footer, false);
    }

    // The page leaves room to print on, and row bands have columns to fill.
    bool checkLayout(const QList<Section>& sections)
    {
        const ReportPage& p = t_.page;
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
        static const QRegularExpression tag(QStringLiteral("\\{\\{\\s*[#^/&{]?\\s*tickets\\b"));
        return tag.match(band).hasMatch();
    }

    bool readHtmlBand(const Section& s)
    {
        if (s.name != QLatin1String("ticket") && namesTickets(s.lines.join(QLatin1Char('\n'))))
            t_.compiled->listsTickets = true;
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
            if (!line.isEmpty())
                return fail(s.line + 1 + k, QStringLiteral("a row band is one line"));
            line = l;
            lineNo = s.line + 1 + k;
        }
        CompiledRow row;
        QStringList texts;
        int column = 0;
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
        if (!compile(texts.join(QLatin1Char(cellSeparator)), lineNo, row.line, false))
            return false;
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
        TemplateReader(out, info.fileName()).failTooLarge(lineAtSizeLimit(bytes));
        return out;
    }
    out = ParseReportTemplate(QString::fromUtf8(bytes), info.fileName());
    out.report.name = info.completeBaseName();
    return out;
}

LoadedTemplate ParseReportTemplate(const QString& text, const QString& name)
{
    LoadedTemplate out;
    out.report.name = QFileInfo(name).completeBaseName();
    out.report.compiled = std::make_shared<ReportTemplate::Compiled>();
    TemplateReader reader(out, name);
    out.ok = reader.read(text);
    return out;
}

QString TicketCode(const ReportTicket& ticket)
{
    return QStringLiteral("TIRAVO;TICKET=%1;DATE=%2;HALL=%3;SHOW=%4;SEATS=%5")
        .arg(ticket.ticketNo)
        .arg(ticket.showDate.toString(Qt::ISODate))
        .arg(ticket.hallId)
        .arg(ticket.showId)
        .arg(ticket.seatList.join(QLatin1Char(' ')));
}

namespace {

// Lists of kainjow data copy their elements on every push_back; reports hold
// thousands of tickets, so elements are moved in instead.
void reserve(mstch::data& list, std::size_t n)
{
    const_cast<mstch::list&>(list.list_value()).reserve(n);
}
void append(mstch::data& list, mstch::data&& item)
{
    const_cast<mstch::list&>(list.list_value()).push_back(std::move(item));
}
void put(mstch::data& object, const char* key, mstch::data&& value)
{
    object[key] = std::move(value);
}

void sumsInto(const TicketSums& sums, mstch::data& d)
{
    put(d, "count", mstch::data(std::to_string(sums.count)));
    put(d, "seats", mstch::data(std::to_string(sums.seats)));
    put(d, "amount", mstch::data(utf8(FormatMoney(sums.amount))));
    put(d, "tax", mstch::data(utf8(FormatMoney(sums.tax))));
    put(d, "surcharge", mstch::data(utf8(FormatMoney(sums.surcharge))));
    put(d, "total", mstch::data(utf8(FormatMoney(sums.total))));
}

mstch::data sumsData(const TicketSums& sums)
{
    mstch::data d;
    sumsInto(sums, d);
    return d;
}

// A date and time as the reports show it; empty for none.
std::string timeText(const QDateTime& time)
{
    if (!time.isValid())
        return {};
    const QTime t = time.time();
    const char clock[] = {' ', char('0' + t.hour() / 10),   char('0' + t.hour() % 10),
                          ':', char('0' + t.minute() / 10), char('0' + t.minute() % 10),
                          '\0'};
    return utf8(FormatDate(time.date())) + clock;
}

std::string weekday(const QDate& date)
{
    static const std::array<std::string, 8> names = [] {
        std::array<std::string, 8> out;
        for (int day = 1; day <= 7; ++day)
            out[std::size_t(day)] = utf8(QLocale::c().dayName(day, QLocale::ShortFormat));
        return out;
    }();
    return date.isValid() ? names[std::size_t(date.dayOfWeek())] : std::string();
}

// The texts of a show date, shared by the tickets of that date.
struct DateTexts
{
    QDate date;
    std::string text;
    std::string weekday;

    const DateTexts& of(const QDate& day)
    {
        if (day != date || text.empty()) {
            date = day;
            text = utf8(FormatDate(day));
            weekday = tiravo::weekday(day);
        }
        return *this;
    }
};

mstch::data ticketData(const ReportTicket& t, bool withQr = true, DateTexts* dates = nullptr)
{
    DateTexts own;
    const DateTexts& day = (dates ? *dates : own).of(t.showDate);
    mstch::data d;
    put(d, "ticketno", mstch::data(std::to_string(t.ticketNo)));
    put(d, "showdate", mstch::data(day.text));
    put(d, "weekday", mstch::data(day.weekday));
    put(d, "hall", mstch::data(utf8(t.hall)));
    put(d, "movie", mstch::data(utf8(t.movie)));
    put(d, "show", mstch::data(utf8(t.showName)));
    put(d, "localshow", mstch::data(utf8(ShowCaption(t.showName))));
    put(d, "localweekday",
        mstch::data(t.showDate.isValid()
                        ? utf8(QLocale(InstalledLanguage())
                                   .dayName(t.showDate.dayOfWeek(), QLocale::ShortFormat))
                        : std::string()));
    put(d, "start", mstch::data(utf8(t.start)));
    put(d, "class", mstch::data(utf8(t.className)));
    put(d, "seats", mstch::data(std::to_string(t.seats)));
    put(d, "seatlist", mstch::data(utf8(t.seatList.join(QLatin1Char(' ')))));
    put(d, "amount", mstch::data(utf8(FormatMoney(t.amount))));
    put(d, "tax", mstch::data(utf8(FormatMoney(t.tax))));
    put(d, "surcharge", mstch::data(utf8(FormatMoney(t.surcharge))));
    put(d, "total", mstch::data(utf8(FormatMoney(t.total))));
    put(d, "status", mstch::data(utf8(t.status)));
    put(d, "cashier", mstch::data(utf8(t.cashier)));
    if (withQr)
        put(d, "qr", mstch::data(utf8(TicketCode(t))));
    put(d, "cancelled", mstch::data(IsCancelled(t)));
    put(d, "soldat", mstch::data(timeText(t.soldAt)));
    put(d, "cancelledat", mstch::data(timeText(t.cancelledAt)));
    put(d, "cancelledby", mstch::data(utf8(t.cancelledBy)));
    if (!t.cancelledStatus.isEmpty()) // absent, so that {{#cancelledstatus}} stays out
        put(d, "cancelledstatus", mstch::data(utf8(t.cancelledStatus)));
    return d;
}

std::string renderWith(mstch::mustache& m, const std::vector<const mstch::data*>& stack)
{
    mstch::context<std::string> ctx;
    for (const mstch::data* d : stack)
        ctx.push(d);
    return m.render(ctx);
}

// Renders the bands of the template over the values: the report header, the
// no-data band when empty, else the ticket pages and the row bands over the
// list `groups` of root (each group with its list "tickets"), and the
// report footer.
// The tickets of the groups made one at a time, when no band lists them:
// count tells how many a group has, make makes the values of one.
struct TicketMaker
{
    std::function<qsizetype(qsizetype group)> count;
    std::function<mstch::data(qsizetype group, qsizetype index)> make;
};

bool renderBands(ReportTemplate::Compiled& c, const mstch::data& root, const char* groups,
                 bool empty, qsizetype rowCount, RenderedReport& out,
                 const std::function<bool()>& nextTicket = {}, const TicketMaker& maker = {})
{
    // Hands each ticket of the group to each, in order; false once it said stop.
    auto forEachTicket = [&](qsizetype group, const mstch::data& g,
                             const std::function<bool(const mstch::data&)>& each) {
        if (maker.make) {
            const qsizetype n = maker.count(group);
            for (qsizetype i = 0; i < n; ++i) {
                const mstch::data t = maker.make(group, i);
                if (!each(t))
                    return false;
            }
            return true;
        }
        for (const mstch::data& t : g.get("tickets")->list_value()) {
            if (!each(t))
                return false;
        }
        return true;
    };
    auto html = [&](const char* band, const std::vector<const mstch::data*>& stack) {
        const auto it = c.html.find(QLatin1String(band));
        if (it == c.html.end())
            return;
        ReportBlock block;
        block.type = ReportBlock::Type::Html;
        block.html = fromUtf8(renderWith(*it->second, stack));
        out.blocks.append(block);
    };
    // The texts that many rows repeat (halls, movies, amounts, names) are
    // kept once: a year's report has millions of cells.
    QSet<QString> shared;
    auto row = [&](RowKind kind, const std::vector<const mstch::data*>& stack,
                   QList<ReportRow>& rows) {
        const auto it = c.rows.find(int(kind));
        if (it == c.rows.end())
            return;
        const QStringList texts =
            fromUtf8(renderWith(*it->second.line, stack)).split(QLatin1Char(cellSeparator));
        ReportRow r;
        r.kind = kind;
        r.cells = it->second.cells;
        for (qsizetype k = 0; k < r.cells.size(); ++k) {
            const QString text = texts.value(k).simplified();
            const auto known = shared.constFind(text);
            if (known != shared.cend()) {
                r.cells[k].text = *known;
                continue;
            }
            // Ticket numbers come once each: let them go now and then.
            if (shared.size() >= 50000)
                shared.clear();
            r.cells[k].text = *shared.insert(text);
        }
        rows.append(std::move(r));
    };

    html("report-header", {&root});
    if (empty) {
        html("no-data", {&root});
    } else {
        const mstch::list& groupList = root.get(groups)->list_value();
        if (c.html.count(QStringLiteral("ticket"))) {
            bool first = true;
            for (std::size_t gi = 0; gi < groupList.size(); ++gi) {
                const mstch::data& g = groupList[gi];
                forEachTicket(qsizetype(gi), g, [&](const mstch::data& t) {
                    if (!first)
                        out.blocks.append({ReportBlock::Type::PageBreak, {}, {}});
                    first = false;
                    html("ticket", {&root, &g, &t});
                    return true;
                });
            }
        }
        if (!c.rows.empty()) {
            ReportBlock block;
            block.type = ReportBlock::Type::Rows;
            block.rows.reserve(rowCount);
            for (std::size_t gi = 0; gi < groupList.size(); ++gi) {
                const mstch::data& g = groupList[gi];
                row(RowKind::GroupHeader, {&root, &g}, block.rows);
                if (!forEachTicket(qsizetype(gi), g, [&](const mstch::data& t) {
                        row(RowKind::Detail, {&root, &g, &t}, block.rows);
                        return !nextTicket || nextTicket();
                    }))
                    return false;
                row(RowKind::GroupFooter, {&root, &g}, block.rows);
            }
            row(RowKind::Total, {&root}, block.rows);
            out.blocks.append(std::move(block));
        }
    }
    html("report-footer", {&root});
    return true;
}

} // namespace

QString RenderedReport::footer(int pageNo, int pages) const
{
    if (page.footer.isEmpty() || !compiled || !compiled->footer)
        return {};
    mstch::data d;
    put(d, "page", mstch::data(std::to_string(pageNo)));
    put(d, "pages", mstch::data(std::to_string(pages)));
    put(d, "title", mstch::data(utf8(title)));
    put(d, "printed", mstch::data(utf8(printed)));
    put(d, "theatre", mstch::data(utf8(theatre)));
    return fromUtf8(compiled->footer->render(d)).trimmed();
}

RenderedReport RenderReport(const ReportTemplate& report, const ReportFilter& filter,
                            const QList<ReportTicket>& tickets, const ReportContext& context,
                            const ReportProgress& progress)
{
    // One step per ticket to gather its values, one to lay out its row.
    const qint64 total = 2 * qint64(tickets.size());
    const qint64 every = qMax<qint64>(1024, total / 200);
    qint64 done = 0;
    auto nextTicket = [&] {
        ++done;
        return !progress || done % every != 0 || progress(done, total);
    };
    if (progress && !progress(0, total)) {
        RenderedReport stopped;
        stopped.cancelled = true;
        return stopped;
    }

    RenderedReport out;
    out.title = ReportTitle(filter);
    out.page = report.page;
    out.columns = report.columns;
    out.styles = report.styles;
    out.ticketCount = int(tickets.size());
    out.theatre = context.theatre;
    out.printed = context.printed.toString(ShortDateFormat() + QStringLiteral(" HH:mm"));
    out.compiled = report.compiled;
    ReportTemplate::Compiled& c = *report.compiled;

    // The values, the tickets grouped by show date (they come sorted by it).
    mstch::data root;
    put(root, "theatre", mstch::data(utf8(context.theatre)));
    put(root, "title", mstch::data(utf8(out.title)));
    put(root, "range", mstch::data(utf8(ReportRange(filter))));
    put(root, "printed", mstch::data(utf8(out.printed)));
    if (!context.user.isEmpty()) // absent, so that {{#user}} sections stay out
        put(root, "user", mstch::data(utf8(context.user)));
    put(root, "count", mstch::data(std::to_string(tickets.size())));
    put(root, "empty", mstch::data(tickets.isEmpty()));

    struct Group
    {
        QDate date;
        qsizetype first = 0, last = 0;
        TicketSums sums;
        TicketSums valid; // the tickets that are not cancelled
    };
    QList<Group> groups;
    TicketSums totals;
    TicketSums valid;
    QMap<QString, TicketSums> byStatus;
    for (qsizetype i = 0; i < tickets.size(); ++i) {
        const ReportTicket& t = tickets.at(i);
        if (groups.isEmpty() || groups.last().date != t.showDate)
            groups.append({t.showDate, i, i, {}, {}});
        groups.last().last = i + 1;
        groups.last().sums.add(t);
        totals.add(t);
        byStatus[t.status].add(t);
        if (!IsCancelled(t)) {
            groups.last().valid.add(t);
            valid.add(t);
        }
    }
    put(root, "totals", sumsData(totals));
    put(root, "valid", sumsData(valid));
    mstch::data statuses(mstch::data::type::list);
    for (auto it = byStatus.cbegin(); it != byStatus.cend(); ++it) {
        mstch::data s;
        put(s, "status", mstch::data(utf8(it.key())));
        sumsInto(it.value(), s);
        append(statuses, std::move(s));
    }
    put(root, "statuses", std::move(statuses));

    mstch::data dates(mstch::data::type::list);
    reserve(dates, std::size_t(groups.size()));
    for (const Group& g : groups) {
        mstch::data d;
        put(d, "date", mstch::data(utf8(FormatDate(g.date))));
        put(d, "weekday", mstch::data(weekday(g.date)));
        sumsInto(g.sums, d);
        put(d, "valid", sumsData(g.valid));
        if (c.listsTickets) {
            mstch::data list(mstch::data::type::list);
            reserve(list, std::size_t(g.last - g.first));
            DateTexts day;
            for (qsizetype i = g.first; i < g.last; ++i) {
                append(list, ticketData(tickets.at(i), c.usesQr, &day));
                if (!nextTicket()) {
                    RenderedReport stopped;
                    stopped.cancelled = true;
                    return stopped;
                }
            }
            put(d, "tickets", std::move(list));
        }
        append(dates, std::move(d));
    }
    put(root, "dates", std::move(dates));

    // Without a band that lists them, each ticket's values are made for its
    // own row and dropped: a year's report would otherwise hold them all.
    TicketMaker maker;
    DateTexts day;
    if (!c.listsTickets) {
        maker.count = [&](qsizetype group) {
            return groups.at(group).last - groups.at(group).first;
        };
        maker.make = [&](qsizetype group, qsizetype index) {
            ++done; // the step of gathering its values
            return ticketData(tickets.at(groups.at(group).first + index), c.usesQr, &day);
        };
    }
    if (!renderBands(c, root, "dates", tickets.isEmpty(), tickets.size() + 2 * groups.size() + 1,
                     out, nextTicket, maker) ||
        (progress && !progress(total, total))) {
        RenderedReport stopped;
        stopped.cancelled = true;
        return stopped;
    }
    return out;
}

RenderedReport RenderShiftReport(const ReportTemplate& report, const ShiftFilter& filter,
                                 const ShiftTickets& tickets, const ReportContext& context)
{
    RenderedReport out;
    out.title = QStringLiteral("Cashier Shift: ") + ShiftCashier(filter);
    out.page = report.page;
    out.columns = report.columns;
    out.styles = report.styles;
    out.ticketCount =
        int(tickets.sales.size() + tickets.cancellations.size() + tickets.unstamped.size());
    out.theatre = context.theatre;
    out.printed = context.printed.toString(ShortDateFormat() + QStringLiteral(" HH:mm"));
    out.compiled = report.compiled;
    const ShiftTotals totals = TotalShift(tickets);

    mstch::data root;
    put(root, "theatre", mstch::data(utf8(context.theatre)));
    put(root, "title", mstch::data(utf8(out.title)));
    put(root, "cashier", mstch::data(utf8(ShiftCashier(filter))));
    put(root, "range", mstch::data(utf8(ShiftRange(filter))));
    put(root, "printed", mstch::data(utf8(out.printed)));
    if (!context.user.isEmpty())
        put(root, "user", mstch::data(utf8(context.user)));
    put(root, "count", mstch::data(std::to_string(out.ticketCount)));
    put(root, "empty", mstch::data(out.ticketCount == 0));
    auto sums = [](const TicketSums& s) {
        mstch::data d = sumsData(s);
        put(d, "any", mstch::data(s.count > 0));
        return d;
    };
    put(root, "sales", sums(totals.sales));
    put(root, "cancellations", sums(totals.cancellations));
    put(root, "refunds", sums(totals.refunds));
    put(root, "unstamped", sums(totals.unstamped));
    put(root, "net", mstch::data(utf8(FormatMoney(totals.netCash))));

    // The tables by status and by class, sales first.
    auto table = [](const char* key, const QList<NamedSums>& sales,
                    const QList<NamedSums>& cancellations) {
        mstch::data list(mstch::data::type::list);
        for (const auto& [section, entries] :
             {std::pair{"Sales", &sales}, std::pair{"Cancellations", &cancellations}}) {
            for (const NamedSums& entry : *entries) {
                mstch::data d = sumsData(entry.sums);
                put(d, "section", mstch::data(section));
                put(d, key, mstch::data(utf8(entry.name)));
                append(list, std::move(d));
            }
        }
        return list;
    };
    put(root, "bystatus", table("status", totals.salesByStatus, totals.cancellationsByStatus));
    put(root, "byclass", table("class", totals.salesByClass, totals.cancellationsByClass));

    // The sections of the row bands; each ticket shows the time of the
    // section's event as "at".
    mstch::data sections(mstch::data::type::list);
    auto section = [&](const char* kind, const QList<ReportTicket>& list, qsizetype first,
                       qsizetype last, const QDateTime ReportTicket::*at) {
        mstch::data d;
        for (const char* flag : {"issale", "iscancellation", "isunstamped"})
            put(d, flag, mstch::data(std::strcmp(flag, kind) == 0));
        TicketSums sectionSums;
        mstch::data rows(mstch::data::type::list);
        reserve(rows, std::size_t(last - first));
        for (qsizetype i = first; i < last; ++i) {
            const ReportTicket& t = list.at(i);
            sectionSums.add(t);
            mstch::data ticket = ticketData(t);
            put(ticket, "at", mstch::data(at ? timeText(t.*at) : std::string()));
            put(ticket, "refund", mstch::data(IsRefund(t)));
            append(rows, std::move(ticket));
        }
        sumsInto(sectionSums, d);
        put(d, "tickets", std::move(rows));
        return d;
    };
    if (!tickets.sales.isEmpty())
        append(sections,
               section("issale", tickets.sales, 0, tickets.sales.size(), &ReportTicket::soldAt));
    if (!tickets.cancellations.isEmpty())
        append(sections, section("iscancellation", tickets.cancellations, 0,
                                 tickets.cancellations.size(), &ReportTicket::cancelledAt));
    const QList<ReportTicket>& unstamped = tickets.unstamped;
    qsizetype groups = 0;
    for (qsizetype first = 0; first < unstamped.size(); ++groups) {
        qsizetype last = first;
        while (last < unstamped.size() &&
               unstamped.at(last).showDate == unstamped.at(first).showDate)
            ++last;
        mstch::data d = section("isunstamped", unstamped, first, last, nullptr);
        put(d, "date", mstch::data(utf8(FormatDate(unstamped.at(first).showDate))));
        put(d, "weekday", mstch::data(weekday(unstamped.at(first).showDate)));
        append(sections, std::move(d));
        first = last;
    }
    put(root, "sections", std::move(sections));

    renderBands(*report.compiled, root, "sections", out.ticketCount == 0,
                out.ticketCount + 2 * (groups + 2) + 1, out);
    return out;
}

RenderedReport RenderAuditReport(const ReportTemplate& report, const AuditFilter& filter,
                                 const AuditEntries& entries, const ReportContext& context)
{
    RenderedReport out;
    out.title = QStringLiteral("Audit Trail: ") + AuditUser(filter);
    out.page = report.page;
    out.columns = report.columns;
    out.styles = report.styles;
    out.ticketCount = int(entries.entries.size());
    out.theatre = context.theatre;
    out.printed = context.printed.toString(ShortDateFormat() + QStringLiteral(" HH:mm"));
    out.compiled = report.compiled;

    mstch::data root;
    put(root, "theatre", mstch::data(utf8(context.theatre)));
    put(root, "title", mstch::data(utf8(out.title)));
    put(root, "auditeduser", mstch::data(utf8(AuditUser(filter))));
    put(root, "kind", mstch::data(utf8(AuditKindName(filter.kind))));
    put(root, "range", mstch::data(utf8(AuditRange(filter))));
    put(root, "printed", mstch::data(utf8(out.printed)));
    if (!context.user.isEmpty())
        put(root, "user", mstch::data(utf8(context.user)));
    put(root, "count", mstch::data(std::to_string(out.ticketCount)));
    put(root, "empty", mstch::data(out.ticketCount == 0));

    // One group per day of the server's clock; each entry is a "ticket" of
    // the row bands.
    const QList<AuditEntry>& list = entries.entries;
    mstch::data days(mstch::data::type::list);
    qsizetype groups = 0;
    for (qsizetype first = 0; first < list.size(); ++groups) {
        const QDate day = list.at(first).at.date();
        qsizetype last = first;
        mstch::data rows(mstch::data::type::list);
        while (last < list.size() && list.at(last).at.date() == day) {
            const AuditEntry& e = list.at(last);
            mstch::data d;
            put(d, "at", mstch::data(utf8(e.at.toString(QStringLiteral("HH:mm:ss")))));
            put(d, "who", mstch::data(utf8(e.user)));
            put(d, "role", mstch::data(utf8(e.role)));
            put(d, "client", mstch::data(utf8(e.client)));
            put(d, "action", mstch::data(utf8(e.action)));
            put(d, "details", mstch::data(utf8(AuditDetails(e))));
            append(rows, std::move(d));
            ++last;
        }
        mstch::data d;
        put(d, "date", mstch::data(utf8(FormatDate(day))));
        put(d, "weekday", mstch::data(weekday(day)));
        put(d, "count", mstch::data(std::to_string(last - first)));
        put(d, "tickets", std::move(rows));
        append(days, std::move(d));
        first = last;
    }
    put(root, "days", std::move(days));
    renderBands(*report.compiled, root, "days", out.ticketCount == 0,
                out.ticketCount + 2 * groups + 1, out);
    return out;
}

} // namespace tiravo
