#include "core/db/Database.h"

#include "core/db/ConnectionKeeper.h"
#include "core/db/Dialect.h"
#include "core/db/Schema.h"
#include "core/db/Sql.h"
#include "core/passwords/Password.h"
#include "core/program/Locations.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrlQuery>
#include <algorithm>

namespace tiravo {

namespace {
// This file's texts, translated under the context Database.
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(Database)
};
} // namespace

namespace {

const QString DatabaseFileName = QStringLiteral("tiravo.db");

QString errorText(const QSqlError& error)
{
    QString text = error.databaseText().simplified();
    if (text.isEmpty())
        text = error.driverText().simplified();
    return text.isEmpty() ? Tr::tr("unknown error") : text;
}

bool isPostgresUrl(const QString& text)
{
    return text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// Switching to WAL, or finding it on, needs a lock that SQLite may refuse at
// once, without its busy time-out, while another counter that starts at the
// same moment switches or creates the tables: try again for as long as the
// busy time-out would have waited.
bool setWalMode(QSqlQuery& query)
{
    const QString sqliteBusy = QStringLiteral("5");
    QElapsedTimer waited;
    waited.start();
    while (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
        if (query.lastError().nativeErrorCode() != sqliteBusy ||
            waited.elapsed() > SqliteBusyTimeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// The libpq connection options that an address may carry: how to find,
// reach and trust the server. Not the password (it would show in the process
// list), nor "options", whose value is a command line of its own.
const QStringList AllowedOptions = {QStringLiteral("application_name"),
                                    QStringLiteral("channel_binding"),
                                    QStringLiteral("client_encoding"),
                                    QStringLiteral("connect_timeout"),
                                    QStringLiteral("gssencmode"),
                                    QStringLiteral("hostaddr"),
                                    QStringLiteral("keepalives"),
                                    QStringLiteral("keepalives_count"),
                                    QStringLiteral("keepalives_idle"),
                                    QStringLiteral("keepalives_interval"),
                                    QStringLiteral("krbsrvname"),
                                    QStringLiteral("passfile"),
                                    QStringLiteral("service"),
                                    QStringLiteral("sslcert"),
                                    QStringLiteral("sslcompression"),
                                    QStringLiteral("sslcrl"),
                                    QStringLiteral("sslcrldir"),
                                    QStringLiteral("sslkey"),
                                    QStringLiteral("ssl_max_protocol_version"),
                                    QStringLiteral("ssl_min_protocol_version"),
                                    QStringLiteral("sslmode"),
                                    QStringLiteral("sslrootcert"),
                                    QStringLiteral("sslsni"),
                                    QStringLiteral("target_session_attrs"),
                                    QStringLiteral("tcp_user_timeout")};

// What a counter's connection is given unless its address says otherwise: a
// server that does not answer is given up after a few seconds, and a
// connection whose network is gone is noticed by the operating system too.
const QList<std::pair<QString, QString>> DefaultOptions = {
    {QStringLiteral("connect_timeout"), QStringLiteral("5")},
    {QStringLiteral("keepalives"), QStringLiteral("1")},
    {QStringLiteral("keepalives_idle"), QStringLiteral("10")},
    {QStringLiteral("keepalives_interval"), QStringLiteral("3")},
    {QStringLiteral("keepalives_count"), QStringLiteral("3")},
    {QStringLiteral("tcp_user_timeout"), QStringLiteral("10000")},
};

bool carriesPassword(const QUrl& url)
{
    if (!url.password().isEmpty())
        return true;
    const auto items = QUrlQuery(url).queryItems();
    return std::any_of(items.cbegin(), items.cend(), [](const auto& item) {
        return item.first.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0;
    });
}

// Brings the tables of an earlier release to the current layout; the reason
// why the database cannot be used, or empty.
QString upgradeProblem()
{
    const UpgradeResult upgrade = UpgradeSchema();
    switch (upgrade.outcome) {
    case UpgradeOutcome::Current:
    case UpgradeOutcome::Upgraded:
        return {};
    case UpgradeOutcome::TooNew:
        return Tr::tr("its tables have the layout of a later release (version %1; this "
                      "program knows up to version %2): start that release instead")
            .arg(upgrade.found)
            .arg(CurrentSchemaVersion);
    case UpgradeOutcome::NotAllowed:
        return Tr::tr("its tables have the layout of an earlier release (version %1), "
                      "and the role %2 may not change them: the database's owner must "
                      "start this release once to upgrade them (see %3); "
                      "nothing was changed")
            .arg(upgrade.found)
            .arg(ConnectedRole(), DocPage(QStringLiteral("postgresql.md")));
    case UpgradeOutcome::Busy:
        return Tr::tr("its tables have the layout of an earlier release (version %1), "
                      "and another program is using them, so they could not be "
                      "upgraded; nothing was changed. Close the counters and the "
                      "telephone program, then start again")
            .arg(upgrade.found);
    case UpgradeOutcome::Failed:
        break;
    }
    if (upgrade.found == 0 && SqlDialect().isPermissionDenied(upgrade.error.code))
        return Tr::tr("the role %1 may not read the layout version of its tables (%2); "
                      "grant the rights as %3 shows in step 5")
            .arg(ConnectedRole(), upgrade.error.reason, DocPage(QStringLiteral("postgresql.md")));
    if (upgrade.found == 0)
        return Tr::tr("the layout version of its tables cannot be read: ") + upgrade.error.reason;
    return Tr::tr("its tables could not be upgraded to the layout of this release, and "
                  "nothing was changed: ") +
           upgrade.error.reason;
}

} // namespace

QString AddressProblem(const QUrl& url)
{
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto& [key, value] : items) {
        if (!AllowedOptions.contains(key))
            return Tr::tr("the option \"%1\" of the address is not one that Tiravo passes "
                          "to the server; it passes %2")
                .arg(key, AllowedOptions.join(QStringLiteral(", ")));
        // A blank or "=" would let the value carry options of its own (a
        // password among them); ";" and quotes would cut it apart.
        static const QRegularExpression unsafe(QStringLiteral("[\\s=;'\"\\\\]"));
        if (value.isEmpty() || value.contains(unsafe))
            return Tr::tr("the value of the option \"%1\" of the address is empty or holds "
                          "a blank, \"=\", \";\", a quote or a backslash")
                .arg(key);
    }
    return {};
}

QString DataSource::describe() const
{
    if (engine == Engine::SQLite)
        return QDir::toNativeSeparators(path);
    QUrl shown = url;
    QUrlQuery query(url);
    const auto items = query.queryItems();
    for (const auto& item : items) {
        if (item.first.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0)
            query.removeAllQueryItems(item.first);
    }
    shown.setQuery(query);
    return shown.toString(QUrl::RemovePassword);
}

DataSource DataSource::fromText(const QString& text)
{
    DataSource source;
    if (isPostgresUrl(text)) {
        source.engine = Engine::PostgreSQL;
        source.url = QUrl(text);
    } else {
        source.engine = Engine::SQLite;
        source.path = QFileInfo(text).absoluteFilePath();
    }
    return source;
}

QString DefaultDatabasePath()
{
    const QString besideProgram =
        QDir(QCoreApplication::applicationDirPath()).filePath(DatabaseFileName);
    if (QFileInfo::exists(besideProgram))
        return besideProgram;
    return QDir(DataFolder()).filePath(DatabaseFileName);
}

DataSource SelectDataSource(const QStringList& args)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--database") && i + 1 < args.size())
            return DataSource::fromText(args.at(i + 1));
        if (arg.startsWith(QLatin1String("--database=")))
            return DataSource::fromText(arg.mid(int(qstrlen("--database="))));
    }
    const QString fromEnv = qEnvironmentVariable("TIRAVO_DATABASE");
    if (!fromEnv.isEmpty())
        return DataSource::fromText(fromEnv);
    return DataSource::fromText(DefaultDatabasePath());
}

NewDatabase NewDatabaseFor(const DataSource& source, const QStringList& args)
{
    if (args.mid(1).contains(QLatin1String("--create")))
        return NewDatabase::Allowed;
    if (source.engine == Engine::SQLite &&
        QDir::cleanPath(source.path) == QDir::cleanPath(DefaultDatabasePath()))
        return NewDatabase::Allowed;
    return NewDatabase::Refused;
}

bool ConfigureDataSource(const QString& name, const DataSource& source)
{
    const bool sqlite = source.engine == Engine::SQLite;
    const QString driver = sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    if (name.isEmpty() || !QSqlDatabase::isDriverAvailable(driver))
        return false;

    if (QSqlDatabase::contains(name)) {
        if (name == DataSourceName)
            ForgetPreparedStatements();
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
    if (name == DataSourceName) {
        SetSqlDialect(source.engine);
        SetConnectionWatch(&ConnectionKeeper::instance());
    }
    if (sqlite) {
        if (source.path.isEmpty())
            return false;
        db.setDatabaseName(source.path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SqliteBusyTimeoutMs));
        return true;
    }
    const QUrl& url = source.url;
    if (!url.isValid())
        return false;
    db.setHostName(url.host());
    if (url.port() > 0)
        db.setPort(url.port());
    db.setDatabaseName(url.path().mid(1));
    db.setUserName(url.userName(QUrl::FullyDecoded));
    db.setPassword(url.password(QUrl::FullyDecoded));
    if (!AddressProblem(url).isEmpty())
        return false;
    QStringList options;
    QStringList named;
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto& [key, value] : items) {
        options.append(key + QLatin1Char('=') + value);
        named.append(key);
    }
    for (const auto& [key, value] : DefaultOptions) {
        if (!named.contains(key))
            options.append(key + QLatin1Char('=') + value);
    }
    db.setConnectOptions(options.join(QLatin1Char(';')));
    return true;
}

bool RegisterDataSource(const QString& name, const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    return ConfigureDataSource(name, {Engine::SQLite, path, {}});
}

QString DatabaseInUse()
{
    const QSqlDatabase db = DbConnection();
    if (!db.isValid())
        return {};
    if (db.driverName() != QLatin1String("QPSQL"))
        return QDir::toNativeSeparators(db.databaseName());
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(db.userName());
    url.setHost(db.hostName());
    if (db.port() > 0)
        url.setPort(db.port());
    url.setPath(QLatin1Char('/') + db.databaseName());
    // Who sells from where, as it was given: the connect options, most of
    // them the program's own time-outs, say nothing to a cashier.
    return url.toString(QUrl::RemovePassword);
}

void CloseDatabase()
{
    // A probe for a lost server is stopped and joined first: nothing of it may
    // outlive the connection, nor, at the program's end, Qt's SQL data.
    ConnectionKeeper::instance().stop();
    ForgetPreparedStatements();
    if (QSqlDatabase::contains(DataSourceName)) {
        QSqlDatabase::database(DataSourceName, false).close();
        QSqlDatabase::removeDatabase(DataSourceName);
    }
    // A session opened on this database is no session on the next one.
    emit ConnectionKeeper::instance().closed();
}

OpenResult OpenDatabase(const DataSource& source, NewDatabase newDatabase,
                        const AdminPasswordProvider& askPassword, OpenFor purpose)
{
    OpenResult result;
    const QString name = source.describe();
    auto fail = [&](const QString& reason) {
        CloseDatabase();
        result.ok = false;
        result.error = Tr::tr("Cannot open the database %1: %2").arg(name, reason);
        return result;
    };

    CloseDatabase();
    const bool sqlite = source.engine == Engine::SQLite;
    const bool existed = !sqlite || QFileInfo::exists(source.path);
    if (!existed && newDatabase == NewDatabase::Refused)
        return fail(Tr::tr("it does not exist"));
    if (!sqlite && carriesPassword(source.url))
        return fail(Tr::tr("the address carries a password, which others can read in "
                           "the process list; keep it in libpq's password file "
                           "~/.pgpass instead"));
    if (!sqlite)
        if (const QString problem = AddressProblem(source.url); !problem.isEmpty())
            return fail(problem);
    auto cancelled = [&] {
        CloseDatabase();
        result.cancelled = true;
        result.error = Tr::tr("The database %1 was not created: no administrator "
                              "password was given.")
                           .arg(name);
        return result;
    };
    // A new SQLite file is made only once the password is given: a first
    // start that is cancelled leaves nothing behind, and so never removes a
    // database that another counter has made and sold from meanwhile.
    std::optional<QString> password;
    if (sqlite && !existed) {
        const QFileInfo folder(QFileInfo(source.path).absolutePath());
        if (!folder.isDir() || !folder.isWritable())
            return fail(Tr::tr("its folder does not exist or may not be written"));
        password = askPassword ? askPassword() : std::nullopt;
        if (!password || password->isEmpty())
            return cancelled();
    }
    const bool registered = sqlite && existed ? RegisterDataSource(DataSourceName, source.path)
                                              : ConfigureDataSource(DataSourceName, source);
    if (!registered)
        return fail(sqlite ? Tr::tr("the SQLite driver is not available")
                           : Tr::tr("the PostgreSQL driver is not available or the "
                                    "address is not valid"));

    // The connection handle is dropped before a failure closes the connection.
    QString failure;
    const bool hasSchema = [&] {
        QSqlDatabase db = DbConnection();
        if (!db.open()) {
            failure = errorText(db.lastError());
            return false;
        }
        QSqlQuery query(db);
        // WAL lets counters read while one of them writes; the first statement
        // also shows whether the file is a database at all.
        if (sqlite && !setWalMode(query)) {
            failure = errorText(query.lastError());
            return false;
        }
        // A commit is on the disk when it returns, also in WAL mode (whose
        // default, NORMAL, may lose the last commits when the power fails).
        if (sqlite && !query.exec(QStringLiteral("PRAGMA synchronous=FULL"))) {
            failure = errorText(query.lastError());
            return false;
        }
        query.prepare(Dialect(source.engine).tableExistsQuery());
        query.addBindValue(QStringLiteral("admin"));
        if (!query.exec() || !query.next()) {
            failure = errorText(query.lastError());
            return false;
        }
        return query.value(0).toLongLong() > 0;
    }();
    if (!failure.isEmpty())
        return fail(failure);
    if (const DbStatus prepared = PrepareSession(); !prepared)
        return fail(prepared.error().reason);

    if (!sqlite && purpose == OpenFor::WebServer) {
        const Recordset layout = CallServer(QStringLiteral("select tiravo_web_layout()"));
        if (!layout.ok())
            return fail(Tr::tr("the role %1 may not call the web's functions (see %2): %3")
                            .arg(ConnectedRole(), DocPage(QStringLiteral("postgresql.md")),
                                 layout.error().reason));
        if (layout.value(0).toInt() != CurrentSchemaVersion)
            return fail(Tr::tr("its tables have the layout version %1, and this program "
                               "needs version %2: start the release of the counters")
                            .arg(layout.value(0).toInt())
                            .arg(CurrentSchemaVersion));
        result.ok = true;
        return result;
    }

    if (!hasSchema) {
        // A counter's role may not create tables: say so before asking for
        // a password that could not be used.
        DbStatus queried;
        if (!MayCreateTables(&queried))
            return fail(queried
                            ? Tr::tr("it holds no tables yet, and the role %1 may not "
                                     "create them: the database's owner must start "
                                     "the program once to create them (see %2)")
                                  .arg(ConnectedRole(), DocPage(QStringLiteral("postgresql.md")))
                            : queried.error().reason);
        if (!password)
            password = askPassword ? askPassword() : std::nullopt;
        if (!password || password->isEmpty())
            return cancelled();
        const QString hash = HashPassword(*password);
        if (hash.isEmpty())
            return fail(Tr::tr("the password could not be hashed"));
        const SchemaResult outcome = CreateSchema(hash);
        if (outcome == SchemaOutcome::Failed)
            return fail(Tr::tr("the tables could not be created: ") + outcome.error.reason);
        result.created = outcome == SchemaOutcome::Created;
    } else if (const QString problem = upgradeProblem(); !problem.isEmpty()) {
        return fail(problem);
    }
    if (!sqlite) {
        DbStatus queried;
        const QStringList missing = MissingRights(&queried);
        if (!queried)
            return fail(queried.error().reason);
        if (!missing.isEmpty())
            return fail(Tr::tr("the role %1 lacks these rights: %2; grant them as "
                               "%3 shows in step 5")
                            .arg(ConnectedRole(), missing.join(QStringLiteral(", ")),
                                 DocPage(QStringLiteral("postgresql.md"))));
    }
    result.ok = true;
    return result;
}

} // namespace tiravo
