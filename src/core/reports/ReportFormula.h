#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace tiravo {

// The report that the reports screen prints: "GENERAL", "WINDOW", "TELE",
// "COMPLIMENT" or "CANCEL". Written by the Reports menu, read by Print.
extern QString ReportKind;

// The selection formula of a report kind over a range of show dates (both ends
// included); empty for GENERAL and for an unknown kind.
QString ReportFormulaFor(const QString& kind, const QDate& from, const QDate& to);

// The template of a report kind, as the text that follows the program's folder
// ("/general.rpt", "/cancel.rpt"); empty for an unknown kind.
QString ReportTemplateFor(const QString& kind);

// One comparison of a selection formula: a bookinghdr column against a value.
struct FormulaCondition
{
    enum class Kind { Number, Text, Date };

    QString field;  // as the formula spells it, e.g. "Status"
    QString column; // the bookinghdr column, e.g. "status"
    Kind kind = Kind::Text;
    QString op;     // "=", ">=" or "<="
    QVariant value; // qint64 or double, QString, QDate
};

// A selection formula turned into a filter on bookinghdr. The column names come
// from a fixed list and every value is bound, so nothing of the formula's text
// reaches the SQL.
struct ReportFilter
{
    QList<FormulaCondition> conditions;

    bool isEmpty() const { return conditions.isEmpty(); }
    // The condition for a where clause, the columns qualified by alias ("h"),
    // with the placeholders of OpenRecordset; "1=1" when the filter is empty.
    QString sql(const QString& alias) const;
    // The values for the placeholders of sql(), in order.
    QVariantList values() const;

    // The value that a condition on the field compares with op, or a null
    // QVariant (e.g. the first show date: value("ShowDt", ">=")).
    QVariant value(const QString& field, const QString& op) const;
};

struct ParsedFormula
{
    bool ok = false;
    ReportFilter filter;
    QString error; // why the formula was refused, for a message
};

// Reads a selection formula: comparisons of {BookingHdr.Field} with =, >= or
// <= against a text in single quotes, a number or Date (yyyy,mm,dd), joined by
// "and". The empty formula selects every ticket. Anything else is refused with
// a reason; so is a field that bookinghdr does not have.
ParsedFormula ParseFormula(const QString& formula);

} // namespace tiravo
