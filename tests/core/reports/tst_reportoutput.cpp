/*
 * Checks what the report code writes for other programs and folders: WriteTicketsCsv rows,
 * ReservePrintFile names, and SafeFileName. All tests share one temporary folder, dir_, which
 * QTemporaryDir removes when the test object is destroyed; each test writes under its own file or
 * subfolder name. The short date format is set once before any test, because the expected CSV row
 * holds the date as 07/03/2003. The print tests check that reserving creates the file, that two
 * reservations in the same second differ, and that a path which is not a folder yields an empty
 * result and an error naming it.
 */
#include "core/program/Dates.h"
#include "core/reports/PrintFile.h"
#include "core/reports/ReportData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace tiravo;

// What the reports hand to other programs and folders: CSV files for a
// spreadsheet and the PDF files of a shared print folder.
class TestReportOutput : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Must run before csvCellsAreNoFormulas, whose expected row depends on this date format.
    void initTestCase() { SetShortDateFormat(); }
    void csvCellsAreNoFormulas_data();
    void csvCellsAreNoFormulas();
    void printFilesAreReserved();
    void printFolderRefused();
    void safeFileNames_data();
    void safeFileNames();

private:
    QTemporaryDir dir_;
};

// A cell starting with =, +, -, @, tab or carriage return gets a leading apostrophe, so a
// spreadsheet reads it as text; a sign inside the text is left alone.
void TestReportOutput::csvCellsAreNoFormulas_data()
{
    QTest::addColumn<QString>("hall");
    QTest::addColumn<QString>("cell");

    QTest::newRow("plain") << "SCREEN 1"
                           << "SCREEN 1";
    QTest::newRow("sign inside") << "A-1 = B"
                                 << "A-1 = B";
    QTest::newRow("formula") << "=1+2"
                             << "'=1+2";
    // Quotes and the comma force CSV quoting after the apostrophe is added: the whole cell is
    // wrapped in double quotes and each inner quote is doubled.
    QTest::newRow("formula with quotes and comma") << "=HYPERLINK(\"http://x\",\"y\")"
                                                   << "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"";
    QTest::newRow("plus") << "+1"
                          << "'+1";
    QTest::newRow("minus") << "-2+3"
                           << "'-2+3";
    QTest::newRow("at") << "@SUM(A1:A9)"
                        << "'@SUM(A1:A9)";
    QTest::newRow("tab") << "\t=1"
                         << "'\t=1";
    // A carriage return both starts the cell, so it gets the apostrophe, and forces quoting, so
    // the cell is also wrapped in double quotes.
    QTest::newRow("carriage return") << "\r=1"
                                     << "\"'\r=1\"";
}

void TestReportOutput::csvCellsAreNoFormulas()
{
    QFETCH(QString, hall);
    QFETCH(QString, cell);
    ReportTicket t;
    t.ticketNo = 1;
    t.showDate = QDate(2003, 3, 7);
    t.hall = hall;
    t.movie = QStringLiteral("M");
    t.showName = QStringLiteral("NOON");
    t.className = QStringLiteral("GOLD");
    t.seats = 1;
    t.seatList = {QStringLiteral("A1")};
    // Amount and total are both 10; tax and surcharge stay at their defaults and print as 0.00.
    t.amount = t.total = 10;
    t.status = QStringLiteral("ONLINE");
    t.cashier = QStringLiteral("ANITA");
    t.payment = QStringLiteral("CARD");
    const QString path = dir_.filePath(QStringLiteral("out.csv"));
    QString error;
    QVERIFY2(WriteTicketsCsv({t}, path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The header line ends at the first CRLF; only the data row after it is compared.
    const qsizetype header = text.indexOf(QLatin1String("\r\n"));
    // The empty field after NOON is the start time, which is never set here; money prints with two
    // decimals and the row ends in CRLF.
    QCOMPARE(text.mid(header + 2),
             QStringLiteral("1,07/03/2003,%1,M,NOON,,GOLD,1,A1,10.00,0.00,0.00,10.00,ONLINE,"
                            "ANITA,CARD\r\n")
                 .arg(cell));
}

// The name is template-date-time-host-pid.pdf, and a clash in the same second adds -2 before .pdf;
// both files exist at once, so reserving creates the file rather than only naming it.
void TestReportOutput::printFilesAreReserved()
{
    // Two counters print the same template in the same second to one folder.
    const QString folder = dir_.filePath(QStringLiteral("prints/shared"));
    // The folder prints/shared does not exist yet, so reserving also has to create it.
    const QDateTime at(QDate(2003, 3, 7), QTime(18, 45, 10));
    QString error;
    const QString first = ReservePrintFile(folder, QStringLiteral("general"), at, &error);
    const QString second = ReservePrintFile(folder, QStringLiteral("general"), at, &error);
    QVERIFY2(!first.isEmpty() && !second.isEmpty(), qPrintable(error));
    QVERIFY(first != second);
    QVERIFY(QFileInfo::exists(first));
    QVERIFY(QFileInfo::exists(second));
    const QString stem = QStringLiteral("general-20030307-184510-");
    const QString pid = QString::number(QCoreApplication::applicationPid());
    QVERIFY2(QFileInfo(first).fileName().startsWith(stem), qPrintable(first));
    QVERIFY2(QFileInfo(first).fileName().endsWith(QLatin1Char('-') + pid + ".pdf"),
             qPrintable(first));
    QVERIFY2(QFileInfo(second).fileName().endsWith(QLatin1Char('-') + pid + "-2.pdf"),
             qPrintable(second));
    // The host part is checked only when the platform reports a host name.
    QString host = QSysInfo::machineHostName();
    if (!host.isEmpty())
        QVERIFY2(first.contains(host), qPrintable(first));
}

void TestReportOutput::printFolderRefused()
{
    // An ordinary file stands where the folder should be, so no file can be reserved under it.
    QFile blocker(dir_.filePath(QStringLiteral("not-a-folder")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    QVERIFY(ReservePrintFile(blocker.fileName(), QStringLiteral("ticket"),
                             QDateTime::currentDateTime(), &error)
                .isEmpty());
    // The error names the refused path, so the user can see which folder failed.
    QVERIFY2(error.contains(blocker.fileName()), qPrintable(error));
}

// Colon, slashes, wildcards, quotes, angle brackets, pipe and control characters such as tab,
// newline and DEL each become an underscore; trailing dots and spaces are cut; letters outside
// ASCII and inner dots stay.
void TestReportOutput::safeFileNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("report title") << "Cashier Shift: CASHIER1"
                                  << "Cashier Shift_ CASHIER1";
    QTest::newRow("path and wildcards") << "a/b\\c*d?e\"f<g>h|i"
                                        << "a_b_c_d_e_f_g_h_i";
    QTest::newRow("control characters")
        << QString::fromUtf8("Tab\there\nnew\x7f") << "Tab_here_new_";
    QTest::newRow("trailing dots and spaces") << "Audit Trail. . "
                                              << "Audit Trail";
    QTest::newRow("German letters stay") << QString::fromUtf8("Kassenschicht Bär 13.12.2026")
                                         << QString::fromUtf8("Kassenschicht Bär 13.12.2026");
}

void TestReportOutput::safeFileNames()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QCOMPARE(SafeFileName(text), name);

    // The name really makes a file, and a print reserved under it lands in
    // the folder asked for, not in one that a slash in the name would mean.
    const QString folder = dir_.filePath(QStringLiteral("safe"));
    QString error;
    // The raw text is passed, not the cleaned name, so ReservePrintFile must clean it itself
    // before building the path.
    const QString file = ReservePrintFile(folder, text, QDateTime::currentDateTime(), &error);
    QVERIFY2(!file.isEmpty(), qPrintable(error));
    // A slash in the text must not make a subfolder: the file lies directly in the folder asked
    // for.
    QCOMPARE(QFileInfo(file).absolutePath(), QDir(folder).absolutePath());
    QVERIFY2(QFileInfo(file).fileName().startsWith(name + QLatin1Char('-')), qPrintable(file));
}

// Runs with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestReportOutput)
#include "tst_reportoutput.moc"
