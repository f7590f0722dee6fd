/*
 * Edits the distributors through the shared master screen. The constructor builds ten fields, the
 * list and the buttons, and gives OpenList a loader whose rows carry a callback that fills every
 * field from its DistributorRecord. Save requires only a name, plus an @ in the email when an
 * email is given, and then reports the outcome of SaveDistributor. deleteSteps supplies the
 * functions and texts for deleting.
 */
#include "ui/masters/FrmDistributor.h"

#include "core/masters/Masters.h"
#include "core/program/Messages.h"
#include "ui/widgets/FormHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace tiravo {

FrmDistributor::FrmDistributor(QWidget* parent)
    : MasterScreen(tr("Distributor"), {tr("&Delete  (F4)"), tr("&Save  (F7)"), tr("E&xit  (F8)")},
                   parent)
{
    TxtName = new QLineEdit(this);
    TxtCompany = new QLineEdit(this);
    TxtAdd1 = new QLineEdit(this);
    txtcity = new QLineEdit(this);
    CmbState = new QComboBox(this);
    TxtRes = new QLineEdit(this);
    TxtOff = new QLineEdit(this);
    TxtMobile = new QLineEdit(this);
    TxtAmt = new QLineEdit(this);
    txtmail = new QLineEdit(this);
    addField(tr("  Name"), TxtName);
    addField(tr("  Company"), TxtCompany);
    addField(tr("  Address"), TxtAdd1);
    addField(tr("  City"), txtcity);
    addField(tr("  State"), CmbState);
    addField(tr("  Phone (Res)"), TxtRes);
    addField(tr("  Phone (Off)"), TxtOff);
    addField(tr("  Mobile"), TxtMobile);
    addField(tr("  Charge"), TxtAmt);
    addField(tr("  E-mail"), txtmail);
    TxtAmt->setAlignment(Qt::AlignRight);
    DigitsOnly(TxtAmt);

    // Enter follows this order, not the tab order: after State it jumps to E-mail, then Off, Res,
    // Charge and Mobile. Ten widgets give nine links, so Enter in Mobile, the last one, has no
    // next field.
    const QList<QWidget*> enterChain{TxtName, TxtCompany, TxtAdd1, txtcity, CmbState,
                                     txtmail, TxtOff,     TxtRes,  TxtAmt,  TxtMobile};
    for (int i = 0; i + 1 < enterChain.size(); ++i)
        EnterMoves(enterChain.at(i), enterChain.at(i + 1));
    for (QLineEdit* edit :
         {TxtName, TxtCompany, TxtAdd1, txtcity, TxtRes, TxtOff, TxtMobile, TxtAmt, txtmail})
        SelectAllOnFocus(edit);

    LvwDist = createList(tr("Distributors"),
                         {tr("Name"), tr("Company"), tr("Phone(Res)"), tr("Phone(Off)")});
    placeButtons({CmdDelete, CmdSave, CmdExit});
    // Tab keeps the screen's top-to-bottom order.
    setTabChain({TxtName, TxtCompany, TxtAdd1, txtcity, CmbState, TxtRes, TxtOff, TxtMobile, TxtAmt,
                 txtmail});
    setPreferredSize(QSize(900, 520));

    FillStates(CmbState);
    // No state is chosen at first, so currentText is empty and a new distributor is saved with no
    // state unless one is picked.
    CmbState->setCurrentIndex(-1);
    OpenList([this]() -> DbResult<QList<MasterRow>> {
        const DbResult<QList<DistributorRecord>> distributors = DistributorList();
        if (!distributors)
            return distributors.error();
        QList<MasterRow> rows;
        for (const DistributorRecord& d : *distributors) {
            rows.append({d.did, {d.name, d.company, d.resno, d.offno}, [this, d] {
                             TxtName->setText(d.name);
                             TxtCompany->setText(d.company);
                             TxtAdd1->setText(d.address);
                             txtcity->setText(d.city);
                             // A stored state that is not in the list makes findText return -1,
                             // which leaves the combo blank.
                             CmbState->setCurrentIndex(CmbState->findText(d.state));
                             TxtRes->setText(d.resno);
                             TxtOff->setText(d.offno);
                             TxtMobile->setText(d.mobile);
                             TxtAmt->setText(AmountText(d.charge));
                             txtmail->setText(d.email);
                         }});
        }
        return rows;
    });
}

void FrmDistributor::clearFields()
{
    // Clearing also leaves the state combo with no selection, as it is at start.
    for (QLineEdit* edit :
         {TxtName, TxtCompany, TxtAdd1, txtcity, TxtRes, TxtOff, TxtMobile, TxtAmt, txtmail})
        edit->clear();
    CmbState->setCurrentIndex(-1);
}

void FrmDistributor::Save()
{
    if (TxtName->text().isEmpty()) {
        MsgBox(tr("Enter the name of the distributor!"));
        TxtName->setFocus();
        return;
    }
    // An empty charge is both saved and shown as 0.
    if (TxtAmt->text().isEmpty())
        TxtAmt->setText(QStringLiteral("0"));
    // The email check only looks for an @ anywhere in the text; an empty email passes.
    if (!txtmail->text().isEmpty() && !txtmail->text().contains(QLatin1Char('@'))) {
        MsgBox(tr("Wrong email!"), tr("Error"), MsgIcon::Critical);
        txtmail->setFocus();
        return;
    }

    DistributorRecord record;
    // The id is 0 when adding; otherwise it is the id of the record being edited.
    record.did = canAdd() ? 0 : recordId();
    record.name = TxtName->text();
    record.company = TxtCompany->text();
    record.address = TxtAdd1->text();
    record.city = txtcity->text();
    record.state = CmbState->currentText();
    record.resno = TxtRes->text();
    record.offno = TxtOff->text();
    record.mobile = TxtMobile->text();
    record.charge = TxtAmt->text().toDouble();
    record.email = txtmail->text();
    const SaveResult saved = SaveDistributor(record);
    switch (saved.outcome) {
    case SaveOutcome::Saved:
        break;
    case SaveOutcome::Duplicate:
        MsgBox(tr("Distributor already exists"), tr("Duplicate Data"), MsgIcon::Critical);
        return;
    case SaveOutcome::Missing:
        RecordGone();
        return;
    // Any other outcome, failures included, shows the database error. Duplicate leaves focus where
    // it was.
    default:
        ShowDbError(saved.error);
        return;
    }
    AfterSave();
}

MasterScreen::DeleteSteps FrmDistributor::deleteSteps() const
{
    DeleteSteps steps; // the fields keep showing the deleted distributor
    // Only the refusal, question and deleted texts and the deleted title are set here; the refusal
    // title and icon and the refill and reset flags keep their defaults.
    steps.inUse = DistributorInUse;
    steps.remove = DeleteDistributor;
    steps.refused = tr("Sorry! This distributor cannot be deleted");
    steps.question = tr("Do you want to delete distributor %1?").arg(TxtName->text());
    steps.deleted = tr("Record is deleted!!");
    steps.deletedTitle = tr("Confirmed");
    return steps;
}

} // namespace tiravo
