/*
 * Chooses the language of the program's texts, keeps that choice in the user's settings and
 * installs the matching translations. LanguageFor turns a setting into a language the program
 * speaks, and InstallTranslations swaps in the program's and Qt's translators for it. The
 * file-wide translators and the installed name hold the result for InstalledLanguage. Each new
 * install first removes the translators of the one before.
 */
#include "core/program/Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QTranslator>
#include <memory>

namespace tiravo {

namespace {
// This file's texts, translated under the context Language.
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(Language)
};

const QString LanguageKey = QStringLiteral("language");

// The translators in use, owned here so that a new choice replaces them.
std::unique_ptr<QTranslator> programTranslator;
std::unique_ptr<QTranslator> qtTranslator;
QString installed = QStringLiteral("en");

void removeTranslators()
{
    // Each translator is removed from the application before it is destroyed, so the application
    // never keeps a translator that no longer exists.
    for (std::unique_ptr<QTranslator>* t : {&programTranslator, &qtTranslator}) {
        if (*t) {
            QCoreApplication::removeTranslator(t->get());
            t->reset();
        }
    }
}

} // namespace

QString LanguageSetting()
{
    const QSettings settings(QStringLiteral("tiravo"), QStringLiteral("tiravo"));
    const QString language = settings.value(LanguageKey).toString();
    // A stored value that is not in ProgramLanguages reads as the empty setting.
    return ProgramLanguages.contains(language) ? language : QString();
}

bool WriteLanguageSetting(const QString& language, QString* error)
{
    QSettings settings(QStringLiteral("tiravo"), QStringLiteral("tiravo"));
    // Any other value, the empty one included, removes the key, so a missing key stands for the
    // desktop's language.
    if (ProgramLanguages.contains(language))
        settings.setValue(LanguageKey, language);
    else
        settings.remove(LanguageKey);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    if (error)
        *error = Tr::tr("the settings file %1 cannot be written")
                     .arg(QDir::toNativeSeparators(settings.fileName()));
    return false;
}

QString LanguageFor(const QString& setting, const QStringList& desktopLanguages)
{
    if (ProgramLanguages.contains(setting))
        return setting;
    for (const QString& name : desktopLanguages) {
        // "de", "de-AT", "de_DE.UTF-8": the language is what comes first.
        const QString language = name.section(QRegularExpression(QStringLiteral("[-_.@]")), 0, 0);
        if (ProgramLanguages.contains(language.toLower()))
            return language.toLower();
    }
    return QStringLiteral("en");
}

QString LanguageFor(const QString& setting)
{
    // uiLanguages() reads LANGUAGE first, as gettext does, then the locale.
    return LanguageFor(setting, QLocale::system().uiLanguages());
}

QString InstallTranslations(const QString& setting)
{
    removeTranslators();
    // This is reset before anything can fail, so a translation that does not load leaves English
    // recorded.
    installed = QStringLiteral("en");
    const QString language = LanguageFor(setting);
    if (language == QLatin1String("en"))
        return language;
    programTranslator = std::make_unique<QTranslator>();
    if (programTranslator->load(QStringLiteral(":/i18n/tiravo_") + language))
        QCoreApplication::installTranslator(programTranslator.get());
    else
        programTranslator.reset();
    // Qt's own texts: the buttons of message boxes and file dialogs.
    qtTranslator = std::make_unique<QTranslator>();
    if (qtTranslator->load(QStringLiteral("qtbase_") + language,
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTranslator.get());
    else
        qtTranslator.reset();
    // Only the program's own translation decides the language returned; a missing Qt translation
    // still leaves the program's texts translated.
    if (programTranslator)
        installed = language;
    return installed;
}

QString InstalledLanguage()
{
    return installed;
}

} // namespace tiravo
