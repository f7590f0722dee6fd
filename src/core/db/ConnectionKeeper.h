#pragma once

#include <QObject>
#include <QTimer>

class QSqlError;

namespace tiravo {

// Keeps the PostgreSQL connection of a counter alive across a server restart
// or a network break: a failure that means the connection is gone is told
// once (lost), and the connection is opened again in the background, after
// 0.5, 1, 2, 4, 8 and then every 10 seconds, until it answers (restored).
// Nothing else of the program stops: screens stay open, nothing typed is
// lost, and the user stays logged in. SQLite needs none of this.
class ConnectionKeeper : public QObject
{
    Q_OBJECT
public:
    static ConnectionKeeper& instance();

    // Starts watching the open connection: a light query every few seconds
    // notices a server that went away while the counter was idle.
    void start();
    void stop();

    bool isLost() const { return lost_; }

    // Whether a failure means that the connection is gone.
    static bool isConnectionFailure(const QSqlError& error);
    // Called by the statement helpers on every failure.
    void failed(const QSqlError& error);

Q_SIGNALS:
    void lost();
    void restored();

private:
    ConnectionKeeper();
    void tryAgain();
    void heartbeat();

    QTimer retry_;
    QTimer heartbeat_;
    int attempt_ = 0;
    bool lost_ = false;
    bool reopening_ = false;
};

} // namespace tiravo
