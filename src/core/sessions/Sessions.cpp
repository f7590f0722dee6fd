#include "core/sessions/Sessions.h"

#include "core/db/Common.h"
#include "core/db/Dialect.h"
#include "core/db/ServerFunctions.h"
#include "core/db/Sql.h"
#include "core/sessions/Password.h"

#include <QCoreApplication>

namespace tiravo {

namespace {
// This file's texts, translated under the context Sessions.
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(Sessions)
};
} // namespace

namespace {

const QString StatusIn = QStringLiteral("IN");

// Where this program's session was recorded at its login.
SessionPlace loggedInPlace;

// The stored hash of a new password that fits, or why there is none.
DbResult<QString> hashFor(const QString& password)
{
    if (!PasswordFits(password))
        return DbError::because(PasswordTooLongMessage());
    const QString hash = HashPassword(password.trimmed());
    if (hash.isEmpty())
        return DbError::because(Tr::tr("the password could not be stored"));
    return hash;
}

// The stored form of the password under the user's own settings, which the
// server hands out without the hash; empty when the user is unknown.
DbResult<QString> serverHash(const QString& settingsQuery, const QVariant& user,
                             const QString& password)
{
    DbStatus status;
    const QVariant settings = QueryValue(settingsQuery, {user}, &status);
    if (!status)
        return status.error();
    if (settings.isNull())
        return QString();
    const QString hash = HashWithSettings(settings.toString(), password);
    if (hash.isEmpty())
        return DbError::because(Tr::tr("the password could not be checked"));
    return hash;
}

// On PostgreSQL the server checks the password and opens the session: the
// counter's role may not read the hashes nor write the users' table.
LoginResult logInOnServer(const QString& userName, const QString& password)
{
    LoginResult result;
    auto failed = [&result](const DbError& error) {
        result.check = LoginCheck::Failed;
        result.error = error;
        return result;
    };
    const DbResult<QString> hash =
        serverHash(QStringLiteral("select tiravo_password_settings('?')"), userName, password);
    if (!hash)
        return failed(hash.error());
    if (hash->isEmpty()) {
        result.check = LoginCheck::UnknownUser;
        return result;
    }
    const SessionPlace here = ThisSessionPlace();
    enum { Outcome, UserId, Token, Host, Process, Started, Since };
    const Recordset login =
        OpenRecordset(QStringLiteral("select * from tiravo_login('?','?','?',?,'?')"),
                      {userName, *hash, here.host, here.process, here.started});
    if (!login.ok())
        return failed(login.error());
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
    const DbResult<QString> old =
        serverHash(QStringLiteral("select tiravo_password_settings_of(?)"), userId, oldPassword);
    if (!old)
        return failed(old.error());
    if (old->isEmpty())
        return PasswordChange::OldPasswordWrong;
    const DbResult<QString> hash = hashFor(newPassword);
    if (!hash)
        return failed(hash.error());
    DbStatus status;
    const QVariant changed =
        QueryValue(QStringLiteral("select tiravo_change_password('?',?,'?','?')"),
                   {SessionToken(), userId, *old, *hash}, &status);
    if (!status)
        return failed(status.error());
    return changed.toString() == QLatin1String("CHANGED") ? PasswordChange::Changed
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
    QString password = qEnvironmentVariable("TIRAVO_ADMIN_PASSWORD").trimmed();
    if (!PasswordFits(password)) {
        if (refusal)
            *refusal = QStringLiteral("TIRAVO_ADMIN_PASSWORD: ") + PasswordTooLongMessage();
        return {};
    }
    for (QChar& c : password)
        c = QChar(static_cast<char16_t>(UpperKey(c.unicode())));
    return password;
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
    const Recordset session = OpenRecordset(
        QStringLiteral("select status,sessionhost,sessionprocess,sessionstart,loginat from admin "
                       "where userid=?") +
            SqlDialect().forUpdate(),
        {result.userId});
    if (!session.ok())
        return failed(session.error());
    DbStatus written;
    if (session.value(Status).toString() == StatusIn) {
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
    result.place = {};
    result.since = {};
    return result;
}

QString AlreadyLoggedInMessage(const LoginResult& result)
{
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
    if (!loggedInPlace.isKnown() || here == loggedInPlace)
        return {};
    // Only while the row still names this program's earlier place: another
    // counter may have taken the session over while the old one was gone.
    const DbStatus renewed =
        ThroughServerFunctions()
            ? ExecuteSql(QStringLiteral("select tiravo_renew_place('?','?',?,'?',?,'?')"),
                         {SessionToken(), here.host, here.process, here.started,
                          loggedInPlace.process, loggedInPlace.started})
            : ExecuteSql(QStringLiteral("update admin set sessionhost='?',sessionprocess=?,"
                                        "sessionstart='?' where userid=? and status='IN' and "
                                        "sessionprocess=? and sessionstart='?'"),
                         {StoredHost(here), here.process, here.started, userId,
                          loggedInPlace.process, loggedInPlace.started});
    if (renewed)
        loggedInPlace = here;
    return renewed;
}

DbStatus LogOut(int userId)
{
    if (ThroughServerFunctions()) {
        const DbStatus out =
            ExecuteSql(QStringLiteral("select tiravo_logout('?',?)"), {SessionToken(), userId});
        if (out)
            SetSessionToken({});
        return out;
    }
    return ExecuteSql(QStringLiteral("update admin set status='OUT',sessionhost=null,"
                                     "sessionprocess=null,sessionstart=null,loginat=null where "
                                     "userid=?"),
                      {userId});
}

DbStatus TerminateSession(std::optional<int> userId)
{
    if (ThroughServerFunctions())
        return ExecuteSql(QStringLiteral("select tiravo_terminate_session('?',?)"),
                          {SessionToken(), userId ? QVariant(*userId) : QVariant()});
    if (userId)
        return LogOut(*userId);
    return ExecuteSql(QStringLiteral("update admin set status='OUT',sessionhost=null,"
                                     "sessionprocess=null,sessionstart=null,loginat=null"));
}

bool CheckAdminPassword(const QString& password, DbStatus* status)
{
    if (SqlDialect().isPostgres()) {
        const DbResult<QString> hash = serverHash(
            QStringLiteral("select tiravo_password_settings('?')"), AdminUser, password.trimmed());
        DbStatus read = hash ? DbStatus() : DbStatus(hash.error());
        bool same = false;
        if (hash && !hash->isEmpty())
            same = QueryValue(QStringLiteral("select tiravo_check_admin_password('?')"), {*hash},
                              &read)
                       .toBool();
        if (status)
            *status = read;
        return read && same;
    }
    const Recordset admin = OpenRecordset(
        QStringLiteral("select pwd from admin where \"user\"='ADMIN' order by userid"));
    if (status)
        *status = admin.ok() ? DbStatus() : DbStatus(admin.error());
    return admin.ok() && !admin.isEmpty() &&
           VerifyPassword(admin.value(0).toString(), password.trimmed());
}

DbResult<QList<UserRow>> ListUsers()
{
    enum { UserId, Name };
    const Recordset rs =
        OpenRecordset(QStringLiteral("select userid,\"user\" from admin order by userid"));
    if (!rs.ok())
        return rs.error();
    QList<UserRow> users;
    users.reserve(rs.RecordCount());
    for (int row = 0; row < rs.RecordCount(); ++row)
        users.append({rs.rowValue(row, UserId).toInt(), rs.rowValue(row, Name).toString()});
    return users;
}

bool UserNameTaken(const QStringList& names, const QString& name)
{
    for (const QString& listed : names) {
        if (!listed.startsWith(name, Qt::CaseInsensitive))
            continue;
        if (listed.size() == name.size() || !listed.at(name.size()).isLetterOrNumber())
            return true;
    }
    return false;
}

DbResult<int> AddUser(const QString& name, const QString& password)
{
    const DbResult<QString> hash = hashFor(password);
    if (!hash)
        return hash.error();
    return RetryOnDuplicateId([&]() -> DbResult<int> {
        if (ThroughServerFunctions()) {
            DbStatus status;
            const QVariant id = QueryValue(QStringLiteral("select tiravo_add_user('?','?','?')"),
                                           {SessionToken(), name.trimmed(), *hash}, &status);
            if (!status)
                return status.error();
            return id.toInt();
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
        return int(*id);
    });
}

DbStatus UpdateUser(int userId, const QString& name, const QString& password)
{
    const DbResult<QString> hash = hashFor(password);
    if (!hash)
        return hash.error();
    if (ThroughServerFunctions())
        return ExecuteSql(QStringLiteral("select tiravo_update_user('?',?,'?','?')"),
                          {SessionToken(), userId, name.trimmed(), *hash});
    return ExecuteSql(QStringLiteral("update admin set \"user\"='?',pwd='?' where userid=?"),
                      {name.trimmed(), *hash, userId});
}

PasswordChangeResult ChangePassword(int userId, const QString& oldPassword,
                                    const QString& newPassword)
{
    if (ThroughServerFunctions())
        return changePasswordOnServer(userId, oldPassword, newPassword);
    DbStatus status;
    const QVariant stored =
        QueryValue(QStringLiteral("select pwd from admin where userid=?"), {userId}, &status);
    if (!status)
        return {PasswordChange::Failed, status.error()};
    // PostgreSQL keeps the server's verifier of the hash: the server compares.
    bool same = false;
    if (SqlDialect().isPostgres()) {
        const QString hash = HashWithSettings(HashSettings(stored.toString()), oldPassword);
        same = !hash.isEmpty() && QueryValue(QStringLiteral("select tiravo_same_hash('?','?')"),
                                             {hash, stored.toString()}, &status)
                                      .toBool();
        if (!status)
            return {PasswordChange::Failed, status.error()};
    } else {
        same = VerifyPassword(stored.toString(), oldPassword);
    }
    if (!same)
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
