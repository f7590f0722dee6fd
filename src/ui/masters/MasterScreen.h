#pragma once

#include "core/masters/Masters.h"
#include "core/program/Messages.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace tiravo {

// What the screens that keep the reference data share: a list of every record
// of their table beside the edit controls of one record, the id of the record
// being edited, Delete (F4), Save (F7) and Exit (F8) along the bottom, the
// steps of a deletion and those after a save, typing in upper case, and the
// Enter, digit and select-all rules of single controls. A screen adds its
// fields, the records of its list, its checks and the core calls it makes.
class MasterScreen : public QWidget
{
    Q_OBJECT
public:
    ~MasterScreen() override;

    QFrame* Frame1 = nullptr;
    QPushButton* CmdDelete = nullptr;
    QPushButton* CmdSave = nullptr;
    QPushButton* CmdExit = nullptr;

    // True while the edit controls describe a new record: Save adds.
    bool canAdd() const { return canAdd_; }
    // The id of the record in the edit controls; 0 when none was picked.
    qint64 recordId() const { return recordId_; }
    // The list text of the record picked last, its name before editing.
    const QString& oldName() const { return oldName_; }

    // Reads the list again and refills it.
    void ReFill();
    // Shows the record of the current row in the edit controls.
    virtual void LocalFetch();
    virtual void Save() = 0;
    // Refuses while other records depend on the record shown, asks, deletes,
    // refreshes the list and confirms. Nothing happens before a record is
    // picked or while its name box is empty.
    void Delete();
    // Closes the screen; it is discarded.
    void Exit();

    // Picks the record of a list row, as a click or Enter on the row does.
    virtual void PickRow(int row);

    QSize sizeHint() const override;

protected:
    struct ButtonCaptions
    {
        QString remove; // CmdDelete
        QString save;   // CmdSave
        QString exit;   // CmdExit
    };

    // One record of the list: its id, the texts of the list's columns, and
    // what shows it in the edit controls.
    struct MasterRow
    {
        qint64 id = 0;
        QStringList columns;
        std::function<void()> show;
    };
    // Reads the records anew; std::nullopt when the read failed.
    using RowSource = std::function<DbResult<QList<MasterRow>>()>;

    // What a screen's Delete says and does.
    struct DeleteSteps
    {
        std::function<DbResult<bool>(qint64)> inUse;
        std::function<DeleteResult(qint64)> remove;
        QString refused;
        QString refusedTitle = AppTitle;
        MsgIcon refusedIcon = MsgIcon::None;
        QString question;
        QString deleted;
        QString deletedTitle;
        bool refillFirst = false; // refresh the list before the confirmation, not after
        bool resetAfter = false;  // blank the fields afterwards, ready for a new record
    };

    // subject: the word of the caption "Tiravo - <subject>" and of the heading.
    MasterScreen(const QString& subject, const ButtonCaptions& captions, QWidget* parent);

    // The list of records, report style, with its column headers. Rows are
    // picked by a click or by Enter.
    QTreeWidget* createList(const QString& accessibleName, const QStringList& headers,
                            const QList<int>& rightAligned = {});
    // A caption label (its buddy the control) and the control, as the next
    // row of the field grid. The accessible name defaults to the caption.
    QLabel* addField(const QString& caption, QWidget* control, const QString& accessibleName = {});
    QGridLayout* fieldGrid() const { return fields_; }
    // Puts the buttons into Frame1 in this order.
    void placeButtons(const QList<QPushButton*>& buttons);
    // Tab order: the given controls, then the list, then the buttons. The
    // first control has the focus when the screen opens.
    void setTabChain(const QList<QWidget*>& controls);
    // Back to the first field, ready for the next record.
    void FocusFirstField();
    // The size the screen opens with.
    void setPreferredSize(const QSize& size);

    // Fills the list from the source now and at every ReFill.
    void OpenList(RowSource source);
    // The number of records listed.
    int rowCount() const { return int(rows_.size()); }

    // The box whose text names the record; Delete needs it filled.
    virtual QLineEdit* nameField() const = 0;
    // Blanks the edit controls for a new record.
    virtual void clearFields() = 0;
    // What Delete says and does for the record shown.
    virtual DeleteSteps deleteSteps() const = 0;

    // The record in the edit controls is the one with this id; 0 for none.
    void setRecordId(qint64 id);
    // The edit controls describe a new record from now on.
    void setAdding();
    // After a save: blank the fields, refresh the list, adding, first field.
    void AfterSave();

    // Enter in `from` moves the focus to what `to` gives (nothing when null).
    void EnterMoves(QWidget* from, std::function<QWidget*()> to);
    void EnterMoves(QWidget* from, QWidget* to);
    // Only the digits 0 to 9 and Backspace can be typed, at most 15 digits;
    // every other character, Enter included, is dropped (after Enter has
    // moved on).
    void DigitsOnly(QLineEdit* edit);
    void SelectAllOnFocus(QLineEdit* edit);
    void SelectAllOnLeave(QLineEdit* edit);

    // The record being edited was deleted meanwhile, at this or another
    // counter: says so, keeps the fields and lets the next save add them anew.
    void RecordGone();
    // The hall chosen in the list was deleted meanwhile at another counter:
    // says so and lists the halls there are now, none chosen.
    void HallGone(QComboBox* halls);
    // The same for the distributor.
    void DistributorGone(QComboBox* distributors);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct KeyRules
    {
        std::function<QWidget*()> enter;
        bool digitsOnly = false;
        bool selectOnFocus = false;
        bool selectOnLeave = false;
    };
    KeyRules& rulesOf(QWidget* control);

    bool canAdd_ = true;
    qint64 recordId_ = 0;
    QString oldName_;
    QLabel* LblId = nullptr; // shows recordId_; never visible
    RowSource source_;
    QList<MasterRow> rows_;
    int current_ = -1;

    QTreeWidget* list_ = nullptr;
    QList<int> rightAligned_;
    QList<QPushButton*> buttons_;
    QWidget* firstField_ = nullptr;
    QSize preferred_;
    QGridLayout* fields_ = nullptr;
    QBoxLayout* body_ = nullptr;
    QHash<QObject*, KeyRules> rules_;
    bool centred_ = false;
};

} // namespace tiravo
