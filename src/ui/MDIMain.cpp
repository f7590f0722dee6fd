#include "MDIMain.h"

#include "core/Messages.h"

#include <QMdiArea>

namespace tiravo {

MDIMain::MDIMain(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(AppTitle + QStringLiteral(" (Multiplex)"));
    mdiArea_ = new QMdiArea(this);
    setCentralWidget(mdiArea_);
}

} // namespace tiravo
