/*
 * Capitalizes each lowercase character and leaves every other character unchanged.
 */
#include "core/program/Typing.h"

namespace tiravo {

QString UpperCased(QString text)
{
    for (QChar& c : text) {
        if (c.isLower())
            c = c.toUpper();
    }
    return text;
}

} // namespace tiravo
