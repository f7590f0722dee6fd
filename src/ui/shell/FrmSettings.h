#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tiravo {

struct PrintSettings;

// The administrator's view of where the program works: the database in use
// (never with a password), where reports and where tickets go, the
// theatre's name on the tickets, and how many daily backups of a SQLite
// database are kept. Saves into the settings file and applies the print
// settings at once.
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
    // Where tickets go, apart from reports. Item data: "" (the printer when
    // one is installed, else preview), printer, pdf, preview.
    QComboBox* CmbTicketDestination = nullptr;
    QLineEdit* TxtTicketFolder = nullptr;
    QPushButton* CmdTicketBrowse = nullptr;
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
    QWidget* buildTicketDestination(const PrintSettings& settings);
    void ticketDestinationChanged();
    QString browseFolder(const QString& current);

    bool placed_ = false;
};

} // namespace tiravo
