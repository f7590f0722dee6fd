#include "TestDb.h"

#include "core/db/Sql.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace tiravo::test::TestDb {

namespace {

QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Runs statements on a connection of its own to the server's database `database`.
bool runOnServer(const QUrl& base, const QString& database, const QStringList& statements)
{
    const QString name = QStringLiteral("tiravo-test-admin");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(base.host());
        db.setPort(base.port(5432));
        db.setUserName(base.userName());
        db.setPassword(base.password());
        db.setDatabaseName(database);
        if (!db.open()) {
            qWarning("Cannot reach the PostgreSQL test server: %s",
                     qPrintable(db.lastError().text()));
            ok = false;
        }
        if (ok)
            QSqlQuery(db).exec(QStringLiteral("set client_min_messages to warning"));
        for (const QString& statement : statements) {
            if (!ok)
                break;
            QSqlQuery query(db);
            if (!query.exec(statement)) {
                qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
                ok = false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QString ownDatabaseName()
{
    QString name = QCoreApplication::applicationName().toLower();
    name.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    return QStringLiteral("t_") + name;
}

} // namespace

void addEngineRows()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

QString currentEngine()
{
    QFETCH_GLOBAL(QString, engine);
    return engine;
}

DataSource emptySource(const QString& engine)
{
    static int counter = 0;
    DataSource source;
    if (engine == QLatin1String("sqlite")) {
        source.engine = Engine::SQLite;
        source.path = tempDir().filePath(QStringLiteral("test-%1.db").arg(++counter));
        return source;
    }
    source.engine = Engine::PostgreSQL;
    const QString server = qEnvironmentVariable("TIRAVO_TEST_PG");
    if (server.isEmpty()) {
        QTest::qFail("TIRAVO_TEST_PG is not set: run the tests through ./test, which starts "
                     "the PostgreSQL test server",
                     __FILE__, __LINE__);
        return source;
    }
    const QUrl base(server);
    const QString own = ownDatabaseName();
    static bool created = false;
    if (!created) {
        runOnServer(base, base.path().mid(1), {QStringLiteral("drop database if exists ") + own});
        created = runOnServer(base, base.path().mid(1), {QStringLiteral("create database ") + own});
    }
    CloseDatabase();
    if (!runOnServer(base, own,
                     {QStringLiteral("drop schema if exists public cascade"),
                      QStringLiteral("create schema public")})) {
        QTest::qFail("Cannot prepare the PostgreSQL test database", __FILE__, __LINE__);
        return source;
    }
    QUrl url = base;
    url.setPath(QLatin1Char('/') + own);
    source.engine = Engine::PostgreSQL;
    source.url = url;
    return source;
}

bool openFresh(const QString& engine)
{
    const DataSource source = emptySource(engine);
    if (source.engine == Engine::PostgreSQL && !source.url.isValid())
        return false;
    const OpenResult result =
        OpenDatabase(source, NewDatabase::Allowed, [] { return AdminPassword; });
    if (!result.ok)
        qWarning("%s", qPrintable(result.error));
    return result.ok;
}

bool openFresh()
{
    return openFresh(currentEngine());
}

QSqlDatabase otherCounter(const QString& name, int waitMs)
{
    QSqlDatabase db = QSqlDatabase::cloneDatabase(DbConnection(), name);
    const bool pg = db.driverName() == QLatin1String("QPSQL");
    if (!pg)
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(waitMs));
    if (!db.open()) {
        qWarning("Cannot open a second connection: %s", qPrintable(db.lastError().text()));
        return db;
    }
    if (pg)
        QSqlQuery(db).exec(QStringLiteral("set lock_timeout = %1").arg(waitMs));
    return db;
}

QStringList rows(const QString& query)
{
    const Recordset rs = OpenRecordset(query);
    QStringList out;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        QStringList fields;
        for (int f = 0; f < rs.fieldCount(); ++f)
            fields.append(rs.rowValue(r, f).toString());
        out.append(fields.join(QLatin1Char('|')));
    }
    return out;
}

} // namespace tiravo::test::TestDb
