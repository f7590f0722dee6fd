// A counter that ends while its database server cannot be reached, for the
// test that the program then ends cleanly:
//
//   counter_exit --database URL
//
// Opens the database and keeps its connection as the program does. Prints
// "SOCKETS n" (the process's open sockets), "LOST" once the connection is
// lost and "PROBING" while a probe waits on its connection to the server. A line "exit"
// on its standard input then ends it as the program ends: CloseDatabase,
// "SOCKETS n" once more, and the end of main.
#include "core/db/ConnectionKeeper.h"
#include "core/db/Database.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

using namespace tiravo;

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// The process's open network sockets: the program's connection and a
// probe's.
int sockets()
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    int found = 0;
    for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds.filePath(fd)).contains(QLatin1String("socket:")))
            ++found;
    }
    return found;
}

void saySockets()
{
    say(QStringLiteral("SOCKETS %1").arg(sockets()));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption database(QStringLiteral("database"), {}, QStringLiteral("source"));
    parser.addOption(database);
    parser.process(app);

    const OpenResult opened = OpenDatabase(DataSource::fromText(parser.value(database)),
                                           NewDatabase::Refused, [] { return std::nullopt; });
    if (!opened.ok) {
        say(QStringLiteral("FAILED ") + opened.error);
        return 1;
    }
    ConnectionKeeper& keeper = ConnectionKeeper::instance();
    keeper.start();
    saySockets();

    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&keeper, &ConnectionKeeper::lost, [&] {
        say(QStringLiteral("LOST"));
        watch.start();
    });
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The lost connection is closed: a socket is the probe's.
        if (keeper.isProbing() && sockets() == 1) {
            watch.stop();
            say(QStringLiteral("PROBING"));
        }
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[64];
        const ssize_t got = ::read(STDIN_FILENO, line, sizeof line);
        if (got <= 0 || QByteArray(line, int(got)).trimmed() == "exit")
            QCoreApplication::quit();
    });
    const int code = QCoreApplication::exec();
    CloseDatabase();
    saySockets();
    return code;
}
