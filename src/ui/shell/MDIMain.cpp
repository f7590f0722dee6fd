#include "ui/shell/MDIMain.h"

#include "core/booking/BookingWatcher.h"
#include "core/booking/UnresolvedSales.h"
#include "core/db/ConnectionKeeper.h"
#include "core/db/Database.h"
#include "core/db/Sql.h"
#include "core/program/Dates.h"
#include "core/program/Messages.h"
#include "core/sessions/Session.h"
#include "core/sessions/Sessions.h"
#include "core/sessions/Shell.h"
#include "ui/booking/FrmWindow.h"
#include "ui/masters/FrmClass.h"
#include "ui/masters/FrmDistributor.h"
#include "ui/masters/FrmHall.h"
#include "ui/masters/FrmMovie.h"
#include "ui/reports/FrmAudit.h"
#include "ui/reports/FrmReport.h"
#include "ui/reports/FrmShift.h"
#include "ui/reports/ReportControl.h"
#include "ui/seatplan/FrmSeatPlan.h"
#include "ui/shell/BackupActions.h"
#include "ui/shell/FrmChangePwd.h"
#include "ui/shell/FrmCloseSession.h"
#include "ui/shell/FrmCreate.h"
#include "ui/shell/FrmFirstSteps.h"
#include "ui/shell/FrmHelp.h"
#include "ui/shell/FrmSettings.h"
#include "ui/shell/ShellWidgets.h"
#include "ui/shell/frmAbout.h"
#include "ui/shell/frmLogin.h"
#include "ui/widgets/FormHelpers.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tiravo {

namespace {

// The inner area of the main window, with our own backdrop behind the screens.
class Backdrop final : public QMdiArea
{
public:
    using QMdiArea::QMdiArea;

protected:
    void paintEvent(QPaintEvent*) override { PaintBackdrop(viewport(), true); }
};

} // namespace

MDIMain::MDIMain(QWidget* parent) : QMainWindow(parent)
{
    setCurrent(this);
    setWindowTitle(AppTitle + QStringLiteral(" (Multiplex)"));
    setWindowIcon(AppIcon());
    mdiArea_ = new Backdrop(this);
    setCentralWidget(mdiArea_);
    CryRep = new ReportControl(this);
    buildMenus();
    buildStatusBar();
    qApp->installEventFilter(this);
}

MDIMain::~MDIMain()
{
    if (current() == this)
        setCurrent(nullptr);
}

void MDIMain::buildMenus()
{
    MnuAdmin = menuBar()->addMenu(tr("&Admin"));
    MnuUser = MnuAdmin->addAction(tr("Create User"));
    MnuChange = MnuAdmin->addAction(tr("Change Password"));
    mnuSep2 = MnuAdmin->addSeparator();
    MnuTerminate = MnuAdmin->addAction(tr("Terminate Session"));
    MnuSettings = MnuAdmin->addAction(tr("Settings..."));
    connect(MnuSettings, &QAction::triggered, this, [this] {
        if (CurrentSession().isAdmin())
            ShowScreen<FrmSettings>();
    });
    MnuBackup = MnuAdmin->addAction(tr("Back Up Database..."));
    MnuRestore = MnuAdmin->addAction(tr("Restore..."));
    connect(MnuBackup, &QAction::triggered, this, [this] {
        if (CurrentSession().isAdmin())
            BackUpDatabase(this);
    });
    connect(MnuRestore, &QAction::triggered, this, [this] {
        if (CurrentSession().isAdmin())
            RestoreDatabase(*this);
    });
    MnuLogOff = MnuAdmin->addAction(tr("Log Off"));
    MnuExit = MnuAdmin->addAction(tr("E&xit Application"));
    MnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(MnuUser, &QAction::triggered, this, [this] { ShowScreen<FrmCreate>(); });
    connect(MnuChange, &QAction::triggered, this, [this] { ShowScreen<FrmChangePwd>(); });
    connect(MnuTerminate, &QAction::triggered, this, [this] { ShowScreen<FrmCloseSession>(); });
    connect(MnuLogOff, &QAction::triggered, this, &MDIMain::LogOff);
    // Exactly the window's close button: the question comes from closeEvent.
    connect(MnuExit, &QAction::triggered, this, &QWidget::close);

    MnuMaster = menuBar()->addMenu(tr("&Masters"));
    MnuHall = MnuMaster->addAction(tr("Hall"));
    MnuClass = MnuMaster->addAction(tr("Class"));
    MnuSeat = MnuMaster->addAction(tr("Seat"));
    connect(MnuSeat, &QAction::triggered, this, [this] { ShowScreen<FrmSeatPlan>(); });
    mnuSep = MnuMaster->addSeparator();
    MnuDistributor = MnuMaster->addAction(tr("Distributor"));
    MnuMovie = MnuMaster->addAction(tr("Movie"));
    connect(MnuHall, &QAction::triggered, this, [this] { ShowScreen<FrmHall>(false); });
    connect(MnuClass, &QAction::triggered, this, [this] { ShowScreen<FrmClass>(); });
    connect(MnuDistributor, &QAction::triggered, this, [this] { ShowScreen<FrmDistributor>(); });
    connect(MnuMovie, &QAction::triggered, this, [this] { ShowScreen<FrmMovie>(); });

    MnuBooking = menuBar()->addMenu(tr("&Book Seats"));
    for (int i = 0; i < 5; ++i) {
        QAction* entry = MnuBooking->addAction(QStringLiteral("Hall%1").arg(i + 1));
        entry->setVisible(i == 0);
        MnuHall1.append(entry);
    }
    // One connection for every entry, also those that loadHallMenu adds later.
    connect(MnuBooking, &QMenu::triggered, this, [this](QAction* entry) {
        const int index = int(MnuHall1.indexOf(entry));
        if (index >= 0)
            OpenBooking(index);
    });

    mnureports = menuBar()->addMenu(tr("Reports"));
    mnuGen = mnureports->addAction(tr("General Report"));
    mnuSep1 = mnureports->addSeparator();
    MnuRepWindow = mnureports->addAction(tr("Window Booking"));
    MnuRepTele = mnureports->addAction(tr("Tele Booking"));
    MnuRepComp = mnureports->addAction(tr("Compliment Booking"));
    MnuCancel = mnureports->addAction(tr("Cancel Ticket"));
    // The screen, once open, keeps its dates for the next report chosen.
    const auto reportEntry = [this](QAction* entry, BookingReport kind) {
        connect(entry, &QAction::triggered, this,
                [this, kind] { ShowScreen<FrmReport>()->ShowKind(kind); });
    };
    reportEntry(mnuGen, BookingReport::General);
    reportEntry(MnuRepWindow, BookingReport::Window);
    reportEntry(MnuRepTele, BookingReport::Tele);
    reportEntry(MnuRepComp, BookingReport::Compliment);
    reportEntry(MnuCancel, BookingReport::Cancel);
    // Open to every user: a cashier prints the own shift, ADMIN anyone's.
    MnuShift = mnureports->addAction(tr("Cashier &Shift"));
    connect(MnuShift, &QAction::triggered, this, [this] {
        FrmShift dialog(this);
        dialog.exec();
    });
    // ADMIN only: what every user did, as the server recorded it.
    MnuAudit = mnureports->addAction(tr("Audit Trail"));
    connect(MnuAudit, &QAction::triggered, this, [this] { ShowAudit(this); });

    MnuHelp = menuBar()->addMenu(tr("Tiravo &Help"));
    MnuGuide = MnuHelp->addAction(tr("User Guide"));
    MnuGuide->setShortcut(QKeySequence::HelpContents);
    // F1 also from the screens that are windows of their own (the hall screen).
    MnuGuide->setShortcutContext(Qt::ApplicationShortcut);
    connect(MnuGuide, &QAction::triggered, this, &MDIMain::ShowGuide);
    MnuAbout = MnuHelp->addAction(tr("About Tiravo"));
    connect(MnuAbout, &QAction::triggered, this, [this] { ShowScreen<frmAbout>(); });

    // Named as the program names them, for the guide's pictures and for tests.
    const QList<std::pair<QObject*, const char*>> names = {
        {MnuAdmin, "MnuAdmin"},
        {MnuUser, "MnuUser"},
        {MnuChange, "MnuChange"},
        {mnuSep2, "mnuSep2"},
        {MnuTerminate, "MnuTerminate"},
        {MnuSettings, "MnuSettings"},
        {MnuBackup, "MnuBackup"},
        {MnuRestore, "MnuRestore"},
        {MnuLogOff, "MnuLogOff"},
        {MnuExit, "MnuExit"},
        {MnuMaster, "MnuMaster"},
        {MnuHall, "MnuHall"},
        {MnuClass, "MnuClass"},
        {MnuSeat, "MnuSeat"},
        {mnuSep, "mnuSep"},
        {MnuDistributor, "MnuDistributor"},
        {MnuMovie, "MnuMovie"},
        {MnuBooking, "MnuBooking"},
        {mnureports, "mnureports"},
        {mnuGen, "mnuGen"},
        {mnuSep1, "mnuSep1"},
        {MnuRepWindow, "MnuRepWindow"},
        {MnuRepTele, "MnuRepTele"},
        {MnuRepComp, "MnuRepComp"},
        {MnuCancel, "MnuCancel"},
        {MnuShift, "MnuShift"},
        {MnuAudit, "MnuAudit"},
        {MnuHelp, "MnuHelp"},
        {MnuGuide, "MnuGuide"},
        {MnuAbout, "MnuAbout"},
    };
    for (const auto& [object, name] : names)
        object->setObjectName(QLatin1String(name));
}

void MDIMain::buildStatusBar()
{
    SBar = statusBar();
    SBar->setSizeGripEnabled(false);
    SBar->setStyleSheet(
        QStringLiteral("QStatusBar::item { border: none; }"
                       "QStatusBar QLabel { border: 1px solid palette(mid); border-radius: 2px; "
                       "padding: 1px 6px; margin: 1px 1px; }"));
    // The last panel tells where this counter sells: its database.
    const QStringList texts = {QString(),    QString(), QStringLiteral("TIRAVO(MULTIPLEX)"),
                               tr("USER :"), QString(), tr("DATABASE : ") + DatabaseInUse()};
    // What each panel is; a screen reader reads (and hears change) the text.
    const QStringList roles = {tr("Date"),         tr("Time"), tr("Program"),
                               tr("User caption"), tr("User"), tr("Database")};
    for (int i = 0; i < texts.size(); ++i) {
        auto* panel = new QLabel(texts.at(i));
        panel->setObjectName(QStringLiteral("SBarPanel%1").arg(i + 1));
        panel->setAccessibleDescription(roles.at(i));
        // The fixed texts take the room they need, so that at 1024 pixels
        // the program's panel keeps room for a message. Names vary; a long
        // database address gives way, all of it in its tool tip.
        if (i == 4 || i == 5)
            panel->setMinimumWidth(130);
        if (i == 5)
            panel->setToolTip(texts.at(i));
        // The program's name takes the room that the others leave.
        SBar->addWidget(panel, i == 2 ? 1 : 0);
        panels_.append(panel);
    }
    // A long file path must not push the others off a 1366-pixel screen: its
    // middle gives way, and the tooltip keeps it whole.
    QLabel* database = panels_.last();
    database->setToolTip(database->text());
    database->setText(database->fontMetrics().elidedText(database->text(), Qt::ElideMiddle, 480));
    // A dropped database server is said once, in the program's panel, until
    // the connection is back; where the panel is too narrow for it, the
    // status bar grows a line meanwhile rather than cut it short.
    connect(&ConnectionKeeper::instance(), &ConnectionKeeper::lost, this, [this] {
        QLabel* program = panels_.at(2);
        const QString text = tr("The database server cannot be reached: reconnecting...");
        program->setWordWrap(true);
        program->setText(text);
        // Room for it on two lines: the database's panel gives way meanwhile.
        const int frame = program->width() - program->contentsRect().width();
        program->setMinimumWidth(program->fontMetrics().horizontalAdvance(text) * 3 / 5 + frame);
    });
    connect(&ConnectionKeeper::instance(), &ConnectionKeeper::restored, this, [this] {
        panels_.at(2)->setMinimumWidth(0);
        panels_.at(2)->setWordWrap(false);
        panels_.at(2)->setText(QStringLiteral("TIRAVO(MULTIPLEX)"));
        // The session now runs on a new server backend.
        if (CurrentSession().userId > 0)
            RenewSessionPlace(CurrentSession().userId);
    });
    // A sale that a lost connection cut off is told on the booking screen
    // that sold it, or here when that screen has been closed meanwhile.
    connect(&UnresolvedSales::instance(), &UnresolvedSales::resolved, this,
            [this](const SaleRequest& request, qint64 ticketNo) {
                for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
                    auto* screen = qobject_cast<FrmWindow*>(sub->widget());
                    if (screen && screen->counter().awaits(request.saleId))
                        return screen->SaleResolved(request, ticketNo);
                }
                if (ticketNo != 0)
                    Counter::RememberLastTicket(ticketNo);
                MsgBox(CutOffSaleText(request, ticketNo), tr("Booking"), MsgIcon::Information);
            });
    connect(&UnresolvedSales::instance(), &UnresolvedSales::cancellationResolved, this,
            [](qint64 ticketNo, const CancelResult& result) {
                if (result.outcome == CancelOutcome::Cancelled)
                    BookingWatcher::instance().announce({}); // its seats are free again
                MsgBox(CutOffCancellationText(ticketNo, result), tr("Cancel Ticket"),
                       MsgIcon::Information);
            });
    clock_ = new QTimer(this);
    connect(clock_, &QTimer::timeout, this, &MDIMain::updateClock);
    clock_->start(1000);
    updateClock();
}

void MDIMain::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    panels_.at(0)->setText(FormatDate(now.date()));
    panels_.at(1)->setText(QLocale().toString(now.time(), QLocale::ShortFormat));
}

bool MDIMain::Load()
{
    // Without a window manager (a kiosk session) maximising alone does nothing.
    if (QScreen* screen = this->screen())
        setGeometry(screen->availableGeometry());
    showMaximized();
    if (!ShowLogin()) {
        EndProgram();
        return false;
    }
    loadHallMenu();
    return true;
}

bool MDIMain::ShowLogin()
{
    frmLogin login(this);
    const bool loggedIn = login.exec() == QDialog::Accepted;
    // The keyboard goes back to the main window also where no window manager
    // hands it back (a kiosk session).
    if (loggedIn)
        activateWindow();
    if (loggedIn && dailyBackup_)
        dailyBackup_->AfterLogin();
    return loggedIn;
}

void MDIMain::setDailyBackup(bool on)
{
    if (on && !dailyBackup_) {
        dailyBackup_ = new DailyBackup(this);
    } else if (!on) {
        delete dailyBackup_;
        dailyBackup_ = nullptr;
    }
}

void MDIMain::LogOff()
{
    if (!CloseAllScreens())
        return; // the session goes on with the screen that was kept
    if (const DbStatus out = LogOut(CurrentSession().userId); !out) {
        ShowDbError(out.error());
        return; // the session goes on
    }
    ClearSession();
    if (!ShowLogin())
        EndProgram();
}

void MDIMain::ClearSession()
{
    SetCurrentSession({});
    panels_.at(4)->clear();
    MnuLogOff->setText(tr("Log Off"));
}

void MDIMain::OpenBooking(int index)
{
    if (index < 0 || index >= MnuHall1.size())
        return;
    // Entries not yet named after a hall carry none.
    const QVariant hallId = MnuHall1.at(index)->data();
    if (hallId.isValid())
        OpenBookingScreen(hallId.toLongLong());
}

void MDIMain::EndProgram()
{
    ending_ = true;
    hide();
    CloseDatabase();
    QCoreApplication::quit();
}

void MDIMain::closeEvent(QCloseEvent* event)
{
    if (ending_) {
        event->accept();
        return;
    }
    if (!AskYesNo(tr("Do you really want to exit from application"), tr("Exit Application"))) {
        event->ignore();
        return;
    }
    if (const DbStatus out = LogOut(CurrentSession().userId); !out)
        ShowDbError(out.error()); // the program still ends
    ending_ = true;
    CloseDatabase();
    event->accept();
    QCoreApplication::quit();
}

QWidget* MDIMain::findScreen(std::type_index type) const
{
    const auto it = screens_.find(type);
    return it == screens_.end() ? nullptr : it->second.data();
}

void MDIMain::remember(std::type_index type, QWidget* screen)
{
    screens_[type] = screen;
}

QMdiSubWindow* MDIMain::AddChild(QWidget* screen)
{
    QMdiSubWindow* sub = mdiArea_->addSubWindow(screen);
    if (HasNoCloseButton(screen)) {
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        sub->setWindowIcon(windowIcon());
    }
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(screen->windowTitle());
    return sub;
}

void MDIMain::showScreen(QWidget* screen)
{
    QMdiSubWindow* window = AddChild(screen);
    const QSize area = mdiArea_->viewport()->size();
    // A counter works at this screen all day: it takes the whole area.
    window->resize(area.expandedTo(QSize(640, 480)));
    window->move(0, 0);
    window->show();
}

void MDIMain::hallsChanged()
{
    loadHallMenu();
}

void MDIMain::sessionStarted()
{
    const QString& user = CurrentSession().user;
    panels_.at(4)->setText(user);
    MnuLogOff->setText(tr("Log Off ") +
                       QString(user).replace(QLatin1Char('&'), QLatin1String("&&")));
    applyUserRights();
}

void MDIMain::ShowGuide()
{
    const QWidget* focus = QApplication::focusWidget();
    QString page = HelpPageFor(focus);
    if (page == GuideContents && mdiArea_->activeSubWindow())
        page = HelpPageFor(mdiArea_->activeSubWindow()->widget());
    // F1 within the guide stays on its page.
    if (focus && qobject_cast<const FrmHelp*>(focus->window()))
        return;
    // A modal dialog blocks every other window: the guide belongs to it then,
    // and closes with it.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        auto* help = new FrmHelp(modal);
        help->setWindowFlag(Qt::Window);
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->ShowPage(page);
        help->show();
        return;
    }
    ShowScreen<FrmHelp>(false)->ShowPage(page);
}

bool MDIMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::HelpContents) &&
        QApplication::activeModalWidget() && watched == QApplication::focusWidget()) {
        ShowGuide();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MDIMain::CloseAllScreens()
{
    bool closed = true;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList())
        closed = sub->close() && closed;
    for (auto& [type, screen] : screens_) {
        if (screen && screen->isWindow())
            closed = screen->close() && closed;
    }
    return closed;
}

void MDIMain::loadHallMenu()
{
    const DbResult<Choices> entries = HallMenuEntries();
    if (!entries) {
        ShowDbError(entries.error());
        return;
    }
    if (entries->isEmpty()) {
        MsgBox(MDIMain::tr("Currently no hall configured!"), MDIMain::tr("No Record"),
               MsgIcon::Information);
        // The administrator is shown the way to a first hall.
        if (CurrentSession().isAdmin())
            ShowScreen<FrmFirstSteps>();
        return;
    }
    for (int i = 0; i < entries->size(); ++i) {
        if (i >= MnuHall1.size())
            MnuHall1.append(MnuBooking->addAction(QString()));
        // A hall name is shown as it stands, an "&" included.
        MnuHall1[i]->setText(
            QString(entries->at(i).name).replace(QLatin1Char('&'), QLatin1String("&&")));
        // The entry carries its hall: a hall renamed or deleted later never
        // opens another hall's screen.
        MnuHall1[i]->setData(entries->at(i).id);
        MnuHall1[i]->setVisible(true);
    }
}

void MDIMain::applyUserRights()
{
    const bool admin = CurrentSession().isAdmin();
    for (QAction* entry : {MnuUser, MnuChange, mnuSep2, MnuTerminate, MnuSettings, MnuBackup,
                           MnuRestore, MnuMaster->menuAction(), MnuAudit})
        entry->setVisible(admin);
}

void MDIMain::centre(QWidget* screen)
{
    QWidget* frame =
        screen->parentWidget() && !screen->isWindow() ? screen->parentWidget() : screen;
    const QSize inner = mdiArea_->viewport()->size();
    if (frame->isWindow()) {
        const QPoint origin = mdiArea_->viewport()->mapToGlobal(QPoint(0, 0));
        frame->move(origin.x() + (inner.width() - frame->width()) / 2,
                    origin.y() + (inner.height() - frame->height()) / 2);
    } else {
        frame->move((inner.width() - frame->width()) / 2, (inner.height() - frame->height()) / 2);
    }
}

} // namespace tiravo
