#pragma once

#include "core/db/Database.h"

#include <QStringList>

namespace tiravo {

// The five class colours (red in the low byte, then green, then blue).
QList<int> ClassColors();

// The PostgreSQL channel on which every change of bookings is announced with
// "hall|yyyy-mm-dd|show name" (see core/booking/BookingWatcher).
inline const QString BookingChannel = QStringLiteral("tiravo_bookings");

// PostgreSQL triggers that announce every change of the booking tables on
// BookingChannel, also the telephone program's, which sends no notification
// itself. Empty on SQLite.
QStringList NotificationTriggers(Engine engine);

// CREATE statements of every table and index, in the engine's dialect.
QStringList SchemaStatements(Engine engine);

// True when the connected database already holds the program's tables.
bool HasSchema(bool* ok = nullptr);

enum class SchemaOutcome { Created, AlreadyThere, Failed };

// Creates the tables and the rows that the program needs but never makes
// itself: the five colours, the booking lock holding 0, and the user ADMIN
// with the given password hash. Runs in one transaction, which first waits
// for any other counter that is creating them: AlreadyThere when one did.
SchemaOutcome CreateSchema(const QString& adminPasswordHash);

} // namespace tiravo
