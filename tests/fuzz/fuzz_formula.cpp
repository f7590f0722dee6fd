// The selection formula of a print: ParseFormula either refuses a formula
// with a reason or turns it into conditions on known bookinghdr columns whose
// values are all bound, never pasted into the SQL.
#include "FuzzCheck.h"
#include "core/db/Sql.h"
#include "core/reports/ReportFormula.h"

#include <QRegularExpression>
#include <cstdint>

using namespace tiravo;

namespace {

// The formula text of a condition, as a print would write it.
QString formulaOf(const FormulaCondition& c)
{
    QString value;
    switch (c.kind) {
    case FormulaCondition::Kind::Text:
        value = QLatin1Char('\'') +
                c.value.toString().replace(QLatin1Char('\''), QLatin1String("''")) +
                QLatin1Char('\'');
        break;
    case FormulaCondition::Kind::Date:
        value = c.value.toDate().toString(QStringLiteral("'Date ('yyyy,MM,dd')'"));
        break;
    case FormulaCondition::Kind::Number:
        value = QString::number(c.value.toLongLong());
        break;
    }
    return QStringLiteral("{BookingHdr.") + c.field + QLatin1Char('}') + c.op + value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString formula =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ParsedFormula parsed = ParseFormula(formula);
    if (!parsed.ok) {
        FUZZ_CHECK(!parsed.error.isEmpty());
        return 0;
    }
    FUZZ_CHECK(parsed.error.isEmpty());

    // Only the column names of the fixed list and the three operators reach
    // the SQL, each with one placeholder of its kind.
    static const QRegularExpression shape(QStringLiteral(
        R"(^(1=1|h\.[a-z]+(=|>=|<=)('\?'|#\?#|\?)( and h\.[a-z]+(=|>=|<=)('\?'|#\?#|\?))*)$)"));
    const ReportFilter& filter = parsed.filter;
    const QString sql = filter.sql(QStringLiteral("h"));
    FUZZ_CHECK(shape.match(sql).hasMatch());
    FUZZ_CHECK(filter.isEmpty() == (sql == QLatin1String("1=1")));
    const BoundStatement bound = BindPlaceholders(sql, filter.values());
    FUZZ_CHECK(bound.values.size() == filter.conditions.size());

    QStringList again;
    bool integersOnly = true;
    for (const FormulaCondition& c : filter.conditions) {
        FUZZ_CHECK(c.column == c.field.toLower());
        FUZZ_CHECK(c.op == QLatin1String("=") || c.op == QLatin1String(">=") ||
                   c.op == QLatin1String("<="));
        switch (c.kind) {
        case FormulaCondition::Kind::Text:
            FUZZ_CHECK(c.value.typeId() == QMetaType::QString);
            break;
        case FormulaCondition::Kind::Date:
            FUZZ_CHECK(c.value.typeId() == QMetaType::QDate && c.value.toDate().isValid());
            break;
        case FormulaCondition::Kind::Number:
            FUZZ_CHECK(c.value.typeId() == QMetaType::LongLong ||
                       c.value.typeId() == QMetaType::Double);
            integersOnly = integersOnly && c.value.typeId() == QMetaType::LongLong;
            break;
        }
        again.append(formulaOf(c));
    }

    // What was read, written out again, reads back the same.
    if (integersOnly) {
        const ParsedFormula reread = ParseFormula(again.join(QStringLiteral(" and ")));
        FUZZ_CHECK(reread.ok);
        FUZZ_CHECK(reread.filter.conditions.size() == filter.conditions.size());
        for (qsizetype i = 0; i < filter.conditions.size(); ++i) {
            const FormulaCondition& a = filter.conditions.at(i);
            const FormulaCondition& b = reread.filter.conditions.at(i);
            FUZZ_CHECK(a.field == b.field && a.op == b.op && a.kind == b.kind &&
                       a.value == b.value);
        }
    }
    return 0;
}
