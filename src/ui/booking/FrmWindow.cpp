/*
 * The booking screen for one hall: it builds the controls and passes each action of the cashier to
 * its Counter, which decides and returns a CounterOutcome. present() turns each outcome into a
 * status line, a beep, a message box, a redrawn seat map and figures. Two timers drive the screen:
 * a seat refresh every 20 seconds and a clock tick every second. Booking changes from
 * BookingWatcher are gathered into one queued refresh. A refresh that falls due during a sale or a
 * reservation answer runs after it. Tickets print through the current ScreenHost's report control.
 */
#include "ui/booking/FrmWindow.h"

#include "core/booking/BookingWatcher.h"
#include "core/db/ConnectionKeeper.h"
#include "core/masters/Masters.h"
#include "core/program/Dates.h"
#include "core/program/Locations.h"
#include "core/program/Messages.h"
#include "core/sessions/Shell.h"
#include "ui/booking/ShowFigures.h"
#include "ui/booking/TicketFrame.h"
#include "ui/reports/ReportControl.h"
#include "ui/shell/ShellWidgets.h"
#include "ui/widgets/FormHelpers.h"
#include "ui/widgets/ScreenHost.h"
#include "ui/widgets/SeatGrid.h"
#include "ui/widgets/SeatLegend.h"
#include "ui/widgets/SeatMapView.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace tiravo {

namespace {

// The shared clock: each new screen passes it to its counter at construction.
std::function<QDateTime()> clock = [] {
    return QDateTime::currentDateTime();
};

} // namespace

void FrmWindow::SetClock(std::function<QDateTime()> now)
{
    // An empty function brings back the system clock, so clock() is never called empty.
    clock = now ? std::move(now) : [] {
        return QDateTime::currentDateTime();
    };
}

// Reads the shared clock, not the clock of any open screen's counter.
QDateTime FrmWindow::Now()
{
    return clock();
}

FrmWindow::FrmWindow(qint64 hallId, QWidget* parent)
    : QWidget(parent), HallId(hallId), counter_(hallId, clock)
{
    // The wait cursor covers building the controls and loading the hall.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    connectControls();
    // The time shows at once rather than one second later, at the first tick.
    SetValue(LblTime, TimeKey(counter_.now().time()));
    FillCombo(CmbHall, HallChoices());
    SelectId(CmbHall, hallId);
    // The hall is fixed for the screen's life; the combo only names it.
    CmbHall->setEnabled(false);
    setWindowTitle(BookingCaption(CmbHall->currentText()));
    // When no entry is current, the hall is not opened and every cell stays NoSeat.
    if (CmbHall->currentIndex() >= 0)
        openHall();
    QApplication::restoreOverrideCursor();

    // The filter is application-wide, so Alt+B typed in any child of this screen reaches
    // eventFilter before the main window's menu shortcut.
    qApp->installEventFilter(this);
    BookingWatcher::instance().ensureStarted();
    // Every booking change anywhere arrives here; bookingsChanged keeps only those that concern
    // this screen's show.
    connect(&BookingWatcher::instance(), &BookingWatcher::bookingsChanged, this,
            [this](const ShowKey& show) { bookingsChanged(show); });
    SeatRef = new QTimer(this);
    SeatRef->setInterval(20000);
    connect(SeatRef, &QTimer::timeout, this, [this] { refresh(Counter::Refresh::Timer); });
    SeatRef->start();
    Ti = new QTimer(this);
    Ti->setInterval(1000);
    connect(Ti, &QTimer::timeout, this, [this] {
        SetValue(LblTime, TimeKey(counter_.now().time()));
        // Most ticks return nothing to show; presenting only a line or a box saves redrawing the
        // whole screen every second.
        const CounterOutcome day = counter_.tick();
        if (day.line || !day.box.isEmpty())
            present(day);
    });
    Ti->start();
}

void FrmWindow::openHall()
{
    // The outcome of opening is presented even when no hall loaded, so its message still shows.
    const CounterOutcome opened = counter_.open();
    if (counter_.hallLoaded()) {
        const HallPlan& plan = counter_.plan();
        ImgSeat->setRowCount(plan.rowCount);
        // The grid's width is the highest place of any seat plus one, never below 1: seats whose
        // highest place is 14 give 15 places.
        int places = 1;
        for (const SeatInfo& seat : plan.seats)
            places = qMax(places, PlaceOfCell(seat.cell) + 1);
        ImgSeat->setPlaceCount(places);
        // The zoom saved per hall by the zoomChanged handler in buildControls is restored here.
        Picture1->setZoom(StoredZoom(QStringLiteral("map"), HallId));
        // The cursor starts on the first seat of row A (or the first seat of all).
        ImgSeat->setCursorCell(plan.seats.first().cell);
        Figures->setClasses(plan.classes);
    }
    present(opened);
}

FrmWindow::~FrmWindow() = default;

void FrmWindow::buildControls()
{
    DtpDt = new QDateEdit;
    DtpDt->setCalendarPopup(true);
    DtpDt->setDisplayFormat(ShortDateFormat());
    LblMovie = ValueLabel(tr("Movie"));
    LblMovie->setMinimumWidth(160);
    LblMovie->setFrameShape(QFrame::StyledPanel);
    TxtBook = new QLineEdit(QStringLiteral("0"));
    TxtBook->setMaximumWidth(60);
    TxtBook->setAlignment(Qt::AlignRight);
    // A click anywhere in it selects the count, so that typing replaces it.
    SelectAllOnFocus(TxtBook);
    CmdBook = new QPushButton(tr("&Book Seats"));
    CmdDeselect = new QPushButton(tr("&Deselect"));
    CmbHall = new QComboBox;
    CmbHall->setMinimumWidth(150);
    CmbShow = new QComboBox;
    CmbShow->setMinimumWidth(130);
    LblTime = ValueLabel(tr("Time"));
    LblTime->setFrameShape(QFrame::StyledPanel);
    LblTime->setMinimumWidth(60);
    CmdCancel = new QPushButton(tr("&Cancel Ticket"));
    CmdExit = new QPushButton(tr("E&xit"));
    TxtPickUp = new QLineEdit;
    TxtPickUp->setMaxLength(20);
    TxtPickUp->setMaximumWidth(110);
    TxtPickUp->setPlaceholderText(tr("Web code"));
    CmdPickUp = new QPushButton(tr("Pick &Up"));
    for (QPushButton* button : {CmdBook, CmdDeselect, CmdCancel, CmdExit, CmdPickUp})
        button->setMinimumWidth(110);

    auto* top = new QGridLayout;
    top->setHorizontalSpacing(8);
    // Eight pairs fill two rows of four: pair i goes to row i / 4 and columns (i % 4) * 2 and the
    // next one, so the Show pair (i = 5) lands in row 1, columns 2 and 3.
    const QList<std::pair<QWidget*, QWidget*>> band = {
        {CaptionFor(tr(" Date"), DtpDt), DtpDt},
        {new QLabel(tr(" Movie")), LblMovie},
        {CaptionFor(tr(" Book Seats"), TxtBook), TxtBook},
        {CmdBook, CmdDeselect},
        {CaptionFor(tr("  Hall Name"), CmbHall), CmbHall},
        {CaptionFor(tr(" &Show"), CmbShow), CmbShow},
        {new QLabel(tr(" Time")), LblTime},
        {CmdCancel, CmdExit}};
    for (int i = 0; i < band.size(); ++i) {
        top->addWidget(band.at(i).first, i / 4, (i % 4) * 2);
        top->addWidget(band.at(i).second, i / 4, (i % 4) * 2 + 1,
                       band.at(i).second == CmbShow ? Qt::AlignLeft : Qt::Alignment());
    }
    // One narrow column: the screen fits the counters' monitors.
    TxtPickUp->setAccessibleName(tr(" Web Code").trimmed());
    top->addWidget(TxtPickUp, 0, 8);
    top->addWidget(CmdPickUp, 1, 8);
    // Column 3 holds the movie label and the show list, so that column takes the spare width.
    top->setColumnStretch(3, 1);

    ImgSeat = new SeatGrid;
    ImgSeat->setNumberPlacement(SeatGrid::NumberPlacement::BelowPicture);
    ImgSeat->setAccessibleName(tr("Seat map"));
    // The map is empty until openHall and showCounter fill it from the counter.
    ImgSeat->cells().fill(SeatPicture::NoSeat);
    ImgSeat->setCellDescriber([this](int cell) { return counter_.describeCell(cell); });
    // A taken seat tells who sold it; every other cell its row letter.
    ImgSeat->setCellToolTip([this](int cell) {
        const QString owner = counter_.seatOwner(cell);
        return owner.isEmpty() ? RowLetterOfCell(cell) : owner;
    });
    // The map fits the window at first, down to its smallest legible size,
    // and scrolls below it or when zoomed; the buttons stay in view.
    Picture1 = new SeatMapView(ImgSeat);
    Picture1->setMinimumSize(200, 120);
    Picture1->addZoomKeys(this);
    connect(Picture1, &SeatMapView::zoomChanged, this,
            [this](int pitch) { StoreZoom(QStringLiteral("map"), HallId, pitch); });

    // Both frames are children of the map's viewport, so they lie over the seat panel; their
    // widgets are copied into the public fields that the handlers use.
    FrCancel = new TicketFrame(tr(" Cancel Booking "), tr("Cancel Ticket"), tr("&Yes"), tr("&No"),
                               Picture1->viewport());
    TxtTicket = FrCancel->number;
    CmdOk = FrCancel->yes;
    CmdCanTicket = FrCancel->no;
    FrReprint = new TicketFrame(tr(" Print Again "), tr("Print a ticket again"), tr("&Print"),
                                tr("Cl&ose"), Picture1->viewport());
    TxtReprint = FrReprint->number;
    CmdReprint = FrReprint->yes;
    CmdCloseReprint = FrReprint->no;

    Figures = new ShowFigures;
    // The public fields name the same widgets that ShowFigures owns.
    TxtTotSeats = Figures->TxtTotSeats;
    LblTotal = Figures->LblTotal;
    TxtVacant = Figures->TxtVacant;
    LblTotCash = Figures->LblTotCash;
    LblColor = Figures->LblColor;
    LblClass = Figures->LblClass;
    LblC = Figures->LblC;
    LblCash = Figures->LblCash;
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Figures);
    bottom->addStretch(1);
    bottom->addWidget(Picture1->createZoomButtons(), 0, Qt::AlignTop);
    bottom->addSpacing(12);
    bottom->addWidget(new SeatLegend);

    LblStatus = new QLabel;
    LblStatus->setAccessibleDescription(tr("What the counter did last"));
    LblStatus->setWordWrap(true);
    LblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The fare of the selection, per seat.
    LblA = new QLabel;
    LblT = new QLabel;
    LblS = new QLabel;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 4);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(Picture1, 1);
    layout->addLayout(bottom);
    layout->addWidget(LblStatus);
    // The three fare labels are in the layout but stay hidden; showCounter still sets their text.
    for (QLabel* l : {LblA, LblT, LblS}) {
        layout->addWidget(l);
        l->hide();
    }
    // The tab chain runs from the date through the show list and map to the pick-up button; the
    // fixed hall list is left out of it.
    for (const auto& [from, to] : {std::pair<QWidget*, QWidget*>{DtpDt, CmbShow},
                                   {CmbShow, ImgSeat},
                                   {ImgSeat, TxtBook},
                                   {TxtBook, CmdBook},
                                   {CmdBook, CmdDeselect},
                                   {CmdDeselect, CmdCancel},
                                   {CmdCancel, CmdExit},
                                   {CmdExit, TxtPickUp},
                                   {TxtPickUp, CmdPickUp}})
        setTabOrder(from, to);
}

void FrmWindow::connectControls()
{
    // showCounter blocks this signal when it sets the date from the counter, so a date change
    // never loops back.
    connect(DtpDt, &QDateEdit::dateChanged, this,
            [this](const QDate& date) { present(counter_.setDate(date)); });
    // An empty show list gives index -1, which is sent as show id 0.
    connect(CmbShow, &QComboBox::currentIndexChanged, this, [this] {
        present(
            counter_.chooseShow(CmbShow->currentIndex() < 0 ? 0 : CmbShow->currentData().toInt()));
    });
    connect(ImgSeat, &SeatGrid::cellPressed, this, [this](int cell, bool) { ImgSeat_Click(cell); });
    // The keyboard's cursor on a taken seat says who sold it, as a tool tip would.
    connect(ImgSeat, &SeatGrid::cursorMoved, this, [this](int cell) {
        const QString owner = counter_.seatOwner(cell);
        if (ImgSeat->hasFocus() && !owner.isEmpty())
            setStatus(owner);
    });
    connect(TxtBook, &QLineEdit::textEdited, this, [this](const QString& t) { TxtBook_Change(t); });
    connect(CmdBook, &QPushButton::clicked, this, [this] { CmdBook_Click(); });
    connect(CmdDeselect, &QPushButton::clicked, this, [this] { CmdDeselect_Click(); });
    connect(CmdCancel, &QPushButton::clicked, this, [this] { CmdCancel_Click(); });
    connect(CmdPickUp, &QPushButton::clicked, this, [this] { CmdPickUp_Click(); });
    // A scanner ends the code with Enter.
    connect(TxtPickUp, &QLineEdit::returnPressed, this, [this] { CmdPickUp_Click(); });
    // Closing discards the screen, as WA_DeleteOnClose is set in the constructor.
    connect(CmdExit, &QPushButton::clicked, this, [this] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    });
    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdCanTicket, &QPushButton::clicked, this, [this] { CmdCanTicket_Click(); });
    connect(CmdReprint, &QPushButton::clicked, this, [this] { CmdReprint_Click(); });
    connect(CmdCloseReprint, &QPushButton::clicked, this, [this] { CmdCloseReprint_Click(); });
    auto* reprint = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    // Kept to this screen and its children, so each open booking screen has its own Ctrl+P.
    reprint->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reprint, &QShortcut::activated, this, [this] { Reprint_Show(); });
}

QSize FrmWindow::sizeHint() const
{
    return {1005, 720};
}

void FrmWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The frames are placed again after each resize, so they stay over the seat panel.
    FrCancel->place(Picture1->viewport()->size());
    FrReprint->place(Picture1->viewport()->size());
}

bool FrmWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Alt+B is both the main window's Book Seats menu and this screen's Book
    // button; while the cashier works in this screen, the button has it.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* target = qobject_cast<QWidget*>(watched);
        // Only Alt alone counts: Alt+Shift+B passes through. Accepting the ShortcutOverride keeps
        // the menu from taking the key; only the KeyPress clicks, so one press books once. While
        // the button is disabled the key is still swallowed.
        if (key->key() == Qt::Key_B && key->modifiers() == Qt::AltModifier && target &&
            isAncestorOf(target)) {
            if (event->type() == QEvent::KeyPress && CmdBook->isEnabled())
                CmdBook->click();
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FrmWindow::setStatus(const QString& text)
{
    // The label's text is its accessible name: the change is announced.
    LblStatus->setText(text);
}

// Shows what the counter did: the line, a message box, the map and figures.
void FrmWindow::present(const CounterOutcome& outcome)
{
    // An outcome with both a ticket number and a box is a sale, which has its own order of steps.
    if (outcome.ticketNo != 0 && !outcome.box.isEmpty()) {
        presentSale(outcome);
        return;
    }
    if (outcome.line)
        setStatus(*outcome.line);
    if (outcome.beep)
        QApplication::beep();
    showCounter();
    // A failure shows the database error instead of the box; an Ask box is left to the caller,
    // which asks its own question and reads the answer.
    if (outcome.kind == CounterOutcome::Kind::Failed)
        ShowDbError(outcome.error);
    else if (!outcome.box.isEmpty() && outcome.kind != CounterOutcome::Kind::Ask)
        MsgBox(outcome.box, outcome.title, outcome.icon);
    if (outcome.focusShow)
        CmbShow->setFocus();
}

// A ticket sold: the line says so before anything else happens, then the
// ticket prints and the cashier confirms.
void FrmWindow::presentSale(const CounterOutcome& sale)
{
    // The line and the map change before printing, so both are up to date while the print and the
    // box wait; PrintTicket may add the print file to the line.
    const QString line = sale.line.value_or(QString());
    setStatus(line);
    showCounter();
    const bool printed = PrintTicket(sale.ticketNo);
    MsgBox(sale.box, sale.title, sale.icon);
    if (!printed) {
        MsgBox(tr("Ticket No %1 is booked but was not printed. Press Ctrl+P on this "
                  "booking screen to print it again.")
                   .arg(sale.ticketNo),
               tr("Confirmed"), MsgIcon::Information);
        setStatus(line + tr(" The ticket was not printed."));
    }
}

void FrmWindow::showCounter()
{
    // The grid takes a copy of the counter's cells and repaints.
    ImgSeat->cells() = counter_.cells();
    ImgSeat->refresh();
    const Selection& selection = counter_.selection();
    // setText does not emit textEdited, so this never calls TxtBook_Change. The text is written
    // only when it differs, so typing that already matches the count keeps its cursor.
    if (TxtBook->text() != QString::number(selection.count()))
        TxtBook->setText(QString::number(selection.count()));
    // When the selection's class is not in the plan, the fare labels keep their last values.
    if (const ClassInfo* seatClass = counter_.plan().classOf(selection.classId())) {
        LblA->setText(NumberText(seatClass->charge));
        LblT->setText(NumberText(seatClass->tax));
        LblS->setText(NumberText(seatClass->surcharge));
    }
    Figures->setFigures(counter_.figures());
    SetValue(LblMovie, counter_.run().name);
    // The blocker keeps the dateChanged handler from sending the date back to the counter.
    if (counter_.hallLoaded() && DtpDt->date() != counter_.date()) {
        const QSignalBlocker quiet(DtpDt);
        DtpDt->setDate(counter_.date());
    }
    // The show list, when the counter's differs from it.
    const QList<ShowOfDay>& shows = counter_.shows();
    // The list is the same only when its length and each id agree in order: ids 3, 5 against items
    // 3, 5 keep the list as it is.
    bool same = CmbShow->count() == shows.size();
    for (int i = 0; same && i < shows.size(); ++i)
        same = CmbShow->itemData(i).toInt() == shows.at(i).showId;
    // The blocker covers the rebuild and the new index, so neither calls chooseShow; findData
    // gives -1 for an id not in the list.
    const QSignalBlocker quiet(CmbShow);
    if (!same) {
        CmbShow->clear();
        for (const ShowOfDay& show : shows)
            CmbShow->addItem(Counter::ShowText(show), show.showId);
    }
    const ShowOfDay* chosen = counter_.currentShow();
    CmbShow->setCurrentIndex(chosen ? CmbShow->findData(chosen->showId) : -1);
}

void FrmWindow::refresh(Counter::Refresh why)
{
    const CounterOutcome outcome = counter_.refresh(why);
    // A refresh that falls due during a sale is not shown; CmdBook_Click and answerReservation run
    // it once the sale is done.
    if (counter_.refreshDue())
        return; // run once the sale is done
    present(outcome);
}

void FrmWindow::bookingsChanged(const ShowKey& show)
{
    if (!counter_.concerns(show) || refreshDue_)
        return; // one refresh for a burst of changes
    // The first change that concerns this show queues a refresh with no delay; later changes
    // before it runs are dropped, so three changes in a burst give one refresh.
    refreshDue_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshDue_ = false;
        refresh(Counter::Refresh::Notified);
    });
}

LockWait FrmWindow::lockWait() const
{
    // While the lock is held elsewhere the window keeps painting and no
    // refresh runs; nothing typed reaches the screen.
    LockWait wait;
    // Pending events other than user input are handled on each pass of the wait.
    wait.between = [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    return wait;
}

void FrmWindow::ImgSeat_Click(int cell)
{
    const CounterOutcome clicked = counter_.click(cell);
    // Any answer but Ask is shown; Ask means the cell opened a reservation.
    if (clicked.kind != CounterOutcome::Kind::Ask) {
        present(clicked);
        return;
    }
    answerReservation(clicked);
}

void FrmWindow::CmdPickUp_Click()
{
    const CounterOutcome opened = counter_.pickUp(TxtPickUp->text());
    // On a refused code the text stays selected, so the next scan or typing replaces it.
    if (opened.kind != CounterOutcome::Kind::Ask) {
        present(opened);
        TxtPickUp->selectAll();
        TxtPickUp->setFocus();
        return;
    }
    // The code is cleared once its reservation opens, so it is not picked up twice.
    TxtPickUp->clear();
    answerReservation(opened);
}

void FrmWindow::answerReservation(const CounterOutcome& asked)
{
    // A reserved seat: sell its reservation, cancel it, or leave it (the
    // default, and Esc).
    present(asked);
    // Leave is both the default and the Esc answer.
    int choice = MsgChoice(asked.box, asked.title, asked.choices, Counter::LeaveReservation,
                           Counter::LeaveReservation);
    if (choice == Counter::SellReservation) {
        // Picked up: paid at the counter, as a sale is.
        const CounterOutcome pickUp = counter_.askPickUp();
        const int paid = MsgChoice(pickUp.box, pickUp.title, pickUp.choices, pickUp.defaultChoice,
                                   pickUp.escapeChoice);
        // Any answer outside 0 to PaymentCount - 1 turns the sale into leaving the reservation.
        if (paid >= 0 && paid < PaymentCount)
            counter_.choosePayment(Payment(paid));
        else
            choice = Counter::LeaveReservation;
    }
    // The busy cursor shows while the counter waits on the lock and writes.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const CounterOutcome answered = counter_.answerReservation(choice, lockWait());
    QApplication::restoreOverrideCursor();
    present(answered);
    // A refresh that fell due while the answer ran is run now.
    if (counter_.refreshDue())
        refresh(Counter::Refresh::Notified);
}

void FrmWindow::TxtBook_Change(const QString& text)
{
    const CounterOutcome counted = counter_.typeCount(text);
    // A refused count keeps the typed text and does not redraw, so the cashier can correct it.
    if (counted.kind == CounterOutcome::Kind::Refused) {
        // What was typed stays; the line says why it selects nothing.
        setStatus(counted.line.value_or(QString()));
        QApplication::beep();
        return;
    }
    present(counted);
}

void FrmWindow::CmdDeselect_Click()
{
    present(counter_.deselect());
}

void FrmWindow::SaleResolved(const SaleRequest& request, qint64 ticketNo)
{
    // The counter's answer to the looked-up sale is shown like any other.
    present(counter_.saleResolved(request, ticketNo));
}

void FrmWindow::CmdBook_Click()
{
    const CounterOutcome asked = counter_.askSale();
    if (asked.kind != CounterOutcome::Kind::Ask) {
        present(asked);
        return;
    }
    // The way of payment answers the question; the one chosen last is the
    // default, so that Enter sells as before.
    const int paid =
        MsgChoice(asked.box, asked.title, asked.choices, asked.defaultChoice, asked.escapeChoice);
    // An answer outside the payment range declines the sale, and nothing is presented.
    if (paid < 0 || paid >= PaymentCount) {
        counter_.declineSale();
        return;
    }
    counter_.choosePayment(Payment(paid));
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The sale runs with the lock wait, so the window keeps painting and typed keys are held back.
    const CounterOutcome sold = counter_.sell(lockWait());
    QApplication::restoreOverrideCursor();
    present(sold);
    // A booking lock left set: ADMIN may release it.
    if (sold.kind == CounterOutcome::Kind::Ask &&
        MsgBox(sold.box, sold.title, sold.icon, MsgButtons::YesNoDefaultNo) == MsgAnswer::Yes)
        present(counter_.releaseLock());
    // A refresh that fell due during the sale is run now.
    if (counter_.refreshDue())
        refresh(Counter::Refresh::Notified);
}

bool FrmWindow::PrintTicket(qint64 ticketNo)
{
    ScreenHost* host = ScreenHost::current();
    ReportControl* report = host ? host->printer() : nullptr;
    // False when there is no host, no report control, or the print fails.
    if (!report || !report->printTicket(ticketNo))
        return false;
    // A print to a file adds that file to the line, so the cashier can find it.
    if (!report->lastPrintFile().isEmpty())
        setStatus(LblStatus->text() +
                  tr(" Printed to %1").arg(QDir::toNativeSeparators(report->lastPrintFile())));
    return true;
}

void FrmWindow::DisControls()
{
    // The cancellation frame disables these controls; the pick-up field and button stay enabled.
    for (QWidget* w :
         std::initializer_list<QWidget*>{CmdBook, CmdDeselect, CmdExit, CmdCancel, CmbShow})
        w->setEnabled(false);
}

void FrmWindow::EnControls()
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{CmdBook, CmdDeselect, CmdExit, CmdCancel, CmbShow})
        w->setEnabled(true);
}

void FrmWindow::CmdCancel_Click()
{
    // With no hall loaded there is nothing to cancel.
    if (!counter_.hallLoaded())
        return;
    // The reprint frame is hidden first, so only one frame covers the map.
    FrReprint->hide();
    DisControls();
    FrCancel->open(Picture1->viewport()->size());
}

void FrmWindow::CmdOk_Click()
{
    if (TxtTicket->text().isEmpty())
        return;
    // toLongLong gives 0 for text that is not a number; the counter judges that number like any
    // other.
    const qint64 ticketNo = TxtTicket->text().toLongLong();
    // stay keeps the frame open with the number selected, ready to be typed again.
    auto stay = [this] {
        TxtTicket->setFocus();
        TxtTicket->selectAll();
    };
    // What is cancelled is shown first; No is the default.
    const CounterOutcome asked = counter_.askCancel(ticketNo);
    if (asked.kind != CounterOutcome::Kind::Ask) {
        present(asked);
        return stay();
    }
    if (MsgBox(asked.box, asked.title, asked.icon, MsgButtons::YesNoDefaultNo) != MsgAnswer::Yes)
        return stay();
    const CounterOutcome cancelled = counter_.cancelTicket(ticketNo);
    // The frame closes only when the cancellation is done; any other outcome leaves it open.
    if (cancelled.kind != CounterOutcome::Kind::Done) {
        present(cancelled);
        return stay();
    }
    // The frame is done with before the refund is told.
    FrCancel->hide();
    EnControls();
    present(cancelled);
    CmdCancel->setFocus();
}

void FrmWindow::CmdCanTicket_Click()
{
    EnControls();
    FrCancel->hide();
    CmdCancel->setFocus();
}

void FrmWindow::Reprint_Show()
{
    // Ctrl+P does nothing while the cancellation frame is open.
    if (FrCancel->isVisible())
        return;
    // The last ticket sold fills the field; without one the field keeps its previous text.
    if (counter_.lastTicket() != 0)
        TxtReprint->setText(QString::number(counter_.lastTicket()));
    FrReprint->open(Picture1->viewport()->size());
}

void FrmWindow::CmdReprint_Click()
{
    if (TxtReprint->text().isEmpty())
        return;
    const qint64 ticketNo = TxtReprint->text().toLongLong();
    const CounterOutcome asked = counter_.reprint(ticketNo);
    // A ticket number of 0 means the counter refused the reprint; its reason is shown and the
    // field stays open.
    if (asked.ticketNo == 0) {
        present(asked);
        TxtReprint->setFocus();
        TxtReprint->selectAll();
        return;
    }
    FrReprint->hide();
    // The line is set before printing, so a failed print replaces it.
    setStatus(tr("Ticket No %1 printed again.").arg(ticketNo));
    if (!PrintTicket(ticketNo))
        setStatus(tr("Ticket No %1 was not printed.").arg(ticketNo));
    ImgSeat->setFocus();
}

void FrmWindow::CmdCloseReprint_Click()
{
    FrReprint->hide();
    ImgSeat->setFocus();
}

FrmWindow* OpenBookingScreen(qint64 hallId)
{
    ScreenHost* host = ScreenHost::current();
    if (!host)
        return nullptr;
    // An empty name means the hall was removed; a failed lookup shows the database error instead.
    const DbResult<QString> name = HallName(hallId);
    if (!name) {
        ShowDbError(name.error());
        return nullptr;
    }
    if (name->isEmpty()) {
        MsgBox(FrmWindow::tr("This hall no longer exists!"), AppTitle, MsgIcon::Information);
        // The shell names the Book Seats entries again, so the removed hall's entry no longer
        // offers it.
        host->hallsChanged();
        return nullptr;
    }
    auto* screen = new FrmWindow(hallId);
    // The host decides where the new screen is shown.
    host->showScreen(screen);
    return screen;
}

} // namespace tiravo
