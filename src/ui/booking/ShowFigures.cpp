/*
 * Builds the figures strip as two grids side by side: the show's totals on the left and five class
 * rows on the right, each row a colour swatch, a name, a booked count and a cash amount. The class
 * rows start hidden. setClasses shows as many rows as the hall has classes and paints their
 * swatches, and setFigures then writes the numbers into those rows by position, so both lists must
 * give the classes in the same order.
 */
#include "ui/booking/ShowFigures.h"

#include "ui/shell/ShellWidgets.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace tiravo {

namespace {
// This file's texts, translated under the context ShowFigures.
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(ShowFigures)
};
} // namespace

ShowFigures::ShowFigures(QWidget* parent) : QWidget(parent)
{
    TxtTotSeats = new QLineEdit;
    LblTotal = ValueLabel(Tr::tr("Total Booked"));
    TxtVacant = new QLineEdit;
    LblTotCash = ValueLabel(Tr::tr("Total Cash"));
    // The two line edits can't be typed into, and ClickFocus keeps Tab from stopping on them while
    // a click can still select their text.
    for (QLineEdit* box : {TxtTotSeats, TxtVacant}) {
        box->setReadOnly(true);
        box->setMaximumWidth(90);
        box->setFocusPolicy(Qt::ClickFocus);
    }
    auto* totals = new QGridLayout;
    totals->setVerticalSpacing(2);
    totals->addWidget(CaptionFor(Tr::tr(" Total Seats"), TxtTotSeats), 0, 0);
    totals->addWidget(TxtTotSeats, 0, 1);
    totals->addWidget(new QLabel(Tr::tr(" Total Booked")), 1, 0);
    totals->addWidget(LblTotal, 1, 1);
    totals->addWidget(CaptionFor(Tr::tr(" Seats Vacant"), TxtVacant), 2, 0);
    totals->addWidget(TxtVacant, 2, 1);
    totals->addWidget(new QLabel(Tr::tr(" Total Cash")), 3, 0);
    totals->addWidget(LblTotCash, 3, 1);
    LblHeld = ValueLabel(Tr::tr("Held Online"));
    totals->addWidget(new QLabel(Tr::tr(" Held Online")), 4, 0);
    totals->addWidget(LblHeld, 4, 1);

    auto* classes = new QGridLayout;
    classes->setHorizontalSpacing(12);
    classes->setVerticalSpacing(2);
    // The five rows match the fixed size of the label arrays; row i shows the i-th class given to
    // setClasses.
    for (int i = 0; i < 5; ++i) {
        LblColor[i] = new QLabel;
        LblColor[i]->setFixedSize(28, 14);
        LblColor[i]->setAutoFillBackground(true);
        LblClass[i] = new QLabel;
        LblC[i] = ValueLabel(QString());
        LblCash[i] = ValueLabel(QString());
        LblCash[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        classes->addWidget(LblColor[i], i, 0);
        classes->addWidget(LblClass[i], i, 1);
        classes->addWidget(LblC[i], i, 2);
        classes->addWidget(LblCash[i], i, 3);
        for (QLabel* l : {LblColor[i], LblClass[i], LblC[i], LblCash[i]})
            l->hide();
    }
    // The empty row below the five takes any spare height, so the class rows stay packed at the
    // top.
    classes->setRowStretch(5, 1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(totals);
    layout->addSpacing(24);
    layout->addLayout(classes);
}

void ShowFigures::setClasses(const QList<ClassInfo>& classes)
{
    for (int i = 0; i < 5; ++i) {
        // With three classes, rows 0 to 2 are shown and rows 3 and 4 are hidden; classes past the
        // fifth are ignored.
        const bool used = i < classes.size();
        for (QLabel* l : {LblColor[i], LblClass[i], LblC[i], LblCash[i]})
            l->setVisible(used);
        if (!used)
            continue;
        const ClassInfo& c = classes.at(i);
        LblClass[i]->setText(c.name);
        QPalette swatch = LblColor[i]->palette();
        // The low byte of colour is red, the next byte green and the third blue, so 0x0000FF
        // paints the swatch pure red.
        swatch.setColor(QPalette::Window,
                        QColor(c.colour & 0xff, (c.colour >> 8) & 0xff, (c.colour >> 16) & 0xff));
        LblColor[i]->setPalette(swatch);
        LblColor[i]->setAccessibleName(Tr::tr("%1 colour").arg(c.name));
        LblC[i]->setProperty("caption", Tr::tr("%1 booked").arg(c.name));
        LblCash[i]->setProperty("caption", Tr::tr("%1 cash").arg(c.name));
    }
}

void ShowFigures::setFigures(const SeatMapFigures& figures)
{
    if (figures.classes.isEmpty())
        return;
    // Rows past the end of the list keep whatever text they had before. A class with 40 of its 120
    // seats booked shows 40/120.
    for (int i = 0; i < figures.classes.size() && i < 5; ++i) {
        const ClassFigures& c = figures.classes.at(i);
        SetValue(LblC[i], QStringLiteral("%1/%2").arg(c.booked).arg(c.seats));
        SetValue(LblCash[i], NumberText(c.cash));
    }
    TxtTotSeats->setText(QString::number(figures.totalSeats));
    SetValue(LblTotal, QString::number(figures.totalBooked));
    TxtVacant->setText(QString::number(figures.vacant));
    SetValue(LblTotCash, NumberText(figures.totalCash));
    SetValue(LblHeld, QString::number(figures.held));
}

} // namespace tiravo
