#pragma once

#include "core/db/Dialect.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace tiravo {

// Where the database lives: a SQLite file, or a PostgreSQL server named by a
// postgresql:// URL. Credentials come from libpq's own service and password
// files (or the URL itself); the program stores none.
struct DataSource
{
    Engine engine = Engine::SQLite;
    QString path; // SQLite file
    QUrl url;     // PostgreSQL server

    // A name for messages: the file path, or the URL without a password.
    QString describe() const;
    static DataSource fromText(const QString& text);
};

// The file tiravo.db in the program's folder when it is there, else in the
// DataFolder (the user's application-data folder for an installed program).
QString DefaultDatabasePath();

// The data source named by a --database option in args, else by the
// environment variable TIRAVO_DATABASE, else the default file.
DataSource SelectDataSource(const QStringList& args);

// Whether OpenDatabase may make a new SQLite file where none exists. A named
// file that is missing is far more often a typo or a share that is not
// mounted than a wish for a new, empty database.
enum class NewDatabase { Refused, Allowed };

// Allowed for the default file, and for any file when args hold --create.
NewDatabase NewDatabaseFor(const DataSource& source, const QStringList& args);

// Why the options of a postgresql:// address cannot be used, or empty: only
// the libpq options that tell how to find, reach and trust the server are
// passed on, and their values may not hold blanks, "=", ";", quotes or
// backslashes (each of which could smuggle in an option of its own).
QString AddressProblem(const QUrl& url);

// Registers the connection `name` on the data source, with the Qt SQL driver
// of its engine, without opening it. True when the driver is available and
// the source usable.
bool ConfigureDataSource(const QString& name, const DataSource& source);

// Registers the SQLite file at path under name; false (and nothing registered)
// when no file exists there.
bool RegisterDataSource(const QString& name, const QString& path);

// Asked for the administrator's first password when a database is created;
// std::nullopt cancels the creation.
using AdminPasswordProvider = std::function<std::optional<QString>()>;

struct OpenResult
{
    bool ok = false;
    bool cancelled = false; // the first-start password was not given
    bool created = false;   // the schema was created by this call
    QString error;          // names the database and the reason
};

// Opens DbConnection on the data source, closing it first if it is open. A
// database without tables is created: every table, the colours, the booking
// lock and the user ADMIN with the password that askPassword gives. A SQLite
// file that does not exist is made only when newDatabase allows it. A
// PostgreSQL address that carries a password is refused: it would show in
// the process list.
// Who opens it: a counter (the tables are created, upgraded and the role's
// rights checked), or the web server, whose role on PostgreSQL reads no
// table: there the layout's version is asked of the web's own function.
enum class OpenFor { Counter, WebServer };
OpenResult OpenDatabase(const DataSource& source, NewDatabase newDatabase,
                        const AdminPasswordProvider& askPassword,
                        OpenFor purpose = OpenFor::Counter);

// The database in use as a person may see it: the SQLite file, or the
// PostgreSQL server's address (user, host, port, database) without any
// password or connect option. Empty when none is open.
QString DatabaseInUse();

// Closes the connection; the reconnection of a lost server connection stops
// first.
void CloseDatabase();

} // namespace tiravo
