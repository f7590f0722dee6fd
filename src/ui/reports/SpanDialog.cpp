/*
 * Builds the base dialog that report screens derive from. It shows the subclass's own rows, then a
 * day picker that resets a from/to span to that whole day, then Print, Save as CSV and Exit, and a
 * label for where a print went. Print and Save as CSV both pass CheckSpan first, and only then
 * call the subclass's print, or suggestedCsvPath and saveCsv. Now() reads a clock held at file
 * scope and shared by every such dialog, so tests can fix the day a dialog opens on.
 */
#include "ui/reports/SpanDialog.h"

#include "core/program/Dates.h"
#include "core/program/Messages.h"
#include "core/sessions/Sessions.h"
#include "ui/reports/ReportControl.h"
#include "ui/widgets/ScreenHost.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tiravo {

namespace {

QDateTimeEdit* timePicker(const QString& name)
{
    auto* picker = new QDateTimeEdit;
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(ShortDateFormat() + QStringLiteral(" HH:mm"));
    picker->setAccessibleName(name);
    return picker;
}

QDateTime toTheMinute(QDateTime time)
{
    // Rebuilds the time from hour and minute alone, dropping seconds and milliseconds:
    // 14:37:52.300 becomes 14:37:00.000, so the span that is checked and reported is to the minute
    // whatever the editor holds.
    time.setTime(QTime(time.time().hour(), time.time().minute()));
    return time;
}

// Empty until SetClock gives it a function; while it is empty, Now() reads the system clock.
std::function<QDateTime()> clock;

} // namespace

void SpanDialog::SetClock(std::function<QDateTime()> now)
{
    clock = std::move(now);
}

QDateTime SpanDialog::Now()
{
    return clock ? clock() : QDateTime::currentDateTime();
}

SpanDialog::SpanDialog(QWidget* parent, const QList<std::pair<QLabel*, QWidget*>>& choices,
                       const Texts& texts)
    : QDialog(parent), refusal_(texts.refusal)
{
    DTPDay = new QDateEdit;
    DTPDay->setCalendarPopup(true);
    DTPDay->setDisplayFormat(ShortDateFormat());
    DTPDay->setAccessibleName(tr("Day"));
    DTPFrom = timePicker(tr("From"));
    DTPTo = timePicker(tr("To"));
    DTPTo->setToolTip(texts.toTip);

    LblDay = new QLabel(tr("&Day"));
    LblDay->setBuddy(DTPDay);
    LblFrom = new QLabel(tr("&From"));
    LblFrom->setBuddy(DTPFrom);
    LblTo = new QLabel(tr("&To"));
    LblTo->setBuddy(DTPTo);

    CmdPrint = new QPushButton(tr("&Print Report"));
    CmdPrint->setDefault(true);
    CmdCsv = new QPushButton(tr("Save as &CSV"));
    CmdCsv->setAutoDefault(false);
    CmdCsv->setToolTip(texts.csvTip);
    CmdExit = new QPushButton(tr("E&xit"));
    CmdExit->setAutoDefault(false);

    auto* form = new QFormLayout;
    QList<QWidget*> order;
    for (const auto& [label, control] : choices) {
        label->setBuddy(control);
        form->addRow(label, control);
        order.append(control);
    }
    form->addRow(LblDay, DTPDay);
    form->addRow(LblFrom, DTPFrom);
    form->addRow(LblTo, DTPTo);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CmdPrint);
    buttons->addWidget(CmdCsv);
    buttons->addWidget(CmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    LblPrinted = MakePrintedLabel();
    layout->addWidget(LblPrinted);

    order << DTPDay << DTPFrom << DTPTo << CmdPrint << CmdCsv << CmdExit;
    // Links neighbours pairwise: with one caller row the order is that control, Day, From, To,
    // Print, CSV, Exit, which is seven widgets and six setTabOrder calls.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    AskCsvPath = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, tr("Save as CSV"), suggested,
                                            tr("CSV files (*.csv)"));
    };

    connect(DTPDay, &QDateEdit::dateChanged, this, &SpanDialog::DTPDay_Change);
    connect(CmdPrint, &QPushButton::clicked, this, &SpanDialog::CmdPrint_Click);
    connect(CmdCsv, &QPushButton::clicked, this, &SpanDialog::CmdCsv_Click);
    connect(CmdExit, &QPushButton::clicked, this, &QDialog::reject);

    // Today by default.
    DTPDay->setDate(Now().date());
    // setDate emits dateChanged only when the date differs from the editor's current one, so the
    // span is also set here explicitly.
    DTPDay_Change();
}

QDateTime SpanDialog::from() const
{
    return toTheMinute(DTPFrom->dateTime());
}

QDateTime SpanDialog::to() const
{
    return toTheMinute(DTPTo->dateTime());
}

void SpanDialog::DTPDay_Change()
{
    const QDate day = DTPDay->date();
    // The end is the next midnight and is excluded from the span: day D gives D 00:00 up to D+1
    // 00:00.
    DTPFrom->setDateTime(QDateTime(day, QTime(0, 0)));
    DTPTo->setDateTime(QDateTime(day.addDays(1), QTime(0, 0)));
}

bool SpanDialog::CheckSpan()
{
    // Strictly later: an end equal to the start is refused as well as one before it, both compared
    // after truncation to the minute.
    if (to() > from())
        return true;
    MsgBox(refusal_, tr("Error"), MsgIcon::Critical);
    DTPTo->setFocus();
    return false;
}

QComboBox* SpanDialog::UserChoice(const QString& accessibleName, const QString& all)
{
    auto* choice = new QComboBox;
    choice->setAccessibleName(accessibleName);
    // The all entry carries an empty string as data and every user entry carries its name, so
    // callers tell them apart by the data.
    choice->addItem(all, QString());
    QStringList names;
    if (const auto users = ListUsers()) {
        for (const UserRow& user : *users)
            names.append(user.name);
    }
    names.sort();
    for (const QString& name : std::as_const(names))
        choice->addItem(name, name);
    return choice;
}

void SpanDialog::CmdPrint_Click()
{
    ScreenHost* host = ScreenHost::current();
    // Without a host or a printer the click does nothing, not even the span check.
    if (!host || !host->printer() || !CheckSpan())
        return;
    print(*host->printer());
    ShowWherePrinted(LblPrinted, *host->printer());
}

void SpanDialog::CmdCsv_Click()
{
    if (!CheckSpan())
        return;
    // The subclass proposes the file name only once the span is valid; an empty answer from the
    // prompt writes nothing.
    const QString path = AskCsvPath(suggestedCsvPath());
    if (!path.isEmpty())
        saveCsv(path);
}

void SpanDialog::ShowSaved(bool written, const QString& path, const QString& error,
                           const QString& saved)
{
    if (!written) {
        MsgBox(tr("Cannot save the CSV file %1: %2.").arg(path, error), AppTitle,
               MsgIcon::Critical);
        return;
    }
    MsgBox(saved, AppTitle, MsgIcon::Information);
}

} // namespace tiravo
