#pragma once

#include "ui/widgets/ScreenHost.h"

#include <QList>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <typeindex>
#include <unordered_map>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QTimer;

namespace tiravo {

class DailyBackup;
class ReportControl;

// The main window: the frame of every screen and the owner of the menus.
class MDIMain : public QMainWindow, public ScreenHost
{
    Q_OBJECT
public:
    explicit MDIMain(QWidget* parent = nullptr);
    ~MDIMain() override;

    QMdiArea* mdiArea() const { return mdiArea_; }

    // The start-up after the database is open: shows the window maximised,
    // asks for the login and names the Book Seats entries after the halls.
    // False when the login was cancelled: the program is to end.
    bool Load();

    // Shows the login modally; false when it was cancelled. After a login the
    // daily backup runs when it is switched on.
    bool ShowLogin();

    // Switches on the daily backup of a SQLite database at the first log-in of
    // each day (the program does; tests of other screens leave it off).
    void setDailyBackup(bool on);
    DailyBackup* dailyBackup() const { return dailyBackup_; }

    // Closes every other window, marks the user "OUT" and asks for a new
    // login; Cancel there ends the program.
    void LogOff();
    // Nobody is logged in from now on: the user, the status bar's user panel
    // and the Log Off entry say so, while the login waits.
    void ClearSession();

    // A Book Seats entry was chosen: a new booking window for the hall of
    // that entry.
    void OpenBooking(int index);

    // Ends the program without a question and without touching any status
    // (Cancel at the login).
    void EndProgram();
    bool isEnding() const { return ending_; }

    // Shows the one instance of a screen, creating it on first use, or brings
    // it to the front when it is open already. Child screens live inside the
    // main window; the others are windows of their own.
    template <class Screen> Screen* ShowScreen(bool child = true);

    // Adds a new child window holding the screen (for screens that may be
    // open several times, such as the booking screen).
    QMdiSubWindow* AddChild(QWidget* screen);

    // The user guide, at the page of the screen that has the focus (or of the
    // active child screen), else at its contents.
    void ShowGuide();

    // Closes every window of the program but the main window. False when a
    // screen stayed open because its user kept unsaved work.
    bool CloseAllScreens();

    // What the screens ask of the main window. The Book Seats entries follow
    // the halls; the menus follow the rights of the session's user.
    ReportControl* printer() override { return CryRep; }
    void showScreen(QWidget* screen) override;
    void hallsChanged() override;
    void sessionStarted() override;
    void centre(QWidget* screen) override;
    QWidget* hostWindow() override { return this; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // F1 in a modal dialog (the login, Cashier Shift), where the menu's
    // shortcut does not reach.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    // Names the Book Seats entries after the halls, in the order of their
    // names, adding entries as needed; never hides one.
    void loadHallMenu();
    // Shows the administrator's menus to ADMIN and hides them from everyone else.
    void applyUserRights();
    void buildStatusBar();
    void updateClock();
    QWidget* findScreen(std::type_index type) const;
    void remember(std::type_index type, QWidget* screen);

    QMdiArea* mdiArea_ = nullptr;
    QTimer* clock_ = nullptr;
    bool ending_ = false;
    DailyBackup* dailyBackup_ = nullptr;
    std::unordered_map<std::type_index, QPointer<QWidget>> screens_;

    // The menus and their entries, named as the program names them (each
    // object carries its name too).
    QMenu* MnuAdmin = nullptr;
    QAction* MnuUser = nullptr;
    QAction* MnuChange = nullptr;
    QAction* mnuSep2 = nullptr;
    QAction* MnuTerminate = nullptr;
    QAction* MnuSettings = nullptr;
    QAction* MnuBackup = nullptr;  // Back Up Database...
    QAction* MnuRestore = nullptr; // Restore...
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
    QAction* MnuShift = nullptr; // Cashier Shift
    QAction* MnuAudit = nullptr; // Audit Trail, ADMIN only
    QMenu* MnuHelp = nullptr;
    QAction* MnuGuide = nullptr; // User Guide, F1
    QAction* MnuAbout = nullptr;

    // The report control that every print goes through.
    ReportControl* CryRep = nullptr;
    QStatusBar* SBar = nullptr;
    // The panels of the status bar: date, time, "TIRAVO(MULTIPLEX)", "USER :",
    // the logged-in user, the database in use (objects SBarPanel1 to 6).
    QList<QLabel*> panels_;
};

template <class Screen> Screen* MDIMain::ShowScreen(bool child)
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

} // namespace tiravo
