/*
 * Turns the text of a report selection formula into a list of typed comparisons on bookinghdr, and
 * builds that text and the template path for a report kind. ParseFormula runs a one-pass Reader
 * over the text: each condition is a field in braces, an operator and a literal whose form must
 * match the field's kind. The resulting ReportFilter turns the conditions into a where clause of
 * fixed column names and placeholders, with values() giving the bound values in the same order.
 * ReportFormulaFor writes formulas in exactly the syntax the Reader accepts, so its output parses
 * back into three conditions.
 */
#include "core/reports/ReportFormula.h"

#include <array>

namespace tiravo {

// Starts empty, which ReportFormulaFor and ReportTemplateFor treat like any unknown kind.
QString ReportKind;

namespace {

// name is the spelling stored in FormulaCondition::field whatever case the formula used; kind
// decides which literal (quoted text, number or Date) the field may be compared with.
struct Field
{
    const char* name;
    FormulaCondition::Kind kind;
};

// The columns of bookinghdr, the only table a formula may name.
constexpr std::array<Field, 14> bookingFields{{
    {"TicketNo", FormulaCondition::Kind::Number},
    {"ShowDt", FormulaCondition::Kind::Date},
    {"ShowId", FormulaCondition::Kind::Number},
    {"HallId", FormulaCondition::Kind::Number},
    {"ShowName", FormulaCondition::Kind::Text},
    {"ClassId", FormulaCondition::Kind::Number},
    {"MovId", FormulaCondition::Kind::Number},
    {"NoOfSeats", FormulaCondition::Kind::Number},
    {"Amount", FormulaCondition::Kind::Number},
    {"Tax", FormulaCondition::Kind::Number},
    {"Surcharge", FormulaCondition::Kind::Number},
    {"Total", FormulaCondition::Kind::Number},
    {"Status", FormulaCondition::Kind::Text},
    {"BookedBy", FormulaCondition::Kind::Text},
}};

// The status a report kind selects: WINDOW maps to "ONLINE", TELE, COMPLIMENT and CANCEL to
// themselves, and every other kind, GENERAL included, to an empty string, which ReportFormulaFor
// reads as "no formula".
QString statusOf(const QString& kind)
{
    if (kind == QLatin1String("WINDOW"))
        return QStringLiteral("ONLINE");
    if (kind == QLatin1String("TELE") || kind == QLatin1String("COMPLIMENT") ||
        kind == QLatin1String("CANCEL"))
        return kind;
    return {};
}

// Writes a date as the Reader's date literal, e.g. 7 March 2003 becomes "Date (2003,03,07)"; the
// space before the parenthesis is accepted because readDate skips spaces.
QString dateTerm(const QDate& date)
{
    return QStringLiteral("Date (") + date.toString(QStringLiteral("yyyy,MM,dd")) +
           QLatin1Char(')');
}

// A recursive-descent reader over the formula text.
class Reader
{
public:
    explicit Reader(const QString& text) : s_(text) {}

    // An empty or all-blank formula succeeds with no conditions, which selects every ticket.
    // Otherwise conditions must be joined by "and" alone; the first fault returns a result whose
    // ok is false and which holds only the error.
    ParsedFormula read()
    {
        ParsedFormula out;
        skipSpace();
        if (atEnd()) {
            out.ok = true;
            return out;
        }
        while (true) {
            FormulaCondition condition;
            if (!readCondition(condition))
                return fail();
            out.filter.conditions.append(condition);
            skipSpace();
            if (atEnd())
                break;
            if (!readWord(QStringLiteral("and"))) {
                error_ = QStringLiteral("\"and\" expected at \"%1\"").arg(rest());
                return fail();
            }
            skipSpace();
        }
        out.ok = true;
        return out;
    }

private:
    // Returns a fresh result so that conditions read before the fault never reach the caller.
    ParsedFormula fail() const
    {
        ParsedFormula out;
        out.error = error_;
        return out;
    }

    bool atEnd() const { return i_ >= s_.size(); }
    QChar peek(int ahead = 0) const { return i_ + ahead < s_.size() ? s_.at(i_ + ahead) : QChar(); }
    // The unread text for error messages, cut to 20 characters plus "..." so that a long formula
    // does not swamp the message.
    QString rest() const
    {
        const QString tail = s_.mid(i_).trimmed();
        return tail.size() > 20 ? tail.left(20) + QStringLiteral("...") : tail;
    }

    void skipSpace()
    {
        while (!atEnd() && s_.at(i_).isSpace())
            ++i_;
    }

    // A word such as "and" or "Date", not followed by a further letter.
    bool readWord(const QString& word)
    {
        // Compared case-insensitively, so "AND" and "date" are accepted. A following letter, digit
        // or underscore refuses the word, so "andx" is not "and", while "Date(" is still "Date".
        if (s_.mid(i_, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        const QChar after = peek(int(word.size()));
        if (after.isLetterOrNumber() || after == QLatin1Char('_'))
            return false;
        i_ += word.size();
        return true;
    }

    bool readCondition(FormulaCondition& condition)
    {
        if (!readField(condition))
            return false;
        skipSpace();
        // Only "=", ">=" and "<=" are accepted; a lone ">" or "<" falls through to the error. "=>"
        // is taken as "=" and then fails in readValue on the ">".
        if (peek() == QLatin1Char('=')) {
            condition.op = QStringLiteral("=");
            i_ += 1;
        } else if ((peek() == QLatin1Char('>') || peek() == QLatin1Char('<')) &&
                   peek(1) == QLatin1Char('=')) {
            condition.op = s_.mid(i_, 2);
            i_ += 2;
        } else {
            error_ =
                QStringLiteral("=, >= or <= expected after {BookingHdr.%1}").arg(condition.field);
            return false;
        }
        skipSpace();
        return readValue(condition);
    }

    bool readField(FormulaCondition& condition)
    {
        if (peek() != QLatin1Char('{')) {
            error_ = QStringLiteral("a field such as {BookingHdr.Status} expected at \"%1\"")
                         .arg(rest());
            return false;
        }
        // The first "}" after the brace ends the field, so a field name cannot itself contain "}".
        const qsizetype close = s_.indexOf(QLatin1Char('}'), i_);
        if (close < 0) {
            error_ = QStringLiteral("the field at \"%1\" has no closing brace").arg(rest());
            return false;
        }
        const QString inside = s_.mid(i_ + 1, close - i_ - 1).trimmed();
        const qsizetype dot = inside.indexOf(QLatin1Char('.'));
        // A field without a dot has an empty table name and is refused like any table other than
        // BookingHdr, so "{Status}" fails.
        const QString table = dot < 0 ? QString() : inside.left(dot).trimmed();
        const QString name = dot < 0 ? inside : inside.mid(dot + 1).trimmed();
        if (table.compare(QLatin1String("BookingHdr"), Qt::CaseInsensitive) != 0) {
            error_ = QStringLiteral("unknown field {%1}: only fields of BookingHdr can be used")
                         .arg(inside);
            return false;
        }
        for (const Field& field : bookingFields) {
            if (name.compare(QLatin1String(field.name), Qt::CaseInsensitive) == 0) {
                // The canonical spelling is kept for messages and value() lookups, and the column
                // is its lowercase form, e.g. "ShowDt" gives "showdt". Column names therefore come
                // only from bookingFields.
                condition.field = QLatin1String(field.name);
                condition.column = condition.field.toLower();
                condition.kind = field.kind;
                i_ = close + 1;
                return true;
            }
        }
        error_ = QStringLiteral("unknown field {%1}").arg(inside);
        return false;
    }

    bool readValue(FormulaCondition& condition)
    {
        const QString expected = condition.kind == FormulaCondition::Kind::Date
                                     ? QStringLiteral("a date such as Date (2003,03,07)")
                                 : condition.kind == FormulaCondition::Kind::Text
                                     ? QStringLiteral("a text in single quotes")
                                     : QStringLiteral("a number");
        auto wrongKind = [&] {
            error_ = QStringLiteral("{BookingHdr.%1} compares with %2, not with \"%3\"")
                         .arg(condition.field, expected, rest());
            return false;
        };
        // The first character chooses the literal: a quote means text, a digit or a minus followed
        // by a digit means a number, and the word Date means a date. A literal that does not suit
        // the field's kind gets the wrongKind message.
        if (peek() == QLatin1Char('\'')) {
            if (condition.kind != FormulaCondition::Kind::Text)
                return wrongKind();
            return readText(condition);
        }
        if (peek().isDigit() || (peek() == QLatin1Char('-') && peek(1).isDigit())) {
            if (condition.kind != FormulaCondition::Kind::Number)
                return wrongKind();
            return readNumber(condition);
        }
        // readWord has already moved past "Date" when the kind is wrong, so the position is
        // restored and rest() shows the whole literal in the message.
        const int start = int(i_);
        if (readWord(QStringLiteral("Date"))) {
            if (condition.kind != FormulaCondition::Kind::Date) {
                i_ = start;
                return wrongKind();
            }
            return readDate(condition);
        }
        error_ = QStringLiteral("%1 expected after {BookingHdr.%2}%3")
                     .arg(expected, condition.field, condition.op);
        return false;
    }

    bool readText(FormulaCondition& condition)
    {
        QString text;
        ++i_; // the opening quote
        while (!atEnd()) {
            const QChar c = s_.at(i_++);
            if (c == QLatin1Char('\'')) {
                // A doubled quote stands for one quote inside the text, so 'O''Brien' reads as
                // O'Brien; a single quote ends the text.
                if (peek() == QLatin1Char('\'')) {
                    text += c;
                    ++i_;
                    continue;
                }
                condition.value = text;
                return true;
            }
            text += c;
        }
        error_ = QStringLiteral("the text after {BookingHdr.%1}%2 has no closing quote")
                     .arg(condition.field, condition.op);
        return false;
    }

    bool readNumber(FormulaCondition& condition)
    {
        // Reads an optional minus, digits and an optional fraction. A dot must be followed by a
        // digit to count, so "5." reads as 5 and leaves the dot unread, which then fails at the
        // "and" check.
        const qsizetype start = i_;
        if (peek() == QLatin1Char('-'))
            ++i_;
        while (peek().isDigit())
            ++i_;
        bool fraction = false;
        if (peek() == QLatin1Char('.') && peek(1).isDigit()) {
            fraction = true;
            ++i_;
            while (peek().isDigit())
                ++i_;
        }
        const QString digits = s_.mid(start, i_ - start);
        bool ok = false;
        // A fraction gives a double and a whole number gives a qint64. A whole number too large
        // for qint64 makes toLongLong fail and is refused.
        if (fraction)
            condition.value = digits.toDouble(&ok);
        else
            condition.value = digits.toLongLong(&ok);
        // A letter straight after the digits, as in "12abc", is refused. The message shows the
        // digits and the one character after them, e.g. "12a".
        if (!ok || peek().isLetter()) {
            error_ = QStringLiteral("\"%1\" is not a number").arg(s_.mid(start, i_ - start + 1));
            return false;
        }
        return true;
    }

    // Reads 1 to maxDigits digits between optional spaces, so "Date (2003,3,7)" is accepted as
    // well as "Date (2003,03,07)".
    bool readInteger(int maxDigits, int& value)
    {
        skipSpace();
        const qsizetype start = i_;
        while (peek().isDigit())
            ++i_;
        const qsizetype n = i_ - start;
        if (n == 0 || n > maxDigits)
            return false;
        value = s_.mid(start, n).toInt();
        skipSpace();
        return true;
    }

    bool readDate(FormulaCondition& condition)
    {
        const QString shape = QStringLiteral("a date is written Date (yyyy,mm,dd)");
        skipSpace();
        int y = 0, m = 0, d = 0;
        bool ok = peek() == QLatin1Char('(');
        if (ok) {
            ++i_;
            ok = readInteger(4, y) && peek() == QLatin1Char(',');
        }
        if (ok) {
            ++i_;
            ok = readInteger(2, m) && peek() == QLatin1Char(',');
        }
        if (ok) {
            ++i_;
            ok = readInteger(2, d) && peek() == QLatin1Char(')');
        }
        if (!ok) {
            error_ = shape + QStringLiteral(", not \"%1\"").arg(rest());
            return false;
        }
        ++i_;
        const QDate date(y, m, d);
        // Years below 1000 and impossible dates are refused: Date (2003,02,30) gives QDate an
        // invalid date and the message "Date (2003,02,30) is no date".
        if (y < 1000 || !date.isValid()) {
            error_ = QStringLiteral("Date (%1,%2,%3) is no date")
                         .arg(y)
                         .arg(m, 2, 10, QLatin1Char('0'))
                         .arg(d, 2, 10, QLatin1Char('0'));
            return false;
        }
        condition.value = date;
        return true;
    }

    const QString& s_;
    qsizetype i_ = 0;
    QString error_;
};

} // namespace

// For "TELE" from 7 to 14 March 2003 the result is "{BookingHdr.Status}='TELE' and
// {BookingHdr.ShowDt}>=Date (2003,03,07) and {BookingHdr.ShowDt}<=Date (2003,03,14)". GENERAL and
// unknown kinds give no formula.
QString ReportFormulaFor(const QString& kind, const QDate& from, const QDate& to)
{
    const QString status = statusOf(kind);
    if (status.isEmpty())
        return {};
    return QStringLiteral("{BookingHdr.Status}='") + status +
           QStringLiteral("' and {BookingHdr.ShowDt}>=") + dateTerm(from) +
           QStringLiteral(" and {BookingHdr.ShowDt}<=") + dateTerm(to);
}

QString ReportTemplateFor(const QString& kind)
{
    if (kind == QLatin1String("CANCEL"))
        return QStringLiteral("/cancel.rpt");
    // GENERAL and every kind with a status except CANCEL share the general template.
    if (kind == QLatin1String("GENERAL") || !statusOf(kind).isEmpty())
        return QStringLiteral("/general.rpt");
    return {};
}

QString ReportFilter::sql(const QString& alias) const
{
    if (conditions.isEmpty())
        return QStringLiteral("1=1");
    QStringList parts;
    for (const FormulaCondition& c : conditions) {
        QString placeholder;
        // Text values get a quoted placeholder, dates a #-delimited one and numbers a bare "?".
        // For the TELE formula above with alias "h" the clause is "h.status='?' and h.showdt>=#?#
        // and h.showdt<=#?#".
        switch (c.kind) {
        case FormulaCondition::Kind::Text:
            placeholder = QStringLiteral("'?'");
            break;
        case FormulaCondition::Kind::Date:
            placeholder = QStringLiteral("#?#");
            break;
        case FormulaCondition::Kind::Number:
            placeholder = QStringLiteral("?");
            break;
        }
        parts.append(alias + QLatin1Char('.') + c.column + c.op + placeholder);
    }
    return parts.join(QStringLiteral(" and "));
}

QVariantList ReportFilter::values() const
{
    QVariantList out;
    for (const FormulaCondition& c : conditions)
        out.append(c.value);
    return out;
}

// The first condition matching the field (case-insensitively) and exactly the same operator wins.
// No match gives a null QVariant.
QVariant ReportFilter::value(const QString& field, const QString& op) const
{
    for (const FormulaCondition& c : conditions) {
        if (c.field.compare(field, Qt::CaseInsensitive) == 0 && c.op == op)
            return c.value;
    }
    return {};
}

ParsedFormula ParseFormula(const QString& formula)
{
    return Reader(formula).read();
}

} // namespace tiravo
