#include "core/reports/ReportFormula.h"
#include "support/ScriptedMessenger.h"
#include "ui/reports/ReportControl.h"

#include <QCoreApplication>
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
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("ticket"); // printed as a ticket, else as a report

    const QString window =
        ReportFormulaFor(QStringLiteral("WINDOW"), QDate(2003, 3, 7), QDate(2003, 3, 14));
    QTest::newRow("malformed formula")
        << "{BookingHdr.Status}='ONLINE' or {BookingHdr.TicketNo}=1"
        << "/general.rpt"
        << "Cannot print the report: the selection formula is not valid: \"and\" expected" << false;
    QTest::newRow("unknown field") << "{BookingHdr.Seat}=1"
                                   << "/general.rpt"
                                   << "unknown field {BookingHdr.Seat}" << false;
    QTest::newRow("other table") << "{Hall.HallName}='SCREEN 1'"
                                 << "/general.rpt"
                                 << "unknown field {Hall.HallName}" << false;
    QTest::newRow("missing template") << window << "/nothing.rpt"
                                      << "nothing.rpt is missing" << false;
    QTest::newRow("unreadable template") << window << "/folder.rpt"
                                         << "folder.rpt cannot be read" << false;
    QTest::newRow("invalid template")
        << window << "/invalid.rpt"
        << "invalid.rpt is not valid (line 2: unknown page size" << false;
    // A ticket that cannot be printed says so, not that a report failed.
    QTest::newRow("ticket template missing") << "{BookingHdr.TicketNo}=1"
                                             << "/nothing.rpt"
                                             << "Cannot print the ticket: " << true;
}

void TestReportControl::failurePrintsNothing()
{
    QFETCH(QString, formula);
    QFETCH(QString, templateName);
    QFETCH(QString, message);
    QFETCH(bool, ticket);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.rpt")));
    QFile invalid(dir.filePath(QStringLiteral("invalid.rpt")));
    QVERIFY(invalid.open(QIODevice::WriteOnly));
    invalid.write("[page]\nsize = huge\n");
    invalid.close();

    ReportControl control;
    ResetReport(control);
    if (ticket)
        control.setKind(ReportControl::Kind::Ticket);
    control.setSelectionFormula(formula);
    control.setReportFileName(templateName == QLatin1String("/general.rpt")
                                  ? QCoreApplication::applicationDirPath() + templateName
                                  : dir.path() + templateName);
    QVERIFY(!control.PrintReport());
    QCOMPARE(messenger_.shown.size(), 1);
    QVERIFY2(messenger_.last().contains(message), qPrintable(messenger_.last()));
    QCOMPARE(messenger_.shown.first().icon, MsgIcon::Critical);
    QVERIFY(control.lastPrintFile().isEmpty());
    QVERIFY(QDir(printDir_.path()).isEmpty());
}

QTEST_MAIN(TestReportControl)
#include "tst_reportcontrol.moc"
