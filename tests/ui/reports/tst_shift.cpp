// The Cashier Shift entry and dialog: the PDF and the CSV of a shift, the
// cashier each user may choose, and the keys, once per engine.
#include "core/db/Sql.h"
#include "core/program/Dates.h"
#include "core/sessions/Session.h"
#include "core/sessions/Sessions.h"
#include "support/MainWindow.h"
#include "support/ScriptedMessenger.h"
#include "support/ShiftFixture.h"
#include "support/TestDb.h"
#include "ui/reports/FrmShift.h"
#include "ui/reports/ReportControl.h"
#include "ui/shell/MDIMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tiravo;
using namespace tiravo::test;

namespace {

// The text of a PDF file, laid out as printed (poppler-utils).
QString pdfText(const QString& file)
{
    // Runs pdftotext with "-" as the output file, so the text arrives on standard output; the wait
    // is capped at 60 seconds.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // A timeout, a failed start or a nonzero exit gives a marker instead of an empty string, so
    // every contains() check fails and the marker shows up in the failure message.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// JOHN's shift of the fixture, 14:00 to 22:00.
void setShift(FrmShift& dialog)
{
    // Only DTPTo takes a whole date and time from ShiftTime; DTPFrom is given a time alone.
    dialog.DTPDay->setDate(ShiftDay);
    dialog.DTPFrom->setTime(QTime(14, 0));
    dialog.DTPTo->setDateTime(ShiftTime("22:00"));
}

// Lists each item as "text=data", so an item with empty data, such as "All cashiers", reads "All
// cashiers=".
QStringList entries(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out.append(combo->itemText(i) + QLatin1Char('=') + combo->itemData(i).toString());
    return out;
}

} // namespace

// Each test function runs once for every engine row added in initTestCase_data, each time on a
// fresh database filled by init.
class TestShift : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // These rows are global data for QtTest, so every test below repeats per engine.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void initTestCase();
    void init();
    void cleanup();

    void printsTheShiftToPdf();
    void savesTheShiftAsCsv();
    void cashierToChoose();
    void keys();

private:
    // Tests read shown and last() to learn what the dialog told the user; init clears it before
    // each test.
    ScriptedMessenger messenger_;
    // Lives for the whole run, so the path exported in initTestCase stays valid for every engine
    // row.
    QTemporaryDir printDir_;
    // Rebuilt in every init after the session is set, and destroyed in cleanup before the database
    // closes.
    std::unique_ptr<MDIMain> main_;
};

void TestShift::initTestCase()
{
    // The temporary directory can fail to be created, and its path is only exported after this
    // check.
    QVERIFY(printDir_.isValid());
    // Set once, before init builds the first MDIMain.
    qputenv("TIRAVO_PRINT_DIR", printDir_.path().toLocal8Bit());
}

void TestShift::init()
{
    // Order matters: a fresh database, then the fixture, then JOHN's session, then the main window
    // that depends on them.
    messenger_.clear();
    QVERIFY(TestDb::openFresh());
    QVERIFY(FillShiftFixture());
    SetCurrentSession({QStringLiteral("JOHN")});
    main_ = std::make_unique<MDIMain>();
    // A fixed clock of 23:59 makes "today" the fixture's day, so the default range is
    // ShiftTime("00:00") to ShiftTime("00:00", 1).
    FrmShift::SetClock([] { return ShiftTime("23:59"); });
}

void TestShift::cleanup()
{
    // Teardown in reverse: the window goes before the session and the database, and the empty
    // function resets the clock.
    main_.reset();
    SetCurrentSession({});
    CloseDatabase();
    FrmShift::SetClock({});
}

void TestShift::printsTheShiftToPdf()
{
    FrmShift dialog(main_.get());
    setShift(dialog);
    QTest::mouseClick(dialog.CmdPrint, Qt::LeftButton);
    // On failure the message shows the last thing the dialog said.
    QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.last()));
    const QString file = main_->printer()->lastPrintFile();
    QVERIFY(QFile::exists(file));
    QVERIFY(QFileInfo(file).fileName().startsWith(QLatin1String("shift-")));
    QCOMPARE(dialog.LblPrinted->text(),
             QStringLiteral("Printed to ") + QDir::toNativeSeparators(file));
    QVERIFY(dialog.LblPrinted->isVisibleTo(&dialog));
    // The label must be at least as wide as its size hint, so the path is not cut off.
    QVERIFY(dialog.LblPrinted->width() >= dialog.LblPrinted->sizeHint().width()); // whole
    const QString text = pdfText(file);
    // Each line here must appear somewhere in the laid-out PDF text.
    for (const char* s : {"Cashier Shift: JOHN",
                          "07/03/2003 14:00 to 07/03/2003 22:00",
                          "Printed",
                          "by JOHN",
                          "Sales",
                          "07/03/2003 14:05",
                          "08/03/2003",
                          "10/03/2003",
                          "EVENING 19:00",
                          "GOLD",
                          "was ONLINE",
                          "Sold: 3 ticket(s)",
                          "646.00",
                          "Cancellations",
                          "07/03/2003 18:00",
                          "MARY",
                          "was COMPLIMENT, no refund",
                          "Cancelled: 4 ticket(s)",
                          "557.00",
                          "Without a sale time: show date 07/03/2003 (Fri)",
                          "By status",
                          "By class",
                          "SCREEN 1 BALCONY",
                          "Refunds",
                          "- 377.00",
                          "Net, every way of payment",
                          "269.00",
                          "By cashier and way of payment",
                          "CARD",
                          "216.00",
                          "Cash in the drawer",
                          "53.00",
                          "Page 1 of"}) {
        QVERIFY2(text.contains(QLatin1String(s)),
                 qPrintable(QLatin1String(s) + QStringLiteral(" missing in:\n") + text));
    }
    // Ticket 4 was sold before the shift, ticket 7 at its end, ticket 6 was
    // cancelled by MARY. The line of the print's own time is left out: it
    // may read 21:00 too.
    QString tickets = text;
    // MultilineOption makes ^ and $ match at each line, so only the "Printed ..." line is dropped
    // before searching for times.
    tickets.remove(QRegularExpression(QStringLiteral("^Printed [^\n]*$"),
                                      QRegularExpression::MultilineOption));
    // None of these may appear outside the print-time line: they belong to tickets that fall
    // outside JOHN's shift.
    for (const char* s : {"13:59", "21:00", "843.00"})
        QVERIFY2(!tickets.contains(QLatin1String(s)),
                 qPrintable(QLatin1String(s) + QStringLiteral(" present in:\n") + text));
    // The cash in the drawer ends the report: cash sales less cash refunds.
    QVERIFY2(text.trimmed()
                 .section(QLatin1String("Cash in the drawer"), -1)
                 .contains(QLatin1String("53.00")),
             qPrintable(text));

    // A shift without any ticket still says what the drawer holds.
    dialog.DTPDay->setDate(ShiftDay.addDays(5));
    // This second print replaces lastPrintFile, which is why it is read again.
    QTest::mouseClick(dialog.CmdPrint, Qt::LeftButton);
    const QString empty = pdfText(main_->printer()->lastPrintFile());
    QVERIFY2(empty.contains(QLatin1String("No sales and no cancellations in this shift.")) &&
                 empty.contains(QLatin1String("Cash in the drawer")) &&
                 empty.contains(QLatin1String("0.00")),
             qPrintable(empty));
}

void TestShift::savesTheShiftAsCsv()
{
    // With AskCsvPath replaced by a lambda, no file dialog opens; the lambda records the suggested
    // name and answers with a path in a temporary directory.
    FrmShift dialog(main_.get());
    setShift(dialog);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shift.csv"));
    QString offered;
    dialog.AskCsvPath = [&](const QString& suggested) {
        offered = suggested;
        return path;
    };
    QTest::mouseClick(dialog.CmdCsv, Qt::LeftButton);
    // The suggestion is built from the lower-cased cashier, the day and the start time, for
    // example JOHN, 07/03/2003 and 14:00 give shift-john-2003-03-07-1400.csv.
    QVERIFY(offered.endsWith(QLatin1String("shift-john-2003-03-07-1400.csv")));
    // Eight tickets plus the header make the nine lines checked below.
    QCOMPARE(messenger_.last(), QStringLiteral("8 ticket(s) saved in ") + path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(file.readAll().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 9);
    QCOMPARE(lines.at(0),
             QStringLiteral("Section,Ticket No,Show Date,Hall,Movie,Show,Start,Class,Seats,Seat "
                            "Numbers,Amount,Tax,Surcharge,Total,Status,Status Before Cancel,Sold "
                            "At,Sold By,Cancelled At,Cancelled By,Payment"));
    // The first row spells out each column, dates as dd/MM/yyyy and sale times with seconds.
    QCOMPARE(lines.at(1), QStringLiteral("SALE,1,08/03/2003,SCREEN 1,THE LONG QUEUE,EVENING,19:00,"
                                         "GOLD,2,E1 E2,200.00,40.00,10.00,250.00,ONLINE,,"
                                         "07/03/2003 14:05:00,JOHN,,,CASH"));
    // Only the section, the ticket number and the payment of the second sale are checked.
    QVERIFY2(lines.at(2).startsWith(QLatin1String("SALE,2,")) &&
                 lines.at(2).endsWith(QLatin1String(",CARD")),
             qPrintable(lines.at(2)));
    // Ticket 5 was sold by MARY but cancelled by JOHN at 18:00, inside his shift, so it is listed
    // among his cancellations, with ONLINE as its status before the cancel.
    QCOMPARE(lines.at(6), QStringLiteral("CANCELLATION,5,08/03/2003,SCREEN 1,THE LONG QUEUE,"
                                         "EVENING,19:00,SILVER,1,A4,60.00,10.00,2.00,72.00,CANCEL,"
                                         "ONLINE,07/03/2003 14:10:00,MARY,07/03/2003 18:00:00,"
                                         "JOHN,CASH"));
    // The last row holds ticket 9, listed under its own section by its show date.
    QVERIFY(lines.at(8).startsWith(QLatin1String("NO SALE TIME,9,07/03/2003,")));
}

void TestShift::cashierToChoose()
{
    // A cashier prints the own shift only.
    {
        FrmShift dialog(main_.get());
        // A non-admin session sees only its own user, and the combo is disabled.
        QCOMPARE(entries(dialog.CmbCashier), QStringList{"JOHN=JOHN"});
        QVERIFY(!dialog.CmbCashier->isEnabled());
        QCOMPARE(dialog.Shift().cashier, QStringLiteral("JOHN"));
        // Today's whole day by default.
        QCOMPARE(dialog.Shift().from, ShiftTime("00:00"));
        QCOMPARE(dialog.Shift().to, ShiftTime("00:00", 1));
    }
    // ADMIN may choose any user, or all of them.
    QVERIFY(AddUser(QStringLiteral("MARY"), QStringLiteral("M")));
    QVERIFY(AddUser(QStringLiteral("JOHN"), QStringLiteral("J")));
    // Switching to the admin session before building the dialog changes which cashiers it offers.
    SetCurrentSession({AdminUser});
    FrmShift dialog(main_.get());
    QVERIFY(dialog.CmbCashier->isEnabled());
    // "All cashiers" comes first with empty data, then each user by name.
    QCOMPARE(entries(dialog.CmbCashier),
             (QStringList{"All cashiers=", "ADMIN=ADMIN", "JOHN=JOHN", "MARY=MARY"}));
    // The current user is selected by default.
    QCOMPARE(dialog.CmbCashier->currentText(), QStringLiteral("ADMIN"));
    setShift(dialog);
    dialog.CmbCashier->setCurrentIndex(0);
    // Index 0 carries empty data, so the shift covers every cashier.
    QVERIFY(dialog.Shift().cashier.isEmpty());
    QTest::mouseClick(dialog.CmdPrint, Qt::LeftButton);
    const QString text = pdfText(main_->printer()->lastPrintFile());
    QVERIFY2(text.contains(QLatin1String("Cashier Shift: All cashiers")) &&
                 text.contains(QLatin1String("341.00")),
             qPrintable(text));

    // A shift that ends before it begins is refused.
    messenger_.clear();
    // 13:00 is before the 14:00 start set by setShift.
    dialog.DTPTo->setDateTime(ShiftTime("13:00"));
    // Kept to prove that the refused click writes no new file.
    const QString before = main_->printer()->lastPrintFile();
    QTest::mouseClick(dialog.CmdPrint, Qt::LeftButton);
    QCOMPARE(messenger_.last(), QStringLiteral("The shift must end after it begins."));
    QCOMPARE(main_->printer()->lastPrintFile(), before);
}

void TestShift::keys()
{
    // One mnemonic in the Reports menu, which no other entry there uses.
    QStringList mnemonics;
    // Takes the character after the first '&' of each entry, upper-cased.
    for (QAction* entry : Menu(*main_, "mnureports")->actions()) {
        const QString text = entry->text();
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        if (amp >= 0)
            mnemonics.append(text.mid(amp + 1, 1).toUpper());
    }
    QCOMPARE(Entry(*main_, "MnuShift")->text(), QStringLiteral("Cashier &Shift"));
    // Exactly one entry may use S, so the key is not ambiguous.
    QCOMPARE(mnemonics.count(QStringLiteral("S")), 1);

    // The key opens the dialog, modal over the main window; Esc closes it.
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
    // The menu is popped up and exposed so that the key press reaches it.
    Menu(*main_, "mnureports")->popup(main_->mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(Menu(*main_, "mnureports")));
    bool opened = false;
    // The timer runs while the dialog is open, from within its event loop, records that it was
    // visible and closes it with Esc; otherwise keyClick could wait on the modal dialog.
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        if (auto* dialog = qobject_cast<FrmShift*>(QApplication::activeModalWidget())) {
            opened = dialog->isVisible();
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    answer.start(20);
    QTest::keyClick(Menu(*main_, "mnureports"), Qt::Key_S);
    answer.stop();
    // QTRY_VERIFY polls for a while, in case the timer fired only after keyClick returned.
    QTRY_VERIFY(opened);
    // After Esc no modal widget may remain.
    QVERIFY(!QApplication::activeModalWidget());

    // Enter in any field prints.
    FrmShift dialog(main_.get());
    setShift(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Return in a date field prints without closing the dialog.
    QTest::keyClick(dialog.DTPTo, Qt::Key_Return);
    QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.last()));
    QVERIFY(pdfText(main_->printer()->lastPrintFile()).contains(QLatin1String("269.00")));
    QVERIFY(dialog.isVisible());
    // Esc from another field rejects the dialog.
    QTest::keyClick(dialog.DTPFrom, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

// QTEST_MAIN builds the QApplication that the widgets need.
QTEST_MAIN(TestShift)
#include "tst_shift.moc"
