// The Audit Trail entry and dialog: on PostgreSQL ADMIN prints the day's
// trail to PDF and saves it as CSV, with the cancellations alone when asked;
// on SQLite the entry says that no trail is kept. Once per engine.
#include "core/booking/Sale.h"
#include "core/db/Sql.h"
#include "core/program/Dates.h"
#include "core/sessions/Session.h"
#include "core/sessions/Sessions.h"
#include "support/BookingFixture.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"
#include "ui/reports/FrmAudit.h"
#include "ui/reports/ReportControl.h"
#include "ui/shell/MDIMain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tiravo;
using namespace tiravo::test;

namespace {

// The text of a PDF file, laid out as printed (poppler-utils).
QString pdfText(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestAudit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void initTestCase();
    void init();
    void cleanup();

    void printsAndSavesTheDay();

private:
    ScriptedMessenger messenger_;
    QTemporaryDir printDir_;
    std::unique_ptr<MDIMain> main_;
};

void TestAudit::initTestCase()
{
    QVERIFY(printDir_.isValid());
    qputenv("TIRAVO_PRINT_DIR", printDir_.path().toLocal8Bit());
}

void TestAudit::init()
{
    messenger_.clear();
    QVERIFY(TestDb::openFresh());
    QVERIFY(FillBookingFixture(QDate::currentDate()));
    SetCurrentSession({AdminUser});
    QVERIFY(TestDb::logInOnServer());
    main_ = std::make_unique<MDIMain>();
}

void TestAudit::cleanup()
{
    main_.reset();
    SetCurrentSession({});
    CloseDatabase();
}

void TestAudit::printsAndSavesTheDay()
{
    if (!IsPostgres()) {
        ShowAudit(main_.get());
        QCOMPARE(messenger_.last(),
                 QStringLiteral("The audit trail is kept by a PostgreSQL server only. A SQLite "
                                "database file is protected by nothing but its permissions."));
        return;
    }
    // ADMIN sells a ticket for tomorrow and cancels it.
    SaleRequest sale;
    sale.show = {BookingFixture::Hall, QDate::currentDate().addDays(1), 4,
                 QStringLiteral("EVENING")};
    sale.movid = BookingFixture::Run;
    sale.classId = BookingFixture::Gold;
    sale.seats = {{BookingFixture::Gold, QStringLiteral("G"), 1}};
    const SaleResult sold = Sell(sale);
    QCOMPARE(sold.outcome, SaleOutcome::Booked);
    QCOMPARE(CancelTicket(sold.ticketNo, {}, {}).outcome, CancelOutcome::Cancelled);

    FrmAudit dialog(main_.get());
    QCOMPARE(dialog.CmbUser->itemText(0), QStringLiteral("All users"));
    QCOMPARE(dialog.CmbKind->count(), 3);
    // A whole day by default; here from yesterday on, so that midnight during
    // the test changes nothing.
    QCOMPARE(dialog.Filter().to, dialog.Filter().from.addDays(1));
    const QDateTime from(QDate::currentDate().addDays(-1), QTime(0, 0));
    dialog.DTPFrom->setDateTime(from);
    dialog.DTPTo->setDateTime(from.addDays(3));
    QVERIFY(dialog.LblPrinted->isHidden());
    QTest::mouseClick(dialog.CmdPrint, Qt::LeftButton);
    QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.last()));
    const QString printed = main_->printer()->lastPrintFile();
    QVERIFY(QFileInfo(printed).fileName().startsWith(QLatin1String("audit-")));
    QCOMPARE(dialog.LblPrinted->text(),
             QStringLiteral("Printed to ") + QDir::toNativeSeparators(printed));
    QVERIFY(dialog.LblPrinted->isVisibleTo(&dialog));
    const QString text = pdfText(printed);
    for (const QString& s :
         {QStringLiteral("Audit Trail: All users"), QStringLiteral("All entries from"),
          QStringLiteral("LOGIN"), QStringLiteral("SALE"), QStringLiteral("CANCELLATION"),
          QStringLiteral("Ticket %1").arg(sold.ticketNo), QStringLiteral("sold by ADMIN")}) {
        QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    }

    // The cancellations alone, as CSV.
    dialog.CmbKind->setCurrentIndex(dialog.CmbKind->findData(int(AuditKind::Cancellations)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("audit.csv"));
    QString offered;
    dialog.AskCsvPath = [&](const QString& suggested) {
        offered = suggested;
        return path;
    };
    QTest::mouseClick(dialog.CmdCsv, Qt::LeftButton);
    QVERIFY2(offered.endsWith(
                 QStringLiteral("audit-all-%1-0000.csv").arg(from.date().toString(Qt::ISODate))),
             qPrintable(offered));
    QCOMPARE(messenger_.last(), QStringLiteral("1 entry saved in ") + path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(file.readAll().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(1).contains(QStringLiteral(",ADMIN,")) &&
                 lines.at(1).contains(QStringLiteral(",CANCELLATION,")),
             qPrintable(lines.at(1)));
}

QTEST_MAIN(TestAudit)
#include "tst_audit.moc"
