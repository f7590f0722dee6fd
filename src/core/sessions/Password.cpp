/*
 * Hashes and checks passwords with libsodium's crypto_pwhash_str, storing the whole hash string as
 * text; tests may lower the cost through SetPasswordCostForTests.
 */
#include "core/sessions/Password.h"

#include <sodium.h>

namespace tiravo {

namespace {

bool sodiumReady()
{
    // Initialised once per process. sodium_init returns 1 when libsodium is already initialised,
    // so only -1 counts as a failure, and a failure stays for the process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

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
    // A cost set for tests replaces the interactive limits.
    const PasswordCost cost = testCost.value_or(ProductionPasswordCost());
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          cost.opsLimit, static_cast<size_t>(cost.memLimit)) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& storedHash, const QString& password)
{
    // An empty stored hash fails without asking libsodium.
    if (!sodiumReady() || storedHash.isEmpty())
        return false;
    const QByteArray hash = storedHash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

} // namespace tiravo
