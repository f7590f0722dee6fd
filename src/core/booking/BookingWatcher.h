#pragma once

#include "core/booking/SeatMap.h"
#include "core/db/Schema.h"
#include "core/db/Sql.h"

#include <QObject>
#include <QTimer>

namespace tiravo {

// Tells the booking screens that bookings changed: another counter sold or
// cancelled, or the telephone program wrote. On PostgreSQL every such
// transaction sends a notification on the channel BookingChannel (the sale's
// own NOTIFY, and triggers on the booking tables for the telephone program),
// naming the hall, date and show. On SQLite, which has no notifications,
// PRAGMA data_version is polled a few times a second: it changes when
// another connection commits, without saying what.
class BookingWatcher : public QObject
{
    Q_OBJECT
public:
    static BookingWatcher& instance();

    // Listens on the open connection; again after every reconnection.
    void start();
    // Starts unless it listens on the open connection already.
    void ensureStarted();
    void stop();

    // A change made by this program, for its other screens (SQLite does not
    // report a connection's own commits).
    void announce(const ShowKey& show);

Q_SIGNALS:
    // show.hallId is 0 when the engine cannot tell which show changed.
    void bookingsChanged(const tiravo::ShowKey& show);

private:
    BookingWatcher();
    void poll();
    void received(const QString& name, const QVariant& payload);

    QTimer poll_;
    QObject* driver_ = nullptr; // the PostgreSQL driver listened on
    qint64 dataVersion_ = -1;
    bool listening_ = false;
    bool started_ = false;
};

// The notification's text for a show ("hall|yyyy-mm-dd|show name"), as the
// triggers write it, and back. A show name too long for the server's limit
// is left out, which every screen takes as a change of its show.
QString BookingPayload(const ShowKey& show);
ShowKey ShowOfPayload(const QString& payload);

// Sends the notification inside the current transaction (PostgreSQL only;
// delivered on commit, dropped with a rollback).
DbStatus NotifyBookings(const ShowKey& show);

// Whether a change reported for `changed` concerns the show on a screen.
bool ConcernsShow(const ShowKey& changed, const ShowKey& shown);

} // namespace tiravo
