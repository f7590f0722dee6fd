#pragma once

#include <QWidget>

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;

namespace tiravo {

// Ends the session of one user, or of all users, whose program stopped
// without logging off; asks for ADMIN's password first.
class FrmCloseSession : public QWidget
{
    Q_OBJECT
public:
    explicit FrmCloseSession(QWidget* parent = nullptr);

    QComboBox* CmbUser = nullptr; // "ALL", then the user names (item data = userid)
    QPushButton* CmdOK = nullptr;
    QPushButton* CmdCancel = nullptr;
    QFrame* FrAdmin = nullptr; // the administrator password, hidden until asked for
    QLineEdit* TxtPAss = nullptr;
    QPushButton* CmdOK1 = nullptr;

    void CmdOK_Click();
    void CmdOK1_Click();
    void CmdCancel_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool placed_ = false;
};

} // namespace tiravo
