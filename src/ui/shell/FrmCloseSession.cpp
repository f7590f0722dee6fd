#include "ui/shell/FrmCloseSession.h"

#include "core/db/Messages.h"
#include "core/sessions/Sessions.h"
#include "ui/shell/FrmChangePwd.h"
#include "ui/shell/MDIMain.h"
#include "ui/shell/ShellWidgets.h"
#include "ui/widgets/FormHelpers.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tiravo {

FrmCloseSession::FrmCloseSession(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Terminate Session"));
    WithoutCloseButton(this);

    CmbUser = new QComboBox;
    CmbUser->setMinimumWidth(200);
    auto* userLabel = CaptionFor(QStringLiteral("  User"), CmbUser);
    CmdOK = new QPushButton(QStringLiteral("&Ok"));
    CmdCancel = new QPushButton(QStringLiteral("&Cancel"));

    FrAdmin = new QFrame;
    FrAdmin->setFrameShape(QFrame::StyledPanel);
    auto* picture = new QLabel;
    picture->setPixmap(ProductPicture(32));
    TxtPAss = new QLineEdit;
    TxtPAss->setEchoMode(QLineEdit::Password);
    TxtPAss->setMaxLength(MaxPasswordLength);
    SelectAllOnFocus(TxtPAss);
    auto* passLabel = CaptionFor(QStringLiteral("  Admin Password"), TxtPAss);
    CmdOK1 = new QPushButton(QStringLiteral("&Ok"));
    CmdOK1->setAccessibleName(QStringLiteral("Ok, terminate"));
    auto* panel = new QHBoxLayout(FrAdmin);
    panel->addWidget(picture);
    panel->addWidget(passLabel);
    panel->addWidget(TxtPAss, 1);
    panel->addWidget(CmdOK1);
    TxtPAss->setMinimumWidth(160);
    // Room for the panel while it is hidden, so that showing it moves nothing.
    QSizePolicy keepRoom = FrAdmin->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    FrAdmin->setSizePolicy(keepRoom);
    FrAdmin->setVisible(false);

    connect(CmdOK, &QPushButton::clicked, this, &FrmCloseSession::CmdOK_Click);
    connect(CmdOK1, &QPushButton::clicked, this, &FrmCloseSession::CmdOK1_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmCloseSession::CmdCancel_Click);
    connect(TxtPAss, &QLineEdit::returnPressed, CmdOK1, &QPushButton::click);
    // Enter presses the focused button.
    SetDialogKeys(this, nullptr, nullptr);

    auto* top = new QHBoxLayout;
    top->addWidget(userLabel);
    top->addWidget(CmbUser, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdOK);
    buttons->addWidget(CmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(FrAdmin);
    layout->addStretch();

    setTabOrder(CmbUser, CmdOK);
    setTabOrder(CmdOK, CmdCancel);
    setTabOrder(CmdCancel, TxtPAss);
    setTabOrder(TxtPAss, CmdOK1);
    InstallUpperKey(this);
    setFocusProxy(CmbUser);

    if (FillUserCombo(CmbUser)) {
        CmbUser->insertItem(0, QStringLiteral("ALL")); // no item data: every user
        CmbUser->setCurrentIndex(0);
    }
}

void FrmCloseSession::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!placed_) {
        placed_ = true;
        CentreOnMain(this);
        CmbUser->setFocus();
    }
}

void FrmCloseSession::CmdOK_Click()
{
    FrAdmin->setVisible(true);
    TxtPAss->setFocus();
    TxtPAss->selectAll();
}

void FrmCloseSession::CmdOK1_Click()
{
    DbStatus read;
    if (!CheckAdminPassword(TxtPAss->text(), &read)) {
        if (read)
            MsgBox(QStringLiteral("Password does not match!"), AppTitle, MsgIcon::Critical);
        else
            ShowDbError(read.error());
        FrAdmin->setVisible(false);
        return;
    }
    if (CmbUser->currentIndex() < 0)
        return;
    // The "ALL" entry carries no userid; a user who happens to be named ALL does.
    const QVariant userId = CmbUser->currentData();
    if (const DbStatus ended =
            TerminateSession(userId.isValid() ? std::optional<int>(userId.toInt()) : std::nullopt);
        !ended)
        return ShowDbError(ended.error()); // nothing was terminated
    MsgBox(QStringLiteral("Session Terminated!"), AppTitle, MsgIcon::Information);
    FrAdmin->setVisible(false);
}

void FrmCloseSession::CmdCancel_Click()
{
    CloseScreen(this);
}

} // namespace tiravo
