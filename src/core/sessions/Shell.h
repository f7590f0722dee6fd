#pragma once

#include "core/db/Choice.h"
#include "core/db/Sql.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tiravo {

// The Book Seats entries: one per hall, in the order of the hall names, each
// its caption ("SCREEN 1 - Window Booking") and the hall's id.
DbResult<Choices> HallMenuEntries();

// The caption of a booking window for the hall named hallName.
QString BookingCaption(const QString& hallName);

// The system-information programs looked for, in order of preference.
QStringList SystemInfoPrograms();

// The full path of the first of those programs found on the search path (and
// in the system folders /usr/sbin and /sbin); empty when none is installed.
QString FindSystemInfoProgram();

} // namespace tiravo
