#pragma once

#include "ui/masters/MasterScreen.h"

class QLineEdit;
class QTreeWidget;

namespace tiravo {

// The halls of the multiplex: a window of its own. Every save renames the
// Book Seats entries after the halls.
class FrmHall : public MasterScreen
{
    Q_OBJECT
public:
    explicit FrmHall(QWidget* parent = nullptr);

    QLineEdit* TxtName = nullptr;
    QTreeWidget* LvwHall = nullptr;

    void Save() override;

protected:
    QLineEdit* nameField() const override { return TxtName; }
    void clearFields() override;
    DeleteSteps deleteSteps() const override;
};

} // namespace tiravo
