/*
 * Answers the web page's HTTP requests: AnswerWebRequest looks the path up in a fixed table of
 * endpoints, checks the one method each allows, and otherwise serves one of the page's built-in
 * files. Each endpoint checks its query items or JSON body fields itself, then calls the booking
 * functions such as WebProgramme and PlaceWebHold and turns their results into JSON. Failures
 * become a JSON object with an "error" code, sometimes with a field name, through refuse and
 * refusal; database reasons are only logged.
 */
#include "web/WebApi.h"

#include "core/booking/WebBooking.h"
#include "core/db/Schema.h"
#include "core/program/Dates.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>
#include <qrencode.h>

namespace tiravo {

namespace {

// Used both as the type of every JSON reply and as the prefix a POST's Content-Type must start
// with, so "application/json; charset=utf-8" passes.
const QByteArray Json = QByteArrayLiteral("application/json");

// Every JSON reply is compact and marked no-store; showMap replaces this header with its own.
WebReply json(int status, const QJsonObject& object)
{
    WebReply reply;
    reply.status = status;
    reply.contentType = Json;
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    reply.headers.append({QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")});
    return reply;
}

// The error code is added to any extra keys, overwriting an extra key named "error".
WebReply refuse(int status, const QString& error, const QJsonObject& more = {})
{
    QJsonObject object = more;
    object.insert(QStringLiteral("error"), error);
    return json(status, object);
}

WebReply badField(const QString& field)
{
    return refuse(400, QStringLiteral("bad_request"), {{QStringLiteral("field"), field}});
}

// A database failure: its reason goes to the server's log, not to the page.
WebReply failed(const DbError& error)
{
    // Only the reason is logged, prefixed "tiravo-web:"; the page always gets status 500 with the
    // error "failed".
    QTextStream(stderr) << "tiravo-web: " << error.reason << Qt::endl;
    return refuse(500, QStringLiteral("failed"));
}

QString seatName(const SeatKey& seat)
{
    // Row letter then number: row "C" and number 12 give "C12", the same form in which hold reads
    // named seats.
    return seat.row + QString::number(seat.number);
}

QString timestamp(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// A web outcome as the page reads it.
WebReply refusal(const WebResult& r)
{
    // Built once for the three outcomes that name the offending seat: Twice, BadSeat and
    // SeatTaken.
    const QJsonObject seat{{QStringLiteral("seat"), seatName(r.seat)}};
    switch (r.outcome) {
    case WebOutcome::NoClient:
        return badField(QStringLiteral("client"));
    case WebOutcome::NoSeats:
        return refuse(422, QStringLiteral("no_seats"), {{QStringLiteral("field"), "seats"}});
    case WebOutcome::TooMany:
        return refuse(422, QStringLiteral("too_many"),
                      {{QStringLiteral("field"), "seats"}, {QStringLiteral("max"), WebMaxSeats}});
    case WebOutcome::Twice:
        return refuse(422, QStringLiteral("seat_twice"), seat);
    case WebOutcome::BadSeat:
        return refuse(422, QStringLiteral("bad_seat"), seat);
    case WebOutcome::NoShow:
        return refuse(404, QStringLiteral("no_show"));
    case WebOutcome::NotOnSale:
        return refuse(409, QStringLiteral("closed"));
    case WebOutcome::Busy:
    // Both become 503 with Retry-After of one second, telling the page to try again shortly.
    case WebOutcome::LockLeftSet: {
        WebReply reply = refuse(503, QStringLiteral("busy"));
        reply.headers.append({QByteArrayLiteral("Retry-After"), QByteArrayLiteral("1")});
        return reply;
    }
    case WebOutcome::ShareFull:
        return refuse(409, QStringLiteral("share_full"));
    case WebOutcome::SeatTaken:
        return refuse(409, QStringLiteral("seat_taken"), seat);
    case WebOutcome::Expired:
        return refuse(410, QStringLiteral("hold_expired"));
    case WebOutcome::NoMore:
        return refuse(409, QStringLiteral("no_more_time"),
                      {{QStringLiteral("until"), timestamp(r.until)}});
    case WebOutcome::BadField:
        return refuse(422, QStringLiteral("bad_field"), {{QStringLiteral("field"), r.field}});
    case WebOutcome::PhoneLimit:
        return refuse(409, QStringLiteral("phone_limit"), {{QStringLiteral("field"), r.field}});
    // A wrong code or token: 404, with WebWrongCodeDelayMs carried in delayMs for whatever sends
    // the reply.
    case WebOutcome::NotFound: {
        WebReply reply = refuse(404, QStringLiteral("not_found"));
        reply.delayMs = WebWrongCodeDelayMs;
        return reply;
    }
    case WebOutcome::Failed:
        return failed(r.error);
    // Any outcome without a case, including the success outcomes Held, Extended, Reserved,
    // Released and Cancelled, is logged as unexpected and answered with 500.
    default:
        return failed(DbError::because(QStringLiteral("unexpected outcome")));
    }
}

// The TooMany result hold builds itself when a seat list or count is too large, before any booking
// call.
WebResult tooMany()
{
    WebResult r;
    r.outcome = WebOutcome::TooMany;
    return r;
}

// ---- Reading the request: every field checked, nothing trusted ----

std::optional<QDate> dateOf(const QString& text)
{
    // The exact form YYYY-MM-DD is required first, so ISO text with a time or zone is refused; the
    // parse then rejects days that do not exist, such as the 31st of a 30-day month.
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// A hall or class id: a whole number from 1 to 2^31 - 1.
std::optional<qint64> idOf(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // JSON numbers are doubles, so a fraction fails the round trip through qint64: 3.5 becomes 3,
    // and 3.0 differs from 3.5. Zero, negatives and anything above 2147483647 are refused too.
    if (d < 1 || d > 2147483647.0 || d != double(qint64(d)))
        return std::nullopt;
    return qint64(d);
}

std::optional<qint64> idOf(const QString& text)
{
    // No leading zero and at most ten digits, so toLongLong cannot overflow; the bound then limits
    // it to the same range as the JSON form, so "2147483648" is refused.
    static const QRegularExpression form(QStringLiteral("^[1-9]\\d{0,9}$"));
    if (!form.match(text).hasMatch() || text.toLongLong() > 2147483647)
        return std::nullopt;
    return text.toLongLong();
}

// A show's name as the schedule writes them: capitals and blanks.
bool isShowName(const QString& text)
{
    // One capital, then up to 19 capitals or spaces: 1 to 20 characters in all.
    static const QRegularExpression form(QStringLiteral("^[A-Z][A-Z ]{0,19}$"));
    return form.match(text).hasMatch();
}

bool isToken(const QJsonValue& value)
{
    // Exactly 64 lowercase hexadecimal digits; a value that is not a string fails before its text
    // is looked at.
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{64}$"));
    return value.isString() && form.match(value.toString()).hasMatch();
}

// A text field of at most `length` characters; absent counts as empty.
std::optional<QString> textOf(const QJsonObject& body, const char* field, int length)
{
    const QJsonValue value = body.value(QLatin1String(field));
    // Absent and JSON null both give an empty string; other types, and text over the limit, give
    // nullopt.
    if (value.isUndefined() || value.isNull())
        return QString();
    if (!value.isString() || value.toString().size() > length)
        return std::nullopt;
    return value.toString();
}

// The body of a POST: a JSON object of known fields only.
std::optional<QJsonObject> bodyOf(const WebRequest& request, const QStringList& fields,
                                  WebReply& refused)
{
    // The checks run in this order, each leaving its own reply in refused: Content-Type (415),
    // size (413), a JSON object (400 not_json), then known keys only (400).
    if (!request.contentType.startsWith(Json)) {
        refused = refuse(415, QStringLiteral("bad_request"),
                         {{QStringLiteral("field"), QStringLiteral("content-type")}});
        return std::nullopt;
    }
    // The size is checked before parsing, so an oversized body is never parsed.
    if (request.body.size() > WebMaxBody) {
        refused = refuse(413, QStringLiteral("too_large"));
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        refused = refuse(400, QStringLiteral("not_json"));
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!fields.contains(it.key())) {
            // An unknown key is named in the reply, cut to 40 characters.
            refused = badField(it.key().left(40));
            return std::nullopt;
        }
    }
    return object;
}

// ---- The endpoints ----

WebReply programme(const WebRequest& request)
{
    // The web programme by day. from defaults to today and may run from yesterday to a year ahead;
    // days defaults to 7 and must be 1 to 14, since idOf refuses 0.
    const QString fromText = request.query.queryItemValue(QStringLiteral("from"));
    const QString daysText = request.query.queryItemValue(QStringLiteral("days"));
    const QDate today = QDate::currentDate();
    const std::optional<QDate> from = fromText.isEmpty() ? today : dateOf(fromText);
    if (!from || *from < today.addDays(-1) || *from > today.addYears(1))
        return badField(QStringLiteral("from"));
    const std::optional<qint64> days = daysText.isEmpty() ? 7 : idOf(daysText);
    if (!days || *days > 14)
        return badField(QStringLiteral("days"));
    const DbResult<QList<WebShow>> shows = WebProgramme(*from, int(*days));
    if (!shows)
        return failed(shows.error());
    QJsonArray dayList;
    QJsonArray current;
    QDate currentDate;
    // Closes the current day into dayList; before the first show currentDate is invalid, so
    // nothing is added.
    const auto flush = [&] {
        if (currentDate.isValid())
            dayList.append(QJsonObject{{QStringLiteral("date"), currentDate.toString(Qt::ISODate)},
                                       {QStringLiteral("shows"), current}});
        current = {};
    };
    // Each run of consecutive shows with the same date becomes one day entry, so the grouping
    // follows the order in which WebProgramme returns them; with no shows, days is an empty array.
    for (const WebShow& show : *shows) {
        if (show.date != currentDate) {
            flush();
            currentDate = show.date;
        }
        current.append(QJsonObject{{QStringLiteral("hall"), show.hallId},
                                   {QStringLiteral("hallName"), show.hallName},
                                   {QStringLiteral("movie"), show.movie},
                                   {QStringLiteral("show"), show.showName},
                                   {QStringLiteral("time"), show.time}});
    }
    flush();
    return json(200, {{QStringLiteral("days"), dayList}});
}

// The show that a request names, if the web sells it.
std::variant<WebShow, WebReply> showOf(qint64 hallId, const QDate& date, const QString& name)
{
    // Reads the same web programme for that one date, so only a show it lists, matched by hall and
    // name, is found; anything else gets 404 no_show.
    const DbResult<QList<WebShow>> shows = WebProgramme(date, 1);
    if (!shows)
        return failed(shows.error());
    for (const WebShow& show : *shows) {
        if (show.hallId == hallId && show.showName == name)
            return show;
    }
    return refuse(404, QStringLiteral("no_show"));
}

QString colorOf(int slot)
{
    // Slots count from 1, and a slot outside the list gives grey 0x808080. The int holds red in
    // its low byte and blue in its third, so 0x0000FF becomes "#ff0000".
    const QList<int> colors = ClassColors();
    const int bgr = colors.value(slot - 1, 0x808080);
    return QStringLiteral("#%1%2%3")
        .arg(bgr & 0xff, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 8) & 0xff, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 16) & 0xff, 2, 16, QLatin1Char('0'));
}

int releaseMinutes()
{
    // The show's last moment on the web is also the time to collect by.
    const DbResult<WebRules> rules = LoadWebRules();
    // If the rules cannot be loaded, the default minutes are used rather than failing the reply.
    return rules ? rules->releaseMinutes : WebDefaultReleaseMinutes;
}

// One show's seat map: the hall, date and show query items are checked, the show must be on the
// web programme, and then its classes and seats are read and sent with an ETag, so polls can be
// answered with 304.
WebReply showMap(const WebRequest& request)
{
    const std::optional<qint64> hall = idOf(request.query.queryItemValue(QStringLiteral("hall")));
    if (!hall)
        return badField(QStringLiteral("hall"));
    const std::optional<QDate> date = dateOf(request.query.queryItemValue(QStringLiteral("date")));
    if (!date)
        return badField(QStringLiteral("date"));
    const QString name = request.query.queryItemValue(QStringLiteral("show"));
    if (!isShowName(name))
        return badField(QStringLiteral("show"));
    const std::variant<WebShow, WebReply> found = showOf(*hall, *date, name);
    if (const WebReply* refused = std::get_if<WebReply>(&found))
        return *refused;
    const WebShow& show = std::get<WebShow>(found);
    const DbResult<QList<WebClass>> classes = WebClasses(*hall);
    if (!classes)
        return failed(classes.error());
    const DbResult<QList<WebSeat>> seats = WebSeats(*hall, *date, name);
    if (!seats)
        return failed(seats.error());
    QJsonArray classList;
    for (const WebClass& c : *classes)
        classList.append(QJsonObject{{QStringLiteral("id"), c.classId},
                                     {QStringLiteral("name"), c.name},
                                     {QStringLiteral("fare"), c.fare},
                                     {QStringLiteral("color"), colorOf(c.colorSlot)}});
    QJsonArray seatList;
    // Each seat gives its row letter, number, class, state and grid position, taken from its cell
    // index at 50 cells to a row: cell 123 gives x 23 and y 2.
    for (const WebSeat& s : *seats)
        seatList.append(QJsonObject{{QStringLiteral("r"), s.row},
                                    {QStringLiteral("n"), s.number},
                                    {QStringLiteral("c"), s.classId},
                                    {QStringLiteral("x"), s.cell % 50},
                                    {QStringLiteral("y"), s.cell / 50},
                                    {QStringLiteral("s"), s.state}});
    // collectBy is the show's start less the release minutes, so 19:30 with 30 minutes gives
    // "19:00"; it stays empty if the time cannot be parsed.
    const QTime start = ParseTimeKey(show.time);
    const QString collectBy =
        start.isValid() ? start.addSecs(-60 * releaseMinutes()).toString(QStringLiteral("H:mm"))
                        : QString();
    WebReply reply = json(200, {{QStringLiteral("hall"), show.hallId},
                                {QStringLiteral("hallName"), show.hallName},
                                {QStringLiteral("movie"), show.movie},
                                {QStringLiteral("date"), show.date.toString(Qt::ISODate)},
                                {QStringLiteral("show"), show.showName},
                                {QStringLiteral("time"), show.time},
                                {QStringLiteral("collectBy"), collectBy},
                                {QStringLiteral("classes"), classList},
                                {QStringLiteral("seats"), seatList}});
    // Most polls find the map unchanged: 304 without a body.
    const QByteArray tag =
        '"' + QCryptographicHash::hash(reply.body, QCryptographicHash::Sha1).toHex().left(20) + '"';
    // The headers are replaced, not appended: no-cache lets the browser keep the map but check it
    // each time, instead of json()'s no-store. The tag is the first 20 hex digits of the body's
    // SHA-1, in quotes.
    reply.headers = {{QByteArrayLiteral("ETag"), tag},
                     {QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache")}};
    // A matching If-None-Match keeps the headers but sends 304 with no body.
    if (request.ifNoneMatch == tag) {
        reply.status = 304;
        reply.body.clear();
    }
    return reply;
}

// Places a hold either for a list of named seats or for a count of seats the server picks, never
// both. Every field is checked and showOf confirms that the web sells the show before PlaceWebHold
// is called.
WebReply hold(const WebRequest& request)
{
    WebReply refused;
    const std::optional<QJsonObject> body =
        bodyOf(request,
               {QStringLiteral("client"), QStringLiteral("hall"), QStringLiteral("date"),
                QStringLiteral("show"), QStringLiteral("class"), QStringLiteral("seats"),
                QStringLiteral("count")},
               refused);
    if (!body)
        return refused;
    // The client id: 16 to 64 letters, digits, underscores or hyphens.
    static const QRegularExpression clientForm(QStringLiteral("^[A-Za-z0-9_-]{16,64}$"));
    const QJsonValue client = body->value(QStringLiteral("client"));
    if (!client.isString() || !clientForm.match(client.toString()).hasMatch())
        return badField(QStringLiteral("client"));
    const std::optional<qint64> hall = idOf(body->value(QStringLiteral("hall")));
    if (!hall)
        return badField(QStringLiteral("hall"));
    // A date that is not a string reads as "-", which dateOf refuses, so it ends as a bad date
    // field.
    const std::optional<QDate> date =
        dateOf(body->value(QStringLiteral("date")).toString(QStringLiteral("-")));
    if (!date)
        return badField(QStringLiteral("date"));
    const QString name = body->value(QStringLiteral("show")).toString();
    if (!isShowName(name))
        return badField(QStringLiteral("show"));
    const std::optional<qint64> classId = idOf(body->value(QStringLiteral("class")));
    if (!classId)
        return badField(QStringLiteral("class"));
    const std::variant<WebShow, WebReply> found = showOf(*hall, *date, name);
    if (const WebReply* notSold = std::get_if<WebReply>(&found))
        return *notSold;

    WebHoldRequest r;
    r.client = client.toString();
    r.hallId = *hall;
    r.date = *date;
    r.showName = name;
    r.classId = *classId;
    const QJsonValue seats = body->value(QStringLiteral("seats"));
    const QJsonValue count = body->value(QStringLiteral("count"));
    // Refused when both seats and count are given, or both are missing.
    if (seats.isUndefined() == count.isUndefined())
        return badField(QStringLiteral("seats"));
    if (seats.isArray()) {
        // Row A to T and a number from 1 to 99 with no leading zero, as in "T12"; the row and the
        // number are captured.
        static const QRegularExpression seatForm(QStringLiteral("^([A-T])([1-9]\\d?)$"));
        const QJsonArray list = seats.toArray();
        // The length is checked before any seat is read, so an overlong list gets too_many at
        // once.
        if (list.size() > WebMaxSeats)
            return refusal(tooMany());
        for (const QJsonValue& seat : list) {
            const QRegularExpressionMatch m = seatForm.match(seat.toString());
            if (!seat.isString() || !m.hasMatch())
                return badField(QStringLiteral("seats"));
            // Each named seat is asked for in the class the request names.
            r.seats.append({*classId, m.captured(1), m.captured(2).toInt()});
        }
    } else if (!seats.isUndefined()) {
        return badField(QStringLiteral("seats"));
    } else {
        const std::optional<qint64> n = idOf(count);
        if (!n)
            return badField(QStringLiteral("count"));
        if (*n > WebMaxSeats)
            return refusal(tooMany());
        // With a count, the seats are picked from the map as it stands now, in the requested
        // class.
        const DbResult<QList<WebSeat>> map = WebSeats(*hall, *date, name);
        if (!map)
            return failed(map.error());
        r.seats = FindWebSeats(*map, *classId, int(*n));
        // If fewer seats are found than asked, the reply is 409 not_enough, giving the number
        // found as free, and no hold is placed.
        if (r.seats.size() < *n)
            return refuse(409, QStringLiteral("not_enough"),
                          {{QStringLiteral("free"), int(r.seats.size())}});
    }
    // Any outcome other than Held becomes its refusal; SeatTaken, for example, gives 409
    // seat_taken naming the seat.
    const WebResult held = PlaceWebHold(r);
    if (held.outcome != WebOutcome::Held)
        return refusal(held);
    QJsonArray names;
    for (const SeatKey& seat : r.seats)
        names.append(seatName(seat));
    // The total is the class fare times the seats held; if the classes cannot be read or the class
    // is not among them, it is 0 and the hold still succeeds.
    double fare = 0;
    const DbResult<QList<WebClass>> classes = WebClasses(*hall);
    if (classes) {
        for (const WebClass& c : *classes) {
            if (c.classId == *classId)
                fare = c.fare;
        }
    }
    // The token returned is what extend, reserve and release take.
    return json(200, {{QStringLiteral("token"), held.token},
                      {QStringLiteral("until"), timestamp(held.until)},
                      {QStringLiteral("seats"), names},
                      {QStringLiteral("total"), fare * double(r.seats.size())},
                      {QStringLiteral("extensions"), WebMaxExtensions}});
}

// Extends a hold named by its token; the new end time comes back as until.
WebReply extend(const WebRequest& request)
{
    WebReply refused;
    const std::optional<QJsonObject> body = bodyOf(request, {QStringLiteral("token")}, refused);
    if (!body)
        return refused;
    if (!isToken(body->value(QStringLiteral("token"))))
        return badField(QStringLiteral("token"));
    const WebResult extended = ExtendWebHold(body->value(QStringLiteral("token")).toString());
    if (extended.outcome != WebOutcome::Extended)
        return refusal(extended);
    return json(200, {{QStringLiteral("until"), timestamp(extended.until)}});
}

// Turns a hold into a reservation with the caller's name, phone and email, text of up to 200, 200
// and 400 characters, absent counting as empty.
WebReply reserve(const WebRequest& request)
{
    WebReply refused;
    const std::optional<QJsonObject> body =
        bodyOf(request,
               {QStringLiteral("token"), QStringLiteral("name"), QStringLiteral("phone"),
                QStringLiteral("email")},
               refused);
    if (!body)
        return refused;
    if (!isToken(body->value(QStringLiteral("token"))))
        return badField(QStringLiteral("token"));
    const std::optional<QString> name = textOf(*body, "name", 200);
    const std::optional<QString> phone = textOf(*body, "phone", 200);
    const std::optional<QString> email = textOf(*body, "email", 400);
    // The first field of the wrong type or length is named; if all three are text,
    // UnfitCallerField's answer decides, and an empty answer lets the reservation go on.
    const QString unfit = !name    ? QStringLiteral("name")
                          : !phone ? QStringLiteral("phone")
                          : !email ? QStringLiteral("email")
                                   : UnfitCallerField(*name, *phone, *email);
    if (!unfit.isEmpty())
        return refuse(422, QStringLiteral("bad_field"), {{QStringLiteral("field"), unfit}});
    const WebResult reserved =
        ReserveWebHold(body->value(QStringLiteral("token")).toString(), *name, *phone, *email);
    if (reserved.outcome != WebOutcome::Reserved)
        return refusal(reserved);
    // The code and secret are what cancel takes later.
    return json(200, {{QStringLiteral("code"), reserved.code},
                      {QStringLiteral("secret"), reserved.secret}});
}

// Gives up a hold by its token; success is an empty object.
WebReply release(const WebRequest& request)
{
    WebReply refused;
    const std::optional<QJsonObject> body = bodyOf(request, {QStringLiteral("token")}, refused);
    if (!body)
        return refused;
    if (!isToken(body->value(QStringLiteral("token"))))
        return badField(QStringLiteral("token"));
    const WebResult released = ReleaseWebHold(body->value(QStringLiteral("token")).toString());
    if (released.outcome != WebOutcome::Released)
        return refusal(released);
    return json(200, {});
}

WebReply cancel(const WebRequest& request)
{
    WebReply refused;
    const std::optional<QJsonObject> body =
        bodyOf(request, {QStringLiteral("code"), QStringLiteral("secret")}, refused);
    if (!body)
        return refused;
    // The code is eight letters or digits in either case; the secret has the same 64-digit hex
    // form as a token.
    static const QRegularExpression codeForm(QStringLiteral("^[0-9A-Za-z]{8}$"));
    const QJsonValue code = body->value(QStringLiteral("code"));
    if (!code.isString() || !codeForm.match(code.toString()).hasMatch())
        return badField(QStringLiteral("code"));
    if (!isToken(body->value(QStringLiteral("secret"))))
        return badField(QStringLiteral("secret"));
    const WebResult cancelled =
        CancelWebReservation(code.toString(), body->value(QStringLiteral("secret")).toString());
    if (cancelled.outcome != WebOutcome::Cancelled)
        return refusal(cancelled);
    return json(200, {});
}

// The code as a QR image, for the counter's scanner.
WebReply qr(const WebRequest& request)
{
    // Only eight uppercase letters or digits are accepted here; the code comes back as an SVG QR
    // symbol.
    static const QRegularExpression codeForm(QStringLiteral("^[0-9A-Z]{8}$"));
    const QString code = request.query.queryItemValue(QStringLiteral("code"));
    if (!codeForm.match(code).hasMatch())
        return badField(QStringLiteral("code"));
    const QByteArray text = code.toLatin1();
    // Version 0 lets libqrencode pick the smallest symbol that holds the text, at error correction
    // level M.
    QRcode* symbol = QRcode_encodeString8bit(text.constData(), 0, QR_ECLEVEL_M);
    if (!symbol)
        return refuse(500, QStringLiteral("failed"));
    // A margin of four blank modules on each side: a symbol 21 modules wide gives a 29 by 29 view
    // box.
    const int quiet = 4;
    const int side = symbol->width + 2 * quiet;
    QByteArray svg = QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ") +
                     QByteArray::number(side) + ' ' + QByteArray::number(side) +
                     QByteArrayLiteral("\" shape-rendering=\"crispEdges\"><rect width=\"100%\" "
                                       "height=\"100%\" fill=\"#fff\"/><path fill=\"#000\" d=\"");
    for (int y = 0; y < symbol->width; ++y) {
        for (int x = 0; x < symbol->width; ++x) {
            // Bit 0 of each module byte marks a dark module, drawn as a one-unit square;
            // crispEdges keeps the squares sharp.
            if (symbol->data[y * symbol->width + x] & 1)
                svg += 'M' + QByteArray::number(x + quiet) + ' ' + QByteArray::number(y + quiet) +
                       "h1v1h-1z";
        }
    }
    QRcode_free(symbol);
    svg += "\"/></svg>";
    WebReply reply;
    reply.contentType = "image/svg+xml";
    reply.body = svg;
    return reply;
}

// The page's own files, built in.
WebReply file(const QString& path)
{
    // Only these four paths map to files, with "/" and "/index.html" giving the same page; any
    // other path is 404, so no request path is used to name a resource directly.
    static const QHash<QString, QPair<QString, QByteArray>> files{
        {QStringLiteral("/"), {QStringLiteral("index.html"), "text/html; charset=utf-8"}},
        {QStringLiteral("/index.html"), {QStringLiteral("index.html"), "text/html; charset=utf-8"}},
        {QStringLiteral("/app.js"), {QStringLiteral("app.js"), "text/javascript; charset=utf-8"}},
        {QStringLiteral("/style.css"), {QStringLiteral("style.css"), "text/css; charset=utf-8"}},
    };
    const auto it = files.constFind(path);
    if (it == files.cend())
        return refuse(404, QStringLiteral("not_found"));
    QFile f(QStringLiteral(":/web/") + it->first);
    if (!f.open(QIODevice::ReadOnly))
        return refuse(404, QStringLiteral("not_found"));
    WebReply reply;
    reply.contentType = it->second;
    reply.body = f.readAll();
    return reply;
}

} // namespace

WebReply AnswerWebRequest(const WebRequest& request)
{
    using Handler = WebReply (*)(const WebRequest&);
    // Each endpoint allows exactly one method, and HEAD is never one of them.
    static const QHash<QString, QPair<QByteArray, Handler>> endpoints{
        {QStringLiteral("/api/programme"), {"GET", programme}},
        {QStringLiteral("/api/show"), {"GET", showMap}},
        {QStringLiteral("/api/qr"), {"GET", qr}},
        {QStringLiteral("/api/hold"), {"POST", hold}},
        {QStringLiteral("/api/extend"), {"POST", extend}},
        {QStringLiteral("/api/reserve"), {"POST", reserve}},
        {QStringLiteral("/api/release"), {"POST", release}},
        {QStringLiteral("/api/cancel"), {"POST", cancel}},
    };
    const auto it = endpoints.constFind(request.path);
    if (it == endpoints.cend()) {
        // Paths outside the table are taken as files: GET and HEAD are served, and other methods
        // get 405.
        if (request.method != "GET" && request.method != "HEAD")
            return refuse(405, QStringLiteral("method"));
        return file(request.path);
    }
    if (request.method != it->first) {
        // A known path with the wrong method gets 405, with an Allow header naming the one method
        // it takes.
        WebReply reply = refuse(405, QStringLiteral("method"));
        reply.headers.append({QByteArrayLiteral("Allow"), it->first});
        return reply;
    }
    return it->second(request);
}

} // namespace tiravo
