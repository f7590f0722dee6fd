/*
 * Drives one hall's booking screen. It loads the hall plan, the day's run and a show's bookings
 * into the cell grid, turns clicks and typed counts into a Selection, and hands every result back
 * as a CounterOutcome for the UI: a status line, a box, a question with choices, or a failure.
 * Sales and pick-ups take two steps. askSale and askReservation store the question in asked_ or
 * reservation_. sell and answerReservation take it back, check that the show still sells at the
 * moment of the answer, and pass a SaleRequest to send, the only caller of Sell. A sale or
 * cancellation cut off by a lost connection is parked in UnresolvedSales, and new sales are
 * blocked until it is resolved. The last ticket sold and the payment chosen in the current session
 * are shared by all counters of the process.
 */
#include "core/booking/Counter.h"

#include "core/booking/BookingWatcher.h"
#include "core/booking/UnresolvedSales.h"
#include "core/booking/WebBooking.h"
#include "core/db/ConnectionKeeper.h"
#include "core/db/Payment.h"
#include "core/db/Sql.h"
#include "core/masters/Schedule.h"
#include "core/program/Dates.h"
#include "core/sessions/Session.h"
#include "core/sessions/Sessions.h"

#include <QCoreApplication>
#include <cmath>

namespace tiravo {

namespace {
// This file's texts, translated under the context Counter.
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(Counter)
};
} // namespace

namespace {

// The last ticket sold in this program: Ctrl+P offers it on every booking
// screen, also one opened after the sale.
qint64 lastTicketSold = 0;

// The way of payment chosen last in this program, and in which session: the
// next session starts with cash.
struct ChosenPayment
{
    // payment() uses the stored payment only while SessionNumber() equals this field; in any other
    // session it gives cash.
    int session = -1;
    Payment payment = Payment::Cash;
};
ChosenPayment chosenPayment;

// "Refund 375 in cash.", said when a ticket is cancelled.
QString refundText(double refund, Payment payment)
{
    // The comparison with zero is exact, so any nonzero refund, however small, gets a sentence
    // with its amount.
    if (refund == 0)
        return Tr::tr("Nothing to refund.");
    // Cash leaves the switch and reaches the last return, as does any value outside the listed
    // cases.
    switch (payment) {
    case Payment::Card:
        return Tr::tr("Refund %1 to the card it was paid with.").arg(NumberText(refund));
    case Payment::Other:
        return Tr::tr("Refund %1 the way it was paid (not in cash).").arg(NumberText(refund));
    case Payment::Cash:
        break;
    }
    return Tr::tr("Refund %1 in cash.").arg(NumberText(refund));
}

// A refusal shown only on the status line. Callers pass beep false where the cashier merely
// clicked an absent or taken seat.
CounterOutcome refused(const QString& line, bool beep = true)
{
    CounterOutcome outcome;
    outcome.kind = CounterOutcome::Kind::Refused;
    outcome.line = line;
    outcome.beep = beep;
    return outcome;
}

// A refusal shown in a box with a title and an icon; no status line is set.
CounterOutcome refusedBox(const QString& box, const QString& title = AppTitle,
                          MsgIcon icon = MsgIcon::None)
{
    CounterOutcome outcome;
    outcome.kind = CounterOutcome::Kind::Refused;
    outcome.box = box;
    outcome.title = title;
    outcome.icon = icon;
    return outcome;
}

// A selection's seats or a ticket's, as the cashier reads them: "G1, G2".
QString seatList(const QList<SeatKey>& seats)
{
    QStringList names;
    // The row letter is followed by the number with no space: row "G", number 1 gives "G1".
    for (const SeatKey& seat : seats)
        names.append(seat.row + QString::number(seat.number));
    return names.join(QStringLiteral(", "));
}

// A sale whose show stopped selling while its question was open.
CounterOutcome sellingEnded(const ShowKey& show, const QTime& start)
{
    return refusedBox(Tr::tr("Selling for the %1 show of %2 ended at %3: nothing was sold.")
                          .arg(ShowCaption(show.showName), FormatDate(show.date),
                               TimeKey(SellingEnds(show.date, start).time())),
                      Tr::tr("Booking"), MsgIcon::Information);
}

// Why a ticket cannot be cancelled: found before the question is asked, or
// by the cancellation itself when the ticket changed meanwhile.
CounterOutcome cancelRefused(CancelOutcome why, qint64 ticketNo)
{
    switch (why) {
    case CancelOutcome::NotFound:
        return refusedBox(Tr::tr("Invalid ticket no!"));
    case CancelOutcome::AlreadyCancelled:
        return refusedBox(Tr::tr("Ticket No %1 is already cancelled!").arg(ticketNo));
    case CancelOutcome::NoShow:
        return refusedBox(Tr::tr("The show of ticket No %1 is no longer in its run: it "
                                 "cannot be cancelled!")
                              .arg(ticketNo));
    case CancelOutcome::Expired:
        return refusedBox(Tr::tr("Ticket time has expired!"));
    // Cancelled and Failed are not refusals and give an empty outcome. The callers in this file
    // pass only the four refusing outcomes.
    case CancelOutcome::Cancelled:
    case CancelOutcome::Failed:
        break;
    }
    return {};
}

// Keeps the line of an outcome that came first when a later one has none.
void keepLine(CounterOutcome& later, const CounterOutcome& first)
{
    // Only a line that is unset gets filled. For example, in send's SeatTaken case the "sold
    // meanwhile" line already set is kept, and the line from reload is not used.
    if (!later.line && first.line)
        later.line = first.line;
}

} // namespace

Counter::Counter(qint64 hallId, Clock clock)
    : hallId_(hallId),
      clock_(clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); })
{
    // Until open lays out the plan, the grid is one row of NoSeat cells.
    cells_.setRowCount(1);
    cells_.fill(SeatPicture::NoSeat);
}

CounterOutcome Counter::failed(const DbError& error) const
{
    CounterOutcome outcome;
    outcome.kind = CounterOutcome::Kind::Failed;
    outcome.error = error;
    return outcome;
}

CounterOutcome Counter::open()
{
    // open must be called first. Until it succeeds, hallLoaded_ is false and most methods return
    // an empty outcome.
    DbResult<HallPlan> plan = LoadHallPlan(hallId_);
    if (!plan)
        return failed(plan.error());
    // A plan without seats leaves hallLoaded_ false, so every later call on this counter does
    // nothing.
    if (!plan->hasSeats())
        return refusedBox(Tr::tr("Seat plan not defined for this hall!"), Tr::tr("Sorry"),
                          MsgIcon::Information);
    plan_ = std::move(*plan);
    hallLoaded_ = true;
    LayPlan(plan_, cells_);
    // The counter starts on today's date by its clock, and setDate loads that day's run.
    return setDate(now().date());
}

CounterOutcome Counter::setDate(const QDate& date)
{
    date_ = date;
    // followsToday_ allows tick to move the screen to the next day only when the date set was
    // today.
    followsToday_ = date == now().date();
    // The selection and the pending question are cleared before the early return, so a question
    // asked for one date can never be answered on another.
    selection_.clear(cells_);
    showId_ = 0;
    shows_.clear();
    run_ = RunOfDay{};
    asked_.reset();
    // Before open succeeds, only the date is stored.
    if (!hallLoaded_)
        return {};
    LayPlan(plan_, cells_);
    // bookings_ and decidedBy_ are cleared together with the map, so seatOwner names nobody until
    // a show is chosen and its bookings are read.
    bookings_.reset();
    decidedBy_.clear();
    const DbResult<RunOfDay> run = FindRun(hallId_, date);
    if (!run)
        return failed(run.error());
    // A movid of 0 means no run for this hall on this date. The show list then stays empty and no
    // show can be chosen.
    if (run->movid == 0)
        return refusedBox(Tr::tr("No movie is scheduled for today!"));
    run_ = *run;
    shows_ = ShowsToList(run_.shows, date_, now());
    return {};
}

CounterOutcome Counter::chooseShow(int showId)
{
    // An id that is not among shows_ leaves showId_ at 0, which currentShow reads as no show. The
    // map is then reloaded without bookings.
    showId_ = 0;
    for (const ShowOfDay& show : std::as_const(shows_)) {
        if (show.showId == showId)
            showId_ = showId;
    }
    selection_.clear(cells_);
    asked_.reset();
    // Cashier makes a failed read come back as Failed, so the cashier sees the error.
    return reload(Refresh::Cashier);
}

const ShowOfDay* Counter::currentShow() const
{
    if (showId_ == 0)
        return nullptr;
    for (const ShowOfDay& show : shows_) {
        if (show.showId == showId_)
            return &show;
    }
    return nullptr;
}

ShowKey Counter::showKey() const
{
    const ShowOfDay* show = currentShow();
    // With no show chosen, the key carries showId 0 and an empty name besides the hall and date.
    return {hallId_, date_, showId_, show ? show->showName : QString()};
}

QString Counter::ShowText(const ShowOfDay& show)
{
    // A show without a valid start time is shown by its caption alone.
    if (!show.start.isValid())
        return ShowCaption(show.showName);
    return ShowCaption(show.showName) + QLatin1Char(' ') + TimeKey(show.start);
}

bool Counter::anyShowSelling() const
{
    for (const ShowOfDay& show : run_.shows) {
        // Shows without a valid start are never counted as selling.
        if (show.start.isValid() && CheckTime(show.start.hour(), date_, now()).bookingAllowed)
            return true;
    }
    return false;
}

// An empty text means selling is allowed for the chosen show, or that there is nothing to object
// to when no show is chosen.
QString Counter::whyNotSelling() const
{
    const QString past = Tr::tr("%1 is past: its shows are no longer sold.").arg(FormatDate(date_));
    const ShowOfDay* show = currentShow();
    if (!show)
        return date_ < now().date() && !anyShowSelling() ? past : QString();
    if (CheckTime(show->start.hour(), date_, now()).bookingAllowed)
        return {};
    const QDateTime ends = SellingEnds(date_, show->start);
    // Selling may end on a later day than date_. The day is called past only if that end is
    // already before today; otherwise the text names the time it ended.
    if (ends.date() < now().date())
        return past;
    return Tr::tr("Selling for the %1 show ended at %2.")
        .arg(ShowCaption(show->showName), TimeKey(ends.time()));
}

QString Counter::fareLine() const
{
    // classOf may return null, for example for the class id of an empty selection, so both
    // conditions are checked before fare() is used.
    const ClassInfo* seatClass = plan_.classOf(selection_.classId());
    if (selection_.isEmpty() || !seatClass)
        return {};
    const Fare f = fare();
    return Tr::tr("%1 seat(s) of %2: amount %3, tax %4, surcharge %5, total %6")
        .arg(selection_.count())
        .arg(seatClass->name, NumberText(f.amount), NumberText(f.tax), NumberText(f.surcharge),
             NumberText(f.total));
}

QString Counter::seatName(int cell) const
{
    // The row letter and number are separated by a space, "G 1", unlike seatList's "G1".
    return QStringLiteral("%1 %2").arg(RowLetterOfCell(cell)).arg(cells_[cell].number);
}

QString Counter::seatOwner(int cell) const
{
    // An owner is named only after bookings were read and only for a crossed cell. decidedBy_
    // holds one entry per cell once MarkBookings has filled it.
    if (!bookings_ || cell < 0 || cell >= decidedBy_.size() || !cells_[cell].crossed)
        return {};
    return SeatOwnerText(*bookings_, decidedBy_.at(cell));
}

QString Counter::describeCell(int cell) const
{
    const SeatCell& c = cells_[cell];
    // Number 0 marks a place without a seat. Places are counted from 1 for the cashier.
    if (c.number == 0 || !hallLoaded_)
        return Tr::tr("Row %1, place %2, no seat")
            .arg(RowLetterOfCell(cell))
            .arg(PlaceOfCell(cell) + 1);
    const ClassInfo* seatClass = plan_.classOf(c.classId);
    QString state;
    switch (c.picture) {
    case SeatPicture::Booked:
        state = Tr::tr("Booked");
        break;
    case SeatPicture::Selected:
        state = Tr::tr("Selected");
        break;
    case SeatPicture::Telephone:
        state = Tr::tr("Telephone");
        break;
    case SeatPicture::Complimentary:
        state = Tr::tr("Complimentary");
        break;
    case SeatPicture::Reserved:
        state = Tr::tr("Reserved");
        break;
    case SeatPicture::Held:
        state = Tr::tr("Held online");
        break;
    // Every picture not listed above, the plain free seat included, reads Blank.
    default:
        state = Tr::tr("Blank");
        break;
    }
    QString text = Tr::tr("Row %1, seat %2, %3, %4")
                       .arg(RowLetterOfCell(cell))
                       .arg(c.number)
                       .arg(seatClass ? seatClass->name : QString(), state);
    if (c.crossed)
        text += QStringLiteral(". ") + seatOwner(cell);
    return text;
}

CounterOutcome Counter::click(int cell)
{
    // An unloaded hall or a cell outside the grid is ignored without a line or a beep.
    if (!hallLoaded_ || cell < 0 || cell >= cells_.cellCount())
        return {};
    // Without a show, a reason such as a past date is given rather than "Select a show!". Only
    // "Select a show!" asks the UI to focus the show list.
    if (!currentShow()) {
        const QString why = whyNotSelling();
        if (!why.isEmpty())
            return refused(why);
        CounterOutcome outcome = refusedBox(Tr::tr("Select a show!"));
        outcome.focusShow = true;
        return outcome;
    }
    // Tested before whyNotSelling, so a click on an empty place gets its own message without a
    // beep, even on a past day.
    if (cells_[cell].picture == SeatPicture::NoSeat)
        return refused(Tr::tr("There is no seat at row %1, place %2.")
                           .arg(RowLetterOfCell(cell))
                           .arg(PlaceOfCell(cell) + 1),
                       false);
    const QString why = whyNotSelling();
    if (!why.isEmpty())
        return refused(why);
    // Selection::click judges the cell by its picture and class. Reserved opens the reservation
    // question, and Ignored falls through to the "taken" line below.
    switch (selection_.click(plan_, cells_, cell)) {
    case Selection::Click::Selected:
    case Selection::Click::Deselected: {
        CounterOutcome outcome;
        outcome.line = fareLine();
        return outcome;
    }
    case Selection::Click::OtherClass: {
        const ClassInfo* chosen = plan_.classOf(selection_.classId());
        return refused(Tr::tr("One ticket holds seats of one class: book or deselect the "
                              "%1 seats first.")
                           .arg(chosen ? chosen->name : QString()));
    }
    case Selection::Click::Reserved:
        return askReservation(cell);
    case Selection::Click::Ignored:
        break;
    }
    const QString owner = seatOwner(cell);
    return refused(owner.isEmpty() ? Tr::tr("Seat %1 is taken.").arg(seatName(cell))
                                   : Tr::tr("Seat %1 is taken: %2").arg(seatName(cell), owner),
                   false);
}

CounterOutcome Counter::typeCount(const QString& text)
{
    if (!hallLoaded_)
        return {};
    if (!currentShow()) {
        const QString why = whyNotSelling();
        return refused(why.isEmpty() ? Tr::tr("Select a show!") : why);
    }
    const QString why = whyNotSelling();
    if (!why.isEmpty())
        return refused(why);
    // Example: "2.5" gives n = 2.5 and wanted = 3; n <= 0 wants nothing. Capping at CellCount
    // keeps the ceil within int range.
    const double n = LeadingNumber(text);
    const int wanted = n > 0 ? int(std::ceil(qMin(n, double(CellCount)))) : 0;
    // typeCount receives n itself, not the rounded count; what it returns is compared with wanted.
    const int got = selection_.typeCount(plan_, cells_, n);
    CounterOutcome outcome;
    outcome.line = fareLine();
    // Fewer than wanted means the class ran out of free seats. The line says how many could be
    // selected, or that none was free, and beeps.
    if (got < wanted) {
        const ClassInfo* seatClass = plan_.classOf(selection_.classId());
        const QString name = seatClass ? seatClass->name + QLatin1Char(' ') : QString();
        outcome.beep = true;
        outcome.line =
            got == 0 ? Tr::tr("No %1seat is free.").arg(name)
                     : Tr::tr("Only %1 %2seat(s) are free: all are selected. ").arg(got).arg(name) +
                           fareLine();
    } else if (!selection_.together()) {
        // Selected all the same, but the customer should hear it first.
        const ClassInfo* seatClass = plan_.classOf(selection_.classId());
        const QString name = seatClass ? seatClass->name + QLatin1Char(' ') : QString();
        outcome.line = Tr::tr("%1 %2seats are not free side by side: the selected ones are apart. ")
                           .arg(got)
                           .arg(name) +
                       fareLine();
    }
    return outcome;
}

CounterOutcome Counter::deselect()
{
    selection_.clear(cells_);
    CounterOutcome outcome;
    // The line is set to an empty text instead of being left unset, so the outcome carries a line
    // that replaces the previous one.
    outcome.line = QString();
    return outcome;
}

bool Counter::concerns(const ShowKey& changed) const
{
    // False without a loaded hall or a chosen show, so such a screen ignores every reported
    // change.
    return hallLoaded_ && currentShow() && ConcernsShow(changed, showKey());
}

CounterOutcome Counter::refresh(Refresh why)
{
    if (!hallLoaded_)
        return {};
    // While send is inside Sell, no map is read. refreshDue_ records that a refresh was asked for,
    // and the Refused outcome has no line and no box.
    if (selling_) {
        refreshDue_ = true;
        CounterOutcome later;
        later.kind = CounterOutcome::Kind::Refused;
        return later;
    }
    refreshDue_ = false;
    return reload(why);
}

CounterOutcome Counter::reload(Refresh why)
{
    // loaded stays empty when no show is chosen, so the map below shows only the plan.
    std::optional<ShowBookings> loaded;
    if (currentShow()) {
        // mapLoads_ counts every attempted read, failed or not.
        ++mapLoads_;
        DbResult<ShowBookings> read = LoadShowBookings(showKey());
        if (!read) {
            // Nothing changes: marks, figures and selection stay as they were.
            if (why == Refresh::Cashier)
                return failed(read.error());
            // The status bar says that the server cannot be reached, and the
            // map is read again once it answers.
            if (ConnectionKeeper::instance().isLost()) {
                CounterOutcome quiet;
                quiet.kind = CounterOutcome::Kind::Refused;
                return quiet;
            }
            return refused(Tr::tr("The seat map could not be refreshed: ") + read.error().reason,
                           false);
        }
        loaded = std::move(*read);
    }
    // The plan is laid out afresh before the marks are set, so the marks of cancelled bookings
    // disappear.
    LayPlan(plan_, cells_);
    bookings_ = std::move(loaded);
    decidedBy_.clear();
    if (bookings_) {
        decidedBy_ = MarkBookings(plan_, *bookings_, cells_);
        // figures_ is computed only when bookings were read; without a show it keeps its last
        // values.
        figures_ = ComputeFigures(plan_, *bookings_);
    }
    // reapply drops the selected cells that the new marks took, such as seats sold at another
    // counter, and they are named on the line.
    const QList<int> dropped = selection_.reapply(cells_);
    CounterOutcome outcome;
    if (!dropped.isEmpty()) {
        QStringList names;
        for (int cell : dropped)
            names.append(seatName(cell));
        outcome.line =
            Tr::tr("Sold meanwhile at another counter: ") + names.join(QStringLiteral(", "));
    }
    return outcome;
}

CounterOutcome Counter::askSale()
{
    if (!hallLoaded_)
        return {};
    const ShowOfDay* show = currentShow();
    if (!show) {
        const QString why = whyNotSelling();
        if (!why.isEmpty())
            return refused(why);
        CounterOutcome outcome = refusedBox(Tr::tr("Select a show!"));
        outcome.focusShow = true;
        return outcome;
    }
    const QString why = whyNotSelling();
    if (!why.isEmpty())
        return refused(why);
    if (selection_.isEmpty())
        return refused(Tr::tr("No seat is selected: click the seats on the map, or type "
                              "how many into Book Seats."));
    // While a cut-off sale is unresolved, no new sale starts. This stops its seats from being sold
    // twice if the lost commit went through.
    if (!UnresolvedSales::instance().isEmpty())
        return unresolvedSale();
    // The request is built now, but soldAt and payment are set only in sell, from the time and
    // choice of the answer.
    Asked asked;
    asked.start = show->start;
    SaleRequest& r = asked.request;
    r.show = showKey();
    r.movid = run_.movid;
    r.classId = selection_.classId();
    for (int cell : selection_.cells())
        r.seats.append({r.classId, RowLetterOfCell(cell), cells_[cell].number});
    r.fare = fare();
    r.bookedBy = CurrentSession().user;
    // saleId identifies this sale if a lost connection leaves its outcome open; saleResolved
    // compares it with cutOff_.
    r.saleId = NewSaleId();
    // asked_ holds the question until sell. setDate and chooseShow drop it, and tick does not
    // change the day while it is set.
    asked_ = asked;
    CounterOutcome outcome;
    outcome.kind = CounterOutcome::Kind::Ask;
    outcome.box = Tr::tr("Book Seat(s) = ") + QString::number(r.seats.size()) + QLatin1Char('\n') +
                  Tr::tr("Amount = ") + NumberText(r.fare.total);
    outcome.title = Tr::tr("Booking Confirmation");
    outcome.icon = MsgIcon::Question;
    outcome.choices = PaymentChoices();
    // The default button is the payment last chosen in this session; escape gives NoSale.
    outcome.defaultChoice = int(payment());
    outcome.escapeChoice = NoSale;
    return outcome;
}

Payment Counter::payment() const
{
    // Example: card chosen in session 4 makes the next sale there default to card, while the first
    // sale in session 5 defaults to cash.
    return chosenPayment.session == SessionNumber() ? chosenPayment.payment : Payment::Cash;
}

void Counter::choosePayment(Payment payment)
{
    chosenPayment = {SessionNumber(), payment};
}

QStringList Counter::PaymentChoices()
{
    return PaymentButtons();
}

CounterOutcome Counter::sell(const LockWait& wait)
{
    // Without a stored question, for example after setDate dropped it, nothing is sold.
    if (!asked_)
        return {};
    const Asked asked = *asked_;
    // Cleared before selling, so a second answer to the same question finds nothing to sell.
    asked_.reset();
    // The answer may come long after the question.
    const QDateTime at = now();
    // Checks the start and date stored with the question, not the current show, since the screen
    // may have changed meanwhile.
    if (!CheckTime(asked.start.hour(), asked.request.show.date, at).bookingAllowed) {
        CounterOutcome outcome = sellingEnded(asked.request.show, asked.start);
        return outcome;
    }
    SaleRequest request = asked.request;
    request.soldAt = at;
    request.payment = payment();
    return send(request, wait);
}

// The one place where a sale goes to the database and its outcome is read.
CounterOutcome Counter::send(const SaleRequest& request, const LockWait& wait)
{
    // selling_ is true only while Sell runs; refresh and tick return early while it is set.
    selling_ = true;
    const SaleResult sale = Sell(request, wait);
    selling_ = false;
    CounterOutcome outcome;
    switch (sale.outcome) {
    case SaleOutcome::Booked:
        return sold(sale.ticketNo, request);
    case SaleOutcome::SeatTaken:
        outcome =
            refusedBox(Tr::tr("Seat already booked!"), Tr::tr("Booking"), MsgIcon::Information);
        outcome.line = Tr::tr("Seat %1 %2 was sold meanwhile.")
                           .arg(sale.takenSeat.row)
                           .arg(sale.takenSeat.number);
        // Only a pick-up reads the map again here. keepLine keeps the seat line set above.
        if (request.reservation != 0)
            keepLine(outcome, reload(Refresh::Cashier));
        return outcome;
    case SaleOutcome::LockBusy:
        return refusedBox(Tr::tr("The other counters are busy booking. Please try again."),
                          Tr::tr("Booking"), MsgIcon::Information);
    case SaleOutcome::LockLeftSet: {
        const QString why = Tr::tr("The booking lock is set, but no counter is selling: a "
                                   "program that stopped while it held the lock left it "
                                   "set. Nothing was sold.");
        // Only an administrator is offered to release the lock; anyone else is told to ask ADMIN.
        if (!CurrentSession().isAdmin())
            return refusedBox(why + Tr::tr(" Ask ADMIN to release the lock."), Tr::tr("Booking"),
                              MsgIcon::Information);
        outcome.kind = CounterOutcome::Kind::Ask;
        outcome.box = why + QLatin1Char('\n') + Tr::tr("Release the lock?");
        outcome.title = Tr::tr("Booking");
        outcome.icon = MsgIcon::Question;
        return outcome;
    }
    case SaleOutcome::ReservationChanged:
        outcome = refusedBox(Tr::tr("The reservation was changed meanwhile: nothing was "
                                    "sold."),
                             Tr::tr("Booking"), MsgIcon::Information);
        keepLine(outcome, reload(Refresh::Cashier));
        return outcome;
    case SaleOutcome::NotOnSale:
        outcome = refusedBox(Tr::tr("This show is not on sale now: nothing was sold."),
                             Tr::tr("Booking"), MsgIcon::Information);
        keepLine(outcome, reload(Refresh::Cashier));
        return outcome;
    case SaleOutcome::Failed:
        break;
    }
    // A failure with the connection lost is not reported as a failure, because the commit's
    // outcome is unknown.
    if (ConnectionKeeper::instance().isLost()) {
        // The commit may or may not have reached the server: the program
        // keeps the sale until the server can tell.
        cutOff_ = request.saleId;
        UnresolvedSales::instance().add(request);
        return refusedBox(Tr::tr("The connection to the database was lost during the "
                                 "sale. Tiravo connects again and then tells whether the "
                                 "ticket was sold."),
                          Tr::tr("Booking"), MsgIcon::Information);
    }
    return failed(sale.error);
}

CounterOutcome Counter::sold(qint64 ticketNo, const SaleRequest& request)
{
    lastTicketSold = ticketNo;
    // The sold seats leave the selection before anyone hears of the sale: a
    // refresh that the announcement brings finds nothing of this sale in it.
    if (request.reservation == 0)
        selection_.clear(cells_);
    // Timer rather than Cashier: a failed read after a completed sale is not a failure of the
    // sale.
    CounterOutcome outcome = reload(Refresh::Timer);
    // Any kind other than Done means the map was not read. If the screen still shows the sale's
    // show and date, the sold seats are then drawn as booked directly.
    if (outcome.kind != CounterOutcome::Kind::Done && request.show.showId == showId_ &&
        request.show.date == date_) {
        // Not refreshed: the map shows the sale all the same.
        for (const SeatKey& seat : request.seats) {
            const int cell = plan_.cellOf(seat);
            if (cell >= 0 && cell < cells_.cellCount()) {
                cells_[cell].picture = SeatPicture::Booked;
                cells_[cell].crossed = true;
            }
        }
    }
    // Announced only after this screen's map is settled, for the other screens of this program.
    BookingWatcher::instance().announce(request.show);
    outcome.kind = CounterOutcome::Kind::Done;
    outcome.ticketNo = ticketNo;
    outcome.box = Tr::tr("Seats Booked ") + QLatin1Char('\n') + Tr::tr(" Ticket No is ") +
                  QString::number(ticketNo);
    outcome.title = Tr::tr("Confirmed");
    // request.reservation tells a pick-up apart from a plain sale in the status line.
    outcome.line = request.reservation == 0
                       ? Tr::tr("Ticket No %1 booked.").arg(ticketNo)
                       : Tr::tr("Ticket No %1 booked: reservation %2 picked up.")
                             .arg(ticketNo)
                             .arg(request.reservation);
    return outcome;
}

CounterOutcome Counter::releaseLock()
{
    // InUse means a sale holds the lock at this moment, and NotSet means there was nothing to
    // release.
    const LockReleaseResult released = ReleaseBookingLock();
    switch (released.outcome) {
    case LockRelease::Released:
        break;
    case LockRelease::NotSet:
        return refusedBox(Tr::tr("The booking lock is free already."), Tr::tr("Booking"),
                          MsgIcon::Information);
    case LockRelease::InUse:
        return refusedBox(Tr::tr("A counter is selling at this moment: the booking lock is "
                                 "in use and was left as it is."),
                          Tr::tr("Booking"), MsgIcon::Information);
    case LockRelease::Failed:
        return failed(released.error);
    }
    CounterOutcome outcome;
    outcome.line = Tr::tr("The booking lock was released.");
    outcome.box = Tr::tr("The booking lock was released: the counters sell again.");
    outcome.title = Tr::tr("Booking");
    outcome.icon = MsgIcon::Information;
    return outcome;
}

CounterOutcome Counter::unresolvedSale() const
{
    return refusedBox(Tr::tr("A sale that a lost connection cut off is not resolved yet: "
                             "Tiravo asks the database whether it went through as soon "
                             "as the database answers, and tells it. Nothing is sold "
                             "until then."),
                      Tr::tr("Booking"), MsgIcon::Information);
}

CounterOutcome Counter::saleResolved(const SaleRequest& request, qint64 ticketNo)
{
    // Only the counter whose cutOff_ matches the sale's id reports the outcome; any other counter
    // gets an empty outcome.
    if (request.saleId != cutOff_)
        return {};
    cutOff_.clear();
    // A nonzero ticket means the commit went through, and it is handled like a normal sale.
    // Otherwise nothing was written, and since send never cleared the selection, the seats are
    // still selected.
    if (ticketNo != 0)
        return sold(ticketNo, request);
    CounterOutcome outcome = reload(Refresh::Timer);
    outcome.kind = CounterOutcome::Kind::Refused;
    outcome.box = Tr::tr("The sale did not go through: nothing was written. The seats "
                         "are still selected.");
    outcome.title = Tr::tr("Booking");
    outcome.icon = MsgIcon::Information;
    return outcome;
}

CounterOutcome Counter::pickUp(const QString& code)
{
    if (!hallLoaded_)
        return {};
    // Codes are trimmed and upper-cased before the lookup, so " ab12 " finds "AB12".
    const QString typed = code.trimmed().toUpper();
    if (typed.isEmpty())
        return refused(Tr::tr("Type or scan the code of a web reservation."));
    const DbResult<qint64> found = FindWebCode(typed);
    if (!found)
        return failed(found.error());
    // A result of 0 means no reservation waits under this code. Any other value is the ticket
    // number used in the select below.
    if (*found == 0)
        return refusedBox(Tr::tr("No web reservation waits under the code %1.").arg(typed),
                          Tr::tr("Pick Up"), MsgIcon::Information);
    // Column indexes of the select below, in its column order.
    enum { Hall, Date, Show, Class, HallName, Row, SeatNo };
    const Recordset where = OpenRecordset(
        QStringLiteral("select h.hallid,h.showdt,h.showname,h.classid,l.hallname,d.row,d.seatno "
                       "from telebookhdr h join telebookdtl d on d.ticketno=h.ticketno left join "
                       "hall l on l.hallid=h.hallid where h.ticketno=? order by d.row,d.seatno"),
        {*found});
    if (!where.ok())
        return failed(where.error());
    if (where.isEmpty())
        return refusedBox(Tr::tr("No web reservation waits under the code %1.").arg(typed),
                          Tr::tr("Pick Up"), MsgIcon::Information);
    // A reservation for another hall is refused, because this counter serves only hallId_.
    if (where.value(Hall).toLongLong() != hallId_)
        return refusedBox(Tr::tr("The reservation %1 is for %2: pick it up on the booking "
                                 "screen of that hall.")
                              .arg(typed, where.value(HallName).toString()),
                          Tr::tr("Pick Up"), MsgIcon::Information);
    const QDate date = where.value(Date).toDate();
    // The screen moves to the reservation's date. A refusal there, such as no run, is not
    // returned; the show lookup below then finds no show.
    if (date != date_) {
        const CounterOutcome moved = setDate(date);
        if (moved.kind == CounterOutcome::Kind::Failed)
            return moved;
    }
    const QString showName = where.value(Show).toString();
    int showId = 0;
    // Shows are matched by name; when several share a name, the last one listed wins.
    for (const ShowOfDay& show : shows_) {
        if (show.showName == showName)
            showId = show.showId;
    }
    if (showId == 0)
        return refusedBox(Tr::tr("The reservation %1 is for the %2 show of %3, which is no "
                                 "longer on sale.")
                              .arg(typed, showName, FormatDate(date)),
                          Tr::tr("Pick Up"), MsgIcon::Information);
    const CounterOutcome chosen = chooseShow(showId);
    if (chosen.kind == CounterOutcome::Kind::Failed)
        return chosen;
    // One seat is enough, because askReservation looks up the whole reservation from it.
    const int cell = plan_.cellOf({where.value(Class).toLongLong(), where.value(Row).toString(),
                                   where.value(SeatNo).toInt()});
    if (cell < 0)
        return refusedBox(
            Tr::tr("The seats of reservation %1 are no longer in the seat plan.").arg(typed),
            Tr::tr("Pick Up"), MsgIcon::Information);
    return askReservation(cell);
}

CounterOutcome Counter::askReservation(int cell)
{
    // Any earlier question is dropped first, so a failed lookup leaves nothing to answer.
    reservation_.reset();
    const SeatCell& c = cells_[cell];
    Reservation reservation;
    const LookupOutcome found = FindReservation(
        showKey(), run_.movid, {c.classId, RowLetterOfCell(cell), c.number}, reservation);
    if (found == LookupOutcome::Failed)
        return failed(reservation.error);
    // The seat was marked reserved but no reservation was found, so the map is read again before
    // the box is shown.
    if (found == LookupOutcome::NotFound) {
        CounterOutcome outcome = reload(Refresh::Cashier);
        outcome.kind = CounterOutcome::Kind::Refused;
        outcome.box = Tr::tr("No telephone reservation of this seat was found for this "
                             "show!");
        outcome.title = Tr::tr("CANCEL");
        return outcome;
    }
    const ClassInfo* seatClass = plan_.classOf(reservation.classId);
    // The fare covers all the reservation's seats, not only the one clicked.
    const Fare f = FareOf(seatClass, int(reservation.reservedSeats.size()));
    QString text = reservation.callerFound
                       ? Tr::tr("This seat is reserved for ") + reservation.name +
                             QStringLiteral(" (") + reservation.phone + QStringLiteral(") ") +
                             QLatin1Char('\n') + Tr::tr(" He has ") +
                             QString::number(reservation.seats) + Tr::tr(" seats reserved!")
                       : Tr::tr("This seat is reserved on reservation %1, but its caller is not "
                                "recorded!")
                             .arg(reservation.ticketNo);
    text += QLatin1Char('\n') + Tr::tr(" Sell its seats (%1 %2, amount %3), cancel the "
                                       "reservation, or leave it?")
                                    .arg(seatClass ? seatClass->name : QString(),
                                         seatList(reservation.reservedSeats), NumberText(f.total));
    // Both callers, click and pickUp, have a show chosen by now, so currentShow() is not null. The
    // show, start and movid are stored so that the answer uses them even if the screen changes.
    reservation_ = AskedReservation{reservation, showKey(), currentShow()->start, run_.movid};
    CounterOutcome outcome;
    outcome.kind = CounterOutcome::Kind::Ask;
    outcome.box = text;
    outcome.title = Tr::tr("CANCEL");
    outcome.icon = MsgIcon::Question;
    outcome.choices = {Tr::tr("&Sell Seats"), Tr::tr("&Cancel Reservation"), Tr::tr("&Leave")};
    return outcome;
}

CounterOutcome Counter::answerReservation(int choice, const LockWait& wait)
{
    if (!reservation_)
        return {};
    const AskedReservation asked = *reservation_;
    const Reservation& reservation = asked.reservation;
    reservation_.reset();
    // Works from the stored copy, not from the screen's current show or date.
    if (choice == CancelReservation) {
        const ReservationCancelResult cancelled = tiravo::CancelReservation(reservation.ticketNo);
        switch (cancelled.outcome) {
        case ReservationCancel::Cancelled: {
            // Announced for the other screens; this screen reads its own map through reload.
            BookingWatcher::instance().announce(showKey());
            CounterOutcome outcome = reload(Refresh::Cashier);
            if (!outcome.line)
                outcome.line = Tr::tr("Reservation %1 cancelled.").arg(reservation.ticketNo);
            return outcome;
        }
        case ReservationCancel::Changed: {
            CounterOutcome outcome = reload(Refresh::Cashier);
            outcome.kind = CounterOutcome::Kind::Refused;
            outcome.box = Tr::tr("The reservation was changed meanwhile; nothing was cancelled.");
            outcome.title = Tr::tr("CANCEL");
            return outcome;
        }
        case ReservationCancel::Failed:
            return failed(cancelled.error);
        }
    }
    // Any choice other than sell or cancel just reads the map again.
    if (choice != SellReservation)
        return reload(Refresh::Cashier);
    if (!UnresolvedSales::instance().isEmpty())
        return unresolvedSale();
    // A pick-up is a sale: the show must still be selling at the answer.
    if (!CheckTime(asked.start.hour(), asked.show.date, now()).bookingAllowed)
        return sellingEnded(asked.show, asked.start);
    SaleRequest request;
    request.show = asked.show;
    request.movid = asked.movid;
    request.classId = reservation.classId;
    request.seats = reservation.reservedSeats;
    // The price comes from the current plan's class at the moment of the answer.
    request.fare = FareOf(plan_.classOf(reservation.classId), int(request.seats.size()));
    request.bookedBy = CurrentSession().user;
    request.soldAt = now();
    // A nonzero reservation marks a pick-up. On SeatTaken, send reads the map again, and sold
    // keeps the selection as it is.
    request.reservation = reservation.ticketNo;
    request.saleId = NewSaleId();
    request.payment = payment();
    return send(request, wait);
}

CounterOutcome Counter::askPickUp() const
{
    // Repeats the payment question of askSale for the stored reservation. reservation_ stays set
    // for answerReservation.
    if (!reservation_)
        return {};
    const Reservation& reservation = reservation_->reservation;
    const int seats = int(reservation.reservedSeats.size());
    CounterOutcome outcome;
    outcome.kind = CounterOutcome::Kind::Ask;
    outcome.box = Tr::tr("Reservation %1: ").arg(reservation.ticketNo) + Tr::tr("Book Seat(s) = ") +
                  QString::number(seats) + QLatin1Char('\n') + Tr::tr("Amount = ") +
                  NumberText(FareOf(plan_.classOf(reservation.classId), seats).total);
    outcome.title = Tr::tr("Booking Confirmation");
    outcome.icon = MsgIcon::Question;
    outcome.choices = PaymentChoices();
    outcome.defaultChoice = int(payment());
    outcome.escapeChoice = NoSale;
    return outcome;
}

CounterOutcome Counter::askCancel(qint64 ticketNo)
{
    // An unresolved cut-off cancellation of the same ticket blocks another attempt until it is
    // resolved.
    if (UnresolvedSales::instance().awaitsCancellation(ticketNo))
        return refusedBox(Tr::tr("The cancellation of Ticket No %1 that a lost connection cut "
                                 "off is not resolved yet: Tiravo asks the database as soon as "
                                 "it answers, and tells whether the ticket was cancelled.")
                              .arg(ticketNo),
                          Tr::tr("Cancel Ticket"), MsgIcon::Information);
    const TicketDetails ticket = FindTicket(ticketNo);
    switch (ticket.found) {
    case TicketDetails::Found::Failed:
        return failed(ticket.error);
    case TicketDetails::Found::No:
        return cancelRefused(CancelOutcome::NotFound, ticketNo);
    case TicketDetails::Found::Yes:
        break;
    }
    // Checked in order: already cancelled, show no longer in its run (no start time), then cancel
    // time passed. CancelTicket can report the same outcomes when the ticket changes before the
    // answer.
    if (ticket.status == StatusCancel)
        return cancelRefused(CancelOutcome::AlreadyCancelled, ticketNo);
    if (!ticket.start.isValid())
        return cancelRefused(CancelOutcome::NoShow, ticketNo);
    if (!CheckTime(ticket.start.hour(), ticket.date, now()).cancelAllowed)
        return cancelRefused(CancelOutcome::Expired, ticketNo);
    CounterOutcome outcome;
    outcome.kind = CounterOutcome::Kind::Ask;
    outcome.box =
        Tr::tr("Cancel Ticket No %1?\n%2, %3\n%4 %5 on %6\n%7 %8\nRefund: %9")
            .arg(ticketNo)
            .arg(ticket.hallName, ticket.movie, ShowCaption(ticket.showName), TimeKey(ticket.start),
                 FormatDate(ticket.date), ticket.className, seatList(ticket.seats),
                 RefundOf(ticket) == 0
                     ? NumberText(0)
                     : Tr::tr("%1, paid by %2")
                           .arg(NumberText(RefundOf(ticket)), PaymentName(ticket.payment)));
    outcome.title = Tr::tr("Cancel Ticket");
    outcome.icon = MsgIcon::Question;
    return outcome;
}

CounterOutcome Counter::cancelTicket(qint64 ticketNo)
{
    // A fresh id for each attempt, so a cut-off cancellation can be matched later.
    const QString cancelId = NewSaleId();
    const CancelResult result = CancelTicket(ticketNo, now(), CurrentSession().user, cancelId);
    switch (result.outcome) {
    case CancelOutcome::NotFound:
    case CancelOutcome::Expired:
    case CancelOutcome::AlreadyCancelled:
    case CancelOutcome::NoShow:
        return cancelRefused(result.outcome, ticketNo);
    case CancelOutcome::Failed:
        if (ConnectionKeeper::instance().isLost()) {
            // As with a sale: kept until the server can tell.
            UnresolvedSales::instance().addCancellation(ticketNo, cancelId);
            return refusedBox(Tr::tr("The connection to the database was lost during the "
                                     "cancellation. Tiravo connects again and then tells "
                                     "whether Ticket No %1 was cancelled.")
                                  .arg(ticketNo),
                              Tr::tr("Cancel Ticket"), MsgIcon::Information);
        }
        return failed(result.error);
    case CancelOutcome::Cancelled:
        break;
    }
    BookingWatcher::instance().announce({}); // its show may be on any screen
    CounterOutcome outcome = reload(Refresh::Cashier);
    // A line from reload naming seats sold meanwhile takes precedence. Otherwise the line names
    // the ticket, and its hall if the ticket belonged to another hall.
    if (!outcome.line) {
        outcome.line =
            result.hallId == hallId_
                ? Tr::tr("Ticket No %1 cancelled.").arg(ticketNo)
                : Tr::tr("Ticket No %1 of %2 cancelled.").arg(ticketNo).arg(result.hallName);
    }
    // The money goes back the way it came, and the cashier must hear how.
    const QString refund =
        result.error.reason.isEmpty()
            ? refundText(result.refund, result.payment)
            : Tr::tr("Its refund could not be read: %1").arg(result.error.reason);
    outcome.box = Tr::tr("Ticket No %1 cancelled.").arg(ticketNo) + QLatin1Char('\n') + refund;
    outcome.title = Tr::tr("Cancel Ticket");
    outcome.icon = MsgIcon::Information;
    *outcome.line += QLatin1Char(' ') + refund;
    return outcome;
}

CounterOutcome Counter::reprint(qint64 ticketNo)
{
    const TicketDetails ticket = FindTicket(ticketNo);
    switch (ticket.found) {
    case TicketDetails::Found::Failed:
        return failed(ticket.error);
    case TicketDetails::Found::No:
        return refusedBox(Tr::tr("Invalid ticket no!"));
    case TicketDetails::Found::Yes:
        break;
    }
    // A cancelled ticket was refunded: printed again it would admit twice.
    if (ticket.status == StatusCancel)
        return refusedBox(
            Tr::tr("Ticket No %1 is cancelled: it is not printed again.").arg(ticketNo));
    CounterOutcome outcome;
    // Only the ticket number is returned; the caller does the printing.
    outcome.ticketNo = ticketNo;
    return outcome;
}

qint64 Counter::lastTicket() const
{
    return lastTicketSold;
}

void Counter::RememberLastTicket(qint64 ticketNo)
{
    lastTicketSold = ticketNo;
}

QString CutOffSaleText(const SaleRequest& request, qint64 ticketNo)
{
    const QString seats = seatList(request.seats);
    const QString date = FormatDate(request.show.date);
    // A ticket number of 0 means the sale was not written.
    if (ticketNo == 0)
        return Tr::tr("The sale of %1 (%2, %3) that a lost connection cut off did not go "
                      "through: nothing was written.")
            .arg(seats, ShowCaption(request.show.showName), date);
    return Tr::tr("The sale of %1 (%2, %3) that a lost connection cut off went through: "
                  "Ticket No %4. It was not printed: print it with Ctrl+P on a booking screen.")
        .arg(seats, ShowCaption(request.show.showName), date, QString::number(ticketNo));
}

QString CutOffCancellationText(qint64 ticketNo, const CancelResult& result)
{
    if (result.outcome != CancelOutcome::Cancelled)
        return Tr::tr("The cancellation of Ticket No %1 that a lost connection cut off did not "
                      "go through: the ticket is still valid, and nothing is refunded.")
            .arg(ticketNo);
    return Tr::tr("The cancellation of Ticket No %1 that a lost connection cut off went "
                  "through: the ticket is cancelled. ")
               .arg(ticketNo) +
           (result.error.reason.isEmpty()
                ? refundText(result.refund, result.payment)
                : Tr::tr("Its refund could not be read: %1").arg(result.error.reason));
}

CounterOutcome Counter::tick()
{
    const QDateTime at = now();
    // Acts only on a screen that followed today and whose date is now in the past. It never acts
    // while a sale question, a reservation question or a sale is open.
    if (!hallLoaded_ || !followsToday_ || date_ >= at.date() || asked_ || reservation_ || selling_)
        return {};
    // The day that the screen showed has ended. Its late show is sold on
    // while its selling time runs; then the new day's shows are listed.
    const ShowOfDay* show = currentShow();
    // A late show still selling after midnight keeps the old date until CheckTime stops its
    // selling.
    if (show && CheckTime(show->start.hour(), date_, at).bookingAllowed)
        return {};
    CounterOutcome outcome = setDate(at.date());
    // setDate cleared the show, so reload reads no bookings and only lays out the plan.
    keepLine(outcome, reload(Refresh::Timer));
    if (!outcome.line)
        outcome.line = Tr::tr("A new day: the shows of %1 are listed.").arg(FormatDate(at.date()));
    // The kind is set to Done whatever setDate returned. A box from setDate, such as no movie
    // scheduled, stays in the outcome.
    outcome.kind = CounterOutcome::Kind::Done;
    return outcome;
}

} // namespace tiravo
