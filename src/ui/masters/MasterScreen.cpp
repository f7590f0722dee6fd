/*
 * Builds the frame that every reference-data screen shares and runs its record cycle. The frame is
 * a heading, a field grid with the record list to its right, and a button bar. OpenList stores the
 * RowSource, and every ReFill calls it again and rebuilds rows_ and the list in the same order. A
 * click or Enter on a row sets the record id and the old name, calls LocalFetch, which runs that
 * row's show callback, and turns off adding. Delete and AfterSave bring the screen back to adding.
 * rules_ holds the rules for single controls, which eventFilter applies; F4, F7 and F8 pass
 * through an application-wide filter.
 */
#include "ui/masters/MasterScreen.h"

#include "core/program/Messages.h"
#include "ui/widgets/FormHelpers.h"
#include "ui/widgets/ScreenHost.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QTreeWidget>

namespace tiravo {

namespace {

// F4, F7 and F8 work whichever control of the screen has the focus, when the
// key is released. The control gets the key first and keeps it; the screen
// then acts once, however far the key travels up the parents.
class FunctionKeys final : public QObject
{
public:
    explicit FunctionKeys(MasterScreen* screen) : QObject(screen), screen_(screen)
    {
        // The filter is on the application, so it sees the events of every window, which is why
        // the ancestor check below is needed.
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // busy_ is set while the release is being resent to its control, so the copy that comes
        // back through this filter is let through.
        if (busy_ || event->type() != QEvent::KeyRelease || !screen_)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        QPushButton* button = nullptr;
        switch (key->key()) {
        case Qt::Key_F4:
            button = screen_->CmdDelete;
            break;
        case Qt::Key_F7:
            button = screen_->CmdSave;
            break;
        case Qt::Key_F8:
            button = screen_->CmdExit;
            break;
        default:
            return false;
        }
        // Holding the key down repeats presses, not the action.
        if (key->isAutoRepeat())
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only keys released inside this screen count; another open screen's filter handles its
        // own.
        if (!widget || (widget != screen_ && !screen_->isAncestorOf(widget)))
            return false;
        busy_ = true;
        // The control gets the release first; returning true afterwards stops the parents from
        // getting it, so the button is clicked once.
        QCoreApplication::sendEvent(widget, event);
        busy_ = false;
        // Marks the release as handled, whatever the control did with it.
        event->accept();
        // A disabled button's key is still used up; it just does nothing.
        if (button && button->isEnabled())
            button->click();
        return true;
    }

private:
    // Becomes null if the screen is destroyed, which the first check of eventFilter looks for.
    QPointer<MasterScreen> screen_;
    bool busy_ = false;
};

// The heading in the program's own font, larger and bold: the serif face it
// once had is not on the counters' desktops and fell back to a foreign one.
QFont headingFont(qreal scale)
{
    QFont font = QApplication::font();
    // Scales the application's size, so a 9 point font at scale 2.0 gives an 18 point bold
    // heading.
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(true);
    return font;
}

} // namespace

// A derived screen then adds its fields with addField and calls createList and placeButtons.
// setTabChain comes last, because it reads the list and the buttons that exist at that moment.
MasterScreen::MasterScreen(const QString& subject, const ButtonCaptions& captions, QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(AppTitle + QStringLiteral(" - ") + subject);
    setAccessibleName(windowTitle());

    auto* outer = new QVBoxLayout(this);

    // The heading: the product and the subject in a bordered box, over a rule.
    auto* heading = new QFrame(this);
    heading->setFrameShape(QFrame::Box);
    heading->setFrameShadow(QFrame::Sunken);
    auto* headingRow = new QHBoxLayout(heading);
    auto* product = new QLabel(AppTitle, heading);
    product->setFont(headingFont(2.0));
    auto* title = new QLabel(subject, heading);
    title->setFont(headingFont(1.6));
    headingRow->addWidget(product);
    headingRow->addStretch(1);
    headingRow->addWidget(title);
    outer->addWidget(heading);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    outer->addWidget(rule);

    // Fields get stretch 2 here and the list stretch 3 in createList, so the list takes three
    // fifths of the width.
    body_ = new QBoxLayout(QBoxLayout::LeftToRight);
    auto* fieldArea = new QWidget(this);
    fields_ = new QGridLayout(fieldArea);
    fields_->setContentsMargins(0, 0, 0, 0);
    fields_->setColumnStretch(1, 1);
    body_->addWidget(fieldArea, 2);
    outer->addLayout(body_, 1);

    LblId = new QLabel(this);
    LblId->setObjectName(QStringLiteral("LblId"));
    LblId->setVisible(false);

    Frame1 = new QFrame(this);
    Frame1->setFrameShape(QFrame::StyledPanel);
    Frame1->setFrameShadow(QFrame::Raised);
    outer->addWidget(Frame1);
    // The buttons are not yet in a layout; placeButtons arranges them.
    CmdDelete = new QPushButton(captions.remove, Frame1);
    CmdSave = new QPushButton(captions.save, Frame1);
    CmdExit = new QPushButton(captions.exit, Frame1);
    connect(CmdDelete, &QPushButton::clicked, this, [this] { Delete(); });
    connect(CmdSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(CmdExit, &QPushButton::clicked, this, &MasterScreen::Exit);

    InstallUpperKey(this);
    // Owned by the screen, so the application filter goes away with it.
    new FunctionKeys(this);
}

MasterScreen::~MasterScreen() = default;

QTreeWidget* MasterScreen::createList(const QString& accessibleName, const QStringList& headers,
                                      const QList<int>& rightAligned)
{
    list_ = new QTreeWidget(this);
    list_->setAccessibleName(accessibleName);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setAlternatingRowColors(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHeaderLabels(headers);
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Only the first column takes the spare width; the others fit their contents.
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    rightAligned_ = rightAligned;
    for (int column : rightAligned)
        list_->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    // The item's index is also its index in rows_, because ReFill adds the items in rows_ order.
    auto pick = [this](QTreeWidgetItem* item) {
        PickRow(list_->indexOfTopLevelItem(item));
    };
    connect(list_, &QTreeWidget::itemClicked, this, pick);
    connect(list_, &QTreeWidget::itemActivated, this, pick);
    body_->addWidget(list_, 3);
    return list_;
}

QLabel* MasterScreen::addField(const QString& caption, QWidget* control,
                               const QString& accessibleName)
{
    auto* label = new QLabel(caption, this);
    label->setBuddy(control);
    control->setAccessibleName(accessibleName.isEmpty() ? caption.trimmed() : accessibleName);
    const int row = fields_->rowCount();
    fields_->addWidget(label, row, 0);
    fields_->addWidget(control, row, 1);
    return label;
}

void MasterScreen::placeButtons(const QList<QPushButton*>& buttons)
{
    buttons_ = buttons;
    // Sets Frame1's layout, so this is meant to be called once per screen.
    auto* row = new QHBoxLayout(Frame1);
    row->addStretch(1);
    for (QPushButton* button : buttons) {
        button->setParent(Frame1);
        // Keeps Enter in a field from clicking a button.
        button->setAutoDefault(false);
        button->setMinimumWidth(120);
        row->addWidget(button);
    }
    row->addStretch(1);
}

void MasterScreen::setTabChain(const QList<QWidget*>& controls)
{
    // Keeps the field grid from spreading its rows over the whole height.
    fields_->setRowStretch(fields_->rowCount(), 1);
    // value(0) gives null for an empty list, and then FocusFirstField does nothing.
    firstField_ = controls.value(0);
    QList<QWidget*> chain = controls;
    if (list_)
        chain.append(list_);
    for (QPushButton* button : buttons_)
        chain.append(button);
    // Links each widget to the next, e.g. A, B, list, Delete gives A→B, B→list, list→Delete.
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

void MasterScreen::FocusFirstField()
{
    if (firstField_)
        firstField_->setFocus();
}

void MasterScreen::setPreferredSize(const QSize& size)
{
    preferred_ = size;
    resize(size);
}

QSize MasterScreen::sizeHint() const
{
    // preferred_ stays invalid until setPreferredSize, so the default hint is used.
    return preferred_.isValid() ? preferred_ : QWidget::sizeHint();
}

void MasterScreen::OpenList(RowSource source)
{
    source_ = std::move(source);
    ReFill();
}

void MasterScreen::ReFill()
{
    // Calls source_, so OpenList must have set it first. On a failed read the error is shown and
    // the list ends up empty.
    DbResult<QList<MasterRow>> rows = source_();
    if (!rows)
        ShowDbError(rows.error());
    rows_ = rows ? std::move(*rows) : QList<MasterRow>();
    // Any earlier pick is forgotten, so LocalFetch does nothing until a row is picked again.
    current_ = -1;
    if (!list_)
        return;
    list_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(rows_.size());
    // as_const keeps the loop from detaching the shared list.
    for (const MasterRow& row : std::as_const(rows_)) {
        auto* item = new QTreeWidgetItem(row.columns);
        for (int column : std::as_const(rightAligned_))
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
    }
    list_->addTopLevelItems(items);
}

void MasterScreen::LocalFetch()
{
    // Does nothing without a current row or when that row has no show callback.
    if (current_ >= 0 && current_ < rows_.size() && rows_.at(current_).show)
        rows_.at(current_).show();
}

void MasterScreen::PickRow(int row)
{
    // indexOfTopLevelItem gives -1 for an item that is not in the list, which this rejects.
    if (!list_ || row < 0 || row >= rows_.size())
        return;
    current_ = row;
    // Column 0 holds the name, so the name as it was before editing is kept.
    oldName_ = list_->topLevelItem(row)->text(0);
    setRecordId(rows_.at(row).id);
    LocalFetch();
    // From now on Save updates the picked record instead of adding one.
    canAdd_ = false;
}

void MasterScreen::setRecordId(qint64 id)
{
    recordId_ = id;
    // An id of 0 blanks the hidden label.
    LblId->setText(id == 0 ? QString() : QString::number(id));
}

void MasterScreen::setAdding()
{
    canAdd_ = true;
}

void MasterScreen::AfterSave()
{
    // The fields are blanked and the id cleared before the refresh, so the screen is back to
    // adding.
    clearFields();
    setRecordId(0);
    ReFill();
    canAdd_ = true;
    FocusFirstField();
}

void MasterScreen::Delete()
{
    // Needs both a picked record and a filled name box, e.g. a picked record whose name was erased
    // cannot be deleted.
    if (recordId_ == 0 || nameField()->text().isEmpty())
        return;
    const qint64 id = recordId_;
    const DeleteSteps steps = deleteSteps();
    // A failed check aborts with the database error and deletes nothing.
    const DbResult<bool> used = steps.inUse(id);
    if (!used) {
        ShowDbError(used.error());
        return;
    }
    if (*used) {
        MsgBox(steps.refused, steps.refusedTitle, steps.refusedIcon);
        return;
    }
    // Nothing is removed unless the user answers yes.
    if (!AskYesNo(steps.question, tr("Delete Confirmation ")))
        return;
    const DeleteResult removed = steps.remove(id);
    switch (removed.outcome) {
    case DeleteOutcome::Deleted:
        break;
    case DeleteOutcome::InUse: // a dependant arrived from another counter meanwhile
        MsgBox(steps.refused, steps.refusedTitle, steps.refusedIcon);
        return;
    case DeleteOutcome::Failed:
        ShowDbError(removed.error);
        return;
    }
    // With refillFirst the list is already fresh behind the confirmation; otherwise it refreshes
    // once the message is closed.
    if (steps.refillFirst)
        ReFill();
    MsgBox(steps.deleted, steps.deletedTitle, MsgIcon::Information);
    if (!steps.refillFirst)
        ReFill();
    if (!steps.resetAfter)
        return; // the fields keep showing the deleted record
    clearFields();
    setRecordId(0);
    canAdd_ = true;
    FocusFirstField();
}

void MasterScreen::RecordGone()
{
    MsgBox(tr("This record no longer exists! Save again to add it as a new one."), tr("Error"),
           MsgIcon::Critical);
    // The fields stay as they are, and with id 0 and adding on, the next Save inserts them as a
    // new record.
    setRecordId(0);
    canAdd_ = true;
}

void MasterScreen::HallGone(QComboBox* halls)
{
    MsgBox(tr("This hall no longer exists! Select another hall."), tr("Error"), MsgIcon::Critical);
    // Reloads the combo from the halls that exist now.
    FillCombo(halls, HallChoices());
    halls->setFocus();
}

void MasterScreen::DistributorGone(QComboBox* distributors)
{
    MsgBox(tr("This distributor no longer exists! Select another distributor."), tr("Error"),
           MsgIcon::Critical);
    FillCombo(distributors, DistributorChoices());
    distributors->setFocus();
}

void MasterScreen::Exit()
{
    CloseScreen(this);
}

MasterScreen::KeyRules& MasterScreen::rulesOf(QWidget* control)
{
    // The filter is installed only the first time a control gets a rule. operator[] then creates
    // default rules that the caller fills in.
    if (!rules_.contains(control))
        control->installEventFilter(this);
    return rules_[control];
}

void MasterScreen::EnterMoves(QWidget* from, std::function<QWidget*()> to)
{
    rulesOf(from).enter = std::move(to);
}

void MasterScreen::EnterMoves(QWidget* from, QWidget* to)
{
    // Wraps the fixed target in a callback that always gives it.
    EnterMoves(from, [to] { return to; });
}

void MasterScreen::DigitsOnly(QLineEdit* edit)
{
    rulesOf(edit).digitsOnly = true;
    // Up to 15 digits: every such amount is exact in a double, and a long
    // paste cannot become an infinite one.
    edit->setMaxLength(15);
    // Pasted text obeys the same rule as typed text.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

void MasterScreen::SelectAllOnFocus(QLineEdit* edit)
{
    rulesOf(edit).selectOnFocus = true;
}

void MasterScreen::SelectAllOnLeave(QLineEdit* edit)
{
    rulesOf(edit).selectOnLeave = true;
}

bool MasterScreen::eventFilter(QObject* watched, QEvent* event)
{
    const auto it = rules_.constFind(watched);
    // Controls without rules go to the base filter.
    if (it == rules_.cend())
        return QWidget::eventFilter(watched, event);
    const KeyRules& rules = *it;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter is used up even when the callback gives null and the focus stays.
        if (enter && rules.enter) {
            if (QWidget* next = rules.enter())
                next->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (rules.digitsOnly) {
            const QString text = key->text();
            if (text.isEmpty())
                return false; // arrows, Delete, Tab and the like
            const QChar c = text.at(0);
            // Digits and Backspace reach the control.
            if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('\b'))
                return false;
            // Other printable characters and Enter are dropped, while control characters such as
            // Escape pass through. For example, '7' is typed, 'a' is dropped and Escape reaches
            // the control.
            return enter || c.isPrint();
        }
        return false;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        const bool selectAll =
            event->type() == QEvent::FocusIn ? rules.selectOnFocus : rules.selectOnLeave;
        // Only line edits take the select-all rules.
        if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && selectAll) {
            // After the line edit has placed its cursor for the click or key
            // that moved the focus.
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        }
        // The control still gets its focus event.
        return false;
    }
    default:
        return false;
    }
}

void MasterScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centring and the first focus happen on the first show only, not when the screen is shown
    // again.
    if (centred_)
        return;
    centred_ = true;
    FocusFirstField();
    // Put off to the next turn of the event loop, once the window has been shown and sized.
    QTimer::singleShot(0, this, [this] { CentreOnMain(this); });
}

} // namespace tiravo
