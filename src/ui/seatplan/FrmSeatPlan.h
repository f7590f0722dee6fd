#pragma once

#include "ui/widgets/SeatGrid.h"

#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace tiravo {

// The seat plan designer: the seats of one class of a hall are laid out on
// the grid and saved as that class's plan.
class FrmSeatPlan : public QWidget
{
    Q_OBJECT
public:
    explicit FrmSeatPlan(QWidget* parent = nullptr);

    QFrame* Image1 = nullptr; // the banner behind the lists and buttons
    QLabel* LblHall = nullptr;
    QComboBox* CmbHall = nullptr;
    QLabel* LblClass = nullptr;
    QComboBox* CmbClass = nullptr;
    QPushButton* CmdSave = nullptr;
    QPushButton* CmdExit = nullptr;
    SeatGrid* Picture1 = nullptr; // the grid

    qint64 HallId = 0; // the hall chosen last
    int LastCell = 0;  // the cell clicked last; not reset by a change of hall or class

    // A mouse button on a cell or Space on the cell cursor; range with Shift.
    void ImgSeat_MouseDown(int Index, bool range);
    void ArrangeSeatNo(int Index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CmbHall_Click();
    void CmbClass_Click();
    void CmdSave_Click();
    void CmdExit_Click();

    bool placed_ = false;
};

} // namespace tiravo
