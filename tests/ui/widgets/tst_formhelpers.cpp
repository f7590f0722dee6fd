#include "core/db/Sql.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"
#include "ui/widgets/FormHelpers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>

using namespace tiravo;
using namespace tiravo::test;

class TestFormHelpers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init();
    void cleanup() { CloseDatabase(); }

    void fillCombo();
    void fillListView();
    void showRecord();
    void clearForm();
    void fillStatesAppends();
    void upperKeyOnTyping();

private:
    ScriptedMessenger messenger_;
};

void TestFormHelpers::init()
{
    QVERIFY(TestDb::openFresh());
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (7,'SCREEN 2')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (3,'SCREEN 1')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into distributor (did,name) values (1,'D')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into movie (movid,name,hallid,did,noofshows,dtfrom) "
                                      "values (1,'FILM',3,1,5,#?#)"),
                       {QDate(2026, 12, 1)}));
}

void TestFormHelpers::fillCombo()
{
    QComboBox combo;
    combo.addItem(QStringLiteral("stale"));
    int changes = 0;
    connect(&combo, &QComboBox::currentIndexChanged, this, [&] { ++changes; });
    QVERIFY(FillCombo(&combo, QStringLiteral("select hallname,hallid from hall order by 1")));
    QCOMPARE(changes, 0); // filling selects nothing, not even for a moment
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.itemText(0), QStringLiteral("SCREEN 1"));
    QCOMPARE(combo.itemData(0).toInt(), 3);
    QCOMPARE(combo.itemData(1).toInt(), 7);
    QCOMPARE(combo.currentIndex(), -1);

    QVERIFY(
        FillCombo(&combo, QStringLiteral("select hallname,hallid from hall where hallid=?"), {99}));
    QCOMPARE(combo.count(), 0);

    QVERIFY(!FillCombo(&combo, QStringLiteral("select nothing from nowhere")));
    QCOMPARE(combo.count(), 0);
    QCOMPARE(messenger_.shown.size(), 1);
    messenger_.clear();
}

void TestFormHelpers::fillListView()
{
    QTreeWidget list;
    list.setColumnCount(3);
    Recordset rs =
        OpenRecordset(QStringLiteral("select movid,name,hallid,dtfrom from movie order by 1"));
    QVERIFY(rs.ok());
    FillListView(rs, &list, {1, 3, 0});
    QCOMPARE(list.topLevelItemCount(), 1);
    QCOMPARE(list.topLevelItem(0)->text(0), QStringLiteral("FILM"));
    QCOMPARE(list.topLevelItem(0)->text(1), QStringLiteral("01/12/2026"));
    QCOMPARE(list.topLevelItem(0)->text(2), QStringLiteral("1"));
    QCOMPARE(rs.AbsolutePosition(), 0);

    // No positions: no item, but the rows are walked and the set moved back.
    Recordset halls = OpenRecordset(QStringLiteral("select hallid,hallname from hall"));
    FillListView(halls, &list, {});
    QCOMPARE(list.topLevelItemCount(), 0);
    QVERIFY(!halls.eof());
    QCOMPARE(halls.AbsolutePosition(), 0);
}

void TestFormHelpers::showRecord()
{
    QVERIFY(ExecuteSql(QStringLiteral("insert into moviedetail (sno,movid,showid,showname,"
                                      "timefrom) values (1,1,4,'EVENING','19:15')")));
    QLabel id;
    QLineEdit name;
    QComboBox hall;
    FillCombo(&hall, QStringLiteral("select hallname,hallid from hall order by 1"));
    QDateEdit from;
    QDateEdit to;
    to.setDate(QDate(2000, 1, 1));
    QLineEdit toText(QStringLiteral("was here"));
    QTimeEdit time;

    const Recordset rs = OpenRecordset(QStringLiteral(
        "select m.movid,m.name,h.hallname,m.dtfrom,m.dtto,m.dtto,d.timefrom from movie m,hall "
        "h,moviedetail d where m.hallid=h.hallid and d.movid=m.movid"));
    QVERIFY(rs.ok());
    ShowRecord(rs, {&id, &name, &hall, &from, &to, &toText, &time});
    QCOMPARE(id.text(), QStringLiteral("1"));
    QCOMPARE(name.text(), QStringLiteral("FILM"));
    QCOMPARE(hall.currentText(), QStringLiteral("SCREEN 1"));
    QCOMPARE(from.date(), QDate(2026, 12, 1));
    QCOMPARE(to.date(), QDate(2000, 1, 1)); // NULL leaves a date picker as it was
    QCOMPARE(toText.text(), QString());     // and empties a text box
    QCOMPARE(time.time(), QTime(19, 15));

    // A value that is not in a drop-down list leaves it without selection.
    const Recordset other = OpenRecordset(QStringLiteral("select 'NO SUCH HALL'"));
    ShowRecord(other, {&hall});
    QCOMPARE(hall.currentIndex(), -1);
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
    FillStates(&combo);
    QCOMPARE(combo.count(), 68);
}

void TestFormHelpers::upperKeyOnTyping()
{
    QWidget screen;
    auto* edit = new QLineEdit(&screen);
    QWidget elsewhere;
    auto* other = new QLineEdit(&elsewhere);
    InstallUpperKey(&screen);

    QTest::keyClicks(edit, QStringLiteral("admin 1'x?"));
    QCOMPARE(edit->text(), QStringLiteral("ADMIN 1'X?"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("ADMIN 1'X"));

    QTest::keyClicks(other, QStringLiteral("low"));
    QCOMPARE(other->text(), QStringLiteral("low"));
}

QTEST_MAIN(TestFormHelpers)
#include "tst_formhelpers.moc"
