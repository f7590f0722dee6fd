// The proof across counters: several processes sell and cancel seats of one
// show through the core sale, on one database, and no seat is ever sold twice.
#include "core/booking/Counter.h"
#include "core/booking/Sale.h"
#include "core/db/Sql.h"
#include "core/program/Dates.h"
#include "core/sessions/Session.h"
#include "support/BookingFixture.h"
#include "support/TestDb.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <memory>

using namespace tiravo;
using namespace tiravo::test;

namespace {

// The counters' clock: the morning of the show day, when its EVENING show can
// still be sold and cancelled.
const QDateTime Now(QDate(2031, 5, 16), QTime(9, 30));

QString driverPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/counter_driver");
}

// The rules the data must keep, whatever the counters did; each broken one
// comes back as a text.
QStringList violations()
{
    QStringList broken;
    auto expectNone = [&](const char* what, const QString& query) {
        const QStringList rows = TestDb::rows(query);
        for (const QString& row : rows)
            broken.append(QString::fromLatin1(what) + QStringLiteral(": ") + row);
    };
    expectNone("seat sold twice",
               QStringLiteral("select h.showdt,h.showid,h.hallid,h.classid,d.row,d.seatno,"
                              "count(*) from bookinghdr h join bookingdtl d on "
                              "d.ticketno=h.ticketno where h.status<>'CANCEL' group by "
                              "h.showdt,h.showid,h.hallid,h.classid,d.row,d.seatno having "
                              "count(*)>1"));
    expectNone("ticket without all its seats",
               QStringLiteral("select h.ticketno,h.noofseats,count(d.sno) from bookinghdr h "
                              "left join bookingdtl d on d.ticketno=h.ticketno group by "
                              "h.ticketno,h.noofseats having count(d.sno)<>h.noofseats"));
    expectNone("ticket number twice", QStringLiteral("select ticketno,count(*) from bookinghdr "
                                                     "group by ticketno having count(*)>1"));
    expectNone("lock left held",
               QStringLiteral("select \"full\" from permission where \"full\"<>0"));
    return broken;
}

struct Counters
{
    QStringList lines;
    bool finished = true;
};

Counters runCounters(const QString& database, int count, const QStringList& extra,
                     int cancellingCounters = 0)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    std::vector<QByteArray> output(count);
    const auto start = [&](int i) {
        auto process = std::make_unique<QProcess>();
        QStringList args = {QStringLiteral("--database"), database,
                            QStringLiteral("--now"),      Now.toString(Qt::ISODate),
                            QStringLiteral("--seed"),     QString::number(i + 1)};
        if (i < cancellingCounters)
            args << QStringLiteral("--cancel") << QStringLiteral("30");
        process->start(driverPath(), args + extra);
        processes.push_back(std::move(process));
    };
    // The cancelling counters go first, and the others join once each of
    // them holds a ticket: otherwise a loaded machine may let the others sell
    // every seat before a cancelling counter sells one, and nothing is
    // cancelled.
    for (int i = 0; i < cancellingCounters; ++i)
        start(i);
    QDeadlineTimer sold(60000);
    for (int i = 0; i < cancellingCounters; ++i) {
        QProcess& process = *processes[i];
        while (!output[i].contains("BOOKED ") && process.state() != QProcess::NotRunning &&
               !sold.hasExpired()) {
            process.waitForReadyRead(100);
            output[i] += process.readAllStandardOutput();
        }
    }
    for (int i = cancellingCounters; i < count; ++i)
        start(i);
    Counters result;
    for (int i = 0; i < count; ++i) {
        QProcess& process = *processes[i];
        result.finished = process.waitForFinished(180000) && result.finished;
        output[i] += process.readAllStandardOutput();
        result.lines += QString::fromUtf8(output[i]).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QByteArray errors = process.readAllStandardError();
        if (!errors.isEmpty())
            qWarning("counter: %s", errors.constData());
    }
    return result;
}

QSet<qint64> ticketsOf(const QStringList& lines, const QString& word)
{
    QSet<qint64> tickets;
    for (const QString& line : lines) {
        if (line.startsWith(word + QLatin1Char(' ')))
            tickets.insert(line.section(QLatin1Char(' '), 1, 1).toLongLong());
    }
    return tickets;
}

QSet<qint64> storedTickets(const QString& where)
{
    QSet<qint64> tickets;
    for (const QString& row :
         TestDb::rows(QStringLiteral("select ticketno from bookinghdr where ") + where))
        tickets.insert(row.toLongLong());
    return tickets;
}

SaleRequest goldSeats(const QStringList& seats)
{
    SaleRequest r;
    r.show = {BookingFixture::Hall, Now.date(), 4, QStringLiteral("EVENING")};
    r.movid = BookingFixture::Run;
    r.classId = BookingFixture::Gold;
    for (const QString& seat : seats)
        r.seats.append({r.classId, seat.left(1), seat.mid(1).toInt()});
    r.fare.total = 125.0 * seats.size();
    r.bookedBy = QStringLiteral("TEST");
    return r;
}

} // namespace

class TestCounters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init();
    void cleanup() { CloseDatabase(); }

    void noSeatIsSoldTwice();
    void withoutTheLockSeatsAreSoldTwice();
    void counterKilledMidSale_data();
    void counterKilledMidSale();
    void counterKilledAtARandomMoment();
    void pickUpShowsOnEveryCounter();

private:
    QString database_;
};

void TestCounters::init()
{
    QVERIFY(QFileInfo::exists(driverPath()));
    QVERIFY(TestDb::openFresh());
    QVERIFY(FillBookingFixture(Now.date()));
    const DataSource source = TestDb::freshSource();
    database_ = source.engine == Engine::SQLite ? source.path : source.url.toString();
}

void TestCounters::noSeatIsSoldTwice()
{
    // Eight counters on forty seats, three of them also cancelling; each logs
    // ADMIN in, and so sells through the owner's functions on PostgreSQL.
    qputenv("TIRAVO_DRIVER_PASSWORD", TestDb::AdminPassword.toUtf8());
    const Counters counters = runCounters(database_, 8,
                                          {QStringLiteral("--attempts"), QStringLiteral("30"),
                                           QStringLiteral("--login"), QStringLiteral("ADMIN")},
                                          3);
    QVERIFY(counters.finished);
    QVERIFY2(violations().isEmpty(), qPrintable(violations().join(QLatin1Char('\n'))));
    for (const QString& line : counters.lines)
        QVERIFY2(!line.startsWith(QStringLiteral("FAILED")), qPrintable(line));
    const QSet<qint64> booked = ticketsOf(counters.lines, QStringLiteral("BOOKED"));
    QVERIFY(booked.size() >= 10);
    QVERIFY(counters.lines.filter(QStringLiteral("TAKEN")).size() > 0); // they did compete
    // Each counter cancels only tickets that it sold and that were not
    // cancelled yet, before their show: every cancellation goes through.
    QCOMPARE(counters.lines.filter(QStringLiteral("NOTCANCELLED")), QStringList());
    const QSet<qint64> cancelled = ticketsOf(counters.lines, QStringLiteral("CANCELLED"));
    QVERIFY2(cancelled.size() >= 3, qPrintable(counters.lines.join(QLatin1Char(' '))));
    // What the counters were told is what is stored.
    QCOMPARE(storedTickets(QStringLiteral("bookedby='ADMIN'")), booked);
    // On PostgreSQL they went through the owner's functions: the server's
    // clock stamped them, not the counters' --now.
    if (IsPostgres())
        QCOMPARE(
            storedTickets(QStringLiteral("soldat < '%1'").arg(Now.date().toString(Qt::ISODate))),
            booked);
    QCOMPARE(storedTickets(QStringLiteral("status='CANCEL'")), cancelled);
}

void TestCounters::withoutTheLockSeatsAreSoldTwice()
{
    // The control run: without the lock the proof must find seats sold twice
    // or tickets left half written, else it would prove nothing. Each round
    // starts from an empty show, with eight counters after three seats.
    QStringList broken;
    for (int round = 0; round < 10 && broken.isEmpty(); ++round) {
        QVERIFY(ExecuteSql(QStringLiteral("delete from bookingdtl")));
        QVERIFY(ExecuteSql(QStringLiteral("delete from bookinghdr")));
        runCounters(database_, 8,
                    {QStringLiteral("--without-lock"), QStringLiteral("--pool"),
                     QStringLiteral("3"), QStringLiteral("--attempts"), QStringLiteral("5")});
        broken = violations();
    }
    QVERIFY2(!broken.isEmpty(), "nothing went wrong without the lock");
}

void TestCounters::counterKilledMidSale_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("after the lock") << "locked";
    QTest::newRow("after the header") << "header";
    QTest::newRow("after the first seat row") << "seat";
}

void TestCounters::counterKilledMidSale()
{
    QFETCH(QString, step);
    QProcess counter;
    counter.start(driverPath(), {QStringLiteral("--database"), database_, QStringLiteral("--now"),
                                 Now.toString(Qt::ISODate), QStringLiteral("--attempts"),
                                 QStringLiteral("1"), QStringLiteral("--seats"),
                                 QStringLiteral("G1 G2"), QStringLiteral("--pause-at"), step});
    QString output;
    QElapsedTimer waited;
    waited.start();
    while (!output.contains(QStringLiteral("PAUSED")) && waited.elapsed() < 30000) {
        counter.waitForReadyRead(1000);
        output += QString::fromUtf8(counter.readAllStandardOutput());
    }
    QVERIFY2(output.contains(QStringLiteral("PAUSED ") + step), qPrintable(output));
    counter.kill(); // SIGKILL: no clean-up of its own
    QVERIFY(counter.waitForFinished(10000));

    // Another counter sells the same seats within a second.
    LockWait wait;
    wait.totalMs = 1000;
    const SaleResult sale = Sell(goldSeats({QStringLiteral("G1"), QStringLiteral("G2")}), wait);
    QCOMPARE(sale.outcome, SaleOutcome::Booked);
    // The killed sale left nothing: no ticket, no seat row.
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from bookinghdr")).toLongLong(), 1);
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from bookingdtl")).toLongLong(), 2);
    QVERIFY2(violations().isEmpty(), qPrintable(violations().join(QLatin1Char('\n'))));
}

void TestCounters::counterKilledAtARandomMoment()
{
    QProcess counter;
    counter.start(driverPath(), {QStringLiteral("--database"), database_, QStringLiteral("--now"),
                                 Now.toString(Qt::ISODate), QStringLiteral("--attempts"),
                                 QStringLiteral("100000")});
    QVERIFY(counter.waitForStarted());
    // Wait for its first sale, then kill it somewhere inside a later one.
    QElapsedTimer waited;
    waited.start();
    while (!counter.canReadLine() && waited.elapsed() < 30000)
        counter.waitForReadyRead(500);
    QTest::qSleep(QRandomGenerator::global()->bounded(20, 300));
    counter.kill();
    QVERIFY(counter.waitForFinished(10000));

    // Every ticket is whole, and the lock is free for the next counter.
    QVERIFY2(violations().isEmpty(), qPrintable(violations().join(QLatin1Char('\n'))));
    LockWait wait;
    wait.totalMs = 1000;
    QCOMPARE(Sell(goldSeats({QStringLiteral("E20")}), wait).outcome, SaleOutcome::Booked);
}

void TestCounters::pickUpShowsOnEveryCounter()
{
    // A telephone reservation, seen by another counter process that watches
    // the show; this counter picks it up.
    QVERIFY(AddTicket(101, QStringLiteral("RESERVE"), BookingFixture::Gold, Now.date(), 4,
                      QStringLiteral("H10 H11"), 0, 1, QStringLiteral("MARY SMITH"),
                      QStringLiteral("555-0142")));
    QProcess other;
    other.start(driverPath(),
                {QStringLiteral("--database"), database_, QStringLiteral("--now"),
                 Now.toString(Qt::ISODate), QStringLiteral("--watch"), QStringLiteral("H10 H11"),
                 QStringLiteral("--for"), QStringLiteral("30000")});
    QStringList lines;
    auto read = [&] {
        while (other.canReadLine())
            lines.append(QString::fromUtf8(other.readLine()).trimmed());
        return lines;
    };
    QTRY_VERIFY_WITH_TIMEOUT(read().contains(QStringLiteral("READY")), 20000);
    QCOMPARE(lines.filter(QStringLiteral("MARK")),
             (QStringList{"MARK H10 reserved", "MARK H11 reserved"}));

    SetCurrentSession({QStringLiteral("JOHN")});
    Counter counter(BookingFixture::Hall, [] { return QDateTime(Now.date(), QTime(9, 0)); });
    QCOMPARE(counter.open().kind, CounterOutcome::Kind::Done);
    QCOMPARE(counter.chooseShow(4).kind, CounterOutcome::Kind::Done);
    const int h10 = counter.plan().cellOf({BookingFixture::Gold, QStringLiteral("H"), 10});
    QCOMPARE(counter.click(h10).kind, CounterOutcome::Kind::Ask);
    const CounterOutcome picked = counter.answerReservation(Counter::SellReservation);
    QCOMPARE(picked.kind, CounterOutcome::Kind::Done);
    QCOMPARE(counter.cells()[h10].picture, SeatPicture::Booked);

    // The other counter's map follows, without its 20 s refresh.
    QTRY_VERIFY_WITH_TIMEOUT(read().contains(QStringLiteral("MARK H11 booked")), 10000);
    QVERIFY(lines.contains(QStringLiteral("MARK H10 booked")));
    other.kill();
    other.waitForFinished();
    SetCurrentSession({});
    QVERIFY2(violations().isEmpty(), qPrintable(violations().join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestCounters)
#include "tst_counters.moc"
