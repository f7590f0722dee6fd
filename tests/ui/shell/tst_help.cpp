// The user guide that the program carries, in English and German: every page
// a screen names exists with its anchor, every link and picture of the guide
// leads somewhere, the guide speaks the program's language, and the viewer
// goes there and back. (Which screen names which page, through F1,
// is tst_shell's.)
#include "core/program/Language.h"
#include "ui/shell/FrmHelp.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>

using namespace tiravo;

namespace {

// The folders of the guide: English, and each translation.
const QStringList Folders = {QStringLiteral(":/guide/"), QStringLiteral(":/guide/de/")};

// Returns the page's text, or an empty string when the file cannot be opened; an empty page file
// is therefore taken as missing too.
QString pageText(const QString& folder, const QString& file)
{
    // Each folder ends with '/', so this gives a resource path such as ":/guide/de/counter.html".
    QFile page(folder + file);
    if (!page.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(page.readAll());
}

// Whether "file#anchor" (or a file alone) is a page of the guide with that anchor.
QString missing(const QString& folder, const QString& target)
{
    // "counter.html#keys" gives file "counter.html" and anchor "keys"; "index.html" gives an empty
    // anchor, so only the page itself is checked.
    const QString file = target.section(QLatin1Char('#'), 0, 0);
    const QString anchor = target.section(QLatin1Char('#'), 1);
    const QString text = pageText(folder, file);
    if (text.isEmpty())
        return QStringLiteral("no page ") + folder + file;
    // The anchor is a plain text match on name="...", so an anchor given only as an id attribute
    // counts as missing.
    if (!anchor.isEmpty() && !text.contains(QStringLiteral("name=\"%1\"").arg(anchor)))
        return QStringLiteral("no anchor ") + folder + target;
    // The empty string means nothing is missing; otherwise the text names what is missing, for the
    // failure message.
    return {};
}

// Collects group 1 of every match in order, duplicates kept; the pattern must have that group.
QStringList captured(const QString& text, const QString& pattern)
{
    QStringList found;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext())
        found.append(it.next().captured(1));
    return found;
}

} // namespace

class TestHelp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyScreenHasAPage();
    void linksAndPicturesLeadSomewhere_data();
    void linksAndPicturesLeadSomewhere();
    void guideSpeaksTheProgramsLanguage();
    void viewerGoesThereAndBack();
};

void TestHelp::everyScreenHasAPage()
{
    // A floor of 14 topics, so that a list that comes back empty or short cannot pass the loop
    // below without checking anything.
    QVERIFY(HelpTopics().size() >= 14);
    for (const QString& folder : Folders) {
        // Each screen's page and anchor must exist in every folder; on failure the message names
        // the screen and what is missing.
        for (const HelpTopic& topic : HelpTopics())
            QVERIFY2(missing(folder, QString::fromLatin1(topic.page)).isEmpty(),
                     qPrintable(QLatin1String(topic.screen) + QLatin1Char(' ') +
                                missing(folder, QString::fromLatin1(topic.page))));
        // The contents page, which the viewer opens first, is checked in each folder too.
        QVERIFY(missing(folder, GuideContents).isEmpty());
    }
}

void TestHelp::linksAndPicturesLeadSomewhere_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("page");
    for (const QString& folder : Folders) {
        // Only the files directly in the folder are listed, so the English folder does not bring
        // in the German pages.
        const QStringList pages = QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files);
        // A floor of five pages, so that an unreadable folder cannot pass with no rows.
        QVERIFY(pages.size() >= 5);
        for (const QString& page : pages)
            QTest::newRow(qPrintable(folder + page)) << folder << page;
    }
}

void TestHelp::linksAndPicturesLeadSomewhere()
{
    QFETCH(QString, folder);
    QFETCH(QString, page);
    const QString text = pageText(folder, page);
    // Each page must have an h1 heading.
    QVERIFY(text.contains(QLatin1String("<h1>")));
    // Links are looked up in the page's own folder, so a German page must link to pages of the
    // German folder.
    for (QString link : captured(text, QStringLiteral("href=\"([^\"]+)\""))) {
        // A link within the page, such as "#keys" on counter.html, is checked as
        // "counter.html#keys".
        if (link.startsWith(QLatin1Char('#')))
            link = page + link;
        QVERIFY2(missing(folder, link).isEmpty(), qPrintable(missing(folder, link)));
    }
    // Only sources written right after "<img " are found.
    for (const QString& picture : captured(text, QStringLiteral("<img src=\"([^\"]+)\""))) {
        // cleanPath resolves "..", so ":/guide/de/../x.png" is loaded as ":/guide/x.png" and a
        // translation can use the English folder's pictures.
        const QImage image(QDir::cleanPath(folder + picture));
        QVERIFY2(!image.isNull(), qPrintable(picture));
        // Pictures must be at least 200 pixels wide.
        QVERIFY(image.width() >= 200);
    }
}

void TestHelp::guideSpeaksTheProgramsLanguage()
{
    // InstallTranslations returns the language it installed, so German must be available.
    QCOMPARE(InstallTranslations(QStringLiteral("de")), QStringLiteral("de"));
    {
        // While German is installed, pages are taken from the German folder, anchor kept.
        QCOMPARE(GuideUrl(QStringLiteral("counter.html#keys")),
                 QUrl(QStringLiteral("qrc:/guide/de/counter.html#keys")));
        FrmHelp help;
        // The viewer is created and released inside this block, before the language is switched
        // back.
        help.ShowPage(QStringLiteral("counter.html#keys"));
        QCOMPARE(help.currentPage(), QStringLiteral("counter.html#keys"));
        // The German text of the keys section shows that the German page was loaded.
        QVERIFY(help.TxtGuide->toPlainText().contains(QLatin1String("Strg+P")));
        QCOMPARE(help.CmdContents->text(), QStringLiteral("&Inhalt"));
    }
    // Back to English before the next test, which looks for the English "Ctrl+P".
    QCOMPARE(InstallTranslations(QStringLiteral("en")), QStringLiteral("en"));
    // English pages lie at the root of the guide.
    QCOMPARE(GuideUrl(GuideContents), QUrl(QStringLiteral("qrc:/guide/index.html")));
}

void TestHelp::viewerGoesThereAndBack()
{
    FrmHelp help;
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    // A new viewer opens on the contents page, with no history, so Back is disabled.
    QCOMPARE(help.currentPage(), GuideContents);
    QVERIFY(!help.CmdBack->isEnabled());

    help.ShowPage(QStringLiteral("counter.html#keys"));
    QCOMPARE(help.currentPage(), QStringLiteral("counter.html#keys"));
    // The English page is shown.
    QVERIFY(help.TxtGuide->toPlainText().contains(QLatin1String("Ctrl+P")));
    // Scrolled to its anchor, away from the top of the page.
    QVERIFY(help.TxtGuide->verticalScrollBar()->value() > 0);
    // One move gives a history: Back returns to the contents, and Forward goes to the keys section
    // again.
    QVERIFY(help.CmdBack->isEnabled());
    help.CmdBack->click();
    QCOMPARE(help.currentPage(), GuideContents);
    help.CmdForward->click();
    QCOMPARE(help.currentPage(), QStringLiteral("counter.html#keys"));
    // Contents goes to the contents page from anywhere.
    help.CmdContents->click();
    QCOMPARE(help.currentPage(), GuideContents);
    // Escape hides the viewer.
    QTest::keyClick(help.TxtGuide, Qt::Key_Escape);
    QVERIFY(!help.isVisible());
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
