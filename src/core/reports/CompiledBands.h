#pragma once

#include "core/reports/RenderedReport.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <kainjow/mustache.hpp>
#include <map>
#include <memory>
#include <string>

namespace tiravo {

namespace mstch = kainjow::mustache;

// The bands of a template as the reader compiles them and the renderers fill
// them; only the report files include this.

// Separates the cells of a row band while it is rendered as one text.
constexpr char cellSeparator = '\x1f';

inline std::string htmlEscape(const std::string& s)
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
inline std::string plain(const std::string& s)
{
    std::string out = s;
    std::erase(out, cellSeparator);
    return out;
}

inline std::string utf8(const QString& s)
{
    return s.toStdString();
}

inline QString fromUtf8(const std::string& s)
{
    return QString::fromStdString(s);
}

struct CompiledRow
{
    std::unique_ptr<mstch::mustache> line; // the cells joined by cellSeparator
    QList<ReportCell> cells;               // column and span of each rendered cell
};

struct CompiledBands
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

} // namespace tiravo
