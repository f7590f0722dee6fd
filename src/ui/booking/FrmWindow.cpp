#include "ui/booking/FrmWindow.h"

#include "core/booking/BookingWatcher.h"
#include "core/db/Common.h"
#include "core/db/ConnectionKeeper.h"
#include "core/db/Locations.h"
#include "core/db/Messages.h"
#include "core/masters/Masters.h"
#include "core/sessions/Shell.h"
#include "ui/booking/BookingShell.h"
#include "ui/reports/ReportControl.h"
#include "ui/shell/ShellWidgets.h"
#include "ui/widgets/FormHelpers.h"
#include "ui/widgets/SeatGrid.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace tiravo {

namespace {

std::function<QDateTime()> clock = [] {
    return QDateTime::currentDateTime();
};

QColor colourOf(int number)
{
    return QColor(number & 0xff, (number >> 8) & 0xff, (number >> 16) & 0xff);
}

// A seat picture of the legend.
class LegendPicture : public QWidget
{
public:
    explicit LegendPicture(SeatPicture picture) : picture_(picture) { setFixedSize(22, 24); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        PaintSeatPicture(p, QRectF(rect()), picture_);
    }

private:
    SeatPicture picture_;
};

// A value beside its caption: a screen reader hears both ("Movie: THE LONG
// QUEUE"), and hears it change.
void setValue(QLabel* label, const QString& text)
{
    if (label->text() == text)
        return;
    label->setText(text);
    const QString caption = label->property("caption").toString();
    if (!caption.isEmpty())
        label->setAccessibleName(caption + QStringLiteral(": ") + text);
}

QLabel* valueLabel(const QString& caption)
{
    auto* label = new QLabel;
    label->setProperty("caption", caption);
    label->setAccessibleName(caption);
    return label;
}

} // namespace

void FrmWindow::SetClock(std::function<QDateTime()> now)
{
    clock = now ? std::move(now) : [] {
        return QDateTime::currentDateTime();
    };
}

QDateTime FrmWindow::Now()
{
    return clock();
}

FrmWindow::FrmWindow(qint64 hallId, QWidget* parent)
    : QWidget(parent), HallId(hallId), counter_(hallId, clock)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    setValue(LblTime, TimeKey(counter_.now().time()));
    FillCombo(CmbHall, HallChoices());
    SelectId(CmbHall, hallId);
    CmbHall->setEnabled(false);
    setWindowTitle(BookingCaption(CmbHall->currentText()));
    if (CmbHall->currentIndex() >= 0) {
        const CounterOutcome opened = counter_.open();
        if (counter_.hallLoaded()) {
            ImgSeat->setRowCount(counter_.plan().rowCount);
            int places = 1;
            for (const SeatInfo& seat : counter_.plan().seats)
                places = qMax(places, PlaceOfCell(seat.cell) + 1);
            ImgSeat->setPlaceCount(places);
            // The cursor starts on the first seat of row A (or the first seat of all).
            ImgSeat->setCursorCell(counter_.plan().seats.first().cell);
            const QList<ClassInfo>& classes = counter_.plan().classes;
            for (int i = 0; i < 5; ++i) {
                const bool used = i < classes.size();
                for (QLabel* l : {LblColor[i], LblClass[i], LblC[i], LblCash[i]})
                    l->setVisible(used);
                if (!used)
                    continue;
                LblClass[i]->setText(classes.at(i).name);
                QPalette swatch = LblColor[i]->palette();
                swatch.setColor(QPalette::Window, colourOf(classes.at(i).colour));
                LblColor[i]->setPalette(swatch);
                LblColor[i]->setAccessibleName(classes.at(i).name + QStringLiteral(" colour"));
                LblC[i]->setProperty("caption", classes.at(i).name + QStringLiteral(" booked"));
                LblCash[i]->setProperty("caption", classes.at(i).name + QStringLiteral(" cash"));
            }
        }
        present(opened);
    }
    QApplication::restoreOverrideCursor();

    qApp->installEventFilter(this);
    BookingWatcher::instance().ensureStarted();
    connect(&ConnectionKeeper::instance(), &ConnectionKeeper::restored, this,
            [this] { present(counter_.connectionRestored()); });
    connect(&BookingWatcher::instance(), &BookingWatcher::bookingsChanged, this,
            [this](const ShowKey& show) { bookingsChanged(show); });

    SeatRef = new QTimer(this);
    SeatRef->setInterval(20000);
    connect(SeatRef, &QTimer::timeout, this, [this] { refresh(Counter::Refresh::Timer); });
    SeatRef->start();
    Ti = new QTimer(this);
    Ti->setInterval(1000);
    connect(Ti, &QTimer::timeout, this, [this] {
        setValue(LblTime, TimeKey(counter_.now().time()));
        const CounterOutcome day = counter_.tick();
        if (day.line || !day.box.isEmpty())
            present(day);
    });
    Ti->start();
}

FrmWindow::~FrmWindow() = default;

void FrmWindow::buildControls()
{
    DtpDt = new QDateEdit;
    DtpDt->setCalendarPopup(true);
    DtpDt->setDisplayFormat(ShortDateFormat());
    LblMovie = valueLabel(QStringLiteral("Movie"));
    LblMovie->setMinimumWidth(160);
    LblMovie->setFrameShape(QFrame::StyledPanel);
    TxtBook = new QLineEdit(QStringLiteral("0"));
    TxtBook->setMaximumWidth(60);
    TxtBook->setAlignment(Qt::AlignRight);
    // A click anywhere in it selects the count, so that typing replaces it.
    SelectAllOnFocus(TxtBook);
    CmdBook = new QPushButton(QStringLiteral("&Book Seats"));
    CmdDeselect = new QPushButton(QStringLiteral("&Deselect"));
    CmbHall = new QComboBox;
    CmbHall->setMinimumWidth(150);
    CmbShow = new QComboBox;
    CmbShow->setMinimumWidth(130);
    LblTime = valueLabel(QStringLiteral("Time"));
    LblTime->setFrameShape(QFrame::StyledPanel);
    LblTime->setMinimumWidth(60);
    CmdCancel = new QPushButton(QStringLiteral("&Cancel Ticket"));
    CmdExit = new QPushButton(QStringLiteral("E&xit"));
    for (QPushButton* button : {CmdBook, CmdDeselect, CmdCancel, CmdExit})
        button->setMinimumWidth(110);

    auto* top = new QGridLayout;
    top->setHorizontalSpacing(8);
    top->addWidget(CaptionFor(QStringLiteral(" Date"), DtpDt), 0, 0);
    top->addWidget(DtpDt, 0, 1);
    top->addWidget(new QLabel(QStringLiteral(" Movie")), 0, 2);
    top->addWidget(LblMovie, 0, 3);
    top->addWidget(CaptionFor(QStringLiteral(" Book Seats"), TxtBook), 0, 4);
    top->addWidget(TxtBook, 0, 5);
    top->addWidget(CmdBook, 0, 6);
    top->addWidget(CmdDeselect, 0, 7);
    top->addWidget(CaptionFor(QStringLiteral("  Hall Name"), CmbHall), 1, 0);
    top->addWidget(CmbHall, 1, 1);
    top->addWidget(CaptionFor(QStringLiteral(" &Show"), CmbShow), 1, 2);
    top->addWidget(CmbShow, 1, 3, Qt::AlignLeft);
    top->addWidget(new QLabel(QStringLiteral(" Time")), 1, 4);
    top->addWidget(LblTime, 1, 5);
    top->addWidget(CmdCancel, 1, 6);
    top->addWidget(CmdExit, 1, 7);
    top->setColumnStretch(3, 1);

    ImgSeat = new SeatGrid;
    ImgSeat->setNumberPlacement(SeatGrid::NumberPlacement::BelowPicture);
    ImgSeat->setAccessibleName(QStringLiteral("Seat map"));
    ImgSeat->cells().fill(SeatPicture::NoSeat);
    ImgSeat->setCellDescriber([this](int cell) { return counter_.describeCell(cell); });
    // A taken seat tells who sold it; every other cell its row letter.
    ImgSeat->setCellToolTip([this](int cell) {
        const QString owner = counter_.seatOwner(cell);
        return owner.isEmpty() ? RowLetterOfCell(cell) : owner;
    });
    // The map shrinks with the window down to its smallest legible size, and
    // scrolls below it; the buttons stay in view.
    Picture1 = new QScrollArea;
    Picture1->setWidget(ImgSeat);
    Picture1->setWidgetResizable(true);
    Picture1->setFrameShape(QFrame::NoFrame);
    Picture1->setFocusPolicy(Qt::NoFocus);
    Picture1->setMinimumSize(200, 120);
    Picture1->setStyleSheet(QStringLiteral("QScrollArea { background: black; }"));

    FrCancel = buildTicketFrame(QStringLiteral(" Cancel Booking "), QStringLiteral("Cancel Ticket"),
                                TxtTicket, CmdOk, QStringLiteral("&Yes"), CmdCanTicket,
                                QStringLiteral("&No"));
    FrReprint = buildTicketFrame(
        QStringLiteral(" Print Again "), QStringLiteral("Print a ticket again"), TxtReprint,
        CmdReprint, QStringLiteral("&Print"), CmdCloseReprint, QStringLiteral("Cl&ose"));

    // Totals, class rows and legend below the map.
    TxtTotSeats = new QLineEdit;
    TxtTotSeats->setReadOnly(true);
    LblTotal = valueLabel(QStringLiteral("Total Booked"));
    TxtVacant = new QLineEdit;
    TxtVacant->setReadOnly(true);
    LblTotCash = valueLabel(QStringLiteral("Total Cash"));
    for (QLineEdit* box : {TxtTotSeats, TxtVacant}) {
        box->setMaximumWidth(90);
        box->setFocusPolicy(Qt::ClickFocus);
    }
    auto* totals = new QGridLayout;
    totals->setVerticalSpacing(2);
    totals->addWidget(CaptionFor(QStringLiteral(" Total Seats"), TxtTotSeats), 0, 0);
    totals->addWidget(TxtTotSeats, 0, 1);
    totals->addWidget(new QLabel(QStringLiteral(" Total Booked")), 1, 0);
    totals->addWidget(LblTotal, 1, 1);
    totals->addWidget(CaptionFor(QStringLiteral(" Seats Vacant"), TxtVacant), 2, 0);
    totals->addWidget(TxtVacant, 2, 1);
    totals->addWidget(new QLabel(QStringLiteral(" Total Cash")), 3, 0);
    totals->addWidget(LblTotCash, 3, 1);

    auto* classes = new QGridLayout;
    classes->setHorizontalSpacing(12);
    classes->setVerticalSpacing(2);
    for (int i = 0; i < 5; ++i) {
        LblColor[i] = new QLabel;
        LblColor[i]->setFixedSize(28, 14);
        LblColor[i]->setAutoFillBackground(true);
        LblClass[i] = new QLabel;
        LblC[i] = new QLabel;
        LblCash[i] = new QLabel;
        LblCash[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        classes->addWidget(LblColor[i], i, 0);
        classes->addWidget(LblClass[i], i, 1);
        classes->addWidget(LblC[i], i, 2);
        classes->addWidget(LblCash[i], i, 3);
        for (QLabel* l : {LblColor[i], LblClass[i], LblC[i], LblCash[i]})
            l->hide();
    }
    classes->setRowStretch(5, 1);

    auto* legend = new QGridLayout;
    const std::pair<SeatPicture, const char*> entries[] = {
        {SeatPicture::Blank, "Blank"},
        {SeatPicture::Booked, "Booked"},
        {SeatPicture::Selected, "Selected"},
        {SeatPicture::Telephone, "Telephone"},
        {SeatPicture::Complimentary, "Complimentary"},
        {SeatPicture::Reserved, "Reserved"},
    };
    for (int i = 0; i < 6; ++i) {
        auto* picture = new LegendPicture(entries[i].first);
        picture->setAccessibleName(QString::fromLatin1(entries[i].second));
        legend->addWidget(picture, i % 2, (i / 2) * 2);
        legend->addWidget(new QLabel(QString::fromLatin1(entries[i].second)), i % 2,
                          (i / 2) * 2 + 1);
    }
    legend->setRowStretch(2, 1);

    // The fare of the selection, per seat.
    LblA = new QLabel;
    LblT = new QLabel;
    LblS = new QLabel;
    for (QLabel* l : {LblA, LblT, LblS})
        l->hide();

    auto* bottom = new QHBoxLayout;
    bottom->addLayout(totals);
    bottom->addSpacing(24);
    bottom->addLayout(classes);
    bottom->addStretch(1);
    bottom->addLayout(legend);

    // Its text is what a screen reader reads, and hears change.
    LblStatus = new QLabel;
    LblStatus->setAccessibleDescription(QStringLiteral("What the counter did last"));
    LblStatus->setWordWrap(true);
    LblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 4);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(Picture1, 1);
    layout->addLayout(bottom);
    layout->addWidget(LblStatus);
    for (QLabel* l : {LblA, LblT, LblS})
        layout->addWidget(l);

    setTabOrder(DtpDt, CmbShow);
    setTabOrder(CmbShow, ImgSeat);
    setTabOrder(ImgSeat, TxtBook);
    setTabOrder(TxtBook, CmdBook);
    setTabOrder(CmdBook, CmdDeselect);
    setTabOrder(CmdDeselect, CmdCancel);
    setTabOrder(CmdCancel, CmdExit);

    connect(DtpDt, &QDateEdit::dateChanged, this,
            [this](const QDate& date) { present(counter_.setDate(date)); });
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
    connect(CmdExit, &QPushButton::clicked, this, [this] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    });
    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdCanTicket, &QPushButton::clicked, this, [this] { CmdCanTicket_Click(); });
    connect(TxtTicket, &QLineEdit::returnPressed, this, [this] { CmdOk_Click(); });
    connect(CmdReprint, &QPushButton::clicked, this, [this] { CmdReprint_Click(); });
    connect(CmdCloseReprint, &QPushButton::clicked, this, [this] { CmdCloseReprint_Click(); });
    connect(TxtReprint, &QLineEdit::returnPressed, this, [this] { CmdReprint_Click(); });
    auto* reprint = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    reprint->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reprint, &QShortcut::activated, this, [this] { Reprint_Show(); });
}

// A small frame over the seat panel that takes a ticket number.
QGroupBox* FrmWindow::buildTicketFrame(const QString& title, const QString& heading,
                                       QLineEdit*& box, QPushButton*& yes, const QString& yesText,
                                       QPushButton*& no, const QString& noText)
{
    auto* frame = new QGroupBox(title, Picture1->viewport());
    frame->setAutoFillBackground(true);
    QPalette tip = frame->palette();
    tip.setColor(QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
    tip.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ToolTipText));
    frame->setPalette(tip);
    auto* caption = new QLabel(heading);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    box = new QLineEdit;
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), box));
    yes = new QPushButton(yesText);
    no = new QPushButton(noText);
    auto* grid = new QGridLayout(frame);
    grid->addWidget(caption, 0, 0, 1, 3);
    grid->addWidget(CaptionFor(QStringLiteral("  Ticket No"), box), 1, 0);
    grid->addWidget(box, 1, 1, 1, 2);
    grid->addWidget(yes, 2, 1);
    grid->addWidget(no, 2, 2);
    frame->hide();
    return frame;
}

QSize FrmWindow::sizeHint() const
{
    return {1005, 720};
}

void FrmWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFrames();
}

void FrmWindow::placeFrames()
{
    // Over the right half of the panel, near its top.
    const QSize panel = Picture1->viewport()->size();
    for (QGroupBox* frame : {FrCancel, FrReprint}) {
        frame->adjustSize();
        const QSize size = frame->sizeHint().expandedTo(QSize(280, 100));
        frame->setGeometry(qMax(0, panel.width() * 52 / 100 - size.width() / 4),
                           qMax(0, panel.height() * 18 / 100), size.width(), size.height());
    }
}

bool FrmWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Alt+B is both the main window's Book Seats menu and this screen's Book
    // button; while the cashier works in this screen, the button has it.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_B && key->modifiers() == Qt::AltModifier && widget &&
            isAncestorOf(widget)) {
            if (event->type() == QEvent::KeyPress && CmdBook->isEnabled())
                CmdBook->click();
            event->accept();
            return true;
        }
    }
    // Esc in a ticket frame works like its No.
    if (event->type() == QEvent::KeyPress && widget &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (FrCancel->isVisible() && FrCancel->isAncestorOf(widget)) {
            CmdCanTicket_Click();
            return true;
        }
        if (FrReprint->isVisible() && FrReprint->isAncestorOf(widget)) {
            CmdCloseReprint_Click();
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
    if (outcome.ticketNo != 0 && !outcome.box.isEmpty()) {
        presentSale(outcome);
        return;
    }
    if (outcome.line)
        setStatus(*outcome.line);
    if (outcome.beep)
        QApplication::beep();
    showCounter();
    if (outcome.kind == CounterOutcome::Kind::Failed)
        MsgBox(QStringLiteral("Error :") + outcome.reason);
    else if (!outcome.box.isEmpty() && outcome.kind != CounterOutcome::Kind::Ask)
        MsgBox(outcome.box, outcome.title, outcome.icon);
    if (outcome.focusShow)
        CmbShow->setFocus();
}

// A ticket sold: the line says so before anything else happens, then the
// ticket prints and the cashier confirms.
void FrmWindow::presentSale(const CounterOutcome& sale)
{
    const QString line = sale.line.value_or(QString());
    setStatus(line);
    showCounter();
    const bool printed = PrintTicket(sale.ticketNo);
    MsgBox(sale.box, sale.title, sale.icon);
    if (!printed) {
        MsgBox(QStringLiteral("Ticket No %1 is booked but was not printed. Press Ctrl+P on this "
                              "booking screen to print it again.")
                   .arg(sale.ticketNo),
               QStringLiteral("Confirmed"), MsgIcon::Information);
        setStatus(line + QStringLiteral(" The ticket was not printed."));
    }
}

void FrmWindow::showCounter()
{
    ImgSeat->cells() = counter_.cells();
    ImgSeat->refresh();
    const Selection& selection = counter_.selection();
    if (TxtBook->text() != QString::number(selection.count()))
        TxtBook->setText(QString::number(selection.count()));
    if (const ClassInfo* seatClass = counter_.plan().classOf(selection.classId())) {
        LblA->setText(NumberText(seatClass->charge));
        LblT->setText(NumberText(seatClass->tax));
        LblS->setText(NumberText(seatClass->surcharge));
    }
    const SeatMapFigures& figures = counter_.figures();
    for (int i = 0; i < figures.classes.size() && i < 5; ++i) {
        const ClassFigures& c = figures.classes.at(i);
        setValue(LblC[i], QStringLiteral("%1/%2").arg(c.booked).arg(c.seats));
        setValue(LblCash[i], NumberText(c.cash));
    }
    if (!figures.classes.isEmpty()) {
        TxtTotSeats->setText(QString::number(figures.totalSeats));
        setValue(LblTotal, QString::number(figures.totalBooked));
        TxtVacant->setText(QString::number(figures.vacant));
        setValue(LblTotCash, NumberText(figures.totalCash));
    }
    setValue(LblMovie, counter_.run().name);
    if (counter_.hallLoaded() && DtpDt->date() != counter_.date()) {
        const QSignalBlocker quiet(DtpDt);
        DtpDt->setDate(counter_.date());
    }
    // The show list, when the counter's differs from it.
    const QList<ShowOfDay>& shows = counter_.shows();
    bool same = CmbShow->count() == shows.size();
    for (int i = 0; same && i < shows.size(); ++i)
        same = CmbShow->itemData(i).toInt() == shows.at(i).showId;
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
    if (counter_.refreshDue())
        return; // run once the sale is done
    present(outcome);
}

void FrmWindow::bookingsChanged(const ShowKey& show)
{
    if (!counter_.concerns(show) || refreshDue_)
        return; // one refresh for a burst of changes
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
    wait.between = [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    return wait;
}

void FrmWindow::ImgSeat_Click(int cell)
{
    const CounterOutcome clicked = counter_.click(cell);
    if (clicked.kind != CounterOutcome::Kind::Ask) {
        present(clicked);
        return;
    }
    // A reserved seat: sell its reservation, cancel it, or leave it (the
    // default, and Esc).
    present(clicked);
    const int choice = MsgChoice(clicked.box, clicked.title, clicked.choices,
                                 Counter::LeaveReservation, Counter::LeaveReservation);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const CounterOutcome answered = counter_.answerReservation(choice, lockWait());
    QApplication::restoreOverrideCursor();
    present(answered);
    if (counter_.refreshDue())
        refresh(Counter::Refresh::Notified);
}

void FrmWindow::TxtBook_Change(const QString& text)
{
    const CounterOutcome counted = counter_.typeCount(text);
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

void FrmWindow::CmdBook_Click()
{
    const CounterOutcome asked = counter_.askSale();
    if (asked.kind != CounterOutcome::Kind::Ask) {
        present(asked);
        return;
    }
    if (MsgBox(asked.box, asked.title, asked.icon, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const CounterOutcome sold = counter_.sell(lockWait());
    QApplication::restoreOverrideCursor();
    present(sold);
    if (counter_.refreshDue())
        refresh(Counter::Refresh::Notified);
}

bool FrmWindow::PrintTicket(qint64 ticketNo)
{
    BookingShell* shell = BookingShell::current();
    ReportControl* report = shell ? shell->ticketPrinter() : nullptr;
    if (!report)
        return false;
    ResetReport(*report);
    report->setKind(ReportControl::Kind::Ticket);
    report->setSelectionFormula(QStringLiteral("{BookingHdr.TicketNo}=") +
                                QString::number(ticketNo));
    report->setReportFileName(TemplatePath(QStringLiteral("ticket.rpt")));
    report->setConnect(QStringLiteral("dsn=tiravo;uid=admin"));
    if (!report->PrintReport())
        return false;
    if (!report->lastPrintFile().isEmpty())
        setStatus(LblStatus->text() + QStringLiteral(" Printed to %1")
                                          .arg(QDir::toNativeSeparators(report->lastPrintFile())));
    return true;
}

void FrmWindow::DisControls()
{
    for (QWidget* w : {static_cast<QWidget*>(CmdBook), static_cast<QWidget*>(CmdDeselect),
                       static_cast<QWidget*>(CmdExit), static_cast<QWidget*>(CmdCancel),
                       static_cast<QWidget*>(CmbShow)})
        w->setEnabled(false);
}

void FrmWindow::EnControls()
{
    for (QWidget* w : {static_cast<QWidget*>(CmdBook), static_cast<QWidget*>(CmdDeselect),
                       static_cast<QWidget*>(CmdExit), static_cast<QWidget*>(CmdCancel),
                       static_cast<QWidget*>(CmbShow)})
        w->setEnabled(true);
}

void FrmWindow::CmdCancel_Click()
{
    if (!counter_.hallLoaded())
        return;
    FrReprint->hide();
    DisControls();
    placeFrames();
    FrCancel->show();
    FrCancel->raise();
    TxtTicket->setFocus();
    TxtTicket->selectAll();
}

void FrmWindow::CmdOk_Click()
{
    if (TxtTicket->text().isEmpty())
        return;
    const qint64 ticketNo = TxtTicket->text().toLongLong();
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
    present(cancelled);
    if (cancelled.kind != CounterOutcome::Kind::Done)
        return stay();
    FrCancel->hide();
    EnControls();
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
    if (FrCancel->isVisible())
        return;
    placeFrames();
    if (counter_.lastTicket() != 0)
        TxtReprint->setText(QString::number(counter_.lastTicket()));
    FrReprint->show();
    FrReprint->raise();
    TxtReprint->setFocus();
    TxtReprint->selectAll();
}

void FrmWindow::CmdReprint_Click()
{
    if (TxtReprint->text().isEmpty())
        return;
    const qint64 ticketNo = TxtReprint->text().toLongLong();
    const CounterOutcome asked = counter_.reprint(ticketNo);
    if (asked.ticketNo == 0) {
        present(asked);
        TxtReprint->setFocus();
        TxtReprint->selectAll();
        return;
    }
    FrReprint->hide();
    setStatus(QStringLiteral("Ticket No %1 printed again.").arg(ticketNo));
    if (!PrintTicket(ticketNo))
        setStatus(QStringLiteral("Ticket No %1 was not printed.").arg(ticketNo));
    ImgSeat->setFocus();
}

void FrmWindow::CmdCloseReprint_Click()
{
    FrReprint->hide();
    ImgSeat->setFocus();
}

FrmWindow* OpenBookingScreen(qint64 hallId)
{
    BookingShell* shell = BookingShell::current();
    if (!shell)
        return nullptr;
    const std::optional<QString> name = HallName(hallId);
    if (!name) {
        ShowDbError();
        return nullptr;
    }
    if (name->isEmpty()) {
        MsgBox(QStringLiteral("This hall no longer exists!"), AppTitle, MsgIcon::Information);
        shell->hallsChanged();
        return nullptr;
    }
    auto* screen = new FrmWindow(hallId);
    shell->showBookingScreen(screen);
    return screen;
}

} // namespace tiravo
