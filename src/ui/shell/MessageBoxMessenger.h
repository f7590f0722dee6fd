#pragma once

#include "core/program/Messages.h"

namespace tiravo {

// Shows the program's messages in modal message boxes over the active window.
class MessageBoxMessenger final : public Messenger
{
public:
    MsgAnswer show(const QString& text, const QString& title, MsgIcon icon,
                   MsgButtons buttons) override;
    int choose(const QString& text, const QString& title, const QStringList& choices,
               int defaultChoice, int escapeChoice) override;
};

} // namespace tiravo
