#pragma once

#include "core/program/Messages.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tiravo::test {

// Records every message that the code under test shows and answers the
// Yes/No questions from a queue (No when the queue is empty) and the choices
// from another (the escape choice when it is empty). Installed while it lives.
//
// A real message box runs an event loop until it is answered: timers fire,
// notifications arrive and queued refreshes run while it is open. With
// spinWhileShown(ms) each message does the same: the event loop runs for ms
// milliseconds before whileShown and the answer.
class ScriptedMessenger final : public Messenger
{
public:
    struct Shown
    {
        QString text;
        QString title;
        MsgIcon icon;
        MsgButtons buttons;
        QStringList choices; // MsgButtons::Choice: the buttons' captions
        int defaultChoice = -1;
    };

    ScriptedMessenger();
    ~ScriptedMessenger() override;

    MsgAnswer show(const QString& text, const QString& title, MsgIcon icon,
                   MsgButtons buttons) override;
    int choose(const QString& text, const QString& title, const QStringList& choices,
               int defaultChoice, int escapeChoice) override;

    void answer(MsgAnswer a) { answers_.append(a); }
    void answerChoice(int index) { choices_.append(index); }
    // 0 (the default): answered at once, without an event loop.
    void spinWhileShown(int ms) { spinMs_ = ms; }
    void clear()
    {
        shown.clear();
        answers_.clear();
        choices_.clear();
        whileShown = nullptr;
        spinMs_ = 0;
    }
    QStringList texts() const;
    QString last() const { return shown.isEmpty() ? QString() : shown.last().text; }

    QList<Shown> shown;
    // Runs while a message is on screen, before it is answered: what another
    // counter does while the cashier has not yet clicked OK.
    std::function<void(const Shown&)> whileShown;

private:
    void onScreen();

    QList<MsgAnswer> answers_;
    QList<int> choices_;
    int spinMs_ = 0;
};

} // namespace tiravo::test
