#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

namespace tiravo {

// The web server's requests and answers, apart from the HTTP library: what
// tiravo-web hands over of a request, and what it writes back. Every answer of
// /api is JSON; a refusal is {"error": reason} with the field or seat it
// concerns, and nothing was written.
struct WebRequest
{
    QByteArray method; // "GET", "POST" ...
    QString path;
    QUrlQuery query;
    QByteArray contentType;
    QByteArray ifNoneMatch;
    QByteArray body;
};

struct WebReply
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Wrong codes are answered only after this wait, so that guessing is slow.
    int delayMs = 0;
};

// The largest request body taken; nginx stops larger ones first.
inline constexpr int WebMaxBody = 8192;
// How long a wrong code waits for its answer.
inline constexpr int WebWrongCodeDelayMs = 1000;

// Answers one request on the open database: the page's files (built in) and
// the JSON endpoints
//   GET  /api/programme?from=yyyy-MM-dd&days=7
//   GET  /api/show?hall=1&date=yyyy-MM-dd&show=EVENING   (ETag, 304)
//   GET  /api/qr?code=ABCD1234                          (the code as an SVG QR)
//   POST /api/hold     {client, hall, date, show, class, seats: ["E1"] | count: 2}
//   POST /api/extend   {token}
//   POST /api/reserve  {token, name, phone, email}
//   POST /api/release  {token}
//   POST /api/cancel   {code, secret}
WebReply AnswerWebRequest(const WebRequest& request);

} // namespace tiravo
