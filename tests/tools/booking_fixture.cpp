// Creates a database with the booking fixture of the tests, for trying the
// booking screen by hand and for screenshots:
//   booking_fixture FILE-OR-URL [yyyy-mm-dd]
// The date is "today" of the fixture (default: today).
#include "core/db/Database.h"
#include "support/BookingFixture.h"

#include <QCoreApplication>
#include <QDate>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: booking_fixture FILE-OR-URL [yyyy-mm-dd]\n");
        return 2;
    }
    const QDate today =
        args.size() > 2 ? QDate::fromString(args.at(2), Qt::ISODate) : QDate::currentDate();
    const tiravo::OpenResult opened = tiravo::OpenDatabase(
        tiravo::DataSource::fromText(args.at(1)), tiravo::NewDatabase::Allowed,
        [] { return std::optional<QString>(qEnvironmentVariable("TIRAVO_ADMIN_PASSWORD")); });
    if (!opened.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error));
        return 1;
    }
    using namespace tiravo::test;
    if (!FillBookingFixture(today) || !AddShowBookings(today)) {
        std::fprintf(stderr, "the fixture could not be written\n");
        return 1;
    }
    return 0;
}
