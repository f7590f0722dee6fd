/*
 * Declares the about box; its labels and buttons are public members set up by the constructor, and
 * placed_ records whether the first show has centred it already.
 */
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace tiravo {

// The program's title and version; starts the machine's system-information program.
class frmAbout : public QWidget
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;

    void cmdOK_Click();
    void StartSysInfo();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool placed_ = false;
};

} // namespace tiravo
