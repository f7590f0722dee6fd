/*
 * Routes every message box and choice through one replaceable Messenger. A file-wide pointer holds
 * the current messenger and starts at one that writes to stderr. MsgBox, MsgChoice and AskYesNo
 * all forward to whichever messenger is current.
 */
#include "core/program/Messages.h"

#include <QTextStream>

namespace tiravo {

namespace {

class StderrMessenger final : public Messenger
{
public:
    MsgAnswer show(const QString& text, const QString& title, MsgIcon, MsgButtons buttons) override
    {
        QTextStream(stderr) << title << ": " << text << Qt::endl;
        // Nobody can answer on stderr, so an Ok box returns Ok and every question returns No.
        return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::No;
    }
};

StderrMessenger defaultMessenger;
Messenger* current = &defaultMessenger;

} // namespace

int Messenger::choose(const QString& text, const QString& title, const QStringList& choices, int,
                      int escapeChoice)
{
    QTextStream(stderr) << title << ": " << text << " [" << choices.join(QStringLiteral(" | "))
                        << "]" << Qt::endl;
    return escapeChoice;
}

void SetMessenger(Messenger* messenger)
{
    // The pointer does not own the messenger, so an installed messenger must outlive its time as
    // the current one.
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

int MsgChoice(const QString& text, const QString& title, const QStringList& choices,
              int defaultChoice, int escapeChoice)
{
    return current->choose(text, title, choices, defaultChoice, escapeChoice);
}

bool AskYesNo(const QString& text, const QString& title)
{
    return MsgBox(text, title, MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
}

} // namespace tiravo
