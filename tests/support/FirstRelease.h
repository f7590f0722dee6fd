#pragma once

#include "core/db/Database.h"

#include <QStringList>

namespace tiravo::test {

// The tables exactly as the first release made them (no schemaversion table,
// bookinghdr without the columns of the shift report), kept word for word so
// that the upgrade is always tried on what cinemas really have.
QStringList FirstReleaseStatements(Engine engine);

// Makes such a database at the empty source, with the colours, the lock, the
// user ADMIN (password TestDb::AdminPassword) and the tickets of
// FillReportFixture, and leaves DbConnection open on it. For PostgreSQL the
// source's URL names the role that will own the tables.
bool CreateFirstReleaseDatabase(const DataSource& source);

} // namespace tiravo::test
