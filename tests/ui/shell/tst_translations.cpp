// The translations: every text of the sources has a finished German
// translation that keeps its placeholders and its one keyboard letter; the
// language follows the settings file, then the desktop; English shows the
// program's own texts, German translates them, and neither changes how dates,
// times and amounts are written.
#include "core/booking/SeatMap.h"
#include "core/program/Dates.h"
#include "core/program/Language.h"
#include "ui/shell/MDIMain.h"
#include "ui/widgets/FormHelpers.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <algorithm>

using namespace tiravo;

namespace {

struct Message
{
    QString context;
    QString source;
    QString translation;
    bool finished = false;
};

// The text of the element the reader is at; <byte value="xd"/> stands for a
// control character.
QString elementText(QXmlStreamReader& xml)
{
    QString text;
    const QString name = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters())
            text += xml.text();
        else if (xml.isStartElement() && xml.name() == QLatin1String("byte"))
            text += QChar(xml.attributes().value("value").mid(1).toUShort(nullptr, 16));
        else if (xml.isEndElement() && xml.name() == name)
            break;
    }
    return text;
}

QList<Message> readTs(const QString& path)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = elementText(xml);
        } else if (xml.name() == QLatin1String("message")) {
            messages.append({context, {}, {}, false});
        } else if (xml.name() == QLatin1String("source")) {
            messages.last().source = elementText(xml);
        } else if (xml.name() == QLatin1String("translation")) {
            const bool unfinished = !xml.attributes().value("type").isEmpty();
            messages.last().translation = elementText(xml);
            messages.last().finished = !unfinished && !messages.last().translation.isEmpty();
        }
    }
    return xml.hasError() ? QList<Message>() : messages;
}

QString key(const Message& m)
{
    return m.context + QStringLiteral(" | ") + m.source;
}

QStringList placeholders(const QString& text)
{
    QStringList found;
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("%\\d+")).globalMatch(text);
    while (it.hasNext())
        found.append(it.next().captured());
    std::sort(found.begin(), found.end());
    return found;
}

// The keyboard letters of a caption: "&" before a letter ("&&" is an ampersand).
int accelerators(const QString& text)
{
    return int(text.count(QLatin1Char('&')) - 2 * text.count(QStringLiteral("&&")));
}

QChar keyLetter(const QString& text)
{
    QString plain = text;
    plain.remove(QStringLiteral("&&"));
    const qsizetype at = plain.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < plain.size() ? plain.at(at + 1).toLower() : QChar();
}

// The captions of a screen that share a German keyboard letter while their
// English captions do not.
QStringList clashingLetters(const QList<Message>& screen)
{
    QHash<QChar, QList<Message>> byLetter;
    for (const Message& m : screen) {
        if (const QChar letter = keyLetter(m.translation); !letter.isNull())
            byLetter[letter].append(m);
    }
    QStringList clashes;
    for (const QList<Message>& same : std::as_const(byLetter)) {
        for (const Message& m : same) {
            if (keyLetter(m.source) != keyLetter(same.first().source))
                clashes.append(same.first().translation + QStringLiteral(" / ") + m.translation);
        }
    }
    return clashes;
}

QStringList menuTitles(const MDIMain& main)
{
    QStringList titles;
    for (const QAction* menu : main.menuBar()->actions())
        titles.append(menu->text());
    return titles;
}

const QString ShippedTs = QStringLiteral(TIRAVO_SOURCE_DIR "/translations/tiravo_de.ts");

// A text as it shows: no keyboard marks, blanks run together.
QString shown(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text.simplified();
}

// A menu entry or button as a sentence names it: without "..." and blanks.
QString named(QString text)
{
    text = shown(text);
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.trimmed();
}

// The pages of the guide in a language, as plain text, one string a page.
QMap<QString, QString> guidePages(const QString& language)
{
    QDir dir(QStringLiteral(TIRAVO_SOURCE_DIR "/docs/guide"));
    if (language != QLatin1String("en"))
        dir.cd(language);
    QMap<QString, QString> pages;
    for (const QString& name : dir.entryList({QStringLiteral("*.html")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QTextDocument page;
        page.setHtml(QString::fromUtf8(file.readAll()));
        pages.insert(name, page.toPlainText().simplified());
    }
    return pages;
}

// The screens that open inside the main window: the menu bar's letters are
// theirs too.
const QStringList InsideMainWindow = {
    QStringLiteral("tiravo::FrmChangePwd"),    QStringLiteral("tiravo::FrmClass"),
    QStringLiteral("tiravo::FrmCloseSession"), QStringLiteral("tiravo::FrmCreate"),
    QStringLiteral("tiravo::FrmDistributor"),  QStringLiteral("tiravo::FrmFirstSteps"),
    QStringLiteral("tiravo::FrmMovie"),        QStringLiteral("tiravo::FrmReport"),
    QStringLiteral("tiravo::FrmSeatPlan"),     QStringLiteral("tiravo::FrmSettings"),
    QStringLiteral("tiravo::FrmWindow"),       QStringLiteral("tiravo::frmAbout")};

// Captions of a screen's context that its window does not show together with
// the others (by their English text).
const QList<std::pair<QString, QString>> ShownApart = {
    // The buttons of the seat plan's question before it closes: a box of its own.
    {QStringLiteral("tiravo::FrmSeatPlan"), QStringLiteral("&Save")},
    {QStringLiteral("tiravo::FrmSeatPlan"), QStringLiteral("&Discard")},
    // The booking screen takes Alt+B from the menu bar while it has the
    // keyboard: its Book button (tst_frmwindow).
    {QStringLiteral("tiravo::FrmWindow"), QStringLiteral("MDIMain:&Book Seats")},
};

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everySourceTextIsTranslated();
    void translationsKeepPlaceholdersAndKeys();
    void noTwoCaptionsOfAWindowShareALetter_data();
    void noTwoCaptionsOfAWindowShareALetter();
    void languageFollowsTheSettingThenTheDesktop_data();
    void languageFollowsTheSettingThenTheDesktop();
    void screensSpeakTheChosenLanguage_data();
    void screensSpeakTheChosenLanguage();
    void guideQuotesTheProgram_data();
    void guideQuotesTheProgram();
    void cleanupTestCase() { InstallTranslations(QStringLiteral("en")); }
};

// The sources read afresh by lupdate, against the shipped German file: a
// new, changed or removed text fails here until the file is brought up to date
// (cmake --build <tree> --target tiravo_lupdate) and translated.
void TestTranslations::everySourceTextIsTranslated()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fresh = dir.filePath(QStringLiteral("fresh_de.ts"));
    QProcess lupdate;
    lupdate.setWorkingDirectory(QStringLiteral(TIRAVO_SOURCE_DIR));
    lupdate.start(QStringLiteral(TIRAVO_LUPDATE),
                  {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                   QStringLiteral("-extensions"), QStringLiteral("cpp,h"), QStringLiteral("src"),
                   QStringLiteral("-ts"), fresh});
    QVERIFY(lupdate.waitForFinished(120000));
    QCOMPARE(lupdate.exitCode(), 0);

    const QList<Message> sources = readTs(fresh);
    const QList<Message> shipped = readTs(ShippedTs);
    QVERIFY(sources.size() > 100);
    QVERIFY(!shipped.isEmpty());
    QSet<QString> inSources;
    for (const Message& m : sources)
        inSources.insert(key(m));
    QSet<QString> inShipped;
    QStringList unfinished;
    QStringList vanished;
    for (const Message& m : shipped) {
        inShipped.insert(key(m));
        if (!m.finished)
            unfinished.append(key(m));
        if (!inSources.contains(key(m)))
            vanished.append(key(m));
    }
    QStringList missing;
    for (const QString& k : inSources) {
        if (!inShipped.contains(k))
            missing.append(k);
    }
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("not in tiravo_de.ts:\n") + missing.join(u'\n')));
    QVERIFY2(unfinished.isEmpty(),
             qPrintable(QStringLiteral("not translated:\n") + unfinished.join(u'\n')));
    QVERIFY2(vanished.isEmpty(),
             qPrintable(QStringLiteral("no longer in the sources:\n") + vanished.join(u'\n')));
}

void TestTranslations::translationsKeepPlaceholdersAndKeys()
{
    const QList<Message> shipped = readTs(ShippedTs);
    QVERIFY(!shipped.isEmpty());
    QStringList wrong;
    for (const Message& m : shipped) {
        if (placeholders(m.source) != placeholders(m.translation))
            wrong.append(key(m) + QStringLiteral(": placeholders"));
        if (accelerators(m.source) != accelerators(m.translation))
            wrong.append(key(m) + QStringLiteral(": keyboard letter"));
        // Captions are indented by their leading blanks, messages glued by them.
        if (m.source.startsWith(u' ') != m.translation.startsWith(u' ') ||
            m.source.endsWith(u' ') != m.translation.endsWith(u' '))
            wrong.append(key(m) + QStringLiteral(": blanks at the ends"));
    }
    // Within a screen a letter leads to one control, as the English captions'
    // letters do (a screen is a context).
    QMap<QString, QList<Message>> screens;
    for (const Message& m : shipped)
        screens[m.context].append(m);
    for (auto it = screens.cbegin(); it != screens.cend(); ++it) {
        for (const QString& clash : clashingLetters(it.value()))
            wrong.append(it.key() + QStringLiteral(": one keyboard letter for ") + clash);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

void TestTranslations::noTwoCaptionsOfAWindowShareALetter_data()
{
    QTest::addColumn<bool>("german");
    QTest::newRow("English") << false;
    QTest::newRow("German") << true;
}

// Two captions with one letter: Alt and the letter only moves the keyboard
// between them, and reaches neither. A screen is a context; a screen inside
// the main window shares the menu bar.
void TestTranslations::noTwoCaptionsOfAWindowShareALetter()
{
    QFETCH(bool, german);
    const QList<Message> shipped = readTs(ShippedTs);
    QVERIFY(!shipped.isEmpty());
    QStringList menuBar;
    {
        QCOMPARE(InstallTranslations(QStringLiteral("en")), QStringLiteral("en"));
        MDIMain main;
        menuBar = menuTitles(main);
    }
    QMap<QString, QStringList> windows; // captions by screen, as shown
    for (const Message& m : shipped) {
        if (!ShownApart.contains(std::pair(m.context, m.source)))
            windows[m.context].append(german ? m.translation : m.source);
        if (m.context != QLatin1String("tiravo::MDIMain") || !menuBar.contains(m.source))
            continue;
        for (const QString& screen : InsideMainWindow) {
            if (!ShownApart.contains(std::pair(screen, QStringLiteral("MDIMain:") + m.source)))
                windows[screen].append(german ? m.translation : m.source);
        }
    }
    QStringList clashes;
    for (auto it = windows.cbegin(); it != windows.cend(); ++it) {
        QHash<QChar, QStringList> byLetter;
        for (const QString& caption : it.value()) {
            const QChar letter = keyLetter(caption);
            if (!letter.isNull() && !byLetter[letter].contains(caption))
                byLetter[letter].append(caption);
        }
        for (const QStringList& same : std::as_const(byLetter)) {
            if (same.size() > 1)
                clashes.append(it.key() + QStringLiteral(": ") + same.join(QStringLiteral(" / ")));
        }
    }
    clashes.sort();
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(u'\n')));
}

void TestTranslations::languageFollowsTheSettingThenTheDesktop_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("desktop");
    QTest::addColumn<QString>("language");
    const QStringList german = {QStringLiteral("de-DE"), QStringLiteral("de")};
    QTest::newRow("German desktop") << QString() << german << "de";
    QTest::newRow("Austrian desktop, LANG form") << QString() << QStringList{"de_AT.UTF-8"} << "de";
    QTest::newRow("French first, then German") << QString() << QStringList{"fr-FR", "de"} << "de";
    QTest::newRow("a language it does not speak") << QString() << QStringList{"fr-FR"} << "en";
    QTest::newRow("C locale") << QString() << QStringList{"C"} << "en";
    QTest::newRow("English chosen on a German desktop") << "en" << german << "en";
    QTest::newRow("German chosen on an English desktop") << "de" << QStringList{"en-US"} << "de";
}

void TestTranslations::languageFollowsTheSettingThenTheDesktop()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, desktop);
    QFETCH(QString, language);
    QCOMPARE(LanguageFor(setting, desktop), language);
}

void TestTranslations::screensSpeakTheChosenLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("menus");
    QTest::addColumn<QString>("noHall");
    QTest::newRow("en") << "en"
                        << QStringList{"&Admin", "&Masters", "&Book Seats", "Reports",
                                       "Tiravo &Help"}
                        << "Currently no hall configured!";
    QTest::newRow("de") << "de"
                        << QStringList{"Verw&altung", "Sta&mmdaten", "Plätze &buchen", "Berichte",
                                       "Tiravo-&Hilfe"}
                        << "Zurzeit ist kein Saal eingerichtet!";
}

void TestTranslations::screensSpeakTheChosenLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, menus);
    QFETCH(QString, noHall);
    const QString date = FormatDate(QDate(2026, 12, 24));
    const QString amount = NumberText(1234.5);
    const QString localeName = QLocale().name();

    QCOMPARE(InstallTranslations(language), language);
    {
        MDIMain main;
        QCOMPARE(menuTitles(main), menus);
    }
    QCOMPARE(QCoreApplication::translate("tiravo::MDIMain", "Currently no hall configured!"),
             noHall);
    // Dates, times and amounts keep the program's forms in every language.
    QCOMPARE(FormatDate(QDate(2026, 12, 24)), date);
    QCOMPARE(date, QStringLiteral("24/12/2026"));
    QCOMPARE(NumberText(1234.5), amount);
    QCOMPARE(AmountText(1234.5), QStringLiteral("1234.5"));
    QCOMPARE(QLocale().name(), localeName);
}

void TestTranslations::guideQuotesTheProgram_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en";
    QTest::newRow("German") << "de";
}

// What the guide quotes ("...") and the menu paths it names (Masters > Movie)
// are the program's own texts in the guide's language: a caption renamed in
// the program, or translated anew, fails here until the guide says it too.
// A quote may leave out what a message fills in ("...").
void TestTranslations::guideQuotesTheProgram()
{
    QFETCH(QString, language);
    const QList<Message> shipped = readTs(ShippedTs);
    QVERIFY(!shipped.isEmpty());
    QStringList texts;
    QSet<QString> entries;
    for (const Message& m : shipped) {
        const QString text = language == QLatin1String("en") ? m.source : m.translation;
        texts.append(shown(text));
        entries.insert(named(text));
    }
    auto said = [&](const QString& piece) {
        return std::any_of(texts.cbegin(), texts.cend(),
                           [&](const QString& text) { return text.contains(piece); });
    };
    const QMap<QString, QString> pages = guidePages(language);
    QVERIFY(pages.size() >= 5);
    QStringList wrong;
    static const QRegularExpression quote(QStringLiteral("\"([^\"]*)\""));
    // A composed message is quoted with "..." for what is filled in; its
    // parts meet at ": ".
    static const QRegularExpression gap(QStringLiteral("\\.\\.\\.|\u2026|: "));
    static const QRegularExpression glue(QStringLiteral("^[\\s:;,.]+|[\\s:;,.]+$"));
    static const QRegularExpression edge(QStringLiteral("^[(\\[]+|[.,;:)\\]]+$"));
    for (auto page = pages.cbegin(); page != pages.cend(); ++page) {
        for (auto it = quote.globalMatch(page.value()); it.hasNext();) {
            const QString quoted = it.next().captured(1);
            if (quoted.size() < 3)
                continue; // a character, as "@"
            for (QString piece : quoted.split(gap, Qt::SkipEmptyParts)) {
                piece.remove(glue);
                if (!piece.isEmpty() && !said(piece))
                    wrong.append(page.key() + QStringLiteral(": \"") + quoted + u'"');
            }
        }
        // Each side of a " > " is a menu or its entry: the nearest words that
        // make one.
        const QStringList words = page.value().split(u' ');
        for (qsizetype at = 0; at < words.size(); ++at) {
            if (words.at(at) != QLatin1String(">"))
                continue;
            auto entryOf = [&](int direction) {
                QStringList taken;
                for (qsizetype k = at + direction; k >= 0 && k < words.size() && taken.size() < 5;
                     k += direction) {
                    if (direction < 0)
                        taken.prepend(words.at(k));
                    else
                        taken.append(words.at(k));
                    QString candidate = taken.join(u' ');
                    candidate.remove(edge);
                    if (entries.contains(named(candidate)))
                        return true;
                }
                return false;
            };
            if (!entryOf(-1) || !entryOf(+1))
                wrong.append(page.key() + QStringLiteral(": ") +
                             words.mid(qMax<qsizetype>(0, at - 3), 7).join(u' '));
        }
    }
    QVERIFY2(wrong.isEmpty(),
             qPrintable(QStringLiteral("not the program's texts:\n") + wrong.join(u'\n')));
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
