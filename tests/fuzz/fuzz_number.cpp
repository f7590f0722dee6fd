// The leading-number rule of a typed seat count: the number that the text
// begins with (an optional sign, digits, a decimal point and digits), 0 when
// it begins with none; and the count of seats that such a number selects.
#include "FuzzCheck.h"
#include "core/booking/Selection.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace tiravo;

namespace {

// The same rule, read with the C library.
double reference(const QString& text)
{
    const QString t = text.trimmed();
    std::string prefix;
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
        prefix += char(t.at(i++).unicode());
    int digits = 0;
    auto readDigits = [&] {
        while (i < t.size() && t.at(i) >= QLatin1Char('0') && t.at(i) <= QLatin1Char('9')) {
            prefix += char(t.at(i++).unicode());
            ++digits;
        }
    };
    readDigits();
    if (i < t.size() && t.at(i) == QLatin1Char('.')) {
        prefix += '.';
        ++i;
        readDigits();
    }
    if (digits == 0)
        return 0;
    return std::strtod(prefix.c_str(), nullptr);
}

// A hall of one row: seats of class 1 in cells 0 to 9, of class 2 in 10 to
// 14, every third seat of class 1 taken.
constexpr int FreeOfFirstClass = 6;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool cLocale = std::setlocale(LC_NUMERIC, "C") != nullptr;
    FUZZ_CHECK(cLocale);
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const double n = LeadingNumber(text);
    const double expected = reference(text);
    FUZZ_CHECK(n == expected || (std::isnan(n) && std::isnan(expected)));

    HallPlan plan;
    plan.hallId = 1;
    plan.classes = {ClassInfo{1, QStringLiteral("SILVER"), 0, 60, 10, 2},
                    ClassInfo{2, QStringLiteral("GOLD"), 0, 100, 20, 5}};
    SeatCells cells;
    cells.setRowCount(1);
    cells.fill(SeatPicture::Empty);
    for (int cell = 0; cell < 15; ++cell) {
        cells[cell].picture = SeatPicture::Blank;
        cells[cell].number = cell + 1;
        cells[cell].classId = cell < 10 ? 1 : 2;
        cells[cell].crossed = cell < 10 && cell % 3 == 0;
        if (cells[cell].crossed)
            cells[cell].picture = SeatPicture::Booked;
    }
    Selection selection;
    const int selected = selection.typeCount(plan, cells, n);
    const int wanted = !(n > 0) ? 0 : n >= FreeOfFirstClass ? FreeOfFirstClass : int(std::ceil(n));
    FUZZ_CHECK(selected == wanted);
    FUZZ_CHECK(selection.count() == selected);
    for (int cell : selection.cells())
        FUZZ_CHECK(cells[cell].classId == 1 && cells[cell].picture == SeatPicture::Selected);
    const Fare fare = selection.fare(plan);
    FUZZ_CHECK(fare.total == 72.0 * selected);
    return 0;
}
