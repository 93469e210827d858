#pragma once

#include <QString>

// The "Please wait..." box that a window shows around a long piece of work on
// the main thread. Every path out of the work hides it again.
namespace app {

class WaitBoxPort {
public:
    virtual ~WaitBoxPort() = default;
    // Shows the box with `text` (only changes the text when it is shown) and
    // puts it on the screen before returning.
    virtual void show(const QString& text) = 0;
    // Hides the box; nothing when it is not shown.
    virtual void hide() = 0;
};

// Shows the wait box for a scope and hides it on every way out.
class WaitBoxShown {
public:
    WaitBoxShown(WaitBoxPort& box, const QString& text) : box_(box) { box_.show(text); }
    ~WaitBoxShown() { box_.hide(); }
    WaitBoxShown(const WaitBoxShown&) = delete;
    WaitBoxShown& operator=(const WaitBoxShown&) = delete;
    void hide() { box_.hide(); }

private:
    WaitBoxPort& box_;
};

} // namespace app
