#include "core/sessions/SessionPlace.h"

#include "core/db/Dialect.h"
#include "core/db/Sql.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

namespace tiravo {

namespace {
// This file's texts, translated under the context SessionPlace.
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(SessionPlace)
};
} // namespace

namespace {

// When the process started, in the system's own count since boot (Linux);
// empty where that cannot be read.
QString processStart(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The name in parentheses may hold blanks and parentheses itself.
    const qsizetype end = text.lastIndexOf(')');
    if (end < 0)
        return {};
    const QList<QByteArray> fields = text.mid(end + 2).split(' ');
    // The 22nd field of the line, counted after pid and name.
    constexpr int StartTime = 22 - 3;
    return fields.size() > StartTime ? QString::fromLatin1(fields.at(StartTime)) : QString();
}

enum class Process { Runs, Gone, Unknown };

Process processState(qint64 pid)
{
#ifdef Q_OS_UNIX
    if (pid <= 0)
        return Process::Unknown;
    if (::kill(pid_t(pid), 0) == 0 || errno == EPERM)
        return Process::Runs;
    return errno == ESRCH ? Process::Gone : Process::Unknown;
#else
    Q_UNUSED(pid);
    return Process::Unknown;
#endif
}

// This computer's unique id (/etc/machine-id on Linux); empty where the
// system has none.
QString thisMachine()
{
    return QString::fromLatin1(QSysInfo::machineUniqueId());
}

} // namespace

SessionPlace ThisSessionPlace()
{
    SessionPlace place;
    place.host = QSysInfo::machineHostName();
    if (!SqlDialect().isPostgres()) {
        place.process = QCoreApplication::applicationPid();
        place.started = processStart(place.process);
        place.machine = thisMachine();
        return place;
    }
    // As text: the server's microseconds survive the comparison.
    const Recordset own =
        OpenRecordset(QStringLiteral("select pid,backend_start::text from pg_stat_activity "
                                     "where pid=pg_backend_pid()"));
    if (own.ok() && !own.isEmpty()) {
        place.process = own.value(0).toLongLong();
        place.started = own.value(1).toString();
    }
    return place;
}

QString StoredHost(const SessionPlace& place)
{
    if (place.machine.isEmpty())
        return place.host;
    return place.host + QLatin1Char('/') + place.machine;
}

SessionPlace StoredPlace(const QString& storedHost, qint64 process, const QString& started)
{
    SessionPlace place{storedHost, process, started, {}};
    const qsizetype slash = storedHost.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        place.host = storedHost.left(slash);
        place.machine = storedHost.mid(slash + 1);
    }
    return place;
}

SessionState StateOf(const SessionPlace& place)
{
    if (!place.isKnown())
        return SessionState::Unknown;
    if (SqlDialect().isPostgres()) {
        // Another role's backend shows no start without the right to read
        // its statistics: then it cannot be told.
        const Recordset backend = OpenRecordset(
            QStringLiteral("select backend_start::text from pg_stat_activity where pid=?"),
            {place.process});
        if (!backend.ok())
            return SessionState::Unknown;
        if (backend.isEmpty())
            return SessionState::Ended;
        if (backend.value(0).isNull() || place.started.isEmpty())
            return SessionState::Unknown;
        return backend.value(0).toString() == place.started ? SessionState::Running
                                                            : SessionState::Ended;
    }
    // A process of another computer cannot be looked at from here, also not
    // one of a computer of the same name: only a place that names this very
    // machine is. An earlier release's place, without the machine, may be
    // either.
    const QString machine = thisMachine();
    if (place.host != QSysInfo::machineHostName() || machine.isEmpty() || place.machine != machine)
        return SessionState::Unknown;
    switch (processState(place.process)) {
    case Process::Gone:
        return SessionState::Ended;
    case Process::Unknown:
        return SessionState::Unknown;
    case Process::Runs:
        break;
    }
    // The number may now belong to a process that started later.
    const QString started = processStart(place.process);
    if (!place.started.isEmpty() && !started.isEmpty() && started != place.started)
        return SessionState::Ended;
    return SessionState::Running;
}

DbResult<QList<OpenSession>> OpenSessions()
{
    enum { UserId, User, Host, Process, Started, Since };
    const Recordset rs = OpenRecordset(
        QStringLiteral("select userid,\"user\",sessionhost,sessionprocess,sessionstart,loginat "
                       "from admin where status='IN' order by \"user\",userid"));
    if (!rs.ok())
        return rs.error();
    QList<OpenSession> sessions;
    for (int row = 0; row < rs.RecordCount(); ++row) {
        OpenSession s;
        s.userId = rs.rowValue(row, UserId).toInt();
        s.user = rs.rowValue(row, User).toString();
        s.place =
            StoredPlace(rs.rowValue(row, Host).toString(), rs.rowValue(row, Process).toLongLong(),
                        rs.rowValue(row, Started).toString());
        s.since = Dialect::readTimestamp(rs.rowValue(row, Since));
        s.state = StateOf(s.place);
        sessions.append(s);
    }
    return sessions;
}

QString DescribeProgram(const SessionPlace& place)
{
    if (!place.isKnown())
        return {};
    return (SqlDialect().isPostgres() ? Tr::tr("server backend %1") : Tr::tr("process %1"))
        .arg(place.process);
}

QString DescribePlace(const SessionPlace& place)
{
    const QString program = DescribeProgram(place);
    if (program.isEmpty() || place.host.isEmpty())
        return program;
    return place.host + QStringLiteral(" (") + program + QLatin1Char(')');
}

} // namespace tiravo
