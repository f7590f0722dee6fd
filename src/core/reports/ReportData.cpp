/*
 * Loads booking tickets for reports, writes them as CSV, and lays them out through the report
 * bands. A ReportFilter, built by FilterOf or TicketFilter, gives the where clause and its bound
 * values in matching order. LoadTicketsWhere reads the seats first and then the ticket headers,
 * reporting progress through Steps and sharing repeated texts. RenderReport groups the tickets,
 * which must arrive sorted by show date, into per-date sums, builds the mstch data and hands it to
 * bands::renderBands. WriteCsv writes in one step through QSaveFile, with a byte-order mark and
 * CRLF lines.
 */
#include "core/reports/ReportData.h"

#include "core/db/Dialect.h"
#include "core/db/Sql.h"
#include "core/program/Dates.h"
#include "core/reports/ReportBands.h"
#include "core/reports/ReportTemplate.h"

#include <QHash>
#include <QMap>
#include <QSaveFile>
#include <QSet>
#include <QSettings>
#include <QSqlQuery>

namespace tiravo {

namespace {

QString csvField(const QString& value)
{
    // A spreadsheet takes a cell that begins so for a formula: a hall named
    // =HYPERLINK(...) would run as one on the reader's computer.
    static const QString formulaStart = QStringLiteral("=+-@\t\r");
    QString text = value;
    // A leading quote makes the spreadsheet read the cell as text: "=SUM(A1)" is written as
    // "'=SUM(A1)", and is then quoted below only if it holds a comma, a quote or a line break.
    if (!text.isEmpty() && formulaStart.contains(text.front()))
        text.prepend(QLatin1Char('\''));
    // Fields without separators or breaks go out bare. Others are wrapped in quotes with inner
    // quotes doubled, so a"b becomes "a""b".
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

bool ReportFilter::isEmpty() const
{
    // A ticket number of 0 counts as none, as it does in sql() and values().
    return status.isEmpty() && !from.isValid() && !to.isValid() && ticketNo == 0;
}

QString ReportFilter::sql(const QString& alias) const
{
    // These parts and values() must add the same conditions in the same order (ticket number,
    // status, from, to), since each placeholder is bound by position. With no condition the result
    // is "1=1", so the caller's "where " or " and " prefix stays valid.
    QStringList parts;
    if (ticketNo != 0)
        parts.append(alias + QStringLiteral(".ticketno=?"));
    if (!status.isEmpty())
        parts.append(alias + QStringLiteral(".status='?'"));
    if (from.isValid())
        parts.append(alias + QStringLiteral(".showdt>=#?#"));
    if (to.isValid())
        parts.append(alias + QStringLiteral(".showdt<=#?#"));
    return parts.isEmpty() ? QStringLiteral("1=1") : parts.join(QStringLiteral(" and "));
}

QVariantList ReportFilter::values() const
{
    QVariantList out;
    if (ticketNo != 0)
        out.append(ticketNo);
    if (!status.isEmpty())
        out.append(status);
    if (from.isValid())
        out.append(from);
    if (to.isValid())
        out.append(to);
    return out;
}

ReportFilter FilterOf(const ReportRequest& request)
{
    ReportFilter filter;
    switch (request.kind) {
    // General returns before the dates are copied, so a general report spans every show date
    // whatever range the request holds. The other kinds filter by status and by the request's from
    // and to.
    case BookingReport::General:
        return filter;
    case BookingReport::Window:
        filter.status = QStringLiteral("ONLINE");
        break;
    case BookingReport::Tele:
        filter.status = QStringLiteral("TELE");
        break;
    case BookingReport::Compliment:
        filter.status = QStringLiteral("COMPLIMENT");
        break;
    case BookingReport::Cancel:
        filter.status = QStringLiteral("CANCEL");
        break;
    }
    filter.from = request.from;
    filter.to = request.to;
    return filter;
}

ReportFilter TicketFilter(qint64 ticketNo)
{
    ReportFilter filter;
    filter.ticketNo = ticketNo;
    return filter;
}

QString TemplateOf(BookingReport kind)
{
    return kind == BookingReport::Cancel ? QStringLiteral("cancel.rpt")
                                         : QStringLiteral("general.rpt");
}

QString FileNameOf(BookingReport kind)
{
    switch (kind) {
    case BookingReport::General:
        break;
    case BookingReport::Window:
        return QStringLiteral("window");
    case BookingReport::Tele:
        return QStringLiteral("tele");
    case BookingReport::Compliment:
        return QStringLiteral("compliment");
    case BookingReport::Cancel:
        return QStringLiteral("cancel");
    }
    // General breaks out of the switch to this default, which also covers any value outside the
    // listed kinds.
    return QStringLiteral("general");
}

ReportTickets LoadReportTickets(const ReportFilter& filter, const ReportProgress& progress)
{
    // A year of tickets takes the server longer than a map query may.
    const LongStatements reading;
    // Tickets come ordered by show date and then by number; RenderReport relies on this order to
    // gather each show date into one run.
    return LoadTicketsWhere(filter.sql(QStringLiteral("h")), filter.values(),
                            QStringLiteral("h.showdt,h.ticketno"), progress);
}

namespace {

// One copy of each text that many tickets share (halls, movies, classes,
// statuses, cashiers, seat names): a year's report holds millions of them.
class SharedTexts
{
public:
    // When an equal text was already seen, the stored copy is returned, so equal strings share one
    // buffer through QString's implicit sharing. A text seen for the first time is stored and
    // returned as given.
    QString operator()(const QString& text)
    {
        const auto it = texts_.constFind(text);
        if (it != texts_.cend())
            return *it;
        texts_.insert(text);
        return text;
    }

private:
    QSet<QString> texts_;
};

// Tells the progress every so many steps; false once it asked to stop.
class Steps
{
public:
    Steps(const ReportProgress& progress, qint64 total) : progress_(progress), total_(total)
    {
        // Reports about 200 times over a run, but never more often than every 1024 steps: 100000
        // steps report every 1024, and 1000000 steps every 5000.
        every_ = qMax<qint64>(1024, total / 200);
    }
    bool next()
    {
        ++done_;
        // The qMin caps done_ at total_ for the report, in case more rows are read than were
        // counted.
        if (!progress_ || done_ % every_ != 0)
            return true;
        return progress_(qMin(done_, total_), total_);
    }
    // This final call always reaches the progress, even when the last step did not fall on an
    // every_ boundary.
    bool finish() const { return !progress_ || progress_(total_, total_); }

private:
    // This is a reference, so the ReportProgress passed in must outlive the Steps object.
    const ReportProgress& progress_;
    qint64 total_;
    qint64 done_ = 0;
    qint64 every_ = 1;
};

} // namespace

ReportTickets LoadTicketsWhere(const QString& where, const QVariantList& values,
                               const QString& orderBy, const ReportProgress& progress)
{
    // A report over a year of a big cinema may read for a while.
    const LongStatements reading;
    ReportTickets out;
    const QString seatsFrom =
        QStringLiteral(" from bookingdtl d,bookinghdr h where d.ticketno=h.ticketno and ") + where;
    // The steps to come, counted first when someone is told of them.
    qint64 total = 0;
    if (progress) {
        // One query gives both counts: the headers matching the filter and their seat rows. The
        // values are passed twice because the where clause appears in both subqueries.
        const Recordset counts = OpenRecordset(
            QStringLiteral("select (select count(*) from bookinghdr h where ") + where +
                QStringLiteral("),(select count(*)") + seatsFrom + QLatin1Char(')'),
            values + values);
        if (!counts.ok()) {
            out.error = counts.error();
            return out;
        }
        // One step per seat row and one per ticket, matching the two passes below: 10 tickets with
        // 25 seats give a total of 35.
        total = counts.value(0).toLongLong() + counts.value(1).toLongLong();
        if (!progress(0, total)) {
            out.cancelled = true;
            return out;
        }
    }
    Steps steps(progress, total);
    SharedTexts shared;
    bool stopped = false;

    // The seats of the tickets, each ticket's in the order they were booked.
    enum SeatColumn { SeatTicketNo, SeatRow, SeatNo };
    // Seats are read first and keyed by ticket number, so the ticket pass can take each ticket's
    // list with one lookup. The join with bookinghdr limits the seats to tickets the filter keeps.
    QHash<qint64, QStringList> seatsOf;
    DbStatus status = ForEachRowWhile(
        QStringLiteral("select d.ticketno,d.row,d.seatno") + seatsFrom +
            QStringLiteral(" order by d.ticketno,d.sno"),
        values,
        [&](const QSqlQuery& q) {
            seatsOf[q.value(SeatTicketNo).toLongLong()].append(
                shared(q.value(SeatRow).toString() + q.value(SeatNo).toString()));
            return steps.next();
        },
        &stopped);
    // Errors are checked before stopped, so a failed query reports its error rather than a cancel.
    if (!status) {
        out.error = status.error();
        return out;
    }
    if (stopped) {
        out.cancelled = true;
        return out;
    }

    // The columns of the ticket query, in the order of its select list.
    enum TicketColumn {
        TicketNo,
        ShowDt,
        ShowId,
        ShowName,
        HallId,
        HallName,
        MovId,
        MovieName,
        ClassId,
        ClassName,
        NoOfSeats,
        Amount,
        Tax,
        Surcharge,
        Total,
        Status,
        BookedBy,
        TimeFrom,
        SoldAt,
        CancelledAt,
        CancelledBy,
        CancelledStatus,
        PaidBy,
    };
    QHash<QString, QString> startOf; // the show time as stored, as shown
    status = ForEachRowWhile(
        QStringLiteral(
            "select h.ticketno,h.showdt,h.showid,h.showname,h.hallid,hl.hallname,h.movid,"
            "m.name,h.classid,c.class,h.noofseats,h.amount,h.tax,h.surcharge,h.total,"
            "h.status,h.bookedby,(select min(md.timefrom) from moviedetail md where "
            "md.movid=h.movid and md.showid=h.showid) as timefrom,h.soldat,h.cancelledat,"
            "h.cancelledby,h.cancelledstatus,h.payment "
            "from bookinghdr h left join hall hl on hl.hallid=h.hallid "
            "left join movie m on m.movid=h.movid left join class c on c.classid=h.classid "
            "where ") +
            where + QStringLiteral(" order by ") + orderBy,
        values,
        [&](const QSqlQuery& q) {
            ReportTicket t;
            t.ticketNo = q.value(TicketNo).toLongLong();
            // A driver may return showdt either as a date or as text. Text is cut to its first ten
            // characters and read as ISO, so a timestamp text keeps only its yyyy-MM-dd part.
            const QVariant showDt = q.value(ShowDt);
            t.showDate = showDt.typeId() == QMetaType::QDate
                             ? showDt.toDate()
                             : QDate::fromString(showDt.toString().left(10), Qt::ISODate);
            t.showId = q.value(ShowId).toInt();
            t.showName = shared(q.value(ShowName).toString());
            t.hallId = q.value(HallId).toInt();
            t.hall = shared(q.value(HallName).toString());
            t.movId = q.value(MovId).toInt();
            t.movie = shared(q.value(MovieName).toString());
            t.classId = q.value(ClassId).toInt();
            t.className = shared(q.value(ClassName).toString());
            t.seats = q.value(NoOfSeats).toInt();
            t.amount = q.value(Amount).toDouble();
            t.tax = q.value(Tax).toDouble();
            t.surcharge = q.value(Surcharge).toDouble();
            t.total = q.value(Total).toDouble();
            t.status = shared(q.value(Status).toString());
            t.cashier = shared(q.value(BookedBy).toString());
            // The first show time, from min(md.timefrom), repeats across many tickets. startOf
            // caches the TimeKey result for each stored text, so each distinct text is converted
            // only once.
            const QString timeFrom = q.value(TimeFrom).toString();
            auto start = startOf.constFind(timeFrom);
            if (start == startOf.cend())
                start = startOf.insert(timeFrom, TimeKey(timeFrom));
            t.start = *start;
            // take removes each list from seatsOf as its ticket claims it, so the memory held by
            // seats shrinks as tickets are built. A ticket without seat rows gets an empty list.
            t.seatList = seatsOf.take(t.ticketNo);
            t.soldAt = Dialect::readTimestamp(q.value(SoldAt));
            t.cancelledAt = Dialect::readTimestamp(q.value(CancelledAt));
            t.cancelledBy = shared(q.value(CancelledBy).toString());
            t.cancelledStatus = shared(q.value(CancelledStatus).toString());
            t.payment = shared(q.value(PaidBy).toString());
            out.tickets.append(std::move(t));
            return steps.next();
        },
        &stopped);
    if (!status) {
        out.error = status.error();
        return out;
    }
    // A stop during the ticket pass, or at the final progress call, drops the tickets read so far,
    // so a cancelled result never carries a partial list.
    if (stopped || !steps.finish()) {
        out.cancelled = true;
        out.tickets.clear();
        return out;
    }
    out.ok = true;
    return out;
}

QString ReportTitle(const ReportFilter& filter)
{
    if (filter.ticketNo != 0)
        return QStringLiteral("Ticket ") + QString::number(filter.ticketNo);
    const QString& status = filter.status;
    if (status.isEmpty())
        return QStringLiteral("General Report");
    if (status == QLatin1String("ONLINE"))
        return QStringLiteral("Window Booking");
    if (status == QLatin1String("TELE"))
        return QStringLiteral("Tele Booking");
    if (status == QLatin1String("COMPLIMENT"))
        return QStringLiteral("Compliment Booking");
    if (status == QLatin1String("CANCEL"))
        return QStringLiteral("Cancelled Tickets");
    // A status outside the four known ones still gets a title: "VIP" gives "VIP Tickets".
    return status + QStringLiteral(" Tickets");
}

QString ReportRange(const ReportFilter& filter)
{
    const QDate& from = filter.from;
    const QDate& to = filter.to;
    if (from.isValid() && to.isValid())
        return FormatDate(from) + QStringLiteral(" to ") + FormatDate(to);
    if (from.isValid())
        return QStringLiteral("From ") + FormatDate(from);
    if (to.isValid())
        return QStringLiteral("Up to ") + FormatDate(to);
    return QStringLiteral("All show dates");
}

QString TheatreName()
{
    const QSettings settings(QStringLiteral("tiravo"), QStringLiteral("tiravo"));
    const QString name = settings.value(QStringLiteral("ticket/theatre")).toString().trimmed();
    // Reads the same ticket/theatre key as ReadPrintSettings, and uses a fixed name when it is
    // blank.
    return name.isEmpty() ? QStringLiteral("TIRAVO MULTIPLEX") : name;
}

bool WriteTicketsCsv(const QList<ReportTicket>& tickets, const QString& path, QString* error)
{
    QList<QStringList> rows;
    rows.reserve(tickets.size());
    for (const ReportTicket& t : tickets) {
        // Each row's fields must match the header below in count and order.
        rows.append({QString::number(t.ticketNo), FormatDate(t.showDate), t.hall, t.movie,
                     t.showName, t.start, t.className, QString::number(t.seats),
                     t.seatList.join(QLatin1Char(' ')), FormatMoney(t.amount), FormatMoney(t.tax),
                     FormatMoney(t.surcharge), FormatMoney(t.total), t.status, t.cashier,
                     t.payment});
    }
    return WriteCsv({QStringLiteral("Ticket No"), QStringLiteral("Show Date"),
                     QStringLiteral("Hall"), QStringLiteral("Movie"), QStringLiteral("Show"),
                     QStringLiteral("Start"), QStringLiteral("Class"), QStringLiteral("Seats"),
                     QStringLiteral("Seat Numbers"), QStringLiteral("Amount"),
                     QStringLiteral("Tax"), QStringLiteral("Surcharge"), QStringLiteral("Total"),
                     QStringLiteral("Status"), QStringLiteral("Cashier"),
                     QStringLiteral("Payment")},
                    rows, path, error);
}

bool WriteCsv(const QStringList& header, const QList<QStringList>& rows, const QString& path,
              QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QString text;
    // Only a capacity guess of about 120 characters per row; the string grows past it as needed.
    text.reserve(int(rows.size()) * 120 + 200);
    // A byte-order mark at the start lets spreadsheet programs detect that the text is UTF-8.
    text += QChar(0xFEFF);
    auto line = [&](const QStringList& fields) {
        for (int i = 0; i < fields.size(); ++i) {
            if (i)
                text += QLatin1Char(',');
            text += csvField(fields.at(i));
        }
        text += QStringLiteral("\r\n");
    };
    line(header);
    for (const QStringList& row : rows)
        line(row);
    file.write(text.toUtf8());
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failure leaves
    // any earlier file at path as it was.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

RenderedReport RenderReport(const ReportTemplate& report, const ReportFilter& filter,
                            const QList<ReportTicket>& tickets, const ReportContext& context,
                            const ReportProgress& progress)
{
    using namespace bands;
    // One step per ticket to gather its values, one to lay out its row.
    const qint64 total = 2 * qint64(tickets.size());
    const qint64 every = qMax<qint64>(1024, total / 200);
    qint64 done = 0;
    // Each call counts one step and asks the progress only on every every-th step, returning false
    // when it says stop. maker.make adds its own step to done without asking, so done still
    // reaches total.
    auto nextTicket = [&] {
        ++done;
        return !progress || done % every != 0 || progress(done, total);
    };
    if (progress && !progress(0, total)) {
        RenderedReport stopped;
        stopped.cancelled = true;
        return stopped;
    }

    RenderedReport out = startReport(report, ReportTitle(filter), int(tickets.size()), context);
    // The template's compiled bands are dereferenced here, so the template must be compiled before
    // rendering.
    CompiledBands& c = *report.compiled;

    // The values, the tickets grouped by show date (they come sorted by it).
    mstch::data root = headingData(out, context);
    put(root, "range", mstch::data(utf8(ReportRange(filter))));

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
        // A new group starts whenever the show date changes, so unsorted input would split one
        // date into several groups: dates D1, D2, D1 give three groups.
        if (groups.isEmpty() || groups.last().date != t.showDate)
            groups.append({t.showDate, i, i, {}, {}});
        // last is one past the group's final ticket: a group of tickets 3, 4 and 5 has first 3 and
        // last 6.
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
    // QMap keeps the statuses sorted by their text, so the statuses list comes out in alphabetical
    // order.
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
        // When a band lists tickets, every ticket's values are built up front and held in the tree
        // for the whole render. Each ticket counts as a step and may stop the report here.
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
    // One DateTexts is shared by all made tickets, so consecutive tickets of one date reuse its
    // formatted texts.
    DateTexts day;
    if (!c.listsTickets) {
        // These lambdas capture groups, tickets and day by reference, which is valid only while
        // renderBands runs within this call.
        maker.count = [&](qsizetype group) {
            return groups.at(group).last - groups.at(group).first;
        };
        maker.make = [&](qsizetype group, qsizetype index) {
            ++done; // the step of gathering its values
            return ticketData(tickets.at(groups.at(group).first + index), c.usesQr, &day);
        };
    }
    // Row capacity is one detail per ticket, a header and footer per date, and one total: 100
    // tickets over 3 dates reserve 107.
    if (!renderBands(c, root, "dates", tickets.isEmpty(), tickets.size() + 2 * groups.size() + 1,
                     out, nextTicket, maker) ||
        (progress && !progress(total, total))) {
        RenderedReport stopped;
        stopped.cancelled = true;
        return stopped;
    }
    return out;
}

} // namespace tiravo
