// The demo cinema, once per engine: its shape, its week of runs, today's
// tickets, and that it follows from the date alone.
#include "core/db/Sql.h"
#include "core/demo/DemoCinema.h"
#include "core/reports/ShiftReport.h"
#include "core/seatplan/SeatPlan.h"
#include "support/TestDb.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <tuple>

using namespace tiravo;
using namespace tiravo::test;

namespace {

qint64 count(const QString& query, const QVariantList& values = {})
{
    // The checks join whole tables that have no statistics yet: on a busy
    // machine longer than a counter's statements may run.
    const LongStatements checks(60000);
    DbStatus status;
    const qint64 n = QueryValue(query, values, &status).toLongLong();
    if (!status)
        qWarning("check failed: %s", qPrintable(status.error().reason));
    return status ? n : -1;
}

// Only ADMIN: no password to hash where the users do not matter.
const QList<DemoUser> AdminOnly = {{QStringLiteral("ADMIN"), QStringLiteral("X")}};

// Every table but the users, row by row in id order.
QStringList cinema()
{
    QStringList out;
    for (const char* query :
         {"select * from hall order by hallid", "select * from class order by classid",
          "select * from seat order by seatid", "select * from distributor order by did",
          "select * from movie order by movid", "select * from moviedetail order by sno",
          "select * from bookinghdr order by ticketno", "select * from bookingdtl order by sno",
          "select * from telebookhdr order by ticketno",
          "select * from telebookdtl order by ticketno,row,seatno",
          "select * from callerinfo order by ticketid"})
        out += TestDb::rows(QString::fromLatin1(query));
    return out;
}

// The first column of a query's rows, as text.
QStringList texts(const QString& query, const QVariantList& values = {})
{
    QStringList out;
    const Recordset rs = OpenRecordset(query, values);
    for (int row = 0; row < rs.RecordCount(); ++row)
        out.append(rs.rowValue(row, 0).toString());
    return out;
}

} // namespace

class TestDemoCinema : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init() { QVERIFY(TestDb::openFresh()); }
    void cleanup() { CloseDatabase(); }

    void cinemaOfTheWeek_data();
    void cinemaOfTheWeek();
    void usersAndPasswords();
    void shiftsOfTheCashiers();
    void followsTheDate();
    void leavesAFilledDatabaseAlone();
};

void TestDemoCinema::cinemaOfTheWeek_data()
{
    QTest::addColumn<QDate>("today");
    QTest::newRow("monday") << QDate(2024, 3, 11);
    QTest::newRow("thursday, old run's last day") << QDate(2024, 3, 14);
    QTest::newRow("friday, new run's first day") << QDate(2024, 3, 15);
    QTest::newRow("sunday") << QDate(2024, 3, 17);
}

void TestDemoCinema::cinemaOfTheWeek()
{
    QFETCH(QDate, today);
    QCOMPARE(FillDemoCinema(today, AdminOnly), DemoOutcome::Filled);
    // Statistics for the planner, which otherwise joins the whole tables row
    // by row: seconds on a busy machine.
    if (IsPostgres())
        QVERIFY(ExecuteSql(QStringLiteral("analyze")));

    // Three halls of different shapes.
    QCOMPARE(TestDb::rows(QStringLiteral(
                 "select h.hallname, count(distinct s.classid), count(*), count(distinct s.row) "
                 "from hall h, seat s where s.hallid=h.hallid group by h.hallid, h.hallname "
                 "order by h.hallid")),
             QStringList({QStringLiteral("SCREEN 1|2|120|10"), QStringLiteral("SCREEN 2|3|308|13"),
                          QStringLiteral("SCREEN 3|3|1000|20")}));
    // The middle hall: an aisle through every row below the balcony, an empty
    // row before the balcony, which is one row of its own class. Every seat
    // lies in the cell of its row; numbers count per class and row from 1.
    const Recordset seats = OpenRecordset(QStringLiteral(
        "select s.hallid, s.row, s.position, s.seatno, c.class from seat s, class c where "
        "s.classid=c.classid order by s.hallid, s.row, s.position"));
    QVERIFY(seats.ok());
    QSet<QString> balconyRows;
    int expectedNo = 0;
    QString lastRow;
    for (int r = 0; r < seats.RecordCount(); ++r) {
        const QString row = seats.rowValue(r, 1).toString();
        const int position = seats.rowValue(r, 2).toInt();
        QCOMPARE(RowLetterOfCell(position), row);
        const QString rowKey = seats.rowValue(r, 0).toString() + row;
        expectedNo = rowKey == lastRow ? expectedNo + 1 : 1;
        lastRow = rowKey;
        QCOMPARE(seats.rowValue(r, 3).toInt(), expectedNo);
        if (seats.rowValue(r, 0).toInt() == 2) {
            QVERIFY(row != QLatin1String("N"));
            if (seats.rowValue(r, 4).toString() == QLatin1String("BALCONY"))
                balconyRows.insert(row);
            else
                QVERIFY(PlaceOfCell(position) != 13 && PlaceOfCell(position) != 14);
        }
    }
    QCOMPARE(balconyRows, QSet<QString>({QStringLiteral("O")}));
    // Priced classes: tax 18 % of the charge, colours of their slots.
    QCOMPARE(count(QStringLiteral("select count(*) from class c, color k where c.colorid=k.id "
                                  "and c.colorcode=cast(k.code as text) and c.charge > 0 and "
                                  "abs(c.tax - 0.18 * c.charge) < 0.001")),
             8);
    QCOMPARE(count(QStringLiteral("select count(*) from distributor")), 3);

    // Every day of the week: one run per hall, with five shows.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    for (QDate day = monday; day < monday.addDays(7); day = day.addDays(1)) {
        for (int hall = 1; hall <= 3; ++hall) {
            const Recordset runs = OpenRecordset(
                QStringLiteral("select movid from movie where hallid=? and dtfrom<=#?# and "
                               "(dtto is null or dtto>=#?#)"),
                {hall, day, day});
            QVERIFY(runs.ok());
            QCOMPARE(runs.RecordCount(), 1);
            QCOMPARE(TestDb::rows(QStringLiteral("select showid, showname from moviedetail "
                                                 "where movid=%1 order by showid")
                                      .arg(runs.value(0).toLongLong())),
                     QStringList({QStringLiteral("1|MORNING"), QStringLiteral("2|NOON"),
                                  QStringLiteral("3|MATINEE"), QStringLiteral("4|EVENING"),
                                  QStringLiteral("5|NIGHT")}));
        }
    }

    // Today is partly sold, with every kind of ticket; no other day is.
    QCOMPARE(texts(QStringLiteral("select distinct status from bookinghdr where showdt=#?# "
                                  "order by 1"),
                   {today}),
             QStringList({QStringLiteral("CANCEL"), QStringLiteral("COMPLIMENT"),
                          QStringLiteral("ONLINE"), QStringLiteral("TELE")}));
    QCOMPARE(count(QStringLiteral("select count(*) from bookinghdr where showdt<>#?#"), {today}),
             0);
    QCOMPARE(TestDb::rows(QStringLiteral("select distinct status from telebookhdr order by 1")),
             QStringList({QStringLiteral("CANCEL"), QStringLiteral("RESERVE")}));
    QCOMPARE(count(QStringLiteral("select count(*) from telebookhdr where showdt<>#?#"), {today}),
             0);
    // Every show partly, not wholly, taken.
    const Recordset shows = OpenRecordset(QStringLiteral(
        "select h.hallid, h.showid, sum(h.noofseats) from bookinghdr h where h.status<>'CANCEL' "
        "group by h.hallid, h.showid"));
    QCOMPARE(shows.RecordCount(), 15);
    for (int r = 0; r < shows.RecordCount(); ++r) {
        const qint64 inHall = count(QStringLiteral("select count(*) from seat where hallid=?"),
                                    {shows.rowValue(r, 0)});
        QVERIFY(shows.rowValue(r, 2).toLongLong() > 0);
        QVERIFY(shows.rowValue(r, 2).toLongLong() < inHall * 4 / 5);
    }

    // Every ticket whole: its seats, in its hall and class; the fare of its class.
    QCOMPARE(count(QStringLiteral(
                 "select count(*) from bookinghdr h, class c where h.classid=c.classid and "
                 "h.hallid=c.hallid and h.noofseats=(select count(*) from bookingdtl d where "
                 "d.ticketno=h.ticketno) and abs(h.amount - c.charge * h.noofseats) < 0.001 and "
                 "abs(h.tax - c.tax * h.noofseats) < 0.001 and abs(h.surcharge - c.surcharge * "
                 "h.noofseats) < 0.001 and abs(h.total - h.amount - h.tax - h.surcharge) < 0.001 "
                 "and h.showname=(select m.showname from moviedetail m where m.movid=h.movid and "
                 "m.showid=h.showid) and h.bookedby<>''")),
             count(QStringLiteral("select count(*) from bookinghdr")));
    QCOMPARE(count(QStringLiteral("select count(*) from bookinghdr h, bookingdtl d, seat s where "
                                  "d.ticketno=h.ticketno and s.hallid=h.hallid and "
                                  "s.classid=h.classid and s.row=d.row and s.seatno=d.seatno")),
             count(QStringLiteral("select count(*) from bookingdtl")));
    QCOMPARE(count(QStringLiteral(
                 "select count(*) from telebookhdr t, callerinfo c where c.ticketid=t.ticketno "
                 "and c.noofseats=(select count(*) from telebookdtl d where d.ticketno=t.ticketno) "
                 "and c.name<>'' and c.phone<>''")),
             count(QStringLiteral("select count(*) from telebookhdr")));
    QCOMPARE(count(QStringLiteral("select count(*) from telebookhdr t, telebookdtl d, seat s "
                                  "where d.ticketno=t.ticketno and s.hallid=t.hallid and "
                                  "s.classid=t.classid and s.row=d.row and s.seatno=d.seatno")),
             count(QStringLiteral("select count(*) from telebookdtl")));
    // The run of the ticket is the hall's run of that day.
    QCOMPARE(count(QStringLiteral("select count(*) from bookinghdr h, movie m where "
                                  "h.movid=m.movid and (m.hallid<>h.hallid or m.dtfrom>h.showdt "
                                  "or m.dtto<h.showdt)")),
             0);
    // No seat taken twice in a show.
    QCOMPARE(count(QStringLiteral(
                 "select count(*) from (select hallid, showname, row, seatno from ("
                 "select h.hallid, h.showname, d.row, d.seatno from bookinghdr h, bookingdtl d "
                 "where d.ticketno=h.ticketno and h.status<>'CANCEL' union all "
                 "select t.hallid, t.showname, d.row, d.seatno from telebookhdr t, telebookdtl d "
                 "where d.ticketno=t.ticketno and t.status='RESERVE') x "
                 "group by hallid, showname, row, seatno having count(*) > 1) y")),
             0);

    // Ids by the id rule: 1, 2, 3 ... in every table.
    const QStringList ids = {
        QStringLiteral("hall hallid"),         QStringLiteral("class classid"),
        QStringLiteral("seat seatid"),         QStringLiteral("distributor did"),
        QStringLiteral("movie movid"),         QStringLiteral("moviedetail sno"),
        QStringLiteral("bookinghdr ticketno"), QStringLiteral("bookingdtl sno"),
        QStringLiteral("telebookhdr ticketno")};
    for (const QString& id : ids) {
        const QString table = id.section(QLatin1Char(' '), 0, 0);
        const QString column = id.section(QLatin1Char(' '), 1, 1);
        const QString n = QString::number(count(QStringLiteral("select count(*) from ") + table));
        QCOMPARE(TestDb::rows(QStringLiteral("select min(%1), max(%1) from %2").arg(column, table)),
                 QStringList(QStringLiteral("1|") + n));
    }
}

void TestDemoCinema::usersAndPasswords()
{
    const QList<DemoUser> users = NewDemoUsers();
    QCOMPARE(users.size(), 3);
    static const QRegularExpression boxable(QStringLiteral("^[A-Z2-9]{10}$"));
    for (const DemoUser& user : users)
        QVERIFY2(boxable.match(user.password).hasMatch(), qPrintable(user.password));
    QVERIFY(users.at(0).password != users.at(1).password);

    QCOMPARE(FillDemoCinema(QDate(2024, 3, 13), users), DemoOutcome::Filled);
    QCOMPARE(TestDb::rows(QStringLiteral("select userid, \"user\", status from admin order by 1")),
             QStringList({QStringLiteral("1|ADMIN|OUT"), QStringLiteral("2|CASHIER1|OUT"),
                          QStringLiteral("3|CASHIER2|OUT")}));
    for (int i = 1; i < users.size(); ++i) {
        const QString stored =
            QueryValue(QStringLiteral("select pwd from admin where \"user\"='?'"),
                       {users.at(i).name})
                .toString();
        QVERIFY(stored.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(TestDb::storedPasswordIs(stored, users.at(i).password));
    }
    // The counter tickets are the cashiers'; the telephone program's its own.
    QCOMPARE(TestDb::rows(QStringLiteral("select distinct bookedby from bookinghdr order by 1")),
             QStringList({QStringLiteral("CASHIER1"), QStringLiteral("CASHIER2"),
                          QStringLiteral("TELEPHONE")}));
}

void TestDemoCinema::shiftsOfTheCashiers()
{
    // The cashiers' shifts read as real ones: every counter ticket sold, and
    // cancelled, by the cashier at the counter then, before its show.
    const QDate day(2024, 3, 13);
    QCOMPARE(FillDemoCinema(day, AdminOnly), DemoOutcome::Filled);
    const QDateTime open(day, QTime(9, 0));
    const QDateTime change(day, QTime(16, 0));
    const QDateTime close(day.addDays(1), QTime(0, 0));
    QList<ReportTicket> sold;
    for (const auto& [cashier, from, to] :
         {std::tuple(QStringLiteral("CASHIER1"), open, change),
          std::tuple(QStringLiteral("CASHIER2"), change, close)}) {
        const ShiftTickets shift = LoadShiftTickets({QDateTime(day, QTime(0, 0)), close, cashier});
        QVERIFY2(shift.ok, qPrintable(shift.error.reason));
        QVERIFY(shift.unstamped.isEmpty());
        QVERIFY(shift.sales.size() > 20);
        QVERIFY(!shift.cancellations.isEmpty());
        for (const ReportTicket& t : shift.sales) {
            QVERIFY2(t.soldAt >= from && t.soldAt < to, qPrintable(t.soldAt.toString()));
            QVERIFY(t.soldAt < QDateTime(t.showDate, QTime::fromString(t.start, u"H:mm")));
        }
        for (const ReportTicket& t : shift.cancellations) {
            QVERIFY2(t.cancelledAt >= from && t.cancelledAt < to,
                     qPrintable(t.cancelledAt.toString()));
            QVERIFY(t.cancelledAt > t.soldAt);
            QVERIFY(t.cancelledAt < QDateTime(t.showDate, QTime::fromString(t.start, u"H:mm")));
            QCOMPARE(t.cancelledStatus, QStringLiteral("ONLINE"));
        }
        sold += shift.sales;
    }
    // Every counter ticket is in one of the two shifts, numbered in the order
    // it was sold.
    QCOMPARE(qint64(sold.size()),
             count(QStringLiteral("select count(*) from bookinghdr where bookedby "
                                  "like 'CASHIER%'")));
    std::sort(sold.begin(), sold.end(),
              [](const ReportTicket& a, const ReportTicket& b) { return a.ticketNo < b.ticketNo; });
    for (qsizetype i = 1; i < sold.size(); ++i)
        QVERIFY(sold.at(i - 1).soldAt <= sold.at(i).soldAt);
}

void TestDemoCinema::followsTheDate()
{
    const QDate day(2024, 3, 13);
    QCOMPARE(FillDemoCinema(day, AdminOnly), DemoOutcome::Filled);
    const QStringList first = cinema();
    QVERIFY(first.size() > 2000);

    for (const QDate& again : {day, day.addDays(1)}) {
        CloseDatabase();
        QVERIFY(TestDb::openFresh());
        QCOMPARE(FillDemoCinema(again, AdminOnly), DemoOutcome::Filled);
        if (again == day)
            QCOMPARE(cinema(), first);
        else
            QVERIFY(cinema() != first);
    }
}

void TestDemoCinema::leavesAFilledDatabaseAlone()
{
    QCOMPARE(FillDemoCinema(QDate(2024, 3, 13), AdminOnly), DemoOutcome::Filled);
    const QStringList before = cinema();
    QCOMPARE(FillDemoCinema(QDate(2024, 3, 14), NewDemoUsers()), DemoOutcome::NotEmpty);
    QCOMPARE(cinema(), before);
    QCOMPARE(count(QStringLiteral("select count(*) from admin")), 1);
}

QTEST_GUILESS_MAIN(TestDemoCinema)
#include "tst_democinema.moc"
