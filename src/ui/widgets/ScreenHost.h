#pragma once

class QWidget;

namespace tiravo {

class ReportControl;

// What a screen may ask of the window that holds it, so that no screen
// includes the main window: the report control that prints, a place for a
// further screen, the Book Seats entries to name again when the halls
// changed, and a parent for its dialogs. The main window installs itself as
// the current host.
class ScreenHost
{
public:
    virtual ~ScreenHost() = default;

    // The report control that every print goes through.
    virtual ReportControl* printer() = 0;
    // Shows a further screen as a window of its own within the host (one
    // that may be open several times, such as a booking screen).
    virtual void showScreen(QWidget* screen) = 0;
    // The halls were added, renamed or deleted.
    virtual void hallsChanged() = 0;
    // The login has begun the CurrentSession.
    virtual void sessionStarted() = 0;
    // Places a screen in the middle of the host's inner area.
    virtual void centre(QWidget* screen) = 0;
    // The window that the host's dialogs belong to.
    virtual QWidget* hostWindow() = 0;

    // The host of the program; nullptr while there is none.
    static ScreenHost* current() { return current_; }

protected:
    static void setCurrent(ScreenHost* host) { current_ = host; }

private:
    static inline ScreenHost* current_ = nullptr;
};

// Marks a screen that is closed only with its own buttons: its child window
// gets no close, minimise or maximise button. Call before the screen is added.
void WithoutCloseButton(QWidget* screen);
bool HasNoCloseButton(const QWidget* screen);

// Closes a screen: its child window when it has one, else the screen itself.
// Screens are discarded on closing.
void CloseScreen(QWidget* screen);

// Places a screen in the middle of the current host's inner area.
void CentreOnMain(QWidget* screen);

} // namespace tiravo
