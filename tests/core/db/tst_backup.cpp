// Backups while the counters sell, and their restore: SQLite's through the
// program, PostgreSQL's through exactly the commands of docs/postgresql.md.
#include "core/db/Backup.h"
#include "core/db/Schema.h"
#include "core/db/Sql.h"
#include "support/BookingFixture.h"
#include "support/FirstRelease.h"
#include "support/TestDb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>
#include <utility>

using namespace tiravo;
using namespace tiravo::test;

namespace {

// Counter processes and the backup and restore calls take this text: the file path for SQLite, the
// whole URL for PostgreSQL.
QString locationOf(const DataSource& source)
{
    return source.engine == Engine::SQLite ? source.path : source.url.toString();
}

// The tickets of the open database with their seats, one text each.
QStringList ticketsWithSeats()
{
    // Ordering by ticket and then by seat line keeps the lists of two databases with the same rows
    // equal, so they can be compared as lists and not only as sets. Tickets with no row in
    // bookingdtl are left out by the inner join.
    return TestDb::rows(QStringLiteral(
        "select h.ticketno,h.showdt,h.status,h.total,d.row,d.seatno from bookinghdr h join "
        "bookingdtl d on d.ticketno=h.ticketno order by h.ticketno,d.sno"));
}

// Drops order and duplicates, for containment checks between a copy and a live database that has
// sold more since.
QSet<QString> asSet(const QStringList& rows)
{
    return QSet<QString>(rows.cbegin(), rows.cend());
}

// The same rows read through a connection of its own to another database.
QStringList ticketsWithSeatsOf(const DataSource& source)
{
    // One fixed connection name, added and removed within each call, so two calls must not
    // overlap.
    const QString name = QStringLiteral("tst_backup-other");
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            source.engine == Engine::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
            name);
        if (source.engine == Engine::SQLite) {
            db.setDatabaseName(source.path);
        } else {
            db.setHostName(source.url.host());
            // Port 5432 is used when the URL names none.
            db.setPort(source.url.port(5432));
            db.setUserName(source.url.userName());
            // The URL path without its leading slash is the database name.
            db.setDatabaseName(source.url.path().mid(1));
        }
        // If the database cannot be opened, the list comes back empty and the caller's comparison
        // fails.
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral(
                "select h.ticketno,h.showdt,h.status,h.total,d.row,d.seatno from bookinghdr h "
                "join bookingdtl d on d.ticketno=h.ticketno order by h.ticketno,d.sno"));
            while (q.next()) {
                QStringList fields;
                // Column 1 (showdt) is cut to its first ten characters, the length of a yyyy-MM-dd
                // date, so a date with a time part compares equal to a bare date. The other
                // columns use left(-1), which keeps the whole text.
                for (int f = 0; f < 6; ++f)
                    fields.append(q.value(f).toString().left(f == 1 ? 10 : -1));
                // The six fields are joined with '|' into one text per seat.
                rows.append(fields.join(QLatin1Char('|')));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// ---- The shell blocks of docs/postgresql.md ----

QStringList documentedShellBlocks()
{
    // TIRAVO_SOURCE_DIR comes from the build. A missing page gives an empty list, so the test's
    // block count fails.
    QFile doc(QStringLiteral(TIRAVO_SOURCE_DIR "/docs/postgresql.md"));
    if (!doc.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString text = QString::fromUtf8(doc.readAll());
    // The lazy .*? stops each match at the first closing fence. DotMatchesEverything lets a block
    // span many lines. Only the text after the opening "```sh" line is captured.
    static const QRegularExpression block(QStringLiteral("```sh\\n(.*?)```"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QStringList blocks;
    // The blocks keep the page's order. Callers take 0 as the nightly script, 1 as the restore and
    // 2 as the swap.
    for (auto it = block.globalMatch(text); it.hasNext();)
        blocks.append(it.next().captured(1));
    return blocks;
}

// The page's names for this test's: the database, its owner, the folder and
// the example date of a dump.
QString forTest(const QString& block, const QString& database, const QString& owner,
                const QString& folder)
{
    // The folder path and the two date forms come before the database name. \b stops the name from
    // matching inside a longer word, and group 1 holds the optional suffix.
    static const QRegularExpression names(
        QStringLiteral("/var/backups/tiravo|2025-01-31|20250131|\\btiravo(_owner|_restored|_"
                       "replaced_)?"));
    // Today's date stands in for the page's example date, so the names the script makes match the
    // ones the test builds from QDate::currentDate.
    const QDate today = QDate::currentDate();
    QString out;
    qsizetype from = 0;
    for (auto it = names.globalMatch(block); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The text between two matches is copied unchanged.
        out += block.mid(from, m.capturedStart() - from);
        const QString found = m.captured();
        // Only the folder alternative begins with '/'. Every other branch below picks one
        // replacement; the bare name and its _restored or _replaced_ forms become the test
        // database followed by the same suffix.
        if (found.startsWith(QLatin1Char('/')))
            out += folder;
        else if (found == QLatin1String("2025-01-31"))
            out += today.toString(Qt::ISODate);
        else if (found == QLatin1String("20250131"))
            out += today.toString(QStringLiteral("yyyyMMdd"));
        else if (found == QLatin1String("tiravo_owner"))
            out += owner;
        else
            out += database + m.captured(1);
        // The scan resumes after this match. The tail after the last match is added on return.
        from = m.capturedEnd();
    }
    return out + block.mid(from);
}

// Runs a shell block with libpq's settings for the test server; its exit code.
int runShell(const QString& script, QString* output)
{
    // The server comes from the TIRAVO_TEST_PG URL. Only its host, port and user are passed to
    // libpq, through the PG* variables.
    const QUrl server(qEnvironmentVariable("TIRAVO_TEST_PG"));
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), server.host());
    env.insert(QStringLiteral("PGPORT"), QString::number(server.port(5432)));
    env.insert(QStringLiteral("PGUSER"), server.userName());
    shell.setProcessEnvironment(env);
    // Merging stderr into stdout lets callers find psql's error text in the output, as the swap
    // check does.
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
    // The shell gets at most 120 s.
    shell.waitForFinished(120000);
    *output = QString::fromUtf8(shell.readAll());
    // A crash returns -1, so it can never pass for exit code 0.
    return shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1;
}

// Runs a statement on the test server's own database.
bool onServer(const QString& statement)
{
    QString output;
    // ON_ERROR_STOP makes psql exit non-zero when the statement fails. The statement sits inside
    // double quotes, so it must contain none itself. Callers that drop databases "if exists"
    // ignore the result.
    return runShell(QStringLiteral("psql -q -v ON_ERROR_STOP=1 --command=\"%1\"").arg(statement),
                    &output) == 0;
}

// ---- Counters selling meanwhile ----

class Counters
{
public:
    // Starts count copies of counter_driver from the test binary's folder, all selling sales
    // tickets into the same database at once. Each gets its own seed, 1 to count. They run while
    // the test goes on, until finish.
    Counters(const QString& database, int count, int sales)
    {
        for (int i = 0; i < count; ++i) {
            auto process = std::make_unique<QProcess>();
            process->start(
                QCoreApplication::applicationDirPath() + QStringLiteral("/counter_driver"),
                {QStringLiteral("--database"), database, QStringLiteral("--bench"),
                 QString::number(sales), QStringLiteral("--seed"), QString::number(i + 1)});
            processes_.push_back(std::move(process));
        }
    }
    // The destructor still waits for the processes when a QVERIFY leaves the test early.
    ~Counters() { finish(); }

    // Waits for the end of their sales; the lines that tell of a failure.
    QStringList finish()
    {
        // Only output lines that contain FAILED are returned. An empty list means every counter
        // reported no failure.
        QStringList failures;
        for (auto& process : processes_) {
            // Each process gets up to 180 s.
            process->waitForFinished(180000);
            const QStringList lines = QString::fromUtf8(process->readAllStandardOutput())
                                          .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            failures += lines.filter(QStringLiteral("FAILED"));
        }
        // Once cleared, a second call, such as the destructor's, waits for nothing and returns an
        // empty list.
        processes_.clear();
        return failures;
    }

private:
    std::vector<std::unique_ptr<QProcess>> processes_;
};

qint64 ticketCount()
{
    return QueryValue(QStringLiteral("select count(*) from bookinghdr")).toLongLong();
}

// Polls the count every 20 ms. Returns false if it is still below atLeast after 60 s.
bool waitForTickets(qint64 atLeast)
{
    QElapsedTimer waited;
    waited.start();
    while (ticketCount() < atLeast) {
        if (waited.elapsed() > 60000)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Older tickets, so that the copy of a SQLite file takes several steps.
bool addHistory(int tickets)
{
    // The recursive CTE numbers 1 to tickets. For 60000 this makes ticket numbers 1000001 to
    // 1060000, all on one old date. No bookingdtl rows are added, so ticketsWithSeats never lists
    // these tickets.
    return ExecuteSql(
               QStringLiteral(
                   "insert into bookinghdr "
                   "(ticketno,showdt,showid,hallid,showname,classid,movid,noofseats,"
                   "amount,tax,surcharge,total,status,bookedby) with recursive n(i) as (select "
                   "1 union all "
                   "select i+1 from n where i<?) select "
                   "1000000+i,'2020-01-01',1,1,'MORNING',1,1,1,60,10,2,"
                   "72,'ONLINE','HISTORY BOOK KEPT FOR THE YEARS OF THE CINEMA' from n"),
               {tickets})
        .ok();
}

} // namespace

// Backups while four counter processes sell, on both engines.
class TestBackupWhileSelling : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each test function runs once for each engine row.
    void initTestCase_data() { TestDb::addEngineRows(); }
    void cleanup() { CloseDatabase(); }

    void backupHoldsEveryTicketCommittedBefore();
};

void TestBackupWhileSelling::backupHoldsEveryTicketCommittedBefore()
{
    const DataSource source = TestDb::emptySource(TestDb::currentEngine());
    QVERIFY(OpenDatabase(source, NewDatabase::Allowed, [] { return TestDb::AdminPassword; }).ok);
    QVERIFY(FillBookingFixture(QDate::currentDate()));
    const bool sqlite = source.engine == Engine::SQLite;
    // Only the SQLite file is padded, so that its copy takes more than one step.
    if (sqlite)
        QVERIFY(addHistory(60000));

    QTemporaryDir folder;
    // Four counters of 800 sales each start selling before the backup.
    Counters counters(locationOf(source), 4, 800);
    // On SQLite the 60000 history tickets count too, so the wait is for 60020.
    QVERIFY(waitForTickets(sqlite ? 60000 + 20 : 20));
    // Anything committed by this moment must show up in the backup.
    const QSet<QString> before = asSet(ticketsWithSeats());
    const qint64 countBefore = ticketCount();

    DataSource copy;
    if (sqlite) {
        // A pause after each step of the copy, so that the counters sell while it runs.
        copy = DataSource::fromText(folder.filePath(QStringLiteral("copy.db")));
        int steps = 0;
        // The callback runs after each step and returns true to go on. Its 150 ms pause gives the
        // counters time to commit between steps.
        const BackupResult backup = BackupSqlite(source.path, copy.path, [&](qint64, qint64) {
            ++steps;
            QThread::msleep(150);
            return true;
        });
        QVERIFY2(backup.ok, qPrintable(backup.error));
        // Two or more steps prove that sales fell between parts of the copy.
        QVERIFY(steps >= 2);
        QCOMPARE(backup.bytes, QFileInfo(copy.path).size());
        const BackupFileCheck check = CheckBackupFile(copy.path);
        QCOMPARE(check.outcome, BackupCheck::Usable);
        QCOMPARE(check.version, CurrentSchemaVersion);
        // No -wal file beside the copy means it stands alone.
        QVERIFY(!QFileInfo::exists(copy.path + QStringLiteral("-wal")));
    } else {
        // The nightly script of the page, then its restore into a new database.
        const QStringList blocks = documentedShellBlocks();
        // Exactly three blocks are expected: the nightly script, the restore and the swap.
        QCOMPARE(blocks.size(), 3);
        const QString database = source.url.path().mid(1);
        const QString owner = source.url.userName();
        QString output;
        // Removes a restored database left by an earlier run; the result is ignored.
        onServer(QStringLiteral("drop database if exists %1_restored").arg(database));
        // Fifteen nights before: the script keeps the last fourteen files.
        for (int night = 1; night <= 15; ++night)
            QFile(QDir(folder.path())
                      .filePath(QStringLiteral("%1-%2.dump")
                                    .arg(database, QDate::currentDate().addDays(-night).toString(
                                                       Qt::ISODate))))
                .open(QIODevice::WriteOnly);
        // Runs the nightly script with the page's names replaced by this test's.
        QCOMPARE(runShell(forTest(blocks.at(0), database, owner, folder.path()), &output), 0);
        QStringList dumps = QDir(folder.path()).entryList({database + QStringLiteral("-*.dump")});
        // The folder held 15 old dumps plus today's, 16 in all. Fourteen remaining means the two
        // oldest, nights 15 and 14, were deleted, leaving today and nights 1 to 13.
        QCOMPARE(dumps.size(), 14);
        // entryList sorts by name, and ISO dates sort by time, so the last dump is today's.
        QCOMPARE(
            dumps.last(),
            QStringLiteral("%1-%2.dump").arg(database, QDate::currentDate().toString(Qt::ISODate)));
        QVERIFY(!dumps.contains(
            QStringLiteral("%1-%2.dump")
                .arg(database, QDate::currentDate().addDays(-14).toString(Qt::ISODate))));
        // The copy to read later is the _restored database on the same server.
        copy = source;
        copy.url.setPath(QStringLiteral("/%1_restored").arg(database));
    }
    // Taken after the backup ended, while the counters are still selling.
    const qint64 countAfter = ticketCount();
    if (!sqlite) {
        const QString database = source.url.path().mid(1);
        QString output;
        // The restore block loads the dump into the _restored database.
        QVERIFY2(runShell(forTest(documentedShellBlocks().at(1), database, source.url.userName(),
                                  folder.path()),
                          &output) == 0,
                 qPrintable(output));
    }
    // Waits for every counter to finish; no line may report a failure.
    QVERIFY(counters.finish().isEmpty());
    // They sold while the backup ran, and after.
    QVERIFY(countAfter > countBefore);
    QVERIFY(ticketCount() > countAfter);

    const QStringList copiedRows = ticketsWithSeatsOf(copy);
    const QSet<QString> copied = asSet(copiedRows);
    // QSet::contains(QSet) is true only if every ticket seat read before the backup is in the
    // copy.
    QVERIFY2(copied.contains(before), "a ticket committed before the backup is missing");
    QVERIFY(asSet(ticketsWithSeats()).contains(copied)); // and nothing the counters did not sell
    // SQLite's restore is tested in TestSqliteBackup.
    if (sqlite)
        return;

    // The swap of the page: refused while a counter (this test) is connected,
    // then the restored database takes the name, and the replaced one is kept.
    const QString database = source.url.path().mid(1);
    const QString swap =
        forTest(documentedShellBlocks().at(2), database, source.url.userName(), folder.path());
    // The replaced database's name, built the way forTest renders the page's one for today.
    const QString replaced =
        QStringLiteral("%1_replaced_%2")
            .arg(database, QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    // Drops a leftover from an earlier run, because the swap renames the live database to this
    // name.
    onServer(QStringLiteral("drop database if exists ") + replaced);
    QString output;
    // The first run must fail, because this test's own connection is still open. The merged output
    // must carry PostgreSQL's message.
    QVERIFY(runShell(swap, &output) != 0);
    QVERIFY2(output.contains(QStringLiteral("is being accessed by other users")),
             qPrintable(output));
    // Read before closing, to check that the replaced database keeps exactly these rows.
    const QStringList inUse = ticketsWithSeats();
    // With no connection left, the swap can rename the databases.
    CloseDatabase();
    QVERIFY2(runShell(swap, &output) == 0, qPrintable(output));
    // The original name now holds the restored rows.
    QCOMPARE(ticketsWithSeatsOf(source), copiedRows);
    DataSource kept = source;
    kept.url.setPath(QLatin1Char('/') + replaced);
    // The live database from before the swap lives on under the replaced name.
    QCOMPARE(ticketsWithSeatsOf(kept), inUse);
    onServer(QStringLiteral("drop database ") + replaced);
}

// The restore of a SQLite database, and the daily backups. SQLite only: a
// PostgreSQL server is restored on the server (above, and its swap below).
class TestSqliteBackup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The temporary folder becomes XDG_CONFIG_HOME for the rest of the run.
    void initTestCase();
    void init();
    void cleanup() { CloseDatabase(); }

    void restoreReplacesAndKeepsTheReplaced();
    void earlierReleaseIsRestoredAndUpgraded();
    void restoreRefuses_data();
    void restoreRefuses();
    void dailyRotationKeepsTheConfiguredNumber_data();
    void dailyRotationKeepsTheConfiguredNumber();
    void dailyBackupOnceADay();
    void dailyBackupFailure();
    void twoBackupsOntoOneName();
    void failedRenameKeepsTheOldFile();
    void twoCountersStartTheDailyBackup();
    void dailyLockOfAnotherComputer_data();
    void dailyLockOfAnotherComputer();

private:
    QString backup(const QString& name);
    QStringList replacedFiles() const;

    QTemporaryDir folder_;
    QTemporaryDir config_;
    DataSource source_;
};

void TestSqliteBackup::initTestCase()
{
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
}

// Every test function starts from a new SQLite database, with the fixture and one ticket of two
// seats.
void TestSqliteBackup::init()
{
    source_ = TestDb::emptySource(QStringLiteral("sqlite"));
    QVERIFY(OpenDatabase(source_, NewDatabase::Allowed, [] { return TestDb::AdminPassword; }).ok);
    QVERIFY(FillBookingFixture(QDate::currentDate()));
    QVERIFY(AddTicket(1, QStringLiteral("ONLINE"), BookingFixture::Gold, QDate::currentDate(), 4,
                      QStringLiteral("E1 E2"), 250));
}

// Returns an empty string when the backup fails, which callers check with isEmpty.
QString TestSqliteBackup::backup(const QString& name)
{
    const QString path = folder_.filePath(name);
    const BackupResult made = BackupSqlite(source_.path, path);
    return made.ok ? path : QString();
}

// Files next to the database whose names begin with its base name and "-replaced-".
QStringList TestSqliteBackup::replacedFiles() const
{
    const QFileInfo db(source_.path);
    return db.dir().entryList({db.completeBaseName() + QStringLiteral("-replaced-*")});
}

void TestSqliteBackup::restoreReplacesAndKeepsTheReplaced()
{
    const QString copy = backup(QStringLiteral("restore.db"));
    QVERIFY(!copy.isEmpty());
    const QStringList backedUp = ticketsWithSeats();
    QVERIFY(AddTicket(2, QStringLiteral("ONLINE"), BookingFixture::Gold, QDate::currentDate(), 4,
                      QStringLiteral("E3"), 125));
    const QStringList later = ticketsWithSeats();
    CloseDatabase();

    // A fixed date and time make the kept file's name known in advance.
    const QDateTime now(QDate(2025, 1, 31), QTime(14, 5, 12));
    // Our own connection was closed above; an open one would make the restore report the database
    // as in use.
    const RestoreResult restored = RestoreSqlite(source_.path, copy, now);
    QCOMPARE(restored.outcome, RestoreOutcome::Restored);
    QCOMPARE(restored.keptAs, ReplacedName(source_.path, now));
    QVERIFY(restored.keptAs.endsWith(QStringLiteral("-replaced-2025-01-31-140512.db")));

    // The database in use is the backup's; the replaced one is kept whole.
    QVERIFY(OpenDatabase(source_, NewDatabase::Refused, [] { return std::nullopt; }).ok);
    QCOMPARE(ticketsWithSeats(), backedUp);
    // The restored database is opened in WAL journal mode.
    QCOMPARE(QueryValue(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // The kept file has the ticket added after the backup.
    QCOMPARE(ticketsWithSeatsOf(DataSource::fromText(restored.keptAs)), later);
    QCOMPARE(CheckBackupFile(restored.keptAs).outcome, BackupCheck::Usable);
}

void TestSqliteBackup::earlierReleaseIsRestoredAndUpgraded()
{
    const DataSource first = TestDb::emptySource(QStringLiteral("sqlite"));
    // CreateFirstReleaseDatabase leaves the database open, so ticketsWithSeats reads it next.
    QVERIFY(CreateFirstReleaseDatabase(first));
    const QStringList tickets = ticketsWithSeats();
    CloseDatabase();
    const BackupFileCheck check = CheckBackupFile(first.path);
    QCOMPARE(check.outcome, BackupCheck::Usable);
    QCOMPARE(check.version, 1);

    QVERIFY(RestoreSqlite(source_.path, first.path, QDateTime::currentDateTime()).outcome ==
            RestoreOutcome::Restored);
    QVERIFY(OpenDatabase(source_, NewDatabase::Refused, [] { return std::nullopt; }).ok);
    // Opening it raised the stored schema version from 1 to the current one.
    QCOMPARE(*StoredSchemaVersion(), CurrentSchemaVersion);
    QCOMPARE(ticketsWithSeats(), tickets);
}

void TestSqliteBackup::restoreRefuses_data()
{
    QTest::addColumn<QString>("fault");
    // For CheckBackupFile outcomes, the int is the enum's value.
    QTest::addColumn<int>("outcome"); // BackupCheck, or -1: the database is in use
    QTest::addColumn<QString>("message");
    QTest::newRow("damaged") << "damaged" << int(BackupCheck::Damaged) << "it is damaged";
    QTest::newRow("not a database")
        << "text" << int(BackupCheck::NotADatabase) << "it is not a database";
    QTest::newRow("another program's database")
        << "foreign" << int(BackupCheck::NotTiravo) << "it holds no Tiravo database";
    QTest::newRow("newer layout")
        << "newer" << int(BackupCheck::TooNew)
        << QStringLiteral("it was made by a later release of Tiravo (layout version %1;")
               .arg(CurrentSchemaVersion + 1);
    QTest::newRow("database in use") << "in use" << -1 << "";
}

void TestSqliteBackup::restoreRefuses()
{
    QFETCH(QString, fault);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    // Each row starts from a fresh, usable backup and then spoils it.
    QString file = backup(QStringLiteral("refused.db"));
    QVERIFY(!file.isEmpty());
    const QStringList before = ticketsWithSeats();
    const QString other = QStringLiteral("tst_backup-in-use");
    if (fault == QLatin1String("damaged")) {
        // The pages of the tickets' tables, overwritten in the middle of the file.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        // Overwrites a quarter of the file, starting at its middle. For a 400 KiB file, 100 KiB
        // from offset 200 KiB.
        f.seek(size / 2);
        f.write(QByteArray(int(size / 4), '\xa5'));
    } else if (fault == QLatin1String("text")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file becomes plain text.
        f.write("ticketno,showdt\n1,2025-01-31\n");
    } else if (fault == QLatin1String("foreign")) {
        // A new SQLite file, but with a table the program does not use.
        QFile::remove(file);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("create table invoices (n integer)")));
        db.close();
    } else if (fault == QLatin1String("newer")) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        // Sets the stored version one above the current one.
        QVERIFY(QSqlQuery(db).exec(
            QStringLiteral("update schemaversion set version=%1").arg(CurrentSchemaVersion + 1)));
        db.close();
    }
    // Each branch's handle has gone out of scope by now. In the other rows no connection of this
    // name exists.
    QSqlDatabase::removeDatabase(other);

    // File faults are checked without a restore: the outcome and the refusal text.
    if (outcome >= 0) {
        const BackupFileCheck check = CheckBackupFile(file);
        QCOMPARE(int(check.outcome), outcome);
        QVERIFY2(BackupRefusal(file, check).contains(message),
                 qPrintable(BackupRefusal(file, check)));
    } else {
        // Another counter has the database open, idle at its login.
        QCOMPARE(CheckBackupFile(file).outcome, BackupCheck::Usable);
        QSqlDatabase counter = TestDb::otherCounter(other, 100);
        // The query makes the second connection actually use the file.
        QVERIFY(QSqlQuery(counter).exec(QStringLiteral("select count(*) from admin")));
        // Only the other connection now holds the database.
        CloseDatabase();
        const RestoreResult restored =
            RestoreSqlite(source_.path, file, QDateTime::currentDateTime());
        QCOMPARE(restored.outcome, RestoreOutcome::InUse);
        counter.close();
        // The handle is dropped before removeDatabase so that the connection can be removed.
        counter = QSqlDatabase();
        QSqlDatabase::removeDatabase(other);
        QVERIFY(OpenDatabase(source_, NewDatabase::Refused, [] { return std::nullopt; }).ok);
    }
    // In every row the live database is unchanged, and no replaced file was written.
    QCOMPARE(ticketsWithSeats(), before);
    QCOMPARE(replacedFiles(), QStringList());
}

void TestSqliteBackup::dailyRotationKeepsTheConfiguredNumber_data()
{
    QTest::addColumn<int>("keep");
    QTest::newRow("one") << 1;
    QTest::newRow("three") << 3;
    QTest::newRow("the default") << DefaultDailyBackupsKept;
    QTest::newRow("more than there are") << 30;
}

void TestSqliteBackup::dailyRotationKeepsTheConfiguredNumber()
{
    QFETCH(int, keep);
    const QDate today = QDate::currentDate();
    const QString folder = BackupFolderFor(source_.path);
    QVERIFY(QDir().mkpath(folder));
    // Twenty earlier days, two backups made by hand and a file of someone else's.
    QStringList earlier;
    // Oldest first: earlier[0] is 20 days ago and earlier[19] is yesterday.
    for (int day = 20; day >= 1; --day) {
        earlier.append(DailyBackupPath(source_.path, today.addDays(-day)));
        QFile(earlier.last()).open(QIODevice::WriteOnly);
    }
    const QString base = QFileInfo(source_.path).completeBaseName();
    // Files in the folder that are not daily backups; rotation must leave them.
    const QStringList others = {base + QStringLiteral("-2025-01-31-1405.db"),
                                base + QStringLiteral("-before-the-move.db"),
                                QStringLiteral("notes.txt")};
    for (const QString& name : others)
        QFile(QDir(folder).filePath(name)).open(QIODevice::WriteOnly);

    const DailyBackupResult made = MakeDailyBackup(source_.path, today, keep);
    QCOMPARE(made.outcome, DailyBackupResult::Outcome::Made);
    QCOMPARE(made.file, DailyBackupPath(source_.path, today));
    QCOMPARE(CheckBackupFile(made.file).outcome, BackupCheck::Usable);
    const QStringList kept = DailyBackups(source_.path);
    // Twenty earlier files plus today's make 21. With keep 3, the kept ones are days 2 and 1 and
    // today, and the first 18 are removed. With keep 30, all 21 stay and none is removed.
    const int expected = qMin(keep, 21);
    QCOMPARE(kept.size(), expected);
    QCOMPARE(kept, (earlier + QStringList{made.file}).mid(21 - expected));
    QCOMPARE(made.removed, earlier.mid(0, 21 - expected));
    for (const QString& name : others)
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(name)));
    // Kept entries are full paths and others are bare names, hence the check for '/'.
    for (const QString& file : kept + others)
        QFile::remove(file.contains(QLatin1Char('/')) ? file : QDir(folder).filePath(file));
}

void TestSqliteBackup::dailyBackupOnceADay()
{
    const QDate today = QDate::currentDate();
    // Another counter is making it at this moment.
    QLockFile other(QDir(BackupFolderFor(source_.path)).filePath(QStringLiteral(".daily.lock")));
    // The folder must exist before the lock file can be made.
    QVERIFY(QDir().mkpath(BackupFolderFor(source_.path)));
    QVERIFY(other.tryLock(0));
    QCOMPARE(MakeDailyBackup(source_.path, today, 14).outcome,
             DailyBackupResult::Outcome::AlreadyMade);
    QVERIFY(!QFileInfo::exists(DailyBackupPath(source_.path, today)));
    other.unlock();

    QCOMPARE(MakeDailyBackup(source_.path, today, 14).outcome, DailyBackupResult::Outcome::Made);
    const QDateTime written = QFileInfo(DailyBackupPath(source_.path, today)).lastModified();
    QVERIFY(AddTicket(2, QStringLiteral("ONLINE"), BookingFixture::Gold, today, 4,
                      QStringLiteral("E3"), 125));
    // The next log-in of the day leaves the day's backup as it is.
    QCOMPARE(MakeDailyBackup(source_.path, today, 14).outcome,
             DailyBackupResult::Outcome::AlreadyMade);
    // The file's modification time is unchanged, so it was not written again.
    QCOMPARE(QFileInfo(DailyBackupPath(source_.path, today)).lastModified(), written);
    QFile::remove(DailyBackupPath(source_.path, today));
}

void TestSqliteBackup::dailyBackupFailure()
{
    // Where the folder should be, a file stands.
    const QString folder = BackupFolderFor(source_.path);
    QDir(folder).removeRecursively();
    // A file where the folder belongs makes the backup fail.
    QFile(folder).open(QIODevice::WriteOnly);
    const DailyBackupResult made = MakeDailyBackup(source_.path, QDate::currentDate(), 14);
    // Removed before the checks so that a failing QCOMPARE cannot leave it behind.
    QFile::remove(folder);
    QCOMPARE(made.outcome, DailyBackupResult::Outcome::Failed);
    QVERIFY2(made.error.contains(folder), qPrintable(made.error));

    // Kept for ADMIN until a later one succeeds.
    QCOMPARE(DailyBackupFailure(), QString());
    RecordDailyBackupFailure(QDate(2025, 1, 31), made.error);
    // The stored failure is prefixed with its date as dd/MM/yyyy.
    QCOMPARE(DailyBackupFailure(), QStringLiteral("31/01/2025: ") + made.error);
    ClearDailyBackupFailure();
    QCOMPARE(DailyBackupFailure(), QString());

    // The number kept is a setting.
    QCOMPARE(DailyBackupsKept(), DefaultDailyBackupsKept);
    QVERIFY(WriteDailyBackupsKept(5, nullptr));
    QCOMPARE(DailyBackupsKept(), 5);
    // Puts the default back so that later tests see it.
    QVERIFY(WriteDailyBackupsKept(DefaultDailyBackupsKept, nullptr));
}

void TestSqliteBackup::twoBackupsOntoOneName()
{
    // The first copy is under way when a second one onto the same name starts,
    // and ends after it.
    const QString target = folder_.filePath(QStringLiteral("same-name.db"));
    QSemaphore copying;
    QSemaphore goOn;
    BackupResult first;
    // On its first step only, the first backup signals copying and then waits for goOn.
    // std::exchange sets told and returns its old value.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        bool told = false;
        first = BackupSqlite(source_.path, target, [&](qint64, qint64) {
            if (!std::exchange(told, true)) {
                copying.release();
                goOn.acquire();
            }
            return true;
        });
    }));
    thread->start();
    // Waits up to 30 s until the first copy is under way.
    QVERIFY(copying.tryAcquire(1, 30000));
    // Runs to the end while the first copy is paused.
    const BackupResult second = BackupSqlite(source_.path, target);
    goOn.release();
    QVERIFY(thread->wait(30000));

    QVERIFY2(second.ok, qPrintable(second.error));
    QVERIFY2(first.ok, qPrintable(first.error));
    QCOMPARE(CheckBackupFile(target).outcome, BackupCheck::Usable);
    QCOMPARE(ticketsWithSeatsOf(DataSource::fromText(target)), ticketsWithSeats());
    // No file matching *.part* remains in the folder.
    QCOMPARE(QDir(folder_.path()).entryList({QStringLiteral("*.part*")}), QStringList());
    QFile::remove(target);
}

void TestSqliteBackup::failedRenameKeepsTheOldFile()
{
    const QString target = folder_.filePath(QStringLiteral("replaced.db"));
    QVERIFY(BackupSqlite(source_.path, target).ok);
    const QStringList old = ticketsWithSeatsOf(DataSource::fromText(target));
    QVERIFY(AddTicket(2, QStringLiteral("ONLINE"), BookingFixture::Gold, QDate::currentDate(), 4,
                      QStringLiteral("E3"), 125));

    // The hook returning false makes the backup's final rename fail.
    SetBackupRenameTestHook([] { return false; });
    const BackupResult failed = BackupSqlite(source_.path, target);
    // The hook is reset before any check that could leave the test early.
    SetBackupRenameTestHook({});
    QVERIFY(!failed.ok);
    QVERIFY2(failed.error.contains(target), qPrintable(failed.error));
    QCOMPARE(CheckBackupFile(target).outcome, BackupCheck::Usable);
    // After the failed rename, the target still holds the old copy.
    QCOMPARE(ticketsWithSeatsOf(DataSource::fromText(target)), old);
    QCOMPARE(QDir(folder_.path()).entryList({QStringLiteral("*.part*")}), QStringList());

    // Once the rename succeeds, the new copy replaces the old file.
    QVERIFY(BackupSqlite(source_.path, target).ok);
    QCOMPARE(ticketsWithSeatsOf(DataSource::fromText(target)), ticketsWithSeats());
    QFile::remove(target);
}

void TestSqliteBackup::twoCountersStartTheDailyBackup()
{
    const QDate today = QDate::currentDate();
    const QString folder = BackupFolderFor(source_.path);
    QVERIFY(QDir().mkpath(folder));
    QStringList earlier;
    for (int day = 3; day >= 1; --day) {
        earlier.append(DailyBackupPath(source_.path, today.addDays(-day)));
        QVERIFY(QFile(earlier.last()).open(QIODevice::WriteOnly));
    }
    // The helper takes the database path, the date and the number to keep, here 2. It prints
    // COPYING and waits for a line on stdin before going on.
    auto start = [&](QProcess& counter) {
        counter.start(QCoreApplication::applicationDirPath() + QStringLiteral("/daily_backup"),
                      {source_.path, today.toString(Qt::ISODate), QStringLiteral("2")});
    };
    auto linesOf = [](QProcess& counter) {
        return QString::fromUtf8(counter.readAllStandardOutput())
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };

    // The first counter's copy is under way...
    QProcess first;
    start(first);
    QVERIFY(first.waitForReadyRead(30000));
    QCOMPARE(first.readLine().trimmed(), QByteArray("COPYING"));
    // ...for longer than QLockFile's 30 s: its lock looks old.
    QFile lock(QDir(folder).filePath(QStringLiteral(".daily.lock")));
    QVERIFY(lock.open(QIODevice::ReadWrite));
    // Sixty seconds back makes the lock look older than the 30 s named in the comment above.
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                             QFileDevice::FileModificationTime));
    lock.close();

    // The second counter leaves it alone.
    QProcess second;
    start(second);
    // Should it copy after all, it reads its go line at once, and its output then differs from
    // ALREADY.
    second.write("go\n"); // should it copy after all, it does not wait
    QVERIFY(second.waitForFinished(30000));
    const QStringList secondSaid = linesOf(second);
    QCOMPARE(secondSaid, QStringList{QStringLiteral("ALREADY")});

    first.write("go\n");
    QVERIFY(first.waitForFinished(30000));
    const QStringList firstSaid = linesOf(first);
    const QString file = DailyBackupPath(source_.path, today);
    // Three earlier files plus today's, with two kept: the two oldest are removed, then today's is
    // reported.
    QCOMPARE(firstSaid, (QStringList{QStringLiteral("REMOVED ") + earlier.at(0),
                                     QStringLiteral("REMOVED ") + earlier.at(1),
                                     QStringLiteral("MADE ") + file}));
    QCOMPARE(CheckBackupFile(file).outcome, BackupCheck::Usable);
    QCOMPARE(ticketsWithSeatsOf(DataSource::fromText(file)), ticketsWithSeats());
    QCOMPARE(DailyBackups(source_.path), (QStringList{earlier.at(2), file}));
    QCOMPARE(QDir(folder).entryList({QStringLiteral("*.part*")}), QStringList());
    for (const QString& left : DailyBackups(source_.path))
        QFile::remove(left);
}

void TestSqliteBackup::dailyLockOfAnotherComputer_data()
{
    // The lock of a counter on another computer that shares the folder: Qt
    // can look neither at its process nor at its native lock.
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("made");
    QTest::newRow("its copy runs longer than 30 s") << 60 << false;
    // From these rows, a 60 s old lock is respected and an 11-minute old one is taken over.
    QTest::newRow("left by a computer that stopped") << 11 * 60 << true;
}

void TestSqliteBackup::dailyLockOfAnotherComputer()
{
    QFETCH(int, ageSeconds);
    QFETCH(bool, made);
    const QString folder = BackupFolderFor(source_.path);
    QVERIFY(QDir().mkpath(folder));
    QFile lock(QDir(folder).filePath(QStringLiteral(".daily.lock")));
    // The lock file is removed on every way out of the test.
    const auto removeLock = qScopeGuard([&lock] { lock.remove(); });
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // Written by hand rather than through QLockFile, so no process of this run holds it.
    lock.write("4242\ntiravo\nBOX-OFFICE-9\n0123456789abcdef0123456789abcdef\n"
               "fedcba98-7654-3210-fedc-ba9876543210\n");
    QVERIFY(lock.flush());
    // Backdates the lock by ageSeconds.
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                             QFileDevice::FileModificationTime));
    lock.close();

    const DailyBackupResult daily = MakeDailyBackup(source_.path, QDate::currentDate(), 14);
    QCOMPARE(daily.outcome,
             made ? DailyBackupResult::Outcome::Made : DailyBackupResult::Outcome::AlreadyMade);
    QCOMPARE(QFileInfo::exists(DailyBackupPath(source_.path, QDate::currentDate())), made);
    // The lock is gone only when the backup was made.
    QCOMPARE(lock.exists(), !made);
    QFile::remove(DailyBackupPath(source_.path, QDate::currentDate()));
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    TestBackupWhileSelling selling;
    TestSqliteBackup sqlite;
    // Both test objects run with the same arguments. OR-ing their results gives non-zero if either
    // had a failure.
    return QTest::qExec(&selling, argc, argv) | QTest::qExec(&sqlite, argc, argv);
}
#include "tst_backup.moc"
