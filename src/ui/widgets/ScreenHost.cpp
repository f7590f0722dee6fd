/*
 * Marks a screen through a dynamic property on its widget. Closes a screen through its MDI child
 * window when it has one, so that the frame closes with it. Centres a screen only when a host is
 * installed.
 */
#include "ui/widgets/ScreenHost.h"

#include <QMdiSubWindow>
#include <QVariant>
#include <QWidget>

namespace tiravo {

namespace {

const char* const NoCloseButtonProperty = "tiravoNoCloseButton";

} // namespace

void WithoutCloseButton(QWidget* screen)
{
    screen->setProperty(NoCloseButtonProperty, true);
}

bool HasNoCloseButton(const QWidget* screen)
{
    return screen->property(NoCloseButtonProperty).toBool();
}

void CloseScreen(QWidget* screen)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget()))
        sub->close();
    else
        screen->close();
}

void CentreOnMain(QWidget* screen)
{
    if (ScreenHost* host = ScreenHost::current())
        host->centre(screen);
}

} // namespace tiravo
