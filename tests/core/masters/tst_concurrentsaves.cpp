#include "core/db/Sql.h"
#include "core/masters/Masters.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTextStream>
#include <limits>

using namespace tiravo;
using namespace tiravo::test;

namespace {

const int Counters = 4;
const int HallsEach = 60;
const int ClassesEach = 3;

// One counter: opens the database, says "ready", waits for the word on its
// input, then saves what it is told as fast as it can, and says when it began
// and ended ("span" and two readings of the machine's monotonic clock, in
// milliseconds). The exit code is the number of saves that failed; their
// reasons go to stderr.
int runCounter(const QString& database, const QString& what, int counter)
{
    const OpenResult opened =
        OpenDatabase(DataSource::fromText(database), NewDatabase::Refused, {});
    if (!opened.ok) {
        QTextStream(stderr) << opened.error << Qt::endl;
        return 100;
    }
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    QTextStream(stdin).readLine();
    QElapsedTimer clock;
    clock.start();
    const qint64 began = clock.msecsSinceReference();
    int failed = 0;
    if (what == QLatin1String("halls")) {
        for (int i = 0; i < HallsEach; ++i) {
            qint64 id = 0;
            const SaveResult saved = SaveHall(id, QStringLiteral("C%1 H%2").arg(counter).arg(i));
            if (saved != SaveOutcome::Saved) {
                QTextStream(stderr) << saved.error.reason << Qt::endl;
                ++failed;
            }
        }
    } else {
        for (int i = 0; i < ClassesEach; ++i) {
            ClassRecord record;
            record.name = QStringLiteral("C%1 K%2").arg(counter).arg(i);
            record.hallId = 1;
            record.charge = 10;
            const SaveResult outcome = SaveClass(record);
            if (outcome != SaveOutcome::Saved && outcome != SaveOutcome::HallFull) {
                QTextStream(stderr) << outcome.error.reason << Qt::endl;
                ++failed;
            }
        }
    }
    out << "span " << began << ' ' << began + clock.elapsed() << Qt::endl;
    CloseDatabase();
    return failed;
}

} // namespace

// Several counters, each a process of its own, add records at the same moment.
// Ids are the largest plus one, read in the save's transaction: counters that
// take the same id run their save again instead of reporting it.
class TestConcurrentSaves : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void cleanup() { CloseDatabase(); }

    void countersAddHallsAtOnce();
    void countersAddClassesToOneHall();

private:
    // Starts the counters on the database, lets them go at once once every
    // one has opened it, and waits. Whether they all were saving at one
    // moment comes back in *overlapped.
    void runCounters(const QString& what, bool* overlapped = nullptr);
};

void TestConcurrentSaves::runCounters(const QString& what, bool* overlapped)
{
    QVERIFY(TestDb::openFresh());
    const DataSource source = TestDb::freshSource();
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'FIRST')")));
    const QString database = source.engine == Engine::SQLite ? source.path : source.url.toString();

    QList<QProcess*> counters;
    for (int counter = 0; counter < Counters; ++counter) {
        auto* process = new QProcess(this);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--counter"), database, what, QString::number(counter)});
        QVERIFY(process->waitForStarted());
        counters.append(process);
    }
    for (QProcess* process : counters) {
        while (!process->canReadLine() && process->waitForReadyRead(60000)) {
        }
        QCOMPARE(process->readLine(), QByteArray("ready\n"));
    }
    for (QProcess* process : counters) {
        process->write("go\n");
        QVERIFY(process->waitForBytesWritten());
    }
    qint64 lastBegan = 0;
    qint64 firstEnded = std::numeric_limits<qint64>::max();
    for (QProcess* process : counters) {
        QVERIFY(process->waitForFinished(120000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
        const QList<QByteArray> span = process->readLine().trimmed().split(' ');
        QCOMPARE(span.value(0), QByteArray("span"));
        lastBegan = qMax(lastBegan, span.value(1).toLongLong());
        firstEnded = qMin(firstEnded, span.value(2).toLongLong());
        delete process;
    }
    if (overlapped)
        *overlapped = lastBegan < firstEnded;
}

void TestConcurrentSaves::countersAddHallsAtOnce()
{
    bool overlapped = false;
    runCounters(QStringLiteral("halls"), &overlapped);
    QVERIFY2(overlapped, "a counter ended before the last one began: they did not compete");
    const int expected = Counters * HallsEach + 1;
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from hall")).toInt(), expected);
    QCOMPARE(QueryValue(QStringLiteral("select count(distinct hallname) from hall")).toInt(),
             expected);
    QCOMPARE(QueryValue(QStringLiteral("select max(hallid) from hall")).toInt(), expected);
}

void TestConcurrentSaves::countersAddClassesToOneHall()
{
    // Twelve classes for one hall: five get a colour slot each, the others
    // find the hall full.
    runCounters(QStringLiteral("classes"));
    QCOMPARE(TestDb::rows(QStringLiteral("select colorid from class order by colorid")),
             (QStringList{"1", "2", "3", "4", "5"}));
}

int main(int argc, char* argv[])
{
    if (argc == 5 && qstrcmp(argv[1], "--counter") == 0) {
        QCoreApplication app(argc, argv);
        return runCounter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                          QString::fromLocal8Bit(argv[4]).toInt());
    }
    QCoreApplication app(argc, argv);
    TestConcurrentSaves test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_concurrentsaves.moc"
