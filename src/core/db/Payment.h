#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tiravo {

// How a ticket was paid. A refund goes back the same way, and the cash
// drawer holds only what came and went in cash.
enum class Payment { Cash, Card, Other };

inline constexpr int PaymentCount = 3;

// As stored in bookinghdr.payment: "CASH", "CARD", "OTHER".
QString PaymentCode(Payment payment);
// A stored code; nothing for any other text.
std::optional<Payment> PaymentOfCode(const QString& code);
// As the cashier reads it: "Cash", "Card", "Other".
QString PaymentName(Payment payment);
// The buttons of a question that a way of payment answers: the ways in the
// order of Payment, then No.
QStringList PaymentButtons();

} // namespace tiravo
