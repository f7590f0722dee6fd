#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace tiravo {

// Passwords are kept as Argon2id hashes (libsodium's crypto_pwhash_str form,
// salt and cost included); the clear text is never stored.
// An empty result means the hash could not be computed (out of memory).
QString HashPassword(const QString& password);
bool VerifyPassword(const QString& storedHash, const QString& password);

// A stored hash without its last field: algorithm, version, cost and salt,
// which are not secret. Empty when the hash is not of the Argon2id form.
QString HashSettings(const QString& storedHash);

// The password's hash under the given settings, in libsodium's form: what a
// log-in sends to the server, which keeps only a digest of its last field
// beside the settings and compares the two without ever handing out what it
// keeps. Empty when the
// settings are not of the Argon2id form or the hash could not be computed.
QString HashWithSettings(const QString& settings, const QString& password);

// The cost of a new hash: libsodium's interactive limits (about 60 ms and
// 64 MiB). A hash keeps its own cost, so any hash verifies whatever the
// current one is.
struct PasswordCost
{
    quint64 opsLimit = 0;
    quint64 memLimit = 0; // bytes
};
PasswordCost ProductionPasswordCost();

// For tests only, which hash thousands of passwords: a lower cost for the
// hashes made from now on; std::nullopt brings the production cost back. The
// program never calls it.
void SetPasswordCostForTests(std::optional<PasswordCost> cost);

} // namespace tiravo
