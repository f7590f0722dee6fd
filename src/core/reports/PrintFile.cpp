/*
 * Names, reserves and checks the PDF files that prints are written to. ReservePrintFile builds a
 * name from the cleaned report name, the time, the host and the process id. It then creates the
 * file, so no other print can take that name. PrintFileComplete later tells whether a written file
 * ends as a finished PDF.
 */
#include "core/reports/PrintFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

namespace tiravo {

namespace {

// The computer's name as a part of a file name.
QString hostPart()
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]"));
    QString host = QSysInfo::machineHostName();
    host.replace(unsafe, QStringLiteral("_"));
    return host.isEmpty() ? QStringLiteral("host") : host;
}

} // namespace

QString SafeFileName(const QString& text)
{
    QString name = text;
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    // Trailing dots and spaces are cut: report. and report followed by a space both give report.
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return name;
}

QString ReservePrintFile(const QString& folder, const QString& name, const QDateTime& at,
                         QString* error)
{
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("the folder %1 cannot be created").arg(folder);
        return {};
    }
    const QString safe = SafeFileName(name);
    const QString stem = QStringLiteral("%1-%2-%3-%4")
                             .arg(safe.isEmpty() ? QStringLiteral("report") : safe,
                                  at.toString(QStringLiteral("yyyyMMdd-HHmmss")), hostPart())
                             .arg(QCoreApplication::applicationPid());
    const QDir dir(folder);
    for (int n = 1; n < 1000; ++n) {
        const QString path = dir.filePath(n == 1 ? stem + QStringLiteral(".pdf")
                                                 : stem + QStringLiteral("-%1.pdf").arg(n));
        QFile file(path);
        // NewOnly fails when the file already exists, so a file that opens is reserved for this
        // print. An existing file moves the loop on to the next number, up to -999.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        if (!file.exists()) {
            *error =
                QStringLiteral("the file %1 cannot be written (%2)").arg(path, file.errorString());
            return {};
        }
    }
    *error = QStringLiteral("the folder %1 holds too many prints of this second").arg(folder);
    return {};
}

bool PrintFileComplete(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 8)
        return false;
    // The marker ends the file, followed at most by a line break.
    file.seek(qMax<qint64>(0, file.size() - 32));
    return file.readAll().trimmed().endsWith("%%EOF");
}

} // namespace tiravo
