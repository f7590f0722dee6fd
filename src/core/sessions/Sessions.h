#pragma once

#include "core/db/Sql.h"
#include "core/sessions/Session.h"
#include "core/sessions/SessionPlace.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tiravo {

// The longest password, without leading and trailing blanks: every box that
// asks for a password takes this many characters, so a password that is set
// can always be typed.
inline constexpr int MaxPasswordLength = 10;
// Whether the password, without leading and trailing blanks, fits.
bool PasswordFits(const QString& password);
// The refusal of a password that does not fit.
QString PasswordTooLongMessage();

// The administrator's first password from the setting TIRAVO_ADMIN_PASSWORD
// (for unattended installs): without leading and trailing blanks and in upper
// case, as the login types it. Empty when the setting is not made, and when
// the password does not fit: *refusal then says why.
QString AdminPasswordFromSetting(QString* refusal);

// --- Login and session status (admin.status "IN" / "OUT") ---

enum class LoginCheck {
    LoggedIn,
    UnknownUser,     // no user of that name (exact, case included)
    WrongPassword,   // the password does not match the stored hash
    AlreadyLoggedIn, // the user is "IN" at another counter (never for ADMIN)
    Failed           // a query or status write failed (error says why)
};

struct LoginResult
{
    LoginCheck check = LoginCheck::Failed;
    int userId = 0; // admin.userid of the user, once the name is known
    DbError error;  // Failed
    // AlreadyLoggedIn: where and since when the other session runs.
    SessionPlace place;
    QDateTime since;
    // LoggedIn: the user's earlier session was left by a counter that has
    // ended (a crash, a power cut) and was released.
    bool releasedEnded = false;
};

// Checks the name, then the password, then the session state, and marks the
// user "IN" with the place of this program's session. ADMIN logs in even
// while "IN"; another user's session whose process or server backend has
// ended is released first. The status is read and written in one
// transaction, so two counters cannot both log one user in; the user is
// logged in only when every write succeeded.
LoginResult LogIn(const QString& userName, const QString& password);

// The refusal of an AlreadyLoggedIn result: "User has already logged in!",
// where the session runs and how ADMIN ends it.
QString AlreadyLoggedInMessage(const LoginResult& result);

// Records the place of this program's session again for the user logged in
// here, after the connection to the server was opened anew (a new backend);
// nothing when another counter has taken the session over meanwhile.
DbStatus RenewSessionPlace(int userId);

// Marks the user "OUT" (log off, exit).
DbStatus LogOut(int userId);

// Marks one user "OUT", or every user when userId is empty.
DbStatus TerminateSession(std::optional<int> userId);

// True when the password, without leading and trailing blanks, is ADMIN's.
// False also when there is no user ADMIN; *status tells a failed query apart.
bool CheckAdminPassword(const QString& password, DbStatus* status = nullptr);

// --- User accounts ---

struct UserRow
{
    int userId = 0;
    QString name;
};

// Every user, in the order of their ids.
DbResult<QList<UserRow>> ListUsers();

// True when a listed name is the name itself or begins with it followed by a
// word break, without regard to case: JOHN is taken by JOHN and by JOHN SMITH,
// not by JOHNNY.
bool UserNameTaken(const QStringList& names, const QString& name);

// Adds a user, logged out, with name and password stripped of leading and
// trailing blanks and the password kept as a hash. The new id (largest + 1),
// or why nothing was stored (a password that does not fit, for one).
DbResult<int> AddUser(const QString& name, const QString& password);

// Renames a user and sets a new password, both stripped of leading and
// trailing blanks. No duplicate test: that is left to the caller. Fails when
// the password does not fit.
DbStatus UpdateUser(int userId, const QString& name, const QString& password);

enum class PasswordChange { Changed, OldPasswordWrong, Failed };
using PasswordChangeResult = DbOutcome<PasswordChange>;

// Sets the new password (stripped of leading and trailing blanks) when the old
// one matches the stored one exactly, blanks and case included. Failed when
// the new one does not fit.
PasswordChangeResult ChangePassword(int userId, const QString& oldPassword,
                                    const QString& newPassword);

} // namespace tiravo
