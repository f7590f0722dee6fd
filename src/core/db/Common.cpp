/*
 * Holds the session's globals (user name, user id, hall menu index) and converts dates and times
 * as text. Dates go through one short format, dd/MM/yyyy, which SetShortDateFormat resets. Times
 * become keys of the form hour:minutes.
 */
#include "core/db/Common.h"

#include <QChar>

namespace tiravo {

QString CurrentUser;
int CurrentUserId = 0;
int HallMenuIndex = 0;

namespace {
QString shortDateFormat = QStringLiteral("dd/MM/yyyy");
}

void SetShortDateFormat()
{
    shortDateFormat = QStringLiteral("dd/MM/yyyy");
}

QString ShortDateFormat()
{
    return shortDateFormat;
}

QString FormatDate(const QDate& date)
{
    return date.isValid() ? date.toString(shortDateFormat) : QString();
}

QDate ParseDate(const QString& text)
{
    return QDate::fromString(text.trimmed(), shortDateFormat);
}

// Codes beyond 16 bits pass unchanged; a lower-case letter becomes its capital, as 0x61 'a' to
// 0x41 'A'.
int UpperKey(int keyCode)
{
    if (keyCode < 0 || keyCode > 0xFFFF)
        return keyCode;
    const QChar c(static_cast<char16_t>(keyCode));
    return c.isLower() ? c.toUpper().unicode() : keyCode;
}

// Seconds are dropped and the hour is unpadded: 9:05:30 gives "9:05".
QString TimeKey(const QTime& time)
{
    if (!time.isValid())
        return {};
    return QStringLiteral("%1:%2").arg(time.hour()).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

// Twelve-hour forms are tried first, so "2:30 PM" gives "14:30"; text matching no form gives an
// empty key.
QString TimeKey(const QString& timeText)
{
    static const char* const formats[] = {"h:mm:ss AP", "h:mm AP", "H:mm:ss", "H:mm"};
    const QString text = timeText.trimmed();
    for (const char* format : formats) {
        const QTime time = QTime::fromString(text, QLatin1String(format));
        if (time.isValid())
            return TimeKey(time);
    }
    return {};
}

QTime ParseTimeKey(const QString& text)
{
    QTime time = QTime::fromString(text.trimmed(), QStringLiteral("H:mm"));
    if (!time.isValid())
        time = QTime::fromString(text.trimmed(), QStringLiteral("H:mm:ss"));
    return time;
}

} // namespace tiravo
