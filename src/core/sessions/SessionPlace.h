#pragma once

#include "core/db/Sql.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace tiravo {

// Where a logged-in session runs, kept with the user in table admin: the
// computer, and the program's process on SQLite or its server backend on
// PostgreSQL, with that process's start so that a number the system has
// given again to another process is not taken for the session's.
struct SessionPlace
{
    QString host;
    qint64 process = 0; // 0: not recorded (a session of an earlier release)
    QString started;    // may be empty where the start cannot be read
    // The computer's own unique id (SQLite): two computers may share a host
    // name. Empty on PostgreSQL, whose backend alone tells the session, and
    // in the rows of earlier releases.
    QString machine = {};

    bool isKnown() const { return process != 0; }
    bool operator==(const SessionPlace&) const = default;
};

// The place of this program's session on the open connection.
SessionPlace ThisSessionPlace();

// The computer as column sessionhost keeps it: the host name, then after a
// slash (which no host name holds) the machine id where there is one:
// "COUNTER-2/3d1219c7c4c5404aaa1f6d2a48adfda4". Earlier releases kept the
// host name alone, which reads as a place without a machine id.
QString StoredHost(const SessionPlace& place);
// The place that columns sessionhost, sessionprocess and sessionstart hold.
SessionPlace StoredPlace(const QString& storedHost, qint64 process, const QString& started);

enum class SessionState {
    Running, // the process or backend still runs
    Ended,   // it is gone: the session was left behind by a crash
    // Cannot be told: another computer's process (also one of the same host
    // name), a place without machine id, or no place recorded.
    Unknown
};

// Whether the session's process (SQLite: only on this computer) or server
// backend (PostgreSQL) still runs. Unknown also when the query fails.
SessionState StateOf(const SessionPlace& place);

// A user marked "IN", with where and since when.
struct OpenSession
{
    int userId = 0;
    QString user;
    SessionPlace place;
    QDateTime since; // invalid for a session of an earlier release
    SessionState state = SessionState::Unknown;
};

// Every user marked "IN", by name.
DbResult<QList<OpenSession>> OpenSessions();

// "process 4242" or "server backend 12345"; empty for a place that was not
// recorded.
QString DescribeProgram(const SessionPlace& place);
// The same after the computer: "COUNTER-2 (process 4242)".
QString DescribePlace(const SessionPlace& place);

} // namespace tiravo
