/*
 * Turns the program's message requests into QMessageBox dialogs over whatever window is active.
 * show maps the icon and button kinds onto standard buttons and folds the result back into a
 * MsgAnswer. choose builds one button per caption and answers with the index of the one pressed.
 */
#include "ui/shell/MessageBoxMessenger.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace tiravo {

MsgAnswer MessageBoxMessenger::show(const QString& text, const QString& title, MsgIcon icon,
                                    MsgButtons buttons)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(text);
    // A reason or a path can be copied from the box.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    switch (icon) {
    case MsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MsgIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    if (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoDefaultNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Only YesNoDefaultNo puts the default on No, so Enter there declines. In both yes/no
        // kinds Esc presses No.
        box.setDefaultButton(buttons == MsgButtons::YesNo ? QMessageBox::Yes : QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int answer = box.exec();
    // An Ok box answers Ok however it was closed; for the yes/no kinds anything but Yes counts as
    // No.
    if (buttons == MsgButtons::Ok)
        return MsgAnswer::Ok;
    return answer == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
}

int MessageBoxMessenger::choose(const QString& text, const QString& title,
                                const QStringList& choices, int defaultChoice, int escapeChoice)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(text);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.setIcon(QMessageBox::Question);
    QList<QAbstractButton*> buttons;
    for (const QString& choice : choices)
        buttons.append(box.addButton(choice, QMessageBox::ActionRole));
    if (defaultChoice >= 0 && defaultChoice < buttons.size())
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.at(defaultChoice)));
    if (escapeChoice >= 0 && escapeChoice < buttons.size())
        box.setEscapeButton(buttons.at(escapeChoice));
    box.exec();
    // Example: for choices {Save, Discard, Cancel} with escapeChoice 2, Esc clicks Cancel and 2
    // comes back. When no button was clicked, indexOf gives -1 and escapeChoice is returned as
    // given, whether or not it is a valid index.
    const int chosen = int(buttons.indexOf(box.clickedButton()));
    return chosen < 0 ? escapeChoice : chosen;
}

} // namespace tiravo
