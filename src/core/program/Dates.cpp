/*
 * Keeps the program's single date format in a file-wide string and formats and parses dates and
 * times with it. FormatDate and ParseDate both read that string, so SetShortDateFormat changes
 * both at once. The time functions use fixed formats and meet in the H:MM key that TimeKey writes
 * and ParseTimeKey reads.
 */
#include "core/program/Dates.h"

#include <QChar>

namespace tiravo {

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

void ReadSystemTimeZoneOnce()
{
    // An existing TZ is left as it is, even one that names another zone.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

QString FormatDate(const QDate& date)
{
    if (!date.isValid())
        return {};
    // The program's own format, written without parsing the format each time:
    // reports write it for every ticket.
    if (shortDateFormat == QLatin1String("dd/MM/yyyy") && date.year() >= 1000 &&
        date.year() <= 9999) {
        const int d = date.day();
        const int m = date.month();
        const int y = date.year();
        // Each field is split into digits by division and remainder: day 5 gives 0 and 5, month 11
        // gives 1 and 1. The year check above keeps y / 1000 to a single digit, so the text is
        // always ten characters.
        const char16_t text[] = {
            char16_t(u'0' + d / 10),   char16_t(u'0' + d % 10),       u'/',
            char16_t(u'0' + m / 10),   char16_t(u'0' + m % 10),       u'/',
            char16_t(u'0' + y / 1000), char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10),
            char16_t(u'0' + y % 10)};
        return QString(reinterpret_cast<const QChar*>(text), 10);
    }
    return date.toString(shortDateFormat);
}

QDate ParseDate(const QString& text)
{
    return QDate::fromString(text.trimmed(), shortDateFormat);
}

QString TimeKey(const QTime& time)
{
    if (!time.isValid())
        return {};
    // Minutes are padded to two digits and hours are not: a time of nine hours and five minutes
    // gives 9:05.
    return QStringLiteral("%1:%2").arg(time.hour()).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QString TimeKey(const QString& timeText)
{
    // The 12-hour forms are tried first, so text that carries AM or PM is read as such.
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
