#include "ui/booking/FrmWindow.h"

#include "core/booking/BookingWatcher.h"
#include "core/booking/Sale.h"
#include "core/db/Common.h"
#include "core/db/ConnectionKeeper.h"
#include "core/db/Locations.h"
#include "core/db/Messages.h"
#include "core/masters/Masters.h"
#include "core/sessions/Shell.h"
#include "ui/reports/ReportControl.h"
#include "ui/shell/MDIMain.h"
#include "ui/shell/ShellWidgets.h"
#include "ui/widgets/FormHelpers.h"
#include "ui/widgets/SeatGrid.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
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

FrmWindow::FrmWindow(qint64 hallId, QWidget* parent) : QWidget(parent), HallId(hallId)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    {
        // Setting the date here is no date change of the cashier.
        const QSignalBlocker quiet(DtpDt);
        DtpDt->setDate(Now().date());
    }
    LblTime->setText(TimeKey(Now().time()));

    FillCombo(CmbHall, HallChoices());
    const int entry = CmbHall->findData(hallId);
    QString hallName;
    if (entry >= 0) {
        CmbHall->setCurrentIndex(entry);
        hallName = CmbHall->itemText(entry);
    }
    CmbHall->setEnabled(false);
    setWindowTitle(BookingCaption(hallName));
    if (entry >= 0)
        loadHall();
    QApplication::restoreOverrideCursor();

    qApp->installEventFilter(this);
    BookingWatcher::instance().ensureStarted();
    connect(&ConnectionKeeper::instance(), &ConnectionKeeper::restored, this,
            [this] { connectionRestored(); });
    connect(&BookingWatcher::instance(), &BookingWatcher::bookingsChanged, this,
            [this](const ShowKey& show) { bookingsChanged(show); });

    SeatRef = new QTimer(this);
    SeatRef->setInterval(20000);
    connect(SeatRef, &QTimer::timeout, this, [this] {
        if (selling_)
            return;
        fromTimer_ = true;
        FillBookedSeats();
        fromTimer_ = false;
    });
    SeatRef->start();
    Ti = new QTimer(this);
    Ti->setInterval(1000);
    connect(Ti, &QTimer::timeout, this, [this] { LblTime->setText(TimeKey(Now().time())); });
    Ti->start();
}

FrmWindow::~FrmWindow() = default;

void FrmWindow::buildControls()
{
    DtpDt = new QDateEdit;
    DtpDt->setCalendarPopup(true);
    DtpDt->setDisplayFormat(ShortDateFormat());
    DtpDt->setAccessibleName(QStringLiteral("Date"));
    LblMovie = new QLabel;
    LblMovie->setMinimumWidth(240);
    LblMovie->setFrameShape(QFrame::StyledPanel);
    LblMovie->setAccessibleName(QStringLiteral("Movie"));
    TxtBook = new QLineEdit(QStringLiteral("0"));
    TxtBook->setMaximumWidth(60);
    TxtBook->setAlignment(Qt::AlignRight);
    TxtBook->setAccessibleName(QStringLiteral("Book Seats"));
    CmdBook = new QPushButton(QStringLiteral("&Book Seats"));
    CmdDeselect = new QPushButton(QStringLiteral("&Deselect"));
    CmbHall = new QComboBox;
    CmbHall->setMinimumWidth(200);
    CmbHall->setAccessibleName(QStringLiteral("Hall Name"));
    CmbShow = new QComboBox;
    CmbShow->setMinimumWidth(120);
    CmbShow->setAccessibleName(QStringLiteral("Show"));
    LblTime = new QLabel;
    LblTime->setFrameShape(QFrame::StyledPanel);
    LblTime->setMinimumWidth(60);
    LblTime->setAccessibleName(QStringLiteral("Time"));
    CmdCancel = new QPushButton(QStringLiteral("&Cancel Ticket"));
    CmdExit = new QPushButton(QStringLiteral("E&xit"));
    for (QPushButton* button : {CmdBook, CmdDeselect, CmdCancel, CmdExit})
        button->setMinimumWidth(120);

    auto* top = new QGridLayout;
    top->setHorizontalSpacing(8);
    top->addWidget(CaptionFor(QStringLiteral(" Date"), DtpDt), 0, 0);
    top->addWidget(DtpDt, 0, 1);
    top->addWidget(CaptionFor(QStringLiteral(" Movie"), LblMovie), 0, 2);
    top->addWidget(LblMovie, 0, 3);
    top->addWidget(CaptionFor(QStringLiteral(" Book Seats"), TxtBook), 0, 4);
    top->addWidget(TxtBook, 0, 5);
    top->addWidget(CmdBook, 0, 6);
    top->addWidget(CmdDeselect, 0, 7);
    top->addWidget(CaptionFor(QStringLiteral("  Hall Name"), CmbHall), 1, 0);
    top->addWidget(CmbHall, 1, 1);
    top->addWidget(CaptionFor(QStringLiteral(" Show"), CmbShow), 1, 2);
    top->addWidget(CmbShow, 1, 3, Qt::AlignLeft);
    top->addWidget(CaptionFor(QStringLiteral(" Time"), LblTime), 1, 4);
    top->addWidget(LblTime, 1, 5);
    top->addWidget(CmdCancel, 1, 6);
    top->addWidget(CmdExit, 1, 7);
    top->setColumnStretch(3, 1);

    ImgSeat = new SeatGrid;
    ImgSeat->setNumberPlacement(SeatGrid::NumberPlacement::BelowPicture);
    ImgSeat->setAccessibleName(QStringLiteral("Seat map"));
    ImgSeat->cells().fill(SeatPicture::NoSeat);
    ImgSeat->setCellDescriber([this](int cell) { return describeCell(cell); });
    // A taken seat tells who sold it; every other cell its row letter.
    ImgSeat->setCellToolTip([this](int cell) {
        const QString owner = ImgSeat->cells()[cell].crossed ? seatOwner(cell) : QString();
        return owner.isEmpty() ? RowLetterOfCell(cell) : owner;
    });
    Picture1 = new QScrollArea;
    Picture1->setWidget(ImgSeat);
    Picture1->setWidgetResizable(true);
    Picture1->setFrameShape(QFrame::NoFrame);
    Picture1->setFocusPolicy(Qt::NoFocus);
    Picture1->setStyleSheet(QStringLiteral("QScrollArea { background: black; }"));

    // The cancellation frame lies over the seat panel.
    FrCancel = new QGroupBox(QStringLiteral(" Cancel Booking "), Picture1->viewport());
    FrCancel->setAutoFillBackground(true);
    QPalette tip = FrCancel->palette();
    tip.setColor(QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
    tip.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ToolTipText));
    FrCancel->setPalette(tip);
    auto* heading = new QLabel(QStringLiteral("Cancel Ticket"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    TxtTicket = new QLineEdit;
    TxtTicket->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), this));
    TxtTicket->setAccessibleName(QStringLiteral("Ticket No"));
    CmdOk = new QPushButton(QStringLiteral("&Yes"));
    CmdCanTicket = new QPushButton(QStringLiteral("&No"));
    auto* frame = new QGridLayout(FrCancel);
    frame->addWidget(heading, 0, 0, 1, 3);
    frame->addWidget(CaptionFor(QStringLiteral("  Ticket No"), TxtTicket), 1, 0);
    frame->addWidget(TxtTicket, 1, 1, 1, 2);
    frame->addWidget(CmdOk, 2, 1);
    frame->addWidget(CmdCanTicket, 2, 2);
    FrCancel->hide();

    // Totals, class rows and legend below the map.
    TxtTotSeats = new QLineEdit;
    TxtTotSeats->setReadOnly(true);
    TxtTotSeats->setAccessibleName(QStringLiteral("Total Seats"));
    LblTotal = new QLabel;
    LblTotal->setAccessibleName(QStringLiteral("Total Booked"));
    TxtVacant = new QLineEdit;
    TxtVacant->setReadOnly(true);
    TxtVacant->setAccessibleName(QStringLiteral("Seats Vacant"));
    LblTotCash = new QLabel;
    LblTotCash->setAccessibleName(QStringLiteral("Total Cash"));
    for (QWidget* w : {static_cast<QWidget*>(TxtTotSeats), static_cast<QWidget*>(TxtVacant)}) {
        w->setMaximumWidth(90);
        w->setFocusPolicy(Qt::ClickFocus);
    }
    auto* totals = new QGridLayout;
    totals->addWidget(CaptionFor(QStringLiteral(" Total Seats"), TxtTotSeats), 0, 0);
    totals->addWidget(TxtTotSeats, 0, 1);
    totals->addWidget(CaptionFor(QStringLiteral(" Total Booked"), LblTotal), 1, 0);
    totals->addWidget(LblTotal, 1, 1);
    totals->addWidget(CaptionFor(QStringLiteral(" Seats Vacant"), TxtVacant), 2, 0);
    totals->addWidget(TxtVacant, 2, 1);
    totals->addWidget(CaptionFor(QStringLiteral(" Total Cash"), LblTotCash), 3, 0);
    totals->addWidget(LblTotCash, 3, 1);

    auto* classes = new QGridLayout;
    classes->setHorizontalSpacing(12);
    for (int i = 0; i < 5; ++i) {
        LblColor[i] = new QLabel;
        LblColor[i]->setFixedSize(28, 16);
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

    // The fare of the selection, hidden per seat, shown for the ticket.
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

    LblStatus = new QLabel;
    LblStatus->setAccessibleName(QStringLiteral("Status"));
    LblStatus->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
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

    connect(DtpDt, &QDateEdit::dateChanged, this, [this] { dateChanged(); });
    connect(CmbShow, &QComboBox::currentIndexChanged, this, [this] { showChosen(); });
    connect(ImgSeat, &SeatGrid::cellPressed, this, [this](int cell, bool) { ImgSeat_Click(cell); });
    // The keyboard's cursor on a taken seat says who sold it, as a tool tip would.
    connect(ImgSeat, &SeatGrid::cursorMoved, this, [this](int cell) {
        if (ImgSeat->hasFocus() && ImgSeat->cells()[cell].crossed)
            setStatus(seatOwner(cell));
    });
    connect(TxtBook, &QLineEdit::textEdited, this, [this](const QString& t) { TxtBook_Change(t); });
    connect(CmdBook, &QPushButton::clicked, this, [this] { CmdBook_Click(); });
    connect(CmdDeselect, &QPushButton::clicked, this, [this] { CmdDeselect_Click(); });
    connect(CmdCancel, &QPushButton::clicked, this, [this] { CmdCancel_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { CloseScreen(this); });
    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdCanTicket, &QPushButton::clicked, this, [this] { CmdCanTicket_Click(); });
    connect(TxtTicket, &QLineEdit::returnPressed, this, [this] { CmdOk_Click(); });
    auto* reprint = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    reprint->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reprint, &QShortcut::activated, this, [this] {
        if (lastTicket_ != 0)
            PrintTicket(lastTicket_);
    });
}

QSize FrmWindow::sizeHint() const
{
    return {1005, 720};
}

void FrmWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeCancelFrame();
}

void FrmWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCancelFrame();
}

void FrmWindow::placeCancelFrame()
{
    // Over the right half of the panel, near its top.
    const QSize panel = Picture1->viewport()->size();
    FrCancel->adjustSize();
    const QSize size = FrCancel->sizeHint().expandedTo(QSize(280, 100));
    FrCancel->setGeometry(qMax(0, panel.width() * 52 / 100 - size.width() / 4),
                          qMax(0, panel.height() * 18 / 100), size.width(), size.height());
}

bool FrmWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Alt+B is both the main window's Book Seats menu and this screen's Book
    // button; while the cashier works in this screen, the button has it.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* target = qobject_cast<QWidget*>(watched);
        if (key->key() == Qt::Key_B && key->modifiers() == Qt::AltModifier && target &&
            isAncestorOf(target)) {
            if (event->type() == QEvent::KeyPress && CmdBook->isEnabled())
                CmdBook->click();
            event->accept();
            return true;
        }
    }
    // Esc in the cancellation frame works like No.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress && FrCancel->isVisible() && widget &&
        FrCancel->isAncestorOf(widget) && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        CmdCanTicket_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FrmWindow::setStatus(const QString& text)
{
    LblStatus->setText(text);
}

void FrmWindow::loadHall()
{
    std::optional<HallPlan> plan = LoadHallPlan(HallId);
    if (!plan) {
        ShowDbError();
        return;
    }
    if (!plan->hasSeats()) {
        MsgBox(QStringLiteral("Seat plan not defined for this hall!"), QStringLiteral("Sorry"),
               MsgIcon::Information);
        return;
    }
    plan_ = std::move(*plan);
    for (int i = 0; i < 5; ++i) {
        const bool used = i < plan_.classes.size();
        for (QLabel* l : {LblColor[i], LblClass[i], LblC[i], LblCash[i]})
            l->setVisible(used);
        if (!used)
            continue;
        const ClassInfo& c = plan_.classes.at(i);
        LblClass[i]->setText(c.name);
        QPalette swatch = LblColor[i]->palette();
        swatch.setColor(QPalette::Window, colourOf(c.colour));
        LblColor[i]->setPalette(swatch);
        LblColor[i]->setAccessibleName(c.name + QStringLiteral(" colour"));
    }
    ImgSeat->setRowCount(plan_.rowCount);
    int places = 1;
    for (const SeatInfo& seat : plan_.seats)
        places = qMax(places, PlaceOfCell(seat.cell) + 1);
    ImgSeat->setPlaceCount(places);
    // The cursor starts on the first seat of row A (or the first seat of all).
    int first = plan_.seats.first().cell;
    ImgSeat->setCursorCell(first);
    hallLoaded_ = true;
    BookingAllowed = true;
    CancelAllowed = true;
    FillMovie();
    ShowSeatPlan();
}

void FrmWindow::FillMovie()
{
    if (CmbHall->currentIndex() < 0)
        return;
    const std::optional<RunOfDay> run = FindRun(HallId, DtpDt->date());
    const QSignalBlocker quiet(CmbShow);
    CmbShow->clear();
    run_ = RunOfDay{};
    if (!run) {
        LblMovie->clear();
        ShowDbError();
        return;
    }
    if (run->movid == 0) {
        LblMovie->clear();
        MsgBox(QStringLiteral("No movie is scheduled for today!"));
        return;
    }
    run_ = *run;
    LblMovie->setText(run_.name);
    for (const ShowOfDay& show : ShowsToList(run_.shows, DtpDt->date(), Now()))
        CmbShow->addItem(show.showName, show.showId);
    CmbShow->setCurrentIndex(-1);
}

void FrmWindow::dateChanged()
{
    if (!hallLoaded_)
        return;
    FillMovie();
    ShowSeatPlan();
}

void FrmWindow::showChosen()
{
    if (CmbShow->currentIndex() < 0)
        return;
    ShowId = CmbShow->currentData().toInt();
    ShowSeatPlan();
}

const ShowOfDay* FrmWindow::currentShow() const
{
    if (CmbShow->currentIndex() < 0)
        return nullptr;
    for (const ShowOfDay& show : run_.shows) {
        if (show.showId == ShowId)
            return &show;
    }
    return nullptr;
}

ShowKey FrmWindow::currentShowKey() const
{
    return {HallId, DtpDt->date(), ShowId, CmbShow->currentText()};
}

void FrmWindow::ShowSeatPlan()
{
    if (!hallLoaded_)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FillBookedSeats();
    QApplication::restoreOverrideCursor();
}

void FrmWindow::FillBookedSeats(bool keepSelection)
{
    if (!hallLoaded_)
        return;
    SeatCells& cells = ImgSeat->cells();
    if (!keepSelection)
        selection_.clear(cells);
    std::optional<ShowBookings> loaded;
    if (CmbShow->currentIndex() >= 0) {
        loaded = LoadShowBookings(currentShowKey());
        if (!loaded) {
            // One message, whatever the number of seats; a refresh from the
            // timer only says so below the map.
            if (fromTimer_)
                setStatus(QStringLiteral("The seat map could not be refreshed: ") + LastDbError());
            else
                ShowDbError();
            return;
        }
    }
    LayPlan(plan_, cells);
    bookings_ = std::move(loaded);
    decidedBy_.clear();
    if (bookings_) {
        decidedBy_ = MarkBookings(plan_, *bookings_, cells);
        updateFigures(ComputeFigures(plan_, *bookings_));
    }
    const QList<int> dropped = selection_.reapply(cells);
    updateCount();
    if (keepSelection && !dropped.isEmpty()) {
        QStringList names;
        for (int cell : dropped)
            names.append(seatName(cell));
        setStatus(QStringLiteral("Sold meanwhile at another counter: ") +
                  names.join(QStringLiteral(", ")));
    }
    ImgSeat->refresh();
}

void FrmWindow::bookingsChanged(const ShowKey& show)
{
    if (!hallLoaded_ || CmbShow->currentIndex() < 0 || !ConcernsShow(show, currentShowKey()))
        return;
    if (refreshDue_)
        return; // one refresh for a burst of changes
    refreshDue_ = true;
    QTimer::singleShot(0, this, [this] {
        if (selling_) {
            QTimer::singleShot(100, this, [this] {
                refreshDue_ = false;
                bookingsChanged({});
            });
            return;
        }
        refreshDue_ = false;
        fromTimer_ = true;
        FillBookedSeats(true);
        fromTimer_ = false;
    });
}

void FrmWindow::updateFigures(const SeatMapFigures& figures)
{
    for (int i = 0; i < figures.classes.size() && i < 5; ++i) {
        const ClassFigures& c = figures.classes.at(i);
        LblC[i]->setText(QStringLiteral("%1/%2").arg(c.booked).arg(c.seats));
        LblCash[i]->setText(NumberText(c.cash));
    }
    TxtTotSeats->setText(QString::number(figures.totalSeats));
    LblTotal->setText(QString::number(figures.totalBooked));
    TxtVacant->setText(QString::number(figures.vacant));
    LblTotCash->setText(NumberText(figures.totalCash));
}

void FrmWindow::updateCount()
{
    TxtBook->setText(QString::number(selection_.count()));
    const ClassInfo* seatClass = plan_.classOf(selection_.classId());
    if (seatClass) {
        LblA->setText(NumberText(seatClass->charge));
        LblT->setText(NumberText(seatClass->tax));
        LblS->setText(NumberText(seatClass->surcharge));
    }
    if (selection_.isEmpty() || !seatClass)
        return;
    const Fare fare = selection_.fare(plan_);
    setStatus(QStringLiteral("%1 seat(s) of %2: amount %3, tax %4, surcharge %5, total %6")
                  .arg(selection_.count())
                  .arg(seatClass->name, NumberText(fare.amount), NumberText(fare.tax),
                       NumberText(fare.surcharge), NumberText(fare.total)));
}

bool FrmWindow::canSell() const
{
    if (!hallLoaded_ || !BookingAllowed || DtpDt->date() < Now().date())
        return false;
    // Sales of a show close two hours after its start hour.
    const ShowOfDay* show = currentShow();
    return !show || CheckTime(show->start.hour(), DtpDt->date(), Now()).bookingAllowed;
}

QString FrmWindow::seatName(int cell) const
{
    return QStringLiteral("%1 %2").arg(RowLetterOfCell(cell)).arg(ImgSeat->cells()[cell].number);
}

QString FrmWindow::describeCell(int cell) const
{
    const SeatCell& c = ImgSeat->cells()[cell];
    if (c.number == 0 || !hallLoaded_)
        return QStringLiteral("Row %1, place %2, no seat")
            .arg(RowLetterOfCell(cell))
            .arg(PlaceOfCell(cell) + 1);
    const ClassInfo* seatClass = plan_.classOf(c.classId);
    QString state;
    switch (c.picture) {
    case SeatPicture::Booked:
        state = QStringLiteral("Booked");
        break;
    case SeatPicture::Selected:
        state = QStringLiteral("Selected");
        break;
    case SeatPicture::Telephone:
        state = QStringLiteral("Telephone");
        break;
    case SeatPicture::Complimentary:
        state = QStringLiteral("Complimentary");
        break;
    case SeatPicture::Reserved:
        state = QStringLiteral("Reserved");
        break;
    default:
        state = QStringLiteral("Blank");
        break;
    }
    QString text = QStringLiteral("Row %1, seat %2, %3, %4")
                       .arg(RowLetterOfCell(cell))
                       .arg(c.number)
                       .arg(seatClass ? seatClass->name : QString(), state);
    if (c.crossed)
        text += QStringLiteral(". ") + seatOwner(cell);
    return text;
}

QString FrmWindow::seatOwner(int cell) const
{
    if (!bookings_ || cell < 0 || cell >= decidedBy_.size())
        return {};
    return SeatOwnerText(*bookings_, decidedBy_.at(cell));
}

void FrmWindow::ImgSeat_Click(int cell)
{
    if (!hallLoaded_ || DtpDt->date() < Now().date() || !BookingAllowed)
        return;
    if (CmbShow->currentIndex() < 0) {
        MsgBox(QStringLiteral("Select a show!"));
        CmbShow->setFocus();
        return;
    }
    if (!canSell())
        return;
    switch (selection_.click(plan_, ImgSeat->cells(), cell)) {
    case Selection::Click::Selected:
    case Selection::Click::Deselected:
        setStatus({});
        updateCount();
        ImgSeat->refresh();
        break;
    case Selection::Click::OtherClass: {
        const ClassInfo* chosen = plan_.classOf(selection_.classId());
        setStatus(QStringLiteral("One ticket holds seats of one class: book or deselect the %1 "
                                 "seats first.")
                      .arg(chosen ? chosen->name : QString()));
        QApplication::beep();
        break;
    }
    case Selection::Click::Reserved:
        reservationDialogue(cell);
        break;
    case Selection::Click::Ignored:
        break;
    }
}

void FrmWindow::reservationDialogue(int cell)
{
    const SeatCell& c = ImgSeat->cells()[cell];
    Reservation reservation;
    const LookupOutcome found = FindReservation(
        currentShowKey(), run_.movid, {c.classId, RowLetterOfCell(cell), c.number}, reservation);
    if (found == LookupOutcome::Failed) {
        ShowDbError();
        return;
    }
    if (found == LookupOutcome::NotFound) {
        MsgBox(QStringLiteral("No telephone reservation of this seat was found for this show!"),
               QStringLiteral("CANCEL"));
        FillBookedSeats();
        return;
    }
    if (!reservation.callerFound) {
        MsgBox(QStringLiteral("This seat is reserved on reservation %1, but its caller is not "
                              "recorded!")
                   .arg(reservation.ticketNo),
               QStringLiteral("CANCEL"));
        return;
    }
    const MsgAnswer answer =
        MsgBox(QStringLiteral("This seat is reserved for ") + reservation.name +
                   QStringLiteral(" (") + reservation.phone + QStringLiteral(") ") +
                   QLatin1Char('\r') + QStringLiteral(" He has ") +
                   QString::number(reservation.seats) + QStringLiteral(" seats reserved!") +
                   QLatin1Char('\r') + QStringLiteral(" Do you want to cancel?"),
               QStringLiteral("CANCEL"), MsgIcon::None, MsgButtons::YesNo);
    if (answer == MsgAnswer::Yes) {
        switch (CancelReservation(reservation.ticketNo)) {
        case ReservationCancel::Cancelled:
            BookingWatcher::instance().announce(currentShowKey());
            break;
        case ReservationCancel::Changed:
            MsgBox(QStringLiteral("The reservation was changed meanwhile; nothing was "
                                  "cancelled."),
                   QStringLiteral("CANCEL"));
            break;
        case ReservationCancel::Failed:
            ShowDbError();
            break;
        }
    }
    FillBookedSeats();
}

void FrmWindow::TxtBook_Change(const QString& text)
{
    if (DtpDt->date() < Now().date() || !BookingAllowed || CmbShow->currentIndex() < 0 ||
        CmbHall->currentIndex() < 0 || !canSell())
        return;
    selection_.typeCount(plan_, ImgSeat->cells(), LeadingNumber(text));
    setStatus({});
    updateCount();
    ImgSeat->refresh();
}

void FrmWindow::CmdDeselect_Click()
{
    selection_.clear(ImgSeat->cells());
    setStatus({});
    updateCount();
    ImgSeat->refresh();
}

void FrmWindow::CmdBook_Click()
{
    if (!canSell())
        return;
    if (CmbShow->currentIndex() < 0) {
        MsgBox(QStringLiteral("Select a show!"));
        CmbShow->setFocus();
        return;
    }
    if (selection_.isEmpty())
        return;

    // The seats are collected once; nothing below can change them.
    SaleRequest request;
    request.show = currentShowKey();
    request.movid = run_.movid;
    request.classId = selection_.classId();
    for (int cell : selection_.cells())
        request.seats.append(
            {request.classId, RowLetterOfCell(cell), ImgSeat->cells()[cell].number});
    request.fare = selection_.fare(plan_);
    request.bookedBy = CurrentUser;
    request.soldAt = Now(); // the clock that the cancellation reads too

    if (MsgBox(QStringLiteral("Book Seat(s) = ") + QString::number(request.seats.size()) +
                   QLatin1Char('\r') + QStringLiteral("Amount = ") + NumberText(request.fare.total),
               QStringLiteral("Booking Confirmation"), MsgIcon::Question,
               MsgButtons::YesNo) != MsgAnswer::Yes)
        return;

    // While the lock is held elsewhere the window keeps painting; no refresh
    // runs meanwhile, and nothing typed reaches the screen.
    selling_ = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    LockWait wait;
    wait.between = [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const SaleResult sale = Sell(request, wait);
    QApplication::restoreOverrideCursor();
    selling_ = false;

    switch (sale.outcome) {
    case SaleOutcome::Booked:
        break;
    case SaleOutcome::SeatTaken:
        MsgBox(QStringLiteral("Seat already booked!"), QStringLiteral("Booking"),
               MsgIcon::Information);
        setStatus(QStringLiteral("Seat %1 %2 was sold meanwhile.")
                      .arg(sale.takenSeat.row)
                      .arg(sale.takenSeat.number));
        return;
    case SaleOutcome::LockBusy:
        MsgBox(QStringLiteral("The other counters are busy booking. Please try again."),
               QStringLiteral("Booking"), MsgIcon::Information);
        return;
    case SaleOutcome::Failed:
        if (ConnectionKeeper::instance().isLost()) {
            // The commit may or may not have reached the server.
            cutOffSale_ = request;
            MsgBox(QStringLiteral("The connection to the database was lost during the sale. "
                                  "Tiravo connects again and then tells whether the ticket was "
                                  "sold."),
                   QStringLiteral("Booking"), MsgIcon::Information);
            return;
        }
        MsgBox(QStringLiteral("Error :") + sale.reason);
        return;
    }
    ticketSold(sale.ticketNo, request.show);
}

void FrmWindow::ticketSold(qint64 ticketNo, const ShowKey& show)
{
    lastTicket_ = ticketNo;
    BookingWatcher::instance().announce(show);
    const bool printed = PrintTicket(ticketNo);
    MsgBox(QStringLiteral("Seats Booked ") + QLatin1Char('\r') + QStringLiteral(" Ticket No is ") +
               QString::number(ticketNo),
           QStringLiteral("Confirmed"));
    if (!printed) {
        MsgBox(QStringLiteral("Ticket No %1 is booked but was not printed. Press Ctrl+P on this "
                              "booking screen to print it again.")
                   .arg(ticketNo),
               QStringLiteral("Confirmed"), MsgIcon::Information);
    }
    FillBookedSeats();
    setStatus(QStringLiteral("Ticket No %1 booked.").arg(ticketNo));
}

void FrmWindow::connectionRestored()
{
    if (!cutOffSale_)
        return; // the watcher's announcement refreshes the map
    const SaleRequest request = *cutOffSale_;
    const std::optional<qint64> ticket = FindSale(request);
    if (!ticket) {
        ShowDbError(); // asked again at the next reconnection
        return;
    }
    cutOffSale_.reset();
    if (*ticket != 0) {
        ticketSold(*ticket, request.show);
        return;
    }
    FillBookedSeats(true);
    MsgBox(QStringLiteral("The sale did not go through: nothing was written. The seats are still "
                          "selected."),
           QStringLiteral("Booking"), MsgIcon::Information);
}

bool FrmWindow::PrintTicket(qint64 ticketNo)
{
    MDIMain* main = MDIMain::instance();
    if (!main || !main->CryRep)
        return false;
    ReportControl& report = *main->CryRep;
    ResetReport(report);
    report.setSelectionFormula(QStringLiteral("{BookingHdr.TicketNo}=") +
                               QString::number(ticketNo));
    report.setReportFileName(TemplatePath(QStringLiteral("ticket.rpt")));
    report.setConnect(QStringLiteral("dsn=tiravo;uid=admin"));
    return report.PrintReport();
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
    if (!CancelAllowed || CmbHall->currentIndex() < 0)
        return;
    DisControls();
    placeCancelFrame();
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
    const CancelResult result = CancelTicket(ticketNo, Now(), CurrentUser);
    auto stay = [this](const QString& text) {
        MsgBox(text);
        TxtTicket->setFocus();
        TxtTicket->selectAll();
    };
    switch (result.outcome) {
    case CancelOutcome::NotFound:
        return stay(QStringLiteral("Invalid ticket no!"));
    case CancelOutcome::Expired:
        return stay(QStringLiteral("Ticket time has expired!"));
    case CancelOutcome::AlreadyCancelled:
        return stay(QStringLiteral("Ticket No %1 is already cancelled!").arg(ticketNo));
    case CancelOutcome::NoShow:
        return stay(QStringLiteral("The show of ticket No %1 is no longer in its run: it cannot "
                                   "be cancelled!")
                        .arg(ticketNo));
    case CancelOutcome::Failed:
        ShowDbError();
        TxtTicket->setFocus();
        return;
    case CancelOutcome::Cancelled:
        break;
    }
    BookingWatcher::instance().announce({}); // its show may be on any screen
    if (result.hallId != HallId)
        MsgBox(
            QStringLiteral("Ticket No %1 of %2 is cancelled.").arg(ticketNo).arg(result.hallName),
            AppTitle, MsgIcon::Information);
    FillBookedSeats();
    FrCancel->hide();
    EnControls();
    setStatus(QStringLiteral("Ticket No %1 cancelled.").arg(ticketNo));
    CmdCancel->setFocus();
}

void FrmWindow::CmdCanTicket_Click()
{
    EnControls();
    FrCancel->hide();
    CmdCancel->setFocus();
}

FrmWindow* OpenBookingScreen(qint64 hallId)
{
    MDIMain* main = MDIMain::instance();
    if (!main)
        return nullptr;
    const std::optional<QString> name = HallName(hallId);
    if (!name) {
        ShowDbError();
        return nullptr;
    }
    if (name->isEmpty()) {
        MsgBox(QStringLiteral("This hall no longer exists!"), AppTitle, MsgIcon::Information);
        LoadHallMenu();
        return nullptr;
    }
    auto* screen = new FrmWindow(hallId);
    QMdiSubWindow* window = main->AddChild(screen);
    const QSize area = main->mdiArea()->viewport()->size();
    // A counter works at this screen all day: it takes the whole area.
    window->resize(area.expandedTo(QSize(640, 480)));
    window->move(0, 0);
    window->show();
    return screen;
}

} // namespace tiravo
