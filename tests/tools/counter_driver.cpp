// A headless counter: sells and cancels through exactly the core calls that
// the booking screen's Book and Cancel Ticket make, for the proof that no seat
// is ever sold twice by several counters at once.
//
//   counter_driver --database FILE-OR-URL [--now yyyy-MM-ddTHH:mm] [--attempts N]
//                  [--seed S] [--pool N] [--cancel PERCENT] [--without-lock]
//                  [--pause-at locked|header|seat] [--hold-at locked|header|seat]
//                  [--seats "G1 G2"] [--cancel-ticket N] [--login USER]
//
// With --login it logs USER in first, with the password of the environment's
// TIRAVO_DRIVER_PASSWORD, as the booking screen's cashier is: on PostgreSQL
// it then sells and cancels through the owner's functions, as USER.
//
// "Today" and the time of every sale and cancellation are --now's, the
// computer's clock without it. Sells on today's EVENING show (show 4) of the
// booking fixture's hall 1,
// 1 to 3 random GOLD seats at a time from the first N seats of rows G and H.
// Prints one line per outcome: "BOOKED ticket seats", "TAKEN", "BUSY",
// "LEFTSET" (the lock row left at 1 by another program), "FAILED reason",
// "CANCELLED ticket", "NOTCANCELLED ticket outcome [reason]", and "PAUSED step" when
// it stops at --pause-at (to be killed there) or at --hold-at, where it goes
// on once a line arrives on its standard input.
// With --cancel-ticket N it only cancels ticket N.
//
// With --bench N it instead sells N one-seat tickets without contention (one
// date per sale, a seat of its own per counter: --seed picks it) and prints
// "LAT microseconds" per sale; --bare runs the same transaction as bare SQL
// (the baseline of the benchmark); --cancel-all then cancels them, printing
// "CLAT microseconds".
//
// With --live N it sells GOLD seats 1 to N of rows G and H on today's EVENING
// show, one every --pace milliseconds, and prints "SOLD row+number
// epoch-microseconds" after each commit: the other counters' maps are timed
// against it.
//
// With --watch "H10 H11" it is a counter that only looks: its map of today's
// EVENING show follows the other counters as a booking screen's does, and it
// prints "READY" once it listens, then "MARK H10 booked" for each watched GOLD
// seat at the start and whenever its picture changes, for --for milliseconds.
#include "core/booking/BookingWatcher.h"
#include "core/booking/Counter.h"
#include "core/booking/Sale.h"
#include "core/db/Database.h"
#include "core/db/Dialect.h"
#include "core/db/Sql.h"
#include "core/sessions/Sessions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <memory>

using namespace tiravo;

namespace {

// The --now of the command line; the computer's clock without it.
QDateTime fixedNow;

// Who sells: the user of --login, or the name the mode gives.
QString loggedIn;
QString seller(const char* otherwise)
{
    return loggedIn.isEmpty() ? QString::fromLatin1(otherwise) : loggedIn;
}

QDateTime now()
{
    return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime();
}

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// The sale's transaction as bare SQL, prepared once: lock, re-check,
// numbering, header, seat row, release, commit.
class BareSale
{
public:
    BareSale()
    {
        const QSqlDatabase db = DbConnection();
        for (QSqlQuery* q : {&lock_, &check_, &maxTicket_, &maxSno_, &header_, &seat_, &release_})
            *q = QSqlQuery(db);
        lock_.prepare(QStringLiteral("UPDATE permission SET \"full\"=1 WHERE \"full\"=0"));
        check_.prepare(QStringLiteral(
            "select d.row,d.seatno from bookinghdr h join bookingdtl d on d.ticketno=h.ticketno "
            "where h.hallid=? and h.showdt=? and h.showname=? and h.classid=? and "
            "h.status<>'CANCEL' union all select d.row,d.seatno from telebookhdr h join "
            "telebookdtl d on d.ticketno=h.ticketno where h.hallid=? and h.showdt=? and "
            "h.showname=? and h.classid=? and h.status<>'CANCEL'"));
        maxTicket_.prepare(QStringLiteral("select max(ticketno) from bookinghdr"));
        maxSno_.prepare(QStringLiteral("select max(sno) from bookingdtl"));
        header_.prepare(QStringLiteral(
            "insert into bookinghdr (ticketno,showdt,showid,hallid,showname,classid,movid,"
            "noofseats,amount,tax,surcharge,total,status,bookedby) values "
            "(?,?,4,1,'EVENING',2,1,1,100,20,5,125,'ONLINE','BARE')"));
        seat_.prepare(
            QStringLiteral("insert into bookingdtl (sno,ticketno,row,seatno) values (?,?,?,?)"));
        release_.prepare(QStringLiteral("UPDATE permission SET \"full\"=0"));
    }

    bool sell(const QDate& date, const QString& row, int number)
    {
        QSqlQuery plain(DbConnection());
        if (!plain.exec(SqlDialect().beginWrite()))
            return false;
        if (SqlDialect().isPostgres())
            plain.exec(SqlDialect().lockTimeout(5000));
        bool ok = lock_.exec() && lock_.numRowsAffected() == 1;
        if (ok) {
            const QString day = date.toString(Qt::ISODate);
            for (const QVariant& v : QVariantList{1, day, QStringLiteral("EVENING"), 2, 1, day,
                                                  QStringLiteral("EVENING"), 2})
                check_.addBindValue(v);
            ok = check_.exec();
            while (ok && check_.next())
                ok = !(check_.value(0).toString() == row && check_.value(1).toInt() == number);
        }
        ok = ok && maxTicket_.exec() && maxTicket_.next() && maxSno_.exec() && maxSno_.next();
        if (ok) {
            const qint64 ticket = maxTicket_.value(0).toLongLong() + 1;
            header_.addBindValue(ticket);
            header_.addBindValue(date.toString(Qt::ISODate));
            seat_.addBindValue(maxSno_.value(0).toLongLong() + 1);
            seat_.addBindValue(ticket);
            seat_.addBindValue(row);
            seat_.addBindValue(number);
            ok = header_.exec() && seat_.exec() && release_.exec();
        }
        maxTicket_.finish();
        maxSno_.finish();
        check_.finish();
        if (!ok) {
            plain.exec(QStringLiteral("ROLLBACK"));
            return false;
        }
        return plain.exec(QStringLiteral("COMMIT"));
    }

private:
    QSqlQuery lock_, check_, maxTicket_, maxSno_, header_, seat_, release_;
};

// The benchmark: sales without contention, timed one by one.
int bench(int sales, int counter, bool bare, bool cancelAll)
{
    const QString row = counter < 20 ? QStringLiteral("G") : QStringLiteral("H");
    const int number = counter % 20 + 1;
    const QDate first = now().date().addDays(1000);
    std::unique_ptr<BareSale> bareSale;
    if (bare)
        bareSale = std::make_unique<BareSale>();
    QList<qint64> sold;
    QElapsedTimer clock;
    for (int i = 0; i < sales; ++i) {
        const QDate date = first.addDays(i);
        clock.start();
        if (bare) {
            if (!bareSale->sell(date, row, number)) {
                say(QStringLiteral("FAILED ") + DbConnection().lastError().text());
                continue;
            }
        } else {
            SaleRequest request;
            request.show = {1, date, 4, QStringLiteral("EVENING")};
            request.movid = 1;
            request.classId = 2;
            request.seats = {{2, row, number}};
            request.fare = {100, 20, 5, 125};
            request.bookedBy = seller("BENCH");
            request.soldAt = now();
            LockWait wait;
            wait.totalMs = 30000;
            const SaleResult result = Sell(request, wait);
            if (result.outcome != SaleOutcome::Booked) {
                say(QStringLiteral("FAILED %1 %2")
                        .arg(int(result.outcome))
                        .arg(result.error.reason));
                continue;
            }
            sold.append(result.ticketNo);
        }
        say(QStringLiteral("LAT %1").arg(clock.nsecsElapsed() / 1000));
    }
    if (cancelAll) {
        for (qint64 ticket : std::as_const(sold)) {
            clock.start();
            const CancelResult result = CancelTicket(ticket, now(), QStringLiteral("DRIVER"));
            if (result.outcome == CancelOutcome::Cancelled)
                say(QStringLiteral("CLAT %1").arg(clock.nsecsElapsed() / 1000));
            else
                say(QStringLiteral("FAILED cancel %1").arg(int(result.outcome)));
        }
    }
    CloseDatabase();
    return 0;
}

int live(int sales, int paceMs)
{
    for (int i = 0; i < sales; ++i) {
        const QString row = i < 20 ? QStringLiteral("G") : QStringLiteral("H");
        const int number = i % 20 + 1;
        SaleRequest request;
        request.show = {1, now().date(), 4, QStringLiteral("EVENING")};
        request.movid = 1;
        request.classId = 2;
        request.seats = {{2, row, number}};
        request.fare = {100, 20, 5, 125};
        request.bookedBy = seller("LIVE");
        request.soldAt = now();
        const SaleResult result = Sell(request);
        if (result.outcome != SaleOutcome::Booked)
            say(QStringLiteral("FAILED %1 %2").arg(int(result.outcome)).arg(result.error.reason));
        else
            say(QStringLiteral("SOLD %1%2 %3")
                    .arg(row)
                    .arg(number)
                    .arg(std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count()));
        QThread::msleep(paceMs);
    }
    CloseDatabase();
    return 0;
}

int watch(const QStringList& seats, int forMs)
{
    // Nine in the morning: the EVENING show is listed and selling.
    Counter counter(1, [] { return QDateTime(now().date(), QTime(9, 0)); });
    CounterOutcome opened = counter.open();
    if (opened.kind == CounterOutcome::Kind::Done)
        opened = counter.chooseShow(4);
    if (opened.kind != CounterOutcome::Kind::Done) {
        say(QStringLiteral("FAILED ") + opened.error.reason);
        return 1;
    }
    QHash<QString, QString> shown;
    auto report = [&] {
        for (const QString& seat : seats) {
            const int cell = counter.plan().cellOf({2, seat.left(1), seat.mid(1).toInt()});
            const QString picture =
                cell < 0 ? QStringLiteral("none") : SeatPictureName(counter.cells()[cell].picture);
            if (shown.value(seat) != picture)
                say(QStringLiteral("MARK %1 %2").arg(seat, picture));
            shown.insert(seat, picture);
        }
    };
    report();
    QObject::connect(&BookingWatcher::instance(), &BookingWatcher::bookingsChanged,
                     [&](const ShowKey& show) {
                         if (!counter.concerns(show))
                             return;
                         counter.refresh(Counter::Refresh::Notified);
                         report();
                     });
    BookingWatcher::instance().start();
    say(QStringLiteral("READY"));
    QTimer::singleShot(forMs, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    BookingWatcher::instance().stop();
    CloseDatabase();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption database(QStringLiteral("database"), {}, QStringLiteral("source"));
    const QCommandLineOption nowOption(QStringLiteral("now"), {}, QStringLiteral("time"));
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
    const QCommandLineOption holdAt(QStringLiteral("hold-at"), {}, QStringLiteral("step"));
    const QCommandLineOption cancelTicket(QStringLiteral("cancel-ticket"), {}, QStringLiteral("n"));
    const QCommandLineOption seats(QStringLiteral("seats"), {}, QStringLiteral("list"));
    const QCommandLineOption benchSales(QStringLiteral("bench"), {}, QStringLiteral("n"));
    const QCommandLineOption bare(QStringLiteral("bare"));
    const QCommandLineOption cancelAll(QStringLiteral("cancel-all"));
    const QCommandLineOption liveSales(QStringLiteral("live"), {}, QStringLiteral("n"));
    const QCommandLineOption pace(QStringLiteral("pace"), {}, QStringLiteral("ms"),
                                  QStringLiteral("100"));
    const QCommandLineOption watchSeats(QStringLiteral("watch"), {}, QStringLiteral("seats"));
    const QCommandLineOption watchFor(QStringLiteral("for"), {}, QStringLiteral("ms"),
                                      QStringLiteral("20000"));
    const QCommandLineOption login(QStringLiteral("login"), {}, QStringLiteral("user"));
    parser.addOptions({database, nowOption, attempts, seed, pool, cancel, withoutLock, pauseAt,
                       holdAt, seats, cancelTicket, benchSales, bare, cancelAll, liveSales, pace,
                       watchSeats, watchFor, login});
    parser.process(app);
    if (parser.isSet(nowOption)) {
        fixedNow = QDateTime::fromString(parser.value(nowOption), Qt::ISODate);
        if (!fixedNow.isValid()) {
            say(QStringLiteral("FAILED --now is no yyyy-MM-ddTHH:mm"));
            return 2;
        }
    }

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
            say(QStringLiteral("FAILED login %1 %2").arg(int(in.check)).arg(in.error.reason));
            return 1;
        }
        loggedIn = parser.value(login);
    }

    if (parser.isSet(watchSeats))
        return watch(parser.value(watchSeats).split(QLatin1Char(' '), Qt::SkipEmptyParts),
                     parser.value(watchFor).toInt());
    if (parser.isSet(liveSales))
        return live(parser.value(liveSales).toInt(), parser.value(pace).toInt());
    if (parser.isSet(benchSales))
        return bench(parser.value(benchSales).toInt(), parser.value(seed).toInt(),
                     parser.isSet(bare), parser.isSet(cancelAll));
    if (parser.isSet(cancelTicket)) {
        const qint64 ticket = parser.value(cancelTicket).toLongLong();
        const CancelResult result = CancelTicket(ticket, now(), QStringLiteral("DRIVER"));
        say(result.outcome == CancelOutcome::Cancelled
                ? QStringLiteral("CANCELLED %1").arg(ticket)
                : QStringLiteral("NOTCANCELLED %1 %2").arg(ticket).arg(int(result.outcome)));
        CloseDatabase();
        return 0;
    }

    SaleTestHooks hooks;
    hooks.withoutLock = parser.isSet(withoutLock);
    const QString pause = parser.value(pauseAt);
    const QString hold = parser.value(holdAt);
    hooks.atStep = [&](const char* step) {
        if (QLatin1String(step) == pause) {
            say(QStringLiteral("PAUSED ") + pause);
            for (;;)
                QThread::sleep(1); // until killed
        }
        if (QLatin1String(step) == hold) {
            // Held on purpose for as long as the test likes: the bound on a
            // silent counter's transaction would end it meanwhile.
            if (IsPostgres())
                ExecuteSql(QStringLiteral("set local idle_in_transaction_session_timeout = 0"));
            say(QStringLiteral("PAUSED ") + hold);
            char line[64];
            if (!std::fgets(line, sizeof line, stdin))
                say(QStringLiteral("FAILED no line to go on"));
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
            const CancelResult result = CancelTicket(ticket, now(), QStringLiteral("DRIVER"));
            if (result.outcome == CancelOutcome::Cancelled)
                say(QStringLiteral("CANCELLED %1").arg(ticket));
            else
                say(QStringLiteral("NOTCANCELLED %1 %2 %3")
                        .arg(ticket)
                        .arg(int(result.outcome))
                        .arg(result.error.reason));
            continue;
        }
        SaleRequest request;
        request.show = {1, now().date(), 4, QStringLiteral("EVENING")};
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
        request.bookedBy = seller("DRIVER");
        request.soldAt = now();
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
        case SaleOutcome::LockLeftSet:
            say(QStringLiteral("LEFTSET"));
            break;
        case SaleOutcome::NotOnSale:
            say(QStringLiteral("NOTONSALE"));
            break;
        case SaleOutcome::Failed:
        case SaleOutcome::ReservationChanged:
            say(QStringLiteral("FAILED ") + result.error.reason);
            break;
        }
    }
    CloseDatabase();
    return 0;
}
