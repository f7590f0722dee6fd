/*
 * Maps each Payment to the code stored in the database, reads codes back, and gives the translated
 * names and button labels the cashier sees.
 */
#include "core/db/Payment.h"

#include <QCoreApplication>

namespace tiravo {

namespace {
// This file's texts, translated under the context Payment.
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(Payment)
};
} // namespace

QString PaymentCode(Payment payment)
{
    switch (payment) {
    case Payment::Card:
        return QStringLiteral("CARD");
    case Payment::Other:
        return QStringLiteral("OTHER");
    case Payment::Cash:
        break;
    }
    // Cash breaks out of the switch to this return, so every path returns a value.
    return QStringLiteral("CASH");
}

std::optional<Payment> PaymentOfCode(const QString& code)
{
    // The comparison is exact: "cash" or " CASH" gives no Payment.
    for (Payment payment : {Payment::Cash, Payment::Card, Payment::Other}) {
        if (code == PaymentCode(payment))
            return payment;
    }
    return std::nullopt;
}

QString PaymentName(Payment payment)
{
    switch (payment) {
    case Payment::Card:
        return Tr::tr("Card");
    case Payment::Other:
        return Tr::tr("Other");
    case Payment::Cash:
        break;
    }
    return Tr::tr("Cash");
}

QStringList PaymentButtons()
{
    // The ways come in the order of Payment, so the first three buttons stand for Cash, Card and
    // Other.
    return {Tr::tr("&Cash"), Tr::tr("C&ard"), Tr::tr("&Other"), Tr::tr("&No")};
}

} // namespace tiravo
