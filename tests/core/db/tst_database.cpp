#include "core/db/Dialect.h"
#include "core/db/Schema.h"
#include "core/db/Sql.h"
#include "core/sessions/Password.h"
#include "support/ScriptedMessenger.h"
#include "support/TestDb.h"

#include <QFileInfo>
#include <QSet>
#include <QTest>

using namespace tiravo;
using namespace tiravo::test;

class TestDatabase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void cleanup() { CloseDatabase(); }

    void firstStartCreatesEverything();
    void secondStartAsksNothing();
    void cancelledFirstStartCreatesNothing();
    void everyTableAndColumnAnswers();

private:
    ScriptedMessenger messenger_;
};

void TestDatabase::firstStartCreatesEverything()
{
    const DataSource source = TestDb::emptySource(TestDb::currentEngine());
    int asked = 0;
    const OpenResult result = OpenDatabase(source, [&] {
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
    const QString hash = admin.value(QStringLiteral("pwd")).toString();
    QVERIFY(hash.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(!hash.contains(QStringLiteral("S3CRET")));
    QVERIFY(VerifyPassword(hash, QStringLiteral("S3CRET")));
    QVERIFY(!VerifyPassword(hash, QStringLiteral("s3cret")));
    QVERIFY(messenger_.shown.isEmpty());
}

void TestDatabase::secondStartAsksNothing()
{
    const DataSource source = TestDb::emptySource(TestDb::currentEngine());
    QVERIFY(OpenDatabase(source, [] { return std::optional<QString>(QStringLiteral("A")); }).ok);
    QVERIFY(ExecuteSql(QStringLiteral("insert into hall (hallid,hallname) values (1,'KEPT')")));
    CloseDatabase();

    bool asked = false;
    const OpenResult again = OpenDatabase(source, [&] {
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
    const OpenResult result = OpenDatabase(source, [] { return std::optional<QString>(); });
    QVERIFY(!result.ok);
    QVERIFY(result.cancelled);
    if (source.engine == Engine::SQLite)
        QVERIFY(!QFileInfo::exists(source.path));

    // Nothing half-made: the next start asks again and creates the database.
    const OpenResult next =
        OpenDatabase(source, [] { return std::optional<QString>(QStringLiteral("B")); });
    QVERIFY2(next.ok, qPrintable(next.error));
    QVERIFY(next.created);
}

void TestDatabase::everyTableAndColumnAnswers()
{
    QVERIFY(TestDb::openFresh());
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
    for (int id = 1; id <= 2; ++id)
        QVERIFY(ExecuteSql(QStringLiteral("insert into class (classid,class,hallid,colorid,"
                                          "colorcode,charge,tax,surcharge) values (?,'C',1,?,'1',"
                                          "1,0,0)"),
                           {id, id}));
    QVERIFY(ExecuteSql(QStringLiteral("insert into moviedetail (sno,movid,showid,showname,"
                                      "timefrom) values (1,1,1,'MORNING','9:30')")));
    QVERIFY(ExecuteSql(QStringLiteral("insert into moviedetail (sno,movid,showid,showname,"
                                      "timefrom) values (2,1,5,'NIGHT','22:00')")));
    QCOMPARE(QueryValue(QStringLiteral("select sum(%1) from moviedetail")
                            .arg(SqlDialect().hourOf(QStringLiteral("timefrom"))))
                 .toInt(),
             31);
    QVERIFY(ExecuteSql(QStringLiteral("insert into seat (seatid,classid,hallid,row,seatno,"
                                      "position) values (1,1,1,'C',1,100)")));
    QCOMPARE(QueryValue(QStringLiteral("select max(%1) from seat where hallid=?")
                            .arg(SqlDialect().charCode(QStringLiteral("row"))),
                        {1})
                 .toInt(),
             int('C'));
    // A cell of a hall holds one seat.
    QVERIFY(!ExecuteSql(QStringLiteral("insert into seat (seatid,classid,hallid,row,seatno,"
                                       "position) values (2,2,1,'C',1,100)")));
    QVERIFY(!LastDbError().isEmpty());
    QVERIFY(messenger_.shown.isEmpty());
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
