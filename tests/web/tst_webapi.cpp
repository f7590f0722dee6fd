// The web server's answers, apart from the HTTP library, on both engines:
// every field of a request is checked and a refusal names it and writes
// nothing; the page's flow from the programme to a code; the map's ETag.
#include "core/booking/WebBooking.h"
#include "core/db/Sql.h"
#include "support/BookingFixture.h"
#include "support/TestDb.h"
#include "web/WebApi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace tiravo;
using namespace tiravo::test;

namespace {

const QDate Tomorrow = QDate::currentDate().addDays(1);
const QString Client = QStringLiteral("0123456789abcdef0123");

// Builds a GET with no body; a non-empty etag fills ifNoneMatch, so the server can answer 304 when
// the resource still has that tag, as fromProgrammeToCode checks.
WebReply get(const QString& path, const QString& query = {}, const QByteArray& etag = {})
{
    WebRequest r;
    r.method = "GET";
    r.path = path;
    r.query = QUrlQuery(query);
    r.ifNoneMatch = etag;
    return AnswerWebRequest(r);
}

// Builds a POST; the content type defaults to JSON, and badRequests never passes another, so the
// "not_json" row is refused for its body alone.
WebReply post(const QString& path, const QByteArray& body,
              const QByteArray& type = "application/json")
{
    WebRequest r;
    r.method = "POST";
    r.path = path;
    r.contentType = type;
    r.body = body;
    return AnswerWebRequest(r);
}

QJsonObject object(const WebReply& reply)
{
    // A body that is not JSON, or is a JSON array, parses to an empty object, so later value()
    // lookups yield empty strings or zero instead of failing.
    return QJsonDocument::fromJson(reply.body).object();
}

QByteArray holdBody(const QString& seats)
{
    // The seats argument is spliced raw after "class":2, so callers pass one or more whole
    // members: holdBody(R"("count":3)") ends in "class":2,"count":3}. Every hold is thus for hall
    // 1, tomorrow's EVENING show and class 2, by the same Client.
    return QStringLiteral(R"({"client":"%1","hall":1,"date":"%2","show":"EVENING","class":2,%3})")
        .arg(Client, Tomorrow.toString(Qt::ISODate), seats)
        .toUtf8();
}

QByteArray header(const WebReply& reply, const QByteArray& name)
{
    // Names are compared byte for byte, so case matters; the first match wins and an absent header
    // gives an empty array.
    for (const auto& [key, value] : reply.headers) {
        if (key == name)
            return value;
    }
    return {};
}

} // namespace

class TestWebApi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each engine row added here makes every test below run once per database engine.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init();
    void badRequests_data();
    void badRequests();
    void fromProgrammeToCode();
};

void TestWebApi::init()
{
    // A fresh database per test row keeps the rows independent: a refused hold in one row cannot
    // leave seats held for the next.
    QVERIFY(TestDb::openFresh());
    QVERIFY(FillBookingFixture(QDate::currentDate()));
    // Records a ticket for seat E3 of tomorrow; the "sold seat" row and the seat search in
    // fromProgrammeToCode both depend on E3 being taken.
    QVERIFY(AddTicket(1, QStringLiteral("ONLINE"), 2, Tomorrow, 4, QStringLiteral("E3")));
}

void TestWebApi::badRequests_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("names"); // the field or seat named
    // Every row is also checked to leave telebookhdr unchanged, so a refusal must come before any
    // write.
    const QString date = Tomorrow.toString(Qt::ISODate);
    QTest::newRow("no such path") << QByteArray("GET") << "/etc/passwd"
                                  << "" << QByteArray() << 404 << "not_found"
                                  << "";
    QTest::newRow("a GET of a POST endpoint") << QByteArray("GET") << "/api/hold"
                                              << "" << QByteArray() << 405 << "method"
                                              << "";
    QTest::newRow("a programme from a bad date")
        << QByteArray("GET") << "/api/programme"
        << "from=13/12/2026" << QByteArray() << 400 << "bad_request"
        << "from";
    QTest::newRow("a programme of a year") << QByteArray("GET") << "/api/programme"
                                           << "days=365" << QByteArray() << 400 << "bad_request"
                                           << "days";
    // A hall that does not parse as a number is a 400 naming "hall", while a well-formed but
    // unknown hall (next row) is a 404: parsing is checked before lookup.
    QTest::newRow("a map of a hall that is no number")
        << QByteArray("GET") << "/api/show"
        << "hall=1;drop&date=" + date + "&show=EVENING" << QByteArray() << 400 << "bad_request"
        << "hall";
    QTest::newRow("a map of an unknown hall")
        << QByteArray("GET") << "/api/show"
        << "hall=9&date=" + date + "&show=EVENING" << QByteArray() << 404 << "no_show"
        << "";
    // February 30 does not exist, so the date is refused by form (400 naming "date"), not looked
    // up.
    QTest::newRow("a map of a day that does not exist")
        << QByteArray("GET") << "/api/show"
        << "hall=1&date=2026-02-30&show=EVENING" << QByteArray() << 400 << "bad_request"
        << "date";
    QTest::newRow("a map of an unknown show")
        << QByteArray("GET") << "/api/show"
        << "hall=1&date=" + date + "&show=LATE" << QByteArray() << 404 << "no_show"
        << "";
    QTest::newRow("a hold that is not JSON") << QByteArray("POST") << "/api/hold"
                                             << "" << QByteArray("seats=E1") << 400 << "not_json"
                                             << "";
    // An unknown member is refused by name even though the seats themselves are valid.
    QTest::newRow("a hold with an unknown field")
        << QByteArray("POST") << "/api/hold"
        << "" << holdBody(R"("seats":["E1"],"price":0)") << 400 << "bad_request"
        << "price";
    // E1 is a valid seat, so the reply must name the offending J99, not the first seat in the
    // list.
    QTest::newRow("a hold of a seat outside the plan")
        << QByteArray("POST") << "/api/hold"
        << "" << holdBody(R"("seats":["E1","J99"])") << 422 << "bad_seat"
        << "J99";
    QTest::newRow("a hold of a seat of another class")
        << QByteArray("POST") << "/api/hold"
        << "" << holdBody(R"("seats":["A1"])") << 422 << "bad_seat"
        << "A1";
    QTest::newRow("a hold of a seat twice")
        << QByteArray("POST") << "/api/hold"
        << "" << holdBody(R"("seats":["E1","E1"])") << 422 << "seat_twice"
        << "E1";
    // Seat text that fits no seat form is a malformed field (400 naming "seats"), unlike the
    // well-formed but wrong seats above, which get 422.
    QTest::newRow("a hold of a seat in no form")
        << QByteArray("POST") << "/api/hold"
        << "" << holdBody(R"("seats":["E1'--"])") << 400 << "bad_request"
        << "seats";
    QTest::newRow("a hold of no seat") << QByteArray("POST") << "/api/hold"
                                       << "" << holdBody(R"("seats":[])") << 422 << "no_seats"
                                       << "";
    // A count instead of a seat list asks the server to choose; eleven is refused before any seat
    // is chosen.
    QTest::newRow("a hold of eleven seats") << QByteArray("POST") << "/api/hold"
                                            << "" << holdBody(R"("count":11)") << 422 << "too_many"
                                            << "";
    // E2 is free, so the 409 must name E3, the seat sold in init().
    QTest::newRow("a hold of a sold seat")
        << QByteArray("POST") << "/api/hold"
        << "" << holdBody(R"("seats":["E2","E3"])") << 409 << "seat_taken"
        << "E3";
    QTest::newRow("a reservation without a token")
        << QByteArray("POST") << "/api/reserve"
        << "" << QByteArray(R"({"name":"A","phone":"123"})") << 400 << "bad_request"
        << "token";
    // The token is well formed but was never issued, so it reads as an expired hold (410).
    QTest::newRow("a reservation of an unknown token")
        << QByteArray("POST") << "/api/reserve"
        << ""
        << QByteArray(R"({"token":")" + QByteArray(64, 'a') + R"(","name":"A","phone":"123"})")
        << 410 << "hold_expired"
        << "";
    // The same unknown token that gives 410 above gives 422 here, so the name is validated before
    // the token is looked up.
    QTest::newRow("a name with a control character")
        << QByteArray("POST") << "/api/reserve"
        << ""
        << QByteArray(R"({"token":")" + QByteArray(64, 'a') +
                      R"(","name":"A\u0007","phone":"123"})")
        << 422 << "bad_field"
        << "name";
    // A well-formed code and secret that match nothing; this is the only row whose reply must
    // carry a delay.
    QTest::newRow("a cancel of an unknown code")
        << QByteArray("POST") << "/api/cancel"
        << "" << QByteArray(R"({"code":"ABCDEFGH","secret":")" + QByteArray(64, '0') + R"("})")
        << 404 << "not_found"
        << "";
}

void TestWebApi::badRequests()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QString, query);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(QString, names);
    // Snapshot of the table before the request, compared after it to prove nothing was written.
    const QStringList before = TestDb::rows(QStringLiteral("select * from telebookhdr"));
    const WebReply reply = method == "GET" ? get(path, query) : post(path, body);
    QCOMPARE(reply.status, status);
    // Errors are JSON too, whatever the status.
    QCOMPARE(reply.contentType, QByteArray("application/json"));
    const QJsonObject answer = object(reply);
    QCOMPARE(answer.value(QStringLiteral("error")).toString(), error);
    // The reply names the culprit under "field" or, for seat errors, "seat": toString() falls back
    // to the seat value when "field" is absent.
    if (!names.isEmpty())
        QCOMPARE(answer.value(QStringLiteral("field"))
                     .toString(answer.value(QStringLiteral("seat")).toString()),
                 names);
    QCOMPARE(TestDb::rows(QStringLiteral("select * from telebookhdr")), before);
    // A wrong code is answered late.
    QCOMPARE(reply.delayMs > 0, error == QLatin1String("not_found") && path == "/api/cancel");
}

void TestWebApi::fromProgrammeToCode()
{
    // Tomorrow's evening show is in the programme.
    const QJsonArray days =
        object(get(QStringLiteral("/api/programme"),
                   QStringLiteral("from=%1&days=1").arg(Tomorrow.toString(Qt::ISODate))))
            .value(QStringLiteral("days"))
            .toArray();
    // from=tomorrow with days=1 must give exactly one day.
    QCOMPARE(days.size(), 1);
    bool listed = false;
    // |= keeps listed true once any show matches hall 1 and EVENING; the order of shows does not
    // matter.
    for (const QJsonValue& show : days.at(0).toObject().value(QStringLiteral("shows")).toArray())
        listed |= show.toObject().value(QStringLiteral("show")).toString() == "EVENING" &&
                  show.toObject().value(QStringLiteral("hall")).toInt() == 1;
    QVERIFY(listed);

    // The map, then the same map unchanged: 304 with no body.
    const QString query =
        QStringLiteral("hall=1&date=%1&show=EVENING").arg(Tomorrow.toString(Qt::ISODate));
    const WebReply map = get(QStringLiteral("/api/show"), query);
    QCOMPARE(map.status, 200);
    const QByteArray etag = header(map, "ETag");
    QVERIFY(!etag.isEmpty());
    // Sending back the ETag of an unchanged map must give 304 with an empty body.
    const WebReply same = get(QStringLiteral("/api/show"), query, etag);
    QCOMPARE(same.status, 304);
    QVERIFY(same.body.isEmpty());
    // Returns the lambda's state string for the seat whose row and number match, in class 2 only;
    // an empty string means no such seat.
    const auto stateOf = [](const WebReply& reply, const QString& row, int number) {
        for (const QJsonValue& v : object(reply).value(QStringLiteral("seats")).toArray()) {
            const QJsonObject seat = v.toObject();
            if (seat.value(QStringLiteral("r")).toString() == row &&
                seat.value(QStringLiteral("n")).toInt() == number &&
                seat.value(QStringLiteral("c")).toInt() == 2)
                return seat.value(QStringLiteral("s")).toString();
        }
        return QString();
    };
    // Looking up row "E3" with number 0 finds nothing, while row "E" with number 3 does, so seats
    // are matched by row and number apart.
    QCOMPARE(stateOf(map, QStringLiteral("E3"), 0), QString());
    QCOMPARE(stateOf(map, QStringLiteral("E"), 3), QStringLiteral("taken"));

    // "Find seats for me": three GOLD seats side by side, E3 being sold.
    const WebReply held = post(QStringLiteral("/api/hold"), holdBody(R"("count":3)"));
    QCOMPARE(held.status, 200);
    QCOMPARE(object(held).value(QStringLiteral("seats")).toArray(),
             (QJsonArray{QStringLiteral("E4"), QStringLiteral("E5"), QStringLiteral("E6")}));
    QCOMPARE(object(held).value(QStringLiteral("total")).toDouble(), 375.0);
    const QString token = object(held).value(QStringLiteral("token")).toString();
    // The same old ETag now gets a full 200, because the hold changed the map; E5 shows as held.
    const WebReply changed = get(QStringLiteral("/api/show"), query, etag);
    QCOMPARE(changed.status, 200);
    QCOMPARE(stateOf(changed, QStringLiteral("E"), 5), QStringLiteral("held"));

    const WebReply reserved =
        post(QStringLiteral("/api/reserve"),
             QStringLiteral(R"({"token":"%1","name":"Ann","phone":"030 123","email":""})")
                 .arg(token)
                 .toUtf8());
    QCOMPARE(reserved.status, 200);
    const QString code = object(reserved).value(QStringLiteral("code")).toString();
    QCOMPARE(code.size(), WebCodeLength);
    // Its QR for the counter's scanner; nothing but a code is drawn.
    const WebReply qr = get(QStringLiteral("/api/qr"), QStringLiteral("code=") + code);
    QCOMPARE(qr.status, 200);
    QCOMPARE(qr.contentType, QByteArray("image/svg+xml"));
    QVERIFY(qr.body.startsWith("<svg") && qr.body.endsWith("</svg>"));
    QCOMPARE(get(QStringLiteral("/api/qr"), QStringLiteral("code=%3Cscript%3E")).status, 400);
    // After the reservation, the held seat reads as taken.
    QCOMPARE(stateOf(get(QStringLiteral("/api/show"), query), QStringLiteral("E"), 5),
             QStringLiteral("taken"));
    // Cancelled by its link: the seats are free again.
    const WebReply cancelled =
        post(QStringLiteral("/api/cancel"),
             QStringLiteral(R"({"code":"%1","secret":"%2"})")
                 .arg(code, object(reserved).value(QStringLiteral("secret")).toString())
                 .toUtf8());
    QCOMPARE(cancelled.status, 200);
    QCOMPARE(stateOf(get(QStringLiteral("/api/show"), query), QStringLiteral("E"), 5),
             QStringLiteral("free"));
}

QTEST_GUILESS_MAIN(TestWebApi)
#include "tst_webapi.moc"
