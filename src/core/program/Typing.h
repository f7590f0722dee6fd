#pragma once

#include <QString>

namespace tiravo {

// The text as a screen that turns typed letters into capitals receives it:
// each letter becomes its capital; digits, signs, Backspace and Enter stay.
// A password that comes from elsewhere (a setting) is stored so too, so that
// it can be typed at the login.
QString UpperCased(QString text);

} // namespace tiravo
