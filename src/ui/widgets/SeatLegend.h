#pragma once

#include <QWidget>

namespace tiravo {

// The legend of the booking screen's seat pictures: Blank, Booked, Selected,
// Telephone, Complimentary and Reserved, each with its caption.
class SeatLegend : public QWidget
{
    Q_OBJECT
public:
    explicit SeatLegend(QWidget* parent = nullptr);
};

} // namespace tiravo
