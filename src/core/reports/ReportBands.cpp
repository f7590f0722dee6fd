/*
 * Turns report values into mstch data, and the template's compiled bands into blocks of a
 * RenderedReport. startReport copies the template's layout and the context's heading. headingData,
 * sumsData and ticketData build the data trees the bands render against, with put, append and
 * reserve moving values in. renderBands then walks the group list and renders each band through a
 * context stack of root, group and ticket, appending HTML, row and page-break blocks in order.
 * RenderedReport::footer renders the compiled footer for each page from the fields that
 * startReport stored.
 */
#include "core/reports/ReportBands.h"

#include "core/masters/Schedule.h"
#include "core/program/Dates.h"
#include "core/program/Language.h"
#include "core/reports/ReportTemplate.h"

#include <QLocale>
#include <QSet>
#include <QStringList>
#include <array>
#include <vector>

namespace tiravo {

namespace bands {

namespace {

std::string renderWith(mstch::mustache& m, const std::vector<const mstch::data*>& stack)
{
    // The stack is pushed outer first, so by mustache scoping a name missing from the ticket is
    // looked up in the group and then in the root: {{theatre}} inside a ticket band resolves from
    // root.
    mstch::context<std::string> ctx;
    for (const mstch::data* d : stack)
        ctx.push(d);
    return m.render(ctx);
}

} // namespace

RenderedReport startReport(const ReportTemplate& report, const QString& title, int count,
                           const ReportContext& context)
{
    RenderedReport out;
    out.title = title;
    out.page = report.page;
    out.columns = report.columns;
    out.styles = report.styles;
    out.ticketCount = count;
    out.theatre = context.theatre;
    // Formatted once here, so that the heading and every page footer show the same text: the date
    // in ShortDateFormat, then a 24-hour HH:mm.
    out.printed = context.printed.toString(ShortDateFormat() + QStringLiteral(" HH:mm"));
    out.compiled = report.compiled;
    return out;
}

mstch::data headingData(const RenderedReport& out, const ReportContext& context)
{
    mstch::data root;
    put(root, "theatre", mstch::data(utf8(context.theatre)));
    put(root, "title", mstch::data(utf8(out.title)));
    put(root, "printed", mstch::data(utf8(out.printed)));
    if (!context.user.isEmpty())
        put(root, "user", mstch::data(utf8(context.user)));
    put(root, "count", mstch::data(std::to_string(out.ticketCount)));
    put(root, "empty", mstch::data(out.ticketCount == 0));
    return root;
}

void reserve(mstch::data& list, std::size_t n)
{
    // list_value() hands back a const reference; the cast reaches the list stored inside the data
    // so it can be grown in place. Callers create the data with mstch::data::type::list.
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

std::string timeText(const QDateTime& time)
{
    if (!time.isValid())
        return {};
    const QTime t = time.time();
    // Builds " HH:mm" by hand, with a leading space and two-digit fields: 9:05 gives " 09:05",
    // which is appended to the formatted date.
    const char clock[] = {' ', char('0' + t.hour() / 10),   char('0' + t.hour() % 10),
                          ':', char('0' + t.minute() / 10), char('0' + t.minute() % 10),
                          '\0'};
    return utf8(FormatDate(time.date())) + clock;
}

std::string weekday(const QDate& date)
{
    // Index 0 stays empty so that dayOfWeek (1 Monday to 7 Sunday) indexes the array directly. The
    // C locale gives fixed English short names such as "Mon" whatever the installed language;
    // localweekday supplies the installed one.
    static const std::array<std::string, 8> names = [] {
        std::array<std::string, 8> out;
        for (int day = 1; day <= 7; ++day)
            out[std::size_t(day)] = utf8(QLocale::c().dayName(day, QLocale::ShortFormat));
        return out;
    }();
    return date.isValid() ? names[std::size_t(date.dayOfWeek())] : std::string();
}

mstch::data ticketData(const ReportTicket& t, bool withQr, DateTexts* dates)
{
    DateTexts own;
    // Without a caller's DateTexts, a fresh one formats the date for this ticket alone. With one,
    // consecutive tickets of the same show date reuse its texts.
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
    put(d, "payment", mstch::data(utf8(t.payment)));
    if (withQr)
        put(d, "qr", mstch::data(utf8(TicketCode(t))));
    // cancelled is a boolean for sections. cancelledat and cancelledby are always present and
    // empty when not cancelled, unlike cancelledstatus.
    put(d, "cancelled", mstch::data(IsCancelled(t)));
    put(d, "soldat", mstch::data(timeText(t.soldAt)));
    put(d, "cancelledat", mstch::data(timeText(t.cancelledAt)));
    put(d, "cancelledby", mstch::data(utf8(t.cancelledBy)));
    if (!t.cancelledStatus.isEmpty()) // absent, so that {{#cancelledstatus}} stays out
        put(d, "cancelledstatus", mstch::data(utf8(t.cancelledStatus)));
    return d;
}

bool renderBands(CompiledBands& c, const mstch::data& root, const char* groups, bool empty,
                 qsizetype rowCount, RenderedReport& out, const std::function<bool()>& nextTicket,
                 const TicketMaker& maker)
{
    // Hands each ticket of the group to each, in order; false once it said stop.
    auto forEachTicket = [&](qsizetype group, const mstch::data& g,
                             const std::function<bool(const mstch::data&)>& each) {
        // With a maker, each ticket's values exist only during its each call, which keeps memory
        // flat; the tickets are then not read from the group data g.
        if (maker.make) {
            const qsizetype n = maker.count(group);
            for (qsizetype i = 0; i < n; ++i) {
                const mstch::data t = maker.make(group, i);
                if (!each(t))
                    return false;
            }
            return true;
        }
        // Otherwise each group g must carry a "tickets" list, as RenderReport puts there when the
        // bands list tickets.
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
        // The row band renders to one line whose cells are split on cellSeparator. The k-th piece
        // fills the k-th compiled cell, and a missing piece gives an empty text through value(k).
        const QStringList texts =
            fromUtf8(renderWith(*it->second.line, stack)).split(QLatin1Char(cellSeparator));
        ReportRow r;
        r.kind = kind;
        r.cells = it->second.cells;
        for (qsizetype k = 0; k < r.cells.size(); ++k) {
            // simplified trims and collapses inner whitespace, so "  Hall  1 " and "Hall 1" share
            // one stored copy.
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
        // Ticket pages are rendered before and apart from the row block, with a page break between
        // consecutive tickets but none before the first. This pass does not call nextTicket, so it
        // cannot be stopped.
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
            // rowCount is only a capacity hint. RenderReport passes one row per ticket, a header
            // and footer per group, and one total.
            block.rows.reserve(rowCount);
            for (std::size_t gi = 0; gi < groupList.size(); ++gi) {
                const mstch::data& g = groupList[gi];
                row(RowKind::GroupHeader, {&root, &g}, block.rows);
                // A false from nextTicket ends the render at once, leaving out the group footer,
                // the total and the report footer; the caller reads false as cancelled.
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

} // namespace bands

QString RenderedReport::footer(int pageNo, int pages) const
{
    // An empty footer text on the page, no compiled bands, or no compiled footer template each
    // give an empty footer.
    if (page.footer.isEmpty() || !compiled || !compiled->footer)
        return {};
    using bands::put;
    mstch::data d;
    // Footers see only page, pages, title, printed and theatre, in a fresh data object: page 2 of
    // 5 gives page "2" and pages "5".
    put(d, "page", mstch::data(std::to_string(pageNo)));
    put(d, "pages", mstch::data(std::to_string(pages)));
    put(d, "title", mstch::data(utf8(title)));
    put(d, "printed", mstch::data(utf8(printed)));
    put(d, "theatre", mstch::data(utf8(theatre)));
    return fromUtf8(compiled->footer->render(d)).trimmed();
}

} // namespace tiravo
