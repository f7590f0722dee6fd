/*
 * Opens a database for each test, once per engine. SQLite creates one full database per process
 * and copies its files for every test. PostgreSQL drops and recreates the public schema of a
 * per-program database, creates everything once, and snapshots every table's rows. Later opens
 * truncate and refill those tables while catalogue() still matches the snapshot. catalogue()
 * describes a layout as sorted text lines, so two databases can be compared. The remaining helpers
 * log in on the server, check stored passwords, open a second connection, and dump query rows as
 * text.
 */
#include "TestDb.h"

#include "core/db/Dialect.h"
#include "core/db/ServerFunctions.h"
#include "core/db/Sql.h"
#include "core/passwords/Password.h"
#include "core/sessions/Sessions.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace tiravo::test::TestDb {

namespace {

// Function-local static: one directory per process, holding every SQLite file made by emptySource.
QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Runs statements on a connection of its own to the server's database `database`.
bool runOnServer(const QUrl& base, const QString& database, const QStringList& statements)
{
    // The inner block ends db's life before removeDatabase; Qt warns when removing a connection
    // that is still in use.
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
        // Raises the threshold so server notices, such as those from "drop ... if exists", are not
        // reported.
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

// Lowercases the application name and turns every other character into _, so "tst_Sale-2" becomes
// "t_tst_sale_2".
QString ownDatabaseName()
{
    QString name = QCoreApplication::applicationName().toLower();
    name.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    return QStringLiteral("t_") + name;
}

// Hashing at the production cost takes about 60 ms, and the tests hash
// thousands of passwords: libsodium's lowest Argon2id cost instead (one pass
// over 8 KiB).
void lowPasswordCost()
{
    SetPasswordCostForTests(PasswordCost{1, 8192});
}
// Runs lowPasswordCost when the QCoreApplication is constructed, before any test.
Q_COREAPP_STARTUP_FUNCTION(lowPasswordCost)

// Opens a database that has its tables; one without gives up at the password.
OpenResult openExisting(const DataSource& source)
{
    // Offers no admin password, so a database that would need creating is not made.
    return OpenDatabase(source, NewDatabase::Refused, [] { return std::optional<QString>(); });
}

OpenResult create(const DataSource& source)
{
    return OpenDatabase(source, NewDatabase::Allowed, [] { return AdminPassword; });
}

// Where the last successful open went; freshSource returns it.
DataSource lastFresh;

// SQLite: the database made once, copied for every test.
bool openSqliteCopy()
{
    // Set after the first successful creation only; while it stays empty, the next call tries the
    // full creation again.
    static QString made;
    if (made.isEmpty()) {
        const DataSource source = emptySource(QStringLiteral("sqlite"));
        const OpenResult result = create(source);
        CloseDatabase();
        if (!result.ok) {
            qWarning("%s", qPrintable(result.error));
            return false;
        }
        made = source.path;
    }
    lastFresh = emptySource(QStringLiteral("sqlite"));
    // Copies the main file and, when present, its -wal file, since committed pages may still sit
    // in the write-ahead log. Each copy goes to a new numbered file.
    for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
        if (QFile::exists(made + suffix) && !QFile::copy(made + suffix, lastFresh.path + suffix))
            return false;
    }
    const OpenResult result = openExisting(lastFresh);
    if (!result.ok)
        qWarning("%s", qPrintable(result.error));
    return result.ok;
}

// PostgreSQL: what the full creation left, to put back into emptied tables.
struct TableRows
{
    QString table;
    QStringList columns;
    QList<QVariantList> rows;
};
struct Pristine
{
    DataSource source;
    QStringList catalogue;
    QList<TableRows> tables;
};
// Empty until the first PostgreSQL creation has been snapshotted; it then lives for the process.
std::optional<Pristine> pristine;

QStringList tableNames()
{
    QStringList names;
    const Recordset rs = OpenRecordset(
        QStringLiteral("select tablename from pg_catalog.pg_tables where schemaname = "
                       "current_schema() order by 1"));
    for (int r = 0; r < rs.RecordCount(); ++r)
        names.append(rs.rowValue(r, 0).toString());
    return names;
}

// Records the catalogue and every table's rows; gives nullopt when any table cannot be read.
std::optional<Pristine> readPristine()
{
    Pristine p;
    p.catalogue = catalogue();
    for (const QString& table : tableNames()) {
        const Recordset rs = OpenRecordset(QStringLiteral("select * from \"%1\"").arg(table));
        if (!rs.ok())
            return std::nullopt;
        TableRows rows{table, {}, {}};
        for (int f = 0; f < rs.fieldCount(); ++f)
            rows.columns.append(QLatin1Char('"') + rs.fieldName(f) + QLatin1Char('"'));
        for (int r = 0; r < rs.RecordCount(); ++r) {
            QVariantList values;
            for (int f = 0; f < rs.fieldCount(); ++f)
                values.append(rs.rowValue(r, f));
            rows.rows.append(values);
        }
        p.tables.append(rows);
    }
    return p;
}

// Empties the tables of the program's database and puts the pristine rows
// back; false when there is none yet, or the layout changed.
bool reusePostgres()
{
    if (!pristine)
        return false;
    const OpenResult opened = openExisting(pristine->source);
    // A test that altered the layout forces openPostgres to create the database again.
    if (!opened.ok || catalogue() != pristine->catalogue)
        return false;
    Transaction t;
    QStringList tables;
    for (const TableRows& rows : std::as_const(pristine->tables))
        tables.append(QLatin1Char('"') + rows.table + QLatin1Char('"'));
    // All tables are truncated in one statement, so foreign keys among them do not block the
    // emptying.
    if (!t.ok() || !ExecuteSql(QStringLiteral("truncate table ") + tables.join(QLatin1Char(','))))
        return false;
    for (const TableRows& rows : std::as_const(pristine->tables)) {
        // One ? per column: a 3-column table gets "values (?,?,?)".
        const QString insert =
            QStringLiteral("insert into \"%1\" (%2) values (%3)")
                .arg(rows.table, rows.columns.join(QLatin1Char(',')),
                     QStringList(rows.columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        for (const QVariantList& values : rows.rows) {
            if (!ExecuteSql(insert, values))
                return false;
        }
    }
    if (!t.commit())
        return false;
    // Set only after the commit, so a failed refill leaves lastFresh as it was.
    lastFresh = pristine->source;
    return true;
}

bool openPostgres()
{
    if (reusePostgres())
        return true;
    // Recreates the schema. When TIRAVO_TEST_PG is missing, the source has no URL and this gives
    // up.
    lastFresh = emptySource(QStringLiteral("postgresql"));
    if (!lastFresh.url.isValid())
        return false;
    const OpenResult result = create(lastFresh);
    if (!result.ok) {
        qWarning("%s", qPrintable(result.error));
        return false;
    }
    pristine = readPristine();
    if (pristine)
        pristine->source = lastFresh;
    // False when the snapshot could not be read, even though the database was created.
    return pristine.has_value();
}

// The rows of a query, each as one line of its fields.
QStringList lines(const QString& query, const QVariantList& values = {})
{
    QStringList out;
    const Recordset rs = OpenRecordset(query, values);
    if (!rs.ok())
        out.append(QStringLiteral("failed: ") + query + QStringLiteral(": ") + rs.error().reason);
    for (int r = 0; r < rs.RecordCount(); ++r) {
        QStringList fields;
        for (int f = 0; f < rs.fieldCount(); ++f)
            fields.append(rs.rowValue(r, f).toString());
        out.append(fields.join(QLatin1Char(' ')).simplified());
    }
    return out;
}

QStringList postgresCatalogue()
{
    // Objects of the current schema, described by the server's own texts.
    const QString ours = QStringLiteral("(select oid from pg_catalog.pg_namespace where nspname = "
                                        "current_schema())");
    QStringList out;
    out += lines(QStringLiteral("select 'schema', pg_get_userbyid(nspowner), nspacl from "
                                "pg_namespace where oid = %1")
                     .arg(ours));
    out += lines(QStringLiteral("select c.relname, 'kind', c.relkind, pg_get_userbyid(c.relowner), "
                                "c.relacl from pg_class c where c.relnamespace = %1")
                     .arg(ours));
    // Columns by their place among the living ones.
    out += lines(QStringLiteral(
                     "select c.relname, 'column', row_number() over (partition by c.oid order by "
                     "a.attnum), a.attname, format_type(a.atttypid, a.atttypmod), case when "
                     "a.attnotnull then 'not null' end, pg_get_expr(d.adbin, d.adrelid), a.attacl "
                     "from pg_attribute a join pg_class c on c.oid = a.attrelid left join "
                     "pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum where "
                     "c.relnamespace = %1 and c.relkind in ('r', 'v', 'p') and a.attnum > 0 and "
                     "not a.attisdropped")
                     .arg(ours));
    out += lines(QStringLiteral("select c.relname, 'index', pg_get_indexdef(i.indexrelid) from "
                                "pg_index i join pg_class c on c.oid = i.indrelid where "
                                "c.relnamespace = %1")
                     .arg(ours));
    out += lines(QStringLiteral("select conrelid::regclass, 'constraint', conname, "
                                "pg_get_constraintdef(oid) from pg_constraint where "
                                "connamespace = %1")
                     .arg(ours));
    out += lines(QStringLiteral("select tgrelid::regclass, 'trigger', pg_get_triggerdef(oid), "
                                "tgenabled from pg_trigger where not tgisinternal and tgrelid in "
                                "(select oid from pg_class where relnamespace = %1)")
                     .arg(ours));
    // Each function gives one line whose md5 changes with any change to its definition.
    out +=
        lines(QStringLiteral("select 'function', oid::regprocedure, md5(pg_get_functiondef(oid)), "
                             "proacl from pg_proc where pronamespace = %1")
                  .arg(ours));
    return out;
}

// The CHECK clauses of a CREATE TABLE text, each with its parentheses.
QStringList checksOf(const QString& sql)
{
    QStringList checks;
    static const QRegularExpression check(QStringLiteral("\\bcheck\\s*\\("),
                                          QRegularExpression::CaseInsensitiveOption);
    for (auto it = check.globalMatch(sql); it.hasNext();) {
        const auto match = it.next();
        qsizetype end = match.capturedEnd() - 1;
        for (int depth = 0; end < sql.size(); ++end) {
            depth += sql.at(end) == QLatin1Char('(') ? 1 : sql.at(end) == QLatin1Char(')') ? -1 : 0;
            if (depth == 0)
                break;
        }
        checks.append(sql.mid(match.capturedStart(), end + 1 - match.capturedStart()).simplified());
    }
    return checks;
}

// For each user table, lists its columns, foreign keys, CHECK clauses from its CREATE text and its
// indexes, each prefixed with the table name. Triggers and views are added at the end.
QStringList sqliteCatalogue()
{
    QStringList out;
    const Recordset tables = OpenRecordset(
        QStringLiteral("select name, sql from sqlite_master where type = 'table' and name not "
                       "like 'sqlite_%'"));
    for (int t = 0; t < tables.RecordCount(); ++t) {
        const QString table = tables.rowValue(t, 0).toString();
        const QString prefix = table + QLatin1Char(' ');
        for (const QString& line :
             lines(QStringLiteral("select 'column', cid + 1, name, type, case when \"notnull\" "
                                  "then 'not null' end, dflt_value, case when pk > 0 then "
                                  "'primary key ' || pk end from pragma_table_info('?')"),
                   {table}))
            out.append(prefix + line);
        for (const QString& line :
             lines(QStringLiteral("select 'foreign key', id, seq, \"from\", \"table\", \"to\", "
                                  "on_update, on_delete, \"match\" from "
                                  "pragma_foreign_key_list('?')"),
                   {table}))
            out.append(prefix + line);
        for (const QString& line : checksOf(tables.rowValue(t, 1).toString()))
            out.append(prefix + line);
        const Recordset indexes = OpenRecordset(
            QStringLiteral("select l.name, l.\"unique\", l.origin, m.sql from "
                           "pragma_index_list('?') l left join sqlite_master m on m.type = "
                           "'index' and m.name = l.name"),
            {table});
        for (int i = 0; i < indexes.RecordCount(); ++i) {
            const QString index = indexes.rowValue(i, 0).toString();
            QStringList columns = lines(
                QStringLiteral("select name from pragma_index_info('?') order by seqno"), {index});
            // An index that a constraint made is named by its place among them.
            out.append(prefix + QStringLiteral("index %1 unique=%2 origin=%3 (%4) %5")
                                    .arg(index.startsWith(QLatin1String("sqlite_autoindex_"))
                                             ? QStringLiteral("(constraint)")
                                             : index,
                                         indexes.rowValue(i, 1).toString(),
                                         indexes.rowValue(i, 2).toString(),
                                         columns.join(QLatin1Char(',')),
                                         indexes.rowValue(i, 3).toString().simplified())
                                    .trimmed());
        }
    }
    out += lines(QStringLiteral("select type, name, tbl_name, sql from sqlite_master where type "
                                "in ('trigger', 'view')"));
    return out;
}

} // namespace

// Each test function then runs once per row.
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
    // Gives every call a new file name: test-1.db, test-2.db and so on.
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
        // Records the failure and returns a source with no URL.
        QTest::qFail("TIRAVO_TEST_PG is not set: run the tests through ./test, which starts "
                     "the PostgreSQL test server",
                     __FILE__, __LINE__);
        return source;
    }
    const QUrl base(server);
    const QString own = ownDatabaseName();
    // Once per process: drops and creates the program's own database through the database named in
    // the URL's path. A failed create leaves created false, so the next call tries again.
    static bool created = false;
    if (!created) {
        runOnServer(base, base.path().mid(1), {QStringLiteral("drop database if exists ") + own});
        created = runOnServer(base, base.path().mid(1), {QStringLiteral("create database ") + own});
    }
    // Closed so that the program's own connection holds nothing in the schema about to be dropped.
    CloseDatabase();
    if (!runOnServer(base, own,
                     {QStringLiteral("drop schema if exists public cascade"),
                      QStringLiteral("create schema public")})) {
        QTest::qFail("Cannot prepare the PostgreSQL test database", __FILE__, __LINE__);
        return source;
    }
    QUrl url = base;
    // Points the URL at the program's own database instead of the one it was given.
    url.setPath(QLatin1Char('/') + own);
    source.engine = Engine::PostgreSQL;
    source.url = url;
    return source;
}

bool openFresh(const QString& engine)
{
    CloseDatabase();
    return engine == QLatin1String("sqlite") ? openSqliteCopy() : openPostgres();
}

bool openFresh()
{
    return openFresh(currentEngine());
}

bool logInOnServer(const QString& user)
{
    // SQLite needs no login; it is always true.
    if (!SqlDialect().isPostgres())
        return true;
    const QVariant known =
        QueryValue(QStringLiteral("select count(*) from admin where \"user\"='?'"), {user});
    // Creates the user with the admin password only when the admin table has no row for it.
    if (known.toLongLong() == 0 && !AddUser(user, AdminPassword))
        return false;
    return LogIn(user, AdminPassword).check == LoginCheck::LoggedIn;
}

bool storedPasswordIs(const QString& stored, const QString& password)
{
    // A value with "$scram:" keeps hash settings before its last mark. The password is hashed with
    // them, turned into a verifier and compared with the whole stored text; other values go to
    // VerifyPassword.
    const qsizetype mark = stored.lastIndexOf(QLatin1String("$scram:"));
    if (mark < 0)
        return VerifyPassword(stored, password);
    return PasswordVerifier(HashWithSettings(stored.left(mark), password)) == stored;
}

DataSource freshSource()
{
    return lastFresh;
}

QStringList catalogue()
{
    QStringList out = SqlDialect().isPostgres() ? postgresCatalogue() : sqliteCatalogue();
    // Sorted, so neither the order of the queries nor the order of rows within them affects the
    // comparison.
    out.sort();
    return out;
}

QSqlDatabase otherCounter(const QString& name, int waitMs)
{
    // Clones DbConnection's settings under the new name. SQLite's busy time-out must be set as a
    // connect option before opening; PostgreSQL's lock_timeout, in milliseconds, is set
    // afterwards.
    QSqlDatabase db = QSqlDatabase::cloneDatabase(DbConnection(), name);
    const bool pg = db.driverName() == QLatin1String("QPSQL");
    if (!pg)
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(waitMs));
    if (!db.open()) {
        qWarning("Cannot open a second connection: %s", qPrintable(db.lastError().text()));
        // Returned even when it failed to open; the caller has to check isOpen.
        return db;
    }
    if (pg)
        QSqlQuery(db).exec(QStringLiteral("set lock_timeout = %1").arg(waitMs));
    return db;
}

// Unlike lines, the fields are not simplified, and a failed query adds no "failed" line.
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
