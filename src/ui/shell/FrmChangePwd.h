#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tiravo {

// Changes the password of a user who knows the old one.
class FrmChangePwd : public QWidget
{
    Q_OBJECT
public:
    explicit FrmChangePwd(QWidget* parent = nullptr);

    QComboBox* CmbUser = nullptr; // user names, item data = userid
    QLineEdit* TxtOld = nullptr;
    QLineEdit* TxtNew = nullptr;
    QLineEdit* TxtConfirm = nullptr;
    QPushButton* CmdSave = nullptr;
    QPushButton* CmdExit = nullptr;

    void CmdSave_Click();
    void CmdExit_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool placed_ = false;
};

// Fills a drop-down list with the user names, sorted, each carrying its userid.
// False when the query failed (reported).
bool FillUserCombo(QComboBox* combo);

} // namespace tiravo
