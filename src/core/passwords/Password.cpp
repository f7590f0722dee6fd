/*
 * Hashes and checks passwords with libsodium's Argon2id, and rebuilds a stored hash's form from
 * its settings and a password. HashPassword and VerifyPassword use libsodium's encoded string,
 * salt and cost included. HashSettings cuts such a string back to its settings, and
 * HashWithSettings hashes a password under them into the same layout. Each entry first makes sure
 * sodium_init has run once, and answers empty or false if it failed. New hashes take a test cost
 * when one is set.
 */
#include "core/passwords/Password.h"

#include <QRegularExpression>
#include <sodium.h>

namespace tiravo {

namespace {

bool sodiumReady()
{
    // sodium_init runs once, on the first call; a negative result keeps every function here
    // returning an empty string or false.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Empty unless a test sets it; HashPassword then uses it in place of the production cost.
std::optional<PasswordCost> testCost;

} // namespace

PasswordCost ProductionPasswordCost()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

void SetPasswordCostForTests(std::optional<PasswordCost> cost)
{
    testCost = cost;
}

QString HashPassword(const QString& password)
{
    if (!sodiumReady())
        return {};
    const PasswordCost cost = testCost.value_or(ProductionPasswordCost());
    const QByteArray utf8 = password.toUtf8();
    // crypto_pwhash_str writes a NUL-terminated ASCII string into this buffer, which is read back
    // as Latin-1.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          cost.opsLimit, static_cast<size_t>(cost.memLimit)) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& storedHash, const QString& password)
{
    // An empty stored hash fails without reaching libsodium.
    if (!sodiumReady() || storedHash.isEmpty())
        return false;
    const QByteArray hash = storedHash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

namespace {

// libsodium's own form: one lane, the cost in KiB and passes, a 16-byte salt
// and a 32-byte hash, both in unpadded base64.
QRegularExpressionMatch settingsParts(const QString& settings)
{
    // The salt takes 22 characters because 16 bytes in unpadded base64 take 22; the digit limits
    // keep m and t to nine digits at most.
    static const QRegularExpression form(
        QStringLiteral("^\\$argon2id\\$v=19\\$m=([0-9]{1,9}),t=([0-9]{1,9}),p=1\\$"
                       "([A-Za-z0-9+/]{22})$"));
    return form.match(settings);
}

} // namespace

QString HashSettings(const QString& storedHash)
{
    // Cutting at the last '$' drops the hash field; the cut must be past the start, and what is
    // left must still match the form, or the result is empty.
    const qsizetype last = storedHash.lastIndexOf(QLatin1Char('$'));
    const QString settings = last > 0 ? storedHash.left(last) : QString();
    return settingsParts(settings).hasMatch() ? settings : QString();
}

QString HashWithSettings(const QString& settings, const QString& password)
{
    const QRegularExpressionMatch parts = settingsParts(settings);
    if (!sodiumReady() || !parts.hasMatch())
        return {};
    const QByteArray saltText = parts.captured(3).toLatin1();
    unsigned char salt[crypto_pwhash_SALTBYTES];
    size_t saltLength = 0;
    // A salt that does not decode to exactly 16 bytes gives an empty result.
    if (sodium_base642bin(salt, sizeof salt, saltText.constData(), size_t(saltText.size()), nullptr,
                          &saltLength, nullptr, sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0 ||
        saltLength != sizeof salt)
        return {};
    const unsigned long long passes = parts.captured(2).toULongLong();
    // m is in KiB: m=65536 gives 67108864 bytes.
    const size_t memory = size_t(parts.captured(1).toULongLong()) * 1024U;
    // A cost outside libsodium's limits gives an empty result before any hashing is tried.
    if (passes < crypto_pwhash_OPSLIMIT_MIN || passes > crypto_pwhash_OPSLIMIT_MAX ||
        memory < crypto_pwhash_MEMLIMIT_MIN || memory > crypto_pwhash_MEMLIMIT_MAX)
        return {};
    const QByteArray utf8 = password.toUtf8();
    unsigned char hash[32];
    if (crypto_pwhash(hash, sizeof hash, utf8.constData(),
                      static_cast<unsigned long long>(utf8.size()), salt, passes, memory,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    // The size counts the terminating NUL; 32 bytes take 43 characters.
    char text[sodium_base64_ENCODED_LEN(sizeof hash, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, hash, sizeof hash,
                      sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    // Appending after a '$' gives the stored layout back, the part that HashSettings cut off now
    // computed anew.
    return settings + QLatin1Char('$') + QString::fromLatin1(text);
}

} // namespace tiravo
