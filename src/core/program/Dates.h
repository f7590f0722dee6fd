#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace tiravo {

// The one date format of the program (dd/MM/yyyy once SetShortDateFormat has
// run): dates are shown, typed and turned into text this way everywhere.
// Nothing machine-wide is changed.
void SetShortDateFormat();
QString ShortDateFormat();
QString FormatDate(const QDate& date);
// Reads a date in the program's format; an invalid QDate when the text is not one.
QDate ParseDate(const QString& text);

// Names the system's time zone for the rest of the run when the environment
// names none: the C library would otherwise look at /etc/localtime again at
// every conversion of a local time, and a year's report makes millions. A
// new zone of the system is then seen at the next start. Call first thing.
void ReadSystemTimeZoneOnce();

// The 24-hour show-time text H:MM: hour without a leading zero, two-digit minutes.
QString TimeKey(const QTime& time);
// The same text from a time given as text, in the 12-hour form h:mm:ss AM/PM
// or in a 24-hour form (H:MM or H:MM:SS); empty for text that is no time.
QString TimeKey(const QString& timeText);
// Reads a show time stored as H:MM text.
QTime ParseTimeKey(const QString& text);

} // namespace tiravo
