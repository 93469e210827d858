#pragma once

#include <functional>

class QWidget;

// The moment a window is first on the screen: once it was first exposed and
// its first frame painted. Work the first window does not show waits for it,
// and the start is timed to it from outside: with QUZ_REPORT_SHOWN set in the
// environment, the line "window shown" then goes to standard error, for a
// launcher to read; without the switch nothing is written.
namespace app {

inline constexpr const char* kWindowShownLine = "window shown";

// Calls `then` from the event loop right after `window`'s first frame; never
// when the window goes first.
void WhenFirstShown(QWidget& window, std::function<void()> then);

// Writes the line when the environment asks for it.
void ReportWhenFirstShown(QWidget& window);

} // namespace app
