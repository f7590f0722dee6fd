#include "ui/seatplan/FrmSeatPlan.h"

#include "core/db/Messages.h"
#include "core/masters/Masters.h"
#include "core/seatplan/SeatPlan.h"
#include "ui/shell/MDIMain.h"
#include "ui/widgets/BusyPointer.h"
#include "ui/widgets/FormHelpers.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tiravo {

FrmSeatPlan::FrmSeatPlan(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Tiravo - Seat Plan "));

    Image1 = new QFrame(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setStyleSheet(QStringLiteral(
        "QFrame#Image1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #6b1118, "
        "stop:0.55 #2a1420, stop:1 #101018); }"
        "QFrame#Image1 QLabel { color: #fff6d8; font-weight: bold; }"));

    LblHall = new QLabel(QStringLiteral("  Hall Name"), Image1);
    CmbHall = new QComboBox(Image1);
    CmbHall->setAccessibleName(QStringLiteral("Hall Name"));
    CmbHall->setMinimumWidth(245);
    LblHall->setBuddy(CmbHall);

    LblClass = new QLabel(QStringLiteral("  Class"), Image1);
    CmbClass = new QComboBox(Image1);
    CmbClass->setAccessibleName(QStringLiteral("Class"));
    CmbClass->setMinimumWidth(200);
    LblClass->setBuddy(CmbClass);

    CmdSave = new QPushButton(QStringLiteral("&Save Plan"), Image1);
    CmdExit = new QPushButton(QStringLiteral("E&xit"), Image1);

    auto* band = new QHBoxLayout(Image1);
    band->setContentsMargins(8, 8, 8, 8);
    band->addWidget(LblHall);
    band->addWidget(CmbHall);
    band->addSpacing(16);
    band->addWidget(LblClass);
    band->addWidget(CmbClass);
    band->addStretch(1);
    band->addWidget(CmdSave);
    band->addWidget(CmdExit);

    Picture1 = new SeatGrid(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Image1);
    layout->addWidget(Picture1, 1);

    // Choose, lay out, then save.
    setTabOrder(CmbHall, CmbClass);
    setTabOrder(CmbClass, Picture1);
    setTabOrder(Picture1, CmdSave);
    setTabOrder(CmdSave, CmdExit);

    connect(CmbHall, &QComboBox::currentIndexChanged, this, &FrmSeatPlan::CmbHall_Click);
    connect(CmbClass, &QComboBox::currentIndexChanged, this, &FrmSeatPlan::CmbClass_Click);
    connect(CmdSave, &QPushButton::clicked, this, &FrmSeatPlan::CmdSave_Click);
    connect(CmdExit, &QPushButton::clicked, this, &FrmSeatPlan::CmdExit_Click);
    connect(Picture1, &SeatGrid::cellPressed, this, &FrmSeatPlan::ImgSeat_MouseDown);

    // Filling a list passes through a first entry; only the user's choice counts.
    const QSignalBlocker quiet(CmbHall);
    FillCombo(CmbHall, HallChoices());
}

void FrmSeatPlan::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (placed_)
        return;
    placed_ = true;
    // The grid is as wide as the main window allows: top left, filling it.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    MDIMain* main = MDIMain::instance();
    if (sub && main) {
        sub->move(0, 0);
        sub->resize(main->mdiArea()->viewport()->size());
    }
}

void FrmSeatPlan::CmbHall_Click()
{
    if (CmbHall->currentIndex() < 0)
        return;
    HallId = CmbHall->currentData().toLongLong();
    const QSignalBlocker quiet(CmbClass);
    FillCombo(CmbClass, ClassChoices(HallId));
}

void FrmSeatPlan::CmbClass_Click()
{
    if (CmbClass->currentIndex() < 0)
        return;
    if (const DbStatus loaded =
            LoadSeatPlan(HallId, CmbClass->currentData().toLongLong(), Picture1->cells());
        !loaded) {
        ShowDbError(loaded.error());
        // Without the stored plan on the grid a save would overwrite it.
        CmbClass->setCurrentIndex(-1);
    }
    Picture1->refresh();
}

void FrmSeatPlan::ImgSeat_MouseDown(int Index, bool range)
{
    if (CmbHall->currentIndex() < 0) {
        MsgBox(QStringLiteral("Please select any hall!"), QStringLiteral("Empty"),
               MsgIcon::Information);
        CmbHall->setFocus();
        return;
    }
    if (CmbClass->currentIndex() < 0) {
        MsgBox(QStringLiteral("Please select any class!"), QStringLiteral("Empty"),
               MsgIcon::Information);
        CmbClass->setFocus();
        return;
    }
    ClickCell(Picture1->cells(), LastCell, Index, range);
    Picture1->refresh();
}

void FrmSeatPlan::ArrangeSeatNo(int Index)
{
    tiravo::ArrangeSeatNo(Picture1->cells(), Index);
    Picture1->refresh();
}

void FrmSeatPlan::CmdSave_Click()
{
    if (CmbHall->currentIndex() < 0 || CmbClass->currentIndex() < 0)
        return;
    const SeatPlanSave saved = [&] {
        const BusyPointer busy;
        return SaveSeatPlan(HallId, CmbClass->currentData().toLongLong(), Picture1->cells());
    }();
    switch (saved.outcome) {
    case PlanSaveOutcome::Saved:
        MsgBox(QStringLiteral("Seat Plan saved!"), QStringLiteral("Saved"), MsgIcon::Information);
        break;
    case PlanSaveOutcome::Conflict:
        MsgBox(QStringLiteral("The seats are already booked in this row!"),
               QStringLiteral("Redundancy"), MsgIcon::Critical);
        Picture1->cells().clearRow(RowOfCell(saved.conflictCell));
        Picture1->refresh();
        break;
    case PlanSaveOutcome::SeatBooked:
        MsgBox(QStringLiteral("Seat ") + saved.bookedSeat +
                   QStringLiteral(" has tickets for a show today or later! The plan cannot move "
                                  "or remove it."),
               QStringLiteral("Redundancy"), MsgIcon::Critical);
        break;
    case PlanSaveOutcome::ClassGone:
        MsgBox(QStringLiteral("This class is no longer a class of this hall! Select the class "
                              "again."),
               QStringLiteral("Error"), MsgIcon::Critical);
        CmbHall_Click(); // the classes the hall has now
        CmbClass->setFocus();
        break;
    case PlanSaveOutcome::Failed:
        ShowDbError(saved.error);
        break;
    }
}

void FrmSeatPlan::CmdExit_Click()
{
    CloseScreen(this);
}

} // namespace tiravo
