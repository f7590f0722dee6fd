#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tiravo {

// The administrator's view of where the program works: the database in use
// (never with a password), where prints go, and the theatre's name on the
// tickets, and how many daily backups of a SQLite database are kept. Saves
// into the settings file and applies the print settings at once.
class FrmSettings : public QWidget
{
    Q_OBJECT
public:
    explicit FrmSettings(QWidget* parent = nullptr);

    QLineEdit* TxtDatabase = nullptr;    // read-only
    QComboBox* CmbDestination = nullptr; // item data: preview, printer, pdf
    QLineEdit* TxtFolder = nullptr;
    QPushButton* CmdBrowse = nullptr;
    QLineEdit* TxtTheatre = nullptr;
    QSpinBox* SpnBackups = nullptr; // daily backups kept
    QLabel* LblNote = nullptr;
    QPushButton* CmdSave = nullptr;
    QPushButton* CmdExit = nullptr;

    void CmdBrowse_Click();
    void CmdSave_Click();
    void CmdExit_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void destinationChanged();

    bool placed_ = false;
};

} // namespace tiravo
