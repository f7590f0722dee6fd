#pragma once

#include "core/db/Messages.h"
#include "core/db/Sql.h"
#include "core/masters/Masters.h"

#include <QHash>
#include <QList>
#include <QString>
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
// of their table beside the edit controls of one record, the hidden id of the
// record being edited, Delete (F4), Save (F7) and Exit (F8) along the bottom,
// typing in upper case, and the Enter, digit and select-all rules of single
// controls. A screen adds its fields, list query, checks and statements.
class MasterScreen : public QWidget
{
    Q_OBJECT
public:
    ~MasterScreen() override;

    // True while the edit controls describe a new record: Save adds.
    bool CanAdd = true;
    // The list query's result, kept while the screen is open; its current
    // row is the record shown.
    Recordset rsMain;
    // The list text of the record picked last, its name before editing.
    QString OldName;

    QLabel* LblId = nullptr; // id of the record being edited; never shown
    QFrame* Frame1 = nullptr;
    QPushButton* CmdDelete = nullptr;
    QPushButton* CmdSave = nullptr;
    QPushButton* CmdExit = nullptr;

    // Runs the list query again and refills the list from it.
    void ReFill();
    // Shows the current row of rsMain in the edit controls.
    virtual void LocalFetch();
    virtual void Save() = 0;
    virtual void Delete() = 0;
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

    // Opens rsMain and fills the list: listFields are the field positions of
    // the list's columns, fetchControls the controls that LocalFetch fills
    // from the row's fields in order.
    void OpenList(const Recordset& rs, const QList<int>& listFields,
                  const QList<QWidget*>& fetchControls);

    // Enter in `from` moves the focus to what `to` gives (nothing when null).
    void EnterMoves(QWidget* from, std::function<QWidget*()> to);
    void EnterMoves(QWidget* from, QWidget* to);
    // Only the digits 0 to 9 and Backspace can be typed; every other
    // character, Enter included, is dropped (after Enter has moved on).
    void DigitsOnly(QLineEdit* edit);
    void SelectAllOnFocus(QLineEdit* edit);
    void SelectAllOnLeave(QLineEdit* edit);

    // What a screen's Delete does, told once: refuse while other records
    // depend on this one, ask, delete, refresh the list and confirm.
    struct DeleteSteps
    {
        std::function<std::optional<bool>()> inUse; // nullopt: the query failed
        std::function<DeleteOutcome()> remove;
        QString refused;
        QString refusedTitle = AppTitle;
        MsgIcon refusedIcon = MsgIcon::None;
        QString question;
        QString deleted;
        QString deletedTitle;
        bool refillFirst = false; // refresh the list before the confirmation, not after
    };
    // True when the record was deleted.
    bool RunDelete(const DeleteSteps& steps);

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

    QTreeWidget* list_ = nullptr;
    QList<int> listFields_;
    QList<int> rightAligned_;
    QList<QWidget*> fetchControls_;
    QList<QPushButton*> buttons_;
    QWidget* firstField_ = nullptr;
    QSize preferred_;
    QGridLayout* fields_ = nullptr;
    QBoxLayout* body_ = nullptr;
    QHash<QObject*, KeyRules> rules_;
    bool centred_ = false;
};

} // namespace tiravo
