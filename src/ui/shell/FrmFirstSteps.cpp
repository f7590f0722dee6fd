/*
 * Checklist screen for setting up the first hall. It shows five buttons, each of which triggers an
 * action in the host window found by object name, with a tick label beside each button. Refresh
 * reads LoadFirstSteps and sets each tick and done_ flag. It runs once at construction and then
 * every 1.5 seconds after the screen is shown, because the screens the steps open change the data.
 * isDone reports a step from done_ and gives false for any index out of range.
 */
#include "ui/shell/FrmFirstSteps.h"

#include "core/masters/Masters.h"
#include "ui/widgets/ScreenHost.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tiravo {

FrmFirstSteps::FrmFirstSteps(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(tr("Tiravo - First Steps"));
    setAccessibleName(windowTitle());

    auto* heading = new QLabel(tr("Set up the cinema"));
    QFont big = heading->font();
    // The heading is 1.4 times the default size: a 10 pt font becomes 14 pt.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    heading->setFont(big);
    auto* intro = new QLabel(tr("The database has no hall yet. These steps make the first hall "
                                "ready for sale; each button opens its screen."));
    intro->setWordWrap(true);

    // Each step opens its screen through the host's own menu entry.
    ScreenHost* host = ScreenHost::current();
    // The lookup goes by the action's object name; with no host, or no action of that name, it
    // gives null and that step's button does nothing.
    const auto entry = [host](const char* name) {
        return host ? host->hostWindow()->findChild<QAction*>(QLatin1String(name)) : nullptr;
    };
    const QList<std::pair<QString, QAction*>> steps = {
        {tr("&1. Add a hall"), entry("MnuHall")},
        {tr("&2. Give it seat classes with their prices"), entry("MnuClass")},
        {tr("&3. Place the seats of each class"), entry("MnuSeat")},
        {tr("&4. Add a distributor"), entry("MnuDistributor")},
        {tr("&5. Schedule a movie run with its shows"), entry("MnuMovie")},
    };
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    for (int i = 0; i < steps.size(); ++i) {
        auto* tick = new QLabel;
        tick->setFixedWidth(28);
        tick->setAlignment(Qt::AlignCenter);
        auto* button = new QPushButton(steps.at(i).first);
        button->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 10px;"));
        QAction* opens = steps.at(i).second;
        connect(button, &QPushButton::clicked, this, [opens] {
            if (opens)
                opens->trigger();
        });
        grid->addWidget(tick, i, 0);
        grid->addWidget(button, i, 1);
        LblDone.append(tick);
        CmdStep.append(button);
        // LblDone, CmdStep and done_ grow together, so index i means the same step in all three
        // and in the states array of Refresh.
        done_.append(false);
    }

    LblState = new QLabel;
    LblState->setWordWrap(true);
    CmdClose = new QPushButton(tr("C&lose"));
    connect(CmdClose, &QPushButton::clicked, this, [this] { CloseScreen(this); });
    auto* foot = new QHBoxLayout;
    foot->addWidget(LblState, 1);
    foot->addWidget(CmdClose, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(intro);
    layout->addSpacing(6);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(foot);
    setMinimumWidth(480);

    // The screens the steps open change the data: the ticks follow it.
    watch_ = new QTimer(this);
    // Only the interval is set here; the timer starts in showEvent.
    watch_->setInterval(1500);
    connect(watch_, &QTimer::timeout, this, &FrmFirstSteps::Refresh);
    Refresh();
}

bool FrmFirstSteps::isDone(int step) const
{
    // QList::value returns false for an index outside the list instead of failing.
    return done_.value(step);
}

void FrmFirstSteps::Refresh()
{
    // A failed read leaves the ticks as they were: the screens of the steps
    // say what went wrong.
    const DbResult<FirstSteps> steps = LoadFirstSteps();
    if (!steps)
        return;
    // The order must match the steps list: hall, classes, seat plan, distributor, run.
    const bool states[] = {steps->hall, steps->classes, steps->seatPlan, steps->distributor,
                           steps->run};
    for (int i = 0; i < LblDone.size(); ++i) {
        done_[i] = states[i];
        // A done step shows a heavy check mark and an open one a circle; the accessible name gives
        // screen readers the same state.
        LblDone.at(i)->setText(states[i] ? QStringLiteral("\u2714") : QStringLiteral("\u25CB"));
        LblDone.at(i)->setStyleSheet(states[i] ? QStringLiteral("color: #2e9d4a; font-size: 16pt;")
                                               : QStringLiteral("font-size: 14pt;"));
        LblDone.at(i)->setAccessibleName(states[i] ? tr("done") : tr("to do"));
    }
    // done() on the loaded steps chooses between the closing hint and the pointer to the user
    // guide.
    LblState->setText(steps->done()
                          ? tr("Every step is done: the halls are in the Book Seats menu.")
                          : tr("Tiravo Help > User Guide (F1) tells each step in detail."));
}

void FrmFirstSteps::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // start() runs on every show; if the timer is already running, QTimer restarts it.
    watch_->start();
    if (!centred_) {
        centred_ = true;
        // The zero-delay single shot defers centring to the next pass of the event loop, after the
        // show has been handled, and centred_ limits it to the first show.
        QTimer::singleShot(0, this, [this] { CentreOnMain(this); });
    }
}

} // namespace tiravo
