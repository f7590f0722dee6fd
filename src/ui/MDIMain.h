#pragma once

#include <QMainWindow>

class QMdiArea;

namespace tiravo {

// The main window: the frame of every screen.
class MDIMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit MDIMain(QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return mdiArea_; }

private:
    QMdiArea* mdiArea_ = nullptr;
};

} // namespace tiravo
