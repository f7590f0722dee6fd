#include "core/db/Schema.h"

#include "core/db/Dialect.h"
#include "core/db/ServerFunctions.h"
#include "core/db/Sql.h"

namespace tiravo {

namespace {

int rgb(int r, int g, int b)
{
    return r | (g << 8) | (b << 16);
}

} // namespace

QList<int> ClassColors()
{
    // Told apart easily on screen, by colour-blind eyes and in grey on paper.
    return {rgb(0, 114, 178), rgb(230, 159, 0), rgb(0, 158, 115), rgb(204, 121, 167),
            rgb(240, 228, 66)};
}

namespace {

// A header names its show itself; a seat row through its ticket's header. A
// payload beyond the server's limit would fail the writer's statement: a
// show name that long is left out, and every screen renews its map.
QString NotificationFunction()
{
    return QStringLiteral(
               "create or replace function tiravo_notify_booking() returns trigger language "
               "plpgsql as $$ declare r record; h record; payload text; begin "
               "if tg_op = 'DELETE' then r := old; else r := new; end if; "
               "if tg_table_name = 'bookingdtl' then "
               "select hallid, showdt, showname into h from bookinghdr where ticketno = "
               "r.ticketno; "
               "elsif tg_table_name = 'telebookdtl' then "
               "select hallid, showdt, showname into h from telebookhdr where ticketno = "
               "r.ticketno; "
               "else h := r; end if; "
               "if h.hallid is not null then "
               "payload := h.hallid || '|' || coalesce(to_char(h.showdt, 'YYYY-MM-DD'), ''); "
               "if octet_length(payload) + 1 + octet_length(coalesce(h.showname, '')) <= %2 then "
               "payload := payload || '|' || coalesce(h.showname, ''); end if; "
               "perform pg_notify('%1', payload); end if; "
               "return null; end $$")
        .arg(BookingChannel)
        .arg(NotificationPayloadLimit);
}

// How a ticket was paid; the tickets of before, and those of writers that
// leave it out, were paid in cash.
QString PaymentColumn()
{
    return QStringLiteral("payment text not null default 'CASH' check (payment in "
                          "('CASH','CARD','OTHER'))");
}

// The web channel's columns and tables. On PostgreSQL the server's own files
// make them (objects.sql), so that whichever upgrade step runs those files
// first finds them there.
QStringList WebStatements(Engine engine)
{
    if (engine == Engine::PostgreSQL)
        return {};
    const Dialect dialect(engine);
    return {
        QStringLiteral("alter table telebookhdr add column ") +
            dialect.timestampColumn(QStringLiteral("holduntil")),
        QStringLiteral("create index telebookhdr_status on telebookhdr (status)"),
        QStringLiteral("create table webreservation (ticketno integer primary key, client text "
                       "not null, token text not null unique, extensions integer not null "
                       "default 0, code text unique, secret text, email text, phonekey text, %1)")
            .arg(dialect.dateColumn(QStringLiteral("showdt"), false)),
        QStringLiteral("create table websetting (shareperc integer not null check (shareperc "
                       "between 0 and 100), releasemin integer not null check (releasemin "
                       "between 0 and 10080))"),
    };
}

} // namespace

QStringList NotificationTriggers(Engine engine)
{
    if (engine != Engine::PostgreSQL)
        return {};
    return {
        NotificationFunction(),
        QStringLiteral("create trigger bookinghdr_notify after insert or update or delete on "
                       "bookinghdr for each row execute function tiravo_notify_booking()"),
        QStringLiteral("create trigger bookingdtl_notify after insert or update or delete on "
                       "bookingdtl for each row execute function tiravo_notify_booking()"),
        QStringLiteral("create trigger telebookhdr_notify after insert or update or delete on "
                       "telebookhdr for each row execute function tiravo_notify_booking()"),
        QStringLiteral("create trigger telebookdtl_notify after insert or update or delete on "
                       "telebookdtl for each row execute function tiravo_notify_booking()"),
    };
}

QStringList SchemaStatements(Engine engine)
{
    const Dialect dialect(engine);
    const QString real = dialect.realType();
    auto t = [&](QString sql) {
        return sql.replace(QLatin1String("REAL"), real);
    };

    // "user" and "full" are keywords in PostgreSQL and stay quoted everywhere.
    return QStringList{
               // A logged-in user's session carries where it runs (SessionPlace).
               QStringLiteral(
                   "create table admin (userid integer primary key, \"user\" text not null, "
                   "pwd text not null, status text not null, sessionhost text, sessionprocess "
                   "integer, sessionstart text, %1)")
                   .arg(dialect.timestampColumn(QStringLiteral("loginat"))),
               QStringLiteral(
                   "create table hall (hallid integer primary key, hallname text not null)"),
               // The master relations are foreign keys as well as checks in the saves,
               // which alone guard databases made before the keys were declared.
               // The tickets and the telephone program's tables carry none.
               t(QStringLiteral(
                   "create table class (classid integer primary key, class text not null, "
                   "hallid integer not null references hall (hallid), colorid integer not null, "
                   "colorcode text not null, charge REAL not null, tax REAL not null, surcharge "
                   "REAL not null, unique (classid, hallid))")),
               QStringLiteral("create table color (id integer primary key, code integer not null)"),
               // A seat belongs to its class within the class's hall.
               QStringLiteral(
                   "create table seat (seatid integer primary key, classid integer not null, "
                   "hallid integer not null, row text not null, seatno integer not null, "
                   "position integer not null, foreign key (classid, hallid) references "
                   "class (classid, hallid))"),
               t(QStringLiteral(
                   "create table distributor (did integer primary key, name text not null, "
                   "companyname text, address text, city text, state text, resno text, "
                   "offno text, mobile text, charge REAL, email text)")),
               QStringLiteral(
                   "create table movie (movid integer primary key, name text not null, "
                   "hallid integer not null references hall (hallid), did integer not null "
                   "references distributor (did), noofshows integer not null, %1, %2)")
                   .arg(dialect.dateColumn(QStringLiteral("dtfrom"), true),
                        dialect.dateColumn(QStringLiteral("dtto"), false)),
               QStringLiteral(
                   "create table moviedetail (sno integer primary key, movid integer not "
                   "null references movie (movid), showid integer not null, showname text "
                   "not null, timefrom text not null)"),
               // A counter's ticket carries when it was sold and, once cancelled,
               // when, by whom and what it was before: a cashier's shift is a span of
               // those times. Other writers may leave them empty, and the way it
               // was paid too (cash).
               t(QStringLiteral(
                     "create table bookinghdr (ticketno integer primary key, %1, showid "
                     "integer, hallid integer not null, showname text, classid integer, "
                     "movid integer, noofseats integer, amount REAL, tax REAL, surcharge "
                     "REAL, total REAL, status text not null, bookedby text, %2, %3, "
                     "cancelledby text, cancelledstatus text, saleid text, %4, cancelid "
                     "text)")
                     .arg(dialect.dateColumn(QStringLiteral("showdt"), true),
                          dialect.timestampColumn(QStringLiteral("soldat")),
                          dialect.timestampColumn(QStringLiteral("cancelledat")), PaymentColumn())),
               QStringLiteral(
                   "create table bookingdtl (sno integer primary key, ticketno integer not "
                   "null, row text not null, seatno integer not null)"),
               QStringLiteral(
                   "create table telebookhdr (ticketno integer primary key, hallid integer, "
                   "%1, showname text, classid integer, movid integer, status text)")
                   .arg(dialect.dateColumn(QStringLiteral("showdt"), false)),
               QStringLiteral(
                   "create table telebookdtl (ticketno integer not null, row text, seatno "
                   "integer)"),
               QStringLiteral(
                   "create table callerinfo (ticketid integer primary key, name text, address "
                   "text, phone text, noofseats integer)"),
               QStringLiteral("create table permission (\"full\" integer not null)"),
               QStringLiteral("create table schemaversion (version integer not null)"),
               // The queries of every refresh and every sale.
               QStringLiteral(
                   "create index bookinghdr_show on bookinghdr (showdt, showid, hallid)"),
               QStringLiteral("create index bookinghdr_movie on bookinghdr (movid)"),
               QStringLiteral("create index bookingdtl_ticket on bookingdtl (ticketno)"),
               QStringLiteral("create index telebookhdr_show on telebookhdr (showdt, hallid)"),
               QStringLiteral("create index telebookdtl_ticket on telebookdtl (ticketno)"),
               QStringLiteral("create index seat_class on seat (hallid, classid)"),
               // One seat per cell of a hall's plan.
               QStringLiteral("create unique index seat_cell on seat (hallid, position)"),
               // The booking screen finds a seat's class by its colour within the hall.
               QStringLiteral("create unique index class_slot on class (hallid, colorid)"),
               QStringLiteral("create index moviedetail_movie on moviedetail (movid)"),
               QStringLiteral("create index movie_hall on movie (hallid)"),
               // The shift report.
               QStringLiteral("create index bookinghdr_sold on bookinghdr (soldat)"),
               QStringLiteral("create index bookinghdr_cancelled on bookinghdr (cancelledat)"),
               // A sale of unknown outcome is looked up by its id.
               QStringLiteral("create unique index bookinghdr_sale on bookinghdr (saleid)"),
               // And a cancellation, by its own.
               QStringLiteral("create unique index bookinghdr_cancel on bookinghdr (cancelid)"),
           } +
           WebStatements(engine) + NotificationTriggers(engine) +
           ServerObjectStatements(engine == Engine::PostgreSQL);
}

QStringList UpgradeStatements(int fromVersion, Engine engine)
{
    const Dialect dialect(engine);
    switch (fromVersion) {
    case 1:
        return QStringList{
                   QStringLiteral("alter table bookinghdr add column ") +
                       dialect.timestampColumn(QStringLiteral("soldat")),
                   QStringLiteral("alter table bookinghdr add column ") +
                       dialect.timestampColumn(QStringLiteral("cancelledat")),
                   QStringLiteral("alter table bookinghdr add column cancelledby text"),
                   QStringLiteral("alter table bookinghdr add column cancelledstatus text"),
                   QStringLiteral("create index bookinghdr_sold on bookinghdr (soldat)"),
                   QStringLiteral("create index bookinghdr_cancelled on bookinghdr (cancelledat)"),
                   QStringLiteral("create table schemaversion (version integer not null)"),
               } +
               NotificationTriggers(engine);
    case 2:
        // Where a session runs, so that a crashed counter's session can be
        // told from a live one.
        return {
            QStringLiteral("alter table admin add column sessionhost text"),
            QStringLiteral("alter table admin add column sessionprocess integer"),
            QStringLiteral("alter table admin add column sessionstart text"),
            QStringLiteral("alter table admin add column ") +
                dialect.timestampColumn(QStringLiteral("loginat")),
        };
    case 3: {
        // The counter's own id of each sale, by which a sale that a lost
        // connection cut off is found; and notifications that stay within
        // the server's limit for any show name.
        QStringList statements = {
            QStringLiteral("alter table bookinghdr add column saleid text"),
            QStringLiteral("create unique index bookinghdr_sale on bookinghdr (saleid)"),
        };
        if (engine == Engine::PostgreSQL)
            statements.append(NotificationFunction());
        return statements;
    }
    case 4:
        // The counters write only through the owner's functions, and every
        // change that matters is audited: version 5's objects are made by
        // the next step's files, which build every object anew.
        return {};
    case 5:
        // No secret in any statement: log-ins answer a challenge, tokens are
        // bound to their connection; the server holds the sale's rules and
        // checks the telephone program's own writes.
        return ServerObjectStatements(engine == Engine::PostgreSQL);
    case 6:
        // ADMIN saves the master data through the owner's functions, and the
        // counters' roles keep only the right to read it: made by the next
        // step's files, which build every object anew.
        return {};
    case 7: {
        // How each ticket was paid, which the sale function takes; and the
        // counter's own id of a cancellation, by which one that a lost
        // connection cut off is found. The sale function that takes it is
        // made by the next step's files.
        return {
            QStringLiteral("alter table bookinghdr add column ") + PaymentColumn(),
            QStringLiteral("alter table bookinghdr add column cancelid text"),
            QStringLiteral("create unique index bookinghdr_cancel on bookinghdr (cancelid)"),
        };
    }
    case 8:
        // The web channel: holds, web reservations and their codes; the
        // sale and the telephone program's checks count a live hold as
        // taken.
        return WebStatements(engine) + ServerObjectStatements(engine == Engine::PostgreSQL);
    default:
        return {};
    }
}

DbResult<int> StoredSchemaVersion()
{
    DbStatus status;
    const QVariant tables =
        QueryValue(SqlDialect().tableExistsQuery(), {QStringLiteral("schemaversion")}, &status);
    if (!status)
        return status.error();
    if (tables.toLongLong() == 0)
        return 1;
    const QVariant version =
        QueryValue(QStringLiteral("select max(version) from schemaversion"), {}, &status);
    if (!status)
        return status.error();
    return version.isNull() ? 1 : version.toInt();
}

bool HasSchema(DbStatus* status)
{
    DbStatus read;
    const QVariant count =
        QueryValue(SqlDialect().tableExistsQuery(), {QStringLiteral("admin")}, &read);
    if (status)
        *status = read;
    return read && count.toLongLong() > 0;
}

SchemaResult CreateSchema(const QString& adminPasswordHash)
{
    auto failed = [](const DbError& error) {
        return SchemaResult{SchemaOutcome::Failed, error};
    };
    const LongStatements creating;
    Transaction transaction;
    if (!transaction.ok())
        return failed(transaction.error());
    // Another counter may be creating the tables at this moment, or may have
    // created them while this one asked for the password. PostgreSQL does not
    // serialise the creation by itself: the later counter would fail on the
    // system catalogue.
    DbStatus status;
    const QString lock = SqlDialect().schemaLock();
    if (!lock.isEmpty() && !(status = ExecuteSql(lock)))
        return failed(status.error());
    if (HasSchema(&status)) {
        status = transaction.commit();
        return status ? SchemaResult(SchemaOutcome::AlreadyThere) : failed(status.error());
    }
    if (!status)
        return failed(status.error());

    for (const QString& statement : SchemaStatements(SqlDialect().engine())) {
        if (!(status = ExecuteScript(statement)))
            return failed(status.error());
    }
    const QList<int> colors = ClassColors();
    for (int slot = 1; slot <= colors.size(); ++slot) {
        if (!(status = ExecuteSql(QStringLiteral("insert into color (id,code) values (?,?)"),
                                  {slot, colors.at(slot - 1)})))
            return failed(status.error());
    }
    if (status)
        status = ExecuteSql(QStringLiteral("insert into permission (\"full\") values (0)"));
    if (status)
        status = ExecuteSql(QStringLiteral("insert into schemaversion (version) values (?)"),
                            {CurrentSchemaVersion});
    if (status)
        status = ExecuteSql(QStringLiteral("insert into admin (userid,\"user\",pwd,status) "
                                           "values (1,'ADMIN','?','OUT')"),
                            {adminPasswordHash});
    if (status)
        status = transaction.commit();
    if (!status)
        return failed(status.error());
    return SchemaOutcome::Created;
}

namespace {

std::function<void()> upgradeTestHook;
std::function<void(const QString&)> upgradeStepHook;

void reachUpgradeStep(const QString& step)
{
    if (upgradeStepHook)
        upgradeStepHook(step);
}

} // namespace

void SetUpgradeTestHook(std::function<void()> foundEarlier)
{
    upgradeTestHook = std::move(foundEarlier);
}

void SetUpgradeStepHook(std::function<void(const QString& step)> atStep)
{
    upgradeStepHook = std::move(atStep);
}

UpgradeResult UpgradeSchema()
{
    UpgradeResult result;
    // Nothing to do, or nothing that may be done, at this version.
    auto settled = [&](const DbResult<int>& version) {
        result.found = version ? *version : 0;
        if (!version) {
            result.outcome = UpgradeOutcome::Failed;
            result.error = version.error();
        } else if (*version > CurrentSchemaVersion) {
            result.outcome = UpgradeOutcome::TooNew;
        } else if (*version == CurrentSchemaVersion) {
            result.outcome = UpgradeOutcome::Current;
        } else {
            return false;
        }
        return true;
    };
    auto failed = [&](const DbError& error) {
        const Dialect& dialect = SqlDialect();
        result.outcome = dialect.isPermissionDenied(error.code) ? UpgradeOutcome::NotAllowed
                         : dialect.isLockWait(error.code)       ? UpgradeOutcome::Busy
                                                                : UpgradeOutcome::Failed;
        result.error = error;
        return result; // rolled back whole
    };
    // Read first without a write transaction: almost every start finds the
    // current layout.
    if (settled(StoredSchemaVersion()))
        return result;
    if (upgradeTestHook)
        upgradeTestHook();

    // A big database's new index may take long; only the wait for the
    // tables is short.
    const LongStatements upgrading;
    const SqliteBusyWait briefly(UpgradeLockWaitMs);
    Transaction transaction;
    if (!transaction.ok())
        return failed(transaction.error());
    DbStatus status;
    const QString lock = SqlDialect().schemaLock();
    if (!lock.isEmpty() && !(status = ExecuteSql(lock)))
        return failed(status.error());
    // Only the tables' locks are bounded: another counter that upgrades at
    // this moment is waited for above.
    const QString bound = SqlDialect().lockTimeout(UpgradeLockWaitMs);
    if (!bound.isEmpty() && !(status = ExecuteSql(bound)))
        return failed(status.error());
    reachUpgradeStep(QStringLiteral("locked"));
    // Another counter may have upgraded while this one waited.
    if (settled(StoredSchemaVersion())) {
        if (result.outcome != UpgradeOutcome::Failed && !(status = transaction.commit()))
            return failed(status.error());
        return result;
    }
    const Engine engine = SqlDialect().engine();
    int done = 0;
    for (int from = result.found; from < CurrentSchemaVersion; ++from) {
        for (const QString& statement : UpgradeStatements(from, engine)) {
            if (!(status = ExecuteScript(statement)))
                return failed(status.error());
            reachUpgradeStep(QStringLiteral("step %1").arg(++done));
        }
    }
    int changed = 0;
    status = ExecuteSql(QStringLiteral("update schemaversion set version=?"),
                        {CurrentSchemaVersion}, &changed);
    if (status && changed == 0)
        status = ExecuteSql(QStringLiteral("insert into schemaversion (version) values (?)"),
                            {CurrentSchemaVersion});
    if (status)
        reachUpgradeStep(QStringLiteral("versioned"));
    if (status)
        status = transaction.commit();
    if (!status)
        return failed(status.error());
    result.outcome = UpgradeOutcome::Upgraded;
    return result;
}

QString ConnectedRole()
{
    if (!SqlDialect().isPostgres())
        return {};
    return QueryValue(QStringLiteral("select current_user")).toString();
}

bool MayCreateTables(DbStatus* status)
{
    if (!SqlDialect().isPostgres()) {
        if (status)
            *status = {};
        return true;
    }
    // NULL, and so false, when no schema of the search path exists.
    const QVariant may = QueryValue(
        QStringLiteral("select has_schema_privilege(current_schema(), 'CREATE')"), {}, status);
    return may.toBool();
}

namespace {

struct TableRights
{
    const char* table;
    QStringList privileges;
};

// What the program does to each table itself: reads all but the password
// hashes and the callers' addresses. Every write goes through the owner's
// functions.
QList<TableRights> neededRights()
{
    const QString select = QStringLiteral("SELECT");
    return {
        {"admin", {select}},      {"hall", {select}},        {"class", {select}},
        {"color", {select}},      {"seat", {select}},        {"distributor", {select}},
        {"movie", {select}},      {"moviedetail", {select}}, {"bookinghdr", {select}},
        {"bookingdtl", {select}}, {"telebookhdr", {select}}, {"telebookdtl", {select}},
        {"callerinfo", {select}}, {"permission", {select}},  {"schemaversion", {select}},
    };
}

} // namespace

QStringList MissingRights(DbStatus* status)
{
    auto failed = [&](const DbError& error) -> QStringList {
        if (status)
            *status = error;
        return {};
    };
    if (status)
        *status = {};
    if (!SqlDialect().isPostgres())
        return {};
    const Recordset schema = OpenRecordset(
        QStringLiteral("select current_schema(), has_schema_privilege(current_schema(), 'USAGE')"));
    if (!schema.ok())
        return failed(schema.error());
    if (!schema.value(1).toBool())
        return {QStringLiteral("USAGE on schema ") + schema.value(0).toString()};

    QStringList pairs;
    QVariantList values;
    for (const TableRights& table : neededRights()) {
        for (const QString& privilege : table.privileges) {
            pairs.append(QStringLiteral("('?','?')"));
            values << QString::fromLatin1(table.table) << privilege;
        }
    }
    const Recordset lacking = OpenRecordset(
        QStringLiteral("select r.tab,r.priv from (values ") + pairs.join(QLatin1Char(',')) +
            QStringLiteral(") as r(tab,priv) where not case when r.priv='SELECT' then "
                           "has_any_column_privilege(r.tab, r.priv) else "
                           "has_table_privilege(r.tab, r.priv) end"),
        values);
    if (!lacking.ok())
        return failed(lacking.error());
    QStringList missing;
    for (int row = 0; row < lacking.RecordCount(); ++row)
        missing.append(lacking.rowValue(row, 1).toString() + QStringLiteral(" on ") +
                       lacking.rowValue(row, 0).toString());
    // The owner's functions through which the counters write.
    const Recordset functions =
        OpenRecordset(QStringLiteral("select p.proname from pg_proc p where p.pronamespace = "
                                     "current_schema()::regnamespace and p.prosecdef and not "
                                     "has_function_privilege(p.oid, 'EXECUTE') order by 1"));
    if (!functions.ok())
        return failed(functions.error());
    for (int row = 0; row < functions.RecordCount(); ++row)
        missing.append(QStringLiteral("EXECUTE on function ") +
                       functions.rowValue(row, 0).toString());
    return missing;
}

} // namespace tiravo
