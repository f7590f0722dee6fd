#pragma once

#include <QString>

namespace tiravo {

// Passwords are kept as Argon2id hashes (libsodium's crypto_pwhash_str form,
// salt and cost included); the clear text is never stored.
// An empty result means the hash could not be computed (out of memory).
QString HashPassword(const QString& password);
bool VerifyPassword(const QString& storedHash, const QString& password);

} // namespace tiravo
