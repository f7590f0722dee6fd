#pragma once

#include "core/db/Sql.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>

class QSqlError;

namespace tiravo {

// Keeps the PostgreSQL connection of a counter alive across a server restart,
// a network break or a server that went silent. A failure that means the
// connection is gone is told once (lost); the connection is closed, and a
// helper thread tries to reach the server on a connection of its own, so that
// the window never waits for a time-out. Once the server answers, the
// counter's connection is opened again, its previous server session is ended
// if the server still holds it (a commit still on its way can then no longer
// land), and that is told (restored). Nothing else of the program stops:
// screens stay open, nothing typed is lost, and the user stays logged in.
// SQLite needs none of this.
class ConnectionKeeper : public QObject, public ConnectionWatch
{
    Q_OBJECT
public:
    static ConnectionKeeper& instance();

    // Starts watching the open connection: a light query every few seconds
    // notices a server that went away while the counter was idle.
    void start();
    // Stops watching; a helper thread that is trying to reach the server is
    // stopped and joined first, so that nothing of it outlives the program's
    // connection (CloseDatabase calls this).
    void stop();

    // A server session of this counter: while the server lists it, a
    // transaction of it may still commit.
    struct ServerSession
    {
        int pid = 0;
        QString startedAt; // backend_start as text: a pid alone may be reused
    };
    // The session that the counter's connection has, or had until it was
    // lost; none on SQLite.
    ServerSession session() const { return session_; }
    // Whether the server still lists the session: false for none; a failed
    // query says why.
    static DbResult<bool> IsListed(const ServerSession& session);
    // For tests: a server that does not end the previous session when the
    // counter reconnects (it may keep it until a commit on its way lands).
    void setEndsPreviousSession(bool ends) { endsPrevious_ = ends; }

    bool isLost() const override { return lost_; }
    // Whether the helper thread is trying to reach the server right now.
    bool isProbing() const { return probe_ != nullptr; }

    // Whether a failure means that the connection is gone: libpq holds the
    // connection for broken, or the server said that it ends the session
    // (SQLSTATE class 08, and 57P01 to 57P03, 57P05 and 25P03, which end the
    // session). Never the text of a message: libpq's messages follow the
    // desktop's language.
    static bool isConnectionFailure(const QString& sqlState, bool connectionBroken);
    // Called by the statement helpers on every failure.
    void failed(const QSqlError& error) override;

Q_SIGNALS:
    void lost();
    // The connection is open again, told before restored: what the previous
    // server session held on its connection (a user's session token) is
    // proved on this one.
    void reopened();
    void restored();
    // CloseDatabase has closed the connection: what lived on it is gone.
    void closed();

private:
    struct Address
    {
        QString host;
        int port = -1;
        QString database;
        QString user;
        QString password;
        QString options;
    };
    ConnectionKeeper();
    ~ConnectionKeeper() override;
    void closeLost();
    void probeSoon();
    void probe();
    void probed(int round, bool answered);
    void endProbe();
    static bool serverAnswers(const Address& address, const std::atomic<bool>& stop);
    void reopen();
    void heartbeat();
    void endPreviousSession();
    void rememberSession();

    QTimer retry_;
    QTimer heartbeat_;
    Address address_;
    ServerSession session_;
    int attempt_ = 0;
    bool lost_ = false;
    bool reopening_ = false;
    QThread* probe_ = nullptr;
    int probeRound_ = 0;
    std::atomic<bool> stopProbe_ = false;
    bool endsPrevious_ = true;
};

} // namespace tiravo
