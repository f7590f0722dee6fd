#pragma once

#include "core/demo/DemoCinema.h"

#include <QString>

namespace tiravo {

// Fills the database that this start has just created with the demo cinema of
// today and shows, once, the users and their passwords, with the first steps
// to a ticket. adminFromEnvironment: ADMIN's password is the one that
// TIRAVO_ADMIN_PASSWORD gave, and is not shown. False when the demo could not
// be written (said in a message).
bool FillDemoAndWelcome(const QString& databaseName, const QList<DemoUser>& users,
                        bool adminFromEnvironment);

} // namespace tiravo
