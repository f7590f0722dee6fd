#pragma once

#include "core/booking/HallPlan.h"
#include "core/booking/SeatMap.h"

#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;

namespace tiravo {

// The figures below the booking screen's map: the totals of the show and one
// row per class of the hall, with its colour, its booked seats and its cash.
class ShowFigures : public QWidget
{
    Q_OBJECT
public:
    explicit ShowFigures(QWidget* parent = nullptr);

    QLineEdit* TxtTotSeats = nullptr;
    QLabel* LblTotal = nullptr;
    QLineEdit* TxtVacant = nullptr;
    QLabel* LblTotCash = nullptr;
    QLabel* LblHeld = nullptr; // seats held on the web page
    std::array<QLabel*, 5> LblColor{};
    std::array<QLabel*, 5> LblClass{};
    std::array<QLabel*, 5> LblC{};
    std::array<QLabel*, 5> LblCash{};

    // One row per class, at most five; the rows of no class stay hidden.
    void setClasses(const QList<ClassInfo>& classes);
    // The figures of a show; without classes (no show yet) they stay as they are.
    void setFigures(const SeatMapFigures& figures);
};

} // namespace tiravo
