#pragma once

#include <QList>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <typeindex>
#include <unordered_map>

class QAction;
class QMenu;

namespace tiravo {

class ReportControl;

// The main window: the frame of every screen and the owner of the menus.
class MDIMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit MDIMain(QWidget* parent = nullptr);
    ~MDIMain() override;

    // The one main window of the program (nullptr before it exists).
    static MDIMain* instance();

    QMdiArea* mdiArea() const { return mdiArea_; }

    // Shows the one instance of a screen, creating it on first use, or brings
    // it to the front when it is open already. Child screens live inside the
    // main window; the others are windows of their own.
    template <class Screen>
    Screen* ShowScreen(bool child = true);

    // Adds a new child window holding the screen (for screens that may be
    // open several times, such as the booking screen).
    QMdiSubWindow* AddChild(QWidget* screen);

    // Closes every window of the program but the main window.
    void CloseAllScreens();

    // The menus and their entries, named as the program names them.
    QMenu* MnuAdmin = nullptr;
    QAction* MnuUser = nullptr;
    QAction* MnuChange = nullptr;
    QAction* mnuSep2 = nullptr;
    QAction* MnuTerminate = nullptr;
    QAction* MnuLogOff = nullptr;
    QAction* MnuExit = nullptr;
    QMenu* MnuMaster = nullptr;
    QAction* MnuHall = nullptr;
    QAction* MnuClass = nullptr;
    QAction* MnuSeat = nullptr;
    QAction* mnuSep = nullptr;
    QAction* MnuDistributor = nullptr;
    QAction* MnuMovie = nullptr;
    QMenu* MnuBooking = nullptr;
    QList<QAction*> MnuHall1; // the Book Seats entries, by index
    QMenu* mnureports = nullptr;
    QAction* mnuGen = nullptr;
    QAction* mnuSep1 = nullptr;
    QAction* MnuRepWindow = nullptr;
    QAction* MnuRepTele = nullptr;
    QAction* MnuRepComp = nullptr;
    QAction* MnuCancel = nullptr;
    QMenu* MnuHelp = nullptr;
    QAction* MnuAbout = nullptr;

    // The report control that every print goes through.
    ReportControl* CryRep = nullptr;

private:
    void buildMenus();
    QWidget* findScreen(std::type_index type) const;
    void remember(std::type_index type, QWidget* screen);

    QMdiArea* mdiArea_ = nullptr;
    std::unordered_map<std::type_index, QPointer<QWidget>> screens_;
};

template <class Screen>
Screen* MDIMain::ShowScreen(bool child)
{
    if (auto* open = qobject_cast<Screen*>(findScreen(typeid(Screen)))) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget()))
            mdiArea_->setActiveSubWindow(sub);
        open->window()->raise();
        open->window()->activateWindow();
        return open;
    }
    auto* screen = new Screen;
    remember(typeid(Screen), screen);
    if (child) {
        AddChild(screen)->show();
    } else {
        screen->setParent(this, Qt::Window);
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->show();
    }
    return screen;
}

// Names the Book Seats entries after the halls, in the order of their names,
// adding entries as needed; never hides one.
void LoadHallMenu();

// Closes a screen: its child window when it has one, else the screen itself.
// Screens are discarded on closing.
void CloseScreen(QWidget* screen);

// Places a screen in the middle of the main window's inner area.
void CentreOnMain(QWidget* screen);

} // namespace tiravo
