/*
 * Handles login, logout, session takeover, the administrator's password check and user accounts,
 * each over one of two paths: server functions on PostgreSQL, where a challenge and proof stand in
 * for the password, or plain SQL on table admin otherwise. A successful login stores this
 * program's SessionPlace in loggedInPlace, which RenewSessionPlace compares against later. The
 * server login also stores the session token, which every later server call passes back, so LogIn
 * must come before those calls. LogIn chooses its path by dialect, while the other calls ask
 * ThroughServerFunctions.
 */
#include "core/sessions/Sessions.h"

#include "core/db/Dialect.h"
#include "core/db/ServerFunctions.h"
#include "core/db/Sql.h"
#include "core/passwords/Password.h"
#include "core/program/Dates.h"
#include "core/program/Typing.h"

#include <QCoreApplication>

namespace tiravo {

namespace {
// This file's texts, translated under the context Sessions.
struct Tr
{
    // Gives Tr a static tr() whose translation context is Sessions, so these texts are looked up
    // apart from other files' texts.
    Q_DECLARE_TR_FUNCTIONS(Sessions)
};
} // namespace

namespace {

// Compared with the status column read under the write lock in LogIn; the SQL texts spell 'IN' and
// 'OUT' directly.
const QString StatusIn = QStringLiteral("IN");

// Where this program's session was recorded at its login.
SessionPlace loggedInPlace;

// The stored hash of a new password that fits, or why there is none.
DbResult<QString> hashFor(const QString& password)
{
    // Checks and hashes the trimmed text, so "  ABC  " is stored as the hash of "ABC", matching
    // what PasswordFits measured.
    if (!PasswordFits(password))
        return DbError::because(PasswordTooLongMessage());
    const QString hash = HashPassword(password.trimmed());
    if (hash.isEmpty())
        return DbError::because(Tr::tr("the password could not be stored"));
    return hash;
}

// A challenge of the server for a user, by name or (name empty) by id: the
// user's id, the settings and salt of the stored password, and a nonce for
// this connection. userId 0 when the user is unknown.
struct Challenge
{
    int userId = 0;
    QString settings;
    QByteArray nonce;
};

// With a name the id goes to the server as null, and with an empty name the name goes as null, so
// exactly one of the two picks the user. An empty result gives a default Challenge whose userId 0
// callers read as an unknown user.
DbResult<Challenge> challengeFor(const QString& name, int userId)
{
    const Recordset rs = CallServer(QStringLiteral("select * from tiravo_challenge($1, $2)"),
                                    {name.isEmpty() ? QVariant() : QVariant(name),
                                     name.isEmpty() ? QVariant(userId) : QVariant()});
    if (!rs.ok())
        return rs.error();
    if (rs.isEmpty())
        return Challenge{};
    return Challenge{rs.value(0).toInt(), rs.value(1).toString(), rs.value(2).toByteArray()};
}

// The proof that answers a challenge with the typed password; empty when the
// password cannot be hashed under the stored settings.
DbResult<QByteArray> proofFor(const Challenge& challenge, const QString& password)
{
    // Hashes the typed password under the stored settings and salt, so a matching password yields
    // the stored hash. The proof is computed from the key derived from that hash and the
    // challenge's nonce, so the password itself is never sent.
    const QString hash = HashWithSettings(challenge.settings, password);
    const QByteArray key = PasswordKey(hash);
    if (key.isEmpty())
        return DbError::because(Tr::tr("the password could not be checked"));
    return ServerProof(key, challenge.nonce);
}

// What the server keeps of a new password.
DbResult<QString> verifierFor(const QString& password)
{
    const DbResult<QString> hash = hashFor(password);
    if (!hash)
        return hash.error();
    return PasswordVerifier(*hash);
}

// Whether a stored password is the typed one: PostgreSQL keeps the server's
// verifier of the hash, SQLite the hash.
bool storedMatches(const QString& stored, const QString& password)
{
    // Here stored is a verifier: its settings are read back, the typed password is hashed under
    // them, and the verifier of that hash is compared. An empty verifier means hashing failed and
    // is never a match.
    if (SqlDialect().isPostgres()) {
        const QString verifier = PasswordVerifier(HashWithSettings(HashSettings(stored), password));
        return !verifier.isEmpty() && verifier == stored;
    }
    return VerifyPassword(stored, password);
}

// A default DbStatus is success; otherwise the recordset's error is carried over.
DbStatus statusOf(const Recordset& rs)
{
    return rs.ok() ? DbStatus() : DbStatus(rs.error());
}

// On PostgreSQL the server checks the password and opens the session: the
// counter's role may not read the hashes nor write the users' table, and the
// password itself never leaves the counter.
LoginResult logInOnServer(const QString& userName, const QString& password)
{
    LoginResult result;
    auto failed = [&result](const DbError& error) {
        result.check = LoginCheck::Failed;
        result.error = error;
        return result;
    };
    // Asks for the challenge by name. Id 0 is the unknown-user case, answered before any proof is
    // computed.
    const DbResult<Challenge> challenge = challengeFor(userName, 0);
    if (!challenge)
        return failed(challenge.error());
    if (challenge->userId == 0) {
        result.check = LoginCheck::UnknownUser;
        return result;
    }
    const DbResult<QByteArray> proof = proofFor(*challenge, password);
    if (!proof)
        return failed(proof.error());
    const SessionPlace here = ThisSessionPlace();
    // Column positions in the row tiravo_login returns.
    enum { Outcome, UserId, Token, Host, Process, Started, Since };
    const Recordset login =
        CallServer(QStringLiteral("select * from tiravo_login($1, $2, $3, $4, $5, $6)"),
                   {userName, challenge->nonce, *proof, here.host, here.process, here.started});
    if (!login.ok())
        return failed(login.error());
    // UNKNOWN, WRONG and IN are refusals. Any other outcome is a login, and RELEASED also means an
    // ended session was taken over. The other session's place is built without a machine id.
    const QString outcome = login.value(Outcome).toString();
    result.userId = login.value(UserId).toInt();
    if (outcome == QLatin1String("UNKNOWN")) {
        result.check = LoginCheck::UnknownUser;
    } else if (outcome == QLatin1String("WRONG")) {
        result.check = LoginCheck::WrongPassword;
    } else if (outcome == QLatin1String("IN")) {
        result.check = LoginCheck::AlreadyLoggedIn;
        result.place = {login.value(Host).toString(), login.value(Process).toLongLong(),
                        login.value(Started).toString()};
        result.since = Dialect::readTimestamp(login.value(Since));
    } else {
        // The token is kept for the later server calls: renew, logout, terminate, admin check and
        // user changes.
        SetSessionToken(login.value(Token).toString());
        loggedInPlace = here;
        result.check = LoginCheck::LoggedIn;
        result.releasedEnded = outcome == QLatin1String("RELEASED");
    }
    return result;
}

PasswordChangeResult changePasswordOnServer(int userId, const QString& oldPassword,
                                            const QString& newPassword)
{
    auto failed = [](const DbError& error) {
        return PasswordChangeResult{PasswordChange::Failed, error};
    };
    // The verifier is built first, so a new password that does not fit fails before any server
    // call.
    const DbResult<QString> verifier = verifierFor(newPassword);
    if (!verifier)
        return failed(verifier.error());
    const DbResult<Challenge> challenge = challengeFor({}, userId);
    if (!challenge)
        return failed(challenge.error());
    // An id the server does not know is reported as a wrong old password, not as a failure.
    if (challenge->userId == 0)
        return PasswordChange::OldPasswordWrong;
    const DbResult<QByteArray> proof = proofFor(*challenge, oldPassword);
    if (!proof)
        return failed(proof.error());
    const Recordset changed =
        CallServer(QStringLiteral("select tiravo_change_password($1, $2, $3, $4, $5)"),
                   {SessionToken(), userId, challenge->nonce, *proof, *verifier});
    if (!changed.ok())
        return failed(changed.error());
    // Only the exact reply CHANGED counts. Any other value reads as a wrong old password.
    return changed.value(0).toString() == QLatin1String("CHANGED")
               ? PasswordChange::Changed
               : PasswordChange::OldPasswordWrong;
}

} // namespace

bool PasswordFits(const QString& password)
{
    return password.trimmed().size() <= MaxPasswordLength;
}

QString PasswordTooLongMessage()
{
    return Tr::tr("The password cannot be longer than %1 characters!").arg(MaxPasswordLength);
}

QString AdminPasswordFromSetting(QString* refusal)
{
    // An unset variable gives an empty text, which fits and stays empty after upper-casing, so
    // refusal is written only for a password that is too long.
    QString password = qEnvironmentVariable("TIRAVO_ADMIN_PASSWORD").trimmed();
    if (!PasswordFits(password)) {
        if (refusal)
            *refusal = QStringLiteral("TIRAVO_ADMIN_PASSWORD: ") + PasswordTooLongMessage();
        return {};
    }
    return UpperCased(password);
}

LoginResult LogIn(const QString& userName, const QString& password)
{
    LoginResult result;
    auto failed = [&result](const DbError& error) {
        result.check = LoginCheck::Failed;
        result.error = error;
        return result;
    };
    if (SqlDialect().isPostgres())
        return logInOnServer(userName, password);
    // Ordering by userid makes a name held by several rows resolve to the lowest id.
    const Recordset user =
        OpenRecordset(QStringLiteral("select userid,\"user\",pwd,status from admin where "
                                     "\"user\"='?' order by userid"),
                      {userName});
    if (!user.ok())
        return failed(user.error());
    if (user.isEmpty()) {
        result.check = LoginCheck::UnknownUser;
        return result;
    }
    result.userId = user.value(QStringLiteral("userid")).toInt();
    // The password is checked before the transaction opens, so a wrong password takes no lock.
    if (!VerifyPassword(user.value(QStringLiteral("pwd")).toString(), password)) {
        result.check = LoginCheck::WrongPassword;
        return result;
    }

    const SessionPlace here = ThisSessionPlace();
    Transaction transaction;
    if (!transaction.ok())
        return failed(transaction.error());
    // Read again under the write lock: another counter may have logged the
    // user in since the first read.
    enum { Status, Host, Process, Started, Since };
    // The dialect's row-lock clause is appended to this read, so the status check and the write
    // below happen under one lock.
    const Recordset session = OpenRecordset(
        QStringLiteral("select status,sessionhost,sessionprocess,sessionstart,loginat from admin "
                       "where userid=?") +
            SqlDialect().forUpdate(),
        {result.userId});
    if (!session.ok())
        return failed(session.error());
    DbStatus written;
    // A default DbStatus counts as success, so written lets the IN write below run unless the
    // ADMIN reset fails.
    if (session.value(Status).toString() == StatusIn) {
        // ADMIN is never refused. Its row is set OUT and then IN again below with this place.
        if (userName != AdminUser) {
            result.place =
                StoredPlace(session.value(Host).toString(), session.value(Process).toLongLong(),
                            session.value(Started).toString());
            result.since = Dialect::readTimestamp(session.value(Since));
            // Only a session whose program is known to have ended is taken
            // over; one that cannot be looked at may still be selling.
            if (StateOf(result.place) != SessionState::Ended) {
                result.check = LoginCheck::AlreadyLoggedIn;
                return result;
            }
            result.releasedEnded = true;
        } else {
            written =
                ExecuteSql(QStringLiteral("update admin set status='OUT' where \"user\"='ADMIN'"));
        }
    }
    // Each step runs only if the one before it succeeded. The commit comes after both writes, and
    // any failure returns before commit.
    if (written)
        written =
            ExecuteSql(QStringLiteral("update admin set status='IN',sessionhost='?',"
                                      "sessionprocess=?,sessionstart='?',loginat=? where "
                                      "userid=?"),
                       {StoredHost(here), here.process, here.started,
                        Dialect::timestampValue(QDateTime::currentDateTime()), result.userId});
    if (written)
        written = transaction.commit();
    if (!written)
        return failed(written.error());
    loggedInPlace = here;
    result.check = LoginCheck::LoggedIn;
    // Clears the place and since that the released-session path filled in, as they only describe
    // AlreadyLoggedIn.
    result.place = {};
    result.since = {};
    return result;
}

QString AlreadyLoggedInMessage(const LoginResult& result)
{
    // For example: "User has already logged in!", a blank line, "The session is open on COUNTER-2
    // (process 4242) since <date> 14:05.", then the ADMIN line. The place sentence is left out
    // when the place is unknown.
    QString text = Tr::tr("User has already logged in!");
    const QString where = DescribePlace(result.place);
    if (!where.isEmpty()) {
        text += Tr::tr("\n\nThe session is open on %1").arg(where);
        if (result.since.isValid())
            text += Tr::tr(" since %1 %2")
                        .arg(FormatDate(result.since.date()),
                             result.since.time().toString(QStringLiteral("HH:mm")));
        text += QLatin1Char('.');
    }
    return text + Tr::tr("\nADMIN can end it under Admin > Terminate Session.");
}

DbStatus RenewSessionPlace(int userId)
{
    const SessionPlace here = ThisSessionPlace();
    // Nothing to do before a login here, since process 0 means unknown, or when a reconnect kept
    // the same place.
    if (!loggedInPlace.isKnown() || here == loggedInPlace)
        return {};
    // Only while the row still names this program's earlier place: another
    // counter may have taken the session over while the old one was gone.
    const DbStatus renewed =
        ThroughServerFunctions()
            ? statusOf(
                  CallServer(QStringLiteral("select tiravo_renew_place($1, $2, $3, $4, $5, $6)"),
                             {SessionToken(), here.host, here.process, here.started,
                              loggedInPlace.process, loggedInPlace.started}))
            : ExecuteSql(QStringLiteral("update admin set sessionhost='?',sessionprocess=?,"
                                        "sessionstart='?' where userid=? and status='IN' and "
                                        "sessionprocess=? and sessionstart='?'"),
                         {StoredHost(here), here.process, here.started, userId,
                          loggedInPlace.process, loggedInPlace.started});
    // loggedInPlace moves to the new place only when the write succeeded, so a later call still
    // matches against the old one.
    if (renewed)
        loggedInPlace = here;
    return renewed;
}

DbStatus LogOut(int userId)
{
    // The token is cleared only after the server confirms, so a failed logout can be retried with
    // it.
    if (ThroughServerFunctions()) {
        const DbStatus out = statusOf(
            CallServer(QStringLiteral("select tiravo_logout($1, $2)"), {SessionToken(), userId}));
        if (out)
            SetSessionToken({});
        return out;
    }
    // Also clears the place columns and loginat, so a later login finds no place to test.
    return ExecuteSql(QStringLiteral("update admin set status='OUT',sessionhost=null,"
                                     "sessionprocess=null,sessionstart=null,loginat=null where "
                                     "userid=?"),
                      {userId});
}

DbStatus TerminateSession(std::optional<int> userId)
{
    // An empty userId goes to the server as null, meaning every user.
    if (ThroughServerFunctions())
        return statusOf(CallServer(QStringLiteral("select tiravo_terminate_session($1, $2)"),
                                   {SessionToken(), userId ? QVariant(*userId) : QVariant()}));
    // On SQLite, ending one session is the same write as that user's logout.
    if (userId)
        return LogOut(*userId);
    return ExecuteSql(QStringLiteral("update admin set status='OUT',sessionhost=null,"
                                     "sessionprocess=null,sessionstart=null,loginat=null"));
}

bool CheckAdminPassword(const QString& password, DbStatus* status)
{
    if (ThroughServerFunctions()) {
        // Asked by a logged-in user, with a proof: the server counts and
        // enters the refusals.
        DbStatus read;
        bool same = false;
        // If there is no ADMIN (id 0), read stays success and same stays false, so the result is
        // false with a successful status.
        const DbResult<Challenge> challenge = challengeFor(AdminUser, 0);
        if (!challenge) {
            read = challenge.error();
        } else if (challenge->userId != 0) {
            // Trimmed here to match the trimmed password that was hashed when it was set.
            const DbResult<QByteArray> proof = proofFor(*challenge, password.trimmed());
            if (!proof) {
                read = proof.error();
            } else {
                const Recordset checked =
                    CallServer(QStringLiteral("select tiravo_check_admin_password($1, $2, $3)"),
                               {SessionToken(), challenge->nonce, *proof});
                read = statusOf(checked);
                same = checked.ok() && checked.value(0).toBool();
            }
        }
        if (status)
            *status = read;
        return read && same;
    }
    // Takes the lowest-id ADMIN row. With no such row the result is false while status reports
    // success.
    const Recordset admin = OpenRecordset(
        QStringLiteral("select pwd from admin where \"user\"='ADMIN' order by userid"));
    if (status)
        *status = admin.ok() ? DbStatus() : DbStatus(admin.error());
    return admin.ok() && !admin.isEmpty() &&
           storedMatches(admin.value(0).toString(), password.trimmed());
}

DbResult<QList<UserRow>> ListUsers()
{
    enum { UserId, Name };
    const Recordset rs =
        OpenRecordset(QStringLiteral("select userid,\"user\" from admin order by userid"));
    if (!rs.ok())
        return rs.error();
    QList<UserRow> users;
    // Sized ahead, since each row becomes exactly one entry.
    users.reserve(rs.RecordCount());
    for (int row = 0; row < rs.RecordCount(); ++row)
        users.append({rs.rowValue(row, UserId).toInt(), rs.rowValue(row, Name).toString()});
    return users;
}

bool UserNameTaken(const QStringList& names, const QString& name)
{
    for (const QString& listed : names) {
        // Compares without regard to case, so "john smith" takes JOHN.
        if (!listed.startsWith(name, Qt::CaseInsensitive))
            continue;
        // The name is taken only if the listed name ends right after the prefix or the next
        // character is not a letter or digit. JOHN SMITH has a space after JOHN, so it matches;
        // JOHNNY has N there and does not.
        if (listed.size() == name.size() || !listed.at(name.size()).isLetterOrNumber())
            return true;
    }
    return false;
}

DbResult<int> AddUser(const QString& name, const QString& password)
{
    // A password that does not fit is refused before any database work.
    const DbResult<QString> hash = hashFor(password);
    if (!hash)
        return hash.error();
    // Each run of the lambda opens its own transaction and reads a fresh id with NextId, so no id
    // from an earlier run is reused.
    return RetryOnDuplicateId([&]() -> DbResult<int> {
        if (ThroughServerFunctions()) {
            const Recordset id =
                CallServer(QStringLiteral("select tiravo_add_user($1, $2, $3)"),
                           {SessionToken(), name.trimmed(), PasswordVerifier(*hash)});
            if (!id.ok())
                return id.error();
            return id.value(0).toInt();
        }
        Transaction transaction;
        if (!transaction.ok())
            return transaction.error();
        const DbResult<qint64> id = NextId(QStringLiteral("admin"), QStringLiteral("userid"));
        if (!id)
            return id.error();
        DbStatus status = ExecuteSql(QStringLiteral("insert into admin (userid,\"user\",pwd,"
                                                    "status) values (?,'?','?','OUT')"),
                                     {*id, name.trimmed(), *hash});
        if (status)
            status = transaction.commit();
        if (!status)
            return status.error();
        // The id is read as qint64 and narrowed to int for the result.
        return int(*id);
    });
}

DbStatus UpdateUser(int userId, const QString& name, const QString& password)
{
    // The password is checked and hashed first, so a password that does not fit changes neither
    // the name nor the password.
    const DbResult<QString> hash = hashFor(password);
    if (!hash)
        return hash.error();
    if (ThroughServerFunctions())
        return statusOf(
            CallServer(QStringLiteral("select tiravo_update_user($1, $2, $3, $4)"),
                       {SessionToken(), userId, name.trimmed(), PasswordVerifier(*hash)}));
    return ExecuteSql(QStringLiteral("update admin set \"user\"='?',pwd='?' where userid=?"),
                      {name.trimmed(), *hash, userId});
}

PasswordChangeResult ChangePassword(int userId, const QString& oldPassword,
                                    const QString& newPassword)
{
    if (ThroughServerFunctions())
        return changePasswordOnServer(userId, oldPassword, newPassword);
    DbStatus status;
    // The old password is compared with the stored one before the new one is hashed, so on SQLite
    // a wrong old password is reported even when the new one does not fit, the reverse of the
    // server path.
    const QVariant stored =
        QueryValue(QStringLiteral("select pwd from admin where userid=?"), {userId}, &status);
    if (!status)
        return {PasswordChange::Failed, status.error()};
    if (!storedMatches(stored.toString(), oldPassword))
        return PasswordChange::OldPasswordWrong;
    const DbResult<QString> hash = hashFor(newPassword);
    if (!hash)
        return {PasswordChange::Failed, hash.error()};
    status = ExecuteSql(QStringLiteral("update admin set pwd='?' where userid=?"), {*hash, userId});
    if (!status)
        return {PasswordChange::Failed, status.error()};
    return PasswordChange::Changed;
}

} // namespace tiravo
