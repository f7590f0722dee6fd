#pragma once

class QWidget;

namespace tiravo {

class ReportControl;

// What a booking screen needs of the window that holds it, so that the screen
// never includes the main window: the report control that prints its
// tickets, a place for a new screen, and the Book Seats entries to name again
// when its hall is gone. The main window installs itself as the current shell.
class BookingShell
{
public:
    virtual ~BookingShell() = default;

    virtual ReportControl* ticketPrinter() = 0;
    // Shows a new booking screen as a window of its own within the shell.
    virtual void showBookingScreen(QWidget* screen) = 0;
    virtual void hallsChanged() = 0;

    // The shell of the program; nullptr while there is none.
    static BookingShell* current() { return current_; }

protected:
    static void setCurrent(BookingShell* shell) { current_ = shell; }

private:
    static inline BookingShell* current_ = nullptr;
};

} // namespace tiravo
