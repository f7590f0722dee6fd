#pragma once

#include <QWidget>

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tiravo {

// Ends the session of one user, or of all users, whose program stopped
// without logging off; asks for ADMIN's password first. Lists who is logged
// in and where; no user is chosen until ADMIN chooses one.
class FrmCloseSession : public QWidget
{
    Q_OBJECT
public:
    explicit FrmCloseSession(QWidget* parent = nullptr);

    // The users logged in: user, computer, program, since, state (item data = userid).
    QTreeWidget* LvwSession = nullptr;
    QComboBox* CmbUser = nullptr; // "ALL", then the user names (item data = userid)
    QPushButton* CmdOK = nullptr;
    QPushButton* CmdCancel = nullptr;
    QFrame* FrAdmin = nullptr; // the administrator password, hidden until asked for
    QLineEdit* TxtPAss = nullptr;
    QPushButton* CmdOK1 = nullptr;

    void LvwSession_Click(QTreeWidgetItem* item);
    void CmdOK_Click();
    void CmdOK1_Click();
    void CmdCancel_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Lists the open sessions again; false when the query failed (shown).
    bool FillSessions();

    bool placed_ = false;
};

} // namespace tiravo
