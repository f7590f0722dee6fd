/*
 * Fills a newly created database with the demo cinema for today's date, then shows the demo's
 * users in a message box that is the only place their passwords appear. FillDemoAndWelcome runs
 * FillDemoCinema under a wait cursor and builds an HTML message whose user table comes from
 * userTable. On failure the table holds only ADMIN's row; on success it holds every user. ADMIN is
 * the first name in DemoUserNames. When ADMIN's password came from the environment, the table
 * names the variable instead of the password.
 */
#include "ui/shell/DemoStart.h"

#include "core/db/Sql.h"
#include "core/program/Messages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>

namespace tiravo {

namespace {
// This file's texts, translated under the context DemoStart.
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(DemoStart)
};
} // namespace

namespace {

// The users as a table, the passwords in a typewriter face, where 0 and O
// would differ (the demo's passwords leave both out).
QString userTable(const QList<DemoUser>& users, bool adminFromEnvironment, bool adminOnly)
{
    QString rows;
    for (const DemoUser& user : users) {
        // ADMIN is recognised by matching the first name of DemoUserNames, not by its place in
        // users.
        const bool admin = user.name == DemoUserNames.first();
        // With adminOnly, every other user is skipped, so the failure message lists the
        // administrator row alone.
        if (adminOnly && !admin)
            continue;
        // Names and passwords are HTML-escaped because the table goes into rich text, where a
        // password holding < would otherwise be read as markup.
        const QString password =
            admin && adminFromEnvironment
                ? Tr::tr("(given by TIRAVO_ADMIN_PASSWORD)")
                : QStringLiteral("<tt><b>%1</b></tt>").arg(user.password.toHtmlEscaped());
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                    .arg(user.name.toHtmlEscaped(), password);
    }
    return QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\">%1</table>").arg(rows);
}

} // namespace

bool FillDemoAndWelcome(const QString& databaseName, const QList<DemoUser>& users,
                        bool adminFromEnvironment)
{
    const QString title = Tr::tr("Tiravo - Demo Cinema");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DemoResult outcome = FillDemoCinema(QDate::currentDate(), users);
    // The cursor is restored before either message box opens, so neither box shows the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    const QString database = databaseName.toHtmlEscaped();
    // Every outcome other than Filled still shows ADMIN's password, because the database exists
    // even though the demo was not written.
    if (outcome != DemoOutcome::Filled) {
        // NotEmpty gets a fixed translated reason; any other failure passes on the error's own
        // reason, which is escaped below like the database name.
        const QString reason = outcome == DemoOutcome::NotEmpty
                                   ? Tr::tr("the database holds halls already")
                                   : outcome.error.reason;
        MsgBox(Tr::tr("<p>The demo cinema could not be written into %1: %2.</p><p>The "
                      "database is there without it. Note the password of ADMIN now; it "
                      "is shown only this once:</p>%3")
                   .arg(database, reason.toHtmlEscaped(),
                        userTable(users, adminFromEnvironment, true)),
               title, MsgIcon::Critical);
        return false;
    }
    MsgBox(Tr::tr("<p>The demo cinema is ready in<br>%1</p><p>Log in as one of these "
                  "users. Note the passwords now: they are shown only this once.</p>%2"
                  "<p>Today's shows are partly sold. To sell a ticket: <b>Book Seats</b>, "
                  "<b>SCREEN 1 - Window Booking</b>; choose a show, click free seats, "
                  "then <b>Book Seats</b>.</p>")
               .arg(database, userTable(users, adminFromEnvironment, false)),
           title, MsgIcon::Information);
    return true;
}

} // namespace tiravo
