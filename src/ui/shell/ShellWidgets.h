#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tiravo {

// A caption label for an edit control: the label is the control's buddy (its
// mnemonic focuses the control) and names it for screen readers.
QLabel* CaptionFor(const QString& caption, QWidget* control);

// A label that shows a value beside its caption. A screen reader hears both
// ("Movie: THE LONG QUEUE"), and hears the value change: SetValue.
QLabel* ValueLabel(const QString& caption);
void SetValue(QLabel* label, const QString& text);

// Selects the whole text of the box whenever it receives the focus, also by
// mouse or from code.
void SelectAllOnFocus(QLineEdit* edit);

// Gives a screen that is not a dialog the keys of one: Enter presses the
// focused button, or else defaultButton; Esc presses cancelButton. Either may
// be nullptr.
void SetDialogKeys(QWidget* screen, QPushButton* defaultButton, QPushButton* cancelButton);

// The program's icon and the product picture of the about box, drawn by us.
QIcon AppIcon();
QPixmap ProductPicture(int size);

// Paints the program's own backdrop (the main window's inner area, the login).
void PaintBackdrop(QWidget* target, bool withWordmark);

} // namespace tiravo
