#pragma once

#include "core/db/Sql.h"

#include <QString>
#include <QStringList>

namespace tiravo {

// On PostgreSQL the counters' role writes nothing itself: every change that a
// counter makes goes through a function that the owner of the tables defines
// (SECURITY DEFINER, fixed search path), which takes the session token of the
// user logged in at that counter and acts as that user. Each change that
// matters leaves an entry in table audittrail, which no counter may touch.

// The token table, the audit table and its triggers, the functions, and the
// rights: the roles that use the tables lose every direct write on users,
// tickets and the lock, the password hashes and the callers' addresses, and
// temporary tables. Run by the owner, in the creating or upgrading
// transaction. Empty on SQLite, where the file's permissions are the only
// protection.
QStringList ServerObjectStatements(bool postgres);

// Calls of these functions go through CallServer: no value travels inside a
// statement's text. A password never travels at all: the server hands out a
// challenge and the counter answers with ServerProof of the password's key.
// A session token works only on the connection that it was issued to; after
// a reconnection RebindSessionToken (core/sessions/Session.h) proves it on
// the new one, again without sending it.

// The statements of a script, split at the semicolons outside literals,
// dollar quotes and comments.
QStringList SplitSqlStatements(const QString& script);

// key xor HMAC-SHA256(SHA-256(key), nonce): proves the key for this nonce
// alone to a server that keeps only SHA-256(key).
QByteArray ServerProof(const QByteArray& key, const QByteArray& nonce);
// The key that an Argon2id hash of a password gives: SHA-256 of its last
// field. Empty for anything else.
QByteArray PasswordKey(const QString& hash);
// What the server keeps of a password: the hash's settings and salt and the
// digest of its key. Empty for anything but an Argon2id hash.
QString PasswordVerifier(const QString& hash);

// Entries of the audit trail as the functions and triggers write them.
namespace AuditAction {
inline const QString Sale = QStringLiteral("SALE");
inline const QString Cancellation = QStringLiteral("CANCELLATION");
inline const QString PasswordChanged = QStringLiteral("PASSWORD CHANGED");
inline const QString UserAdded = QStringLiteral("USER ADDED");
inline const QString UserChanged = QStringLiteral("USER CHANGED");
inline const QString SessionTerminated = QStringLiteral("SESSION TERMINATED");
} // namespace AuditAction

} // namespace tiravo
