/*
 * Helpers the screens share: showing a database failure, filling a combo box from choices that
 * core has read and selecting an entry by id, naming a CSV export, writing an amount, clearing a
 * form and upper-casing typed letters. The upper-casing runs through an event filter that is
 * installed on the whole application but owned by one screen. Keys aimed at other widgets pass
 * through untouched. For the screen's own widgets, each key press whose text would change is
 * replaced by an upper-case copy sent straight to the same widget.
 */
#include "ui/widgets/FormHelpers.h"

#include "core/db/Dialect.h"
#include "core/db/Sql.h"
#include "core/program/Dates.h"
#include "core/program/Locations.h"
#include "core/program/Messages.h"
#include "core/program/Typing.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTreeWidget>

namespace tiravo {

namespace {
// This file's texts, translated under the context FormHelpers.
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(FormHelpers)
};
} // namespace

namespace {

// Rewrites key presses bound for one screen; busy_ marks the moment when it is resending its own
// copy.
class UpperKeyFilter final : public QObject
{
public:
    // Parented to the screen, so it is deleted with the screen, and Qt removes a deleted filter
    // from the application.
    explicit UpperKeyFilter(QWidget* screen) : QObject(screen), screen_(screen) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // While busy_ is set, the event is the filter's own copy passing through the application
        // filter again; letting it through stops endless resending.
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
        // Keys whose text upper-casing leaves alone (digits, Enter, Backspace, letters already in
        // upper case) reach the widget as they were.
        if (upper == text)
            return false;
        // The copy keeps the key code, modifiers, auto-repeat flag and count; only its text
        // differs.
        QKeyEvent replaced(key->type(), key->key(), key->modifiers(), upper, key->isAutoRepeat(),
                           ushort(key->count()));
        busy_ = true;
        QCoreApplication::sendEvent(widget, &replaced);
        busy_ = false;
        // True swallows the original press, so the widget sees only the copy.
        return true;
    }

private:
    QPointer<QWidget> screen_;
    bool busy_ = false;
};

} // namespace

void ShowDbError(const DbError& error)
{
    QString text = Tr::tr("Error :") + error.reason;
    // The server's words name the right; what to do about it is ours to say.
    if (SqlDialect().isPermissionDenied(error.code))
        text += Tr::tr("\n\nThe database role of this counter lacks this right: grant the "
                       "rights as %1 shows in step 5.")
                    .arg(DocPage(QStringLiteral("postgresql.md")));
    MsgBox(text, AppTitle, MsgIcon::None, MsgButtons::Ok);
}

bool FillCombo(QComboBox* combo, const DbResult<Choices>& choices)
{
    // The blocker keeps currentIndexChanged and the like from firing during the clear, the fill
    // and the reset to no selection, and it lifts on either return.
    const QSignalBlocker blocker(combo);
    combo->clear();
    if (!choices) {
        ShowDbError(choices.error());
        return false;
    }
    for (const Choice& choice : *choices)
        combo->addItem(choice.name, choice.id);
    combo->setCurrentIndex(-1);
    return true;
}

// findData gives -1 when no item holds the id, and index -1 clears the selection; signals are not
// blocked here, so selection handlers do run.
void SelectId(QComboBox* combo, qint64 id)
{
    combo->setCurrentIndex(combo->findData(id));
}

QString SuggestedCsvPath(const QString& kind, const QString& who, const QDateTime& from)
{
    QString name = kind + QLatin1Char('-') +
                   (who.isEmpty() ? QStringLiteral("all") : who.toLower()) + QLatin1Char('-') +
                   from.toString(QStringLiteral("yyyy-MM-dd-HHmm"));
    // Every character other than a letter, digit or hyphen becomes an underscore: who "Counter 2"
    // turns into "counter_2". The date part holds only digits and hyphens, so it stays as it is.
    for (QChar& c : name) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder).filePath(name + QStringLiteral(".csv"));
}

QString AmountText(double amount)
{
    // The shortest text that reads back as the same double, in the C locale: 120.0 gives "120",
    // 12.5 gives "12.5".
    return QString::number(amount, 'g', QLocale::FloatingPointShortest);
}

void ClearForm(QWidget* screen)
{
    // findChildren searches the screen's whole tree, not only its direct children, and no signals
    // are blocked.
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

int UpperKey(int keyCode)
{
    // A single QChar holds only 16 bits, so negative codes and codes above 0xFFFF are returned as
    // they are.
    if (keyCode < 0 || keyCode > 0xFFFF)
        return keyCode;
    // Only the first character of the upper-cased text is kept.
    return UpperCased(QString(QChar(static_cast<char16_t>(keyCode)))).at(0).unicode();
}

void InstallUpperKey(QWidget* screen)
{
    qApp->installEventFilter(new UpperKeyFilter(screen));
}

} // namespace tiravo
