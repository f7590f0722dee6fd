#pragma once

#include <QDate>

namespace tiravo::test {

// A small box office for the report tests, on the open database: two halls,
// three classes, two runs with their shows and eight tickets from 6 to 15
// March 2003 of every status:
//   1  06/03 ONLINE      (before the week of 7 to 14 March)
//   2  07/03 ONLINE      SCREEN 1, GOLD, A7 A8 A9, 300 + 60 + 15 = 375
//   3  07/03 TELE
//   4  10/03 COMPLIMENT
//   5  10/03 CANCEL
//   6  14/03 ONLINE      SCREEN 2, BALCONY, C1 C2, 160 + 30 + 10 = 200
//   7  14/03 CANCEL
//   8  15/03 ONLINE      (after the week)
// The first run's name holds characters that HTML escapes: O'NEIL & SONS <2>;
// the second's a comma: MONSOON, PART 2.
bool FillReportFixture();

inline const QDate FixtureFrom(2003, 3, 7);
inline const QDate FixtureTo(2003, 3, 14);

} // namespace tiravo::test
