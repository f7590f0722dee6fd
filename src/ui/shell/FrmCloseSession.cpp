/*
 * Screen for ending the open sessions of one user or of all users. The constructor lists the open
 * sessions and fills a user combo that starts with an ALL entry carrying no item data. Clicking a
 * session row picks that row's user in the combo by userid. CmdOK_Click only reveals the admin
 * password panel, once a user is chosen. CmdOK1_Click checks ADMIN's password, then calls
 * TerminateSession with the chosen userid, or with no id for ALL, and reloads the list. A wrong
 * password or a failed read hides the panel again, so the password must be asked for anew.
 */
#include "ui/shell/FrmCloseSession.h"

#include "core/program/Dates.h"
#include "core/program/Messages.h"
#include "core/sessions/SessionPlace.h"
#include "core/sessions/Sessions.h"
#include "ui/shell/FrmChangePwd.h"
#include "ui/shell/ShellWidgets.h"
#include "ui/widgets/FormHelpers.h"
#include "ui/widgets/ScreenHost.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tiravo {

FrmCloseSession::FrmCloseSession(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(tr("Terminate Session"));
    WithoutCloseButton(this);

    LvwSession = new QTreeWidget;
    LvwSession->setRootIsDecorated(false);
    LvwSession->setHeaderLabels(
        {tr("User"), tr("Computer"), tr("Program"), tr("Logged in"), tr("State")});
    LvwSession->setAccessibleName(tr("Users logged in"));
    LvwSession->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    LvwSession->setMinimumSize(520, 140);
    auto* sessionsLabel = CaptionFor(tr("  Logged in now"), LvwSession);
    CmbUser = new QComboBox;
    CmbUser->setMinimumWidth(200);
    auto* userLabel = CaptionFor(tr("  User"), CmbUser);
    CmdOK = new QPushButton(tr("&Ok"));
    CmdCancel = new QPushButton(tr("&Cancel"));

    FrAdmin = new QFrame;
    FrAdmin->setFrameShape(QFrame::StyledPanel);
    auto* picture = new QLabel;
    picture->setPixmap(ProductPicture(32));
    TxtPAss = new QLineEdit;
    TxtPAss->setEchoMode(QLineEdit::Password);
    TxtPAss->setMaxLength(MaxPasswordLength);
    SelectAllOnFocus(TxtPAss);
    auto* passLabel = CaptionFor(tr("  Admin Password"), TxtPAss);
    // Its own letter: both buttons show at once.
    CmdOK1 = new QPushButton(tr("&Terminate"));
    CmdOK1->setAccessibleName(tr("Terminate the session"));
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

    connect(LvwSession, &QTreeWidget::itemClicked, this, &FrmCloseSession::LvwSession_Click);
    connect(CmdOK, &QPushButton::clicked, this, &FrmCloseSession::CmdOK_Click);
    connect(CmdOK1, &QPushButton::clicked, this, &FrmCloseSession::CmdOK1_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmCloseSession::CmdCancel_Click);
    // Enter in the password box clicks Terminate, so the check runs without leaving the box.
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
    layout->addWidget(sessionsLabel);
    layout->addWidget(LvwSession);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(FrAdmin);
    layout->addStretch();

    setTabOrder(LvwSession, CmbUser);
    setTabOrder(CmbUser, CmdOK);
    setTabOrder(CmdOK, CmdCancel);
    // The panel's two widgets end the tab order; while the panel is hidden Qt gives them no focus.
    setTabOrder(CmdCancel, TxtPAss);
    setTabOrder(TxtPAss, CmdOK1);
    InstallUpperKey(this);
    setFocusProxy(CmbUser);

    // Nothing is chosen at first: ending every session is a choice of its own.
    if (FillUserCombo(CmbUser)) {
        // ALL is added only after a successful fill and goes to index 0, ahead of the sorted
        // names; when the fill fails the combo stays empty and has no ALL entry.
        CmbUser->insertItem(0, tr("ALL")); // no item data: every user
        CmbUser->setCurrentIndex(-1);
    }
    FillSessions();
}

bool FrmCloseSession::FillSessions()
{
    // The query runs before clear(), so a failed read leaves the rows that were already listed.
    const DbResult<QList<OpenSession>> sessions = OpenSessions();
    if (!sessions) {
        ShowDbError(sessions.error());
        return false;
    }
    LvwSession->clear();
    for (const OpenSession& s : *sessions) {
        QString state;
        QString why;
        switch (s.state) {
        case SessionState::Running:
            state = tr("running");
            why = tr("The program of this session is running.");
            break;
        case SessionState::Ended:
            state = tr("ended");
            why = tr("The program of this session has ended without logging off; "
                     "the session is released when the user logs in again.");
            break;
        case SessionState::Unknown:
            // Unknown splits on whether a place was recorded: a session on another computer reads
            // "unknown", one with no place at all reads "not recorded".
            state = s.place.isKnown() ? tr("unknown") : tr("not recorded");
            why = s.place.isKnown() ? tr("The program runs on another computer and "
                                         "cannot be looked at from here.")
                                    : tr("The session was opened by an earlier "
                                         "release, which did not record where.");
            break;
        }
        // The time reads as the program's date format followed by " HH:mm", such as the date then
        // " 14:05"; an invalid time leaves the column empty.
        const QString since = s.since.isValid() ? FormatDate(s.since.date()) +
                                                      s.since.toString(QStringLiteral(" HH:mm"))
                                                : QString();
        auto* item = new QTreeWidgetItem(
            LvwSession, {s.user, s.place.host, DescribeProgram(s.place), since, state});
        // Column 0 carries the userid, which LvwSession_Click matches against the combo's item
        // data.
        item->setData(0, Qt::UserRole, s.userId);
        item->setToolTip(4, why);
    }
    return true;
}

void FrmCloseSession::LvwSession_Click(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // The match is by userid; ALL has no data and is never matched, and a userid with no combo
    // entry leaves the choice as it was.
    const int index = CmbUser->findData(item->data(0, Qt::UserRole));
    if (index >= 0)
        CmbUser->setCurrentIndex(index);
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
    // The combo stays at index -1 until a user or ALL is picked, so the panel cannot open before
    // then.
    if (CmbUser->currentIndex() < 0) {
        MsgBox(tr("Select any user!"));
        CmbUser->setFocus();
        return;
    }
    FrAdmin->setVisible(true);
    TxtPAss->setFocus();
    TxtPAss->selectAll();
}

void FrmCloseSession::CmdOK1_Click()
{
    DbStatus read;
    // A false result covers both a wrong password and a failed read; read tells the two apart, and
    // a successful read means the password was wrong.
    if (!CheckAdminPassword(TxtPAss->text(), &read)) {
        if (read)
            MsgBox(tr("Password does not match!"), AppTitle, MsgIcon::Critical);
        else
            ShowDbError(read.error());
        FrAdmin->setVisible(false);
        return;
    }
    // With no user chosen there is nothing to end, so the click does nothing further.
    if (CmbUser->currentIndex() < 0)
        return;
    // The "ALL" entry carries no userid; a user who happens to be named ALL does.
    const QVariant userId = CmbUser->currentData();
    // std::nullopt asks TerminateSession to end the sessions of every user; a valid item data
    // gives it that one userid.
    if (const DbStatus ended =
            TerminateSession(userId.isValid() ? std::optional<int>(userId.toInt()) : std::nullopt);
        !ended)
        return ShowDbError(ended.error()); // nothing was terminated
    // After success the panel is hidden and the list reloaded, so the next termination asks for
    // the password again.
    MsgBox(tr("Session Terminated!"), AppTitle, MsgIcon::Information);
    FrAdmin->setVisible(false);
    FillSessions();
}

void FrmCloseSession::CmdCancel_Click()
{
    CloseScreen(this);
}

} // namespace tiravo
