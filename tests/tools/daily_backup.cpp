// A counter making the daily backup, for the test of two counters that start
// it at once:
//
//   daily_backup DATABASE DAY KEEP
//
// Runs the daily backup of DATABASE for DAY (yyyy-MM-dd), keeping KEEP. At
// the copy's first step it prints "COPYING" and goes on only once a line
// arrives on its standard input: the test decides how long the copy takes.
// Then it prints "REMOVED file" for each older backup it removed, and
// "MADE file", "ALREADY" or "FAILED reason".
#include "core/db/Backup.h"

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
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        say(QStringLiteral("usage: daily_backup DATABASE DAY KEEP"));
        return 2;
    }
    bool waited = false;
    const DailyBackupResult made =
        MakeDailyBackup(args.at(1), QDate::fromString(args.at(2), Qt::ISODate), args.at(3).toInt(),
                        [&](qint64, qint64) {
                            if (!waited) {
                                say(QStringLiteral("COPYING"));
                                char line[16];
                                waited = std::fgets(line, sizeof line, stdin) != nullptr;
                            }
                            return true;
                        });
    for (const QString& file : made.removed)
        say(QStringLiteral("REMOVED ") + file);
    switch (made.outcome) {
    case DailyBackupResult::Outcome::Made:
        say(QStringLiteral("MADE ") + made.file);
        return 0;
    case DailyBackupResult::Outcome::AlreadyMade:
        say(QStringLiteral("ALREADY"));
        return 0;
    case DailyBackupResult::Outcome::Stopped:
    case DailyBackupResult::Outcome::Failed:
        break;
    }
    say(QStringLiteral("FAILED ") + made.error);
    return 1;
}
