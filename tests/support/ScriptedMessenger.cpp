#include "ScriptedMessenger.h"

namespace tiravo::test {

ScriptedMessenger::ScriptedMessenger()
{
    SetMessenger(this);
}

ScriptedMessenger::~ScriptedMessenger()
{
    if (&CurrentMessenger() == this)
        SetMessenger(nullptr);
}

MsgAnswer ScriptedMessenger::show(const QString& text, const QString& title, MsgIcon icon,
                                  MsgButtons buttons)
{
    shown.append({text, title, icon, buttons});
    if (whileShown)
        whileShown(shown.last());
    if (buttons == MsgButtons::Ok)
        return MsgAnswer::Ok;
    return answers_.isEmpty() ? MsgAnswer::No : answers_.takeFirst();
}

QStringList ScriptedMessenger::texts() const
{
    QStringList out;
    for (const Shown& s : shown)
        out.append(s.text);
    return out;
}

} // namespace tiravo::test
