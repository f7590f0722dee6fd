#pragma once

#include <QDialog>

class QLineEdit;

namespace tiravo {

// Asks for the administrator's first password, twice, when a new database is created.
class FirstStartDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FirstStartDialog(const QString& databaseName, QWidget* parent = nullptr);
    QString password() const;

    QLineEdit* TxtPwd = nullptr;
    QLineEdit* TxtConfirm = nullptr;

public Q_SLOTS:
    void accept() override;
};

} // namespace tiravo
