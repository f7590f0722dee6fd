#pragma once

#include <QGuiApplication>

namespace tiravo {

// Shows the busy mouse pointer while it lives: around a save or a load that
// may take a moment, so that the cashier sees the program at work. Restored
// before a message is shown, by ending the scope first.
class BusyPointer
{
public:
    BusyPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

} // namespace tiravo
