#pragma once

#include <QString>
#include <QStringList>

namespace tiravo {

// The languages the program speaks: English, the language of its texts, and
// the languages of its translations. The setting "" follows the desktop.
inline const QStringList ProgramLanguages = {QStringLiteral("en"), QStringLiteral("de")};

// The language chosen in the settings file: "" (the desktop's), "en" or "de".
QString LanguageSetting();
bool WriteLanguageSetting(const QString& language, QString* error);

// The language that a setting means here: the setting itself, else the first
// of the desktop's languages (QLocale::uiLanguages(): LANGUAGE, then LC_ALL,
// LC_MESSAGES, LANG) that the program speaks, else English.
QString LanguageFor(const QString& setting, const QStringList& desktopLanguages);
QString LanguageFor(const QString& setting);

// Installs the translations of the language (from LanguageFor), the
// program's and Qt's own, replacing those installed before; English removes
// them. Dates, times and amounts keep their fixed forms: the locale that
// formats them is left as it is. Returns the language installed.
QString InstallTranslations(const QString& setting);
// The language that InstallTranslations installed last ("en" before).
QString InstalledLanguage();

} // namespace tiravo
