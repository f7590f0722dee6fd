#include "core/db/Database.h"
#include "core/db/Sql.h"
#include "support/ScriptedMessenger.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace tiravo;
using namespace tiravo::test;

class TestDataSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void registerNeedsTheFile();
    void selection_data();
    void selection();
    void describeHidesPassword();
    void cannotOpen_data();
    void cannotOpen();
    void newDatabaseWhereAllowed_data();
    void newDatabaseWhereAllowed();
    void missingFileIsNotCreated();
    void passwordInAddressRefused_data();
    void passwordInAddressRefused();

private:
    QTemporaryDir dir_;
    ScriptedMessenger messenger_;
};

void TestDataSource::registerNeedsTheFile()
{
    QVERIFY(!RegisterDataSource(DataSourceName, dir_.filePath(QStringLiteral("missing.db"))));
    QFile file(dir_.filePath(QStringLiteral("present.db")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(RegisterDataSource(DataSourceName, file.fileName()));
    CloseDatabase();
}

void TestDataSource::selection_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("env");
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("describes");

    QTest::newRow("default file") << QStringList{"tiravo"} << "" << int(Engine::SQLite)
                                  << "tiravo.db";
    QTest::newRow("environment names a server")
        << QStringList{"tiravo"} << "postgresql://box/tiravo" << int(Engine::PostgreSQL)
        << "postgresql://box/tiravo";
    QTest::newRow("option beats environment")
        << QStringList{"tiravo", "--database", "postgres://db:5433/x"} << "/tmp/other.db"
        << int(Engine::PostgreSQL) << "postgres://db:5433/x";
    QTest::newRow("option with equals sign") << QStringList{"tiravo", "--database=/tmp/counter.db"}
                                             << "" << int(Engine::SQLite) << "/tmp/counter.db";
}

void TestDataSource::selection()
{
    QFETCH(QStringList, args);
    QFETCH(QString, env);
    QFETCH(int, engine);
    QFETCH(QString, describes);
    qputenv("TIRAVO_DATABASE", env.toUtf8());
    const DataSource source = SelectDataSource(args);
    qunsetenv("TIRAVO_DATABASE");
    QCOMPARE(int(source.engine), engine);
    QVERIFY2(source.describe().endsWith(describes), qPrintable(source.describe()));
}

void TestDataSource::describeHidesPassword()
{
    const DataSource source =
        DataSource::fromText(QStringLiteral("postgresql://clerk:hunter2@db.local/tiravo"));
    QVERIFY(!source.describe().contains(QStringLiteral("hunter2")));
    QVERIFY(source.describe().contains(QStringLiteral("db.local")));
}

void TestDataSource::cannotOpen_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("folder that does not exist") << "/nonexistent/folder/tiravo.db";
    QTest::newRow("file that is no database") << "NOTADB";
    QTest::newRow("server that does not answer") << "postgresql://tiravo@127.0.0.1:1/tiravo";
}

void TestDataSource::cannotOpen()
{
    QFETCH(QString, where);
    if (where == QLatin1String("NOTADB")) {
        where = dir_.filePath(QStringLiteral("garbage.db"));
        QFile file(where);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    const DataSource source = DataSource::fromText(where);
    bool asked = false;
    const OpenResult result = OpenDatabase(source, NewDatabase::Allowed, [&] {
        asked = true;
        return std::optional<QString>(QStringLiteral("X"));
    });
    QVERIFY(!result.ok);
    QVERIFY(!result.cancelled);
    QVERIFY(!asked);
    QVERIFY2(result.error.contains(source.describe()), qPrintable(result.error));
    QVERIFY2(result.error.size() > source.describe().size() + 30, qPrintable(result.error));
}

void TestDataSource::newDatabaseWhereAllowed_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("env");
    QTest::addColumn<bool>("allowed");

    const QString other = dir_.filePath(QStringLiteral("typo.db"));
    QTest::newRow("default file") << QStringList{"tiravo"} << "" << true;
    QTest::newRow("default file named") << QStringList{"tiravo"} << DefaultDatabasePath() << true;
    QTest::newRow("file named by option")
        << QStringList{"tiravo", "--database", other} << "" << false;
    QTest::newRow("file named by environment") << QStringList{"tiravo"} << other << false;
    QTest::newRow("asked for") << QStringList{"tiravo", "--database=" + other, "--create"} << ""
                               << true;
    QTest::newRow("asked for, environment") << QStringList{"tiravo", "--create"} << other << true;
}

void TestDataSource::newDatabaseWhereAllowed()
{
    QFETCH(QStringList, args);
    QFETCH(QString, env);
    QFETCH(bool, allowed);
    qputenv("TIRAVO_DATABASE", env.toUtf8());
    const DataSource source = SelectDataSource(args);
    qunsetenv("TIRAVO_DATABASE");
    QCOMPARE(NewDatabaseFor(source, args) == NewDatabase::Allowed, allowed);
}

void TestDataSource::missingFileIsNotCreated()
{
    const DataSource source = DataSource::fromText(dir_.filePath(QStringLiteral("typo.db")));
    bool asked = false;
    const OpenResult refused = OpenDatabase(source, NewDatabase::Refused, [&] {
        asked = true;
        return std::optional<QString>(QStringLiteral("X"));
    });
    QVERIFY(!refused.ok);
    QVERIFY(!refused.cancelled);
    QCOMPARE(
        refused.error,
        QStringLiteral("Cannot open the database %1: it does not exist").arg(source.describe()));
    QVERIFY(!asked);
    QVERIFY(!QFileInfo::exists(source.path));
    QVERIFY(!DbConnection().isOpen());

    // Asked for, it is made.
    const OpenResult made = OpenDatabase(source, NewDatabase::Allowed, [&] {
        asked = true;
        return std::optional<QString>(QStringLiteral("X"));
    });
    QVERIFY2(made.ok, qPrintable(made.error));
    QVERIFY(made.created);
    QVERIFY(asked);
    CloseDatabase();
}

void TestDataSource::passwordInAddressRefused_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("in the user part") << "postgresql://clerk:hunter2@127.0.0.1:1/tiravo";
    QTest::newRow("as an option") << "postgres://clerk@127.0.0.1:1/tiravo?password=hunter2";
    QTest::newRow("as an option, upper case") << "postgresql://127.0.0.1:1/tiravo?PASSWORD=hunter2";
}

void TestDataSource::passwordInAddressRefused()
{
    QFETCH(QString, address);
    const OpenResult result = OpenDatabase(DataSource::fromText(address), NewDatabase::Allowed, [] {
        return std::optional<QString>(QStringLiteral("X"));
    });
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(QLatin1String("~/.pgpass")), qPrintable(result.error));
    QVERIFY2(result.error.contains(QLatin1String("127.0.0.1")), qPrintable(result.error));
    QVERIFY2(!result.error.contains(QLatin1String("hunter2")), qPrintable(result.error));
}

QTEST_GUILESS_MAIN(TestDataSource)
#include "tst_datasource.moc"
