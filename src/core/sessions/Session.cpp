/*
 * Keeps the program's one Session in a file-level variable and counts how often it is set; the
 * token it holds decides whether writes go through the server's functions. The first non-empty
 * token ties the session to the ConnectionKeeper: a closed connection clears the token, and a
 * reopened one gets it rebound.
 */
#include "core/sessions/Session.h"

#include "core/db/ConnectionKeeper.h"
#include "core/db/Dialect.h"
#include "core/db/ServerFunctions.h"

#include <QCryptographicHash>

namespace tiravo {

namespace {

Session current;
int sessionsBegun = 0;

QByteArray sha256(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

// A token lives on the server's connection: it goes when the program closes
// the connection, and is proved again on a lost one that has been opened
// again, before the keeper tells that the connection is back.
void followConnection()
{
    // Connected once, on the first call; later calls only read the static flag, so the signals
    // never get two handlers.
    static const bool following = [] {
        ConnectionKeeper& keeper = ConnectionKeeper::instance();
        QObject::connect(&keeper, &ConnectionKeeper::closed, [] { current.token.clear(); });
        QObject::connect(&keeper, &ConnectionKeeper::reopened, [] { RebindSessionToken(); });
        return true;
    }();
    Q_UNUSED(following)
}

} // namespace

bool Session::isAdmin() const
{
    return user == AdminUser;
}

const Session& CurrentSession()
{
    return current;
}

void SetCurrentSession(const Session& session)
{
    current = session;
    // Every call counts, including the empty session set at log-off.
    ++sessionsBegun;
    if (!current.token.isEmpty())
        followConnection();
}

int SessionNumber()
{
    return sessionsBegun;
}

QString SessionToken()
{
    return current.token;
}

void SetSessionToken(const QString& token)
{
    current.token = token;
    if (!current.token.isEmpty())
        followConnection();
}

bool ThroughServerFunctions()
{
    return !current.token.isEmpty() && SqlDialect().isPostgres();
}

DbStatus RebindSessionToken()
{
    if (!ThroughServerFunctions())
        return {};
    const Recordset challenge = CallServer(QStringLiteral("select tiravo_token_challenge()"));
    if (!challenge.ok())
        return challenge.error();
    const QByteArray nonce = challenge.value(0).toByteArray();
    // The call sends sha256(sha256(token)) and ServerProof of the single hash with the server's
    // nonce, not the token itself.
    const QByteArray key = sha256(current.token.toUtf8());
    const Recordset bound = CallServer(QStringLiteral("select tiravo_rebind($1, $2, $3)"),
                                       {sha256(key), nonce, ServerProof(key, nonce)});
    if (!bound.ok())
        return bound.error();
    // Any reply other than BOUND is reported as SQLSTATE 28000, invalid authorization.
    if (bound.value(0).toString() != QLatin1String("BOUND"))
        return DbError{QStringLiteral("the session has ended: log in again"),
                       QStringLiteral("28000")};
    return {};
}

DbStatus BeginAdminWrites()
{
    if (!ThroughServerFunctions())
        return {};
    const Recordset called =
        CallServer(QStringLiteral("select tiravo_admin_writes($1)"), {current.token});
    return called.ok() ? DbStatus() : DbStatus(called.error());
}

} // namespace tiravo
