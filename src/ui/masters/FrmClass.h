#pragma once

#include "ui/masters/MasterScreen.h"

class QComboBox;
class QLineEdit;
class QTreeWidget;

namespace tiravo {

// The seat classes of the halls, each with its charge, tax and surcharge per
// seat and a colour slot of its own within its hall.
class FrmClass : public MasterScreen
{
    Q_OBJECT
public:
    explicit FrmClass(QWidget* parent = nullptr);

    QLineEdit* TxtName = nullptr;
    QComboBox* CmbHall = nullptr;
    QLineEdit* TxtCharge = nullptr;
    QLineEdit* TxtTax = nullptr;
    QLineEdit* TxtSurcharge = nullptr;
    QTreeWidget* LvwClass = nullptr;

    qint64 HlId = 0; // the hall selected last in CmbHall
    int ClrId = 0;   // the colour slot given to the class added last

    void Save() override;

protected:
    QLineEdit* nameField() const override { return TxtName; }
    void clearFields() override;
    DeleteSteps deleteSteps() const override;
};

} // namespace tiravo
