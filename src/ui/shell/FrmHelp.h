#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

class QPushButton;
class QTextBrowser;

namespace tiravo {

// The user guide that comes with the program: HTML pages built into it,
// shown in a window of its own beside the screens (Help > User Guide, F1).
class FrmHelp : public QWidget
{
    Q_OBJECT
public:
    explicit FrmHelp(QWidget* parent = nullptr);

    QTextBrowser* TxtGuide = nullptr;
    QPushButton* CmdContents = nullptr;
    QPushButton* CmdBack = nullptr;
    QPushButton* CmdForward = nullptr;
    QPushButton* CmdClose = nullptr;

    // Shows a page of the guide, with its anchor: "counter.html#keys".
    void ShowPage(const QString& page);
    // The page shown, in the same form.
    QString currentPage() const;
};

// A screen of the program and the page of the guide that tells of it.
struct HelpTopic
{
    const char* screen; // the screen's class, as its meta-object names it
    const char* page;
};
const QList<HelpTopic>& HelpTopics();

// The guide's contents page, where help for anything without a page of its
// own begins.
inline const QString GuideContents = QStringLiteral("index.html");

// The page for a widget: that of the first screen among it and its parents
// that has one, else the contents.
QString HelpPageFor(const QWidget* widget);

// The folder of the guide's pages in the program's language: ":/guide/de/",
// or ":/guide/" (English) when the guide has no pages in it.
QString GuideFolder();
// Where a page of the guide is read from.
QUrl GuideUrl(const QString& page);

} // namespace tiravo
