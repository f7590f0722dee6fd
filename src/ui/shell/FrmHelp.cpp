/*
 * Shows the built-in user guide in a browser window and finds the page of the guide that fits a
 * screen. The constructor wires the Back and Forward buttons to the browser's history signals, so
 * they are enabled only while there is history to move through. HelpPageFor matches the
 * meta-object class names of a widget and its parents against the HelpTopics table. GuideFolder
 * and GuideUrl turn a page name such as "admin.html#halls" into a resource URL in the program's
 * language, falling back to the English folder.
 */
#include "ui/shell/FrmHelp.h"

#include "core/program/Language.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tiravo {

FrmHelp::FrmHelp(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(tr("Tiravo - User Guide"));
    setAccessibleName(windowTitle());

    TxtGuide = new QTextBrowser;
    TxtGuide->setAccessibleName(tr("User Guide"));
    TxtGuide->setOpenLinks(true);
    TxtGuide->setOpenExternalLinks(true);
    CmdContents = new QPushButton(tr("&Contents"));
    CmdBack = new QPushButton(tr("&Back"));
    CmdForward = new QPushButton(tr("&Forward"));
    CmdClose = new QPushButton(tr("C&lose"));
    // Both stay off until the browser reports history through backwardAvailable and
    // forwardAvailable, connected below.
    CmdBack->setEnabled(false);
    CmdForward->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CmdContents);
    buttons->addWidget(CmdBack);
    buttons->addWidget(CmdForward);
    buttons->addStretch(1);
    buttons->addWidget(CmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(TxtGuide, 1);

    connect(CmdContents, &QPushButton::clicked, this, [this] { ShowPage(GuideContents); });
    connect(CmdBack, &QPushButton::clicked, TxtGuide, &QTextBrowser::backward);
    connect(CmdForward, &QPushButton::clicked, TxtGuide, &QTextBrowser::forward);
    connect(TxtGuide, &QTextBrowser::backwardAvailable, CmdBack, &QPushButton::setEnabled);
    connect(TxtGuide, &QTextBrowser::forwardAvailable, CmdForward, &QPushButton::setEnabled);
    connect(CmdClose, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    resize(820, 640);
    // The window opens on the contents, so it never shows an empty browser.
    ShowPage(GuideContents);
}

void FrmHelp::ShowPage(const QString& page)
{
    TxtGuide->setSource(GuideUrl(page));
}

QString FrmHelp::currentPage() const
{
    // fileName drops the folder, so "qrc:/guide/de/admin.html#halls" becomes "admin.html#halls",
    // the same form that ShowPage takes.
    const QUrl source = TxtGuide->source();
    const QString file = source.fileName();
    return source.hasFragment() ? file + QLatin1Char('#') + source.fragment() : file;
}

const QList<HelpTopic>& HelpTopics()
{
    // Built once on first call. Class names must match exactly, namespace included, because
    // HelpPageFor compares them with qstrcmp.
    static const QList<HelpTopic> topics = {
        {"tiravo::FrmWindow", "counter.html"},
        {"tiravo::FrmShift", "counter.html#shift"},
        {"tiravo::FrmFirstSteps", "admin.html#first-steps"},
        {"tiravo::FrmHall", "admin.html#halls"},
        {"tiravo::FrmClass", "admin.html#classes"},
        {"tiravo::FrmSeatPlan", "admin.html#seat-plan"},
        {"tiravo::FrmDistributor", "admin.html#distributors"},
        {"tiravo::FrmMovie", "admin.html#runs"},
        {"tiravo::FrmCreate", "admin.html#users"},
        {"tiravo::FrmChangePwd", "admin.html#passwords"},
        {"tiravo::FrmCloseSession", "admin.html#sessions"},
        {"tiravo::FrmReport", "admin.html#reports"},
        {"tiravo::FrmAudit", "admin.html#audit"},
        {"tiravo::FrmSettings", "admin.html#settings"},
        {"tiravo::frmLogin", "counter.html#login"},
        {"tiravo::frmAbout", "index.html"},
    };
    return topics;
}

QString HelpPageFor(const QWidget* widget)
{
    // Walks from the widget up through its parents, and the nearest one with a topic wins. A null
    // widget skips the loop and gives the contents.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const char* name = w->metaObject()->className();
        for (const HelpTopic& topic : HelpTopics()) {
            if (qstrcmp(topic.screen, name) == 0)
                return QString::fromLatin1(topic.page);
        }
    }
    return GuideContents;
}

QString GuideFolder()
{
    // The pages of the program's language, where the guide has them.
    const QString language = InstalledLanguage();
    const QString folder = QStringLiteral(":/guide/%1/").arg(language);
    // A language folder counts only if it holds the contents page. For example, with "de"
    // installed, ":/guide/de/index.html" must exist, otherwise ":/guide/" is used.
    return QFileInfo::exists(folder + GuideContents) ? folder : QStringLiteral(":/guide/");
}

QUrl GuideUrl(const QString& page)
{
    // Prefixing "qrc" makes ":/guide/de/" plus "index.html" into "qrc:/guide/de/index.html", a URL
    // that QTextBrowser can load from the resources.
    return QUrl(QStringLiteral("qrc") + GuideFolder() + page);
}

} // namespace tiravo
