/*
 * Hosts the multiplex main window: an MDI area for screens, the menus, and a report control. The
 * constructor records the window in a file-level pointer, so free functions such as LoadHallMenu
 * and CentreOnMain can reach it through instance(). Screens are kept in a map keyed by type,
 * through findScreen and remember. CloseAllScreens closes the MDI subwindows and any remembered
 * screen that stands as its own window.
 */
#include "MDIMain.h"

#include "core/Messages.h"
#include "core/Sql.h"
#include "ui/FrmReport.h"
#include "ui/FrmSeatPlan.h"
#include "ui/ReportControl.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace tiravo {

namespace {
MDIMain* mainWindow = nullptr;
}

MDIMain::MDIMain(QWidget* parent) : QMainWindow(parent)
{
    // The last window built becomes the instance that the free functions below use.
    mainWindow = this;
    setWindowTitle(AppTitle + QStringLiteral(" (Multiplex)"));
    mdiArea_ = new QMdiArea(this);
    setCentralWidget(mdiArea_);
    CryRep = new ReportControl(this);
    buildMenus();
}

MDIMain::~MDIMain()
{
    // Clears the pointer only if it still names this window, so a newer window's registration
    // survives.
    if (mainWindow == this)
        mainWindow = nullptr;
}

MDIMain* MDIMain::instance()
{
    return mainWindow;
}

void MDIMain::buildMenus()
{
    MnuAdmin = menuBar()->addMenu(QStringLiteral("&Admin"));
    MnuUser = MnuAdmin->addAction(QStringLiteral("Create User"));
    MnuChange = MnuAdmin->addAction(QStringLiteral("Change Password"));
    mnuSep2 = MnuAdmin->addSeparator();
    MnuTerminate = MnuAdmin->addAction(QStringLiteral("Terminate Session"));
    MnuLogOff = MnuAdmin->addAction(QStringLiteral("Log Off"));
    MnuExit = MnuAdmin->addAction(QStringLiteral("E&xit Application"));
    // Ctrl+X closes the main window through its close slot.
    MnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(MnuExit, &QAction::triggered, this, &QWidget::close);

    MnuMaster = menuBar()->addMenu(QStringLiteral("&Masters"));
    MnuHall = MnuMaster->addAction(QStringLiteral("Hall"));
    MnuClass = MnuMaster->addAction(QStringLiteral("Class"));
    MnuSeat = MnuMaster->addAction(QStringLiteral("Seat"));
    connect(MnuSeat, &QAction::triggered, this, [this] { ShowScreen<FrmSeatPlan>(); });
    mnuSep = MnuMaster->addSeparator();
    MnuDistributor = MnuMaster->addAction(QStringLiteral("Distributor"));
    MnuMovie = MnuMaster->addAction(QStringLiteral("Movie"));

    MnuBooking = menuBar()->addMenu(QStringLiteral("&Book Seats"));
    // Five placeholder entries, of which only the first is visible. LoadHallMenu renames and shows
    // one entry per hall.
    for (int i = 0; i < 5; ++i) {
        QAction* entry = MnuBooking->addAction(QStringLiteral("Hall%1").arg(i + 1));
        entry->setVisible(i == 0);
        MnuHall1.append(entry);
    }

    mnureports = menuBar()->addMenu(QStringLiteral("Reports"));
    mnuGen = mnureports->addAction(QStringLiteral("General Report"));
    mnuSep1 = mnureports->addSeparator();
    MnuRepWindow = mnureports->addAction(QStringLiteral("Window Booking"));
    MnuRepTele = mnureports->addAction(QStringLiteral("Tele Booking"));
    MnuRepComp = mnureports->addAction(QStringLiteral("Compliment Booking"));
    MnuCancel = mnureports->addAction(QStringLiteral("Cancel Ticket"));
    connect(mnuGen, &QAction::triggered, this, [] { ShowReports(QStringLiteral("GENERAL")); });
    connect(MnuRepWindow, &QAction::triggered, this, [] { ShowReports(QStringLiteral("WINDOW")); });
    connect(MnuRepTele, &QAction::triggered, this, [] { ShowReports(QStringLiteral("TELE")); });
    connect(MnuRepComp, &QAction::triggered, this,
            [] { ShowReports(QStringLiteral("COMPLIMENT")); });
    connect(MnuCancel, &QAction::triggered, this, [] { ShowReports(QStringLiteral("CANCEL")); });

    MnuHelp = menuBar()->addMenu(QStringLiteral("Tiravo &Help"));
    MnuAbout = MnuHelp->addAction(QStringLiteral("About Tiravo"));
}

QWidget* MDIMain::findScreen(std::type_index type) const
{
    const auto it = screens_.find(type);
    // Returns null for a type that was never remembered.
    return it == screens_.end() ? nullptr : it->second.data();
}

void MDIMain::remember(std::type_index type, QWidget* screen)
{
    screens_[type] = screen;
}

QMdiSubWindow* MDIMain::AddChild(QWidget* screen)
{
    QMdiSubWindow* sub = mdiArea_->addSubWindow(screen);
    // Closing the subwindow deletes it together with the screen inside it.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(screen->windowTitle());
    return sub;
}

void MDIMain::CloseAllScreens()
{
    mdiArea_->closeAllSubWindows();
    for (auto& [type, screen] : screens_) {
        // A screen that is its own top-level window is not an MDI subwindow, so closeAllSubWindows
        // does not reach it and it is closed here. Null entries are skipped.
        if (screen && screen->isWindow())
            screen->close();
    }
}

void LoadHallMenu()
{
    MDIMain* main = MDIMain::instance();
    if (!main)
        return;
    const Recordset halls = OpenRecordset(QStringLiteral("select hallname,hallid from hall order by 1"));
    if (!halls.ok())
        return;
    if (halls.isEmpty()) {
        MsgBox(QStringLiteral("Currently no hall configured!"), QStringLiteral("No Record"),
               MsgIcon::Information);
        return;
    }
    // Adds entries when there are more halls than entries. Entries past the last hall are left as
    // they are, and none is hidden.
    for (int i = 0; i < halls.RecordCount(); ++i) {
        if (i >= main->MnuHall1.size())
            main->MnuHall1.append(main->MnuBooking->addAction(QString()));
        // Column 0 is hallname, from the select order.
        main->MnuHall1[i]->setText(halls.rowValue(i, 0).toString() +
                                   QStringLiteral(" - Window Booking"));
        main->MnuHall1[i]->setVisible(true);
    }
}

void CloseScreen(QWidget* screen)
{
    // An embedded screen closes through its subwindow, so the frame goes too; a loose screen
    // closes itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget()))
        sub->close();
    else
        screen->close();
}

void CentreOnMain(QWidget* screen)
{
    MDIMain* main = MDIMain::instance();
    if (!main)
        return;
    // Moves the subwindow for an embedded screen, or the screen itself when it is a top-level
    // window.
    QWidget* frame = screen->parentWidget() && !screen->isWindow() ? screen->parentWidget() : screen;
    const QSize inner = main->mdiArea()->viewport()->size();
    if (frame->isWindow()) {
        // A top-level window is placed in global coordinates, offset from the viewport's top-left
        // corner on screen.
        const QPoint origin = main->mdiArea()->viewport()->mapToGlobal(QPoint(0, 0));
        frame->move(origin.x() + (inner.width() - frame->width()) / 2,
                    origin.y() + (inner.height() - frame->height()) / 2);
    } else {
        // A subwindow is placed in viewport coordinates: in a 1000×700 viewport, a 400×300 frame
        // moves to (300, 200).
        frame->move((inner.width() - frame->width()) / 2, (inner.height() - frame->height()) / 2);
    }
}

} // namespace tiravo
