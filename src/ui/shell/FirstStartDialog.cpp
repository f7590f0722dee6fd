/*
 * Modal dialog shown when a new database is created: it takes ADMIN's first password twice, or a
 * choice to fill the database with the demo cinema. Ticking the demo box disables both password
 * boxes, and accept() then closes at once without checking them. Otherwise accept() refuses an
 * empty password, two trimmed texts that differ, or a password that PasswordFits rejects. Callers
 * read password() and demo() after the dialog is accepted. ShowOpenFailure reports a start that
 * cannot go on: as critical when the open failed, or as information when the user cancelled.
 */
#include "ui/shell/FirstStartDialog.h"

#include "core/db/Database.h"
#include "core/program/Messages.h"
#include "core/sessions/Sessions.h"
#include "ui/widgets/FormHelpers.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tiravo {

FirstStartDialog::FirstStartDialog(const QString& databaseName, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Tiravo - New Database"));
    setModal(true);

    auto* intro = new QLabel(tr("A new database is created at\n%1\n\nChoose the password of the "
                                "administrator ADMIN. Letters are typed in upper case.")
                                 .arg(databaseName));
    intro->setWordWrap(true);

    TxtPwd = new QLineEdit;
    TxtPwd->setEchoMode(QLineEdit::Password);
    TxtPwd->setAccessibleName(tr("Password"));
    TxtConfirm = new QLineEdit;
    TxtConfirm->setEchoMode(QLineEdit::Password);
    TxtConfirm->setAccessibleName(tr("Confirm"));

    auto* form = new QFormLayout;
    auto* pwdLabel = new QLabel(tr("&Password"));
    pwdLabel->setBuddy(TxtPwd);
    auto* confirmLabel = new QLabel(tr("&Confirm"));
    confirmLabel->setBuddy(TxtConfirm);
    form->addRow(pwdLabel, TxtPwd);
    form->addRow(confirmLabel, TxtConfirm);

    ChkDemo = new QCheckBox(tr("Fill the new database with a &demo cinema"));
    ChkDemo->setToolTip(tr("Three halls, a week of shows and today partly sold. ADMIN "
                           "and two cashiers get new passwords, shown once the "
                           "database is made."));
    // The demo sets ADMIN's password itself, so the boxes are greyed out while the box is ticked
    // and come back when it is cleared.
    connect(ChkDemo, &QCheckBox::toggled, this, [this](bool demo) {
        TxtPwd->setEnabled(!demo);
        TxtConfirm->setEnabled(!demo);
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &FirstStartDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FirstStartDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(ChkDemo);
    layout->addWidget(buttons);

    InstallUpperKey(this);
    TxtPwd->setFocus();
}

QString FirstStartDialog::password() const
{
    // The text is trimmed, so leading and trailing spaces never become part of the password;
    // accept compares the same trimmed texts.
    return TxtPwd->text().trimmed();
}

bool FirstStartDialog::demo() const
{
    return ChkDemo->isChecked();
}

void FirstStartDialog::accept()
{
    // With the demo chosen, whatever sits in the password boxes is ignored, empty or not.
    if (demo()) {
        QDialog::accept();
        return;
    }
    if (TxtPwd->text().trimmed().isEmpty()) {
        MsgBox(tr("Enter the password!"));
        TxtPwd->setFocus();
        return;
    }
    // Spaces at either end do not count as a difference: "ABC " and "ABC" are accepted as the
    // same.
    if (TxtPwd->text().trimmed() != TxtConfirm->text().trimmed()) {
        MsgBox(tr("Password is not same!"));
        TxtConfirm->setFocus();
        // Selecting the confirmation lets the next keystrokes replace the text that did not match.
        TxtConfirm->selectAll();
        return;
    }
    if (!PasswordFits(TxtPwd->text())) {
        MsgBox(PasswordTooLongMessage());
        TxtPwd->setFocus();
        TxtPwd->selectAll();
        return;
    }
    QDialog::accept();
}

void ShowOpenFailure(const OpenResult& opened)
{
    // A real open failure shows opened.error alone with the critical icon; a cancel adds how to go
    // on and uses the information icon.
    if (!opened.cancelled) {
        MsgBox(opened.error, AppTitle, MsgIcon::Critical);
        return;
    }
    // Not a fault: the user stopped it. The next start asks again.
    MsgBox(opened.error + QLatin1Char(' ') +
               QCoreApplication::translate("tiravo::FirstStartDialog",
                                           "Start Tiravo again to give the password of ADMIN, "
                                           "or to choose the demo cinema."),
           AppTitle, MsgIcon::Information);
}

} // namespace tiravo
