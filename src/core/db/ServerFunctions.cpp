#include "core/db/ServerFunctions.h"

#include "core/db/Sql.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QTimeZone>

namespace tiravo {

namespace {

// The files of the owner's functions, in the order that they build on each
// other, each run as one script; every statement in them may run again, so
// that the creation and each upgrade run the same files.
const char* const SqlFiles[] = {"objects", "helpers",   "audit", "masters", "sessions",
                                "booking", "telephone", "web",   "rights"};

// The functions keep the time zone of the transaction that creates them: the
// zone of the computer that installs or upgrades, which is the cinema's, as
// the counters stamp their own times in local time; the server's own zone
// where PostgreSQL does not know that name.
QString installZone()
{
    QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    zone.remove(QLatin1Char('\''));
    return QStringLiteral("do $do$ begin if exists (select 1 from pg_timezone_names where name = "
                          "'%1') then perform set_config('timezone', '%1', true); end if; "
                          "end $do$")
        .arg(zone);
}

QByteArray sha256(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

} // namespace

QStringList SplitSqlStatements(const QString& script)
{
    QStringList statements;
    QString current;
    QString dollarTag; // inside $tag$ ... $tag$ when not empty
    const int n = script.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = script.at(i);
        if (!dollarTag.isEmpty()) {
            if (c == QLatin1Char('$') && script.mid(i, dollarTag.size()) == dollarTag) {
                current += dollarTag;
                i += dollarTag.size() - 1;
                dollarTag.clear();
            } else {
                current += c;
            }
            continue;
        }
        if (c == QLatin1Char('-') && script.mid(i, 2) == QLatin1String("--")) {
            const int end = script.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end;
            current += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('\'')) {
            const int end = script.indexOf(QLatin1Char('\''), i + 1);
            const int stop = end < 0 ? n - 1 : end;
            current += script.mid(i, stop - i + 1);
            i = stop;
            continue;
        }
        if (c == QLatin1Char('$')) {
            const int end = script.indexOf(QLatin1Char('$'), i + 1);
            const QString tag = end < 0 ? QString() : script.mid(i, end - i + 1);
            static const QRegularExpression name(QStringLiteral("^\\$[A-Za-z_]*\\$$"));
            if (!tag.isEmpty() && name.match(tag).hasMatch()) {
                dollarTag = tag;
                current += tag;
                i = end;
                continue;
            }
        }
        if (c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty())
                statements.append(current.trimmed());
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        statements.append(current.trimmed());
    return statements;
}

QStringList ServerObjectStatements(bool postgres)
{
    if (!postgres)
        return {};
    // The files drop what may not be there yet: no notice of each.
    QStringList statements{QStringLiteral("set local client_min_messages = warning"),
                           installZone()};
    for (const char* name : SqlFiles) {
        QFile file(QStringLiteral(":/sql/%1.sql").arg(QLatin1String(name)));
        if (!file.open(QIODevice::ReadOnly)) {
            // Built in: missing only in a broken build, which the statement says.
            statements.append(QStringLiteral("do $do$ begin raise exception 'the server's "
                                             "functions %1.sql are missing from this build'; "
                                             "end $do$")
                                  .arg(QLatin1String(name)));
            continue;
        }
        statements.append(QString::fromUtf8(file.readAll()));
    }
    return statements;
}

QByteArray ServerProof(const QByteArray& key, const QByteArray& nonce)
{
    const QByteArray stored = sha256(key);
    const QByteArray mac =
        QMessageAuthenticationCode::hash(nonce, stored, QCryptographicHash::Sha256);
    QByteArray proof = key;
    for (int i = 0; i < proof.size() && i < mac.size(); ++i)
        proof[i] = char(proof.at(i) ^ mac.at(i));
    return proof;
}

QByteArray PasswordKey(const QString& hash)
{
    const int last = hash.lastIndexOf(QLatin1Char('$'));
    if (last < 0 || !hash.startsWith(QLatin1String("$argon2id$")))
        return {};
    return sha256(hash.mid(last + 1).toUtf8());
}

QString PasswordVerifier(const QString& hash)
{
    const QByteArray key = PasswordKey(hash);
    if (key.isEmpty())
        return {};
    return hash.left(hash.lastIndexOf(QLatin1Char('$'))) + QStringLiteral("$scram:") +
           QString::fromLatin1(sha256(key).toHex());
}

} // namespace tiravo
