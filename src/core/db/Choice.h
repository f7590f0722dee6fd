#pragma once

#include <QList>
#include <QString>

namespace tiravo {

// One entry of a drop-down list: the text shown and the id it stands for.
struct Choice
{
    qint64 id = 0;
    QString name;
};
using Choices = QList<Choice>;

} // namespace tiravo
