#pragma once

#include "core/booking/SeatMap.h"
#include "core/db/Sql.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace tiravo {

// The web channel. A hold is a telephone reservation row of status "HOLD"
// that lasts until its holduntil: it takes the booking lock and checks its
// seats as a sale does, so every writer (counters, the telephone program, the
// web) counts it as taken while it lives. Reserving turns it into a
// reservation ("RESERVE") with the caller's name and phone number, under an
// 8-character code that any counter picks up as it picks up a telephone
// reservation. Every write of the web first ends the expired holds and
// releases the unclaimed web reservations whose show starts within the
// release time. On PostgreSQL each call is one owner's function
// (tiravo_web_*), the only thing that the web server's role may do; on SQLite
// the same rules run here.

inline const QString StatusHold = QStringLiteral("HOLD");

inline constexpr int WebMaxSeats = 10;
inline constexpr int WebHoldMinutes = 10;
inline constexpr int WebExtendMinutes = 5;
inline constexpr int WebMaxExtensions = 2;
// Live web reservations per phone number for the shows of one day.
inline constexpr int WebReservationsPerPhone = 2;
// Defaults of the cinema's settings (table websetting).
inline constexpr int WebDefaultSharePercent = 50;
inline constexpr int WebDefaultReleaseMinutes = 30;
inline constexpr int WebCodeLength = 8;
inline constexpr int WebNameLength = 60;
inline constexpr int WebPhoneLength = 20;
inline constexpr int WebEmailLength = 254;

enum class WebOutcome {
    Held,
    Extended,
    Reserved,
    Released,
    Cancelled,
    NoClient,    // no browser id, or one too long
    NoSeats,     // no seat asked for
    TooMany,     // more than WebMaxSeats
    Twice,       // a seat named twice (seat)
    BadSeat,     // a seat that the class does not have (seat)
    NoShow,      // no such class of the hall, or no such show of its run that day
    NotOnSale,   // the show starts within the release time, or is past
    Busy,        // the booking lock stayed held for the whole wait
    LockLeftSet, // the lock row holds 1 with nobody holding it
    ShareFull,   // the web's share of the show's seats would be passed
    SeatTaken,   // a seat is sold, reserved or held (seat)
    Expired,     // no live hold of that token
    NoMore,      // extended WebMaxExtensions times already
    BadField,    // name, phone or e-mail unfit (field)
    PhoneLimit,  // WebReservationsPerPhone live reservations of that number that day
    NotFound,    // no live web reservation of that code and secret
    Failed,      // a statement failed (error): nothing written
};

struct WebResult
{
    WebOutcome outcome = WebOutcome::Failed;
    QString token;       // Held: known only to the browser; the database keeps its digest
    QDateTime until;     // Held, Extended, NoMore
    qint64 ticketNo = 0; // Held, Reserved: the reservation's number
    SeatKey seat;        // Twice, BadSeat, SeatTaken
    QString code;        // Reserved: the pick-up code
    QString secret;      // Reserved: the cancel link's secret, shown once
    QString field;       // BadField, PhoneLimit: "name", "phone" or "email"
    DbError error;       // Failed
};

struct WebHoldRequest
{
    QString client; // the browser's own id; one live hold per browser and show
    qint64 hallId = 0;
    QDate date;
    QString showName;
    qint64 classId = 0;
    QList<SeatKey> seats;
};

WebResult PlaceWebHold(const WebHoldRequest& request, int waitMs = 1000);
WebResult ExtendWebHold(const QString& token, int waitMs = 1000);
WebResult ReserveWebHold(const QString& token, const QString& name, const QString& phone,
                         const QString& email, int waitMs = 1000);
// Releasing and cancelling only free seats: no lock.
WebResult ReleaseWebHold(const QString& token);
WebResult CancelWebReservation(const QString& code, const QString& secret);
// Ends expired holds and releases unclaimed web reservations: how many.
DbResult<int> SweepWeb();

// The field of the caller's details that is unfit ("name", "phone",
// "email"), empty when they may be stored.
QString UnfitCallerField(const QString& name, const QString& phone, const QString& email);

// For a counter's Pick Up: the live web reservation of a code, 0 when none.
DbResult<qint64> FindWebCode(const QString& code);

// ---- What the web page shows: nothing of tickets, sellers or callers ----

// The cinema's settings of the web (table websetting, else the defaults).
struct WebRules
{
    int sharePercent = WebDefaultSharePercent;
    int releaseMinutes = WebDefaultReleaseMinutes;
};
DbResult<WebRules> LoadWebRules();

struct WebShow
{
    QDate date;
    qint64 hallId = 0;
    QString hallName;
    QString movie;
    int showId = 0;
    QString showName;
    QString time; // 'H:MM'
};
// The shows of `days` days from `from` (a fortnight at most) that the web
// still takes holds for, in the order they start.
DbResult<QList<WebShow>> WebProgramme(const QDate& from, int days);

struct WebClass
{
    qint64 classId = 0;
    QString name;
    double fare = 0; // one seat: charge, tax and surcharge
    int colorSlot = 0;
    int seats = 0;
};
DbResult<QList<WebClass>> WebClasses(qint64 hallId);

struct WebSeat
{
    QString row;
    int number = 0;
    qint64 classId = 0;
    int cell = 0;  // the seat plan's cell: row times 50 plus column
    QString state; // "free", "held" or "taken"
};
// Every seat of the hall in cell order, with its state for the show.
DbResult<QList<WebSeat>> WebSeats(qint64 hallId, const QDate& date, const QString& showName);

// "Find seats for me": n free seats of the class side by side in one row
// (rows in cell order), else the first free seats of the class in cell order;
// fewer when fewer are free.
QList<SeatKey> FindWebSeats(const QList<WebSeat>& seats, qint64 classId, int n);

} // namespace tiravo
