/*
 * Drives report and ticket printing end to end, once per engine. The main window's menu entries
 * open the reports screen, and ReportControl renders either to a PDF in the print folder or to a
 * preview window. The output is read back with the poppler-utils and zbar tools. Each test starts
 * from a fresh database filled by FillReportFixture and a new MDIMain, with the screen's clock
 * pinned to a fixed day so that default date ranges are known. The print helpers return
 * ReportControl's last print file, so a refused print shows up as an empty name. A print to the
 * preview does not return until the preview closes, so timers poll the top-level widgets while it
 * runs.
 */
#include "core/db/Sql.h"
#include "core/program/Language.h"
#include "core/program/Locations.h"
#include "core/reports/ReportData.h"
#include "support/MainWindow.h"
#include "support/ReportFixture.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"
#include "ui/reports/FrmReport.h"
#include "ui/reports/ReportControl.h"
#include "ui/reports/ReportPreview.h"
#include "ui/shell/MDIMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <sys/resource.h>

using namespace tiravo;
using namespace tiravo::test;

namespace {

// The reports screen's today.
const QDate Today(2026, 4, 2);

// The standard output of a tool of the test packages (poppler-utils, zbar-tools).
QString run(const QString& program, const QStringList& args)
{
    // Waits at most a minute.
    QProcess p;
    p.start(program, args);
    // A crash, timeout or nonzero exit gives a marker text carrying the tool's error output, so
    // the contains() checks that follow fail and show the reason.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a PDF file, laid out as printed.
QString pdfText(const QString& file)
{
    // -layout keeps the columns in their printed places, and "-" sends the text to standard
    // output.
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

// Window tickets of the fixture's first day, enough for several pages.
bool addWindowTickets(int from, int to)
{
    // All the inserts share one transaction, and only a full run reaches the commit; a failed
    // insert returns early without committing.
    Transaction t;
    for (int no = from; no <= to; ++no) {
        // Each ticket is one seat on the same show of FixtureFrom, with amount 100 + tax 20 +
        // surcharge 5 = total 125; that total is the 125 used in the page totals below.
        if (!ExecuteSql(QStringLiteral("insert into bookinghdr (ticketno,showdt,showid,hallid,"
                                       "showname,classid,movid,noofseats,amount,tax,surcharge,"
                                       "total,status,bookedby) values (?,#?#,1,1,'MORNING',1,1,1,"
                                       "100,20,5,125,'ONLINE','ANITA')"),
                        {no, FixtureFrom}))
            return false;
    }
    return t.commit().ok();
}

} // namespace

// Each test runs once per engine row from TestDb::addEngineRows. init builds the database, the
// fixture, the main window and the pinned clock, and cleanup undoes them in reverse order.
class TestReports : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void initTestCase();
    void init();
    void cleanup();

    void reportPrintsToPdf_data();
    void reportPrintsToPdf();
    void longReportRunsOverPages();
    void namesFitTheirColumns();
    void longPrintShowsProgress_data();
    void longPrintShowsProgress();
    void previewShowsNoProgress_data();
    void previewShowsNoProgress();
    void previewPaintsOnlyThePagesInView();
    void onePageIsPreviewedWhole();
    void ticketCutShortIsNotPrinted();
    void ticketPrintsOnTicketPage_data();
    void ticketPrintsOnTicketPage();
    void queryFailurePrintsNothing();
    void kindSwitchesWhileOpen();
    void savesCsv();

private:
    // The PDF file of a print; empty when nothing was printed.
    QString print(const ReportRequest& request);
    // The PDF file of a ticket print, through the same shared ReportControl; empty when refused.
    QString printTicket(qint64 ticketNo);

    // Records the messages shown to the user; cleared in init, so each test sees only its own.
    ScriptedMessenger messenger_;
    // Its path is exported as TIRAVO_PRINT_DIR for the whole run, and the folder is deleted with
    // the object.
    QTemporaryDir printDir_;
    // Rebuilt for each test, so no screen left open by an earlier test carries its dates or report
    // kind over.
    std::unique_ptr<MDIMain> main_;
};

void TestReports::initTestCase()
{
    QVERIFY(printDir_.isValid());
    qputenv("TIRAVO_PRINT_DIR", printDir_.path().toLocal8Bit());
}

void TestReports::init()
{
    messenger_.clear();
    QVERIFY(TestDb::openFresh());
    // FillReportFixture writes the tickets that every row expects, around FixtureFrom and
    // FixtureTo.
    QVERIFY(FillReportFixture());
    main_ = std::make_unique<MDIMain>();
    // Pinned to the last second of Today, so the screen's default week and "now" are the same on
    // every run.
    FrmReport::SetClock([] { return QDateTime(Today, QTime(23, 59, 59)); });
}

void TestReports::cleanup()
{
    main_.reset();
    CloseDatabase();
    // Cleared so the pinned clock does not outlive the test.
    FrmReport::SetClock({});
}

QString TestReports::print(const ReportRequest& request)
{
    // The main window's shared ReportControl, so the file name is the one its screens would
    // report.
    ReportControl& control = *main_->printer();
    control.print(request);
    return control.lastPrintFile();
}

QString TestReports::printTicket(qint64 ticketNo)
{
    ReportControl& control = *main_->printer();
    control.printTicket(ticketNo);
    return control.lastPrintFile();
}

void TestReports::reportPrintsToPdf_data()
{
    // The menu entry by its tag: the entries exist only with the main window.
    QTest::addColumn<QString>("entry");
    // The first date of the range; the last is always FixtureTo.
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // "&amp;" must be absent: names are printed as plain text, not escaped as markup.
    QTest::newRow("window") << "window" << FixtureFrom
                            << QStringList{"Window Booking",
                                           "07/03/2003 to 14/03/2003",
                                           "Show date 07/03/2003 (Fri)",
                                           "O'NEIL & SONS <2>",
                                           "EVENING 18:45",
                                           "375.00",
                                           "200.00",
                                           "Total of the report: 2 ticket(s)",
                                           "575.00",
                                           "Page 1 of 1"}
                            << QStringList{"TELE", "CANCEL", "06/03/2003", "15/03/2003", "&amp;"};
    // Only the phone bookings, so an online ticket must not appear.
    QTest::newRow("tele") << "tele" << FixtureFrom
                          << QStringList{"Tele Booking", "PHONE",
                                         "Total of the report: 1 ticket(s)"}
                          << QStringList{"ONLINE"};
    QTest::newRow("compliment") << "compliment" << FixtureFrom
                                << QStringList{"Compliment Booking", "COMPLIMENT", "MONSOON"}
                                << QStringList{"ONLINE"};
    // The two cancelled tickets, 200.00 + 125.00 = 325.00 in all.
    QTest::newRow("cancel") << "cancel" << FixtureFrom
                            << QStringList{"Cancelled Tickets", "Value of all cancelled tickets",
                                           "200.00", "125.00", "325.00"}
                            << QStringList{"Window Booking", "ONLINE"};
    // Cancelled tickets 5 (10/03, 200.00) and 7 (14/03, 125.00) are listed but
    // left out of the totals: 1341.00 in all, 1016.00 without them.
    QTest::newRow("general") << "general" << FixtureFrom
                             << QStringList{"General Report",
                                            "All show dates",
                                            "06/03/2003",
                                            "15/03/2003",
                                            "CANCELLED",
                                            "Total 10/03/2003: 1 ticket(s)",
                                            "Total 14/03/2003: 1 ticket(s)",
                                            "Total of the report: 6 ticket(s)",
                                            "1016.00",
                                            "By status",
                                            "COMPLIMENT",
                                            "325.00",
                                            "Paid",
                                            "CASH"}
                             << QStringList{"1341.00", "Total 10/03/2003: 2 ticket(s)"};
    // The range starts seven days after it ends, so it matches nothing; the empty report still has
    // one page, with neither totals nor a status summary.
    QTest::newRow("no ticket") << "window" << FixtureTo.addDays(7)
                               << QStringList{"Window Booking", "21/03/2003 to 14/03/2003",
                                              "No tickets for this report.", "Page 1 of 1"}
                               << QStringList{"Total of the report", "By status"};
}

void TestReports::reportPrintsToPdf()
{
    QFETCH(QString, entry);
    QFETCH(QDate, from);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    // The map is built here because the actions exist only once the main window does.
    const QHash<QString, QAction*> entries{{"window", Entry(*main_, "MnuRepWindow")},
                                           {"tele", Entry(*main_, "MnuRepTele")},
                                           {"compliment", Entry(*main_, "MnuRepComp")},
                                           {"cancel", Entry(*main_, "MnuCancel")},
                                           {"general", Entry(*main_, "mnuGen")}};
    // Triggering the entry opens the FrmReport found next.
    entries.value(entry)->trigger();
    auto* screen = main_->findChild<FrmReport*>();
    QVERIFY(screen);
    screen->DTPFrom->setDate(from);
    screen->DTPTo->setDate(FixtureTo);
    QVERIFY(screen->LblPrinted->isHidden());
    QTest::mouseClick(screen->CmdPrint, Qt::LeftButton);
    QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.last()));
    const QString file = main_->printer()->lastPrintFile();
    QVERIFY(QFile::exists(file));
    // Named after the report chosen, though four share a template, and the
    // screen says where it went.
    QVERIFY2(QFileInfo(file).fileName().startsWith(entry + QLatin1Char('-')), qPrintable(file));
    QVERIFY(screen->LblPrinted->isVisibleTo(screen));
    QCOMPARE(screen->LblPrinted->text(),
             QStringLiteral("Printed to ") + QDir::toNativeSeparators(file));
    // At least as wide as its size hint, so the path is not clipped.
    QVERIFY(screen->LblPrinted->width() >= screen->LblPrinted->sizeHint().width()); // whole
    // The title ends with the report's name, which is the first entry of present.
    QCOMPARE(screen->windowTitle(), QStringLiteral("Tiravo - ") + present.first());
    const QString text = pdfText(file);
    for (const QString& s : present)
        QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    for (const QString& s : absent)
        QVERIFY2(!text.contains(s), qPrintable(s + QStringLiteral(" present in:\n") + text));
}

void TestReports::longReportRunsOverPages()
{
    // A hundred extra tickets on the fixture's first day, so the window report overflows its page.
    QVERIFY(addWindowTickets(101, 200));
    const QString file = print({BookingReport::Window, FixtureFrom, FixtureFrom});
    QVERIFY(QFile::exists(file));
    // pdfinfo prints a "Pages:" line, and the digits after it are the page count.
    const QString pages = QRegularExpression(QStringLiteral("Pages: +(\\d+)"))
                              .match(run("pdfinfo", {file}))
                              .captured(1);
    // At least three pages, so that page 2 is a middle page.
    QVERIFY2(pages.toInt() >= 3, qPrintable(pages));
    // A later page repeats the column captions and the show date it continues.
    const QString second =
        run(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QStringLiteral("-f"), QStringLiteral("2"),
             QStringLiteral("-l"), QStringLiteral("2"), file, QStringLiteral("-")});
    QVERIFY2(second.contains(QRegularExpression(QStringLiteral("Ticket No +Hall +Movie"))),
             qPrintable(second));
    QVERIFY2(second.contains(QLatin1String("Show date 07/03/2003 (Fri)")), qPrintable(second));
    QVERIFY2(second.contains(QStringLiteral("Page 2 of ") + pages), qPrintable(second));
    const QString all = pdfText(file);
    QVERIFY(all.contains(QLatin1String("Total of the report: 101 ticket(s)")));
    QVERIFY(all.contains(QLatin1String("12875.00"))); // 375 + 100 x 125
}

void TestReports::namesFitTheirColumns()
{
    // A long class name takes room from columns that have more than they need.
    QVERIFY(
        ExecuteSql(QStringLiteral("update class set class='EXECUTIVE BALCONY' where classid=1")));
    const QString file = print({BookingReport::Window, FixtureFrom, FixtureTo});
    QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.last()));
    const QString text = pdfText(file);
    for (const char* s : {"EXECUTIVE BALCONY", "O'NEIL & SONS <2>", "EVENING 18:45", "375.00"})
        QVERIFY2(text.contains(QLatin1String(s)),
                 qPrintable(QLatin1String(s) + QStringLiteral(" missing in:\n") + text));
    // U+2026 is the ellipsis; its absence shows that no name was cut short to fit.
    QVERIFY2(!text.contains(QChar(0x2026)), qPrintable(text));
}

void TestReports::longPrintShowsProgress_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("printed") << false;
    QTest::newRow("cancelled") << true;
}

void TestReports::longPrintShowsProgress()
{
    QFETCH(bool, cancel);
    QVERIFY(addWindowTickets(101, 200));
    // Every print counts as long here: the dialog shows at the first step.
    main_->printer()->setProgressDelay(0);
    bool shown = false;
    // An interval of 0 fires whenever the event loop is idle, which the print gives it while the
    // progress dialog is up.
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            shown = true;
            // Pressing Cancel on the dialog stops the print partway.
            if (cancel)
                dialog->cancel();
        }
    });
    watch.start();
    // Counted before printing, so the check after it is unaffected by files from earlier tests.
    const int before = int(QDir(printDir_.path()).entryList(QDir::Files).size());
    const QString file = print({BookingReport::Window, FixtureFrom, FixtureFrom});
    watch.stop();
    QVERIFY(shown);
    // The file exists only for an uncancelled print.
    QCOMPARE(QFile::exists(file), !cancel);
    // A cancelled print leaves no file behind and needs no message.
    QCOMPARE(int(QDir(printDir_.path()).entryList(QDir::Files).size()), before + (cancel ? 0 : 1));
    QCOMPARE(messenger_.texts(), QStringList());
}

void TestReports::previewShowsNoProgress_data()
{
    QTest::addColumn<bool>("ticket");
    QTest::newRow("a ticket") << true;
    QTest::newRow("a report of 101 tickets") << false;
}

void TestReports::previewShowsNoProgress()
{
    QFETCH(bool, ticket);
    QVERIFY(addWindowTickets(101, 200));
    // With TIRAVO_PRINT_DIR removed and both destinations set to Window, the print opens a
    // preview; the guard puts the variable back even when a check fails.
    qunsetenv("TIRAVO_PRINT_DIR");
    const auto restore =
        qScopeGuard([this] { qputenv("TIRAVO_PRINT_DIR", printDir_.path().toLocal8Bit()); });
    ReportControl& control = *main_->printer();
    control.setDestination(ReportControl::Destination::Window);
    control.setTicketDestination(ReportControl::Destination::Window);
    // Every print counts as long: progress shows from the first step.
    control.setProgressDelay(0);
    bool progressBefore = false;
    bool progressOverPreview = false;
    int previewTicks = 0;
    QTimer watch;
    // Every 5 ms while print() blocks on the preview.
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, this, [&] {
        ReportPreview* preview = nullptr;
        bool progress = false;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* p = qobject_cast<ReportPreview*>(w); p && p->isVisible())
                preview = p;
            // Any progress dialog counts, even a hidden one.
            progress = progress || qobject_cast<QProgressDialog*>(w);
        }
        if (!preview)
            return;
        // Not even a hidden one waits to come back over the preview.
        progressOverPreview = progressOverPreview || progress;
        // 40 ticks, about 200 ms at 5 ms each, then the preview closes so that print() returns.
        if (++previewTicks == 40)
            preview->reject();
    });
    watch.start();
    // The work before the preview shows its progress.
    const QMetaObject::Connection stepped =
        connect(&control, &ReportControl::progressed, this, [&] {
            const QList<QProgressDialog*> dialogs = main_->findChildren<QProgressDialog*>();
            progressBefore = progressBefore || (!dialogs.isEmpty() && dialogs.first()->isVisible());
        });
    QVERIFY(ticket ? control.printTicket(2)
                   : control.print({BookingReport::Window, FixtureFrom, FixtureFrom}));
    watch.stop();
    // Disconnected before the lambda's captured locals go out of scope.
    disconnect(stepped);
    QVERIFY(previewTicks >= 40);
    QVERIFY(!progressOverPreview);
    QVERIFY(progressBefore);
    // No progress dialog stays behind as a child of the main window once the print returns.
    QVERIFY(main_->findChildren<QProgressDialog*>().isEmpty());
    QCOMPARE(messenger_.texts(), QStringList());
}

void TestReports::previewPaintsOnlyThePagesInView()
{
    // Three hundred tickets, enough for the eight or more pages checked below.
    QVERIFY(addWindowTickets(301, 600));
    qunsetenv("TIRAVO_PRINT_DIR");
    const auto restore =
        qScopeGuard([this] { qputenv("TIRAVO_PRINT_DIR", printDir_.path().toLocal8Bit()); });
    ReportControl& control = *main_->printer();
    control.setDestination(ReportControl::Destination::Window);
    int pages = 0;
    int paintedAtFirst = -1;
    int paintedAtEnd = -1;
    QString lastShown;
    int ticks = 0;
    QTimer watch;
    watch.setInterval(20);
    connect(&watch, &QTimer::timeout, this, [&] {
        auto* preview = main_->findChild<ReportPreview*>();
        if (!preview || !preview->isVisible())
            return;
        ReportPageView* view = preview->view();
        ++ticks;
        // The first tick with anything painted records the page count and the number painted, then
        // jumps to the last page.
        if (paintedAtFirst < 0 && view->paintedPages() > 0) {
            pages = view->pageCount();
            paintedAtFirst = view->paintedPages();
            view->showPage(pages - 1);
        } else if (paintedAtFirst >= 0 && view->currentPage() == pages - 1 &&
                   view->paintedPages() > paintedAtFirst) {
            paintedAtEnd = view->paintedPages();
            lastShown = preview->findChild<QSpinBox*>()->text();
            preview->reject();
        } else if (ticks > 250) {
            preview->reject(); // five seconds: what was seen is checked below
        }
    });
    watch.start();
    QVERIFY(control.print({BookingReport::Window, FixtureFrom, FixtureFrom}));
    // At least eight pages, so skipping the middle ones is measurable.
    QVERIFY2(pages >= 8, qPrintable(QString::number(pages)));
    // The first screen and the last page, not the pages between them.
    QVERIFY2(paintedAtFirst <= 3, qPrintable(QString::number(paintedAtFirst)));
    // Showing the last page may paint a few more pages, not every page between the first screen
    // and it.
    QVERIFY2(paintedAtEnd <= paintedAtFirst + 3, qPrintable(QString::number(paintedAtEnd)));
    // The page box shows the last page's number, one-based, which equals the count.
    QCOMPARE(lastShown, QString::number(pages));
    QCOMPARE(messenger_.texts(), QStringList());
}

void TestReports::onePageIsPreviewedWhole()
{
    // A ticket, or a report of one page, opens seen whole, not cut at the
    // width of the window.
    qunsetenv("TIRAVO_PRINT_DIR");
    const auto restore =
        qScopeGuard([this] { qputenv("TIRAVO_PRINT_DIR", printDir_.path().toLocal8Bit()); });
    // A fixed size, so the preview's room does not depend on the screen the test runs on.
    main_->resize(1366, 700);
    ReportControl& control = *main_->printer();
    control.setDestination(ReportControl::Destination::Window);
    bool seen = false;
    QSize page;
    QSize room;
    QTimer watch;
    watch.setInterval(20);
    connect(&watch, &QTimer::timeout, this, [&] {
        auto* preview = main_->findChild<ReportPreview*>();
        if (!preview || !preview->isVisible())
            return;
        // Fit::Page must be the mode chosen on opening; the sizes taken next show that the page
        // fits.
        seen = preview->view()->fit() == ReportPageView::Fit::Page;
        page = preview->view()->pageSize();
        room = preview->view()->viewport()->size();
        preview->reject();
    });
    watch.start();
    QVERIFY(control.print({BookingReport::Window, FixtureFrom, FixtureTo}));
    QVERIFY(seen);
    QVERIFY2(page.width() <= room.width() && page.height() <= room.height(),
             qPrintable(QStringLiteral("%1x%2 in %3x%4")
                            .arg(page.width())
                            .arg(page.height())
                            .arg(room.width())
                            .arg(room.height())));
}

void TestReports::ticketCutShortIsNotPrinted()
{
    // A full disk: the file stops growing partway, and nothing says so but
    // the file itself.
    rlimit limit{};
    // Saved so that the limit can be put back unchanged.
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit before = limit;
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignored, the write
    // fails with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    const QStringList printed = QDir(printDir_.path()).entryList(QDir::Files);
    // Writes beyond 3000 bytes in any file of this process now fail, cutting the ticket's PDF
    // short.
    limit.rlim_cur = 3000;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const QString file = printTicket(2);
    // The limit and the handler are restored before any check, so a failed check does not leave
    // them in force.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    // A cut-short ticket records no print file.
    QVERIFY(file.isEmpty());
    QCOMPARE(messenger_.shown.size(), 1);
    QVERIFY2(messenger_.last().contains(QStringLiteral("could not be written whole")),
             qPrintable(messenger_.last()));
    // The partial file is gone: the folder lists exactly the files it had before.
    QCOMPARE(QDir(printDir_.path()).entryList(QDir::Files), printed);
}

void TestReports::ticketPrintsOnTicketPage_data()
{
    // The customer's ticket in the counter's language; the stored data as stored.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("templateFile");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("English") << "en"
                             << "ticket.rpt"
                             << QStringList{"Date",      "(Fri)", "Show",        "EVENING 18:45",
                                            "Seats (3)", "Total", "Ticket No 2", "Sold by ANITA"};
    QTest::newRow("German") << "de"
                            << "ticket_de.rpt" << QStringList{"Datum",        "(Fr.)",
                                                              "Vorstellung",  "ABEND 18:45",
                                                              "Plätze (3)",   "Summe",
                                                              "Ticket Nr. 2", "Verkauft von ANITA"};
}

void TestReports::ticketPrintsOnTicketPage()
{
    QFETCH(QString, language);
    QFETCH(QString, templateFile);
    QFETCH(QStringList, captions);
    // InstallTranslations returns the language it installed, which must be the one asked for.
    QCOMPARE(InstallTranslations(language), language);
    // Restores English whatever the outcome, so later tests see English captions.
    const auto english = qScopeGuard([] { InstallTranslations(QStringLiteral("en")); });
    // The language's own ticket template when one exists, else the plain one.
    const QString path = TemplatePathFor(QStringLiteral("ticket.rpt"), language);
    QCOMPARE(QFileInfo(path).fileName(), templateFile);
    const QString file = printTicket(2);
    QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.last()));
    // Named after the template, the time, the computer and the process.
    QVERIFY(QFileInfo(file).fileName().startsWith(QFileInfo(path).completeBaseName() + '-'));
    // The process id, then optionally a dash and a number, then .pdf.
    QVERIFY2(QFileInfo(file).fileName().contains(QRegularExpression(
                 QStringLiteral("-%1(-\\d+)?\\.pdf$").arg(QCoreApplication::applicationPid()))),
             qPrintable(file));
    const QString text = pdfText(file);
    for (const QString& s :
         captions + QStringList{"TIRAVO MULTIPLEX", "SCREEN 1", "O'NEIL & SONS <2>", "07/03/2003",
                                "GOLD", "A7 A8 A9", "300.00", "60.00", "15.00", "375.00"})
        QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    if (language != QLatin1String("en"))
        return; // the page and the code are the template's own, shown once
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages: +1\n"))), qPrintable(info));
    // 80 x 150 mm
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size: +227 x 425 pts"))),
             qPrintable(info));

    // The QR code reads back as the ticket's code at a door scanner's resolution.
    QTemporaryDir dir;
    // Renders the page at 200 dpi to a single file, ticket.png; pdftoppm writes nothing to
    // standard output, hence the empty text.
    QCOMPARE(run(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"),
                  QStringLiteral("-singlefile"), file, dir.filePath(QStringLiteral("ticket"))}),
             QString());
    // -q and --raw make zbarimg print the decoded text alone.
    QCOMPARE(run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"),
                                             dir.filePath(QStringLiteral("ticket.png"))})
                 .trimmed(),
             QStringLiteral("TIRAVO;TICKET=2;DATE=2003-03-07;HALL=1;SHOW=4;SEATS=A7 A8 A9"));
}

void TestReports::queryFailurePrintsNothing()
{
    // Without bookingdtl the general report's query fails.
    QVERIFY(ExecuteSql(QStringLiteral("drop table bookingdtl")));
    // The variable still holds printDir_, as set in initTestCase.
    const int before =
        int(QDir(qEnvironmentVariable("TIRAVO_PRINT_DIR")).entryList(QDir::Files).size());
    QVERIFY(print({BookingReport::General, {}, {}}).isEmpty());
    QCOMPARE(messenger_.shown.size(), 1);
    // The query error is shown as an "Error :" message, and no file is written.
    QVERIFY(messenger_.last().startsWith(QLatin1String("Error :")));
    QCOMPARE(QDir(qEnvironmentVariable("TIRAVO_PRINT_DIR")).entryList(QDir::Files).size(), before);
}

void TestReports::kindSwitchesWhileOpen()
{
    // Opened fresh, the screen shows the seven days up to the pinned Today.
    Entry(*main_, "MnuRepWindow")->trigger();
    auto* screen = main_->findChild<FrmReport*>();
    QVERIFY(screen);
    QCOMPARE(screen->windowTitle(), QStringLiteral("Tiravo - Window Booking"));
    // The week up to the screen's today.
    QCOMPARE(screen->DTPFrom->date(), Today.addDays(-7));
    QCOMPARE(screen->DTPTo->date(), Today);
    screen->DTPFrom->setDate(FixtureFrom);
    screen->DTPTo->setDate(FixtureTo);

    // Another report while the screen is open: same screen, same dates.
    Entry(*main_, "MnuRepTele")->trigger();
    // The second entry reuses the one open screen and keeps the dates set on it.
    QCOMPARE(main_->findChildren<FrmReport*>().size(), 1);
    QCOMPARE(main_->findChild<FrmReport*>(), screen);
    QCOMPARE(screen->windowTitle(), QStringLiteral("Tiravo - Tele Booking"));
    QCOMPARE(screen->DTPFrom->date(), FixtureFrom);
    const ReportControl& control = *main_->printer();
    // What Print gives: the report of the entry chosen last, over the dates
    // still on the screen.
    const auto printed = [&] {
        QTest::mouseClick(screen->CmdPrint, Qt::LeftButton);
        return pdfText(control.lastPrintFile());
    };
    QString text = printed();
    for (const char* s :
         {"Tele Booking", "07/03/2003 to 14/03/2003", "PHONE", "Total of the report: 1 ticket(s)"})
        QVERIFY2(text.contains(QLatin1String(s)), qPrintable(s + QStringLiteral(" in:\n") + text));
    QVERIFY2(!text.contains(QLatin1String("ONLINE")), qPrintable(text));

    Entry(*main_, "MnuCancel")->trigger();
    text = printed();
    // The cancellations' own template, with the same dates.
    for (const char* s : {"Cancelled Tickets", "07/03/2003 to 14/03/2003",
                          "Value of all cancelled tickets: 2 ticket(s)"})
        QVERIFY2(text.contains(QLatin1String(s)), qPrintable(s + QStringLiteral(" in:\n") + text));

    // The General Report prints every show date: its screen says so, and
    // the dates wait, unchanged, for the next report that uses them.
    QVERIFY(screen->DTPFrom->isEnabled());
    QVERIFY(!screen->LblAllDates->isVisibleTo(screen));
    Entry(*main_, "mnuGen")->trigger();
    // The General Report disables both date pickers and shows the all-dates label in their place.
    QVERIFY(!screen->DTPFrom->isEnabled());
    QVERIFY(!screen->DTPTo->isEnabled());
    QVERIFY(screen->LblAllDates->isVisibleTo(screen));
    text = printed();
    // Every show date: the tickets of 6 and 15 March too.
    for (const char* s : {"General Report", "All show dates", "06/03/2003", "15/03/2003"})
        QVERIFY2(text.contains(QLatin1String(s)), qPrintable(s + QStringLiteral(" in:\n") + text));
    QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.last()));
    Entry(*main_, "MnuRepWindow")->trigger();
    // Back on a dated report, the pickers are enabled again and still hold the dates entered
    // earlier.
    QVERIFY(screen->DTPFrom->isEnabled());
    QVERIFY(!screen->LblAllDates->isVisibleTo(screen));
    QCOMPARE(screen->DTPFrom->date(), FixtureFrom);

    // Exit discards the screen; opened again, it shows the last seven days.
    QTest::mouseClick(screen->CmdExit, Qt::LeftButton);
    // Retries until the screen is gone, since it is not removed within the click itself.
    QTRY_VERIFY(main_->findChildren<FrmReport*>().isEmpty());
    Entry(*main_, "MnuRepComp")->trigger();
    screen = main_->findChild<FrmReport*>();
    QVERIFY(screen);
    // A new screen starts from the default week, not from the dates of the one discarded.
    QCOMPARE(screen->DTPFrom->date(), Today.addDays(-7));
}

void TestReports::savesCsv()
{
    Entry(*main_, "MnuRepWindow")->trigger();
    auto* screen = main_->findChild<FrmReport*>();
    QVERIFY(screen);
    screen->DTPFrom->setDate(FixtureFrom);
    screen->DTPTo->setDate(FixtureTo);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("week.csv"));
    QString offered;
    // Replaces the file dialog: records the suggested name and answers with a temporary path.
    screen->AskCsvPath = [&](const QString& suggested) {
        offered = suggested;
        return path;
    };
    // Paid by card; the others, written before the way was kept, read as cash.
    QVERIFY(ExecuteSql(QStringLiteral("update bookinghdr set payment='CARD' where ticketno=6")));
    QTest::mouseClick(screen->CmdCsv, Qt::LeftButton);
    // The suggested name is the report's tag followed by the range's two dates.
    QVERIFY(offered.endsWith(QLatin1String("window-2003-03-07-2003-03-14.csv")));
    QCOMPARE(messenger_.shown.size(), 1);
    QCOMPARE(messenger_.last(), QStringLiteral("2 ticket(s) saved in ") + path);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file starts with the three bytes of the UTF-8 byte order mark, skipped before decoding.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 4); // header, two tickets, the empty text after the last line end
    QCOMPARE(lines.at(0), QStringLiteral("Ticket No,Show Date,Hall,Movie,Show,Start,Class,Seats,"
                                         "Seat Numbers,Amount,Tax,Surcharge,Total,Status,Cashier,"
                                         "Payment"));
    QCOMPARE(lines.at(1), QStringLiteral("2,07/03/2003,SCREEN 1,O'NEIL & SONS <2>,EVENING,18:45,"
                                         "GOLD,3,A7 A8 A9,300.00,60.00,15.00,375.00,ONLINE,ANITA,"
                                         "CASH"));
    // A movie name containing a comma is quoted so that it stays one field.
    QCOMPARE(lines.at(2), QStringLiteral("6,14/03/2003,SCREEN 2,\"MONSOON, PART 2\",MATINEE,14:30,"
                                         "BALCONY,2,C1 C2,160.00,30.00,10.00,200.00,ONLINE,RAVI,"
                                         "CARD"));

    // Cancelling the file dialog saves nothing and says nothing.
    messenger_.clear();
    QVERIFY(QFile::remove(path));
    // An empty path stands for a cancelled file dialog.
    screen->AskCsvPath = [](const QString&) {
        return QString();
    };
    QTest::mouseClick(screen->CmdCsv, Qt::LeftButton);
    QVERIFY(messenger_.shown.isEmpty());
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
