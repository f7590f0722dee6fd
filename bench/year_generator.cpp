// Writes a year of a ten-screen multiplex into a new database, for trying the
// program and the reports on a cinema's full year (YearCinema.h says what
// it holds):
//
//   tiravo_year --database FILE-OR-URL [--days 365] [--last-day yyyy-MM-dd]
//
// The database must not hold a cinema yet; a SQLite file is made. ADMIN's
// password is BENCH, and so are those of CASHIER1 to CASHIER8.
#include "YearCinema.h"
#include "core/db/Database.h"
#include "core/db/Sql.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

using namespace tiravo;
using namespace tiravo::bench;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A year of a ten-screen multiplex"));
    parser.addHelpOption();
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("The new database: a file or a URL."),
                                      QStringLiteral("source"));
    const QCommandLineOption days(QStringLiteral("days"), QStringLiteral("Days of sales."),
                                  QStringLiteral("n"), QStringLiteral("365"));
    const QCommandLineOption lastDay(QStringLiteral("last-day"),
                                     QStringLiteral("The last day sold (today)."),
                                     QStringLiteral("yyyy-MM-dd"));
    parser.addOptions({database, days, lastDay});
    parser.process(app);
    if (!parser.isSet(database))
        parser.showHelp(2);

    const DataSource source = DataSource::fromText(parser.value(database));
    const OpenResult opened = OpenDatabase(source, NewDatabase::Allowed, [] {
        return std::optional<QString>(QStringLiteral("BENCH"));
    });
    if (!opened.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error));
        return 1;
    }
    if (QueryValue(QStringLiteral("select count(*) from hall")).toLongLong() > 0) {
        std::fprintf(stderr, "%s holds a cinema already\n", qPrintable(source.describe()));
        return 1;
    }
    YearPlan plan;
    plan.days = parser.value(days).toInt();
    if (parser.isSet(lastDay))
        plan.lastDay = QDate::fromString(parser.value(lastDay), Qt::ISODate);
    QElapsedTimer clock;
    clock.start();
    YearFigures figures;
    QString error;
    if (!FillYear(plan, &figures, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%lld shows, %lld tickets (%lld cancelled) with %lld seats, %lld telephone "
                "reservations, written in %.1f s\n",
                figures.shows, figures.tickets, figures.cancelled, figures.seats,
                figures.reservations, double(clock.elapsed()) / 1000);
    CloseDatabase();
    return 0;
}
