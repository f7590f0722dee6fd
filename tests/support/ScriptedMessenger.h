#pragma once

#include "core/db/Messages.h"

#include <QList>
#include <QString>
#include <functional>

namespace tiravo::test {

// Records every message that the code under test shows and answers the
// Yes/No questions from a queue (No when the queue is empty). Installed while
// it lives.
class ScriptedMessenger final : public Messenger
{
public:
    struct Shown
    {
        QString text;
        QString title;
        MsgIcon icon;
        MsgButtons buttons;
    };

    ScriptedMessenger();
    ~ScriptedMessenger() override;

    MsgAnswer show(const QString& text, const QString& title, MsgIcon icon,
                   MsgButtons buttons) override;

    void answer(MsgAnswer a) { answers_.append(a); }
    void clear()
    {
        shown.clear();
        answers_.clear();
        whileShown = nullptr;
    }
    QStringList texts() const;
    QString last() const { return shown.isEmpty() ? QString() : shown.last().text; }

    QList<Shown> shown;
    // Runs while a message is on screen, before it is answered: what another
    // counter does while the cashier has not yet clicked OK.
    std::function<void(const Shown&)> whileShown;

private:
    QList<MsgAnswer> answers_;
};

} // namespace tiravo::test
