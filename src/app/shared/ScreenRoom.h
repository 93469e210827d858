#pragma once

#include <QSize>

class QScreen;
class QWidget;

// What of a screen a window may take: its available area less what the
// window's frame and title bar add, at most, on the desktops we know.
namespace app {

inline constexpr int kWindowFrameAllowance = 8;
inline constexpr int kWindowTitleAllowance = 40;

// The most a window's contents may measure on `screen`; no bound without one.
QSize RoomOnScreen(const QScreen* screen);

// Gives the window the size its layout asks for, as far as its screen has
// room, and centres it on that screen.
void FitWindowToScreen(QWidget& window);

} // namespace app
