// Holds and reservations of the web channel, against the program's own
// transaction on SQLite and the owner's functions on PostgreSQL: both give
// every case the same outcome. A hold counts as taken for every writer while
// it lives and for none once it has expired; a web process and a counter
// process racing for the same seats never both get one.
#include "core/booking/Counter.h"
#include "core/booking/Sale.h"
#include "core/booking/WebBooking.h"
#include "core/db/Database.h"
#include "core/db/Sql.h"
#include "support/BookingFixture.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace tiravo;
using namespace tiravo::test;
using F = BookingFixture;

namespace {

// Taken once when the program starts, so every case of a run shares the same dates; init fills the
// fixture relative to Today, and Tomorrow is the day of the show that the holds and sales use.
const QDate Today = QDate::currentDate();
const QDate Tomorrow = Today.addDays(1);
// The show name that hold() and sale() use unless a case asks for another, such as "NIGHT" or
// "LATE SHOW".
const QString Evening = QStringLiteral("EVENING");

// Splits on single spaces and drops empty pieces, then takes the first character as the row and
// the rest as the number: "E1 F10" becomes {classId,"E",1} and {classId,"F",10}. An empty text
// gives an empty list, which the "no seat" case relies on, and "Z99" still parses, as row Z and
// seat 99.
QList<SeatKey> seatsOf(qint64 classId, const QString& seats)
{
    QList<SeatKey> list;
    for (const QString& seat : seats.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        list.append({classId, seat.left(1), seat.mid(1).toInt()});
    return list;
}

// Builds a web hold request on the fixture's hall; with no arguments but seats, it asks as
// browser-1 for Gold seats at tomorrow's evening show. The class id sets both the request's class
// and the class of every seat key, so "a seat of another class" comes from the seat text alone.
WebHoldRequest hold(const QString& seats, const QString& client = QStringLiteral("browser-1"),
                    qint64 classId = F::Gold, const QDate& date = Tomorrow,
                    const QString& showName = Evening)
{
    WebHoldRequest r;
    r.client = client;
    r.hallId = F::Hall;
    r.date = date;
    r.showName = showName;
    r.classId = classId;
    r.seats = seatsOf(classId, seats);
    return r;
}

// A counter sale as user ADMIN of Gold seats at tomorrow's evening show. Left at 0, the
// reservation makes a plain sale; given a hold's ticket number, the sale picks up that
// reservation, and the test then expects its telebookhdr row to turn CANCEL.
SaleRequest sale(const QString& seats, qint64 reservation = 0)
{
    SaleRequest r;
    r.show = {F::Hall, Tomorrow, 4, Evening};
    r.movid = F::Run;
    r.classId = F::Gold;
    r.seats = seatsOf(F::Gold, seats);
    r.bookedBy = QStringLiteral("ADMIN");
    r.reservation = reservation;
    return r;
}

// Reads a ticket's status straight from telebookhdr, the table where both web holds and telephone
// reservations live, so cases can compare it with StatusHold, StatusReserve or StatusCancel.
QString statusOf(qint64 ticketNo)
{
    return QueryValue(QStringLiteral("select status from telebookhdr where ticketno=?"), {ticketNo})
        .toString();
}

// Lets a hold run out, as the clock would.
bool expire(qint64 ticketNo)
{
    // Moves holduntil one second into the past in local time, as "yyyy-MM-dd HH:mm:ss". The cases
    // then expect the hold to count as expired without any sweep, which shows that the code
    // compares holduntil with the current time rather than waiting for a status change. Returns
    // whether the update ran.
    return ExecuteSql(QStringLiteral("update telebookhdr set holduntil=? where ticketno=?"),
                      {QDateTime::currentDateTime().addSecs(-1).toString(
                           QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                       ticketNo})
        .ok();
}

// The inverse of seatsOf for one seat: {Gold,"E",3} gives "E3", so a refused seat can be compared
// with the text in the test data.
QString seatText(const SeatKey& seat)
{
    return seat.row + QString::number(seat.number);
}

// A failure message that carries the numeric outcome, the seat named, the field named and the
// error reason, so a wrong outcome shows why it was reached.
QString outcomeText(const WebResult& r)
{
    return QStringLiteral("outcome %1 %2 %3 %4")
        .arg(int(r.outcome))
        .arg(seatText(r.seat), r.field, r.error.reason);
}

} // namespace

// Each slot is a QtTest case. Because initTestCase_data adds global rows, QtTest runs every case
// once per row, that is once per database engine, and init gives each run a freshly filled
// database.
class TestWeb : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init();
    void holdRules_data();
    void holdRules();
    void liveHoldIsTaken_data();
    void liveHoldIsTaken();
    void newHoldReplacesTheBrowsersLast();
    void extendReserveAndPickUp();
    void callerFields_data();
    void callerFields();
    void limits();
    void releaseAndCancel();
    void sweepReleasesUnclaimed();
    void webAndCounterRace();
    void counterShowsHeldSeats();
    void counterPicksUpByCode_data();
    void counterPicksUpByCode();
};

// Runs before every case and every data row, so no case sees another's holds. The two tickets must
// be added before logging in on the server.
void TestWeb::init()
{
    QVERIFY(TestDb::openFresh());
    QVERIFY(FillBookingFixture(Today));
    // Sold before: E3 and a telephone reservation of E4 tomorrow evening.
    QVERIFY(AddTicket(1, QStringLiteral("ONLINE"), F::Gold, Tomorrow, 4, QStringLiteral("E3")));
    // This telephone reservation is telebookhdr ticket 1, which sweepReleasesUnclaimed checks is
    // never released by the web sweep.
    QVERIFY(AddTicket(1, QStringLiteral("RESERVE"), F::Gold, Tomorrow, 4, QStringLiteral("E4"), 0,
                      1, QStringLiteral("CALLER"), QStringLiteral("555")));
    QVERIFY(TestDb::logInOnServer());
}

// One row per rule of PlaceWebHold. The days column is an offset from Today, and the outcome is
// kept as an int because the enum is not registered with QtTest.
void TestWeb::holdRules_data()
{
    QTest::addColumn<QString>("client");
    QTest::addColumn<qint64>("classId");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("showName");
    QTest::addColumn<QString>("seats");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("seat"); // the seat that the refusal names
    const QString b = QStringLiteral("browser-1");
    const int held = int(WebOutcome::Held);
    QTest::newRow("free seats") << b << F::Gold << 1 << Evening << "E1 E2" << held << "";
    // Together with the next row, this fixes the limit per hold: ten seats are held, eleven are
    // refused as TooMany.
    QTest::newRow("ten seats") << b << F::Gold << 1 << Evening << "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10"
                               << held << "";
    QTest::newRow("eleven seats") << b << F::Gold << 1 << Evening
                                  << "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11"
                                  << int(WebOutcome::TooMany) << "";
    QTest::newRow("no seat") << b << F::Gold << 1 << Evening << "" << int(WebOutcome::NoSeats)
                             << "";
    QTest::newRow("no browser") << "" << F::Gold << 1 << Evening << "E1"
                                << int(WebOutcome::NoClient) << "";
    // E3 was sold and E4 reserved by telephone in init, so each of these two rows adds one free
    // seat to show that a single taken seat refuses the whole request and is named.
    QTest::newRow("a seat sold at a counter")
        << b << F::Gold << 1 << Evening << "E2 E3" << int(WebOutcome::SeatTaken) << "E3";
    QTest::newRow("a seat reserved by telephone")
        << b << F::Gold << 1 << Evening << "E4 E5" << int(WebOutcome::SeatTaken) << "E4";
    // The repeated seat is named, not the first seat of the list.
    QTest::newRow("a seat named twice")
        << b << F::Gold << 1 << Evening << "E1 E2 E1" << int(WebOutcome::Twice) << "E1";
    // E1 is a valid Gold seat, so the refusal must name A1, the seat outside the requested class.
    QTest::newRow("a seat of another class")
        << b << F::Gold << 1 << Evening << "E1 A1" << int(WebOutcome::BadSeat) << "A1";
    QTest::newRow("a seat outside the plan")
        << b << F::Gold << 1 << Evening << "Z99" << int(WebOutcome::BadSeat) << "Z99";
    QTest::newRow("a class of another hall")
        << b << qint64(4) << 1 << Evening << "A1" << int(WebOutcome::NoShow) << "";
    QTest::newRow("a show that does not exist") << b << F::Gold << 1 << "LATE SHOW"
                                                << "E1" << int(WebOutcome::NoShow) << "";
    // Five days back falls before the run, so no show exists at all; one day back finds the show
    // but it is past, hence NotOnSale rather than NoShow.
    QTest::newRow("a day before the run")
        << b << F::Gold << -5 << Evening << "E1" << int(WebOutcome::NoShow) << "";
    QTest::newRow("yesterday's show")
        << b << F::Gold << -1 << Evening << "E1" << int(WebOutcome::NotOnSale) << "";
}

// Takes a snapshot of telebookhdr before the call, so that any refusal can be checked to have
// written nothing. The "full" column of permission must be back to 0, meaning the lock taken for
// the write has been let go.
void TestWeb::holdRules()
{
    QFETCH(QString, client);
    QFETCH(qint64, classId);
    QFETCH(int, days);
    QFETCH(QString, showName);
    QFETCH(QString, seats);
    QFETCH(int, outcome);
    QFETCH(QString, seat);
    const QStringList before =
        TestDb::rows(QStringLiteral("select ticketno,status from telebookhdr order by ticketno"));
    const WebResult r = PlaceWebHold(hold(seats, client, classId, Today.addDays(days), showName));
    QVERIFY2(int(r.outcome) == outcome, qPrintable(outcomeText(r)));
    if (r.outcome != WebOutcome::Held) {
        if (!seat.isEmpty())
            QCOMPARE(seatText(r.seat), seat);
        // Nothing written, and the lock is free.
        QCOMPARE(TestDb::rows(
                     QStringLiteral("select ticketno,status from telebookhdr order by ticketno")),
                 before);
        QCOMPARE(QueryValue(QStringLiteral("select \"full\" from permission")).toInt(), 0);
        return;
    }
    // The returned token is at least 32 characters long, and the hold's end is checked against a
    // clock read after the call. It must fall no more than five seconds short of WebHoldMinutes
    // from now, which allows for the call's own time and for whole-second storage, and no later
    // than one second past it.
    QVERIFY(r.token.size() >= 32);
    const QDateTime now = QDateTime::currentDateTime();
    QVERIFY(r.until > now.addSecs(60 * WebHoldMinutes - 5));
    QVERIFY(r.until <= now.addSecs(60 * WebHoldMinutes + 1));
    QCOMPARE(statusOf(r.ticketNo), StatusHold);
    // One telebookdtl row per seat named: "E1 E2" splits into 2 pieces, so 2 rows are expected.
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from telebookdtl where ticketno=?"),
                        {r.ticketNo})
                 .toInt(),
             seats.split(QLatin1Char(' ')).size());
    // The database keeps no token, only its digest.
    QCOMPARE(
        QueryValue(QStringLiteral("select count(*) from webreservation where token='?'"), {r.token})
            .toInt(),
        0);
}

// The four combinations of a live or expired hold on E1 E2, met either by a counter sale or by a
// second browser's hold of E2.
void TestWeb::liveHoldIsTaken_data()
{
    QTest::addColumn<bool>("expired");
    QTest::addColumn<QString>("by"); // sale or hold
    QTest::addColumn<bool>("taken");
    QTest::newRow("a counter's sale of a held seat") << false << "sale" << true;
    QTest::newRow("another browser's hold of a held seat") << false << "hold" << true;
    QTest::newRow("a counter's sale once the hold expired") << true << "sale" << false;
    QTest::newRow("another browser's hold once the hold expired") << true << "hold" << false;
}

// The second writer always asks for E2 plus one free seat (E5 or E6), so E2 is the only seat in
// conflict and must be the seat named. When the hold has expired, the second browser's hold
// succeeds and the old hold's row is turned to CANCEL on the way. A counter sale of the expired
// seats succeeds and leaves the old token unable to reserve.
void TestWeb::liveHoldIsTaken()
{
    QFETCH(bool, expired);
    QFETCH(QString, by);
    QFETCH(bool, taken);
    const WebResult held = PlaceWebHold(hold(QStringLiteral("E1 E2")));
    QCOMPARE(int(held.outcome), int(WebOutcome::Held));
    if (expired)
        QVERIFY(expire(held.ticketNo));
    if (by == QLatin1String("hold")) {
        const WebResult other =
            PlaceWebHold(hold(QStringLiteral("E5 E2"), QStringLiteral("browser-2")));
        QVERIFY2(other.outcome == (taken ? WebOutcome::SeatTaken : WebOutcome::Held),
                 qPrintable(outcomeText(other)));
        if (taken)
            QCOMPARE(seatText(other.seat), QStringLiteral("E2"));
        else // the expired hold was ended on the way
            QCOMPARE(statusOf(held.ticketNo), StatusCancel);
        return;
    }
    const SaleResult sold = Sell(sale(QStringLiteral("E6 E2")));
    QVERIFY2(sold.outcome == (taken ? SaleOutcome::SeatTaken : SaleOutcome::Booked),
             qPrintable(sold.error.reason));
    if (taken)
        QCOMPARE(seatText(sold.takenSeat), QStringLiteral("E2"));
    // A hold sold away once expired can no longer be reserved.
    if (!taken)
        QCOMPARE(
            int(ReserveWebHold(held.token, QStringLiteral("ANNA"), QStringLiteral("0301234"), {})
                    .outcome),
            int(WebOutcome::Expired));
}

// First, E1 E3 is refused because E3 was sold in init, and the live hold stays as it was. Then E2
// E5 succeeds even though E2 sits in browser-1's own hold: that hold is cancelled in its place,
// and its token answers Expired. The NIGHT show counts per show, so browser-1 may hold E2 there
// while its evening hold stays.
void TestWeb::newHoldReplacesTheBrowsersLast()
{
    const WebResult first = PlaceWebHold(hold(QStringLiteral("E1 E2")));
    QCOMPARE(int(first.outcome), int(WebOutcome::Held));
    // A new hold that is refused leaves the last one as it was.
    QCOMPARE(int(PlaceWebHold(hold(QStringLiteral("E1 E3"))).outcome), int(WebOutcome::SeatTaken));
    QCOMPARE(statusOf(first.ticketNo), StatusHold);
    // One that keeps a seat of the last one replaces it.
    const WebResult second = PlaceWebHold(hold(QStringLiteral("E2 E5")));
    QCOMPARE(int(second.outcome), int(WebOutcome::Held));
    QCOMPARE(statusOf(first.ticketNo), StatusCancel);
    QCOMPARE(statusOf(second.ticketNo), StatusHold);
    QCOMPARE(int(ExtendWebHold(first.token).outcome), int(WebOutcome::Expired));
    // Another show of the same browser is a hold of its own.
    const WebResult other = PlaceWebHold(hold(QStringLiteral("E2"), QStringLiteral("browser-1"),
                                              F::Gold, Tomorrow, QStringLiteral("NIGHT")));
    QCOMPARE(int(other.outcome), int(WebOutcome::Held));
    QCOMPARE(statusOf(second.ticketNo), StatusHold);
}

// Each extension adds WebExtendMinutes to the last end, not to the current time, for exactly
// WebMaxExtensions calls. One more answers NoMore and leaves the end unchanged, and an unknown
// token answers Expired.
void TestWeb::extendReserveAndPickUp()
{
    const WebResult held = PlaceWebHold(hold(QStringLiteral("E1 E2")));
    QCOMPARE(int(held.outcome), int(WebOutcome::Held));
    QDateTime until = held.until;
    for (int i = 0; i < WebMaxExtensions; ++i) {
        const WebResult extended = ExtendWebHold(held.token);
        QCOMPARE(int(extended.outcome), int(WebOutcome::Extended));
        QCOMPARE(extended.until, until.addSecs(60 * WebExtendMinutes));
        until = extended.until;
    }
    const WebResult refused = ExtendWebHold(held.token);
    QCOMPARE(int(refused.outcome), int(WebOutcome::NoMore));
    QCOMPARE(refused.until, until);
    QCOMPARE(int(ExtendWebHold(QStringLiteral("no such token")).outcome), int(WebOutcome::Expired));

    // Reserving turns the hold itself into the reservation: the ticket number stays, the status
    // becomes RESERVE, and callerinfo gets the name with its outer spaces trimmed, the phone as
    // written and the seat count, here 2.
    const WebResult reserved =
        ReserveWebHold(held.token, QStringLiteral(" Anna O'Neil "),
                       QStringLiteral("+49 30 1234-56"), QStringLiteral("anna@example.org"));
    QVERIFY2(reserved.outcome == WebOutcome::Reserved, qPrintable(outcomeText(reserved)));
    QCOMPARE(reserved.ticketNo, held.ticketNo);
    // The code is eight characters of digits and capital letters without I, L, O and U.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-HJKMNP-TV-Z]{8}$"))
                .match(reserved.code)
                .hasMatch());
    QVERIFY(!reserved.secret.isEmpty());
    QCOMPARE(statusOf(held.ticketNo), StatusReserve);
    // The counters see the caller as for a telephone reservation.
    QCOMPARE(TestDb::rows(QStringLiteral("select name,phone,noofseats from callerinfo where "
                                         "ticketid=%1")
                              .arg(held.ticketNo)),
             QStringList{QStringLiteral("Anna O'Neil|+49 30 1234-56|2")});
    // Reserved once: the hold's token does no more.
    QCOMPARE(
        int(ReserveWebHold(held.token, QStringLiteral("X"), QStringLiteral("123"), {}).outcome),
        int(WebOutcome::Expired));

    // Any counter finds it by its code, typed in small letters too, and sells
    // it as it sells a telephone reservation.
    const DbResult<qint64> found = FindWebCode(reserved.code.toLower() + QLatin1Char(' '));
    // FindWebCode accepts the code in small letters and with a trailing space. A code that matches
    // nothing still succeeds and yields 0, which is why the result is dereferenced without a
    // check. Once the reservation has been sold, its code yields 0 as well.
    QVERIFY(found);
    QCOMPARE(*found, held.ticketNo);
    QCOMPARE(*FindWebCode(QStringLiteral("00000000")), 0);
    const SaleResult sold = Sell(sale(QStringLiteral("E1 E2"), held.ticketNo));
    QVERIFY2(sold.outcome == SaleOutcome::Booked, qPrintable(sold.error.reason));
    QCOMPARE(statusOf(held.ticketNo), StatusCancel);
    QCOMPARE(*FindWebCode(reserved.code), 0);
}

// The field column names the field that UnfitCallerField and ReserveWebHold must report; empty
// means the reservation is accepted. The rows mark the edges: a 60-character name passes and 61
// fails; "+(030) 1234/567-89" (12 digits) passes, while "+12" (2 digits) and a 17-digit number
// fail; an e-mail of 252 characters passes and one of 262 fails.
void TestWeb::callerFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("field"); // empty: reserved
    QTest::newRow("name, phone, no e-mail") << "Anna"
                                            << "030 123"
                                            << ""
                                            << "";
    QTest::newRow("the longest of each") << QString(60, QLatin1Char('N')) << "+(030) 1234/567-89"
                                         << QString(240, QLatin1Char('e')) + "@example.org"
                                         << "";
    QTest::newRow("no name") << "  "
                             << "030 123"
                             << ""
                             << "name";
    QTest::newRow("a name too long") << QString(61, QLatin1Char('N')) << "030 123"
                                     << ""
                                     << "name";
    QTest::newRow("a control character in the name") << "An\nna"
                                                     << "030 123"
                                                     << ""
                                                     << "name";
    QTest::newRow("letters in the phone number") << "Anna"
                                                 << "030 CALL ME"
                                                 << ""
                                                 << "phone";
    QTest::newRow("a phone number too long") << "Anna"
                                             << "030 1234 5678 9012 34"
                                             << ""
                                             << "phone";
    QTest::newRow("a phone number of two digits") << "Anna"
                                                  << "+12"
                                                  << ""
                                                  << "phone";
    QTest::newRow("an e-mail without @") << "Anna"
                                         << "030 123"
                                         << "anna.example.org"
                                         << "email";
    QTest::newRow("an e-mail too long")
        << "Anna"
        << "030 123" << QString(250, QLatin1Char('e')) + "@example.org"
        << "email";
    QTest::newRow("a tab in the e-mail") << "Anna"
                                         << "030 123"
                                         << "an\tna@example.org"
                                         << "email";
}

// The same values are checked twice, once directly and once through ReserveWebHold. A refusal must
// name the same field and leave the hold at HOLD, so the browser can try again on the same token.
void TestWeb::callerFields()
{
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QString, email);
    QFETCH(QString, field);
    QCOMPARE(UnfitCallerField(name, phone, email), field);
    const WebResult held = PlaceWebHold(hold(QStringLiteral("E1")));
    const WebResult reserved = ReserveWebHold(held.token, name, phone, email);
    QVERIFY2(reserved.outcome == (field.isEmpty() ? WebOutcome::Reserved : WebOutcome::BadField),
             qPrintable(outcomeText(reserved)));
    QCOMPARE(reserved.field, field);
    QCOMPARE(statusOf(held.ticketNo), field.isEmpty() ? StatusReserve : StatusHold);
}

// A share of 5 % of the hall's 185 seats gives 9.25, kept as 9. So ten F seats are refused, nine
// are held, and browser-2 cannot add G1. Browser-1's new G1 G2 replaces its nine, so only 2 count.
// Reserved, those 2 still count: browser-2 may then take 7 (2 + 7 = 9) but not 8. The NIGHT show
// has a share of its own.
void TestWeb::limits()
{
    // The web's share: 5 % of the hall's 185 seats is 9 seats.
    QVERIFY(ExecuteSql(QStringLiteral("insert into websetting (shareperc,releasemin) values "
                                      "(5,30)")));
    QCOMPARE(int(PlaceWebHold(hold(QStringLiteral("F1 F2 F3 F4 F5 F6 F7 F8 F9 F10"))).outcome),
             int(WebOutcome::ShareFull));
    const WebResult nine = PlaceWebHold(hold(QStringLiteral("F1 F2 F3 F4 F5 F6 F7 F8 F9")));
    QCOMPARE(int(nine.outcome), int(WebOutcome::Held));
    QCOMPARE(int(PlaceWebHold(hold(QStringLiteral("G1"), QStringLiteral("browser-2"))).outcome),
             int(WebOutcome::ShareFull));
    // The same browser's new hold counts instead of its last one.
    const WebResult again = PlaceWebHold(hold(QStringLiteral("G1 G2")));
    QCOMPARE(int(again.outcome), int(WebOutcome::Held));
    // A reservation counts as a hold does; other shows do not.
    QVERIFY(ReserveWebHold(again.token, QStringLiteral("A"), QStringLiteral("111"), {}).outcome ==
            WebOutcome::Reserved);
    QCOMPARE(int(PlaceWebHold(
                     hold(QStringLiteral("G3 G4 G5 G6 G7 G8 G9 G10"), QStringLiteral("browser-2")))
                     .outcome),
             int(WebOutcome::ShareFull));
    QCOMPARE(
        int(PlaceWebHold(hold(QStringLiteral("G3 G4 G5 G6 G7 G8 G9"), QStringLiteral("browser-2")))
                .outcome),
        int(WebOutcome::Held));
    QCOMPARE(int(PlaceWebHold(hold(QStringLiteral("G3"), QStringLiteral("browser-3"), F::Gold,
                                   Tomorrow, QStringLiteral("NIGHT")))
                     .outcome),
             int(WebOutcome::Held));

    // Two live reservations a phone number and day, however it is written.
    QVERIFY(ExecuteSql(QStringLiteral("delete from websetting")));
    const QStringList phones{QStringLiteral("030 555"), QStringLiteral("030-555"),
                             QStringLiteral("(030) 555")};
    for (int i = 0; i < phones.size(); ++i) {
        const WebResult held =
            PlaceWebHold(hold(QStringLiteral("H%1").arg(i + 1), QStringLiteral("phone-%1").arg(i)));
        QCOMPARE(int(held.outcome), int(WebOutcome::Held));
        const WebResult reserved =
            ReserveWebHold(held.token, QStringLiteral("B"), phones.at(i), {});
        QCOMPARE(int(reserved.outcome),
                 int(i < WebReservationsPerPhone ? WebOutcome::Reserved : WebOutcome::PhoneLimit));
        if (i == WebReservationsPerPhone) {
            QCOMPARE(reserved.field, QStringLiteral("phone"));
            QCOMPARE(statusOf(held.ticketNo), StatusHold);
        }
    }
}

// Release works once; after that the token answers Expired and the row is CANCEL, which frees E1
// for the second hold. Once reserved, the token can no longer release. Cancelling then takes the
// code together with the secret: a wrong secret answers NotFound, exactly as an unknown code does,
// and leaves the reservation in place.
void TestWeb::releaseAndCancel()
{
    const WebResult held = PlaceWebHold(hold(QStringLiteral("E1")));
    QCOMPARE(int(ReleaseWebHold(held.token).outcome), int(WebOutcome::Released));
    QCOMPARE(int(ReleaseWebHold(held.token).outcome), int(WebOutcome::Expired));
    QCOMPARE(statusOf(held.ticketNo), StatusCancel);

    const WebResult again = PlaceWebHold(hold(QStringLiteral("E1")));
    const WebResult reserved =
        ReserveWebHold(again.token, QStringLiteral("C"), QStringLiteral("222"), {});
    QCOMPARE(int(reserved.outcome), int(WebOutcome::Reserved));
    QCOMPARE(int(ReleaseWebHold(again.token).outcome), int(WebOutcome::Expired));
    QCOMPARE(int(CancelWebReservation(reserved.code, QStringLiteral("guessed")).outcome),
             int(WebOutcome::NotFound));
    QCOMPARE(statusOf(again.ticketNo), StatusReserve);
    QCOMPARE(int(CancelWebReservation(reserved.code, reserved.secret).outcome),
             int(WebOutcome::Cancelled));
    QCOMPARE(int(CancelWebReservation(reserved.code, reserved.secret).outcome),
             int(WebOutcome::NotFound));
    QCOMPARE(statusOf(again.ticketNo), StatusCancel);
}

// The first sweep counts 1 and cancels only the expired hold. The live hold, the web reservation
// and the telephone reservation stay. With releasemin 2880 (48 hours × 60 minutes), tomorrow
// evening's show falls inside the window, so the second sweep cancels the web reservation and
// counts 1. The live hold and telebookhdr ticket 1 are untouched, and new holds for that show are
// NotOnSale.
void TestWeb::sweepReleasesUnclaimed()
{
    const WebResult held = PlaceWebHold(hold(QStringLiteral("E1")));
    const WebResult kept = PlaceWebHold(hold(QStringLiteral("E2"), QStringLiteral("browser-2")));
    const WebResult reserved =
        ReserveWebHold(held.token, QStringLiteral("D"), QStringLiteral("333"), {});
    QCOMPARE(int(reserved.outcome), int(WebOutcome::Reserved));
    const WebResult aged = PlaceWebHold(hold(QStringLiteral("E5"), QStringLiteral("browser-3")));
    QVERIFY(expire(aged.ticketNo));
    // The telephone program's reservation is not the web's to release.
    DbResult<int> swept = SweepWeb();
    QVERIFY(swept);
    QCOMPARE(*swept, 1);
    QCOMPARE(statusOf(aged.ticketNo), StatusCancel);
    QCOMPARE(statusOf(held.ticketNo), StatusReserve);
    // Released two days before the show: tomorrow evening's is due.
    QVERIFY(ExecuteSql(QStringLiteral("insert into websetting (shareperc,releasemin) values "
                                      "(50,2880)")));
    swept = SweepWeb();
    QVERIFY(swept);
    QCOMPARE(*swept, 1);
    QCOMPARE(statusOf(held.ticketNo), StatusCancel);
    QCOMPARE(statusOf(kept.ticketNo), StatusHold);
    QCOMPARE(statusOf(1), StatusReserve);
    // And no new hold for it.
    QCOMPARE(int(PlaceWebHold(hold(QStringLiteral("E6"), QStringLiteral("browser-4"))).outcome),
             int(WebOutcome::NotOnSale));
}

// The driver must sit next to this test binary. It is given a SQLite file path or a server URL,
// and the admin password through the environment.
void TestWeb::webAndCounterRace()
{
    // A web process holds and a counter process sells the same twelve seats,
    // one at a time, both let go at once: each seat goes to exactly one.
    const QString driver = QCoreApplication::applicationDirPath() + QStringLiteral("/web_driver");
    QVERIFY(QFileInfo::exists(driver));
    const DataSource source = TestDb::freshSource();
    const QString database = source.engine == Engine::SQLite ? source.path : source.url.toString();
    const QString seats = QStringLiteral("G1 G2 G3 G4 G5 G6 H1 H2 H3 H4 H5 H6");
    qputenv("TIRAVO_DRIVER_PASSWORD", TestDb::AdminPassword.toUtf8());
    QProcess web;
    QProcess counter;
    const QStringList common{QStringLiteral("--database"), database,
                             QStringLiteral("--date"),     Tomorrow.toString(Qt::ISODate),
                             QStringLiteral("--seats"),    seats};
    web.start(driver, common + QStringList{QStringLiteral("--hold")});
    counter.start(driver, common + QStringList{QStringLiteral("--sell"), QStringLiteral("--login"),
                                               QStringLiteral("ADMIN")});
    // Neither process is told "go" until both have printed READY, so both are connected and
    // waiting and race from the same moment. If a process dies first, the loop ends, and the READY
    // comparison fails instead of hanging.
    for (QProcess* p : {&web, &counter}) {
        QVERIFY(p->waitForStarted());
        while (!p->canReadLine() && p->state() == QProcess::Running)
            p->waitForReadyRead(1000);
        QCOMPARE(p->readLine().trimmed(), QByteArray("READY"));
    }
    web.write("go\n");
    counter.write("go\n");
    QVERIFY(web.waitForFinished(120000));
    QVERIFY(counter.waitForFinished(120000));
    const QStringList webLines =
        QString::fromUtf8(web.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList counterLines = QString::fromUtf8(counter.readAllStandardOutput())
                                         .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // For every seat, exactly one process prints WON, and the web process prints LOST for exactly
    // the seats the counter won. webWon counts the web's seats, so it can be checked against the
    // live HOLD rows.
    int webWon = 0;
    for (const QString& seat : seats.split(QLatin1Char(' '))) {
        const bool webGot = webLines.contains(QStringLiteral("WON ") + seat);
        const bool counterGot = counterLines.contains(QStringLiteral("WON ") + seat);
        QVERIFY2(webGot != counterGot,
                 qPrintable(seat + QLatin1Char(' ') + webLines.join(QLatin1Char(',')) + " / " +
                            counterLines.join(QLatin1Char(','))));
        QVERIFY(webLines.contains(QStringLiteral("LOST ") + seat) == counterGot);
        webWon += webGot;
    }
    // The database agrees: each seat claimed once, by a ticket or a hold.
    const QStringList twice = TestDb::rows(QStringLiteral(
        "select row,seatno,count(*) from (select d.row,d.seatno from bookinghdr h join "
        "bookingdtl d on d.ticketno=h.ticketno where h.status<>'CANCEL' and h.classid=2 union "
        "all select d.row,d.seatno from telebookhdr h join telebookdtl d on "
        "d.ticketno=h.ticketno where h.status<>'CANCEL' and h.classid=2) c group by row,seatno "
        "having count(*)>1"));
    QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QLatin1Char(','))));
    QCOMPARE(
        QueryValue(QStringLiteral("select count(*) from telebookhdr where status='HOLD'")).toInt(),
        webWon);
    QCOMPARE(QueryValue(QStringLiteral("select \"full\" from permission")).toInt(), 0);
}

// The counter opens tomorrow's show 4 as a seller would. cellOf maps seat text to the plan's cell
// index.
void TestWeb::counterShowsHeldSeats()
{
    const WebResult held = PlaceWebHold(hold(QStringLiteral("E1 E2")));
    QCOMPARE(int(held.outcome), int(WebOutcome::Held));
    const WebResult aged = PlaceWebHold(hold(QStringLiteral("E5"), QStringLiteral("browser-2")));
    QVERIFY(expire(aged.ticketNo));
    Counter counter(F::Hall);
    QCOMPARE(counter.open().kind, CounterOutcome::Kind::Done);
    QCOMPARE(counter.setDate(Tomorrow).kind, CounterOutcome::Kind::Done);
    QCOMPARE(counter.chooseShow(4).kind, CounterOutcome::Kind::Done);
    const auto cellOf = [&](const QString& seat) {
        return counter.plan().cellOf({F::Gold, seat.left(1), seat.mid(1).toInt()});
    };
    // Held seats are a state of their own, taken while they live; an
    // expired hold shows free before any sweep.
    QCOMPARE(counter.cells()[cellOf(QStringLiteral("E1"))].picture, SeatPicture::Held);
    QVERIFY(counter.cells()[cellOf(QStringLiteral("E1"))].crossed);
    QCOMPARE(counter.cells()[cellOf(QStringLiteral("E5"))].picture, SeatPicture::Blank);
    QCOMPARE(counter.figures().held, 2);
    const QString until = held.until.toString(QStringLiteral("H:mm"));
    QCOMPARE(counter.describeCell(cellOf(QStringLiteral("E2"))),
             QStringLiteral("Row E, seat 2, GOLD, Held online. Held online until %1: E1, E2")
                 .arg(until));
    // A click says so and selects nothing.
    const CounterOutcome clicked = counter.click(cellOf(QStringLiteral("E1")));
    QCOMPARE(clicked.kind, CounterOutcome::Kind::Refused);
    QCOMPARE(clicked.line.value_or(QString()),
             QStringLiteral("Seat E 1 is taken: Held online until %1: E1, E2").arg(until));
    QVERIFY(counter.selection().isEmpty());
}

// The box is a format whose %1 is replaced by the code that was typed. A known code on another
// hall's counter is refused with a pointer to that hall, and an unknown code is refused as waiting
// nowhere.
void TestWeb::counterPicksUpByCode_data()
{
    QTest::addColumn<qint64>("hall"); // the counter's hall
    QTest::addColumn<bool>("known");  // the code typed is the reservation's
    QTest::addColumn<QString>("box"); // the refusal; empty: opened
    QTest::newRow("the code of this hall's reservation") << F::Hall << true << "";
    QTest::newRow("the code on another hall's screen")
        << F::OtherHall << true
        << "The reservation %1 is for SCREEN 1: pick it up on the booking screen of that hall.";
    QTest::newRow("a code that no reservation has")
        << F::Hall << false << "No web reservation waits under the code %1.";
}

// The counter opens on today's date; picking up a known code moves it to tomorrow's evening show
// and asks whether to sell. The code is typed in small letters with a leading space. Any refusal
// leaves the reservation at RESERVE. After the sale, E1 shows Booked, the telebookhdr row is
// CANCEL, and the same code is refused.
void TestWeb::counterPicksUpByCode()
{
    QFETCH(qint64, hall);
    QFETCH(bool, known);
    QFETCH(QString, box);
    const WebResult held = PlaceWebHold(hold(QStringLiteral("E1 E2")));
    const WebResult reserved =
        ReserveWebHold(held.token, QStringLiteral("ANNA"), QStringLiteral("030 123"), {});
    QCOMPARE(int(reserved.outcome), int(WebOutcome::Reserved));
    const QString code = known ? reserved.code : QStringLiteral("ZZZZZZZZ");
    // The counter is on today's date: the code takes it to the show.
    Counter counter(hall);
    QCOMPARE(counter.open().kind, CounterOutcome::Kind::Done);
    const CounterOutcome opened = counter.pickUp(QLatin1Char(' ') + code.toLower());
    if (!box.isEmpty()) {
        QCOMPARE(opened.kind, CounterOutcome::Kind::Refused);
        QCOMPARE(opened.box, box.arg(code));
        QCOMPARE(statusOf(held.ticketNo), StatusReserve);
        return;
    }
    QCOMPARE(opened.kind, CounterOutcome::Kind::Ask);
    QCOMPARE(counter.date(), Tomorrow);
    QVERIFY(counter.currentShow());
    QCOMPARE(counter.currentShow()->showName, Evening);
    QVERIFY2(opened.box.contains(QLatin1String("ANNA (030 123)")), qPrintable(opened.box));
    QVERIFY2(opened.box.contains(QLatin1String("GOLD E1, E2")), qPrintable(opened.box));
    // The existing pick-up sells it.
    const CounterOutcome sold = counter.answerReservation(Counter::SellReservation);
    QVERIFY2(sold.kind == CounterOutcome::Kind::Done, qPrintable(sold.error.reason));
    QVERIFY(sold.ticketNo > 0);
    QCOMPARE(statusOf(held.ticketNo), StatusCancel);
    QCOMPARE(counter.cells()[counter.plan().cellOf({F::Gold, QStringLiteral("E"), 1})].picture,
             SeatPicture::Booked);
    // Picked up once: the code leads nowhere now.
    QCOMPARE(counter.pickUp(code).kind, CounterOutcome::Kind::Refused);
}

// Runs the cases under a QCoreApplication, which applicationDirPath in the race case needs to find
// the driver.
QTEST_GUILESS_MAIN(TestWeb)
#include "tst_web.moc"
