/*
 * Declares the distributor screen: ten entry widgets, the list, and the overrides that
 * MasterScreen calls to save, clear, name and delete a record.
 */
#pragma once

#include "ui/masters/MasterScreen.h"

class QComboBox;
class QLineEdit;
class QTreeWidget;

namespace tiravo {

// The film distributors that the movie runs name.
class FrmDistributor : public MasterScreen
{
    Q_OBJECT
public:
    explicit FrmDistributor(QWidget* parent = nullptr);

    QLineEdit* TxtName = nullptr;
    QLineEdit* TxtCompany = nullptr;
    QLineEdit* TxtAdd1 = nullptr;
    QLineEdit* txtcity = nullptr;
    QComboBox* CmbState = nullptr;
    QLineEdit* TxtRes = nullptr;
    QLineEdit* TxtOff = nullptr;
    QLineEdit* TxtMobile = nullptr;
    QLineEdit* TxtAmt = nullptr;
    QLineEdit* txtmail = nullptr;
    QTreeWidget* LvwDist = nullptr;

    void Save() override;

protected:
    QLineEdit* nameField() const override { return TxtName; }
    void clearFields() override;
    DeleteSteps deleteSteps() const override;
};

} // namespace tiravo
