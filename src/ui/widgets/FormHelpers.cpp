#include "ui/widgets/FormHelpers.h"

#include "core/db/Common.h"
#include "core/db/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace tiravo {

namespace {

QString displayText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return FormatDate(value.toDate());
    return value.toString();
}

class UpperKeyFilter final : public QObject
{
public:
    explicit UpperKeyFilter(QWidget* screen) : QObject(screen), screen_(screen) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || busy_ || !screen_)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || (widget != screen_ && !screen_->isAncestorOf(widget)))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        QString upper;
        upper.reserve(text.size());
        for (const QChar c : text)
            upper.append(QChar(static_cast<char16_t>(UpperKey(c.unicode()))));
        if (upper == text)
            return false;
        QKeyEvent replaced(key->type(), key->key(), key->modifiers(), upper, key->isAutoRepeat(),
                           ushort(key->count()));
        busy_ = true;
        QCoreApplication::sendEvent(widget, &replaced);
        busy_ = false;
        return true;
    }

private:
    QPointer<QWidget> screen_;
    bool busy_ = false;
};

} // namespace

void ShowDbError()
{
    MsgBox(QStringLiteral("Error :") + LastDbError(), AppTitle, MsgIcon::None, MsgButtons::Ok);
}

bool FillCombo(QComboBox* combo, const QString& query, const QVariantList& values)
{
    // Filling is not a choice of the user: no selection handler runs.
    const QSignalBlocker blocker(combo);
    combo->clear();
    const Recordset rs = OpenRecordset(query, values);
    if (!rs.ok()) {
        ShowDbError();
        return false;
    }
    for (int row = 0; row < rs.RecordCount(); ++row)
        combo->addItem(rs.rowValue(row, 0).toString(), rs.rowValue(row, 1).toInt());
    combo->setCurrentIndex(-1);
    return true;
}

bool FillCombo(QComboBox* combo, const std::optional<Choices>& choices)
{
    const QSignalBlocker blocker(combo);
    combo->clear();
    if (!choices) {
        ShowDbError();
        return false;
    }
    for (const Choice& choice : *choices)
        combo->addItem(choice.name, choice.id);
    combo->setCurrentIndex(-1);
    return true;
}

void FillListView(Recordset& rs, QTreeWidget* list, const QList<int>& fieldPositions)
{
    list->clear();
    QList<QTreeWidgetItem*> items;
    for (; !rs.eof(); rs.MoveNext()) {
        if (fieldPositions.isEmpty())
            continue;
        auto* item = new QTreeWidgetItem;
        for (int column = 0; column < fieldPositions.size(); ++column)
            item->setText(column, displayText(rs.value(fieldPositions.at(column))));
        items.append(item);
    }
    list->addTopLevelItems(items);
    if (rs.RecordCount() > 0)
        rs.MoveFirst();
}

void ShowRecord(const Recordset& rs, const QList<QWidget*>& controls)
{
    const int fields = qMin(rs.fieldCount(), int(controls.size()));
    for (int i = 0; i < fields; ++i) {
        QWidget* control = controls.at(i);
        const QVariant value = rs.value(i);
        const bool blank = value.isNull() || value.toString().isEmpty();
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->setText(blank ? QString() : displayText(value));
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            if (blank)
                combo->isEditable() ? combo->clearEditText() : combo->setCurrentIndex(-1);
            else if (combo->isEditable())
                combo->setEditText(value.toString());
            else
                combo->setCurrentIndex(combo->findText(value.toString()));
        } else if (blank) {
            continue;
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            label->setText(displayText(value));
        } else if (auto* timeEdit = qobject_cast<QTimeEdit*>(control)) {
            const QTime time = ParseTimeKey(value.toString());
            if (time.isValid())
                timeEdit->setTime(time);
        } else if (auto* dateEdit = qobject_cast<QDateTimeEdit*>(control)) {
            const QDate date = value.toDate();
            if (date.isValid())
                dateEdit->setDate(date);
        }
    }
}

void ClearForm(QWidget* screen)
{
    for (QLineEdit* edit : screen->findChildren<QLineEdit*>()) {
        // The line edit inside an editable combo box belongs to the combo box.
        if (!qobject_cast<QComboBox*>(edit->parentWidget()))
            edit->clear();
    }
    for (QComboBox* combo : screen->findChildren<QComboBox*>()) {
        if (combo->isEditable())
            combo->clearEditText();
        else
            combo->setCurrentIndex(-1);
    }
}

void FillStates(QComboBox* combo)
{
    static const char* const states[] = {"ANDAMAN AND NICOBAR ISLANDS",
                                         "ANDRA PRADESH",
                                         "ARUNACHAL PRADESH",
                                         "ASSAM",
                                         "BIHAR",
                                         "CHANDIGARH",
                                         "DADRA AND NAGAR HAVELI",
                                         "DAMAN AND DIU",
                                         "DELHI",
                                         "GOA",
                                         "GUJARAT",
                                         "HARYANA",
                                         "HIMACHAL PRADESH",
                                         "JAMMU AND KASHMIR",
                                         "JHARKHAND",
                                         "KARNATAKA",
                                         "KERELA",
                                         "LAKSHADWEEP",
                                         "MADHYA PRADESH",
                                         "MAHARASHTRA",
                                         "MANIPUR",
                                         "MEGHALAYA",
                                         "MIZORAM",
                                         "NAGALAND",
                                         "ORISSA",
                                         "PONDICHERRY",
                                         "PUNJAB",
                                         "RAJASTHAN",
                                         "SIKKIM",
                                         "TAMIL NADU",
                                         "TRIPURA",
                                         "UTTAR PRADESH",
                                         "UTRAKHAND",
                                         "WEST BENGAL"};
    for (const char* state : states)
        combo->addItem(QString::fromLatin1(state));
}

void InstallUpperKey(QWidget* screen)
{
    qApp->installEventFilter(new UpperKeyFilter(screen));
}

} // namespace tiravo
