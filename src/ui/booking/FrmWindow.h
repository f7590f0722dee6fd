#pragma once

#include "core/booking/Counter.h"
#include "ui/booking/TicketFrame.h"

#include <QDateTime>
#include <QWidget>
#include <array>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace tiravo {

class SeatGrid;
class SeatMapView;
class ShowFigures;

// The counter's booking screen for one hall: it lays out, paints, asks and
// prints; the counter (core) decides. One screen per choice of a Book Seats
// entry; several may be open, also for one hall.
class FrmWindow : public QWidget
{
    Q_OBJECT
public:
    explicit FrmWindow(qint64 hallId, QWidget* parent = nullptr);
    ~FrmWindow() override;

    // The clock that booking screens opened from now on read; tests set their own.
    static void SetClock(std::function<QDateTime()> clock);
    static QDateTime Now();

    // Top band.
    QDateEdit* DtpDt = nullptr;
    QLabel* LblMovie = nullptr;
    QLineEdit* TxtBook = nullptr;
    QPushButton* CmdBook = nullptr;
    QPushButton* CmdDeselect = nullptr;
    QComboBox* CmbHall = nullptr;
    QComboBox* CmbShow = nullptr; // item data: the show id
    QLabel* LblTime = nullptr;
    QPushButton* CmdCancel = nullptr;
    // Pick Up: the code of a web reservation, typed or scanned.
    QLineEdit* TxtPickUp = nullptr;
    QPushButton* CmdPickUp = nullptr;
    QPushButton* CmdExit = nullptr;
    // The seat panel and its map; the map zooms, as its user left it per hall.
    SeatMapView* Picture1 = nullptr;
    SeatGrid* ImgSeat = nullptr;
    // The per-seat fare of the selection's class, as text (hidden).
    QLabel* LblA = nullptr;
    QLabel* LblT = nullptr;
    QLabel* LblS = nullptr;
    // Totals of the show and one summary row per class.
    ShowFigures* Figures = nullptr;
    QLineEdit* TxtTotSeats = nullptr;
    QLabel* LblTotal = nullptr;
    QLineEdit* TxtVacant = nullptr;
    QLabel* LblTotCash = nullptr;
    std::array<QLabel*, 5> LblColor{};
    std::array<QLabel*, 5> LblClass{};
    std::array<QLabel*, 5> LblC{};
    std::array<QLabel*, 5> LblCash{};
    // What happened last, in a line below the figures; its text is what a
    // screen reader reads, and hears change.
    QLabel* LblStatus = nullptr;
    // The cancellation frame over the seat panel.
    TicketFrame* FrCancel = nullptr;
    QLineEdit* TxtTicket = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdCanTicket = nullptr;
    // The frame of Ctrl+P: a ticket printed again.
    TicketFrame* FrReprint = nullptr;
    QLineEdit* TxtReprint = nullptr;
    QPushButton* CmdReprint = nullptr;
    QPushButton* CmdCloseReprint = nullptr;
    QTimer* SeatRef = nullptr;
    QTimer* Ti = nullptr;

    const qint64 HallId;

    const Counter& counter() const { return counter_; }
    const Selection& selection() const { return counter_.selection(); }
    qint64 lastTicket() const { return counter_.lastTicket(); }

    // The handlers, as the controls call them.
    void ImgSeat_Click(int cell);
    void CmdPickUp_Click();
    // A reservation opened: sell it, cancel it or leave it.
    void answerReservation(const CounterOutcome& asked);
    void TxtBook_Change(const QString& text);
    void CmdDeselect_Click();
    void CmdBook_Click();
    void CmdCancel_Click();
    void CmdOk_Click();
    void CmdCanTicket_Click();
    void Reprint_Show(); // Ctrl+P
    void CmdReprint_Click();
    void CmdCloseReprint_Click();
    void DisControls();
    void EnControls();
    bool PrintTicket(qint64 ticketNo);
    // A sale of this screen that a lost connection cut off was looked up.
    void SaleResolved(const SaleRequest& request, qint64 ticketNo);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void connectControls();
    void openHall();
    void present(const CounterOutcome& outcome);
    void showCounter();
    void presentSale(const CounterOutcome& sale);
    void setStatus(const QString& text);
    void refresh(Counter::Refresh why);
    void bookingsChanged(const ShowKey& show);
    LockWait lockWait() const;

    Counter counter_;
    bool refreshDue_ = false; // a notified refresh is queued
};

// Opens a new booking screen for the hall in the program's shell; says so and
// opens nothing when the hall no longer exists.
FrmWindow* OpenBookingScreen(qint64 hallId);

} // namespace tiravo
