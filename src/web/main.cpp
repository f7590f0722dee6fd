// tiravo-web: the cinema's web page and its JSON endpoints, on loopback only,
// behind nginx (docs/web.md). It keeps nothing of its own: several may serve
// one database, and one that is killed loses nothing.
//
//   tiravo-web [--database FILE-OR-URL] [--port 8081]
//   tiravo-web --demo [--port 8081]       the demo cinema of ./run --demo
#include "core/booking/WebBooking.h"
#include "core/db/Database.h"
#include "core/demo/DemoCinema.h"
#include "core/program/Dates.h"
#include "web/WebApi.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

using namespace tiravo;

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Post:
        return "POST";
    default:
        return "OTHER";
    }
}

void send(QHttpServerResponder& responder, const WebReply& reply)
{
    responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
    if (!reply.contentType.isEmpty())
        responder.writeHeader("Content-Type", reply.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    for (const auto& [name, value] : reply.headers)
        responder.writeHeader(name, value);
    responder.writeBody(reply.body);
}

// The whole answer as it goes on the wire.
QByteArray rawReply(const WebReply& reply)
{
    const QByteArray reason =
        QMetaEnum::fromType<QHttpServerResponder::StatusCode>().valueToKey(reply.status);
    QByteArray raw = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason + "\r\n";
    if (!reply.contentType.isEmpty())
        raw += "Content-Type: " + reply.contentType + "\r\n";
    raw += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    raw += "X-Content-Type-Options: nosniff\r\n";
    for (const auto& [name, value] : reply.headers)
        raw += name + ": " + value + "\r\n";
    return raw + "\r\n" + reply.body;
}

} // namespace

int main(int argc, char* argv[])
{
    ReadSystemTimeZoneOnce();
    QCoreApplication app(argc, argv);
    // The same data folder as the counter's program, for the demo's file.
    QCoreApplication::setApplicationName(QStringLiteral("tiravo"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The cinema's web page, on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("The SQLite file or PostgreSQL address."),
                                      QStringLiteral("source"));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Serve the demo cinema of ./run --demo."));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("The port (8081)."),
                                  QStringLiteral("port"), QStringLiteral("8081"));
    parser.addOptions({database, demo, port});
    parser.process(app);

    QTextStream out(stdout);
    const DataSource source = parser.isSet(demo) && !parser.isSet(database)
                                  ? DataSource::fromText(DemoDatabasePath())
                                  : SelectDataSource(QCoreApplication::arguments());
    // The demo's file is made here when the counter's program has not made
    // it yet; its users' passwords are shown once, for the counters.
    const QList<DemoUser> users = NewDemoUsers();
    const OpenResult opened = OpenDatabase(
        source, parser.isSet(demo) ? NewDatabase::Allowed : NewDatabase::Refused,
        [&] { return std::optional<QString>(users.first().password); }, OpenFor::WebServer);
    if (!opened.ok) {
        QTextStream(stderr) << "tiravo-web: " << opened.error << Qt::endl;
        return 1;
    }
    if (opened.created) {
        const DemoResult filled = FillDemoCinema(QDate::currentDate(), users);
        if (filled.outcome != DemoOutcome::Filled) {
            QTextStream(stderr) << "tiravo-web: " << filled.error.reason << Qt::endl;
            return 1;
        }
        for (const DemoUser& user : users)
            out << "demo user " << user.name << " password " << user.password << Qt::endl;
    }

    QHttpServer server;
    server.setMissingHandler(
        [](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            WebRequest r;
            r.method = methodName(request.method());
            r.path = request.url().path();
            r.query = request.query();
            r.contentType = request.value("Content-Type");
            r.ifNoneMatch = request.value("If-None-Match");
            r.body = request.body();
            const WebReply reply = AnswerWebRequest(r);
            if (reply.delayMs <= 0) {
                send(responder, reply);
                return;
            }
            // Answered later without holding up other requests, on the socket
            // itself: a client that has gone meanwhile took its socket with it.
            const QPointer<QTcpSocket> socket = responder.socket();
            QTimer::singleShot(reply.delayMs, [socket, reply] {
                if (socket && socket->state() == QAbstractSocket::ConnectedState)
                    socket->write(rawReply(reply));
            });
        });
    const quint16 listening = server.listen(QHostAddress::LocalHost, parser.value(port).toUShort());
    if (listening == 0) {
        QTextStream(stderr) << "tiravo-web: port " << parser.value(port) << " is taken" << Qt::endl;
        return 1;
    }
    // Holds that ran out free their seats for the counters and the
    // telephone program within half a minute.
    QTimer sweep;
    QObject::connect(&sweep, &QTimer::timeout, [] {
        const DbResult<int> swept = SweepWeb();
        if (!swept)
            QTextStream(stderr) << "tiravo-web: " << swept.error().reason << Qt::endl;
    });
    sweep.start(30000);
    out << "tiravo-web on http://127.0.0.1:" << listening << "/ (" << source.describe() << ")"
        << Qt::endl;
    return QCoreApplication::exec();
}
