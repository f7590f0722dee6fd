#pragma once

#include "core/db/Database.h"

#include <QStringList>

namespace tiravo {

// The five class colours (red in the low byte, then green, then blue).
QList<int> ClassColors();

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
