// A counter that logs a user in and stays, for the tests of a counter that
// crashes while logged in:
//
//   session_holder --database FILE-OR-URL --user NAME --password PW
//
// Prints "IN" once logged in (or "REFUSED"/"FAILED reason") and then waits,
// its connection open, until it is killed.
#include "core/db/Database.h"
#include "core/sessions/Sessions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

using namespace tiravo;

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption database(QStringLiteral("database"), {}, QStringLiteral("source"));
    const QCommandLineOption user(QStringLiteral("user"), {}, QStringLiteral("name"));
    const QCommandLineOption password(QStringLiteral("password"), {}, QStringLiteral("pw"));
    parser.addOptions({database, user, password});
    parser.process(app);

    const OpenResult opened = OpenDatabase(DataSource::fromText(parser.value(database)),
                                           NewDatabase::Refused, [] { return std::nullopt; });
    if (!opened.ok) {
        say(QStringLiteral("FAILED ") + opened.error);
        return 1;
    }
    const LoginResult login = LogIn(parser.value(user), parser.value(password));
    if (login.check != LoginCheck::LoggedIn) {
        say(login.check == LoginCheck::AlreadyLoggedIn ? QStringLiteral("REFUSED")
                                                       : QStringLiteral("FAILED login"));
        return 1;
    }
    say(QStringLiteral("IN"));
    return QCoreApplication::exec(); // until killed
}
