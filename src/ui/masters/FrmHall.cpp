#include "ui/masters/FrmHall.h"

#include "core/db/Messages.h"
#include "core/masters/Masters.h"
#include "ui/shell/MDIMain.h"
#include "ui/widgets/FormHelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace tiravo {

FrmHall::FrmHall(QWidget* parent)
    : MasterScreen(QStringLiteral("Hall"),
                   {QStringLiteral("&Delete  (F4)"), QStringLiteral("&Save   (F7)"),
                    QStringLiteral("E&xit      (F8)")},
                   parent)
{
    TxtName = new QLineEdit(this);
    addField(QStringLiteral("  Hall Name"), TxtName);
    SelectAllOnFocus(TxtName);
    LvwHall = createList(QStringLiteral("Halls"), {QStringLiteral("Hall Name")});
    placeButtons({CmdDelete, CmdSave, CmdExit});
    setTabChain({TxtName});
    setPreferredSize(QSize(560, 400));

    OpenList(OpenHallList(), {1}, {LblId, TxtName});
}

void FrmHall::clearFields()
{
    TxtName->clear();
    LblId->clear();
}

void FrmHall::Save()
{
    if (TxtName->text().isEmpty()) {
        MsgBox(QStringLiteral("Enter the name of the Hall!"), QStringLiteral("Compulsory Field"),
               MsgIcon::Critical);
        TxtName->setFocus();
        return;
    }
    qint64 id = CanAdd ? 0 : LblId->text().toLongLong();
    switch (SaveHall(id, TxtName->text())) {
    case SaveOutcome::Saved:
        break;
    case SaveOutcome::Duplicate:
        MsgBox(QStringLiteral("Duplicate name!"), QStringLiteral("Redundancy"), MsgIcon::Critical);
        TxtName->setFocus();
        return;
    case SaveOutcome::Missing:
        RecordGone();
        return;
    default:
        ShowDbError();
        return;
    }
    clearFields();
    ReFill();
    CanAdd = true;
    LoadHallMenu();
    FocusFirstField();
}

void FrmHall::Delete()
{
    if (LblId->text().isEmpty() || TxtName->text().isEmpty())
        return;
    const qint64 id = LblId->text().toLongLong();
    DeleteSteps steps;
    steps.inUse = [id] {
        return HallInUse(id);
    };
    steps.remove = [id] {
        return DeleteHall(id);
    };
    steps.refused = QStringLiteral("Sorry! Hall cannot be deleted");
    steps.refusedTitle = QStringLiteral("Error");
    steps.refusedIcon = MsgIcon::Critical;
    steps.question = QStringLiteral("Do you want to delete record of hall ") + TxtName->text() +
                     QStringLiteral("?");
    steps.deleted = QStringLiteral("Record is deleted!!");
    steps.deletedTitle = QStringLiteral("Confirmed");
    steps.refillFirst = true;
    if (!RunDelete(steps))
        return;
    clearFields();
    CanAdd = true;
    FocusFirstField();
}

} // namespace tiravo
