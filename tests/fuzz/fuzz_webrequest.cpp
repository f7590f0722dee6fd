// The web server's request reader: whatever a browser or a robot sends, every
// answer of /api is a status between 200 and 599 with JSON that a refusal
// names a reason in, and nothing else is read or written than the request asks.
#include "FuzzCheck.h"
#include "core/db/Database.h"
#include "core/demo/DemoCinema.h"
#include "web/WebApi.h"

#include <QCoreApplication>
#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace tiravo;

namespace {

QTemporaryDir* folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    folder = new QTemporaryDir;
    const QList<DemoUser> users = NewDemoUsers();
    const OpenResult opened = OpenDatabase(
        DataSource::fromText(folder->filePath(QStringLiteral("web.db"))), NewDatabase::Allowed,
        [&] { return std::optional<QString>(users.first().password); }, OpenFor::WebServer);
    FUZZ_CHECK(opened.ok);
    FUZZ_CHECK(FillDemoCinema(QDate::currentDate(), users).outcome == DemoOutcome::Filled);
    // Closed before the leak check at the exit.
    std::atexit([] {
        CloseDatabase();
        delete folder;
    });
    return 0;
}

// The input: "METHOD /path?query" on the first line, the body after it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype end = input.indexOf('\n');
    const QByteArray line = end < 0 ? input : input.left(end);
    WebRequest request;
    const qsizetype space = line.indexOf(' ');
    request.method = space < 0 ? QByteArray("GET") : line.left(space);
    const QString target = QString::fromUtf8(space < 0 ? line : line.mid(space + 1));
    const qsizetype mark = target.indexOf(QLatin1Char('?'));
    request.path = mark < 0 ? target : target.left(mark);
    if (mark >= 0)
        request.query.setQuery(target.mid(mark + 1));
    request.contentType = "application/json";
    request.body = end < 0 ? QByteArray() : input.mid(end + 1).left(WebMaxBody);

    const WebReply reply = AnswerWebRequest(request);
    FUZZ_CHECK(reply.status >= 200 && reply.status <= 599);
    FUZZ_CHECK(reply.delayMs >= 0 && reply.delayMs <= WebWrongCodeDelayMs);
    if (request.path.startsWith(QLatin1String("/api/")) && reply.status >= 400) {
        QJsonParseError error;
        const QJsonDocument answer = QJsonDocument::fromJson(reply.body, &error);
        FUZZ_CHECK(error.error == QJsonParseError::NoError && answer.isObject());
        FUZZ_CHECK(answer.object().value(QStringLiteral("error")).isString());
    }
    return 0;
}
