#pragma once

#include <QGroupBox>

class QLineEdit;
class QPushButton;

namespace tiravo {

// A small frame over the booking screen's seat panel that takes a ticket
// number: digits only; Enter is the first button, Esc the second.
class TicketFrame : public QGroupBox
{
    Q_OBJECT
public:
    TicketFrame(const QString& title, const QString& heading, const QString& yesText,
                const QString& noText, QWidget* parent);

    QLineEdit* number = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;

    // Shows the frame over the right half of the panel, near its top, with
    // the number selected for typing over.
    void open(const QSize& panel);
    void place(const QSize& panel);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace tiravo
