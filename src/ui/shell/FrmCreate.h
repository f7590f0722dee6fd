#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tiravo {

// The user accounts: adds users and renames them or sets their password.
class FrmCreate : public QWidget
{
    Q_OBJECT
public:
    explicit FrmCreate(QWidget* parent = nullptr);

    // What the list shows in the Password column: never a password or its hash.
    static const QString PasswordMask;

    QTreeWidget* LvwUser = nullptr;
    QLineEdit* TxtUser = nullptr;
    QLineEdit* TxtPwd = nullptr;
    QLineEdit* TxtConfirm = nullptr;
    QLabel* LblId = nullptr; // hidden: id of the user being edited or just added
    QPushButton* CmdSave = nullptr;
    QPushButton* CmdExit = nullptr;

    bool isEditing() const { return editing_; }

    void FillList();
    void LvwUser_Click(QTreeWidgetItem* item);
    void CmdSave_Click();
    void CmdExit_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Puts the focus on a box after a refusal.
    void refuse(const QString& message, QLineEdit* focus);

    bool editing_ = false;
    bool placed_ = false;
};

} // namespace tiravo
