#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

namespace tiravo {

// What ADMIN sees on a database without a hall, beside the message that says
// so: the steps that make the first hall ready for sale, in order (hall,
// classes, seat plan, distributor, movie run). Each step opens its screen and
// is ticked once its data is there.
class FrmFirstSteps : public QWidget
{
    Q_OBJECT
public:
    explicit FrmFirstSteps(QWidget* parent = nullptr);

    // One row per step: its tick and the button that opens its screen.
    QList<QLabel*> LblDone;
    QList<QPushButton*> CmdStep;
    QLabel* LblState = nullptr;
    QPushButton* CmdClose = nullptr;

    // Ticks the steps that are done, from the database.
    void Refresh();
    // Whether step i (0 to 4) is ticked.
    bool isDone(int step) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QList<bool> done_;
    QTimer* watch_ = nullptr;
    bool centred_ = false;
};

} // namespace tiravo
