#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace tiravo {

// Asks for the administrator's first password, twice, when a new database is
// created, or whether to fill it with the demo cinema, whose users get new
// passwords instead.
class FirstStartDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FirstStartDialog(const QString& databaseName, QWidget* parent = nullptr);
    QString password() const;
    bool demo() const;

    QLineEdit* TxtPwd = nullptr;
    QLineEdit* TxtConfirm = nullptr;
    QCheckBox* ChkDemo = nullptr;

public Q_SLOTS:
    void accept() override;
};

struct OpenResult;

// Says on screen why the program stops at the start: the database could not be
// opened, or the first-start dialog was cancelled and nothing was created.
void ShowOpenFailure(const OpenResult& opened);

} // namespace tiravo
