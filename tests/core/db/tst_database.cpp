/*
 * Tests the database layer once for each engine row that TestDb::addEngineRows adds. It covers
 * first start, a second start, a cancelled start, start and upgrade races between two helper
 * processes, the column sets, date storage, the documented telephone tables, and upgrades from
 * every earlier layout version. Helpers in the anonymous namespace do three jobs: build an old
 * database (first release, then upgrade statements version by version), capture the catalogue of a
 * new one, and compare an upgraded catalogue against it with a fixed list of expected differences.
 * The helper processes wait until a "go" file exists, after printing a word the test reads first.
 */
#include "core/db/Dialect.h"
#include "core/db/Schema.h"
#include "core/db/Sql.h"
#include "support/FirstRelease.h"
#include "support/ReportFixture.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace tiravo;
using namespace tiravo::test;

namespace {

// The columns of a table, sorted.
QStringList columnsOf(const QString& table)
{
    // The "where 1=0" filter returns no rows but still gives the field list, so this works on
    // empty tables. Sorting makes the result independent of column order, so lists from a new and
    // an upgraded database can be compared directly.
    const Recordset rs = OpenRecordset(QStringLiteral("select * from %1 where 1=0").arg(table));
    QStringList names;
    for (int f = 0; f < rs.fieldCount(); ++f)
        names.append(rs.fieldName(f));
    names.sort();
    return names;
}

// Opens a database that must already exist: creation is refused, and any call of the password
// callback fails the test. The callback still has to return a value after qFail, so it returns an
// empty optional.
OpenResult openExisting(const DataSource& source)
{
    return OpenDatabase(source, NewDatabase::Refused, [] {
        QTest::qFail("a password was asked for", __FILE__, __LINE__);
        return std::optional<QString>();
    });
}

// The layout of a database that this release creates, in full.
QStringList freshCatalogue()
{
    // Builds a brand-new database on a fresh empty source and lists its catalogue. If the open
    // fails, the list is empty, which callers reject with QVERIFY(!fresh.isEmpty()). The database
    // is closed afterwards so the next open starts from no connection.
    const DataSource source = TestDb::emptySource(TestDb::currentEngine());
    const OpenResult opened = OpenDatabase(
        source, NewDatabase::Allowed, [] { return std::optional<QString>(TestDb::AdminPassword); });
    const QStringList catalogue = opened.ok ? TestDb::catalogue() : QStringList();
    CloseDatabase();
    return catalogue;
}

// A database of an earlier layout version as cinemas have it: made by the
// first release, then brought up version by version.
bool createOldDatabase(const DataSource& source, int version)
{
    // The first-release database is committed by CreateFirstReleaseDatabase itself; the upgrades
    // below run in one transaction. For version 3, UpgradeStatements(1) and UpgradeStatements(2)
    // run, and 3 is written as the stored version. For version 1, no statements run and
    // schemaversion keeps what the first release wrote.
    if (!CreateFirstReleaseDatabase(source))
        return false;
    Transaction t;
    for (int from = 1; from < version; ++from) {
        for (const QString& statement : UpgradeStatements(from, source.engine)) {
            // Any failing statement returns false before the commit, and the connection is left
            // for the test's cleanup to close.
            if (!ExecuteScript(statement))
                return false;
        }
    }
    // Deleting first leaves exactly one row holding the wanted version, whatever rows the upgrade
    // statements wrote.
    if (version > 1 &&
        !(ExecuteSql(QStringLiteral("delete from schemaversion")) &&
          ExecuteSql(QStringLiteral("insert into schemaversion (version) values (?)"), {version})))
        return false;
    const bool committed = t.commit().ok();
    CloseDatabase();
    return committed;
}

// Opens the database as it is, without creating or upgrading anything.
bool openAsItIs(const DataSource& source)
{
    // Bypasses OpenDatabase, so no creation, upgrade or version check happens. This is the view of
    // a layout as it is stored, used before and after a killed or refused upgrade.
    return ConfigureDataSource(DataSourceName, source) && DbConnection().open();
}

// An upgraded database has the layout of a new one, but for what the upgrade
// leaves as the first release made it: the master relations became keys
// later (the saves check them on every database), and the classes of a hall
// may share a colour slot there (the save of a class keeps them apart), so
// the first release's index stays. Each difference comes back as a text.
QStringList differencesFromFresh(const QStringList& fresh, const QStringList& upgraded)
{
    // An index of PostgreSQL is listed with its owner.
    const QString owner = ConnectedRole();
    // Lines that a new catalogue has but an upgraded one lacks. The text format follows
    // TestDb::catalogue for each engine: constraint and index definitions on PostgreSQL, and
    // foreign-key and index rows on SQLite.
    const QStringList leftOut =
        IsPostgres()
            ? QStringList{"class constraint class_classid_hallid_key UNIQUE (classid, hallid)",
                          "class constraint class_hallid_fkey FOREIGN KEY (hallid) REFERENCES "
                          "hall(hallid)",
                          "class index CREATE UNIQUE INDEX class_classid_hallid_key ON "
                          "public.class USING btree (classid, hallid)",
                          "class index CREATE UNIQUE INDEX class_slot ON public.class USING "
                          "btree (hallid, colorid)",
                          "class_classid_hallid_key kind i " + owner,
                          "class_slot kind i " + owner,
                          "movie constraint movie_did_fkey FOREIGN KEY (did) REFERENCES "
                          "distributor(did)",
                          "movie constraint movie_hallid_fkey FOREIGN KEY (hallid) REFERENCES "
                          "hall(hallid)",
                          "moviedetail constraint moviedetail_movid_fkey FOREIGN KEY (movid) "
                          "REFERENCES movie(movid)",
                          "seat constraint seat_classid_hallid_fkey FOREIGN KEY (classid, "
                          "hallid) REFERENCES class(classid, hallid)"}
            : QStringList{"class foreign key 0 0 hallid hall hallid NO ACTION NO ACTION NONE",
                          "class index (constraint) unique=1 origin=u (classid,hallid)",
                          "class index class_slot unique=1 origin=c (hallid,colorid) CREATE "
                          "UNIQUE INDEX class_slot on class (hallid, colorid)",
                          "movie foreign key 0 0 did distributor did NO ACTION NO ACTION NONE",
                          "movie foreign key 1 0 hallid hall hallid NO ACTION NO ACTION NONE",
                          "moviedetail foreign key 0 0 movid movie movid NO ACTION NO ACTION "
                          "NONE",
                          "seat foreign key 0 0 classid class classid NO ACTION NO ACTION NONE",
                          "seat foreign key 0 1 hallid class hallid NO ACTION NO ACTION NONE"};
    // Lines that an upgraded catalogue has beyond a new one: the first release's plain index on
    // class(hallid).
    const QStringList kept =
        IsPostgres()
            ? QStringList{"class index CREATE INDEX class_hall ON public.class USING btree "
                          "(hallid)",
                          "class_hall kind i " + owner}
            : QStringList{"class index class_hall unique=0 origin=c (hallid) CREATE INDEX "
                          "class_hall on class (hallid)"};
    // Four passes, each adding a prefixed text so a failure message shows exactly which line
    // differs and how.
    QStringList differences;
    for (const QString& line : fresh) {
        // A new-layout line absent after the upgrade is only acceptable when it is listed in
        // leftOut. For example, "class_slot kind i <owner>" is missing on PostgreSQL without being
        // reported.
        if (!upgraded.contains(line) && !leftOut.contains(line))
            differences.append(QStringLiteral("missing: ") + line);
    }
    for (const QString& line : upgraded) {
        if (!fresh.contains(line) && !kept.contains(line))
            differences.append(QStringLiteral("more: ") + line);
    }
    // What should differ does.
    for (const QString& line : leftOut) {
        // The expectations are checked too. A leftOut line that the upgrade did produce is
        // reported, and so is one that the new layout no longer has. A stale list therefore fails
        // instead of hiding real differences.
        if (upgraded.contains(line) || !fresh.contains(line))
            differences.append(QStringLiteral("not left out: ") + line);
    }
    for (const QString& line : kept) {
        if (!upgraded.contains(line))
            differences.append(QStringLiteral("not kept: ") + line);
    }
    return differences;
}

} // namespace

// QtTest runs each private slot as a test. Because initTestCase_data adds global rows, every test,
// including the _data ones, runs once per engine row. cleanup runs after each test and each data
// row, so a failed QVERIFY never leaves a connection open for the next one.
class TestDatabase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void cleanup() { CloseDatabase(); }

    void firstStartCreatesEverything();
    void secondStartAsksNothing();
    void cancelledFirstStartCreatesNothing();
    void twoCountersStartAtOnce();
    void everyTableAndColumnAnswers();
    void datesAreDates_data();
    void datesAreDates();
    void telephoneInterfaceIsTheSchema();
    void firstReleaseIsUpgraded();
    void failedUpgradeChangesNothing();
    void laterReleaseIsRefused();
    void upgradeGivesTheNewLayout_data();
    void upgradeGivesTheNewLayout();
    void twoCountersUpgradeAtOnce();
    void upgradeKilledAtAStep_data();
    void upgradeKilledAtAStep();
    void upgradeWaitsBrieflyForItsTables();

private:
    // Several tests end by requiring its shown list to be empty, so the paths they exercise must
    // leave nothing in that list.
    ScriptedMessenger messenger_;
};

void TestDatabase::firstStartCreatesEverything()
{
    const DataSource source = TestDb::emptySource(TestDb::currentEngine());
    int asked = 0;
    // The callback counts its calls. A new database must ask for the administrator password
    // exactly once.
    const OpenResult result = OpenDatabase(source, NewDatabase::Allowed, [&] {
        ++asked;
        return std::optional<QString>(QStringLiteral("S3CRET"));
    });
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(result.created);
    QCOMPARE(asked, 1);

    // The five colours, all different.
    const Recordset colors = OpenRecordset(QStringLiteral("select id,code from color order by id"));
    QCOMPARE(colors.RecordCount(), 5);
    QSet<int> codes;
    // The ids must run 1 to 5 in order. The codes go into a set, and a set size of 5 proves that
    // no two colours share a code.
    for (int row = 0; row < 5; ++row) {
        QCOMPARE(colors.rowValue(row, 0).toInt(), row + 1);
        codes.insert(colors.rowValue(row, 1).toInt());
    }
    QCOMPARE(codes.size(), 5);

    // The booking lock: one row, free.
    const Recordset lock = OpenRecordset(QStringLiteral("SELECT * FROM PERMISSION"));
    QCOMPARE(lock.RecordCount(), 1);
    QCOMPARE(lock.value(0).toInt(), 0);

    // ADMIN, logged out, with a hash and not the password.
    const Recordset admin =
        OpenRecordset(QStringLiteral("select userid,\"user\",pwd,status from admin"));
    QCOMPARE(admin.RecordCount(), 1);
    QCOMPARE(admin.value(QStringLiteral("user")).toString(), QStringLiteral("ADMIN"));
    QCOMPARE(admin.value(QStringLiteral("status")).toString(), QStringLiteral("OUT"));
    // The stored value must be an argon2id hash that neither contains the password nor matches it
    // with different letter case. That proves the hash is case-sensitive and not a plain copy.
    const QString hash = admin.value(QStringLiteral("pwd")).toString();
    QVERIFY(hash.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(!hash.contains(QStringLiteral("S3CRET")));
    QVERIFY(TestDb::storedPasswordIs(hash, QStringLiteral("S3CRET")));
    QVERIFY(!TestDb::storedPasswordIs(hash, QStringLiteral("s3cret")));
    QVERIFY(messenger_.shown.isEmpty());
}

void TestDatabase::secondStartAsksNothing()
{
    const DataSource source = TestDb::emptySource(TestDb::currentEngine());
    QVERIFY(OpenDatabase(source, NewDatabase::Allowed, [] {
                return std::optional<QString>(QStringLiteral("A"));
            }).ok);
    // A row written after creation, used below to prove that the second open reused the database
    // instead of making it again.
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'KEPT')")));
    CloseDatabase();

    bool asked = false;
    // Creation is refused here. The flag shows that an existing database does not call the
    // password callback at all.
    const OpenResult again = OpenDatabase(source, NewDatabase::Refused, [&] {
        asked = true;
        return std::optional<QString>();
    });
    QVERIFY2(again.ok, qPrintable(again.error));
    QVERIFY(!again.created);
    QVERIFY(!asked);
    QCOMPARE(QueryValue(QStringLiteral("select hallname from hall")).toString(),
             QStringLiteral("KEPT"));
}

void TestDatabase::cancelledFirstStartCreatesNothing()
{
    const DataSource source = TestDb::emptySource(TestDb::currentEngine());
    // An empty optional from the callback means the operator cancelled. The open must fail, and on
    // SQLite no file may be left behind.
    const OpenResult result =
        OpenDatabase(source, NewDatabase::Allowed, [] { return std::optional<QString>(); });
    QVERIFY(!result.ok);
    QVERIFY(result.cancelled);
    if (source.engine == Engine::SQLite)
        QVERIFY(!QFileInfo::exists(source.path));

    // Nothing half-made: the next start asks again and creates the database.
    const OpenResult next = OpenDatabase(
        source, NewDatabase::Allowed, [] { return std::optional<QString>(QStringLiteral("B")); });
    QVERIFY2(next.ok, qPrintable(next.error));
    QVERIFY(next.created);
}

void TestDatabase::twoCountersStartAtOnce()
{
    // Two counters find the same empty database and are released into its
    // creation together; a few rounds, since which one wins is up to chance.
    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/tiravo_counter_start");
    // Each round uses a new empty source and a new go file. Four rounds give both orders of
    // winning a chance to occur.
    for (int round = 0; round < 4; ++round) {
        const DataSource source = TestDb::emptySource(TestDb::currentEngine());
        const QString where = source.engine == Engine::SQLite ? source.path : source.url.toString();
        QTemporaryDir dir;
        const QString go = dir.filePath(QStringLiteral("go"));
        // Both processes receive the database location and the go file path. The location is the
        // file path on SQLite and the URL otherwise.
        QProcess counters[2];
        for (QProcess& counter : counters) {
            counter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            counter.start(program, {where, go});
        }
        // Each child must print "asking" before the go file exists. This means both have found the
        // database empty before either is released.
        for (QProcess& counter : counters) {
            QVERIFY2(counter.waitForReadyRead(30000), qPrintable(program));
            QCOMPARE(counter.readLine().trimmed(), QByteArray("asking"));
        }
        // The temporary QFile creates the file and closes it at the end of the statement, which
        // releases both children at once.
        QFile(go).open(QIODevice::WriteOnly);
        QStringList outcomes;
        for (QProcess& counter : counters) {
            QVERIFY(counter.waitForFinished(60000));
            const QString said = QString::fromUtf8(counter.readAllStandardOutput()).trimmed();
            QVERIFY2(counter.exitCode() == 0, qPrintable(said));
            outcomes << said;
        }
        // After sorting, the outcomes must be exactly one "created" and one "existing". Two
        // "created" would mean both built the database.
        outcomes.sort();
        QCOMPARE(outcomes, (QStringList{"created", "existing"}));

        // The tables and their rows exist once.
        const OpenResult opened =
            OpenDatabase(source, NewDatabase::Refused, [] { return std::nullopt; });
        QVERIFY2(opened.ok, qPrintable(opened.error));
        // Single rows in admin and permission and five in color show that the initial rows were
        // written once, not by both children.
        QCOMPARE(QueryValue(QStringLiteral("select count(*) from admin")).toLongLong(), 1);
        QCOMPARE(QueryValue(QStringLiteral("select count(*) from color")).toLongLong(), 5);
        QCOMPARE(QueryValue(QStringLiteral("select count(*) from permission")).toLongLong(), 1);
        CloseDatabase();
    }
}

void TestDatabase::everyTableAndColumnAnswers()
{
    QVERIFY(TestDb::openFresh());
    // Each table is read with all of its columns named. The reserved words "user" and "full" are
    // quoted, so a missing column or a quoting problem fails on the query named in the message.
    const QStringList queries = {
        "select userid,\"user\",pwd,status from admin",
        "select hallid,hallname from hall",
        "select classid,class,hallid,colorid,colorcode,charge,tax,surcharge from class",
        "select id,code from color",
        "select seatid,classid,hallid,row,seatno,position from seat",
        "select did,name,companyname,address,city,state,resno,offno,mobile,charge,email from "
        "distributor",
        "select movid,name,hallid,did,noofshows,dtfrom,dtto from movie",
        "select sno,movid,showid,showname,timefrom from moviedetail",
        "select ticketno,showdt,showid,hallid,showname,classid,movid,noofseats,amount,tax,"
        "surcharge,total,status,bookedby from bookinghdr",
        "select sno,ticketno,row,seatno from bookingdtl",
        "select ticketno,hallid,showdt,showname,classid,movid,status from telebookhdr",
        "select ticketno,row,seatno from telebookdtl",
        "select ticketid,name,address,phone,noofseats from callerinfo",
        "select \"full\" from PERMISSION",
    };
    for (const QString& query : queries)
        QVERIFY2(OpenRecordset(query).ok(), qPrintable(query));

    // The engine-specific expressions give the same answers.
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'A')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into distributor (did,name) values (1,'D')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into movie (movid,name,hallid,did,noofshows,dtfrom) "
                                      "values (1,'M',1,1,2,#?#)"),
                       {QDate(2026, 1, 1)}));
    // Two classes in hall 1 with colour slots 1 and 2. Different slots keep them clear of a unique
    // (hallid, colorid) index, and class 2 is used by the clashing seat below.
    for (int id = 1; id <= 2; ++id)
        QVERIFY(ExecuteSql(QStringLiteral("insert into class (classid,class,hallid,colorid,"
                                          "colorcode,charge,tax,surcharge) values (?,'C',1,?,'1',"
                                          "1,0,0)"),
                           {id, id}));
    QVERIFY(ExecuteSql(QStringLiteral("insert into moviedetail (sno,movid,showid,showname,"
                                      "timefrom) values (1,1,1,'MORNING','9:30')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into moviedetail (sno,movid,showid,showname,"
                                      "timefrom) values (2,1,5,'NIGHT','22:00')")));
    // hourOf must extract the hour on both engines. '9:30' gives 9 and '22:00' gives 22, so the
    // sum is 31.
    QCOMPARE(QueryValue(QStringLiteral("select sum(%1) from moviedetail")
                            .arg(SqlDialect().hourOf(QStringLiteral("timefrom"))))
                 .toInt(),
             31);
    QVERIFY(ExecuteSql(QStringLiteral("insert into seat (seatid,classid,hallid,row,seatno,"
                                      "position) values (1,1,1,'C',1,100)")));
    // charCode must give the character code of the row letter. Row 'C' gives int('C'), 67 in
    // ASCII.
    QCOMPARE(QueryValue(QStringLiteral("select max(%1) from seat where hallid=?")
                            .arg(SqlDialect().charCode(QStringLiteral("row"))),
                        {1})
                 .toInt(),
             int('C'));
    // A cell of a hall holds one seat.
    const DbStatus twice = ExecuteSql(QStringLiteral("insert into seat (seatid,classid,hallid,row,"
                                                     "seatno,position) values (2,2,1,'C',1,100)"));
    // Hall 1 and class 2 both exist, so the rejection comes from the clash with seat 1. The
    // failure must also carry a non-empty reason.
    QVERIFY(!twice);
    QVERIFY(!twice.error().reason.isEmpty());
    QVERIFY(messenger_.shown.isEmpty());
}

void TestDatabase::datesAreDates_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("storedOnSqlite");
    QTest::addColumn<bool>("storedOnPostgres");

    // Columns are the text given, and whether each engine is expected to store it. On SQLite only
    // the strict ISO form is accepted; PostgreSQL accepts the looser forms it can parse. An
    // impossible day or a non-date is refused by both engines.
    QTest::newRow("ISO date") << "2003-03-07" << true << true;
    QTest::newRow("day first") << "07/03/2003" << false << true; // read as DateStyle says
    QTest::newRow("no leading zeros") << "2003-3-7" << false << true;
    QTest::newRow("with a time") << "2003-03-07 18:45" << false << true;
    QTest::newRow("no such day") << "2003-02-30" << false << false;
    QTest::newRow("no date") << "soon" << false << false;
}

void TestDatabase::datesAreDates()
{
    QFETCH(QString, value);
    QFETCH(bool, storedOnSqlite);
    QFETCH(bool, storedOnPostgres);
    QVERIFY(TestDb::openFresh());
    // Picks the expectation for the engine of the current row.
    const bool stored = IsPostgres() ? storedOnPostgres : storedOnSqlite;
    // The runs' hall and distributor.
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'H')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into distributor (did,name) values (1,'D')")));
    // The text as another program would write it; our own statements bind dates.
    const QStringList statements{
        "insert into bookinghdr (ticketno,showdt,hallid,status) values (1,'?',1,'TELE')",
        "insert into telebookhdr (ticketno,showdt,hallid,status) values (1,'?',1,'RESERVE')",
        "insert into movie (movid,name,hallid,did,noofshows,dtfrom) values (1,'A',1,1,1,'?')",
        "insert into movie (movid,name,hallid,did,noofshows,dtfrom,dtto) values "
        "(2,'B',1,1,1,'2003-03-01','?')",
    };
    // Each of the four date columns, in three tables, must accept or refuse the text exactly as
    // the row says. Movie 2 gives dtfrom a fixed valid date so that only dtto varies.
    for (const QString& statement : statements)
        QVERIFY2(ExecuteSql(statement, {value}).ok() == stored, qPrintable(statement));
    // Only for the ISO row does the stored text also have to match a bound QDate. That shows the
    // text is stored as a real date, and exactly one bookinghdr row matches 2003-03-07.
    if (value == QLatin1String("2003-03-07")) {
        QCOMPARE(QueryValue(QStringLiteral("select count(*) from bookinghdr where showdt=#?#"),
                            {QDate(2003, 3, 7)})
                     .toLongLong(),
                 1);
    }
    // A date that is not given stays possible where the column allows it.
    QVERIFY(ExecuteSql(QStringLiteral("insert into telebookhdr (ticketno,hallid,status) values "
                                      "(2,1,'RESERVE')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into movie (movid,name,hallid,did,noofshows,"
                                      "dtfrom,dtto) values (3,'C',1,1,1,#?#,#?#)"),
                       {QDate(2003, 3, 1), QVariant()}));
}

void TestDatabase::telephoneInterfaceIsTheSchema()
{
    // The tables of docs/telephone-interface.md: a heading "### `table`", then
    // one table row per column, "| `column` | ...".
    QFile doc(QStringLiteral(TIRAVO_SOURCE_DIR "/docs/telephone-interface.md"));
    QVERIFY2(doc.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(doc.fileName()));
    QMap<QString, QStringList> documented;
    QString table;
    static const QRegularExpression heading(QStringLiteral("^### `(\\w+)`"));
    static const QRegularExpression column(QStringLiteral("^\\| `(\\w+)` \\|"));
    for (const QString& line : QString::fromUtf8(doc.readAll()).split(QLatin1Char('\n'))) {
        // Every heading resets the current table. A heading that is not "### `name`" captures
        // nothing, so column rows under it are ignored until the next table heading.
        if (line.startsWith(QLatin1String("#")))
            table = heading.match(line).captured(1);
        else if (const auto m = column.match(line); m.hasMatch() && !table.isEmpty())
            documented[table].append(m.captured(1));
    }
    // QMap keys come back sorted, so the documentation must describe exactly these five tables, no
    // more and no fewer.
    QCOMPARE(documented.keys(),
             (QStringList{"bookingdtl", "bookinghdr", "callerinfo", "telebookdtl", "telebookhdr"}));

    QVERIFY(TestDb::openFresh());
    for (auto it = documented.cbegin(); it != documented.cend(); ++it) {
        const Recordset rs = OpenRecordset(QStringLiteral("select * from %1").arg(it.key()));
        QVERIFY2(rs.ok(), qPrintable(rs.error().reason));
        QStringList actual;
        for (int f = 0; f < rs.fieldCount(); ++f)
            actual.append(rs.fieldName(f));
        // Both lists are sorted, so the document's column order does not matter, but every column
        // and no extra one must match.
        QStringList listed = it.value();
        actual.sort();
        listed.sort();
        QCOMPARE(listed, actual);
    }
}

void TestDatabase::firstReleaseIsUpgraded()
{
    QVERIFY(TestDb::openFresh());
    QMap<QString, QStringList> fresh;
    // The columns of a new database, recorded for comparison after the first-release database is
    // upgraded.
    for (const QString table : {"admin", "bookinghdr", "schemaversion"})
        fresh.insert(table, columnsOf(table));
    QCOMPARE(*StoredSchemaVersion(), CurrentSchemaVersion);
    CloseDatabase();

    const DataSource source = TestDb::emptySource(TestDb::currentEngine());
    // The first-release database reports stored version 1 before any upgrade.
    QVERIFY(CreateFirstReleaseDatabase(source));
    QCOMPARE(*StoredSchemaVersion(), 1);
    CloseDatabase();

    // Opening it through OpenDatabase performs the upgrade. The open must succeed without
    // reporting created, and afterwards the version is current.
    const OpenResult opened = openExisting(source);
    QVERIFY2(opened.ok, qPrintable(opened.error));
    QVERIFY(!opened.created);
    QCOMPARE(*StoredSchemaVersion(), CurrentSchemaVersion);
    for (auto it = fresh.cbegin(); it != fresh.cend(); ++it)
        QCOMPARE(columnsOf(it.key()), it.value());
    // The tickets of before stay as they were, without a sale time, paid in
    // cash.
    QCOMPARE(TestDb::rows(QStringLiteral("select ticketno,status,bookedby,soldat,cancelledat,"
                                         "payment from bookinghdr where ticketno in (2,5) order "
                                         "by 1")),
             (QStringList{"2|ONLINE|ANITA|||CASH", "5|CANCEL|RAVI|||CASH"}));
    // A way of payment is one of the three, in capitals.
    QVERIFY(!ExecuteSql(QStringLiteral("update bookinghdr set payment='card' where ticketno=2")));
    // The new columns take what the program writes, and on SQLite only that.
    QVERIFY(ExecuteSql(QStringLiteral("update bookinghdr set soldat=? where ticketno=2"),
                       {Dialect::timestampValue(QDateTime(FixtureFrom, QTime(14, 5, 9)))}));
    // A timestamp written with Dialect::timestampValue must read back equal through
    // Dialect::readTimestamp, to the second.
    QCOMPARE(Dialect::readTimestamp(
                 QueryValue(QStringLiteral("select soldat from bookinghdr where ticketno=2"))),
             QDateTime(FixtureFrom, QTime(14, 5, 9)));
    // A day-first text timestamp succeeds exactly when the engine is PostgreSQL. SQLite's new
    // columns refuse it.
    QCOMPARE(ExecuteSql(QStringLiteral("update bookinghdr set soldat='07/03/2003 14:05' where "
                                       "ticketno=2"))
                 .ok(),
             IsPostgres());
    CloseDatabase();

    // The next start finds the current layout and changes nothing.
    const OpenResult again = openExisting(source);
    QVERIFY2(again.ok, qPrintable(again.error));
    // One schemaversion row after the second open shows that it found the current version and
    // added no row.
    QCOMPARE(QueryValue(QStringLiteral("select count(*) from schemaversion")).toLongLong(), 1);
    QVERIFY(messenger_.shown.isEmpty());
}

void TestDatabase::failedUpgradeChangesNothing()
{
    // An index of the same name as one that the upgrade makes, after the
    // columns have been added: the upgrade fails late.
    const DataSource source = TestDb::emptySource(TestDb::currentEngine());
    QVERIFY(CreateFirstReleaseDatabase(source));
    // The index name collides with one that the upgrade creates. The upgrade therefore fails after
    // it has already added columns, which tests that those additions are undone too.
    QVERIFY(ExecuteSql(QStringLiteral("create index bookinghdr_cancelled on bookinghdr (status)")));
    const QStringList before = columnsOf(QStringLiteral("bookinghdr"));
    CloseDatabase();

    const OpenResult opened = openExisting(source);
    QVERIFY(!opened.ok);
    // The error must say both that the upgrade failed and that nothing was changed.
    QVERIFY2(opened.error.contains(QLatin1String("could not be upgraded")) &&
                 opened.error.contains(QLatin1String("nothing was changed")),
             qPrintable(opened.error));
    CloseDatabase();

    // Looked at as the first release would: the same columns, no version.
    QVERIFY(ConfigureDataSource(DataSourceName, source));
    QVERIFY(DbConnection().open());
    // Unchanged columns and version 1 show that the whole upgrade transaction was undone, not only
    // its last step.
    QCOMPARE(columnsOf(QStringLiteral("bookinghdr")), before);
    QCOMPARE(*StoredSchemaVersion(), 1);
}

void TestDatabase::laterReleaseIsRefused()
{
    const DataSource source = TestDb::emptySource(TestDb::currentEngine());
    QVERIFY(OpenDatabase(source, NewDatabase::Allowed, [] {
                return std::optional<QString>(QStringLiteral("A"));
            }).ok);
    // Pretends a later release wrote the database. If CurrentSchemaVersion were 3, the stored
    // value would become 4.
    QVERIFY(ExecuteSql(QStringLiteral("update schemaversion set version=?"),
                       {CurrentSchemaVersion + 1}));
    CloseDatabase();
    const OpenResult opened = openExisting(source);
    QVERIFY(!opened.ok);
    // The refusal must name the stored version; with the example above, the text must contain
    // "(version 4".
    QVERIFY2(
        opened.error.contains(
            QStringLiteral("layout of a later release (version %1").arg(CurrentSchemaVersion + 1)),
        qPrintable(opened.error));
}

void TestDatabase::upgradeGivesTheNewLayout_data()
{
    // Every earlier version that a cinema may still have.
    QTest::addColumn<int>("version");
    // One row for each version from 1 up to the one before current. If the current version is 1,
    // there are no rows.
    for (int version = 1; version < CurrentSchemaVersion; ++version)
        QTest::addRow("from version %d", version) << version;
}

void TestDatabase::upgradeGivesTheNewLayout()
{
    QFETCH(int, version);
    // Built first, because the new database also leaves the connection closed before the old one
    // is made.
    const QStringList fresh = freshCatalogue();
    QVERIFY(!fresh.isEmpty());

    const DataSource source = TestDb::emptySource(TestDb::currentEngine());
    QVERIFY(createOldDatabase(source, version));
    const OpenResult opened = openExisting(source);
    QVERIFY2(opened.ok, qPrintable(opened.error));
    QCOMPARE(*StoredSchemaVersion(), CurrentSchemaVersion);
    // Any difference beyond the expected lists fails, and every difference is listed one per line
    // in the message.
    const QStringList differences = differencesFromFresh(fresh, TestDb::catalogue());
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
}

void TestDatabase::twoCountersUpgradeAtOnce()
{
    // Both counters have found the old layout before either goes on; one
    // upgrades, the other waits for it and finds the work done.
    const QStringList fresh = freshCatalogue();
    QVERIFY(!fresh.isEmpty());
    const DataSource source = TestDb::emptySource(TestDb::currentEngine());
    // Version 1, so the children face the longest upgrade path.
    QVERIFY(createOldDatabase(source, 1));
    const QString where = source.engine == Engine::SQLite ? source.path : source.url.toString();
    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/tiravo_counter_start");
    QTemporaryDir dir;
    const QString go = dir.filePath(QStringLiteral("go"));
    QProcess counters[2];
    for (QProcess& counter : counters) {
        counter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        counter.start(program, {where, go});
    }
    // Each child must print "upgrading" before the go file exists, so both have seen the old
    // layout before either is released.
    for (QProcess& counter : counters) {
        QVERIFY2(counter.waitForReadyRead(30000), qPrintable(program));
        QCOMPARE(counter.readLine().trimmed(), QByteArray("upgrading"));
    }
    QFile(go).open(QIODevice::WriteOnly);
    for (QProcess& counter : counters) {
        QVERIFY(counter.waitForFinished(60000));
        const QString said = QString::fromUtf8(counter.readAllStandardOutput()).trimmed();
        QVERIFY2(counter.exitCode() == 0, qPrintable(said));
        // Both children must end with "existing" and exit code 0. The one that did not upgrade
        // must not fail, and neither may report a new database.
        QCOMPARE(said, QStringLiteral("existing"));
    }

    // Upgraded once, whole.
    const OpenResult opened = openExisting(source);
    QVERIFY2(opened.ok, qPrintable(opened.error));
    // Exactly one schemaversion row holding the current version shows that the upgrade was applied
    // once and completely.
    QCOMPARE(TestDb::rows(QStringLiteral("select version from schemaversion")),
             QStringList{QString::number(CurrentSchemaVersion)});
    const QStringList differences = differencesFromFresh(fresh, TestDb::catalogue());
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
}

void TestDatabase::upgradeKilledAtAStep_data()
{
    // The upgrade from the version before: every step of its transaction.
    QTest::addColumn<QString>("step");
    // "locked" and "versioned" are the points before the first and after the last statement,
    // passed to the helper process as its third argument.
    QTest::newRow("locked") << "locked";
    // Rows for the engine with the most statements; the other skips the rest.
    const int statements =
        int(qMax(UpgradeStatements(CurrentSchemaVersion - 1, Engine::SQLite).size(),
                 UpgradeStatements(CurrentSchemaVersion - 1, Engine::PostgreSQL).size()));
    for (int n = 1; n <= statements; ++n)
        QTest::addRow("step %d", n) << QStringLiteral("step %1").arg(n);
    QTest::newRow("versioned") << "versioned";
}

void TestDatabase::upgradeKilledAtAStep()
{
    // A counter that dies inside the upgrade leaves the earlier layout as it
    // was; the next start upgrades it whole.
    QFETCH(QString, step);
    // The engine is worked out from the current row's name. Only the string "postgresql" selects
    // PostgreSQL.
    const Engine engine = TestDb::currentEngine() == QLatin1String("postgresql")
                              ? Engine::PostgreSQL
                              : Engine::SQLite;
    // If SQLite had 3 upgrade statements and PostgreSQL 5, "step 4" and "step 5" would skip on
    // SQLite.
    if (step.startsWith(QLatin1String("step ")) &&
        step.mid(5).toInt() > UpgradeStatements(CurrentSchemaVersion - 1, engine).size())
        QSKIP("this engine's upgrade has fewer statements");
    const QStringList fresh = freshCatalogue();
    QVERIFY(!fresh.isEmpty());
    const DataSource source = TestDb::emptySource(TestDb::currentEngine());
    QVERIFY(createOldDatabase(source, CurrentSchemaVersion - 1));
    QVERIFY(openAsItIs(source));
    // The stored catalogue of the old layout, compared after the kill to prove that nothing of the
    // partial upgrade remains.
    const QStringList before = TestDb::catalogue();
    CloseDatabase();

    QTemporaryDir dir;
    const QString go = dir.filePath(QStringLiteral("go"));
    // The go file exists before the start, so the helper goes straight into the upgrade and stops
    // at the named step.
    QFile(go).open(QIODevice::WriteOnly); // nothing to wait for
    QProcess counter;
    counter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    counter.start(
        QCoreApplication::applicationDirPath() + QStringLiteral("/tiravo_counter_start"),
        {source.engine == Engine::SQLite ? source.path : source.url.toString(), go, step});
    QString said;
    // Output may arrive in pieces, so it is collected until "PAUSED" appears, or until 30 seconds
    // pass with no data.
    while (counter.waitForReadyRead(30000)) {
        said += QString::fromUtf8(counter.readAll());
        if (said.contains(QLatin1String("PAUSED")))
            break;
    }
    // The helper must have reached the requested point inside the upgrade before it is killed.
    QCOMPARE(said.trimmed(), QStringLiteral("upgrading\nPAUSED ") + step);
    // An abrupt kill, so the helper gets no chance to commit or roll back itself.
    counter.kill();
    QVERIFY(counter.waitForFinished(10000));

    QVERIFY(openAsItIs(source));
    // The previous version and an identical catalogue show that the interrupted transaction left
    // no trace.
    QCOMPARE(*StoredSchemaVersion(), CurrentSchemaVersion - 1);
    QCOMPARE(TestDb::catalogue(), before);
    CloseDatabase();
    // The next normal start must then upgrade to a layout that differs from a new one only as
    // expected.
    const OpenResult opened = openExisting(source);
    QVERIFY2(opened.ok, qPrintable(opened.error));
    QCOMPARE(*StoredSchemaVersion(), CurrentSchemaVersion);
    const QStringList differences = differencesFromFresh(fresh, TestDb::catalogue());
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
}

void TestDatabase::upgradeWaitsBrieflyForItsTables()
{
    // A counter of the earlier release sells at this moment: its transaction
    // holds the tickets' table. The upgrade gives up soon, and says what to do.
    const DataSource source = TestDb::emptySource(TestDb::currentEngine());
    QVERIFY(createOldDatabase(source, CurrentSchemaVersion - 1));
    QVERIFY(openAsItIs(source));
    {
        // A second connection under its own name plays the other counter. The block keeps the
        // QSqlDatabase object's lifetime short so that removeDatabase below finds the connection
        // unused.
        QSqlDatabase holder = TestDb::otherCounter(QStringLiteral("HOLDER"), 100);
        QVERIFY(holder.isOpen());
        QSqlQuery q(holder);
        if (IsPostgres()) {
            // In the middle of a sale: the lock row taken, a ticket written.
            QVERIFY(q.exec(QStringLiteral("begin")));
            QVERIFY(q.exec(QStringLiteral("update permission set \"full\"=1 where \"full\"=0")));
            QVERIFY(q.exec(QStringLiteral("insert into bookinghdr (ticketno,showdt,hallid,status) "
                                          "values (99999,'2003-03-07',1,'ONLINE')")));
        } else {
            // As the earlier release left its file: in WAL mode.
            QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
            // WAL mode and "begin immediate" take SQLite's write lock and keep it until the
            // rollback below.
            QVERIFY(q.exec(QStringLiteral("begin immediate")));
            QVERIFY(q.exec(QStringLiteral("update permission set \"full\"=1")));
        }
        // The main connection opened by openAsItIs is closed, so that openExisting can start its
        // own.
        CloseDatabase();

        QElapsedTimer took;
        took.start();
        const OpenResult opened = openExisting(source);
        QVERIFY(!opened.ok);
        QVERIFY2(opened.error.endsWith(QLatin1String(
                     "nothing was changed. Close the counters and the telephone program, then "
                     "start again")),
                 qPrintable(opened.error));
        // The upgrade must give up within three times its lock wait, instead of waiting for the
        // holder.
        QVERIFY2(took.elapsed() < 3 * UpgradeLockWaitMs,
                 qPrintable(QString::number(took.elapsed())));
        // Read through the holder's connection: the stored version is still the previous one, so
        // the refused upgrade wrote nothing.
        QVERIFY(q.exec(QStringLiteral("select max(version) from schemaversion")) && q.next());
        QCOMPARE(q.value(0).toInt(), CurrentSchemaVersion - 1);
        QVERIFY(q.exec(QStringLiteral("rollback")));
        // The query is released before the connection is closed, so nothing still uses the
        // connection when it is removed.
        q = QSqlQuery();
        holder.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("HOLDER"));

    // Once the other counter has ended, the next start upgrades.
    const OpenResult opened = openExisting(source);
    QVERIFY2(opened.ok, qPrintable(opened.error));
    QCOMPARE(*StoredSchemaVersion(), CurrentSchemaVersion);
}

// Creates a QCoreApplication without a GUI, which applicationDirPath needs in order to find the
// helper program. The moc include is needed because the Q_OBJECT class is declared in this source
// file.
QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
