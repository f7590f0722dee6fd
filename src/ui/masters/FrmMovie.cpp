/*
 * Edits movie runs, each made of a movie name, a distributor, a hall, a starting date and a set of
 * show slots, where each slot is a checkbox with a time picker. The list rows fill the name, hall,
 * distributor and date. LocalFetch then loads the run's shows, and PickRow locks the schedule
 * fields when the run has bookings. Save checks the fields, the three-hour gap between enabled
 * times and the outcome of AddRun or UpdateRun. Now supplies today's date, and SetClock can
 * replace its source.
 */
#include "ui/masters/FrmMovie.h"

#include "core/masters/Schedule.h"
#include "core/program/Dates.h"
#include "core/program/Messages.h"
#include "ui/widgets/FormHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>

namespace tiravo {

namespace {

// Shared by every FrmMovie; empty until SetClock is called.
std::function<QDateTime()> clock;

} // namespace

void FrmMovie::SetClock(std::function<QDateTime()> now)
{
    clock = std::move(now);
}

QDateTime FrmMovie::Now()
{
    // An empty clock, whether cleared or never set, falls back to the system time.
    return clock ? clock() : QDateTime::currentDateTime();
}

FrmMovie::FrmMovie(QWidget* parent)
    : MasterScreen(tr("Movie"), {tr("&Delete  (F4)"), tr("&Save  (F7)"), tr("E&xit  (F8)")}, parent)
{
    TxtMovie = new QLineEdit(this);
    CmbDistributor = new QComboBox(this);
    CmbHall = new QComboBox(this);
    DTP = new QDateEdit(this);
    DTP->setDisplayFormat(ShortDateFormat());
    DTP->setCalendarPopup(true);
    addField(tr("  Movie Name"), TxtMovie);
    addField(tr("  Distributor"), CmbDistributor);
    addField(tr("  Hall Name"), CmbHall);
    addField(tr("  Starting From"), DTP);

    // The shows: a box per slot with its time picker beside it.
    auto* shows = new QGridLayout;
    auto* timings = new QLabel(tr("  Timings"), this);
    shows->addWidget(timings, 0, 1);
    for (int slot = 0; slot < ShowSlots; ++slot) {
        // Shown in the program's language; stored by its slot's name.
        auto* box = new QCheckBox(ShowCaption(ShowName(slot)), this);
        auto* time = new QTimeEdit(this);
        time->setDisplayFormat(QStringLiteral("HH:mm"));
        time->setAccessibleName(tr("%1 time").arg(ShowCaption(ShowName(slot))));
        ChkShow.append(box);
        DtpTime.append(time);
        shows->addWidget(box, slot + 1, 0);
        shows->addWidget(time, slot + 1, 1);
        // Each toggle enables or disables that slot's time picker and recounts all checked boxes
        // into LblNoOfShows, which Save reads to require at least one show.
        connect(box, &QCheckBox::toggled, this, [this, slot](bool checked) {
            DtpTime.at(slot)->setEnabled(checked);
            int count = 0;
            for (QCheckBox* b : std::as_const(ChkShow))
                count += b->isChecked() ? 1 : 0;
            LblNoOfShows->setText(QString::number(count));
        });
    }
    timings->setBuddy(DtpTime.at(0));
    shows->setColumnStretch(2, 1);
    auto* showsLabel = new QLabel(tr("  Shows"), this);
    showsLabel->setBuddy(ChkShow.at(0));
    // The shows block goes on the next free row of the field grid, with its label top-aligned
    // beside the tall block.
    const int showsRow = fieldGrid()->rowCount();
    fieldGrid()->addWidget(showsLabel, showsRow, 0, Qt::AlignTop);
    fieldGrid()->addLayout(shows, showsRow, 1);
    LblNoOfShows = new QLabel(this);
    addField(tr("  No of Shows"), LblNoOfShows);
    LblLastMovId = new QLabel(this);
    LblLastMovId->setVisible(false);

    EnterMoves(TxtMovie, CmbDistributor);
    EnterMoves(CmbDistributor, CmbHall);
    EnterMoves(CmbHall, ChkShow.at(0));
    for (int slot = 0; slot + 1 < ShowSlots; ++slot)
        EnterMoves(ChkShow.at(slot), ChkShow.at(slot + 1));
    // Enter on the last box goes to the first time picker that is enabled at that moment, or to
    // nullptr when every slot is off.
    EnterMoves(ChkShow.at(ShowSlots - 1), [this]() -> QWidget* {
        for (QTimeEdit* time : std::as_const(DtpTime)) {
            if (time->isEnabled())
                return time;
        }
        return nullptr;
    });
    SelectAllOnFocus(TxtMovie);

    LvwMovie = createList(
        tr("Movie runs"),
        {tr("Movie Name"), tr("Distributor"), tr("Hall Name"), tr("No of Shows"), tr("Date From")},
        {3});
    CmdClear = new QPushButton(tr("C&lear (F2)"), this);
    connect(CmdClear, &QPushButton::clicked, this, &FrmMovie::Clear);
    placeButtons({CmdClear, CmdDelete, CmdSave, CmdExit});
    QList<QWidget*> tabChain{TxtMovie, CmbDistributor, CmbHall, DTP};
    // Tab moves through each slot's box and then its time, slot by slot.
    for (int slot = 0; slot < ShowSlots; ++slot)
        tabChain << ChkShow.at(slot) << DtpTime.at(slot);
    setTabChain(tabChain);
    setPreferredSize(QSize(1120, 560));

    connect(CmbHall, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            HlId = CmbHall->itemData(index).toLongLong();
    });

    // These defaults run after LblNoOfShows exists, because each setChecked(true) on an unchecked
    // box fires the toggle handler that writes to it.
    DTP->setDate(Now().date());
    for (int slot = 0; slot < ShowSlots; ++slot) {
        DtpTime.at(slot)->setTime(DefaultShowTime(slot));
        ChkShow.at(slot)->setChecked(true);
    }
    LblNoOfShows->setText(QStringLiteral("5"));
    FillCombo(CmbDistributor, DistributorChoices());
    FillCombo(CmbHall, HallChoices());
    OpenList([this]() -> DbResult<QList<MasterRow>> {
        const DbResult<QList<RunRow>> runs = RunList();
        if (!runs)
            return runs.error();
        QList<MasterRow> rows;
        for (const RunRow& run : *runs) {
            rows.append({run.movid,
                         {run.name, run.distributorName, run.hallName,
                          QString::number(run.noofshows), FormatDate(run.from)},
                         [this, run] {
                             TxtMovie->setText(run.name);
                             SelectId(CmbHall, run.hallId);
                             SelectId(CmbDistributor, run.did);
                             // An invalid date leaves the picker on its current date. The shows
                             // are not set here but in LocalFetch.
                             if (run.from.isValid())
                                 DTP->setDate(run.from);
                         }});
        }
        return rows;
    });
}

void FrmMovie::LocalFetch()
{
    MasterScreen::LocalFetch();
    const DbResult<QList<RunShow>> shows = RunShows(recordId());
    // On error the message is shown and the loop below runs on an empty list, so every slot ends
    // unchecked.
    if (!shows)
        ShowDbError(shows.error());
    // Unchecking first clears the slots of the previous run. A run with shows in slots 0 and 2
    // ends with only those two boxes checked and their pickers enabled.
    for (int slot = 0; slot < ShowSlots; ++slot) {
        ChkShow.at(slot)->setChecked(false);
        DtpTime.at(slot)->setEnabled(false);
    }
    for (const RunShow& show : shows.value_or(QList<RunShow>())) {
        for (int slot = 0; slot < ShowSlots; ++slot) {
            if (ShowName(slot) != show.showName)
                continue;
            ChkShow.at(slot)->setChecked(true);
            const QTime time = ParseTimeKey(show.timeFrom);
            // A time that doesn't parse keeps the picker's current time.
            if (time.isValid())
                DtpTime.at(slot)->setTime(time);
            DtpTime.at(slot)->setEnabled(true);
        }
    }
}

void FrmMovie::PickRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    MasterScreen::PickRow(row);
    const DbResult<bool> booked = RunHasBookings(recordId());
    // A run with bookings gets its date, hall and shows locked. On a database error the lock state
    // stays as it was.
    if (booked)
        setLocked(*booked);
    else
        ShowDbError(booked.error());
}

void FrmMovie::setLocked(bool locked)
{
    DTP->setEnabled(!locked);
    CmbHall->setEnabled(!locked);
    for (int slot = 0; slot < ShowSlots; ++slot) {
        ChkShow.at(slot)->setEnabled(!locked);
        // Unlocking leaves the time pickers disabled; the toggle handler, LocalFetch or
        // clearFields enables them again.
        if (locked)
            DtpTime.at(slot)->setEnabled(false);
    }
}

void FrmMovie::clearFields()
{
    TxtMovie->clear();
    CmbDistributor->setCurrentIndex(-1);
    CmbHall->setCurrentIndex(-1);
    LblLastMovId->clear();
    CmbHall->setEnabled(true);
    DTP->setEnabled(true);
    for (int slot = 0; slot < ShowSlots; ++slot) {
        ChkShow.at(slot)->setEnabled(true);
        // setChecked(true) on a box that is already checked fires no toggle, so the pickers are
        // enabled here directly. The times keep their last values, and Clear resets the date.
        DtpTime.at(slot)->setEnabled(true);
        ChkShow.at(slot)->setChecked(true);
    }
}

void FrmMovie::Clear()
{
    clearFields();
    setRecordId(0);
    // Unlike clearFields, Clear also sets the date back to today from Now.
    DTP->setDate(Now().date());
    setAdding();
    FocusFirstField();
}

void FrmMovie::Save()
{
    const QString missing = tr("Missing Field");
    if (TxtMovie->text().isEmpty()) {
        MsgBox(tr("Enter the Movie Name!"), missing, MsgIcon::Critical);
        TxtMovie->setFocus();
        return;
    }
    if (CmbDistributor->currentIndex() < 0) {
        MsgBox(tr("Select any Distributor Name!"), missing, MsgIcon::Critical);
        CmbDistributor->setFocus();
        return;
    }
    if (CmbHall->currentIndex() < 0) {
        MsgBox(tr("Select the hall name!"), missing, MsgIcon::Critical);
        CmbHall->setFocus();
        return;
    }
    if (LblNoOfShows->text().toInt() == 0) {
        MsgBox(tr("Must have atleast 1 show!"), missing, MsgIcon::Critical);
        ChkShow.at(0)->setFocus();
        return;
    }

    Run run;
    run.movid = canAdd() ? 0 : recordId();
    run.name = TxtMovie->text();
    run.hallId = HlId;
    run.did = CmbDistributor->currentData().toLongLong();
    run.from = DTP->date();
    // run.shows takes the checked slots, while enabled takes the slots whose pickers are enabled.
    // Only enabled is tested for the three-hour gap, so a locked run, whose pickers are all
    // disabled, is not tested.
    QList<ShowTime> enabled;
    for (int slot = 0; slot < ShowSlots; ++slot) {
        const ShowTime show{slot, DtpTime.at(slot)->time()};
        if (ChkShow.at(slot)->isChecked())
            run.shows.append(show);
        if (DtpTime.at(slot)->isEnabled())
            enabled.append(show);
    }
    if (const auto clash = ThreeHourClash(enabled)) {
        MsgBox(tr("There must be atleast 3 hr difference!"), tr("Error"), MsgIcon::Critical);
        QTimeEdit* later = DtpTime.at(clash->second);
        later->setFocus();
        // Typing replaces the hour, as typing replaces a selected text.
        later->setSelectedSection(QDateTimeEdit::HourSection);
        return;
    }

    const RunResult result = canAdd() ? AddRun(run) : UpdateRun(run);
    switch (result.outcome) {
    case RunOutcome::Saved:
        break;
    case RunOutcome::ShowClash:
        MsgBox(tr("Two movies cannot run in the same theatre, on the same day and on "
                  "the same show!"),
               tr("Error"), MsgIcon::Critical);
        // Unchecking the clashing slot also disables its time and lowers the count before the user
        // saves again.
        ChkShow.at(result.clashSlot)->setChecked(false);
        return;
    case RunOutcome::DateTaken:
        MsgBox(tr("%1 is already schedule for this date!").arg(result.takenBy),
               tr("Date/Time Error"), MsgIcon::Critical);
        // The date moves to the day after takenUntil: if the hall is taken until the 10th, the
        // picker shows the 11th.
        DTP->setDate(result.takenUntil.addDays(1));
        return;
    case RunOutcome::TicketsAfter:
        MsgBox(
            tr("%1 has tickets sold up to %2!").arg(result.takenBy, FormatDate(result.takenUntil)),
            tr("Date/Time Error"), MsgIcon::Critical);
        DTP->setDate(result.takenUntil.addDays(1));
        return;
    case RunOutcome::HallGone:
        HallGone(CmbHall);
        return;
    case RunOutcome::DistributorGone:
        DistributorGone(CmbDistributor);
        return;
    case RunOutcome::Missing:
        RecordGone();
        return;
    case RunOutcome::Failed:
        ShowDbError(result.error);
        return;
    }
    // scheduleKept means the update kept the old hall, date and shows, and the message says so.
    if (result.scheduleKept)
        MsgBox(tr("Details Saved, but the hall, the starting date and the shows stay "
                  "as they were: this movie has tickets!"),
               tr("Confirmed"), MsgIcon::Information);
    else
        MsgBox(tr("Details Saved"), tr("Confirmed"), MsgIcon::Information);
    AfterSave();
}

MasterScreen::DeleteSteps FrmMovie::deleteSteps() const
{
    DeleteSteps steps; // the fields keep showing the deleted run
    // A run with bookings cannot be deleted; this is the same test PickRow uses to lock it.
    steps.inUse = RunHasBookings;
    steps.remove = DeleteRun;
    steps.refused = tr("Sorry! This movie cannot be deleted");
    steps.refusedTitle = tr("Error");
    steps.refusedIcon = MsgIcon::Critical;
    steps.question = tr("Do you want to delete movie %1?").arg(TxtMovie->text());
    steps.deleted = tr("Record is deleted");
    steps.deletedTitle = tr("Confirmation");
    return steps;
}

} // namespace tiravo
