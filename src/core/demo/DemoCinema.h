#pragma once

#include "core/db/Sql.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace tiravo {

// A cinema to try the program with: three halls of different shapes, their
// classes and seat plans, three distributors, runs with five shows a day over
// the week of a given date, and that date's shows partly sold at the counters
// and by the telephone program. Everything but the passwords follows from the
// date alone.

struct DemoUser
{
    QString name;
    QString password;
};

// The demo's users: ADMIN and two cashiers.
inline const QStringList DemoUserNames = {QStringLiteral("ADMIN"), QStringLiteral("CASHIER1"),
                                          QStringLiteral("CASHIER2")};

// A new random password that fits the password boxes and the login: ten upper-case
// letters and digits, leaving out those that are easily taken for one another.
QString NewDemoPassword();

// Every demo user with a new password.
QList<DemoUser> NewDemoUsers();

// The demo's file when --demo names no database: tiravo-demo.db in the
// DataFolder, apart from the cinema's own tiravo.db.
QString DemoDatabasePath();

// True when args name the database themselves (--database).
bool NamesDatabase(const QStringList& args);

enum class DemoOutcome {
    Filled,
    NotEmpty, // the database holds halls already: nothing written
    Failed,   // a statement failed (the result's error): nothing written
};
using DemoResult = DbOutcome<DemoOutcome>;

// Writes the demo cinema of `today` into the open database, which holds the
// tables and the user ADMIN, in one transaction, with ids by the id rule.
// `users` are added as well (ADMIN, who exists already, is skipped); their
// passwords are stored as hashes like every other.
DemoResult FillDemoCinema(const QDate& today, const QList<DemoUser>& users);

} // namespace tiravo
