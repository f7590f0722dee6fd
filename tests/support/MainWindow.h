#pragma once

#include <QAction>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QWidget>

namespace tiravo::test {

// The main window as a user reaches it: its menus and entries by the
// program's names for them (MnuLogOff), its status bar's panels.

inline QAction* Entry(const QWidget& main, const char* name)
{
    return main.findChild<QAction*>(QLatin1String(name));
}

inline QMenu* Menu(const QWidget& main, const char* name)
{
    return main.findChild<QMenu*>(QLatin1String(name));
}

// The Book Seats entries, by index.
inline QList<QAction*> BookSeatsEntries(const QWidget& main)
{
    return Menu(main, "MnuBooking")->actions();
}

// Panel number (1 to 6) of the status bar: date, time, "TIRAVO(MULTIPLEX)",
// "USER :", the logged-in user, the database in use.
inline QLabel* StatusPanel(const QWidget& main, int number)
{
    return main.findChild<QLabel*>(QStringLiteral("SBarPanel%1").arg(number));
}

} // namespace tiravo::test
