// One side of the race between the web and a counter: holds (as the web
// server does) or sells (as a counter's Book does) each of the given GOLD
// seats of the booking fixture's EVENING show on --date, one seat at a time.
//
//   web_driver --database FILE-OR-URL --date yyyy-MM-dd --seats "G1 G2" (--hold | --sell)
//              [--login USER]
//
// With --login it logs USER in first (password from TIRAVO_DRIVER_PASSWORD),
// so that on PostgreSQL its sales go through the owner's function. It prints
// "READY" and waits for a line on its standard input, then "WON seat" or
// "LOST seat" per seat, "FAILED reason" when something else happened.
#include "core/booking/Sale.h"
#include "core/booking/WebBooking.h"
#include "core/db/Database.h"
#include "core/sessions/Sessions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

using namespace tiravo;

namespace {

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

constexpr qint64 Gold = 2;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption database(QStringLiteral("database"), {}, QStringLiteral("source"));
    const QCommandLineOption date(QStringLiteral("date"), {}, QStringLiteral("date"));
    const QCommandLineOption seats(QStringLiteral("seats"), {}, QStringLiteral("seats"));
    const QCommandLineOption holding(QStringLiteral("hold"));
    const QCommandLineOption selling(QStringLiteral("sell"));
    const QCommandLineOption login(QStringLiteral("login"), {}, QStringLiteral("user"));
    parser.addOptions({database, date, seats, holding, selling, login});
    parser.process(app);
    const OpenResult opened = OpenDatabase(DataSource::fromText(parser.value(database)),
                                           NewDatabase::Refused, [] { return std::nullopt; });
    if (!opened.ok) {
        say(QStringLiteral("FAILED ") + opened.error);
        return 1;
    }
    if (parser.isSet(login)) {
        const LoginResult in =
            LogIn(parser.value(login), qEnvironmentVariable("TIRAVO_DRIVER_PASSWORD"));
        if (in.check != LoginCheck::LoggedIn) {
            say(QStringLiteral("FAILED login ") + in.error.reason);
            return 1;
        }
    }
    const QDate day = QDate::fromString(parser.value(date), Qt::ISODate);
    say(QStringLiteral("READY"));
    std::string line;
    std::getline(std::cin, line);

    int number = 0;
    for (const QString& seat : parser.value(seats).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const SeatKey key{Gold, seat.left(1), seat.mid(1).toInt()};
        bool won = false;
        bool lost = false;
        QString failure;
        if (parser.isSet(holding)) {
            WebHoldRequest r;
            // A browser for each seat, so that no hold replaces another.
            r.client = QStringLiteral("racer-%1").arg(++number);
            r.hallId = 1;
            r.date = day;
            r.showName = QStringLiteral("EVENING");
            r.classId = Gold;
            r.seats = {key};
            WebResult held;
            do
                held = PlaceWebHold(r, 5000);
            while (held.outcome == WebOutcome::Busy);
            won = held.outcome == WebOutcome::Held;
            lost = held.outcome == WebOutcome::SeatTaken;
            failure = QString::number(int(held.outcome)) + QLatin1Char(' ') + held.error.reason;
        } else {
            SaleRequest r;
            r.show = {1, day, 4, QStringLiteral("EVENING")};
            r.movid = 1;
            r.classId = Gold;
            r.seats = {key};
            r.bookedBy = parser.value(login);
            SaleResult sold;
            do
                sold = Sell(r, LockWait{5000, 0, {}});
            while (sold.outcome == SaleOutcome::LockBusy);
            won = sold.outcome == SaleOutcome::Booked;
            lost = sold.outcome == SaleOutcome::SeatTaken;
            failure = QString::number(int(sold.outcome)) + QLatin1Char(' ') + sold.error.reason;
        }
        say(won    ? QStringLiteral("WON ") + seat
            : lost ? QStringLiteral("LOST ") + seat
                   : QStringLiteral("FAILED ") + seat + QLatin1Char(' ') + failure);
    }
    return 0;
}
