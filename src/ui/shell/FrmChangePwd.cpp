/*
 * Screen on which a user's password is changed by giving the old one, together with FillUserCombo,
 * which FrmCloseSession also uses to list users. The constructor builds the form and fills the
 * user list. showEvent centres the screen on the main window on its first show only. CmdSave_Click
 * checks the boxes in form order, then passes the userid, the old password and the new one to
 * ChangePassword. A wrong old password or a database error leaves the form as typed; only a
 * successful change clears it.
 */
#include "ui/shell/FrmChangePwd.h"

#include "core/program/Messages.h"
#include "core/sessions/Sessions.h"
#include "ui/shell/ShellWidgets.h"
#include "ui/widgets/FormHelpers.h"
#include "ui/widgets/ScreenHost.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tiravo {

bool FillUserCombo(QComboBox* combo)
{
    // The combo is cleared first, so a refill never lists names twice; when the query fails the
    // combo stays empty and the error is shown.
    combo->clear();
    DbResult<QList<UserRow>> users = ListUsers();
    if (!users) {
        ShowDbError(users.error());
        return false;
    }
    // The order ignores case, so "anna", "BEN" and "carl" sort in that order; stable_sort keeps
    // equal names in the order the query gave them.
    std::stable_sort(users->begin(), users->end(), [](const UserRow& a, const UserRow& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    for (const UserRow& user : *users)
        combo->addItem(user.name, user.userId);
    // Index -1 leaves no user chosen, so the "Select any user!" check applies until one is picked.
    combo->setCurrentIndex(-1);
    return true;
}

FrmChangePwd::FrmChangePwd(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(tr("Tiravo - Change Password"));
    WithoutCloseButton(this);

    CmbUser = new QComboBox;
    TxtOld = new QLineEdit;
    TxtNew = new QLineEdit;
    TxtConfirm = new QLineEdit;
    auto* userLabel = CaptionFor(tr("  User"), CmbUser);
    auto* oldLabel = CaptionFor(tr("  Old Password"), TxtOld);
    auto* newLabel = CaptionFor(tr("  New Password"), TxtNew);
    auto* confirmLabel = CaptionFor(tr("  Confirm"), TxtConfirm);
    for (QLineEdit* edit : {TxtOld, TxtNew, TxtConfirm}) {
        edit->setEchoMode(QLineEdit::Password);
        // Each password box stops accepting characters at MaxPasswordLength as the user types.
        edit->setMaxLength(MaxPasswordLength);
        SelectAllOnFocus(edit);
    }
    CmbUser->setMinimumWidth(200);

    CmdSave = new QPushButton(tr("&Save"));
    CmdExit = new QPushButton(tr("E&xit"));
    connect(CmdSave, &QPushButton::clicked, this, &FrmChangePwd::CmdSave_Click);
    connect(CmdExit, &QPushButton::clicked, this, &FrmChangePwd::CmdExit_Click);
    SetDialogKeys(this, CmdSave, CmdExit);

    auto* fields = new QGridLayout;
    fields->addWidget(userLabel, 0, 0);
    fields->addWidget(CmbUser, 0, 1);
    fields->addWidget(oldLabel, 1, 0);
    fields->addWidget(TxtOld, 1, 1);
    fields->addWidget(newLabel, 2, 0);
    fields->addWidget(TxtNew, 2, 1);
    fields->addWidget(confirmLabel, 3, 0);
    fields->addWidget(TxtConfirm, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdSave);
    buttons->addWidget(CmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    setTabOrder(CmbUser, TxtOld);
    setTabOrder(TxtOld, TxtNew);
    setTabOrder(TxtNew, TxtConfirm);
    setTabOrder(TxtConfirm, CmdSave);
    setTabOrder(CmdSave, CmdExit);
    InstallUpperKey(this);
    setFocusProxy(CmbUser);

    FillUserCombo(CmbUser);
}

void FrmChangePwd::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // placed_ makes centring and the first focus happen on the first show only; later shows leave
    // the screen where the user put it.
    if (!placed_) {
        placed_ = true;
        CentreOnMain(this);
        CmbUser->setFocus();
    }
}

void FrmChangePwd::CmdSave_Click()
{
    // refuse shows the message and moves the focus to the box that needs fixing; `return
    // refuse(...)` compiles because both sides return void.
    auto refuse = [](const QString& message, QWidget* focus) {
        MsgBox(message);
        focus->setFocus();
    };
    if (CmbUser->currentIndex() < 0)
        return refuse(tr("Select any user!"), CmbUser);
    if (TxtOld->text().isEmpty())
        return refuse(tr("Enter your old password!"), TxtOld);
    if (TxtNew->text().isEmpty())
        return refuse(tr("Enter the new password!"), TxtNew);
    if (TxtConfirm->text().isEmpty())
        return refuse(tr("Confirm the password!"), TxtConfirm);
    // Spaces at either end do not count here: "ABC " and "ABC" pass as a match.
    if (TxtNew->text().trimmed() != TxtConfirm->text().trimmed())
        return refuse(tr("New Password does not match!"), TxtConfirm);

    const PasswordChangeResult changed =
        ChangePassword(CmbUser->currentData().toInt(), TxtOld->text(), TxtNew->text());
    switch (changed.outcome) {
    case PasswordChange::OldPasswordWrong:
        return refuse(tr("Old password does not match!"), TxtOld);
    case PasswordChange::Failed:
        ShowDbError(changed.error);
        return; // the boxes keep what was typed
    case PasswordChange::Changed:
        break;
    }
    // The form is cleared only after ChangePassword reports Changed; every earlier exit keeps the
    // boxes as they are.
    ClearForm(this);
}

void FrmChangePwd::CmdExit_Click()
{
    CloseScreen(this);
}

} // namespace tiravo
