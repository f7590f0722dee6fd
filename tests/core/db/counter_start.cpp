// A counter starting on a database, for the tests of two counters that start
// at once: tiravo_counter_start DATABASE GOFILE opens DATABASE (a SQLite file
// or a postgresql:// URL), says "asking" when it is asked for the first
// administrator password, or "upgrading" when it has found the tables of an
// earlier release, and goes on only once GOFILE exists, so that the test can
// release several counters into the creation or the upgrade together. It
// prints "created", "existing" or the failure, and exits with 0 when it
// opened.
//
// With a third argument, a step of the upgrade ("locked", "step N",
// "versioned"), it says "PAUSED step" there and waits to be killed.

#include "core/db/Database.h"
#include "core/db/Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>

using namespace tiravo;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream out(stdout);
    if (args.size() != 3 && args.size() != 4) {
        out << "usage: tiravo_counter_start DATABASE GOFILE [STEP]" << Qt::endl;
        return 2;
    }
    const QString& goFile = args.at(2);
    auto waitFor = [&](const char* step) {
        out << step << Qt::endl;
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(goFile) && waited.elapsed() < 60000)
            QThread::msleep(2);
    };
    SetUpgradeTestHook([&] { waitFor("upgrading"); });
    const QString pauseAt = args.value(3);
    SetUpgradeStepHook([&](const QString& step) {
        if (step != pauseAt)
            return;
        out << "PAUSED " << step << Qt::endl;
        for (;;)
            QThread::sleep(1); // until killed
    });
    const OpenResult result =
        OpenDatabase(DataSource::fromText(args.at(1)), NewDatabase::Allowed, [&] {
            waitFor("asking");
            return std::optional<QString>(QStringLiteral("COUNTER"));
        });
    if (!result.ok) {
        out << "failed: " << result.error << Qt::endl;
        return 1;
    }
    out << (result.created ? "created" : "existing") << Qt::endl;
    CloseDatabase();
    return 0;
}
