// A headless counter: sells and cancels through exactly the core calls that
// the booking screen's Book and Cancel Ticket make, for the proof that no seat
// is ever sold twice by several counters at once.
//
//   counter_driver --database FILE-OR-URL [--attempts N] [--seed S]
//                  [--pool N] [--cancel PERCENT] [--without-lock]
//                  [--pause-at locked|header|seat] [--seats "G1 G2"]
//
// Sells on today's EVENING show (show 4) of the booking fixture's hall 1,
// 1 to 3 random GOLD seats at a time from the first N seats of rows G and H.
// Prints one line per outcome: "BOOKED ticket seats", "TAKEN", "BUSY",
// "FAILED reason", "CANCELLED ticket", and "PAUSED step" when it stops at
// --pause-at (to be killed there).
#include "core/booking/Sale.h"
#include "core/db/Database.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QThread>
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
    const QCommandLineOption attempts(QStringLiteral("attempts"), {}, QStringLiteral("n"),
                                      QStringLiteral("30"));
    const QCommandLineOption seed(QStringLiteral("seed"), {}, QStringLiteral("n"),
                                  QStringLiteral("1"));
    const QCommandLineOption pool(QStringLiteral("pool"), {}, QStringLiteral("n"),
                                  QStringLiteral("40"));
    const QCommandLineOption cancel(QStringLiteral("cancel"), {}, QStringLiteral("percent"),
                                    QStringLiteral("0"));
    const QCommandLineOption withoutLock(QStringLiteral("without-lock"));
    const QCommandLineOption pauseAt(QStringLiteral("pause-at"), {}, QStringLiteral("step"));
    const QCommandLineOption seats(QStringLiteral("seats"), {}, QStringLiteral("list"));
    parser.addOptions({database, attempts, seed, pool, cancel, withoutLock, pauseAt, seats});
    parser.process(app);

    const OpenResult opened =
        OpenDatabase(DataSource::fromText(parser.value(database)), [] { return std::nullopt; });
    if (!opened.ok) {
        say(QStringLiteral("FAILED ") + opened.error);
        return 1;
    }

    SaleTestHooks hooks;
    hooks.withoutLock = parser.isSet(withoutLock);
    const QString pause = parser.value(pauseAt);
    hooks.atStep = [&](const char* step) {
        if (QLatin1String(step) == pause) {
            say(QStringLiteral("PAUSED ") + pause);
            for (;;)
                QThread::sleep(1); // until killed
        }
        // Without the lock, widen the gap between the check and the writes
        // that the lock closes, so that the control run shows it.
        if (hooks.withoutLock && qstrcmp(step, "checked") == 0)
            QThread::msleep(QRandomGenerator::global()->bounded(30));
    };
    SetSaleTestHooks(hooks);

    QRandomGenerator random(parser.value(seed).toUInt());
    const int poolSize = qBound(1, parser.value(pool).toInt(), 40);
    const int cancelPercent = parser.value(cancel).toInt();
    QList<qint64> sold;
    for (int attempt = 0; attempt < parser.value(attempts).toInt(); ++attempt) {
        if (!sold.isEmpty() && int(random.bounded(100)) < cancelPercent) {
            const qint64 ticket = sold.takeAt(random.bounded(int(sold.size())));
            const CancelResult result = CancelTicket(ticket, QDateTime::currentDateTime());
            if (result.outcome == CancelOutcome::Cancelled)
                say(QStringLiteral("CANCELLED %1").arg(ticket));
            else
                say(QStringLiteral("NOTCANCELLED %1 %2").arg(ticket).arg(int(result.outcome)));
            continue;
        }
        SaleRequest request;
        request.show = {1, QDate::currentDate(), 4, QStringLiteral("EVENING")};
        request.movid = 1;
        request.classId = 2; // GOLD
        QStringList names = parser.value(seats).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (names.isEmpty()) {
            const int count = 1 + random.bounded(3);
            while (names.size() < count) {
                const int k = random.bounded(poolSize);
                const QString name = QStringLiteral("%1%2")
                                         .arg(k < 20 ? QLatin1Char('G') : QLatin1Char('H'))
                                         .arg(k % 20 + 1);
                if (!names.contains(name))
                    names.append(name);
            }
        }
        for (const QString& name : std::as_const(names))
            request.seats.append({2, name.left(1), name.mid(1).toInt()});
        request.fare = {100.0 * names.size(), 20.0 * names.size(), 5.0 * names.size(),
                        125.0 * names.size()};
        request.bookedBy = QStringLiteral("DRIVER");
        const SaleResult result = Sell(request);
        switch (result.outcome) {
        case SaleOutcome::Booked:
            sold.append(result.ticketNo);
            say(QStringLiteral("BOOKED %1 %2")
                    .arg(result.ticketNo)
                    .arg(names.join(QLatin1Char(','))));
            break;
        case SaleOutcome::SeatTaken:
            say(QStringLiteral("TAKEN"));
            break;
        case SaleOutcome::LockBusy:
            say(QStringLiteral("BUSY"));
            break;
        case SaleOutcome::Failed:
            say(QStringLiteral("FAILED ") + result.reason);
            break;
        }
    }
    CloseDatabase();
    return 0;
}
