#pragma once

// The state of the program's windows that decides whether something may
// happen now, for example a hand-over or an automatic read that waits until
// no dialog is open.
namespace app {

class UiStatePort {
public:
    virtual ~UiStatePort() = default;
    // The main window is the active window (no dialog over it).
    virtual bool mainWindowActive() const = 0;
    // Some modal dialog is open.
    virtual bool modalDialogOpen() const = 0;
};

} // namespace app
