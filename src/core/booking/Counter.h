#pragma once

#include "core/booking/HallPlan.h"
#include "core/booking/Sale.h"
#include "core/booking/SeatMap.h"
#include "core/booking/Selection.h"
#include "core/program/Messages.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tiravo {

// What an operation of the counter did, and what the cashier is to be told.
// The counter never shows anything itself: the screen puts `line` below the
// map, shows `box` in a message box (with `choices` as its buttons when there
// are any) and "Error :" with the error's reason for a failed statement.
struct CounterOutcome
{
    enum class Kind {
        Done,    // done; the map, the figures and the selection are to be shown again
        Refused, // nothing was done; `line` or `box` says why
        Failed,  // a statement failed and nothing was done: `error` says why
        Ask,     // a question comes first: `box`, answered Yes or No (or by `choices`)
    };
    Kind kind = Kind::Done;
    std::optional<QString> line; // the new text below the map; unchanged when not set
    QString box;                 // a message box; none when empty
    QString title = AppTitle;
    MsgIcon icon = MsgIcon::None;
    QStringList choices;    // Ask: the buttons, when not Yes and No
    int defaultChoice = 0;  // Ask with choices: the button that Enter presses
    int escapeChoice = 0;   // Ask with choices: the button that Esc presses
    DbError error;          // Failed
    bool focusShow = false; // the show list wants the focus ("Select a show!")
    bool beep = false;      // a refused click or count
    qint64 ticketNo = 0;    // a ticket to print: just sold, or asked for again
};

// What the cashier is told of a sale that a lost connection cut off, once it
// was looked up, where no booking screen waits for it any more.
QString CutOffSaleText(const SaleRequest& request, qint64 ticketNo);
// What the cashier is told of a cancellation that a lost connection cut off,
// once it was looked up: cancelled with the refund due, or still valid.
QString CutOffCancellationText(qint64 ticketNo, const CancelResult& result);

// One booking screen's counter: the hall's plan, the date and show, the map of
// the show with its figures, the cashier's selection, and the operations on
// them: select, count, deselect, refresh, sell, pick up a telephone
// reservation, cancel and reprint a ticket. It reads the time from the clock
// it is given, so that the selling time and midnight are the clock's.
class Counter
{
public:
    using Clock = std::function<QDateTime()>;

    // clock: the time "now"; the computer's when not given.
    explicit Counter(qint64 hallId, Clock clock = {});

    // The hall's plan, then today's date with its run and shows.
    CounterOutcome open();
    // The run and the shows of another date; no show is chosen afterwards.
    CounterOutcome setDate(const QDate& date);
    // A show of the list by its id; 0 chooses none.
    CounterOutcome chooseShow(int showId);

    // A click (mouse or Space) on a cell of the map. A reserved seat asks
    // what to do with its reservation (askReservation).
    CounterOutcome click(int cell);
    // A count typed into the Book Seats box.
    CounterOutcome typeCount(const QString& text);
    CounterOutcome deselect();

    // Marks the bookings of the show anew. The selection stays; seats taken
    // meanwhile leave it, and the line says which. A refresh that fails
    // changes nothing. None runs while a sale waits for the booking lock: a
    // refresh asked for meanwhile reports refreshDue().
    enum class Refresh { Cashier, Timer, Notified };
    CounterOutcome refresh(Refresh why);
    bool refreshDue() const { return refreshDue_; }
    // How often the show's bookings were read: tests count refreshes with it.
    int mapLoads() const { return mapLoads_; }
    // Whether a change announced for a show concerns the show chosen here.
    bool concerns(const ShowKey& changed) const;

    // How the customer pays: cash until the cashier chooses another way,
    // which is then kept for the next sales of this program, on every
    // booking screen, until the session ends.
    Payment payment() const;
    void choosePayment(Payment payment);
    // The buttons of a sale's question: the ways of payment (in the order
    // of Payment), then No (NoSale).
    static QStringList PaymentChoices();
    static constexpr int NoSale = PaymentCount;

    // Book: the question ("Book Seat(s) = ..."), answered by a way of
    // payment (the last one chosen by default) or No; or why nothing can be
    // booked.
    CounterOutcome askSale();
    // A way of payment chosen in it: date, show and selling time are checked
    // again at the answer, the ticket is sold at that time with the seats
    // and fare asked about, paid the way the cashier chose last
    // (choosePayment). wait.between runs while another counter holds the lock.
    CounterOutcome sell(const LockWait& wait = {});
    // No to it: nothing is sold.
    void declineSale() { asked_.reset(); }
    // After a sale that met a booking lock left set (ADMIN is asked whether
    // to release it): Yes to that.
    CounterOutcome releaseLock();
    // A sale that a lost connection cut off was looked up: whether it went
    // through, when it is this counter's (else nothing).
    CounterOutcome saleResolved(const SaleRequest& request, qint64 ticketNo);
    // Whether this counter waits to hear of the sale.
    bool awaits(const QString& saleId) const { return !cutOff_.isEmpty() && cutOff_ == saleId; }

    // A reserved seat: its reservation and what can be done with it, as
    // choices (ReservationChoice).
    enum ReservationChoice { SellReservation, CancelReservation, LeaveReservation };
    CounterOutcome askReservation(int cell);
    // Sell Seats chosen: how the customer pays, asked as a sale is (the
    // reservation's seats and amount, the ways of payment and No).
    CounterOutcome askPickUp() const;
    // Pick Up: the web reservation of a typed or scanned code, opened on its
    // date and show as a click on one of its seats opens it (askReservation),
    // or why it cannot be.
    CounterOutcome pickUp(const QString& code);
    // The choice made: sell its seats as a ticket (picked up, paid the way
    // the cashier chose last), cancel it, or leave it.
    CounterOutcome answerReservation(int choice, const LockWait& wait = {});

    // Cancel Ticket: what the ticket is, to be answered Yes or No, or why it
    // cannot be cancelled; then the cancellation at the time of the answer.
    CounterOutcome askCancel(qint64 ticketNo);
    CounterOutcome cancelTicket(qint64 ticketNo);

    // A ticket to print again (ticketNo set), or why not.
    CounterOutcome reprint(qint64 ticketNo);
    // The last ticket sold in this program, for the reprint box; 0 before the first.
    qint64 lastTicket() const;
    static void RememberLastTicket(qint64 ticketNo);

    // The clock, once a second: past midnight a screen that showed the day
    // just ended moves on to the new day once the show it is on has stopped
    // selling.
    CounterOutcome tick();
    QDateTime now() const { return clock_(); }

    bool hallLoaded() const { return hallLoaded_; }
    bool isSelling() const { return selling_; }
    const HallPlan& plan() const { return plan_; }
    const SeatCells& cells() const { return cells_; }
    const Selection& selection() const { return selection_; }
    const SeatMapFigures& figures() const { return figures_; }
    const RunOfDay& run() const { return run_; }
    QDate date() const { return date_; }
    // The shows listed for the date, and the one chosen (nullptr: none).
    const QList<ShowOfDay>& shows() const { return shows_; }
    const ShowOfDay* currentShow() const;
    ShowKey showKey() const;
    // The fare of the selection (0 before a seat was clicked).
    Fare fare() const { return selection_.fare(plan_); }
    // "3 seat(s) of GOLD: amount 300, ..." for a selection; empty without one.
    QString fareLine() const;

    // "EVENING 19:00", as the show list names a show.
    static QString ShowText(const ShowOfDay& show);
    // "G 2"
    QString seatName(int cell) const;
    // What a screen reader hears of a cell.
    QString describeCell(int cell) const;
    // Who took a taken seat, and on which ticket; empty for a free one.
    QString seatOwner(int cell) const;

private:
    CounterOutcome reload(Refresh why);
    CounterOutcome send(const SaleRequest& request, const LockWait& wait);
    CounterOutcome sold(qint64 ticketNo, const SaleRequest& request);
    QString whyNotSelling() const;
    bool anyShowSelling() const;
    CounterOutcome failed(const DbError& error) const;
    CounterOutcome unresolvedSale() const;

    qint64 hallId_;
    Clock clock_;
    HallPlan plan_;
    bool hallLoaded_ = false;
    QDate date_;
    bool followsToday_ = false; // the date is today's: it moves on at midnight
    RunOfDay run_;
    QList<ShowOfDay> shows_;
    int showId_ = 0;
    SeatCells cells_;
    std::optional<ShowBookings> bookings_;
    QList<int> decidedBy_;
    SeatMapFigures figures_;
    Selection selection_;
    bool selling_ = false;
    bool refreshDue_ = false;
    int mapLoads_ = 0;
    // A sale asked about: it is sold as asked, whatever happens to the map
    // while the question is open.
    struct Asked
    {
        SaleRequest request;
        QTime start;
    };
    std::optional<Asked> asked_;
    // A reservation asked about, and the show it was asked on.
    struct AskedReservation
    {
        Reservation reservation;
        ShowKey show;
        QTime start;
        qint64 movid = 0;
    };
    std::optional<AskedReservation> reservation_;
    QString cutOff_; // the id of a sale that a dropped connection left unknown
};

} // namespace tiravo
