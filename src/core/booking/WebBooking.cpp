/*
 * Web booking of seats for shows: placing, extending, reserving, releasing and cancelling a
 * browser's hold, plus the sweep of ended holds, reservation-code look-up, selling rules,
 * programme, classes, seat plan and an automatic seat choice. On PostgreSQL each operation is one
 * call of a server function, whose text outcome serverOutcome maps. Otherwise the work is done
 * here: each write runs inside a WebWrite, which takes the booking lock in the permission table
 * and sweeps ended holds before anything is checked or written, then releases the lock and
 * commits. Browser tokens, secrets and client ids are stored only as SHA-256 hex digests, so every
 * look-up digests its input first. A seat's state comes from the box-office tables
 * (bookinghdr/bookingdtl) and the telephone/web tables (telebookhdr/telebookdtl).
 */
#include "core/booking/WebBooking.h"

#include "core/booking/BookingWatcher.h"
#include "core/db/Dialect.h"
#include "core/db/ServerFunctions.h"
#include "core/db/Sql.h"
#include "core/program/Dates.h"
#include "core/sessions/Session.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <optional>
#include <variant>

namespace tiravo {

namespace {

using Outcome = WebOutcome;

// A result carrying only the outcome; every other field keeps its default.
WebResult outcome(Outcome o)
{
    WebResult r;
    r.outcome = o;
    return r;
}

// Failed, carrying the database error.
WebResult failed(const DbError& error)
{
    WebResult r;
    r.outcome = Outcome::Failed;
    r.error = error;
    return r;
}

// An outcome tied to the seat that caused it, such as Twice or SeatTaken.
WebResult atSeat(Outcome o, const SeatKey& seat)
{
    WebResult r;
    r.outcome = o;
    r.seat = seat;
    return r;
}

// Hex SHA-256 of the UTF-8 text. The stored token, secret and client columns hold this form, so a
// raw value must pass through here before it is compared.
QString digest(const QString& value)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(value.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The live hold of a browser's token, with the columns asked for (h: its
// telebookhdr row, w: its webreservation row); empty when it has ended.
Recordset liveHold(const QString& token, const QString& columns)
{
    // Callers read the chosen columns by position, through value(0), value(1) and so on.
    return OpenRecordset(QStringLiteral("select ") + columns +
                             QStringLiteral(" from telebookhdr h join webreservation w on "
                                            "w.ticketno=h.ticketno where w.token='?' and "
                                            "h.status='HOLD'"),
                         {digest(token)});
}

QString newToken()
{
    // 32 bytes from the system generator, returned as 64 hex characters.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

// Eight characters of Crockford's base 32 (no I, L, O or U): 40 random bits.
QString newCode()
{
    // 32 characters, one for each 5-bit value.
    static const char alphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    // Only the low 40 bits are kept. Character i takes the 5 bits at shift 35-5i: i=0 takes bits
    // 39..35 and i=7 takes bits 4..0, so eight characters use every kept bit once.
    const quint64 bits = QRandomGenerator::system()->generate64() & ((quint64(1) << 40) - 1);
    QString code;
    for (int i = 0; i < WebCodeLength; ++i)
        code.append(QLatin1Char(alphabet[(bits >> (35 - 5 * i)) & 31]));
    return code;
}

QVariant stamp(const QDateTime& time)
{
    return Dialect::timestampValue(time);
}

Outcome serverOutcome(const QString& text)
{
    static const QHash<QString, Outcome> names{
        {QStringLiteral("HELD"), Outcome::Held},
        {QStringLiteral("EXTENDED"), Outcome::Extended},
        {QStringLiteral("RESERVED"), Outcome::Reserved},
        {QStringLiteral("RELEASED"), Outcome::Released},
        {QStringLiteral("CANCELLED"), Outcome::Cancelled},
        {QStringLiteral("NOCLIENT"), Outcome::NoClient},
        {QStringLiteral("NOSEATS"), Outcome::NoSeats},
        {QStringLiteral("TOOMANY"), Outcome::TooMany},
        {QStringLiteral("TWICE"), Outcome::Twice},
        {QStringLiteral("BADSEAT"), Outcome::BadSeat},
        {QStringLiteral("NOSHOW"), Outcome::NoShow},
        {QStringLiteral("NOTONSALE"), Outcome::NotOnSale},
        {QStringLiteral("BUSY"), Outcome::Busy},
        {QStringLiteral("LOCKLEFTSET"), Outcome::LockLeftSet},
        {QStringLiteral("SHAREFULL"), Outcome::ShareFull},
        {QStringLiteral("SEATTAKEN"), Outcome::SeatTaken},
        {QStringLiteral("EXPIRED"), Outcome::Expired},
        {QStringLiteral("NOMORE"), Outcome::NoMore},
        {QStringLiteral("BADFIELD"), Outcome::BadField},
        {QStringLiteral("PHONELIMIT"), Outcome::PhoneLimit},
        {QStringLiteral("NOTFOUND"), Outcome::NotFound},
    };
    // Any text not in the table, including an empty one, maps to Failed.
    return names.value(text, Outcome::Failed);
}

// A call of an owner's function; a lock wait that ran out is Busy.
std::optional<WebResult> serverFailure(const Recordset& called)
{
    // A call that succeeded but returned no row is also a failure ("no answer"). Only a failed
    // call whose error is a lock wait becomes Busy.
    if (called.ok() && !called.isEmpty())
        return std::nullopt;
    if (!called.ok() && SqlDialect().isLockWait(called.error().code))
        return outcome(Outcome::Busy);
    return failed(called.ok() ? DbError::because(QStringLiteral("no answer")) : called.error());
}

int setting(const char* column, int otherwise)
{
    DbStatus status;
    const QVariant value = QueryValue(
        QStringLiteral("select %1 from websetting").arg(QLatin1String(column)), {}, &status);
    // A failed query or a NULL column falls back to the given default.
    return status && !value.isNull() ? value.toInt() : otherwise;
}

// When the run's show of that name starts on the date; invalid when none.
QDateTime showStart(qint64 movid, const QString& showName, const QDate& date, DbStatus& status)
{
    // When the run has several rows with that show name, the one with the lowest showid wins. A
    // time that ParseTimeKey cannot read gives an invalid result; the caller must check status as
    // well.
    const QVariant time = QueryValue(
        QStringLiteral("select timefrom from moviedetail where movid=? and showname='?' order "
                       "by showid limit 1"),
        {movid, showName}, &status);
    const QTime start = ParseTimeKey(time.toString().trimmed());
    return start.isValid() ? QDateTime(date, start) : QDateTime();
}

// The web's write transaction on SQLite: the booking lock, as a sale takes
// it, then the sweep.
class WebWrite
{
public:
    // The wait is at least 1 ms, even for a zero or negative waitMs.
    explicit WebWrite(int waitMs) : wait_(qMax(1, waitMs)) {}

    // Nothing when the lock is held and the sweep done; else the outcome.
    std::optional<WebResult> begin()
    {
        // The transaction did not open. A lock wait here becomes Busy, through stop.
        if (!t_.ok())
            return stop(t_.error());
        int changed = 0;
        // The lock is taken by turning full from 0 to 1. If no row changed, it was already set,
        // and the request is refused without waiting.
        const DbStatus status = ExecutePrepared(
            QStringLiteral("UPDATE permission SET \"full\"=1 WHERE \"full\"=0"), {}, &changed);
        if (!status)
            return stop(status.error());
        if (changed == 0)
            return outcome(Outcome::LockLeftSet);
        // The sweep runs inside the same transaction and under the lock, so holds that have ended
        // free their seats before the caller's checks read the tables.
        const DbResult<int> swept = SweepWebNow();
        if (!swept)
            return failed(swept.error());
        return std::nullopt;
    }

    // Releases the lock and commits what was written.
    std::optional<WebResult> commit()
    {
        // Clearing the lock and the writes commit together. If either step fails, nothing is
        // committed, the lock update included.
        DbStatus status = ExecuteSql(QStringLiteral("UPDATE permission SET \"full\"=0"));
        if (status)
            status = t_.commit();
        if (!status)
            return stop(status.error());
        return std::nullopt;
    }

    // A lock wait becomes Busy, which the browser can retry; any other error becomes Failed.
    static WebResult stop(const DbError& error)
    {
        return SqlDialect().isLockWait(error.code) ? outcome(Outcome::Busy) : failed(error);
    }

    static DbResult<int> SweepWebNow();

private:
    // Declared before t_, so the busy wait is in place before the transaction opens and is removed
    // only after the transaction has been destroyed.
    SqliteBusyWait wait_;
    Transaction t_;
};

// Returns how many holds and reservations it ended. Expired holds go first, then web reservations
// whose selling time has closed.
DbResult<int> WebWrite::SweepWebNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    int ended = 0;
    DbStatus status = ExecuteSql(QStringLiteral("update telebookhdr set status='CANCEL' where "
                                                "status='HOLD' and holduntil<=?"),
                                 {stamp(now)}, &ended);
    if (!status)
        return status.error();
    // The web reservations of shows up to tomorrow, each against its start.
    struct Due
    {
        qint64 ticketNo;
        qint64 movid;
        QString showName;
        QDate date;
    };
    QList<Due> reserved;
    // Only reservations of shows dated up to tomorrow are checked against their start.
    status = ForEachRow(
        QStringLiteral("select h.ticketno,h.movid,h.showname,h.showdt from telebookhdr h join "
                       "webreservation w on w.ticketno=h.ticketno where h.status='RESERVE' and "
                       "w.showdt<=#?#"),
        {now.date().addDays(1)}, [&](const QSqlQuery& q) {
            reserved.append({q.value(0).toLongLong(), q.value(1).toLongLong(),
                             q.value(2).toString(), q.value(3).toDate()});
        });
    if (!status)
        return status.error();
    const int release = setting("releasemin", WebDefaultReleaseMinutes);
    int released = 0;
    for (const Due& due : reserved) {
        const QDateTime start = showStart(due.movid, due.showName, due.date, status);
        if (!status)
            return status.error();
        // A show with no readable start is left alone. Example: with a release time of 30 minutes
        // and a start at 20:00, a reservation is released from 19:30 onwards.
        if (!start.isValid() || start.addSecs(-60 * release) > now)
            continue;
        int changed = 0;
        status = ExecuteSql(QStringLiteral("update telebookhdr set status='CANCEL' where "
                                           "ticketno=? and status='RESERVE'"),
                            {due.ticketNo}, &changed);
        if (!status)
            return status.error();
        // changed is 0 when the row left RESERVE in the meantime, so only real changes are
        // counted.
        released += changed;
    }
    return ended + released;
}

// The checks made before the lock: the request as such, the class and the
// seats, the show and its selling time. The run's id, or the refusal.
std::variant<qint64, WebResult> holdable(const WebHoldRequest& r)
{
    // The cheap checks on the request itself come first, before any query.
    if (r.client.isEmpty() || r.client.size() > 100)
        return outcome(Outcome::NoClient);
    if (r.seats.isEmpty())
        return outcome(Outcome::NoSeats);
    if (r.seats.size() > WebMaxSeats)
        return outcome(Outcome::TooMany);
    // A seat is keyed by row and number. The first repeat is reported as Twice, with that seat.
    QSet<QPair<QString, int>> named;
    for (const SeatKey& seat : r.seats) {
        if (named.contains({seat.row, seat.number}))
            return atSeat(Outcome::Twice, seat);
        named.insert({seat.row, seat.number});
    }
    DbStatus status;
    const QVariant classes =
        QueryValue(QStringLiteral("select count(*) from class where classid=? and hallid=?"),
                   {r.classId, r.hallId}, &status);
    if (!status)
        return failed(status.error());
    // The class must belong to the hall, or there is no such show.
    if (classes.toLongLong() == 0)
        return outcome(Outcome::NoShow);
    QSet<QPair<QString, int>> seats;
    status = ForEachRow(QStringLiteral("select row,seatno from seat where hallid=? and classid=?"),
                        {r.hallId, r.classId}, [&](const QSqlQuery& q) {
                            seats.insert({q.value(0).toString(), q.value(1).toInt()});
                        });
    if (!status)
        return failed(status.error());
    for (const SeatKey& seat : r.seats) {
        // Each seat must exist in both the hall and the class asked for.
        if (!seats.contains({seat.row, seat.number}))
            return atSeat(Outcome::BadSeat, seat);
    }
    // The run is the latest one that starts on or before the date and has not ended; ties go to
    // the higher movid.
    const QVariant run = QueryValue(
        QStringLiteral("select movid from movie where hallid=? and dtfrom<=#?# and (dtto is "
                       "null or dtto>=#?#) order by dtfrom desc,movid desc limit 1"),
        {r.hallId, r.date, r.date}, &status);
    if (!status)
        return failed(status.error());
    const QDateTime start =
        run.isNull() ? QDateTime() : showStart(run.toLongLong(), r.showName, r.date, status);
    if (!status)
        return failed(status.error());
    if (!start.isValid())
        return outcome(Outcome::NoShow);
    const int release = setting("releasemin", WebDefaultReleaseMinutes);
    // Selling closes release minutes before the start. Example: with 30 minutes and a 20:00 start,
    // a request at 19:30 or later is NotOnSale.
    if (QDateTime::currentDateTime() >= start.addSecs(-60 * release))
        return outcome(Outcome::NotOnSale);
    return run.toLongLong();
}

WebResult holdOnServer(const WebHoldRequest& r, int waitMs)
{
    QStringList rows;
    QStringList numbers;
    for (const SeatKey& seat : r.seats) {
        rows.append(seat.row);
        numbers.append(QString::number(seat.number));
    }
    // Column positions in the row the server function returns.
    enum { Result, Token, Until, TicketNo, Row, SeatNo };
    const Recordset held =
        CallServer(QStringLiteral("select * from tiravo_web_hold($1, $2, $3, $4, $5, $6, $7, $8)"),
                   {r.client, r.hallId, r.date, r.showName, r.classId, rows, numbers, waitMs});
    // Seats travel as two parallel arrays, one of rows and one of numbers, matched by index.
    if (std::optional<WebResult> failure = serverFailure(held))
        return *failure;
    WebResult result = outcome(serverOutcome(held.value(Result).toString()));
    result.token = held.value(Token).toString();
    result.until = held.value(Until).toDateTime();
    result.ticketNo = held.value(TicketNo).toLongLong();
    // The seat is filled in only when the server names one, for example the seat that was taken.
    if (!held.value(Row).isNull())
        result.seat = {r.classId, held.value(Row).toString(), held.value(SeatNo).toInt()};
    return result;
}

} // namespace

// Returns the name of the first unfit field, checked in the order name, phone, email; empty when
// all fit. Every check uses the trimmed text.
QString UnfitCallerField(const QString& name, const QString& phone, const QString& email)
{
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    static const QRegularExpression phoneForm(QStringLiteral("^\\+?[0-9 ()/-]+$"));
    static const QRegularExpression emailForm(QStringLiteral("^[^@\\s]+@[^@\\s]+$"));
    const QString n = name.trimmed();
    if (n.isEmpty() || n.size() > WebNameLength || n.contains(control))
        return QStringLiteral("name");
    const QString p = phone.trimmed();
    int digits = 0;
    for (const QChar c : p)
        digits += c.isDigit() && c.unicode() < 128;
    // The phone needs at least three ASCII digits. Example: "+1 (2)" matches the allowed
    // characters but has only two digits, so the result is "phone".
    if (p.size() > WebPhoneLength || !phoneForm.match(p).hasMatch() || digits < 3)
        return QStringLiteral("phone");
    const QString e = email.trimmed();
    // Email is optional: empty or blank text passes.
    if (!e.isEmpty() &&
        (e.size() > WebEmailLength || e.contains(control) || !emailForm.match(e).hasMatch()))
        return QStringLiteral("email");
    return {};
}

WebResult PlaceWebHold(const WebHoldRequest& r, int waitMs)
{
    // On PostgreSQL the server function makes every check and write.
    if (SqlDialect().isPostgres())
        return holdOnServer(r, waitMs);
    // The checks that need no lock run first, so a bad request never waits for the lock.
    const std::variant<qint64, WebResult> checked = holdable(r);
    if (const WebResult* refused = std::get_if<WebResult>(&checked))
        return *refused;
    const qint64 movid = std::get<qint64>(checked);

    WebWrite write(waitMs);
    if (std::optional<WebResult> stopped = write.begin())
        return *stopped;
    // Client ids are stored and matched as digests.
    const QString client = digest(r.client);
    // The browser's live hold of the show, replaced once the new one is sure.
    QList<qint64> earlier;
    DbStatus status = ForEachRow(
        QStringLiteral("select h.ticketno from telebookhdr h join webreservation w on "
                       "w.ticketno=h.ticketno where w.client='?' and h.status='HOLD' and "
                       "h.hallid=? and h.showdt=#?# and h.showname='?'"),
        {client, r.hallId, r.date, r.showName},
        [&](const QSqlQuery& q) { earlier.append(q.value(0).toLongLong()); });
    if (!status)
        return failed(status.error());
    // Tickets in earlier are left out of the share count and of the taken seats, so a browser's
    // new hold may reuse the seats of the hold it replaces.
    const auto isEarlier = [&](qint64 ticketNo) {
        return earlier.contains(ticketNo);
    };

    // The web's share of the show's seats.
    const QVariant total =
        QueryValue(QStringLiteral("select count(*) from seat where hallid=?"), {r.hallId}, &status);
    if (!status)
        return failed(status.error());
    qint64 used = 0;
    status = ForEachRow(
        QStringLiteral("select h.ticketno,count(*) from telebookhdr h join webreservation w on "
                       "w.ticketno=h.ticketno join telebookdtl d on d.ticketno=h.ticketno where "
                       "h.hallid=? and h.showdt=#?# and h.showname='?' and h.status in "
                       "('HOLD','RESERVE') group by h.ticketno"),
        {r.hallId, r.date, r.showName}, [&](const QSqlQuery& q) {
            if (!isEarlier(q.value(0).toLongLong()))
                used += q.value(1).toLongLong();
        });
    if (!status)
        return failed(status.error());
    const int share = setting("shareperc", WebDefaultSharePercent);
    // The web's holds and reservations plus the new seats may not exceed share percent of the
    // hall. Example: 200 seats at 20% allow 40; with 38 used, 3 more give 4100 > 4000, so
    // ShareFull.
    if ((used + r.seats.size()) * 100 > total.toLongLong() * share)
        return outcome(Outcome::ShareFull); // rolled back: the lock is free again

    // Taken: a live ticket, reservation or hold of the show, as the sale sees it.
    const QDateTime now = QDateTime::currentDateTime();
    QSet<QPair<QString, int>> taken;
    // The first part selects box-office tickets, with 0 in the third column. The second selects
    // web and telephone tickets that are not cancelled, where a HOLD counts only until its
    // holduntil.
    status = ForEachRow(
        QStringLiteral(
            "select d.row,d.seatno,0 from bookinghdr h join bookingdtl d on d.ticketno=h.ticketno "
            "where h.hallid=? and h.showdt=#?# and h.showname='?' and h.classid=? and "
            "h.status<>'CANCEL' union all select d.row,d.seatno,h.ticketno from telebookhdr h "
            "join telebookdtl d on d.ticketno=h.ticketno where h.hallid=? and h.showdt=#?# and "
            "h.showname='?' and h.classid=? and h.status<>'CANCEL' and (h.status<>'HOLD' or "
            "h.holduntil>?)"),
        {r.hallId, r.date, r.showName, r.classId, r.hallId, r.date, r.showName, r.classId,
         stamp(now)},
        [&](const QSqlQuery& q) {
            if (!isEarlier(q.value(2).toLongLong()))
                taken.insert({q.value(0).toString(), q.value(1).toInt()});
        });
    if (!status)
        return failed(status.error());
    for (const SeatKey& seat : r.seats) {
        if (taken.contains({seat.row, seat.number}))
            return atSeat(Outcome::SeatTaken, seat);
    }

    // The earlier hold is cancelled only once every check has passed, so a refused request leaves
    // it in place.
    for (const qint64 ticketNo : earlier) {
        if (!(status = ExecuteSql(
                  QStringLiteral("update telebookhdr set status='CANCEL' where ticketno=?"),
                  {ticketNo})))
            return failed(status.error());
    }
    const DbResult<qint64> number =
        NextId(QStringLiteral("telebookhdr"), QStringLiteral("ticketno"));
    if (!number)
        return failed(number.error());
    const QString token = newToken();
    // The milliseconds are dropped before adding WebHoldMinutes, so the stored time has whole
    // seconds, which is all the format ExtendWebHold parses can hold.
    const QDateTime until = now.addMSecs(-now.time().msec()).addSecs(60 * WebHoldMinutes);
    status = ExecuteSql(
        QStringLiteral("insert into telebookhdr (ticketno,hallid,showdt,showname,classid,movid,"
                       "status,holduntil) values (?,?,#?#,'?',?,?,'HOLD',?)"),
        {*number, r.hallId, r.date, r.showName, r.classId, movid, stamp(until)});
    for (int i = 0; status && i < r.seats.size(); ++i)
        status = ExecuteSql(
            QStringLiteral("insert into telebookdtl (ticketno,row,seatno) values (?,'?',?)"),
            {*number, r.seats.at(i).row, r.seats.at(i).number});
    if (status)
        status = ExecuteSql(QStringLiteral("insert into webreservation (ticketno,client,token,"
                                           "showdt) values (?,'?','?',#?#)"),
                            {*number, client, digest(token), r.date});
    if (status)
        status = NotifyBookings({r.hallId, r.date, 0, r.showName});
    // Any write that failed ends the request before commit, so nothing of it, the lock update
    // included, is committed.
    if (!status)
        return WebWrite::stop(status.error());
    if (std::optional<WebResult> stopped = write.commit())
        return *stopped;
    WebResult result = outcome(Outcome::Held);
    result.token = token;
    result.until = until;
    result.ticketNo = *number;
    return result;
}

// Extends the live hold of the token by WebExtendMinutes, at most WebMaxExtensions times.
WebResult ExtendWebHold(const QString& token, int waitMs)
{
    if (SqlDialect().isPostgres()) {
        const Recordset extended =
            CallServer(QStringLiteral("select * from tiravo_web_extend($1, $2)"), {token, waitMs});
        if (std::optional<WebResult> failure = serverFailure(extended))
            return *failure;
        WebResult result = outcome(serverOutcome(extended.value(0).toString()));
        result.until = extended.value(1).toDateTime();
        return result;
    }
    WebWrite write(waitMs);
    if (std::optional<WebResult> stopped = write.begin())
        return *stopped;
    const Recordset held = liveHold(token, QStringLiteral("h.ticketno,h.holduntil,w.extensions"));
    if (!held.ok())
        return failed(held.error());
    // No HOLD row under the token: it was released, reserved, or ended by the sweep that begin()
    // just ran.
    if (held.isEmpty())
        return outcome(Outcome::Expired);
    const QDateTime until =
        QDateTime::fromString(held.value(1).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Past the limit, the result still carries the current end, so the browser can show it.
    if (held.value(2).toInt() >= WebMaxExtensions) {
        WebResult result = outcome(Outcome::NoMore);
        result.until = until;
        return result;
    }
    // The extension is added to the current end, not to now.
    const QDateTime later = until.addSecs(60 * WebExtendMinutes);
    DbStatus status = ExecuteSql(
        QStringLiteral("update telebookhdr set holduntil=? where ticketno=? and status='HOLD'"),
        {stamp(later), held.value(0)});
    if (status)
        status = ExecuteSql(QStringLiteral("update webreservation set extensions=extensions+1 "
                                           "where ticketno=?"),
                            {held.value(0)});
    if (!status)
        return WebWrite::stop(status.error());
    if (std::optional<WebResult> stopped = write.commit())
        return *stopped;
    WebResult result = outcome(Outcome::Extended);
    result.until = later;
    return result;
}

WebResult ReserveWebHold(const QString& token, const QString& name, const QString& phone,
                         const QString& email, int waitMs)
{
    if (SqlDialect().isPostgres()) {
        const Recordset reserved =
            CallServer(QStringLiteral("select * from tiravo_web_reserve($1, $2, $3, $4, $5)"),
                       {token, name, phone, email, waitMs});
        if (std::optional<WebResult> failure = serverFailure(reserved))
            return *failure;
        WebResult result = outcome(serverOutcome(reserved.value(0).toString()));
        result.code = reserved.value(1).toString();
        result.secret = reserved.value(2).toString();
        result.ticketNo = reserved.value(3).toLongLong();
        result.field = reserved.value(4).toString();
        return result;
    }
    // The fields are checked before the lock. On PostgreSQL the server does this check and returns
    // the field itself.
    if (const QString field = UnfitCallerField(name, phone, email); !field.isEmpty()) {
        WebResult result = outcome(Outcome::BadField);
        result.field = field;
        return result;
    }
    WebWrite write(waitMs);
    if (std::optional<WebResult> stopped = write.begin())
        return *stopped;
    const Recordset held =
        liveHold(token, QStringLiteral("h.ticketno,h.showdt,h.hallid,h.showname"));
    if (!held.ok())
        return failed(held.error());
    if (held.isEmpty())
        return outcome(Outcome::Expired);
    const qint64 ticketNo = held.value(0).toLongLong();
    QString phoneKey = phone;
    // The phone key keeps only digits. Example: "+1 (23) 45-67" becomes "1234567", so differently
    // written forms of one number count together.
    phoneKey.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    DbStatus status;
    const QVariant sameNumber =
        QueryValue(QStringLiteral("select count(*) from webreservation w join telebookhdr h on "
                                  "h.ticketno=w.ticketno where w.phonekey='?' and w.showdt=#?# and "
                                  "h.status='RESERVE'"),
                   {phoneKey, held.value(1).toDate()}, &status);
    if (!status)
        return failed(status.error());
    // The limit counts live reservations with the same phone key for shows on the same date.
    if (sameNumber.toLongLong() >= WebReservationsPerPhone) {
        WebResult result = outcome(Outcome::PhoneLimit);
        result.field = QStringLiteral("phone");
        return result;
    }
    QString code;
    // Codes are drawn until one is not in use by any web reservation, whatever its status. Each
    // draw costs one query.
    do {
        code = newCode();
        const QVariant used = QueryValue(
            QStringLiteral("select count(*) from webreservation where code='?'"), {code}, &status);
        if (!status)
            return failed(status.error());
        if (used.toLongLong() == 0)
            break;
    } while (true);
    // As with the token, only the secret's digest is stored and the raw secret is returned once.
    const QString secret = newToken();
    const QVariant seats = QueryValue(
        QStringLiteral("select count(*) from telebookdtl where ticketno=?"), {ticketNo}, &status);
    // The seat count is read first, because callerinfo stores it.
    if (status)
        status = ExecuteSql(QStringLiteral("update telebookhdr set status='RESERVE',holduntil=null "
                                           "where ticketno=? and status='HOLD'"),
                            {ticketNo});
    if (status)
        status = ExecuteSql(QStringLiteral("update webreservation set code='?',secret='?',email=?,"
                                           "phonekey='?' where ticketno=?"),
                            {code, digest(secret),
                             email.trimmed().isEmpty() ? QVariant() : QVariant(email.trimmed()),
                             phoneKey, ticketNo});
    if (status)
        status = ExecuteSql(QStringLiteral("insert into callerinfo (ticketid,name,address,phone,"
                                           "noofseats) values (?,'?',null,'?',?)"),
                            {ticketNo, name.trimmed(), phone.trimmed(), seats});
    if (status)
        status = NotifyBookings(
            {held.value(2).toLongLong(), held.value(1).toDate(), 0, held.value(3).toString()});
    if (!status)
        return WebWrite::stop(status.error());
    if (std::optional<WebResult> stopped = write.commit())
        return *stopped;
    WebResult result = outcome(Outcome::Reserved);
    result.code = code;
    result.secret = secret;
    result.ticketNo = ticketNo;
    return result;
}

// Cancels the token's hold without the booking lock or a sweep. If no row changed, there was no
// HOLD under that token, and the result is Expired.
WebResult ReleaseWebHold(const QString& token)
{
    if (SqlDialect().isPostgres()) {
        const Recordset released =
            CallServer(QStringLiteral("select tiravo_web_release($1)"), {token});
        if (std::optional<WebResult> failure = serverFailure(released))
            return *failure;
        return outcome(serverOutcome(released.value(0).toString()));
    }
    int changed = 0;
    const DbStatus status = ExecuteSql(
        QStringLiteral("update telebookhdr set status='CANCEL' where status='HOLD' and ticketno="
                       "(select ticketno from webreservation where token='?')"),
        {digest(token)}, &changed);
    if (!status)
        return WebWrite::stop(status.error());
    return outcome(changed == 0 ? Outcome::Expired : Outcome::Released);
}

WebResult CancelWebReservation(const QString& code, const QString& secret)
{
    if (SqlDialect().isPostgres()) {
        const Recordset cancelled =
            CallServer(QStringLiteral("select tiravo_web_cancel($1, $2)"), {code, secret});
        if (std::optional<WebResult> failure = serverFailure(cancelled))
            return *failure;
        return outcome(serverOutcome(cancelled.value(0).toString()));
    }
    int changed = 0;
    const DbStatus status = ExecuteSql(
        QStringLiteral("update telebookhdr set status='CANCEL' where status='RESERVE' and "
                       "ticketno=(select ticketno from webreservation where code='?' and "
                       "secret='?')"),
        {code.trimmed().toUpper(), digest(secret)}, &changed);
    if (!status)
        return WebWrite::stop(status.error());
    // NotFound covers a wrong code or secret as well as a reservation that is no longer RESERVE.
    return outcome(changed == 0 ? Outcome::NotFound : Outcome::Cancelled);
}

DbResult<int> SweepWeb()
{
    if (SqlDialect().isPostgres()) {
        const Recordset swept = CallServer(QStringLiteral("select tiravo_web_sweep()"));
        if (!swept.ok())
            return swept.error();
        return swept.value(0).toInt();
    }
    // On SQLite the sweep runs here without WebWrite, so it takes neither the booking lock nor
    // WebWrite's transaction.
    return WebWrite::SweepWebNow();
}

// Returns the live reserved ticket for a code, or 0 when there is none, since a NULL value
// converts to 0.
DbResult<qint64> FindWebCode(const QString& code)
{
    const QString key = code.trimmed().toUpper();
    // This path depends on ThroughServerFunctions rather than on the dialect, and passes the
    // session token to the server function.
    if (ThroughServerFunctions()) {
        const Recordset found = CallServer(QStringLiteral("select tiravo_find_web_code($1, $2)"),
                                           {SessionToken(), key});
        if (!found.ok())
            return found.error();
        return found.value(0).toLongLong();
    }
    DbStatus status;
    const QVariant ticket =
        QueryValue(QStringLiteral("select h.ticketno from webreservation w join telebookhdr h on "
                                  "h.ticketno=w.ticketno where w.code='?' and h.status='RESERVE'"),
                   {key}, &status);
    if (!status)
        return status.error();
    return ticket.toLongLong();
}

DbResult<WebRules> LoadWebRules()
{
    if (SqlDialect().isPostgres()) {
        const Recordset rules = CallServer(QStringLiteral("select * from tiravo_web_rules()"));
        if (!rules.ok())
            return rules.error();
        // The two values are the share percent and the release time in minutes, in that order, as
        // on SQLite.
        return WebRules{rules.value(0).toInt(), rules.value(1).toInt()};
    }
    return WebRules{setting("shareperc", WebDefaultSharePercent),
                    setting("releasemin", WebDefaultReleaseMinutes)};
}

DbResult<QList<WebShow>> WebProgramme(const QDate& from, int days)
{
    // The span is clamped to 1..14 days on both paths.
    const int span = qBound(1, days, 14);
    QList<WebShow> shows;
    if (SqlDialect().isPostgres()) {
        const Recordset found =
            CallServer(QStringLiteral("select * from tiravo_web_programme($1, $2)"), {from, span});
        if (!found.ok())
            return found.error();
        for (int row = 0; row < found.RecordCount(); ++row)
            shows.append({found.rowValue(row, 0).toDate(), found.rowValue(row, 1).toLongLong(),
                          found.rowValue(row, 2).toString(), found.rowValue(row, 3).toString(),
                          found.rowValue(row, 4).toInt(), found.rowValue(row, 5).toString(),
                          found.rowValue(row, 6).toString().trimmed()});
        return shows;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const int release = setting("releasemin", WebDefaultReleaseMinutes);
    QList<QPair<QDateTime, WebShow>> dated;
    for (int day = 0; day < span; ++day) {
        const QDate date = from.addDays(day);
        // For each day, each hall contributes the shows of its current run, chosen as in holdable.
        const DbStatus status = ForEachRow(
            QStringLiteral("select l.hallid,l.hallname,m.name,d.showid,d.showname,d.timefrom "
                           "from hall l join movie m on m.movid=(select x.movid from movie x "
                           "where x.hallid=l.hallid and x.dtfrom<=#?# and (x.dtto is null or "
                           "x.dtto>=#?#) order by x.dtfrom desc,x.movid desc limit 1) join "
                           "moviedetail d on d.movid=m.movid"),
            {date, date}, [&](const QSqlQuery& q) {
                const QTime start = ParseTimeKey(q.value(5).toString().trimmed());
                // Shows with no readable start, and shows whose selling time has already closed,
                // are left out.
                if (!start.isValid() || QDateTime(date, start).addSecs(-60 * release) <= now)
                    return;
                dated.append(
                    {QDateTime(date, start),
                     {date, q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                      q.value(3).toInt(), q.value(4).toString(), q.value(5).toString().trimmed()}});
            });
        if (!status)
            return status.error();
    }
    // Sorted by start time, then by hall name and hall id. The stable sort keeps query order for
    // rows that are still equal.
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first
                                  : std::pair(a.second.hallName, a.second.hallId) <
                                        std::pair(b.second.hallName, b.second.hallId);
    });
    for (const auto& show : dated)
        shows.append(show.second);
    return shows;
}

DbResult<QList<WebClass>> WebClasses(qint64 hallId)
{
    QList<WebClass> classes;
    // Converts a row into a WebClass, whichever dialect supplied it.
    const auto read = [&](const QVariantList& v) {
        classes.append({v.value(0).toLongLong(), v.value(1).toString(), v.value(2).toDouble(),
                        v.value(3).toInt(), v.value(4).toInt()});
    };
    if (SqlDialect().isPostgres()) {
        const Recordset found =
            CallServer(QStringLiteral("select * from tiravo_web_classes($1)"), {hallId});
        if (!found.ok())
            return found.error();
        for (int row = 0; row < found.RecordCount(); ++row)
            read({found.rowValue(row, 0), found.rowValue(row, 1), found.rowValue(row, 2),
                  found.rowValue(row, 3), found.rowValue(row, 4)});
        return classes;
    }
    // The price is charge plus tax plus surcharge. Each class also carries its seat count.
    const DbStatus status = ForEachRow(
        QStringLiteral("select c.classid,c.class,c.charge+c.tax+c.surcharge,c.colorid,(select "
                       "count(*) from seat s where s.hallid=c.hallid and s.classid=c.classid) "
                       "from class c where c.hallid=? order by c.colorid,c.classid"),
        {hallId}, [&](const QSqlQuery& q) {
            read({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)});
        });
    if (!status)
        return status.error();
    return classes;
}

DbResult<QList<WebSeat>> WebSeats(qint64 hallId, const QDate& date, const QString& showName)
{
    QList<WebSeat> seats;
    if (SqlDialect().isPostgres()) {
        const Recordset found = CallServer(
            QStringLiteral("select * from tiravo_web_seats($1, $2, $3)"), {hallId, date, showName});
        if (!found.ok())
            return found.error();
        for (int row = 0; row < found.RecordCount(); ++row)
            seats.append({found.rowValue(row, 0).toString(), found.rowValue(row, 1).toInt(),
                          found.rowValue(row, 2).toLongLong(), found.rowValue(row, 3).toInt(),
                          found.rowValue(row, 4).toString()});
        return seats;
    }
    // The claims of the show, then the plan.
    QHash<QPair<qint64, QPair<QString, int>>, QString> claims;
    DbStatus status = ForEachRow(
        QStringLiteral(
            "select h.classid,d.row,d.seatno,'taken' from bookinghdr h join bookingdtl d on "
            "d.ticketno=h.ticketno where h.hallid=? and h.showdt=#?# and h.showname='?' and "
            "h.status<>'CANCEL' union all select h.classid,d.row,d.seatno,case when "
            "h.status='HOLD' then 'held' else 'taken' end from telebookhdr h join telebookdtl d "
            "on d.ticketno=h.ticketno where h.hallid=? and h.showdt=#?# and h.showname='?' and "
            "h.status<>'CANCEL' and (h.status<>'HOLD' or h.holduntil>?)"),
        {hallId, date, showName, hallId, date, showName, stamp(QDateTime::currentDateTime())},
        [&](const QSqlQuery& q) {
            QString& state =
                claims[{q.value(0).toLongLong(), {q.value(1).toString(), q.value(2).toInt()}}];
            // Once a seat is "taken" it stays so. Example: a seat both held online and sold at the
            // box office shows as taken, whichever row the query returned first.
            if (state != QLatin1String("taken"))
                state = q.value(3).toString();
        });
    if (!status)
        return status.error();
    status = ForEachRow(
        QStringLiteral("select row,seatno,classid,position from seat where hallid=? order by "
                       "position"),
        {hallId}, [&](const QSqlQuery& q) {
            const QString row = q.value(0).toString();
            const int number = q.value(1).toInt();
            const qint64 classId = q.value(2).toLongLong();
            seats.append({row, number, classId, q.value(3).toInt(),
                          claims.value({classId, {row, number}}, QStringLiteral("free"))});
        });
    if (!status)
        return status.error();
    return seats;
}

// Picks n free seats of the class. It prefers the first run of n consecutive cells that stays
// inside one block of 50 cells; otherwise it takes the first n free seats in cell order. The
// result has fewer than n seats when too few are free.
QList<SeatKey> FindWebSeats(const QList<WebSeat>& seats, qint64 classId, int n)
{
    QList<WebSeat> free;
    for (const WebSeat& seat : seats) {
        if (seat.classId == classId && seat.state == QLatin1String("free"))
            free.append(seat);
    }
    std::sort(free.begin(), free.end(),
              [](const WebSeat& a, const WebSeat& b) { return a.cell < b.cell; });
    const auto keys = [&](int from, int count) {
        QList<SeatKey> chosen;
        for (int i = from; i < from + count && i < free.size(); ++i)
            chosen.append({classId, free.at(i).row, free.at(i).number});
        return chosen;
    };
    // A count of zero or less picks nothing.
    if (n <= 0)
        return {};
    // A run of n neighbouring cells within one row.
    int runStart = 0;
    for (int i = 0; i < free.size(); ++i) {
        // A run breaks at a gap or at a block boundary. Example: cells 49 and 50 are adjacent, but
        // 49/50 is 0 and 50/50 is 1, so a new run starts at 50.
        if (i > runStart && (free.at(i).cell != free.at(i - 1).cell + 1 ||
                             free.at(i).cell / 50 != free.at(i - 1).cell / 50))
            runStart = i;
        if (i - runStart + 1 == n)
            return keys(runStart, n);
    }
    // No run was long enough, so the seats may be scattered.
    return keys(0, n);
}

} // namespace tiravo
