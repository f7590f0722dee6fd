#pragma once

#include "core/booking/HallPlan.h"
#include "core/booking/Sale.h"
#include "core/booking/SeatMap.h"
#include "core/booking/Selection.h"

#include <QDateTime>
#include <QList>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimer;

namespace tiravo {

class SeatGrid;

// The counter's booking screen for one hall: the date and show, the live seat
// map with its figures, selecting seats, booking them with the ticket print,
// and cancelling tickets. One screen per choice of a Book Seats entry; several
// may be open, also for one hall.
class FrmWindow : public QWidget
{
    Q_OBJECT
public:
    explicit FrmWindow(qint64 hallId, QWidget* parent = nullptr);
    ~FrmWindow() override;

    // The clock the screens read ("now"); tests set their own.
    static void SetClock(std::function<QDateTime()> clock);
    static QDateTime Now();

    // Top band.
    QDateEdit* DtpDt = nullptr;
    QLabel* LblMovie = nullptr;
    QLineEdit* TxtBook = nullptr;
    QPushButton* CmdBook = nullptr;
    QPushButton* CmdDeselect = nullptr;
    QComboBox* CmbHall = nullptr;
    QComboBox* CmbShow = nullptr;
    QLabel* LblTime = nullptr;
    QPushButton* CmdCancel = nullptr;
    QPushButton* CmdExit = nullptr;
    // The seat panel and its map.
    QScrollArea* Picture1 = nullptr;
    SeatGrid* ImgSeat = nullptr;
    // The per-seat fare of the selection's class, as text.
    QLabel* LblA = nullptr;
    QLabel* LblT = nullptr;
    QLabel* LblS = nullptr;
    // Totals of the show.
    QLineEdit* TxtTotSeats = nullptr;
    QLabel* LblTotal = nullptr;
    QLineEdit* TxtVacant = nullptr;
    QLabel* LblTotCash = nullptr;
    // One summary row per class.
    std::array<QLabel*, 5> LblColor{};
    std::array<QLabel*, 5> LblClass{};
    std::array<QLabel*, 5> LblC{};
    std::array<QLabel*, 5> LblCash{};
    // What happened last, in a line below the figures.
    QLabel* LblStatus = nullptr;
    // The cancellation frame over the seat panel.
    QGroupBox* FrCancel = nullptr;
    QLineEdit* TxtTicket = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdCanTicket = nullptr;
    QTimer* SeatRef = nullptr;
    QTimer* Ti = nullptr;

    qint64 HallId = 0;
    int ShowId = 0;
    bool BookingAllowed = false;
    bool CancelAllowed = false;

    const HallPlan& plan() const { return plan_; }
    const Selection& selection() const { return selection_; }
    qint64 movieRun() const { return run_.movid; }
    // The last ticket sold here, for a reprint (Ctrl+P).
    qint64 lastTicket() const { return lastTicket_; }

    void FillMovie();
    void ShowSeatPlan();
    // Renews the marks and figures of the show; unless keepSelection, the
    // selection is cleared as well.
    void FillBookedSeats(bool keepSelection = false);
    void DisControls();
    void EnControls();

    // The handlers, as the controls call them.
    void ImgSeat_Click(int cell);
    void TxtBook_Change(const QString& text);
    void CmdDeselect_Click();
    void CmdBook_Click();
    void CmdCancel_Click();
    void CmdOk_Click();
    void CmdCanTicket_Click();
    bool PrintTicket(qint64 ticketNo);

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void loadHall();
    void dateChanged();
    void showChosen();
    void updateFigures(const SeatMapFigures& figures);
    void updateCount();
    void placeCancelFrame();
    void setStatus(const QString& text);
    bool canSell() const;
    const ShowOfDay* currentShow() const;
    ShowKey currentShowKey() const;
    QString describeCell(int cell) const;
    QString seatName(int cell) const;
    QString seatOwner(int cell) const;
    void reservationDialogue(int cell);
    // Another counter or the telephone program changed bookings.
    void bookingsChanged(const ShowKey& show);
    // The connection is back: tells whether a sale cut off by it went through.
    void connectionRestored();
    void ticketSold(qint64 ticketNo, const ShowKey& show);

    HallPlan plan_;
    RunOfDay run_;
    Selection selection_;
    std::optional<ShowBookings> bookings_;
    QList<int> decidedBy_;
    bool hallLoaded_ = false;
    bool selling_ = false; // a sale is waiting for the lock: no refresh
    bool fromTimer_ = false;
    bool refreshDue_ = false; // a change was announced while a sale waited
    qint64 lastTicket_ = 0;
    std::optional<SaleRequest> cutOffSale_; // a sale the dropped connection left unknown
    bool placed_ = false;
};

// Opens a new booking screen for the hall in the main window; says so and
// opens nothing when the hall no longer exists.
FrmWindow* OpenBookingScreen(qint64 hallId);

} // namespace tiravo
