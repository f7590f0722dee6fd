/*
 * Qt Test cases for the form helpers: filling a combo box from id and text choices and selecting
 * by id, turning amounts into text, clearing a screen's input controls, appending the list of
 * states, and upper-casing typed keys. Each slot builds its own widgets and checks them directly.
 * The shared messenger_ holds the texts of messages raised while a slot runs. The one slot that
 * triggers a message clears it afterwards, so the next slot starts with none.
 */
#include "core/db/Sql.h"
#include "support/ScriptedMessenger.h"
#include "ui/widgets/FormHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace tiravo;
using namespace tiravo::test;

// The helpers work on controls and values alone: no database.
class TestFormHelpers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fillComboAndSelectId();
    void amountText_data();
    void amountText();
    void clearForm();
    void fillStatesAppends();
    void upperKey_data();
    void upperKey();
    void upperKeyOnTyping();

private:
    // Holds the texts of messages raised during a slot. Only the failed fill in
    // fillComboAndSelectId reads it, and that slot clears it at its end.
    ScriptedMessenger messenger_;
};

void TestFormHelpers::fillComboAndSelectId()
{
    QComboBox combo;
    combo.addItem(QStringLiteral("stale"));
    int changes = 0;
    // Counts every currentIndexChanged so the check below can prove that filling never passes
    // through a selected item, not even the old stale one.
    connect(&combo, &QComboBox::currentIndexChanged, this, [&] { ++changes; });
    QVERIFY(FillCombo(&combo,
                      Choices{{3, QStringLiteral("SCREEN 1")}, {7, QStringLiteral("SCREEN 2")}}));
    QCOMPARE(changes, 0); // filling selects nothing, not even for a moment
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.itemText(0), QStringLiteral("SCREEN 1"));
    QCOMPARE(combo.itemData(0).toInt(), 3);
    QCOMPARE(combo.itemData(1).toInt(), 7);
    // The stale item is replaced rather than kept, since there are two items and not three, and no
    // item is current until SelectId is called.
    QCOMPARE(combo.currentIndex(), -1);

    SelectId(&combo, 7);
    QCOMPARE(combo.currentText(), QStringLiteral("SCREEN 2"));
    // An id that no item carries leaves no selection at all, rather than keeping the previous one.
    SelectId(&combo, 99);
    QCOMPARE(combo.currentIndex(), -1);

    // A read that failed: said once, nothing listed.
    QVERIFY(!FillCombo(&combo, DbError::because(QStringLiteral("gone"))));
    QCOMPARE(combo.count(), 0);
    // The text is "Error :" followed by the reason carried by DbError, with no space after the
    // colon.
    QCOMPARE(messenger_.texts(), QStringList{QStringLiteral("Error :gone")});
    // Clearing here keeps this message out of any later check that reads messenger_.
    messenger_.clear();
}

void TestFormHelpers::amountText_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    // Whole amounts print with no decimal point, fractions keep only their digits (12.5), and a
    // seven-digit value prints in full rather than in exponent form.
    QTest::newRow("whole") << 120.0 << "120";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("fraction") << 12.5 << "12.5";
    QTest::newRow("large") << 1234567.0 << "1234567";
}

void TestFormHelpers::amountText()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(AmountText(amount), text);
}

void TestFormHelpers::clearForm()
{
    QWidget screen;
    auto* text = new QLineEdit(QStringLiteral("x"), &screen);
    auto* list = new QComboBox(&screen);
    list->addItems({QStringLiteral("A"), QStringLiteral("B")});
    list->setCurrentIndex(1);
    auto* editable = new QComboBox(&screen);
    editable->setEditable(true);
    editable->addItem(QStringLiteral("KEEP"));
    editable->setEditText(QStringLiteral("typed"));
    auto* label = new QLabel(QStringLiteral("stays"), &screen);

    // ClearForm walks the children of the given widget. The checks below show that it empties line
    // edits, unselects fixed lists while keeping their items, and blanks the text of editable
    // combos while keeping their items. Labels are left as they are.
    ClearForm(&screen);
    QCOMPARE(text->text(), QString());
    QCOMPARE(list->currentIndex(), -1);
    QCOMPARE(list->count(), 2);
    QCOMPARE(editable->currentText(), QString());
    QCOMPARE(editable->count(), 1);
    QCOMPARE(label->text(), QStringLiteral("stays"));
}

void TestFormHelpers::fillStatesAppends()
{
    QComboBox combo;
    FillStates(&combo);
    QCOMPARE(combo.count(), 34);
    QCOMPARE(combo.itemText(0), QStringLiteral("ANDAMAN AND NICOBAR ISLANDS"));
    QCOMPARE(combo.itemText(33), QStringLiteral("WEST BENGAL"));
    // A second call appends another 34 names instead of replacing them, so callers must start from
    // an empty combo.
    FillStates(&combo);
    QCOMPARE(combo.count(), 68);
}

void TestFormHelpers::upperKey_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("expected");
    QTest::newRow("q") << int('q') << int('Q');
    QTest::newRow("Q stays") << int('Q') << int('Q');
    // Control codes such as backspace (8) and enter (13) pass through unchanged, as do digits and
    // punctuation.
    QTest::newRow("backspace") << 8 << 8;
    QTest::newRow("enter") << 13 << 13;
    QTest::newRow("digit") << int('7') << int('7');
    QTest::newRow("apostrophe") << int('\'') << int('\'');
    // Letters beyond ASCII are upper-cased as well: Latin-1 0xE9 becomes 0xC9.
    QTest::newRow("e acute") << 0xE9 << 0xC9;
}

void TestFormHelpers::upperKey()
{
    QFETCH(int, code);
    QFETCH(int, expected);
    QCOMPARE(UpperKey(code), expected);
}

void TestFormHelpers::upperKeyOnTyping()
{
    QWidget screen;
    auto* edit = new QLineEdit(&screen);
    QWidget elsewhere;
    auto* other = new QLineEdit(&elsewhere);
    // Installed on screen only, so edits under screen are affected while a line edit under an
    // unrelated widget is not.
    InstallUpperKey(&screen);

    QTest::keyClicks(edit, QStringLiteral("admin 1'x?"));
    // Only the letters change; the space, digit, apostrophe and question mark arrive as typed.
    QCOMPARE(edit->text(), QStringLiteral("ADMIN 1'X?"));
    // Backspace still deletes, so the key handler leaves editing keys working.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("ADMIN 1'X"));

    QTest::keyClicks(other, QStringLiteral("low"));
    QCOMPARE(other->text(), QStringLiteral("low"));
}

QTEST_MAIN(TestFormHelpers)
#include "tst_formhelpers.moc"
