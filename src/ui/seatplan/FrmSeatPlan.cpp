/*
 * Edits the seat plan of one class of a hall on a zoomable grid. Picking a hall restores that
 * hall's stored zoom and fills its classes; picking a class loads its plan into the grid and
 * records which cells hold seats as the stored state. Cell clicks change the grid only once a hall
 * and a class are both chosen, and Save writes the grid back, reacting to each save outcome. The
 * unsaved-changes test that closing consults compares the grid's seat cells with the stored ones.
 */
#include "ui/seatplan/FrmSeatPlan.h"

#include "core/masters/Masters.h"
#include "core/program/Messages.h"
#include "core/seatplan/SeatPlan.h"
#include "ui/widgets/BusyPointer.h"
#include "ui/widgets/FormHelpers.h"
#include "ui/widgets/ScreenHost.h"
#include "ui/widgets/SeatMapView.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tiravo {

namespace {

// The indices of the cells that hold a seat, in ascending order; HasUnsavedChanges compares only
// these, so two grids with seats in the same cells count as equal.
QList<int> seatCells(const SeatCells& cells)
{
    QList<int> seats;
    for (int cell = 0; cell < cells.cellCount(); ++cell) {
        if (cells.holdsSeat(cell))
            seats.append(cell);
    }
    return seats;
}

} // namespace

FrmSeatPlan::FrmSeatPlan(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(tr("Tiravo - Seat Plan "));

    Image1 = new QFrame(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setStyleSheet(QStringLiteral(
        "QFrame#Image1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #6b1118, "
        "stop:0.55 #2a1420, stop:1 #101018); }"
        "QFrame#Image1 QLabel { color: #fff6d8; font-weight: bold; }"));

    LblHall = new QLabel(tr("  Hall Name"), Image1);
    CmbHall = new QComboBox(Image1);
    CmbHall->setAccessibleName(tr("Hall Name"));
    CmbHall->setMinimumWidth(245);
    LblHall->setBuddy(CmbHall);

    LblClass = new QLabel(tr("  Class"), Image1);
    CmbClass = new QComboBox(Image1);
    CmbClass->setAccessibleName(tr("Class"));
    CmbClass->setMinimumWidth(200);
    LblClass->setBuddy(CmbClass);

    CmdSave = new QPushButton(tr("&Save Plan"), Image1);
    CmdExit = new QPushButton(tr("E&xit"), Image1);

    auto* band = new QHBoxLayout(Image1);
    band->setContentsMargins(8, 8, 8, 8);
    band->addWidget(LblHall);
    band->addWidget(CmbHall);
    band->addSpacing(16);
    band->addWidget(LblClass);
    band->addWidget(CmbClass);
    Picture1 = new SeatGrid;
    PlanView = new SeatMapView(Picture1, this);
    PlanView->addZoomKeys(this);
    connect(PlanView, &SeatMapView::zoomChanged, this, [this](int pitch) {
        // HallId 0 means no hall is chosen yet, so zooming before a choice is not stored; the zoom
        // is kept per hall under the key plan.
        if (HallId != 0)
            StoreZoom(QStringLiteral("plan"), HallId, pitch);
    });

    band->addStretch(1);
    band->addWidget(PlanView->createZoomButtons());
    band->addSpacing(12);
    band->addWidget(CmdSave);
    band->addWidget(CmdExit);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Image1);
    layout->addWidget(PlanView, 1);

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
    // The blocker lasts until the constructor returns, so CmbHall_Click does not run for this
    // fill: HallId stays 0 and no class list is filled until the user's selection changes the
    // index.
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
    if (sub && sub->mdiArea()) {
        sub->move(0, 0);
        sub->resize(sub->mdiArea()->viewport()->size());
    }
}

void FrmSeatPlan::CmbHall_Click()
{
    if (CmbHall->currentIndex() < 0)
        return;
    HallId = CmbHall->currentData().toLongLong();
    PlanView->setZoom(StoredZoom(QStringLiteral("plan"), HallId));
    // Blocked so the fill does not load a plan; CmbClass_Click runs only on a selection made
    // afterwards.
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
    // After a successful load the grid's seats become the stored state, so a freshly loaded plan
    // has no unsaved changes.
    keepAsStored();
    Picture1->refresh();
}

void FrmSeatPlan::keepAsStored()
{
    stored_ = CmbClass->currentIndex() < 0 ? QList<int>() : seatCells(Picture1->cells());
}

bool FrmSeatPlan::HasUnsavedChanges() const
{
    return CmbClass->currentIndex() >= 0 && seatCells(Picture1->cells()) != stored_;
}

void FrmSeatPlan::closeEvent(QCloseEvent* event)
{
    if (!HasUnsavedChanges()) {
        QWidget::closeEvent(event);
        return;
    }
    enum { Save, Discard, Keep };
    const int choice =
        MsgChoice(tr("The seat plan of class %1 in %2 has changes that are not saved. Save them "
                     "before the screen closes?")
                      .arg(CmbClass->currentText(), CmbHall->currentText()),
                  AppTitle, {tr("&Save"), tr("&Discard"), tr("Cancel")}, Save, Keep);
    // Closing goes on after Discard, or after Save when the save succeeded; Cancel or a failed
    // save ignores the event and the screen stays open with its changes.
    if (choice == Discard || (choice == Save && CmdSave_Click())) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
}

void FrmSeatPlan::ImgSeat_MouseDown(int Index, bool range)
{
    if (CmbHall->currentIndex() < 0) {
        MsgBox(tr("Please select any hall!"), tr("Empty"), MsgIcon::Information);
        CmbHall->setFocus();
        return;
    }
    if (CmbClass->currentIndex() < 0) {
        MsgBox(tr("Please select any class!"), tr("Empty"), MsgIcon::Information);
        CmbClass->setFocus();
        return;
    }
    // LastCell goes with the click so that a Shift range can reach from the cell clicked before.
    ClickCell(Picture1->cells(), LastCell, Index, range);
    Picture1->refresh();
}

void FrmSeatPlan::ArrangeSeatNo(int Index)
{
    // Qualified because this member's own name would otherwise hide the free function it calls.
    tiravo::ArrangeSeatNo(Picture1->cells(), Index);
    Picture1->refresh();
}

bool FrmSeatPlan::CmdSave_Click()
{
    if (CmbHall->currentIndex() < 0 || CmbClass->currentIndex() < 0)
        return false;
    // The immediately called lambda limits the busy pointer to the save itself, so it is gone
    // before any message box appears.
    const SeatPlanSave saved = [&] {
        const BusyPointer busy;
        return SaveSeatPlan(HallId, CmbClass->currentData().toLongLong(), Picture1->cells());
    }();
    switch (saved.outcome) {
    case PlanSaveOutcome::Saved:
        // The saved grid becomes the stored state, so a close right after saving does not ask.
        keepAsStored();
        MsgBox(tr("Seat Plan saved!"), tr("Saved"), MsgIcon::Information);
        return true;
    case PlanSaveOutcome::Conflict:
        MsgBox(tr("The seats are already booked in this row!"), tr("Redundancy"),
               MsgIcon::Critical);
        // Clears the whole row holding the conflicting cell, on the grid only; the grid then
        // differs from the stored plan and counts as unsaved.
        Picture1->cells().clearRow(RowOfCell(saved.conflictCell));
        Picture1->refresh();
        break;
    case PlanSaveOutcome::SeatBooked:
        MsgBox(tr("Seat %1 has tickets for a show today or later! The plan cannot move or "
                  "remove it.")
                   .arg(saved.bookedSeat),
               tr("Redundancy"), MsgIcon::Critical);
        break;
    case PlanSaveOutcome::ClassGone:
        MsgBox(tr("This class is no longer a class of this hall! Select the class "
                  "again."),
               tr("Error"), MsgIcon::Critical);
        // Refills the class list for HallId with signals blocked and restores the hall's stored
        // zoom.
        CmbHall_Click(); // the classes the hall has now
        CmbClass->setFocus();
        break;
    case PlanSaveOutcome::Failed:
        ShowDbError(saved.error);
        break;
    }
    return false;
}

void FrmSeatPlan::CmdExit_Click()
{
    CloseScreen(this);
}

} // namespace tiravo
