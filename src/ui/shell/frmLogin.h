#pragma once

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tiravo {

// The login: checks the user's name and password, refuses a user who is
// logged in at another counter, and prepares the main window for the user.
class frmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QList<QLabel*> lblLabels; // 0: user name, 1: password
    QLineEdit* txtUserName = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdOK_Click();
    void cmdCancel_Click();

public Q_SLOTS:
    // Esc, like Cancel: the caller ends the program.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tiravo
