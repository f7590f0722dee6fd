/*
 * The modal login dialog: user name and password boxes in a framed grid over the painted backdrop.
 * OK passes the two texts to LogIn, then either reports the failure and stays open for another
 * try, or stores the session, tells the screen host and accepts. Cancel and Esc both end in
 * reject.
 */
#include "ui/shell/frmLogin.h"

#include "core/program/Dates.h"
#include "core/program/Messages.h"
#include "core/sessions/Session.h"
#include "core/sessions/Sessions.h"
#include "ui/shell/ShellWidgets.h"
#include "ui/widgets/FormHelpers.h"
#include "ui/widgets/ScreenHost.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tiravo {

frmLogin::frmLogin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(tr("Please Login here to enter the Tiravo"));
    setWindowIcon(AppIcon());
    setModal(true);

    Label1 = new QLabel(QStringLiteral("TIRAVO"));
    QFont titleFont = Label1->font();
    titleFont.setBold(true);
    // Twice the default size plus six points: a 9-point default gives 24.
    titleFont.setPointSize(titleFont.pointSize() * 2 + 6);
    titleFont.setLetterSpacing(QFont::PercentageSpacing, 120);
    Label1->setFont(titleFont);
    // Transparent backgrounds let the painted backdrop show through the banner.
    Label1->setStyleSheet(QStringLiteral("color: #f8cf63; background: transparent;"));
    auto* picture = new QLabel;
    picture->setPixmap(ProductPicture(56));
    picture->setStyleSheet(QStringLiteral("background: transparent;"));

    txtUserName = new QLineEdit;
    txtPassword = new QLineEdit;
    txtPassword->setEchoMode(QLineEdit::Password);
    for (QLineEdit* edit : {txtUserName, txtPassword}) {
        edit->setMinimumWidth(220);
        SelectAllOnFocus(edit);
    }
    lblLabels.append(CaptionFor(tr("  &User Name:"), txtUserName));
    lblLabels.append(CaptionFor(tr("  &Password:"), txtPassword));

    cmdOK = new QPushButton(tr("OK"));
    // As the dialog's default button, OK takes Enter pressed in either box.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(tr("Cancel"));
    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);

    // The decorative frame around the boxes.
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("loginFrame"));
    frame->setFrameShape(QFrame::StyledPanel);
    // The style sheet is scoped to the frame's object name so the border does not cascade onto the
    // boxes and buttons inside it.
    frame->setStyleSheet(
        QStringLiteral("#loginFrame { background: palette(window); border: 2px solid #dc8f16; "
                       "border-radius: 6px; }"));
    auto* fields = new QGridLayout(frame);
    fields->setContentsMargins(18, 18, 18, 14);
    fields->setVerticalSpacing(10);
    fields->addWidget(lblLabels.at(0), 0, 0);
    fields->addWidget(txtUserName, 0, 1);
    fields->addWidget(lblLabels.at(1), 1, 0);
    fields->addWidget(txtPassword, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    fields->addLayout(buttons, 2, 0, 1, 2);

    auto* banner = new QHBoxLayout;
    banner->addWidget(picture);
    banner->addWidget(Label1);
    banner->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 16, 22, 22);
    layout->setSpacing(14);
    layout->addLayout(banner);
    layout->addWidget(frame);
    // The dialog takes the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(txtUserName, txtPassword);
    setTabOrder(txtPassword, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    InstallUpperKey(this);
    txtUserName->setFocus();
}

void frmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Over the middle of the main window's inner area.
    CentreOnMain(this);
}

void frmLogin::paintEvent(QPaintEvent*)
{
    PaintBackdrop(this, false);
}

void frmLogin::cmdOK_Click()
{
    const QString name = txtUserName->text();
    const LoginResult result = LogIn(name, txtPassword->text());
    // Every failure returns with the dialog still open. The box at fault gets the focus with its
    // text selected, so the next typing replaces it.
    switch (result.check) {
    case LoginCheck::UnknownUser:
        MsgBox(tr("Invalid Username, try again!"), tr("Login"));
        txtUserName->setFocus();
        txtUserName->selectAll();
        return;
    case LoginCheck::WrongPassword:
        MsgBox(tr("Invalid Password, try again!"), tr("Login"));
        txtPassword->setFocus();
        txtPassword->selectAll();
        return;
    case LoginCheck::AlreadyLoggedIn:
        MsgBox(AlreadyLoggedInMessage(result), AppTitle, MsgIcon::Critical);
        txtUserName->clear();
        txtPassword->clear();
        txtUserName->setFocus();
        return;
    case LoginCheck::Failed:
        ShowDbError(result.error);
        return; // the login stays open
    case LoginCheck::LoggedIn:
        break;
    }

    // LogIn has opened the server's session (its token) already.
    SetCurrentSession({name, result.userId, SessionToken()});
    // The window shows whose session it is and what the user may use.
    if (ScreenHost* host = ScreenHost::current())
        host->sessionStarted();
    // accept comes after the session is stored and announced, so the code that ran exec finds both
    // done when the dialog returns Accepted.
    accept();
    SetShortDateFormat();
}

void frmLogin::cmdCancel_Click()
{
    // QDialog::reject is named explicitly because reject below is overridden to call this slot; an
    // unqualified call would loop.
    QDialog::reject();
}

void frmLogin::reject()
{
    // Esc, which QDialog turns into reject, takes the same path as the Cancel button.
    cmdCancel_Click();
}

} // namespace tiravo
