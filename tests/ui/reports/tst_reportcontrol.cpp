/*
 * Checks that ReportControl refuses a print whose template is missing, is a folder, or does not
 * parse, with one critical message and no PDF. Each data row sets up its case in a fresh temporary
 * folder, makes that folder the template folder, and then prints either a ticket or a window
 * report. The print folder, exported once at the start, must still be empty afterwards. No
 * database is opened, so the refusal has to happen before any ticket or booking is read.
 */
#include "core/reports/ReportData.h"
#include "support/ScriptedMessenger.h"
#include "ui/reports/ReportControl.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tiravo;
using namespace tiravo::test;

// Prints that are refused before any ticket is read: they need no database.
class TestReportControl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init() { messenger_.clear(); }

    void failurePrintsNothing_data();
    void failurePrintsNothing();

private:
    ScriptedMessenger messenger_;
    QTemporaryDir printDir_;
};

void TestReportControl::initTestCase()
{
    QVERIFY(printDir_.isValid());
    qputenv("TIRAVO_PRINT_DIR", printDir_.path().toLocal8Bit());
}

void TestReportControl::failurePrintsNothing_data()
{
    QTest::addColumn<QString>("templateFile"); // as the templates' folder holds it
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("ticket"); // printed as a ticket, else as a report

    // An empty templateFile creates nothing, so the template is missing.
    QTest::newRow("missing template") << ""
                                      << "general.rpt is missing" << false;
    QTest::newRow("unreadable template") << "folder"
                                         << "general.rpt cannot be read" << false;
    QTest::newRow("invalid template")
        << "invalid"
        << "general.rpt is not valid (line 2: unknown page size" << false;
    // A ticket that cannot be printed says so, not that a report failed.
    QTest::newRow("ticket template missing") << ""
                                             << "Cannot print the ticket: " << true;
}

void TestReportControl::failurePrintsNothing()
{
    QFETCH(QString, templateFile);
    QFETCH(QString, message);
    QFETCH(bool, ticket);
    QTemporaryDir dir;
    const QString name = ticket ? QStringLiteral("ticket.rpt") : QStringLiteral("general.rpt");
    // A directory with the template's name exists but cannot be read as a file.
    if (templateFile == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(name));
    } else if (templateFile == QLatin1String("invalid")) {
        QFile invalid(dir.filePath(name));
        QVERIFY(invalid.open(QIODevice::WriteOnly));
        // A page section with an unknown size, so parsing fails on its second line.
        invalid.write("[page]\nsize = huge\n");
    }

    ReportControl control;
    control.setTemplateFolder(dir.path());
    // Both calls return false when refused; ticket 1 is never looked up, so no database is needed.
    QVERIFY(ticket
                ? !control.printTicket(1)
                : !control.print({BookingReport::Window, QDate(2003, 3, 7), QDate(2003, 3, 14)}));
    QCOMPARE(messenger_.shown.size(), 1);
    QVERIFY2(messenger_.last().contains(message), qPrintable(messenger_.last()));
    QCOMPARE(messenger_.shown.first().icon, MsgIcon::Critical);
    // A refused print records no file name, and the print folder gets no partial PDF.
    QVERIFY(control.lastPrintFile().isEmpty());
    QVERIFY(QDir(printDir_.path()).isEmpty());
}

QTEST_MAIN(TestReportControl)
#include "tst_reportcontrol.moc"
