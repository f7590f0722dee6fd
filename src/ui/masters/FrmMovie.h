#pragma once

#include "ui/masters/MasterScreen.h"

#include <QDateTime>
#include <QList>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QTreeWidget;

namespace tiravo {

// The movie runs and their daily shows: one movie in one hall from a start
// date, with one to five shows a day. A run with tickets is locked: only its
// name and distributor can change.
class FrmMovie : public MasterScreen
{
    Q_OBJECT
public:
    explicit FrmMovie(QWidget* parent = nullptr);

    // The clock the screen reads ("now"); tests set their own, and an empty
    // one brings the computer's clock back.
    static void SetClock(std::function<QDateTime()> clock);
    static QDateTime Now();

    QLineEdit* TxtMovie = nullptr;
    QComboBox* CmbDistributor = nullptr;
    QComboBox* CmbHall = nullptr;
    QDateEdit* DTP = nullptr;
    QList<QCheckBox*> ChkShow; // the five show slots, MORNING to NIGHT
    QList<QTimeEdit*> DtpTime; // the starting time of each slot
    QLabel* LblNoOfShows = nullptr;
    QLabel* LblLastMovId = nullptr; // the hall's open run that a new run closes; never shown
    QTreeWidget* LvwMovie = nullptr;
    QPushButton* CmdClear = nullptr;

    qint64 HlId = 0; // the hall selected last in CmbHall

    void LocalFetch() override;
    void PickRow(int row) override;
    void Save() override;
    void Clear();

protected:
    QLineEdit* nameField() const override { return TxtMovie; }
    // Blank, unlocked, every show checked; the dates and times stay.
    void clearFields() override;
    DeleteSteps deleteSteps() const override;

private:
    void setLocked(bool locked);
};

} // namespace tiravo
