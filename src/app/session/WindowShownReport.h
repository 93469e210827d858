#pragma once

class QWidget;

// The moment a window is first on the screen, for timing the start from outside:
// with QUZ_REPORT_SHOWN set in the environment, the line "window shown" goes to
// standard error once the window was first exposed and its first frame painted.
// A launcher reads it to time launch to window; without the switch nothing is
// watched and nothing written.
namespace app {

inline constexpr const char* kWindowShownLine = "window shown";

// Watches `window` when the environment asks for the report.
void ReportWhenFirstShown(QWidget& window);

} // namespace app
