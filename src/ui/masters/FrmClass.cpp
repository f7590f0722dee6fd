/*
 * Edits the classes of the halls through the shared master screen. The constructor lays out the
 * fields, the list and the buttons, then hands OpenList a loader that turns each ClassRecord into
 * a list row with a callback that fills the fields. Save checks the fields in screen order, builds
 * a ClassRecord and reports each SaveClass outcome, and deleteSteps supplies the texts and
 * functions for deleting. HlId follows the hall combo, and Save reads HlId rather than the combo
 * itself.
 */
#include "ui/masters/FrmClass.h"

#include "core/masters/Masters.h"
#include "core/program/Messages.h"
#include "ui/widgets/FormHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace tiravo {

FrmClass::FrmClass(QWidget* parent)
    : MasterScreen(tr("Class"), {tr("&Delete  (F4)"), tr("&Save  (F7)"), tr("E&xit  (F8)")}, parent)
{
    TxtName = new QLineEdit(this);
    CmbHall = new QComboBox(this);
    TxtCharge = new QLineEdit(this);
    TxtTax = new QLineEdit(this);
    TxtSurcharge = new QLineEdit(this);
    addField(tr("  Class Name"), TxtName);
    addField(tr("  Hall Name"), CmbHall);
    addField(tr("  Charge"), TxtCharge);
    addField(tr("  Tax"), TxtTax);
    addField(tr("  Surcharge"), TxtSurcharge);
    for (QLineEdit* amount : {TxtCharge, TxtTax, TxtSurcharge}) {
        amount->setAlignment(Qt::AlignRight);
        DigitsOnly(amount);
    }
    EnterMoves(TxtName, CmbHall);
    EnterMoves(CmbHall, TxtCharge);
    EnterMoves(TxtCharge, TxtTax);
    EnterMoves(TxtTax, TxtSurcharge);
    SelectAllOnFocus(TxtName);
    SelectAllOnFocus(TxtCharge);
    SelectAllOnLeave(TxtTax);
    SelectAllOnLeave(TxtSurcharge);

    // List columns 2, 3 and 4 are the three amount columns: Charge, Tax and Sur.
    LvwClass = createList(tr("Classes"),
                          {tr("Class Name"), tr("Hall Name"), tr("Charge"), tr("Tax"), tr("Sur.")},
                          {2, 3, 4});
    placeButtons({CmdDelete, CmdSave, CmdExit});
    setTabChain({TxtName, CmbHall, TxtCharge, TxtTax, TxtSurcharge});
    setPreferredSize(QSize(820, 440));

    // An index of -1, which clearFields sets, leaves HlId at the last hall chosen. Save reads HlId
    // only after it has checked that a hall is selected.
    connect(CmbHall, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            HlId = CmbHall->itemData(index).toLongLong();
    });
    FillCombo(CmbHall, HallChoices());
    OpenList([this]() -> DbResult<QList<MasterRow>> {
        const DbResult<QList<ClassRecord>> classes = ClassList();
        if (!classes)
            return classes.error();
        QList<MasterRow> rows;
        for (const ClassRecord& cls : *classes) {
            // The callback captures cls by value, so each row keeps its own record after the loop
            // ends.
            rows.append({cls.classId,
                         {cls.name, cls.hallName, AmountText(cls.charge), AmountText(cls.tax),
                          AmountText(cls.surcharge)},
                         [this, cls] {
                             TxtName->setText(cls.name);
                             SelectId(CmbHall, cls.hallId);
                             TxtCharge->setText(AmountText(cls.charge));
                             TxtTax->setText(AmountText(cls.tax));
                             TxtSurcharge->setText(AmountText(cls.surcharge));
                         }});
        }
        return rows;
    });
}

void FrmClass::clearFields()
{
    TxtName->clear();
    CmbHall->setCurrentIndex(-1);
    TxtCharge->clear();
    TxtTax->clear();
    TxtSurcharge->clear();
}

void FrmClass::Save()
{
    const QString missing = tr("Missing Field");
    if (TxtName->text().isEmpty()) {
        MsgBox(tr("Enter the name of the class!"), missing, MsgIcon::Critical);
        TxtName->setFocus();
        return;
    }
    if (CmbHall->currentIndex() < 0) {
        MsgBox(tr("Select the hall name!"), missing, MsgIcon::Critical);
        CmbHall->setFocus();
        return;
    }
    if (TxtCharge->text().isEmpty()) {
        MsgBox(tr("Enter the charge for this class!"), missing, MsgIcon::Critical);
        TxtCharge->setFocus();
        return;
    }
    // An empty tax or surcharge becomes a visible 0 instead of being refused; only the name, the
    // hall and the charge are compulsory.
    if (TxtTax->text().isEmpty())
        TxtTax->setText(QStringLiteral("0"));
    if (TxtSurcharge->text().isEmpty())
        TxtSurcharge->setText(QStringLiteral("0"));

    ClassRecord record;
    // The id is 0 when adding; otherwise it is the id of the record being edited.
    record.classId = canAdd() ? 0 : recordId();
    record.name = TxtName->text();
    record.hallId = HlId;
    record.charge = TxtCharge->text().toDouble();
    record.tax = TxtTax->text().toDouble();
    record.surcharge = TxtSurcharge->text().toDouble();
    const SaveResult saved = SaveClass(record);
    // Every outcome except Saved shows its message, moves focus where that helps and returns,
    // leaving the fields as typed.
    switch (saved.outcome) {
    case SaveOutcome::Saved:
        break;
    case SaveOutcome::Duplicate:
        MsgBox(tr("Duplicate name!"), tr("Redundancy"), MsgIcon::Critical);
        TxtName->setFocus();
        return;
    case SaveOutcome::HallFull:
        MsgBox(tr("Class cannot be more than 5 for any hall!"), tr("Limit"), MsgIcon::Information);
        return;
    case SaveOutcome::SlotTaken:
        MsgBox(tr("Class cannot move to this hall: a class of the hall has its colour!"),
               tr("Limit"), MsgIcon::Critical);
        CmbHall->setFocus();
        return;
    case SaveOutcome::HasSeats:
        MsgBox(tr("This class has seats in the seat plan of its hall! Save an empty "
                  "plan for it before moving it to another hall."),
               tr("Error"), MsgIcon::Critical);
        CmbHall->setFocus();
        return;
    case SaveOutcome::HallGone:
        HallGone(CmbHall);
        return;
    case SaveOutcome::Missing:
        RecordGone();
        return;
    case SaveOutcome::Failed:
        ShowDbError(saved.error);
        return;
    }
    // Only an added class records its colour slot, read from the record once SaveClass has
    // returned.
    if (canAdd())
        ClrId = record.colourSlot;
    AfterSave();
}

MasterScreen::DeleteSteps FrmClass::deleteSteps() const
{
    DeleteSteps steps;
    steps.inUse = ClassInUse;
    steps.remove = DeleteClass;
    steps.refused = tr("Sorry! This class cannot be deleted");
    steps.refusedTitle = tr("Error");
    steps.refusedIcon = MsgIcon::Critical;
    steps.question = tr("Do you want to delete record of class %1?").arg(TxtName->text());
    steps.deleted = tr("Record is deleted!!");
    steps.deletedTitle = tr("Confirmed");
    // Unlike the distributor and movie screens, this screen sets both refillFirst and resetAfter.
    steps.refillFirst = true;
    steps.resetAfter = true;
    return steps;
}

} // namespace tiravo
