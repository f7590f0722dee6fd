/*
 * Builds a hidden group box in tooltip colours with a bold heading, a number field and two
 * buttons. open places it over a panel of the given size, shows it and readies the field so that
 * typing replaces the old number.
 */
#include "ui/booking/TicketFrame.h"

#include "ui/shell/ShellWidgets.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace tiravo {

TicketFrame::TicketFrame(const QString& title, const QString& heading, const QString& yesText,
                         const QString& noText, QWidget* parent)
    : QGroupBox(title, parent)
{
    setAutoFillBackground(true);
    QPalette tip = palette();
    tip.setColor(QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
    tip.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ToolTipText));
    setPalette(tip);
    auto* caption = new QLabel(heading);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    number = new QLineEdit;
    // The pattern allows at most nine digits, so any accepted number fits in a 32-bit int.
    number->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), number));
    yes = new QPushButton(yesText);
    no = new QPushButton(noText);
    connect(number, &QLineEdit::returnPressed, yes, &QPushButton::click);
    auto* grid = new QGridLayout(this);
    grid->addWidget(caption, 0, 0, 1, 3);
    grid->addWidget(CaptionFor(tr("  Ticket No"), number), 1, 0);
    grid->addWidget(number, 1, 1, 1, 2);
    grid->addWidget(yes, 2, 1);
    grid->addWidget(no, 2, 2);
    hide();
}

void TicketFrame::place(const QSize& panel)
{
    adjustSize();
    const QSize size = sizeHint().expandedTo(QSize(280, 100));
    // The left edge is at 52% of the panel width less a quarter of the frame's width, and the top
    // is at 18% of the panel height, both clamped at 0. A 1000x600 panel with a 280x100 frame
    // gives x 450 and y 108.
    setGeometry(qMax(0, panel.width() * 52 / 100 - size.width() / 4),
                qMax(0, panel.height() * 18 / 100), size.width(), size.height());
}

void TicketFrame::open(const QSize& panel)
{
    place(panel);
    show();
    raise();
    number->setFocus();
    number->selectAll();
}

void TicketFrame::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Esc answers no; every other key goes on to QGroupBox.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        no->click();
        return;
    }
    QGroupBox::keyPressEvent(event);
}

} // namespace tiravo
