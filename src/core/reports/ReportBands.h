#pragma once

#include "core/program/Dates.h"
#include "core/reports/CompiledBands.h"
#include "core/reports/RenderedReport.h"
#include "core/reports/ReportTicket.h"

#include <QDate>
#include <QDateTime>
#include <cstddef>
#include <functional>
#include <string>

namespace tiravo {
class ReportTemplate;
}

namespace tiravo::bands {

// The band renderer that every report fills its values into: the values of
// tickets, sums and dates as the bands see them, and the bands laid out.

// Lists of kainjow data copy their elements on every push_back; reports hold
// thousands of tickets, so elements are moved in instead.
void reserve(mstch::data& list, std::size_t n);
void append(mstch::data& list, mstch::data&& item);
void put(mstch::data& object, const char* key, mstch::data&& value);

// A report of count rows from the template, under its title: the page,
// columns, styles and bands of the template and the heading of the context.
RenderedReport startReport(const ReportTemplate& report, const QString& title, int count,
                           const ReportContext& context);
// The values that every report's bands see: theatre, title, printed, user
// (absent when nobody prints, so that {{#user}} stays out), count, empty.
mstch::data headingData(const RenderedReport& out, const ReportContext& context);

// count seats amount tax surcharge total of the sums, into d or as values.
void sumsInto(const TicketSums& sums, mstch::data& d);
mstch::data sumsData(const TicketSums& sums);

// A date and time as the reports show it; empty for none.
std::string timeText(const QDateTime& time);
std::string weekday(const QDate& date);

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
            weekday = bands::weekday(day);
        }
        return *this;
    }
};

// The values of one ticket; the QR code's text only withQr. dates keeps the
// texts of the show date for the next ticket.
mstch::data ticketData(const ReportTicket& t, bool withQr = true, DateTexts* dates = nullptr);

// The tickets of the groups made one at a time, when no band lists them:
// count tells how many a group has, make makes the values of one.
struct TicketMaker
{
    std::function<qsizetype(qsizetype group)> count;
    std::function<mstch::data(qsizetype group, qsizetype index)> make;
};

// Renders the bands of the template over the values: the report header, the
// no-data band when empty, else the ticket pages and the row bands over the
// list `groups` of root (each group with its list "tickets"), and the
// report footer. nextTicket hears of each detail row and may stop the work
// (false); maker, when set, makes the tickets instead of root's lists.
bool renderBands(CompiledBands& c, const mstch::data& root, const char* groups, bool empty,
                 qsizetype rowCount, RenderedReport& out,
                 const std::function<bool()>& nextTicket = {}, const TicketMaker& maker = {});

} // namespace tiravo::bands
