/*
 * Edits the hall names through the shared master screen, with one name field, a one-column list
 * that OpenList fills from HallList, and the delete texts in deleteSteps. After a successful save
 * it tells the current ScreenHost, when there is one, that the halls have changed.
 */
#include "ui/masters/FrmHall.h"

#include "core/masters/Masters.h"
#include "core/program/Messages.h"
#include "ui/widgets/FormHelpers.h"
#include "ui/widgets/ScreenHost.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace tiravo {

FrmHall::FrmHall(QWidget* parent)
    : MasterScreen(tr("Hall"), {tr("&Delete  (F4)"), tr("&Save   (F7)"), tr("E&xit      (F8)")},
                   parent)
{
    TxtName = new QLineEdit(this);
    addField(tr("  Hall Name"), TxtName);
    SelectAllOnFocus(TxtName);
    LvwHall = createList(tr("Halls"), {tr("Hall Name")});
    placeButtons({CmdDelete, CmdSave, CmdExit});
    setTabChain({TxtName});
    setPreferredSize(QSize(560, 400));

    OpenList([this]() -> DbResult<QList<MasterRow>> {
        const DbResult<QList<HallRecord>> halls = HallList();
        if (!halls)
            return halls.error();
        QList<MasterRow> rows;
        for (const HallRecord& hall : *halls)
            rows.append({hall.hallId, {hall.name}, [this, hall] {
                             TxtName->setText(hall.name);
                         }});
        return rows;
    });
}

void FrmHall::clearFields()
{
    TxtName->clear();
}

void FrmHall::Save()
{
    if (TxtName->text().isEmpty()) {
        MsgBox(tr("Enter the name of the Hall!"), tr("Compulsory Field"), MsgIcon::Critical);
        TxtName->setFocus();
        return;
    }
    // The id is 0 when adding, or else the id of the hall being edited.
    qint64 id = canAdd() ? 0 : recordId();
    const SaveResult saved = SaveHall(id, TxtName->text());
    switch (saved.outcome) {
    case SaveOutcome::Saved:
        break;
    case SaveOutcome::Duplicate:
        MsgBox(tr("Duplicate name!"), tr("Redundancy"), MsgIcon::Critical);
        TxtName->setFocus();
        return;
    case SaveOutcome::Missing:
        RecordGone();
        return;
    // Any outcome not handled above shows the database error.
    default:
        ShowDbError(saved.error);
        return;
    }
    // AfterSave runs before the host is told. A failed save has already returned, so it sends no
    // notice.
    AfterSave();
    // When current() returns null, no one is told.
    if (ScreenHost* host = ScreenHost::current())
        host->hallsChanged();
}

MasterScreen::DeleteSteps FrmHall::deleteSteps() const
{
    DeleteSteps steps;
    steps.inUse = HallInUse;
    steps.remove = DeleteHall;
    steps.refused = tr("Sorry! Hall cannot be deleted");
    steps.refusedTitle = tr("Error");
    steps.refusedIcon = MsgIcon::Critical;
    steps.question = tr("Do you want to delete record of hall %1?").arg(TxtName->text());
    steps.deleted = tr("Record is deleted!!");
    steps.deletedTitle = tr("Confirmed");
    // Both flags are set, as in the class screen.
    steps.refillFirst = true;
    steps.resetAfter = true;
    return steps;
}

} // namespace tiravo
