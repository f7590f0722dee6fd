/*
 * Sends every message to the user through one replaceable Messenger; without one set, messages go
 * to standard error. MsgBox and AskYesNo always go through the current messenger.
 */
#include "core/db/Messages.h"

#include <QTextStream>

namespace tiravo {

namespace {

class StderrMessenger final : public Messenger
{
public:
    MsgAnswer show(const QString& text, const QString& title, MsgIcon, MsgButtons buttons) override
    {
        QTextStream(stderr) << title << ": " << text << Qt::endl;
        // No one can answer on standard error, so a yes/no question counts as No and AskYesNo
        // returns false.
        return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }
};

StderrMessenger defaultMessenger;
Messenger* current = &defaultMessenger;

} // namespace

void SetMessenger(Messenger* messenger)
{
    // Null restores the default, so current is never null.
    current = messenger ? messenger : &defaultMessenger;
}

Messenger& CurrentMessenger()
{
    return *current;
}

MsgAnswer MsgBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons)
{
    return current->show(text, title, icon, buttons);
}

bool AskYesNo(const QString& text, const QString& title)
{
    return MsgBox(text, title, MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
}

} // namespace tiravo
