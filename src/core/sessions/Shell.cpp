/*
 * Builds the Book Seats menu entries from table hall, pairing each hall's id with its
 * window-booking caption, and finds the first installed system-information program.
 */
#include "core/sessions/Shell.h"

#include "core/db/Sql.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace tiravo {

namespace {
// This file's texts, translated under the context Shell.
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(Shell)
};
} // namespace

DbResult<Choices> HallMenuEntries()
{
    enum { HallName, HallId };
    const Recordset halls =
        OpenRecordset(QStringLiteral("select hallname,hallid from hall order by 1"));
    if (!halls.ok())
        return halls.error();
    Choices entries;
    // Each entry pairs the hall id with its caption, in hall-name order.
    for (int row = 0; row < halls.RecordCount(); ++row)
        entries.append({halls.rowValue(row, HallId).toLongLong(),
                        BookingCaption(halls.rowValue(row, HallName).toString())});
    return entries;
}

QString BookingCaption(const QString& hallName)
{
    return hallName + Tr::tr(" - Window Booking");
}

QStringList SystemInfoPrograms()
{
    return {QStringLiteral("hardinfo2"), QStringLiteral("hardinfo"), QStringLiteral("kinfocenter"),
            QStringLiteral("lshw-gtk")};
}

QString FindSystemInfoProgram()
{
    const QStringList systemFolders = {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
    // Programs are tried in list order, and the first one found wins.
    for (const QString& program : SystemInfoPrograms()) {
        QString path = QStandardPaths::findExecutable(program);
        // Falls back to the two system folders for a program installed there but not on the search
        // path.
        if (path.isEmpty())
            path = QStandardPaths::findExecutable(program, systemFolders);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

} // namespace tiravo
