#include "core/booking/BookingWatcher.h"

#include "core/db/ConnectionKeeper.h"
#include "core/db/Dialect.h"
#include "core/db/Sql.h"

#include <QSqlDriver>

namespace tiravo {

namespace {

// Four polls a second, so a commit at another counter reaches the screens within about a quarter
// of a second.
constexpr int PollMs = 250;

} // namespace

BookingWatcher::BookingWatcher()
{
    // A new connection after a server restart listens again.
    connect(&ConnectionKeeper::instance(), &ConnectionKeeper::restored, this, [this] {
        if (started_) {
            start();
            emit bookingsChanged({}); // whatever happened meanwhile
        }
    });
}

BookingWatcher& BookingWatcher::instance()
{
    static BookingWatcher watcher;
    return watcher;
}

void BookingWatcher::start()
{
    stop();
    started_ = true;
    if (SqlDialect().isPostgres()) {
        QSqlDriver* driver = DbConnection().driver();
        // When the subscription fails, listening_ stays false, so the next ensureStarted calls
        // start again.
        if (!driver || !driver->subscribeToNotification(BookingChannel))
            return;
        connect(driver, &QSqlDriver::notification, this,
                [this](const QString& name, QSqlDriver::NotificationSource,
                       const QVariant& payload) { received(name, payload); });
        listening_ = true;
        // driver_ is kept so that ensureStarted notices when DbConnection has a different driver,
        // for example after a reconnection, and subscribes there.
        driver_ = driver;
        return;
    }
    // -1 means there is no baseline yet. The first poll only records the version and emits
    // nothing.
    dataVersion_ = -1;
    poll_.setInterval(PollMs);
    // UniqueConnection matters because start runs again on every restart. Without it, each restart
    // would add one more connection, and poll would run several times per timeout.
    connect(&poll_, &QTimer::timeout, this, &BookingWatcher::poll, Qt::UniqueConnection);
    poll();
    poll_.start();
}

void BookingWatcher::ensureStarted()
{
    if (SqlDialect().isPostgres() ? !listening_ || driver_ != DbConnection().driver()
                                  : !poll_.isActive())
        start();
}

void BookingWatcher::stop()
{
    poll_.stop();
    if (listening_) {
        if (QSqlDriver* driver = DbConnection().driver()) {
            // Removes every connection from this driver to the watcher, the notification lambda
            // among them.
            disconnect(driver, nullptr, this, nullptr);
            if (driver->subscribedToNotifications().contains(BookingChannel))
                driver->unsubscribeFromNotification(BookingChannel);
        }
        listening_ = false;
        driver_ = nullptr;
    }
}

void BookingWatcher::announce(const ShowKey& show)
{
    emit bookingsChanged(show);
}

void BookingWatcher::poll()
{
    DbStatus status;
    const QVariant version = QueryValue(QStringLiteral("PRAGMA data_version"), {}, &status);
    if (!status) {
        dataVersion_ = -1; // the connection changed or failed: start again
        return;
    }
    const qint64 now = version.toLongLong();
    // Emits an empty ShowKey, which the screens take as a change of whatever show they show.
    if (dataVersion_ >= 0 && now != dataVersion_)
        emit bookingsChanged({});
    dataVersion_ = now;
}

void BookingWatcher::received(const QString& name, const QVariant& payload)
{
    if (name == BookingChannel)
        emit bookingsChanged(ShowOfPayload(payload.toString()));
}

QString BookingPayload(const ShowKey& show)
{
    const QString hallAndDate =
        QStringLiteral("%1|%2").arg(show.hallId).arg(show.date.toString(Qt::ISODate));
    // The server refuses a longer payload, and with it the sale: such a show
    // name is left out, and every screen renews its map.
    if ((hallAndDate.size() + 1 + show.showName.toUtf8().size()) > NotificationPayloadLimit)
        return hallAndDate;
    return hallAndDate + QLatin1Char('|') + show.showName;
}

ShowKey ShowOfPayload(const QString& payload)
{
    const QStringList parts = payload.split(QLatin1Char('|'));
    ShowKey show;
    // Fewer than three parts, as in the short payload without a show name, give an empty ShowKey,
    // so every screen renews its map.
    if (parts.size() < 3)
        return show;
    show.hallId = parts.at(0).toLongLong();
    show.date = QDate::fromString(parts.at(1), Qt::ISODate);
    // A show name may itself contain '|', so everything after the second separator is joined back
    // together.
    show.showName = parts.mid(2).join(QLatin1Char('|'));
    return show;
}

DbStatus NotifyBookings(const ShowKey& show)
{
    // On SQLite nothing is sent and a default DbStatus is returned without touching the database.
    if (!SqlDialect().isPostgres())
        return {};
    return ExecutePrepared(QStringLiteral("select pg_notify('%1','?')").arg(BookingChannel),
                           {BookingPayload(show)});
}

bool ConcernsShow(const ShowKey& changed, const ShowKey& shown)
{
    if (changed.hallId == 0)
        return true; // the engine does not say which show
    return changed.hallId == shown.hallId && changed.date == shown.date &&
           changed.showName == shown.showName;
}

} // namespace tiravo
