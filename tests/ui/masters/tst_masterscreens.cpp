/*
 * Drives the hall, class, distributor and movie master screens through their own widgets against a
 * fresh test database for each engine row. A scripted messenger records every message box's text,
 * title, icon and buttons, and hands back queued answers. Each test seeds rows with small SQL
 * helpers, works the screen with clicks, key releases and setters, then checks both the messages
 * and the stored rows. init opens a fresh database and pins the movie screen's clock to Now, and
 * cleanup closes the database and clears the clock, so every test starts from empty tables. The
 * four-kind tests build their screen through makeScreen and use only the shared MasterScreen
 * interface.
 */
#include "core/db/Sql.h"
#include "core/masters/Schedule.h"
#include "support/MainWindow.h"
#include "support/RefuseWrites.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"
#include "ui/masters/FrmClass.h"
#include "ui/masters/FrmDistributor.h"
#include "ui/masters/FrmHall.h"
#include "ui/masters/FrmMovie.h"
#include "ui/shell/MDIMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>
#include <algorithm>
#include <memory>

using namespace tiravo;
using namespace tiravo::test;

// Registers MsgIcon as a metatype, so it can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(tiravo::MsgIcon)

namespace {

// The values fill the query's ? marks in order. The caller converts the returned QVariant itself.
QVariant valueOf(const QString& query, const QVariantList& values = {})
{
    return QueryValue(query, values);
}

// QVariant::toLongLong gives 0 for a null or non-numeric result, so a query that finds no row
// reads as 0. classLimitRowsAndMove also uses this helper to read a single hallid.
qint64 countOf(const QString& query, const QVariantList& values = {})
{
    return valueOf(query, values).toLongLong();
}

// A failed QVERIFY here returns only from this helper, not from the calling test. The caller then
// goes on with a window that never became active.
void showActive(QWidget* screen)
{
    screen->show();
    screen->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(screen));
}

// Clicks the centre of the row's visual rectangle on the viewport, so the screen receives the same
// mouse pick a cashier would make. A row out of range, such as -1 from rowOf, gives a null item
// and fails the check.
void clickRow(QTreeWidget* list, int row)
{
    QTreeWidgetItem* item = list->topLevelItem(row);
    QVERIFY(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Returns the first top-level row whose column 0 equals first and, when second is given, whose
// column 1 equals it as well. It returns -1 when no row matches.
int rowOf(QTreeWidget* list, const QString& first, const QString& second = {})
{
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        if (item->text(0) == first && (second.isEmpty() || item->text(1) == second))
            return row;
    }
    return -1;
}

void pressEnter(QWidget* control)
{
    QTest::keyClick(control, Qt::Key_Return);
}

// "10:00 13:00 - - -": checks the slots with a time and sets it, unchecks "-".
void setShows(FrmMovie& screen, const QString& shows)
{
    const QStringList parts = shows.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int slot = 0; slot < ShowSlots; ++slot) {
        // Slots past the given parts count as "-". For example, "10:00 13:00" checks slots 0 and 1
        // and unchecks slots 2 to 4.
        const QString part = parts.value(slot, QStringLiteral("-"));
        screen.ChkShow.at(slot)->setChecked(part != QLatin1String("-"));
        if (part != QLatin1String("-"))
            screen.DtpTime.at(slot)->setTime(QTime::fromString(part, QStringLiteral("H:mm")));
    }
}

// Inserts a class with colorid set to slot and colorcode set to the slot as text; tax and
// surcharge are stored as 0. The result is true only when the insert succeeds.
bool insertClass(qint64 id, const QString& name, qint64 hallId, int slot, int charge = 100)
{
    return ExecuteSql(QStringLiteral("insert into class (classid,class,hallid,colorid,colorcode,"
                                     "charge,tax,surcharge) values (?,'?',?,?,'?',?,0,0)"),
                      {id, name, hallId, slot, QString::number(slot), charge})
        .ok();
}

// noofshows counts the colons, so "10:00 - 15:00" gives 2. The distributor is fixed at 1, and dtto
// is left unset.
bool insertRun(qint64 movid, const QString& name, qint64 hallId, const QDate& from,
               const QString& shows)
{
    if (!ExecuteSql(QStringLiteral("insert into movie (movid,name,hallid,did,noofshows,dtfrom) "
                                   "values (?,'?',?,1,?,#?#)"),
                    {movid, name, hallId, int(shows.count(QLatin1Char(':'))), from}))
        return false;
    const QStringList parts = shows.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Each part other than "-" becomes a moviedetail row with sno movid*10+slot and showid slot+1.
    // For example, movie 1 in slot 2 gets sno 12 and showid 3. The loop stops at the first failed
    // insert and leaves earlier rows in place.
    for (int slot = 0; slot < parts.size(); ++slot) {
        if (parts.at(slot) == QLatin1String("-"))
            continue;
        if (!ExecuteSql(QStringLiteral("insert into moviedetail (sno,movid,showid,showname,"
                                       "timefrom) values (?,?,?,'?','?')"),
                        {movid * 10 + slot, movid, slot + 1, ShowName(slot), parts.at(slot)}))
            return false;
    }
    return true;
}

// Any kind other than the three named here gets the movie screen.
std::unique_ptr<MasterScreen> makeScreen(const QString& kind)
{
    if (kind == QLatin1String("hall"))
        return std::make_unique<FrmHall>();
    if (kind == QLatin1String("class"))
        return std::make_unique<FrmClass>();
    if (kind == QLatin1String("distributor"))
        return std::make_unique<FrmDistributor>();
    return std::make_unique<FrmMovie>();
}

// The movie screen's clock: a new run starts today.
const QDateTime Now(QDate(2026, 11, 20), QTime(15, 20, 42));

} // namespace

// Every test runs once per engine row. The scripted messenger is reset in init, so each test sees
// only its own messages.
class TestMasterScreens : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init();
    void cleanup();

    void hallAddPickRenameDelete();
    void functionKeysFromAnyControl_data();
    void functionKeysFromAnyControl();
    void menusOpenOneOfEachAndHallSaveRenamesBookSeats();
    void classChecks_data();
    void classChecks();
    void classLimitRowsAndMove();
    void classTyping();
    void distributorChecks_data();
    void distributorChecks();
    void distributorKeysAndDelete();
    void movieChecks_data();
    void movieChecks();
    void movieRunsCloseAndRefuse();
    void failedSaveHoldsNoLockWhileReported();
    void movieLockedAndUnlockedRuns();
    void movieEnterChainAndClear();
    void namesWithApostropheAndQuestionMark_data();
    void namesWithApostropheAndQuestionMark();
    void accessibleAndPickedByKeyboard_data();
    void accessibleAndPickedByKeyboard();
    void screensShareOneLook_data();
    void screensShareOneLook();
    void strandingRefusedOnScreen_data();
    void strandingRefusedOnScreen();

private:
    ScriptedMessenger messenger_;
};

void TestMasterScreens::init()
{
    messenger_.clear();
    QVERIFY(TestDb::openFresh());
    // Every test gets the fixed clock; cleanup clears it again after closing the database.
    FrmMovie::SetClock([] { return Now; });
}

void TestMasterScreens::cleanup()
{
    CloseDatabase();
    FrmMovie::SetClock({});
}

void TestMasterScreens::hallAddPickRenameDelete()
{
    FrmHall screen;
    showActive(&screen);
    QCOMPARE(screen.windowTitle(), QStringLiteral("Tiravo - Hall"));
    // The record id label is hidden even though its text is kept up to date, as the pick further
    // down checks.
    QVERIFY(!screen.findChild<QLabel*>(QStringLiteral("LblId"))->isVisible());

    // Nothing to pick, nothing to delete.
    screen.PickRow(0);
    QVERIFY(screen.canAdd());
    // F4 with nothing picked shows no box at all.
    QTest::keyRelease(screen.TxtName, Qt::Key_F4);
    QVERIFY(messenger_.shown.isEmpty());

    QTest::keyClicks(screen.TxtName, QStringLiteral("screen 1"));
    // Typed text is shown in upper case.
    QCOMPARE(screen.TxtName->text(), QStringLiteral("SCREEN 1"));
    // F7 saves just as the button does: SCREEN 1 is added without a message and the field is
    // cleared for the next hall.
    QTest::keyRelease(screen.TxtName, Qt::Key_F7);
    QVERIFY(messenger_.shown.isEmpty());
    QCOMPARE(screen.TxtName->text(), QString());
    QVERIFY(screen.canAdd());
    screen.TxtName->setText(QStringLiteral("SCREEN 2"));
    screen.CmdSave->click();
    QCOMPARE(screen.LvwHall->topLevelItemCount(), 2);
    QCOMPARE(screen.LvwHall->topLevelItem(1)->text(0), QStringLiteral("SCREEN 2"));

    // An empty name, then a name that is taken.
    screen.CmdSave->click();
    QCOMPARE(messenger_.last(), QStringLiteral("Enter the name of the Hall!"));
    QCOMPARE(messenger_.shown.last().title, QStringLiteral("Compulsory Field"));
    QCOMPARE(messenger_.shown.last().icon, MsgIcon::Critical);
    screen.TxtName->setText(QStringLiteral("SCREEN 1"));
    // Focus is moved to the list first, so the focus check after the refusal proves the screen put
    // the cursor back on the name.
    screen.LvwHall->setFocus();
    screen.CmdSave->click();
    QCOMPARE(messenger_.last(), QStringLiteral("Duplicate name!"));
    QCOMPARE(messenger_.shown.last().title, QStringLiteral("Redundancy"));
    QCOMPARE(messenger_.shown.last().icon, MsgIcon::Critical);
    QCOMPARE(QApplication::focusWidget(), screen.TxtName);
    QCOMPARE(screen.TxtName->text(), QStringLiteral("SCREEN 1"));
    QCOMPARE(countOf(QStringLiteral("select count(*) from hall")), 2);
    messenger_.clear();

    // Picked: saved unchanged, then refused under another hall's name, then renamed.
    clickRow(screen.LvwHall, 1);
    QCOMPARE(screen.TxtName->text(), QStringLiteral("SCREEN 2"));
    QCOMPARE(screen.recordId(), qint64(2));
    QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("LblId"))->text(), QStringLiteral("2"));
    QCOMPARE(screen.oldName(), QStringLiteral("SCREEN 2"));
    QVERIFY(!screen.canAdd());
    // Saving a picked hall without changes shows nothing and returns the screen to add mode with
    // record id 0.
    screen.CmdSave->click();
    QVERIFY(messenger_.shown.isEmpty());
    QVERIFY(screen.canAdd());
    QCOMPARE(screen.recordId(), qint64(0));
    clickRow(screen.LvwHall, 1);
    screen.TxtName->setText(QStringLiteral("SCREEN 1"));
    screen.CmdSave->click();
    QCOMPARE(messenger_.texts(), QStringList{"Duplicate name!"});
    // The refused rename kept the pick, so this save renames hall 2 instead of adding a new hall.
    screen.TxtName->setText(QStringLiteral("SCREEN 3"));
    screen.CmdSave->click();
    QCOMPARE(valueOf(QStringLiteral("select hallname from hall where hallid=2")).toString(),
             QStringLiteral("SCREEN 3"));
    QCOMPARE(screen.LvwHall->topLevelItem(1)->text(0), QStringLiteral("SCREEN 3"));
    messenger_.clear();

    // A hall with a class stays.
    QVERIFY(insertClass(1, QStringLiteral("GOLD"), 1, 1));
    clickRow(screen.LvwHall, 0);
    QTest::keyRelease(screen.LvwHall, Qt::Key_F4);
    QCOMPARE(messenger_.texts(), QStringList{"Sorry! Hall cannot be deleted"});
    QCOMPARE(messenger_.shown.last().title, QStringLiteral("Error"));
    QCOMPARE(messenger_.shown.last().icon, MsgIcon::Critical);
    messenger_.clear();

    // The question names the text in the box; No keeps the hall, Yes deletes it.
    clickRow(screen.LvwHall, 1);
    // The name is changed after the pick, so the question quotes the box's text (THIRD) rather
    // than the stored SCREEN 3.
    screen.TxtName->setText(QStringLiteral("THIRD"));
    screen.CmdDelete->click();
    QCOMPARE(messenger_.texts(), QStringList{"Do you want to delete record of hall THIRD?"});
    QCOMPARE(messenger_.shown.last().title, QStringLiteral("Delete Confirmation "));
    QCOMPARE(messenger_.shown.last().buttons, MsgButtons::YesNo);
    QCOMPARE(messenger_.shown.last().icon, MsgIcon::Question);
    // No answer was queued for this first delete, and the count shows the hall was kept.
    QCOMPARE(countOf(QStringLiteral("select count(*) from hall")), 2);
    messenger_.clear();
    messenger_.answer(MsgAnswer::Yes);
    screen.CmdDelete->click();
    QCOMPARE(messenger_.texts(),
             (QStringList{"Do you want to delete record of hall THIRD?", "Record is deleted!!"}));
    QCOMPARE(messenger_.shown.last().title, QStringLiteral("Confirmed"));
    QCOMPARE(messenger_.shown.last().icon, MsgIcon::Information);
    QCOMPARE(countOf(QStringLiteral("select count(*) from hall")), 1);
    QCOMPARE(screen.LvwHall->topLevelItemCount(), 1);
    QCOMPARE(screen.TxtName->text(), QString());
    QCOMPARE(screen.recordId(), qint64(0));
    QVERIFY(screen.canAdd());

    // The next save adds.
    screen.TxtName->setText(QStringLiteral("SCREEN 4"));
    screen.CmdSave->click();
    QCOMPARE(countOf(QStringLiteral("select count(*) from hall")), 2);
}

void TestMasterScreens::functionKeysFromAnyControl_data()
{
    QTest::addColumn<QString>("control");
    // Row names are the controls that take focus. "text" means the line edit inside a date or time
    // editor, and "screen" falls through to the screen itself.
    for (const char* name : {"TxtMovie", "CmbDistributor", "CmbHall", "DTP", "DTP text",
                             "ChkShow(2)", "DtpTime(4) text", "LvwMovie", "CmdClear", "screen"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestMasterScreens::functionKeysFromAnyControl()
{
    QFETCH(QString, control);
    FrmMovie screen;
    showActive(&screen);
    // The screen itself is the target unless a row names a control.
    QWidget* target = &screen;
    if (control == QLatin1String("TxtMovie"))
        target = screen.TxtMovie;
    else if (control == QLatin1String("CmbDistributor"))
        target = screen.CmbDistributor;
    else if (control == QLatin1String("CmbHall"))
        target = screen.CmbHall;
    else if (control == QLatin1String("DTP"))
        target = screen.DTP;
    else if (control == QLatin1String("DTP text"))
        target = screen.DTP->findChild<QLineEdit*>();
    else if (control == QLatin1String("ChkShow(2)"))
        target = screen.ChkShow.at(2);
    else if (control == QLatin1String("DtpTime(4) text"))
        target = screen.DtpTime.at(4)->findChild<QLineEdit*>();
    else if (control == QLatin1String("LvwMovie"))
        target = screen.LvwMovie;
    else if (control == QLatin1String("CmdClear"))
        target = screen.CmdClear;
    QVERIFY(target);
    target->setFocus();

    // On release, once.
    QTest::keyPress(target, Qt::Key_F7);
    QVERIFY(messenger_.shown.isEmpty());
    QTest::keyRelease(target, Qt::Key_F7);
    QCOMPARE(messenger_.texts(), QStringList{"Enter the Movie Name!"});
    QCOMPARE(messenger_.shown.last().title, QStringLiteral("Missing Field"));

    // Not while the key repeats, not with its button disabled, no other key.
    messenger_.clear();
    // The last argument marks the event as auto-repeat. The screen must ignore it even though it
    // is a release.
    QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_F7, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(target, &repeated);
    // With its button disabled, F7 does nothing. F5 does nothing here either, so the check after
    // it covers both.
    screen.CmdSave->setEnabled(false);
    QTest::keyRelease(target, Qt::Key_F7);
    QTest::keyRelease(target, Qt::Key_F5);
    QVERIFY(messenger_.shown.isEmpty());

    // F4 with nothing picked does nothing; F8 closes the screen.
    QTest::keyRelease(target, Qt::Key_F4);
    QVERIFY(messenger_.shown.isEmpty());
    QTest::keyRelease(target, Qt::Key_F8);
    // F8 hides the screen whichever control had focus.
    QVERIFY(!screen.isVisible());
}

void TestMasterScreens::menusOpenOneOfEachAndHallSaveRenamesBookSeats()
{
    // The raw pointer is for use inside the test; the const unique_ptr owns the window and deletes
    // it at the end.
    auto* main = new MDIMain;
    const std::unique_ptr<MDIMain> owner(main);
    main->resize(1280, 1024);
    main->show();

    Entry(*main, "MnuHall")->trigger();
    // A second trigger must not open a second hall screen.
    Entry(*main, "MnuHall")->trigger();
    const QList<FrmHall*> halls = main->findChildren<FrmHall*>();
    QCOMPARE(halls.size(), 1);
    QPointer<FrmHall> hall = halls.first();
    // The hall screen is a separate window whose parent is the main window. It is not an MDI
    // sub-window, which is why only three sub-windows are counted below.
    QVERIFY(hall->isWindow());
    QCOMPARE(hall->parentWidget(), static_cast<QWidget*>(main));

    hall->TxtName->setText(QStringLiteral("SCREEN 1"));
    hall->CmdSave->click();
    hall->TxtName->setText(QStringLiteral("SCREEN 2"));
    hall->CmdSave->click();
    // Every saved hall gets its own Book Seats entry, named after the hall followed by " - Window
    // Booking", in the order the halls were saved.
    QCOMPARE(BookSeatsEntries(*main).at(0)->text(), QStringLiteral("SCREEN 1 - Window Booking"));
    QCOMPARE(BookSeatsEntries(*main).at(1)->text(), QStringLiteral("SCREEN 2 - Window Booking"));
    QVERIFY(BookSeatsEntries(*main).at(1)->isVisible());
    QVERIFY(messenger_.shown.isEmpty());

    // Each of the three menu entries is triggered twice. Three sub-windows in total therefore
    // means one screen per entry.
    for (QAction* entry :
         {Entry(*main, "MnuClass"), Entry(*main, "MnuDistributor"), Entry(*main, "MnuMovie")}) {
        entry->trigger();
        entry->trigger();
    }
    QCOMPARE(main->mdiArea()->subWindowList().size(), 3);
    QVERIFY(qobject_cast<FrmClass*>(main->mdiArea()->subWindowList().at(0)->widget()));
    QVERIFY(qobject_cast<FrmMovie*>(main->mdiArea()->subWindowList().at(2)->widget()));

    hall->CmdExit->click();
    // QPointer goes null once the closed screen is destroyed. QTRY waits, because that need not
    // happen at once.
    QTRY_VERIFY(hall.isNull());
    Entry(*main, "MnuHall")->trigger();
    // After the old screen is gone, the menu opens a new one, and there is again exactly one.
    QCOMPARE(main->findChildren<FrmHall*>().size(), 1);
}

void TestMasterScreens::classChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("hall"); // index in CmbHall; -1 none
    QTest::addColumn<QString>("charge");
    QTest::addColumn<QString>("tax");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("focus");
    // taxAfter is the expected text of both the tax and the surcharge boxes after a refusal.
    QTest::addColumn<QString>("taxAfter");

    QTest::newRow("no name") << "" << 0 << "100"
                             << ""
                             << "Enter the name of the class!"
                             << "Missing Field"
                             << "TxtName"
                             << "";
    QTest::newRow("no hall") << "GOLD" << -1 << "100"
                             << ""
                             << "Select the hall name!"
                             << "Missing Field"
                             << "CmbHall"
                             << "";
    QTest::newRow("no charge") << "GOLD" << 0 << ""
                               << ""
                               << "Enter the charge for this class!"
                               << "Missing Field"
                               << "TxtCharge"
                               << "";
    // The duplicate check runs after blank tax and surcharge have been turned into 0. The earlier
    // checks leave them blank.
    QTest::newRow("name taken in the hall: zeros shown") << "SILVER" << 0 << "80"
                                                         << ""
                                                         << "Duplicate name!"
                                                         << "Redundancy"
                                                         << "TxtName"
                                                         << "0";
    QTest::newRow("saved, tax and surcharge zero") << "GOLD" << 0 << "100"
                                                   << ""
                                                   << ""
                                                   << ""
                                                   << ""
                                                   << "";
    // The same name is allowed in another hall. Hall index 1 is hall B.
    QTest::newRow("the name in another hall") << "SILVER" << 1 << "90"
                                              << "5"
                                              << ""
                                              << ""
                                              << ""
                                              << "";
}

void TestMasterScreens::classChecks()
{
    QFETCH(QString, name);
    QFETCH(int, hall);
    QFETCH(QString, charge);
    QFETCH(QString, tax);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(QString, focus);
    QFETCH(QString, taxAfter);
    // Halls A and B get ids 1 and 2 in that order, so CmbHall index i stands for hallid i+1, as
    // the check on the stored hallid uses.
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'A')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (2,'B')")));
    QVERIFY(insertClass(1, QStringLiteral("SILVER"), 1, 1));

    FrmClass screen;
    showActive(&screen);
    QCOMPARE(screen.LvwClass->topLevelItemCount(), 1);
    screen.TxtName->setText(name);
    screen.CmbHall->setCurrentIndex(hall);
    screen.TxtCharge->setText(charge);
    screen.TxtTax->setText(tax);
    // Focus is moved to the list, so the focus check proves the screen chose the control after a
    // refusal.
    screen.LvwClass->setFocus();
    screen.CmdSave->click();

    if (!message.isEmpty()) {
        QCOMPARE(messenger_.texts(), QStringList{message});
        QCOMPARE(messenger_.shown.last().title, title);
        QCOMPARE(messenger_.shown.last().icon, MsgIcon::Critical);
        // Any focus name other than TxtName and CmbHall means the charge box.
        QWidget* expected = focus == QLatin1String("TxtName") ? screen.TxtName
                            : focus == QLatin1String("CmbHall")
                                ? static_cast<QWidget*>(screen.CmbHall)
                                : screen.TxtCharge;
        QCOMPARE(QApplication::focusWidget(), expected);
        QCOMPARE(screen.TxtTax->text(), taxAfter);
        QCOMPARE(screen.TxtSurcharge->text(), taxAfter);
        QCOMPARE(countOf(QStringLiteral("select count(*) from class")), 1);
        return;
    }
    QVERIFY(messenger_.shown.isEmpty());
    // Excluding classid 1 skips the seeded SILVER, so the saved SILVER in hall B is the only
    // match.
    const Recordset stored = OpenRecordset(
        QStringLiteral("select hallid,charge,tax,surcharge,colorid from class where class='?' "
                       "and classid<>1"),
        {name});
    QCOMPARE(stored.RecordCount(), 1);
    QCOMPARE(stored.value(0).toInt(), hall + 1);
    QCOMPARE(stored.value(1).toDouble(), charge.toDouble());
    QCOMPARE(stored.value(2).toDouble(), tax.toDouble());
    QCOMPARE(stored.value(3).toDouble(), 0.0);
    // Hall A already has slot 1 taken by SILVER, so a new class there gets 2. Hall B is empty, so
    // its first class gets 1.
    QCOMPARE(screen.ClrId, hall == 0 ? 2 : 1);
    QCOMPARE(QApplication::focusWidget(), screen.TxtName); // ready for the next class
    QCOMPARE(screen.TxtName->text(), QString());
    // After a save the hall box is left with no hall selected.
    QCOMPARE(screen.CmbHall->currentIndex(), -1);
    QCOMPARE(screen.TxtTax->text(), QString());
    QCOMPARE(screen.LvwClass->topLevelItemCount(), 2);
}

void TestMasterScreens::classLimitRowsAndMove()
{
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'A')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (2,'B')")));
    // Hall A gets five classes in slots 1 to 5 with charges 101 to 105; the first is named GOLD.
    // Hall B gets GOLD in slot 1 at 300 and PLATINUM in slot 2 at 400.
    for (int slot = 1; slot <= 5; ++slot)
        QVERIFY(insertClass(slot,
                            slot == 1 ? QStringLiteral("GOLD") : QStringLiteral("C%1").arg(slot), 1,
                            slot, 100 + slot));
    QVERIFY(insertClass(6, QStringLiteral("GOLD"), 2, 1, 300));
    QVERIFY(insertClass(7, QStringLiteral("PLATINUM"), 2, 2, 400));

    FrmClass screen;
    showActive(&screen);
    // Column 2 of the list holds the charge.
    QCOMPARE(screen.LvwClass->topLevelItem(0)->text(0), QStringLiteral("PLATINUM"));
    QCOMPARE(screen.LvwClass->topLevelItem(0)->text(2), QStringLiteral("400"));

    // A sixth class of hall A.
    screen.TxtName->setText(QStringLiteral("SIXTH"));
    screen.CmbHall->setCurrentIndex(0);
    screen.TxtCharge->setText(QStringLiteral("10"));
    screen.CmdSave->click();
    QCOMPARE(messenger_.texts(), QStringList{"Class cannot be more than 5 for any hall!"});
    QCOMPARE(messenger_.shown.last().title, QStringLiteral("Limit"));
    QCOMPARE(messenger_.shown.last().icon, MsgIcon::Information);
    QCOMPARE(screen.TxtName->text(), QStringLiteral("SIXTH"));
    // A refused add keeps the typed name and stays in add mode.
    QCOMPARE(screen.recordId(), qint64(0));
    QVERIFY(screen.canAdd());
    QCOMPARE(countOf(QStringLiteral("select count(*) from class")), 7);
    messenger_.clear();

    // Two classes named GOLD: each row shows its own.
    clickRow(screen.LvwClass, rowOf(screen.LvwClass, QStringLiteral("GOLD"), QStringLiteral("B")));
    QCOMPARE(screen.CmbHall->currentText(), QStringLiteral("B"));
    QCOMPARE(screen.TxtCharge->text(), QStringLiteral("300"));
    // HlId follows the hall of the picked class.
    QCOMPARE(screen.HlId, qint64(2));
    clickRow(screen.LvwClass, rowOf(screen.LvwClass, QStringLiteral("GOLD"), QStringLiteral("A")));
    QCOMPARE(screen.CmbHall->currentText(), QStringLiteral("A"));
    QCOMPARE(screen.TxtCharge->text(), QStringLiteral("101"));
    QCOMPARE(screen.recordId(), qint64(1));

    // C2 has slot 2, which PLATINUM holds in hall B.
    clickRow(screen.LvwClass, rowOf(screen.LvwClass, QStringLiteral("C2")));
    // C2 holds slot 2 in hall A, and PLATINUM holds slot 2 in hall B. Moving C2 to B is therefore
    // refused with the same Limit title.
    screen.CmbHall->setCurrentIndex(1);
    screen.CmdSave->click();
    QCOMPARE(messenger_.shown.size(), 1);
    QCOMPARE(messenger_.shown.last().title, QStringLiteral("Limit"));
    QCOMPARE(QApplication::focusWidget(), screen.CmbHall);
    // countOf reads the single hallid here: 1 means C2 stayed in hall A.
    QCOMPARE(countOf(QStringLiteral("select hallid from class where classid=2")), 1);
    messenger_.clear();

    // Moved back into its own hall it saves.
    screen.CmbHall->setCurrentIndex(0);
    screen.TxtCharge->setText(QStringLiteral("99"));
    screen.CmdSave->click();
    QVERIFY(messenger_.shown.isEmpty());
    QCOMPARE(valueOf(QStringLiteral("select charge from class where classid=2")).toDouble(), 99.0);
}

void TestMasterScreens::classTyping()
{
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'A')")));
    FrmClass screen;
    showActive(&screen);

    for (QLineEdit* amount : {screen.TxtCharge, screen.TxtTax, screen.TxtSurcharge}) {
        // The amount boxes keep digits only, so "1a2.-3 4" becomes "1234". The dot is dropped too.
        QTest::keyClicks(amount, QStringLiteral("1a2.-3 4"));
        QCOMPARE(amount->text(), QStringLiteral("1234"));
        QTest::keyClick(amount, Qt::Key_Backspace);
        QCOMPARE(amount->text(), QStringLiteral("123"));
    }
    QTest::keyClicks(screen.TxtName, QStringLiteral("gold"));
    QCOMPARE(screen.TxtName->text(), QStringLiteral("GOLD"));

    // Enter walks the fields; Enter in the surcharge stays there and types nothing.
    screen.TxtName->setFocus();
    // TxtSurcharge appears twice because Enter there must leave focus where it is.
    const QList<QWidget*> chain{screen.CmbHall, screen.TxtCharge, screen.TxtTax,
                                screen.TxtSurcharge, screen.TxtSurcharge};
    for (QWidget* next : chain) {
        pressEnter(QApplication::focusWidget());
        QVERIFY(next->hasFocus());
    }
    // The Enter pressed in the surcharge typed nothing into it.
    QCOMPARE(screen.TxtSurcharge->text(), QStringLiteral("123"));

    // The name and the charge select their text on entry, tax and surcharge on leaving.
    screen.TxtName->setFocus();
    QTRY_COMPARE(screen.TxtName->selectedText(), QStringLiteral("GOLD"));
    screen.TxtCharge->setFocus();
    QTRY_COMPARE(screen.TxtCharge->selectedText(), QStringLiteral("123"));
    screen.TxtTax->setFocus();
    screen.TxtName->setFocus();
    // The tax text is selected only once focus leaves the box. QTRY waits, because the selection
    // may be applied on a later event loop turn.
    QTRY_COMPARE(screen.TxtTax->selectedText(), QStringLiteral("123"));
}

void TestMasterScreens::distributorChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QString>("title");
    QTest::addColumn<MsgIcon>("icon");
    QTest::addColumn<QString>("focus"); // empty: unchanged

    QTest::newRow("no name") << ""
                             << ""
                             << "Enter the name of the distributor!"
                             << "Tiravo" << MsgIcon::None << "TxtName";
    QTest::newRow("e-mail without at sign") << "NEW"
                                            << "MAIL.EXAMPLE.COM"
                                            << "Wrong email!"
                                            << "Error" << MsgIcon::Critical << "txtmail";
    // A lone @ is accepted, while the row without one is refused, so an @ is all the check
    // requires.
    QTest::newRow("a lone at sign") << "NEW"
                                    << "@"
                                    << ""
                                    << "" << MsgIcon::None << "";
    QTest::newRow("no e-mail") << "NEW"
                               << ""
                               << ""
                               << "" << MsgIcon::None << "";
    // The blanks around the name do not hide the match with ACME. Focus stays on the list after
    // this refusal.
    QTest::newRow("name taken, blanks around") << " ACME "
                                               << ""
                                               << "Distributor already exists"
                                               << "Duplicate Data" << MsgIcon::Critical << "";
}

void TestMasterScreens::distributorChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(MsgIcon, icon);
    QFETCH(QString, focus);
    QVERIFY(ExecuteSql(QStringLiteral("insert into distributor (did,name) values (1,'ACME')")));

    FrmDistributor screen;
    showActive(&screen);
    screen.TxtName->setText(name);
    screen.txtmail->setText(email);
    // Focus starts on the list, so an empty focus column expects it to stay there.
    screen.LvwDist->setFocus();
    screen.CmdSave->click();
    if (!message.isEmpty()) {
        QCOMPARE(messenger_.texts(), QStringList{message});
        QCOMPARE(messenger_.shown.last().title, title);
        QCOMPARE(messenger_.shown.last().icon, icon);
        QWidget* expected = focus == QLatin1String("TxtName") ? screen.TxtName
                            : focus == QLatin1String("txtmail")
                                ? screen.txtmail
                                : static_cast<QWidget*>(screen.LvwDist);
        QCOMPARE(QApplication::focusWidget(), expected);
        // After a refusal the name box still holds exactly what was typed, blanks included.
        QCOMPARE(screen.TxtName->text(), name);
        QCOMPARE(countOf(QStringLiteral("select count(*) from distributor")), 1);
        return;
    }
    QVERIFY(messenger_.shown.isEmpty());
    // The seeded distributor has did 1, so the saved one must be did 2. charge and state are
    // checked to prove their boxes were stored blank.
    const Recordset stored = OpenRecordset(
        QStringLiteral("select name,charge,email,state from distributor where did=2"));
    QCOMPARE(stored.value(0).toString(), name);
    QCOMPARE(stored.value(1).toDouble(), 0.0);
    QCOMPARE(stored.value(2).toString(), email);
    QCOMPARE(stored.value(3).toString(), QString());
    QCOMPARE(screen.TxtName->text(), QString());
    QCOMPARE(screen.TxtAmt->text(), QString());
    QCOMPARE(screen.LvwDist->topLevelItemCount(), 2);
}

void TestMasterScreens::distributorKeysAndDelete()
{
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'A')")));
    // ACME is filled in every column and has a run, because insertRun always uses distributor 1.
    // That run is why ACME cannot be deleted. OTHER has only a name.
    QVERIFY(ExecuteSql(QStringLiteral(
        "insert into distributor (did,name,companyname,state,resno,offno,charge,email) values "
        "(1,'ACME','ACME FILMS','GOA','111','222',15,'A@B.C')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into distributor (did,name) values (2,'OTHER')")));
    QVERIFY(insertRun(1, QStringLiteral("FILM"), 1, QDate(2026, 1, 1), QStringLiteral("10:00")));

    FrmDistributor screen;
    showActive(&screen);
    // The list shows resno in column 2 and offno in column 3.
    QCOMPARE(screen.LvwDist->topLevelItem(0)->text(2), QStringLiteral("111"));
    QCOMPARE(screen.LvwDist->topLevelItem(0)->text(3), QStringLiteral("222"));

    screen.TxtName->setFocus();
    // TxtMobile appears twice because Enter in the last field keeps focus there.
    for (QWidget* next : QList<QWidget*>{
             screen.TxtCompany, screen.TxtAdd1, screen.txtcity, screen.CmbState, screen.txtmail,
             screen.TxtOff, screen.TxtRes, screen.TxtAmt, screen.TxtMobile, screen.TxtMobile}) {
        pressEnter(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // The amount box keeps digits only, so "1x.5" becomes "15".
    QTest::keyClicks(screen.TxtAmt, QStringLiteral("1x.5"));
    QCOMPARE(screen.TxtAmt->text(), QStringLiteral("15"));
    QTest::keyClicks(screen.txtmail, QStringLiteral("a@b.c"));
    QCOMPARE(screen.txtmail->text(), QStringLiteral("A@B.C"));

    clickRow(screen.LvwDist, 0);
    QCOMPARE(screen.CmbState->currentText(), QStringLiteral("GOA"));
    QCOMPARE(screen.TxtAmt->text(), QStringLiteral("15"));
    QCOMPARE(screen.txtmail->text(), QStringLiteral("A@B.C"));
    // F4 from any field asks to delete the picked distributor; ACME is refused because of its run.
    QTest::keyRelease(screen.TxtMobile, Qt::Key_F4);
    QCOMPARE(messenger_.texts(), QStringList{"Sorry! This distributor cannot be deleted"});
    QCOMPARE(messenger_.shown.last().title, QStringLiteral("Tiravo"));
    QCOMPARE(messenger_.shown.last().icon, MsgIcon::None);
    messenger_.clear();

    // Deleted: the fields keep showing it, and a save then adds it anew.
    clickRow(screen.LvwDist, 1);
    // OTHER has no state, so the state box shows none.
    QCOMPARE(screen.CmbState->currentIndex(), -1);
    messenger_.answer(MsgAnswer::Yes);
    screen.CmdDelete->click();
    QCOMPARE(messenger_.texts(),
             (QStringList{"Do you want to delete distributor OTHER?", "Record is deleted!!"}));
    QCOMPARE(messenger_.shown.last().title, QStringLiteral("Confirmed"));
    QCOMPARE(screen.LvwDist->topLevelItemCount(), 1);
    QCOMPARE(screen.TxtName->text(), QStringLiteral("OTHER"));
    // After the delete, the fields still show OTHER and the screen stays in edit mode.
    QVERIFY(!screen.canAdd());
    messenger_.clear();
    screen.CmdSave->click();
    // The first save after the delete finds the record gone. It reports an error, writes nothing
    // and switches to add mode; the second save then adds OTHER anew.
    QCOMPARE(messenger_.shown.size(), 1);
    QCOMPARE(messenger_.shown.last().title, QStringLiteral("Error"));
    QCOMPARE(countOf(QStringLiteral("select count(*) from distributor")), 1);
    QVERIFY(screen.canAdd());
    messenger_.clear();
    screen.CmdSave->click();
    QVERIFY(messenger_.shown.isEmpty());
    QCOMPARE(countOf(QStringLiteral("select count(*) from distributor where name='OTHER'")), 1);
}

void TestMasterScreens::movieChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("distributor");
    QTest::addColumn<int>("hall");
    QTest::addColumn<QString>("shows");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("focus");

    // Five shows spaced three hours apart, which pass every check.
    const QString five = QStringLiteral("10:00 13:00 16:00 19:00 22:00");
    QTest::newRow("no name") << "" << 0 << 0 << five << "Enter the Movie Name!"
                             << "Missing Field"
                             << "TxtMovie";
    QTest::newRow("no distributor") << "FILM" << -1 << 0 << five << "Select any Distributor Name!"
                                    << "Missing Field"
                                    << "CmbDistributor";
    QTest::newRow("no hall") << "FILM" << 0 << -1 << five << "Select the hall name!"
                             << "Missing Field"
                             << "CmbHall";
    // With every slot unchecked, focus goes to the first show's check box.
    QTest::newRow("no show") << "FILM" << 0 << 0 << "- - - - -"
                             << "Must have atleast 1 show!"
                             << "Missing Field"
                             << "ChkShow(0)";
    // The 11:00 show is only an hour after 10:00, so focus goes to its picker, slot 1.
    QTest::newRow("morning and noon an hour apart")
        << "FILM" << 0 << 0 << "10:00 11:00 16:00 19:00 22:00"
        << "There must be atleast 3 hr difference!"
        << "Error"
        << "DtpTime(1)";
    // Only checked slots are compared. 16:00 and 18:00 are two hours apart, and focus goes to the
    // later one, slot 4.
    QTest::newRow("matinee and night") << "FILM" << 0 << 0 << "- - 16:00 - 18:00"
                                       << "There must be atleast 3 hr difference!"
                                       << "Error"
                                       << "DtpTime(4)";
    QTest::newRow("10:45 and 13:00") << "FILM" << 0 << 0 << "10:45 13:00 - - -"
                                     << "Details Saved"
                                     << "Confirmed"
                                     << "";
    // A new cinema's first run: every show as the screen offers it.
    QTest::newRow("shows as the screen opens") << "FILM" << 0 << 0 << ""
                                               << "Details Saved"
                                               << "Confirmed"
                                               << "";
}

void TestMasterScreens::movieChecks()
{
    QFETCH(QString, name);
    QFETCH(int, distributor);
    QFETCH(int, hall);
    QFETCH(QString, shows);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(QString, focus);
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'SCREEN 1')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into distributor (did,name) values (1,'D')")));

    FrmMovie screen;
    showActive(&screen);
    // A new screen offers five shows and starts on the date of the pinned clock.
    QCOMPARE(screen.LblNoOfShows->text(), QStringLiteral("5"));
    QCOMPARE(screen.DTP->date(), Now.date());
    screen.TxtMovie->setText(name);
    screen.CmbDistributor->setCurrentIndex(distributor);
    screen.CmbHall->setCurrentIndex(hall);
    if (!shows.isEmpty())
        setShows(screen, shows);
    screen.LvwMovie->setFocus();
    screen.CmdSave->click();

    QCOMPARE(messenger_.texts(), QStringList{message});
    QCOMPARE(messenger_.shown.last().title, title);
    if (focus.isEmpty()) {
        QCOMPARE(messenger_.shown.last().icon, MsgIcon::Information);
        // An empty shows column means the screen's own five times. Otherwise the expected times
        // are the parts that contain a colon, in slot order.
        const QStringList saved = shows.isEmpty()
                                      ? QStringList{"10:00", "13:00", "16:00", "19:00", "22:00"}
                                      : shows.split(QLatin1Char(' ')).filter(QStringLiteral(":"));
        const Recordset rows =
            OpenRecordset(QStringLiteral("select timefrom from moviedetail order by showid"));
        QVERIFY(rows.ok());
        QStringList stored;
        for (int row = 0; row < rows.RecordCount(); ++row)
            stored.append(rows.rowValue(row, 0).toString());
        QCOMPARE(stored, saved);
        return;
    }
    QCOMPARE(messenger_.shown.last().icon, MsgIcon::Critical);
    QWidget* focused = QApplication::focusWidget();
    // A picker may have focus on its inner line edit, hence the parentWidget test in the loop
    // below.
    QString focusedName = focused == screen.TxtMovie         ? QStringLiteral("TxtMovie")
                          : focused == screen.CmbDistributor ? QStringLiteral("CmbDistributor")
                          : focused == screen.CmbHall        ? QStringLiteral("CmbHall")
                                                             : QString();
    for (int slot = 0; slot < ShowSlots; ++slot) {
        if (focused == screen.ChkShow.at(slot))
            focusedName = QStringLiteral("ChkShow(%1)").arg(slot);
        if (focused == screen.DtpTime.at(slot) ||
            focused->parentWidget() == screen.DtpTime.at(slot))
            focusedName = QStringLiteral("DtpTime(%1)").arg(slot);
    }
    QCOMPARE(focusedName, focus);
    // No refused case writes a movie row.
    QCOMPARE(countOf(QStringLiteral("select count(*) from movie")), 0);
}

void TestMasterScreens::movieRunsCloseAndRefuse()
{
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'SCREEN 1')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (2,'SCREEN 2')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into distributor (did,name) values (1,'D')")));
    const QDate start(2026, 6, 1);

    FrmMovie screen;
    showActive(&screen);
    // Every run is filled with the same five shows, so the checks below turn only on the hall and
    // the date.
    auto fill = [&](const QString& name, int hall, const QDate& from) {
        screen.TxtMovie->setText(name);
        screen.CmbDistributor->setCurrentIndex(0);
        screen.CmbHall->setCurrentIndex(hall);
        screen.DTP->setDate(from);
        setShows(screen, QStringLiteral("10:00 13:00 16:00 19:00 22:00"));
    };
    fill(QStringLiteral("FIRST"), 0, start);
    screen.CmdSave->click();
    QCOMPARE(messenger_.texts(), QStringList{"Details Saved"});
    QCOMPARE(screen.TxtMovie->text(), QString());
    QCOMPARE(screen.CmbHall->currentIndex(), -1);
    QCOMPARE(screen.LvwMovie->topLevelItemCount(), 1);
    const QTreeWidgetItem* row = screen.LvwMovie->topLevelItem(0);
    QCOMPARE(row->text(0), QStringLiteral("FIRST"));
    QCOMPARE(row->text(1), QStringLiteral("D"));
    QCOMPARE(row->text(2), QStringLiteral("SCREEN 1"));
    QCOMPARE(row->text(3), QStringLiteral("5"));
    // The list shows the start date as dd/MM/yyyy.
    QCOMPARE(row->text(4), QStringLiteral("01/06/2026"));
    QCOMPARE(screen.DTP->date(), start); // kept for the next run
    messenger_.clear();

    // A week later in the same hall: the first run ends the day before.
    fill(QStringLiteral("SECOND"), 0, start.addDays(7));
    screen.CmdSave->click();
    QCOMPARE(messenger_.texts(), QStringList{"Details Saved"});
    // FIRST's dtto becomes start+6, the day before SECOND starts.
    QCOMPARE(valueOf(QStringLiteral("select dtto from movie where movid=1")).toDate(),
             start.addDays(6));
    messenger_.clear();

    // Inside the closed first run: refused, the date moves past it.
    fill(QStringLiteral("THIRD"), 0, start.addDays(3));
    screen.CmdSave->click();
    QCOMPARE(messenger_.texts(), QStringList{"FIRST is already schedule for this date!"});
    QCOMPARE(messenger_.shown.last().title, QStringLiteral("Date/Time Error"));
    // start+3 lies inside FIRST's closed run from start to start+6. The screen refuses it and
    // moves the date to start+7, the day after that run.
    QCOMPARE(screen.DTP->date(), start.addDays(7));
    QCOMPARE(screen.recordId(), qint64(0));
    messenger_.clear();

    // Saved again from there: the second run's morning show is taken.
    screen.CmdSave->click();
    QCOMPARE(messenger_.texts(),
             QStringList{"Two movies cannot run in the same theatre, on the same day and on the "
                         "same show!"});
    // The clash is with SECOND's slot 0 show. The screen unchecks that slot, disables its picker
    // and drops the count to 4.
    QVERIFY(!screen.ChkShow.at(0)->isChecked());
    QVERIFY(!screen.DtpTime.at(0)->isEnabled());
    QCOMPARE(screen.LblNoOfShows->text(), QStringLiteral("4"));
    // Neither refusal added a row: only FIRST and SECOND exist.
    QCOMPARE(countOf(QStringLiteral("select count(*) from movie")), 2);
    messenger_.clear();

    // The same film in the other hall; each list entry shows its own run.
    fill(QStringLiteral("SECOND"), 1, start);
    screen.CmdSave->click();
    QCOMPARE(messenger_.texts(), QStringList{"Details Saved"});
    // Row 2 is the new run in SCREEN 2 and row 1 is SECOND in SCREEN 1. Each pick fills the hall,
    // the date and the shows from its own run.
    clickRow(screen.LvwMovie, 2);
    QCOMPARE(screen.CmbHall->currentText(), QStringLiteral("SCREEN 2"));
    QCOMPARE(screen.HlId, qint64(2));
    clickRow(screen.LvwMovie, 1);
    QCOMPARE(screen.CmbHall->currentText(), QStringLiteral("SCREEN 1"));
    QCOMPARE(screen.DTP->date(), start.addDays(7));
    QCOMPARE(screen.DtpTime.at(3)->time(), QTime(19, 0));
    QCOMPARE(screen.LblNoOfShows->text(), QStringLiteral("5"));
}

void TestMasterScreens::failedSaveHoldsNoLockWhileReported()
{
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'SCREEN 1')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into distributor (did,name) values (1,'D')")));
    // The run's header is written, then its first show fails.
    QVERIFY(RefuseWrites(QStringLiteral("moviedetail"), QStringLiteral("insert")));

    FrmMovie screen;
    showActive(&screen);
    screen.TxtMovie->setText(QStringLiteral("FIRST"));
    screen.CmbDistributor->setCurrentIndex(0);
    screen.CmbHall->setCurrentIndex(0);
    screen.DTP->setDate(QDate(2026, 6, 1));
    setShows(screen, QStringLiteral("10:00 13:00"));

    // While the cashier has not yet clicked OK, another counter writes the same
    // next id: it must not wait for this counter's transaction.
    bool otherWrote = false;
    QString otherError;
    // whileShown runs while the error box is up, before the cashier's OK would return. The inner
    // block destroys the query and the connection before removeDatabase, as Qt needs for a
    // connection that is no longer used.
    messenger_.whileShown = [&](const ScriptedMessenger::Shown&) {
        {
            QSqlDatabase other = TestDb::otherCounter(QStringLiteral("B"), 300);
            QSqlQuery query(other);
            // The other counter inserts movid 1, the id the failed save would have used.
            otherWrote = query.exec(
                QStringLiteral("insert into movie (movid,name,hallid,did,noofshows,dtfrom) values "
                               "(1,'OTHER',1,1,1,'2026-06-01')"));
            otherError = query.lastError().text();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("B"));
    };
    screen.CmdSave->click();
    QCOMPARE(messenger_.shown.size(), 1);
    QVERIFY(messenger_.last().startsWith(QStringLiteral("Error :")));
    QVERIFY(messenger_.last().contains(QStringLiteral("refused")));
    // The insert succeeded while the box was still showing, so the failed save held no lock on the
    // table at that point.
    QVERIFY2(otherWrote, qPrintable(otherError));
    QCOMPARE(screen.TxtMovie->text(), QStringLiteral("FIRST")); // nothing typed is lost
    // OTHER is the only movie row, so the failed save's header was not kept either.
    QCOMPARE(valueOf(QStringLiteral("select name from movie")).toString(), QStringLiteral("OTHER"));
}

void TestMasterScreens::movieLockedAndUnlockedRuns()
{
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'SCREEN 1')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into distributor (did,name) values (1,'D')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into distributor (did,name) values (2,'E')")));
    // BOOKED uses slots 0 and 2 (sno 10 and 12) and FREE uses slots 1 and 4. Both are in hall 1.
    QVERIFY(insertRun(1, QStringLiteral("BOOKED"), 1, QDate(2026, 1, 1),
                      QStringLiteral("10:00 - 15:00")));
    QVERIFY(insertRun(2, QStringLiteral("FREE"), 1, QDate(2026, 2, 1),
                      QStringLiteral("- 13:00 - - 22:30")));
    // BOOKED ends on 31 January. The ticket on 2 January falls inside its run.
    QVERIFY(ExecuteSql(QStringLiteral("update movie set dtto=#?# where movid=1"),
                       {QDate(2026, 1, 31)}));
    QVERIFY(ExecuteSql(QStringLiteral("insert into bookinghdr (ticketno,showdt,hallid,movid,status)"
                                      " values (1,#?#,1,1,'ONLINE')"),
                       {QDate(2026, 1, 2)}));

    FrmMovie screen;
    showActive(&screen);
    // Row 0 is BOOKED. A run with tickets locks its date, hall, show boxes and pickers, and keeps
    // its two checked slots.
    clickRow(screen.LvwMovie, 0);
    QVERIFY(!screen.canAdd());
    QVERIFY(!screen.DTP->isEnabled());
    QVERIFY(!screen.CmbHall->isEnabled());
    for (int slot = 0; slot < ShowSlots; ++slot) {
        QVERIFY(!screen.ChkShow.at(slot)->isEnabled());
        QVERIFY(!screen.DtpTime.at(slot)->isEnabled());
        QCOMPARE(screen.ChkShow.at(slot)->isChecked(), slot == 0 || slot == 2);
    }
    QCOMPARE(screen.LblNoOfShows->text(), QStringLiteral("2"));
    // F4 from the name box is refused because the run has a ticket.
    QTest::keyRelease(screen.TxtMovie, Qt::Key_F4);
    QCOMPARE(messenger_.texts(), QStringList{"Sorry! This movie cannot be deleted"});
    QCOMPARE(messenger_.shown.last().title, QStringLiteral("Error"));
    messenger_.clear();

    // Only the name and the distributor of a booked run change.
    screen.TxtMovie->setText(QStringLiteral("RENAMED"));
    screen.CmbDistributor->setCurrentIndex(1);
    screen.CmdSave->click();
    QCOMPARE(messenger_.texts(), QStringList{"Details Saved"});
    const Recordset booked =
        OpenRecordset(QStringLiteral("select name,did from movie where movid=1"));
    QCOMPARE(booked.value(0).toString(), QStringLiteral("RENAMED"));
    QCOMPARE(booked.value(1).toInt(), 2);
    // BOOKED's two show rows, sno 10 and 12, are still there after the rename.
    QCOMPARE(countOf(QStringLiteral("select count(*) from moviedetail where movid=1 and sno in "
                                    "(10,12)")),
             2);
    // After the save, the controls that were locked are enabled again.
    QVERIFY(screen.DTP->isEnabled());
    QVERIFY(screen.CmbHall->isEnabled());
    QVERIFY(screen.DtpTime.at(1)->isEnabled());
    messenger_.clear();

    // A run without tickets: boxes unlocked, pickers only for its shows.
    clickRow(screen.LvwMovie, 1);
    QVERIFY(screen.DTP->isEnabled());
    QVERIFY(screen.CmbHall->isEnabled());
    for (int slot = 0; slot < ShowSlots; ++slot) {
        QVERIFY(screen.ChkShow.at(slot)->isEnabled());
        // Pickers are enabled only for FREE's checked slots, 1 and 4.
        QCOMPARE(screen.DtpTime.at(slot)->isEnabled(), slot == 1 || slot == 4);
    }
    QCOMPARE(screen.DtpTime.at(4)->time(), QTime(22, 30));

    // Deleted with its shows; the fields stay.
    messenger_.answer(MsgAnswer::Yes);
    screen.CmdDelete->click();
    QCOMPARE(messenger_.texts(),
             (QStringList{"Do you want to delete movie FREE?", "Record is deleted"}));
    QCOMPARE(messenger_.shown.last().title, QStringLiteral("Confirmation"));
    QCOMPARE(messenger_.shown.last().icon, MsgIcon::Information);
    QCOMPARE(countOf(QStringLiteral("select count(*) from moviedetail where movid=2")), 0);
    QCOMPARE(screen.TxtMovie->text(), QStringLiteral("FREE"));
    // The deleted run's fields stay on screen in edit mode; the list keeps only BOOKED.
    QVERIFY(!screen.canAdd());
    QCOMPARE(screen.LvwMovie->topLevelItemCount(), 1);
    messenger_.clear();

    // Its save after the delete writes no orphan shows.
    screen.CmdSave->click();
    QCOMPARE(messenger_.shown.size(), 1);
    QCOMPARE(messenger_.shown.last().title, QStringLiteral("Error"));
    QCOMPARE(countOf(QStringLiteral("select count(*) from moviedetail where movid=2")), 0);
    // The failed save leaves the screen in add mode, ready for a new run.
    QVERIFY(screen.canAdd());
}

void TestMasterScreens::movieEnterChainAndClear()
{
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'SCREEN 1')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into distributor (did,name) values (1,'D')")));
    // FILM has only slot 1, at 13:00. The new screen still offers all five shows, so the picker
    // Enter reaches first is slot 0.
    QVERIFY(insertRun(1, QStringLiteral("FILM"), 1, QDate(2026, 1, 1), QStringLiteral("- 13:00")));

    FrmMovie screen;
    showActive(&screen);
    screen.TxtMovie->setFocus();
    // Enter walks from the name to the distributor, the hall, each show box in turn, and then the
    // first enabled picker.
    QList<QWidget*> chain{screen.CmbDistributor, screen.CmbHall};
    for (QCheckBox* box : std::as_const(screen.ChkShow))
        chain.append(box);
    chain.append(screen.DtpTime.at(0));
    for (QWidget* next : chain) {
        pressEnter(QApplication::focusWidget());
        QVERIFY(next->hasFocus());
    }
    // To the first enabled picker; nowhere without one.
    screen.ChkShow.at(0)->setChecked(false);
    QCOMPARE(screen.LblNoOfShows->text(), QStringLiteral("4"));
    screen.ChkShow.at(4)->setFocus();
    pressEnter(screen.ChkShow.at(4));
    // With slot 0 unchecked, Enter on the last box skips to slot 1's picker.
    QVERIFY(screen.DtpTime.at(1)->hasFocus());
    setShows(screen, QStringLiteral("- - - - -"));
    QCOMPARE(screen.LblNoOfShows->text(), QStringLiteral("0"));
    screen.ChkShow.at(4)->setFocus();
    pressEnter(screen.ChkShow.at(4));
    QCOMPARE(QApplication::focusWidget(), screen.ChkShow.at(4));

    // Clear after a pick: a blank new run with every show.
    clickRow(screen.LvwMovie, 0);
    QCOMPARE(screen.TxtMovie->text(), QStringLiteral("FILM"));
    // The date is moved away so the check after Clear proves it goes back to the clock's date.
    screen.DTP->setDate(QDate(2020, 1, 1));
    screen.CmdClear->click();
    QVERIFY(screen.canAdd());
    QCOMPARE(screen.TxtMovie->text(), QString());
    QCOMPARE(screen.recordId(), qint64(0));
    QCOMPARE(screen.CmbDistributor->currentIndex(), -1);
    QCOMPARE(screen.CmbHall->currentIndex(), -1);
    QCOMPARE(screen.DTP->date(), Now.date());
    QCOMPARE(screen.LblNoOfShows->text(), QStringLiteral("5"));
    for (int slot = 0; slot < ShowSlots; ++slot) {
        QVERIFY(screen.ChkShow.at(slot)->isChecked());
        QVERIFY(screen.DtpTime.at(slot)->isEnabled());
    }
    QCOMPARE(screen.DtpTime.at(1)->time(), QTime(13, 0)); // times stay
}

void TestMasterScreens::namesWithApostropheAndQuestionMark_data()
{
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"hall", "class", "distributor", "movie"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestMasterScreens::namesWithApostropheAndQuestionMark()
{
    QFETCH(QString, kind);
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'A')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into distributor (did,name) values (1,'D')")));
    // The apostrophes and the question mark are the characters used for quoting and placeholders
    // in the helpers' SQL. The text is typed key by key so the upper-casing applies.
    const QString typed = QStringLiteral("o'neil's? night");
    const QString stored = QStringLiteral("O'NEIL'S? NIGHT");

    std::unique_ptr<MasterScreen> screen = makeScreen(kind);
    showActive(screen.get());
    QString query;
    // Each kind also fills the other fields it requires, so the save gets past its checks.
    if (auto* hall = qobject_cast<FrmHall*>(screen.get())) {
        QTest::keyClicks(hall->TxtName, typed);
        query = QStringLiteral("select hallname from hall where hallid=2");
    } else if (auto* cls = qobject_cast<FrmClass*>(screen.get())) {
        QTest::keyClicks(cls->TxtName, typed);
        cls->CmbHall->setCurrentIndex(0);
        cls->TxtCharge->setText(QStringLiteral("50"));
        query = QStringLiteral("select class from class");
    } else if (auto* dist = qobject_cast<FrmDistributor*>(screen.get())) {
        QTest::keyClicks(dist->TxtName, typed);
        QTest::keyClicks(dist->TxtAdd1, typed);
        // The address is typed with the same text, and the query requires address=name. Both
        // fields must therefore be stored alike.
        query = QStringLiteral("select name from distributor where did=2 and address=name");
    } else if (auto* movie = qobject_cast<FrmMovie*>(screen.get())) {
        QTest::keyClicks(movie->TxtMovie, typed);
        movie->CmbDistributor->setCurrentIndex(0);
        movie->CmbHall->setCurrentIndex(0);
        setShows(*movie, QStringLiteral("10:00"));
        query = QStringLiteral("select name from movie");
    }
    screen->CmdSave->click();
    // Any message is allowed except one that reports an error.
    for (const auto& shown : messenger_.shown)
        QVERIFY2(!shown.text.startsWith(QStringLiteral("Error")), qPrintable(shown.text));
    QCOMPARE(valueOf(query).toString(), stored);
    // On their own screens the seeded hall and distributor take row 0, so the new name is row 1.
    // The class and movie lists start empty.
    QCOMPARE(screen->findChild<QTreeWidget*>()
                 ->topLevelItem(
                     kind == QLatin1String("hall") || kind == QLatin1String("distributor") ? 1 : 0)
                 ->text(0),
             stored);

    // Picked and saved again under the same name.
    screen->PickRow(rowOf(screen->findChild<QTreeWidget*>(), stored));
    messenger_.clear();
    screen->CmdSave->click();
    for (const auto& shown : messenger_.shown)
        QVERIFY2(!shown.text.startsWith(QStringLiteral("Error")), qPrintable(shown.text));
    QCOMPARE(valueOf(query).toString(), stored);
}

void TestMasterScreens::accessibleAndPickedByKeyboard_data()
{
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"hall", "class", "distributor", "movie"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestMasterScreens::accessibleAndPickedByKeyboard()
{
    QFETCH(QString, kind);
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'A')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into distributor (did,name) values (1,'D')")));
    QVERIFY(insertClass(1, QStringLiteral("GOLD"), 1, 1));
    QVERIFY(insertRun(1, QStringLiteral("FILM"), 1, QDate(2026, 1, 1), QStringLiteral("10:00")));

    std::unique_ptr<MasterScreen> screen = makeScreen(kind);
    showActive(screen.get());
    // Maps each control to the label whose buddy it is.
    QHash<QWidget*, QLabel*> buddies;
    for (QLabel* label : screen->findChildren<QLabel*>()) {
        if (label->buddy())
            buddies.insert(label->buddy(), label);
    }
    auto* movie = qobject_cast<FrmMovie*>(screen.get());
    QList<QWidget*> controls;
    // Collects the editable controls, but not the widgets inside combo boxes or spin boxes, such
    // as their inner line edits.
    for (QWidget* w : screen->findChildren<QWidget*>()) {
        const bool inner = qobject_cast<QComboBox*>(w->parentWidget()) ||
                           qobject_cast<QAbstractSpinBox*>(w->parentWidget());
        if (!inner && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                       qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QCheckBox*>(w)))
            controls.append(w);
    }
    QVERIFY(controls.size() >= 1);
    for (QWidget* control : controls) {
        // Every control needs an accessible name, except check boxes, which carry their own text.
        QVERIFY2(!control->accessibleName().isEmpty() || qobject_cast<QCheckBox*>(control),
                 control->metaObject()->className());
        // Movie show slots after the first have captions of their own and need no buddy label;
        // slot 0 must have one.
        const bool ownCaption =
            movie && (movie->ChkShow.indexOf(control) > 0 ||
                      movie->DtpTime.indexOf(qobject_cast<QTimeEdit*>(control)) > 0);
        if (ownCaption)
            continue;
        QVERIFY2(buddies.contains(control), qPrintable(control->accessibleName()));
        QCOMPARE(buddies.value(control)->text().trimmed().isEmpty(), false);
    }
    if (movie) {
        for (int slot = 0; slot < ShowSlots; ++slot)
            QCOMPARE(movie->DtpTime.at(slot)->accessibleName(), ShowName(slot) + " time");
        QCOMPARE(movie->ChkShow.at(2)->text(), QStringLiteral("MATINEE"));
    }

    auto* list = screen->findChild<QTreeWidget*>();
    QVERIFY(!list->accessibleName().isEmpty());
    QVERIFY(!list->rootIsDecorated());
    list->setFocus();
    // Down only moves the current row, and the screen stays in add mode. Return picks that row,
    // and each seeded record has id 1.
    QTest::keyClick(list, Qt::Key_Down);
    QVERIFY(screen->canAdd());
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(!screen->canAdd());
    QCOMPARE(screen->recordId(), qint64(1));
}

void TestMasterScreens::screensShareOneLook_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("rightAligned"); // the list's columns of amounts and counts
    QTest::newRow("hall") << "hall" << QStringList();
    QTest::newRow("class") << "class" << QStringList{"Charge", "Tax", "Sur."};
    QTest::newRow("distributor") << "distributor" << QStringList();
    QTest::newRow("movie") << "movie" << QStringList{"No of Shows"};
}

void TestMasterScreens::screensShareOneLook()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, rightAligned);
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'A')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into distributor (did,name) values (1,'D')")));
    QVERIFY(insertClass(1, QStringLiteral("GOLD"), 1, 1));
    QVERIFY(insertRun(1, QStringLiteral("FILM"), 1, QDate(2026, 1, 1), QStringLiteral("10:00")));
    std::unique_ptr<MasterScreen> screen = makeScreen(kind);
    showActive(screen.get());

    // The heading is in the program's font; every caption shows whole.
    for (QLabel* label : screen->findChildren<QLabel*>()) {
        if (!label->isVisible())
            continue;
        // Only the label showing AppTitle is held to the application font.
        if (label->text() == AppTitle)
            QCOMPARE(label->font().family(), QApplication::font().family());
        // A label narrower than its minimum size hint would cut off its caption.
        QVERIFY2(label->width() >= label->minimumSizeHint().width(), qPrintable(label->text()));
        QVERIFY2(!label->text().startsWith(QLatin1String(" (")), qPrintable(label->text()));
    }
    // The buttons in the order of their function keys, on every screen.
    QList<QPushButton*> buttons = screen->Frame1->findChildren<QPushButton*>();
    // The buttons are sorted left to right. The digit in each "(Fn)" caption is read, so "(F7)"
    // gives 7.
    std::sort(buttons.begin(), buttons.end(),
              [](const QPushButton* a, const QPushButton* b) { return a->x() < b->x(); });
    QList<int> keys;
    for (const QPushButton* button : std::as_const(buttons))
        keys.append(QRegularExpression(QStringLiteral("\\(F(\\d)\\)"))
                        .match(button->text())
                        .captured(1)
                        .toInt());
    QVERIFY(keys.size() >= 3);
    // A button without "(Fn)" reads as 0 and fails the check. Only single-digit keys are matched.
    QVERIFY2(
        std::is_sorted(keys.begin(), keys.end()) && !keys.contains(0),
        qPrintable(QStringLiteral("%1 %2 %3").arg(keys.at(0)).arg(keys.at(1)).arg(keys.at(2))));
    // Amounts and counts stand to the right, in the header and in the rows.
    auto* list = screen->findChild<QTreeWidget*>();
    QVERIFY(list->topLevelItemCount() > 0);
    for (int column = 0; column < list->columnCount(); ++column) {
        // A column should be right-aligned exactly when its header text is in the row's list.
        const bool right = rightAligned.contains(list->headerItem()->text(column));
        QCOMPARE(bool(list->headerItem()->textAlignment(column) & Qt::AlignRight), right);
        QCOMPARE(bool(list->topLevelItem(0)->textAlignment(column) & Qt::AlignRight), right);
    }
}

void TestMasterScreens::strandingRefusedOnScreen_data()
{
    // Halls A and B, distributors D and E; hall A has class GOLD with one
    // seat and the open run FILM from 1 June 2026 with a ticket for 10 June.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<MsgIcon>("icon");

    // In this case hall B gets a run but no class; the run is inserted in the action below.
    QTest::newRow("hall B with a run only") << "delete hall B"
                                            << "Sorry! Hall cannot be deleted"
                                            << "Error" << MsgIcon::Critical;
    QTest::newRow("class with seats moved to another hall")
        << "move GOLD to B"
        << "This class has seats in the seat plan of its hall! Save an empty plan for it before "
           "moving it to another hall."
        << "Error" << MsgIcon::Critical;
    QTest::newRow("class saved into a hall deleted meanwhile")
        << "new class in deleted B"
        << "This hall no longer exists! Select another hall."
        << "Error" << MsgIcon::Critical;
    // A run from 8 June in hall A would close FILM on 7 June, but FILM has a ticket for 10 June.
    QTest::newRow("new run that would close a run with tickets")
        << "new run from 8 June"
        << "FILM has tickets sold up to 10/06/2026!"
        << "Date/Time Error" << MsgIcon::Critical;
    QTest::newRow("run of a distributor deleted meanwhile")
        << "new run of deleted E"
        << "This distributor no longer exists! Select another distributor."
        << "Error" << MsgIcon::Critical;
    // The ticket is sold only after the pick, so the screen still lets the hall be changed.
    QTest::newRow("run moved after its first ticket was sold")
        << "move FILM to B"
        << "Details Saved, but the hall, the starting date and the shows stay as they were: this "
           "movie has tickets!"
        << "Confirmed" << MsgIcon::Information;
}

void TestMasterScreens::strandingRefusedOnScreen()
{
    QFETCH(QString, action);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(MsgIcon, icon);
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'A')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (2,'B')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into distributor (did,name) values (1,'D')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into distributor (did,name) values (2,'E')")));
    QVERIFY(insertClass(1, QStringLiteral("GOLD"), 1, 1));
    QVERIFY(ExecuteSql(QStringLiteral("insert into seat (seatid,classid,hallid,row,seatno,"
                                      "position) values (1,1,1,'A',1,0)")));
    QVERIFY(insertRun(1, QStringLiteral("FILM"), 1, QDate(2026, 6, 1), QStringLiteral("10:00")));
    const QString ticket = QStringLiteral("insert into bookinghdr (ticketno,showdt,hallid,movid,"
                                          "status) values (1,'2026-06-10',1,1,'ONLINE')");
    if (action != QLatin1String("move FILM to B"))
        QVERIFY(ExecuteSql(ticket));
    // A snapshot of every class's hall and of the runs before the action. The check after it reads
    // run 1 only, so a run added by the action itself does not count.
    const QString tables =
        TestDb::rows(QStringLiteral("select hallid,classid from class")).join(QLatin1Char(' ')) +
        TestDb::rows(QStringLiteral("select movid,hallid,did,dtto from movie"))
            .join(QLatin1Char(' '));

    std::unique_ptr<MasterScreen> screen;
    if (action == QLatin1String("delete hall B")) {
        QVERIFY(
            insertRun(2, QStringLiteral("OTHER"), 2, QDate(2026, 1, 1), QStringLiteral("9:00")));
        auto* hall = new FrmHall;
        screen.reset(hall);
        showActive(hall);
        clickRow(hall->LvwHall, 1);
        messenger_.answer(MsgAnswer::Yes);
        // Yes is queued, and F4 from the name box tries the delete.
        QTest::keyRelease(hall->TxtName, Qt::Key_F4);
    } else if (action.contains(QLatin1String("class")) ||
               action.startsWith(QLatin1String("move GOLD"))) {
        auto* cls = new FrmClass;
        screen.reset(cls);
        showActive(cls);
        if (action.startsWith(QLatin1String("move"))) {
            clickRow(cls->LvwClass, 0);
        } else {
            // Hall B is deleted after the screen has loaded its halls, so the hall box still
            // offers B.
            QVERIFY(ExecuteSql(QStringLiteral("delete from hall where hallid=2")));
            cls->TxtName->setText(QStringLiteral("SILVER"));
            cls->TxtCharge->setText(QStringLiteral("50"));
        }
        cls->CmbHall->setCurrentIndex(cls->CmbHall->findText(QStringLiteral("B")));
        cls->CmdSave->click();
        if (action.startsWith(QLatin1String("new"))) {
            QCOMPARE(cls->CmbHall->count(), 1); // the halls there are now
            // After the refusal the hall box holds only the halls that still exist, and the cursor
            // is on it.
            QCOMPARE(QApplication::focusWidget(), cls->CmbHall);
        }
    } else {
        auto* movie = new FrmMovie;
        screen.reset(movie);
        showActive(movie);
        if (action == QLatin1String("move FILM to B")) {
            clickRow(movie->LvwMovie, 0);
            // An enabled hall box shows that the run had no ticket when it was picked.
            QVERIFY(movie->CmbHall->isEnabled()); // no ticket yet
            QVERIFY(ExecuteSql(ticket));          // sold at another counter
            movie->CmbHall->setCurrentIndex(movie->CmbHall->findText(QStringLiteral("B")));
        } else {
            if (action.contains(QLatin1String("deleted E")))
                QVERIFY(ExecuteSql(QStringLiteral("delete from distributor where did=2")));
            movie->TxtMovie->setText(QStringLiteral("NEW"));
            movie->CmbDistributor->setCurrentIndex(movie->CmbDistributor->findText(
                action.contains(QLatin1String("deleted E")) ? QStringLiteral("E")
                                                            : QStringLiteral("D")));
            movie->CmbHall->setCurrentIndex(0);
            movie->DTP->setDate(QDate(2026, 6, 8));
            // Only slot 1 is checked for the new run.
            setShows(*movie, QStringLiteral("- 13:00"));
        }
        movie->CmdSave->click();
        if (action.startsWith(QLatin1String("new run from")))
            QCOMPARE(movie->DTP->date(), QDate(2026, 6, 11));
        if (action.contains(QLatin1String("deleted E")))
            QCOMPARE(movie->CmbDistributor->count(), 1);
    }
    QCOMPARE(messenger_.shown.last().text, message);
    QCOMPARE(messenger_.shown.last().title, title);
    QCOMPARE(messenger_.shown.last().icon, icon);
    QCOMPARE(
        TestDb::rows(QStringLiteral("select hallid,classid from class")).join(QLatin1Char(' ')) +
            TestDb::rows(QStringLiteral("select movid,hallid,did,dtto from movie where movid=1"))
                .join(QLatin1Char(' ')),
        tables);
    // Only the case that deleted hall B during the test has one hall left.
    QCOMPARE(countOf(QStringLiteral("select count(*) from hall")),
             action == QLatin1String("new class in deleted B") ? 1 : 2);
}

QTEST_MAIN(TestMasterScreens)
#include "tst_masterscreens.moc"
