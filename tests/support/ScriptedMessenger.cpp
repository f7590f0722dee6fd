/*
 * Each show or choose call appends a Shown record and passes through onScreen, which may run the
 * event loop and then whileShown. The call then returns the next queued answer.
 */
#include "ScriptedMessenger.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace tiravo::test {

ScriptedMessenger::ScriptedMessenger()
{
    SetMessenger(this);
}

ScriptedMessenger::~ScriptedMessenger()
{
    // Uninstalls only when still current, so a messenger installed later is left in place.
    if (&CurrentMessenger() == this)
        SetMessenger(nullptr);
}

void ScriptedMessenger::onScreen()
{
    if (spinMs_ > 0) {
        const QDeadlineTimer deadline(spinMs_);
        // The wait passed to processEvents is at least 1 ms, so the last pass before the deadline
        // still blocks briefly instead of spinning.
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents,
                                            int(qMax<qint64>(1, deadline.remainingTime())));
    }
    if (whileShown)
        whileShown(shown.last());
}

MsgAnswer ScriptedMessenger::show(const QString& text, const QString& title, MsgIcon icon,
                                  MsgButtons buttons)
{
    shown.append({text, title, icon, buttons, {}, -1});
    onScreen();
    // Ok-only messages take nothing from the answer queue.
    if (buttons == MsgButtons::Ok)
        return MsgAnswer::Ok;
    return answers_.isEmpty() ? MsgAnswer::No : answers_.takeFirst();
}

int ScriptedMessenger::choose(const QString& text, const QString& title, const QStringList& choices,
                              int defaultChoice, int escapeChoice)
{
    shown.append({text, title, MsgIcon::Question, MsgButtons::Choice, choices, defaultChoice});
    onScreen();
    return choices_.isEmpty() ? escapeChoice : choices_.takeFirst();
}

QStringList ScriptedMessenger::texts() const
{
    QStringList out;
    for (const Shown& s : shown)
        out.append(s.text);
    return out;
}

} // namespace tiravo::test
