/*
 * Screen for adding user accounts, and for renaming a user or giving them a new password. FillList
 * loads the users into the list, with a fixed mask in the password column and each userid as item
 * data. Clicking or activating a row switches to edit mode by copying the user's name and id into
 * the boxes. CmdSave_Click checks the boxes, then updates the chosen user when editing_ is set, or
 * else checks the name against the listed ones and adds a new user. On success it reloads the
 * list, clears the form and returns to add mode; a failed database call keeps the boxes and the
 * mode.
 */
#include "ui/shell/FrmCreate.h"

#include "core/program/Messages.h"
#include "core/sessions/Sessions.h"
#include "ui/shell/ShellWidgets.h"
#include "ui/widgets/FormHelpers.h"
#include "ui/widgets/ScreenHost.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tiravo {

// The same eight stars stand in every row, so the column reveals nothing, not even a password's
// length.
const QString FrmCreate::PasswordMask = QStringLiteral("********");

FrmCreate::FrmCreate(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(tr("Tiravo - Create User"));
    WithoutCloseButton(this);

    LvwUser = new QTreeWidget;
    LvwUser->setRootIsDecorated(false);
    LvwUser->setUniformRowHeights(true);
    LvwUser->setHeaderLabels({tr("User"), tr("Password")});
    LvwUser->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    LvwUser->header()->setStretchLastSection(false);
    LvwUser->setColumnWidth(1, 120);
    LvwUser->setAccessibleName(tr("Users"));
    LvwUser->setMinimumSize(340, 200);

    TxtUser = new QLineEdit;
    TxtPwd = new QLineEdit;
    TxtConfirm = new QLineEdit;
    // Passwords are secrets: typed behind a mask here too.
    TxtPwd->setEchoMode(QLineEdit::Password);
    TxtConfirm->setEchoMode(QLineEdit::Password);
    auto* userLabel = CaptionFor(tr("  User Name"), TxtUser);
    auto* pwdLabel = CaptionFor(tr("  Password"), TxtPwd);
    auto* confirmLabel = CaptionFor(tr("  Confirm"), TxtConfirm);
    for (QLineEdit* edit : {TxtUser, TxtPwd, TxtConfirm}) {
        edit->setMinimumWidth(200);
        SelectAllOnFocus(edit);
    }
    // The hidden label holds the userid as text from a row click until the save, where toInt reads
    // it back.
    LblId = new QLabel;
    LblId->setVisible(false);

    CmdSave = new QPushButton(tr("&Save"));
    CmdExit = new QPushButton(tr("E&xit"));
    connect(CmdSave, &QPushButton::clicked, this, &FrmCreate::CmdSave_Click);
    connect(CmdExit, &QPushButton::clicked, this, &FrmCreate::CmdExit_Click);
    // A click picks the user to edit; Enter on an item does the same by keyboard.
    connect(LvwUser, &QTreeWidget::itemClicked, this, &FrmCreate::LvwUser_Click);
    connect(LvwUser, &QTreeWidget::itemActivated, this, &FrmCreate::LvwUser_Click);

    auto* fields = new QGridLayout;
    fields->addWidget(userLabel, 0, 0);
    fields->addWidget(TxtUser, 0, 1);
    fields->addWidget(pwdLabel, 1, 0);
    fields->addWidget(TxtPwd, 1, 1);
    fields->addWidget(confirmLabel, 2, 0);
    fields->addWidget(TxtConfirm, 2, 1);
    fields->addWidget(LblId, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdSave);
    buttons->addWidget(CmdExit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LvwUser, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    setTabOrder(TxtUser, TxtPwd);
    setTabOrder(TxtPwd, TxtConfirm);
    setTabOrder(TxtConfirm, CmdSave);
    setTabOrder(CmdSave, CmdExit);
    // The list comes last in the tab order, after Exit, so that tabbing moves through the boxes
    // and buttons first.
    setTabOrder(CmdExit, LvwUser);
    InstallUpperKey(this);
    setFocusProxy(TxtUser);

    FillList();
}

void FrmCreate::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!placed_) {
        placed_ = true;
        CentreOnMain(this);
        TxtUser->setFocus();
    }
}

void FrmCreate::FillList()
{
    const DbResult<QList<UserRow>> users = ListUsers();
    if (!users)
        ShowDbError(users.error());
    // An empty or failed read returns before clear(), so the list keeps the rows it already
    // showed.
    if (!users || users->isEmpty())
        return;
    LvwUser->clear();
    // The items are built first and added in one call rather than one at a time.
    QList<QTreeWidgetItem*> items;
    for (const UserRow& user : *users) {
        auto* item = new QTreeWidgetItem({user.name, PasswordMask});
        item->setData(0, Qt::UserRole, user.userId);
        items.append(item);
    }
    LvwUser->addTopLevelItems(items);
}

void FrmCreate::LvwUser_Click(QTreeWidgetItem* item)
{
    // An empty list or a null item leaves the mode unchanged.
    if (!item || LvwUser->topLevelItemCount() == 0)
        return;
    // From here until a successful save, Save updates this user instead of adding a new one.
    editing_ = true;
    TxtUser->setText(item->text(0));
    // Only the hash is stored: the administrator types the new password.
    TxtPwd->clear();
    LblId->setText(item->data(0, Qt::UserRole).toString());
}

void FrmCreate::refuse(const QString& message, QLineEdit* focus)
{
    MsgBox(message);
    focus->setFocus();
}

void FrmCreate::CmdSave_Click()
{
    if (TxtUser->text().isEmpty())
        return refuse(tr("Enter he username!"), TxtUser);
    if (TxtPwd->text().isEmpty())
        return refuse(tr("Enter the password!"), TxtPwd);
    if (TxtConfirm->text().isEmpty())
        return refuse(tr("Confirm the password!"), TxtConfirm);
    if (TxtPwd->text().trimmed() != TxtConfirm->text().trimmed())
        return refuse(tr("Password is not same!"), TxtConfirm);
    if (!PasswordFits(TxtPwd->text()))
        return refuse(PasswordTooLongMessage(), TxtPwd);

    if (editing_) {
        if (const DbStatus updated =
                UpdateUser(LblId->text().toInt(), TxtUser->text(), TxtPwd->text());
            !updated)
            return ShowDbError(updated.error()); // the boxes keep what was typed
    } else {
        QStringList names;
        // The duplicate check uses the names as they were last loaded into the list; how names
        // compare is up to UserNameTaken.
        for (int i = 0; i < LvwUser->topLevelItemCount(); ++i)
            names.append(LvwUser->topLevelItem(i)->text(0));
        if (UserNameTaken(names, TxtUser->text().trimmed()))
            return refuse(tr("User already exists!"), TxtUser);
        const DbResult<int> id = AddUser(TxtUser->text(), TxtPwd->text());
        if (!id)
            return ShowDbError(id.error()); // the boxes keep what was typed
        // The new user's id is kept in LblId, the same place an edited user's id is held.
        LblId->setText(QString::number(*id));
    }
    FillList();
    ClearForm(this);
    // editing_ is reset only here, after a save that succeeded.
    editing_ = false;
    TxtUser->setFocus();
}

void FrmCreate::CmdExit_Click()
{
    CloseScreen(this);
}

} // namespace tiravo
