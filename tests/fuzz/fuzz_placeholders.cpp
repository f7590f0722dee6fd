// The placeholder binder: every statement runs with its values bound, so the
// statement that reaches the engine must hold exactly one marker per bound
// value, outside its literals, and keep its own literals as they stand; no
// bound text holds a NUL character.
//
// Input: the first line is the statement; each further line a value:
// "n" null, "i:<integer>", "f:<number>", "D:<yyyy-mm-dd>" a date, "T:<ISO date
// and time>", anything else the text after its first two characters.
#include "FuzzCheck.h"
#include "core/db/Sql.h"

#include <QDate>
#include <QDateTime>
#include <cstdint>

using namespace tiravo;

namespace {

QVariant valueOf(const QString& line)
{
    const QString rest = line.mid(2);
    if (line == QLatin1String("n"))
        return {};
    if (line.startsWith(QLatin1String("i:")))
        return rest.toLongLong();
    if (line.startsWith(QLatin1String("f:")))
        return rest.toDouble();
    if (line.startsWith(QLatin1String("D:")))
        return QDate::fromString(rest, Qt::ISODate);
    if (line.startsWith(QLatin1String("T:")))
        return QDateTime::fromString(rest, Qt::ISODate);
    return rest;
}

// The markers of a statement as an engine sees them: '?' outside literals
// ('...' and "...", a doubled quote staying inside).
qsizetype markers(const QString& sql)
{
    qsizetype n = 0;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote) {
                if (i + 1 < sql.size() && sql.at(i + 1) == quote)
                    ++i;
                else
                    quote = QChar();
            }
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            ++n;
        }
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = input.split(QLatin1Char('\n'));
    const QString& statement = lines.first();
    QVariantList values;
    for (qsizetype i = 1; i < lines.size(); ++i)
        values.append(valueOf(lines.at(i)));

    const BoundStatement bound = BindPlaceholders(statement, values);
    FUZZ_CHECK(markers(bound.sql) == bound.values.size());
    FUZZ_CHECK(bound.sql.size() <= statement.size());
    FUZZ_CHECK(bound.sql.count(QLatin1Char('?')) <= statement.count(QLatin1Char('?')));
    for (qsizetype i = 0; i < bound.values.size(); ++i) {
        // A value as given (bare ?), a text ('?') or a date (#?#); a missing
        // one is unset.
        const QVariant& v = bound.values.at(i);
        QVariant given = values.value(i);
        if (given.typeId() == QMetaType::QString)
            given = given.toString().remove(QChar(0));
        FUZZ_CHECK(v == given || (v.isNull() && given.isNull()) ||
                   v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QDate);
        if (v.typeId() == QMetaType::QString)
            FUZZ_CHECK(!v.isNull() && !v.toString().contains(QChar(0)));
    }

    // The literal of a statement built by hand: apostrophes doubled, question
    // marks gone, nothing else changed.
    for (const QVariant& v : std::as_const(values)) {
        const QString quoted = QuoteSql(v);
        FUZZ_CHECK(!quoted.contains(QLatin1Char('?')));
        QString undone = quoted;
        undone.replace(QLatin1String("''"), QLatin1String("'"));
        FUZZ_CHECK(undone == v.toString().remove(QLatin1Char('?')));
        FUZZ_CHECK(markers(QLatin1Char('\'') + quoted + QLatin1Char('\'')) == 0);
    }
    return 0;
}
