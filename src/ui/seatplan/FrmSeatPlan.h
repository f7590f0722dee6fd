#pragma once

#include "ui/widgets/SeatGrid.h"

#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace tiravo {

class SeatMapView;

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
    SeatGrid* Picture1 = nullptr;    // the grid
    SeatMapView* PlanView = nullptr; // the grid's zoom, as its user left it per hall

    qint64 HallId = 0; // the hall chosen last
    int LastCell = 0;  // the cell clicked last; not reset by a change of hall or class

    // A mouse button on a cell or Space on the cell cursor; range with Shift.
    void ImgSeat_MouseDown(int Index, bool range);
    void ArrangeSeatNo(int Index);

    // The grid differs from the plan of the class as it was loaded or saved.
    bool HasUnsavedChanges() const;

protected:
    void showEvent(QShowEvent* event) override;
    // Exit, the window's close button and a Log Off ask before unsaved
    // changes are lost: save, discard, or keep the screen open.
    void closeEvent(QCloseEvent* event) override;

private:
    void CmbHall_Click();
    void CmbClass_Click();
    // True when the plan was saved.
    bool CmdSave_Click();
    void CmdExit_Click();
    void keepAsStored();

    bool placed_ = false;
    QList<int> stored_; // the seat cells of the class as loaded or saved
};

} // namespace tiravo
