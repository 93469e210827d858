#pragma once

#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

// What of a screen a window may take: its available area less what the
// window's frame and title bar add, at most, on the desktops we know.
namespace platform {

inline constexpr int kWindowFrameAllowance = 8;  // both side frames together
inline constexpr int kWindowTitleAllowance = 40; // the title bar and the bottom frame

// The most a window's contents may measure on `screen`; no bound without one.
QSize RoomOnScreen(const QScreen* screen);

// The most a window whose contents measure `contents` takes of the screen
// with its frame and title bar.
QSize FramedSize(QSize contents);

// What of the screen the window takes at most: its frame's top left corner
// (where a top-level window is placed) and its framed size.
QRect FramedGeometry(const QWidget& window);

// The screen a window opens on: the one it is on while shown, else its
// parent's, else that of the application's active window (the window it was
// opened from), else the one Qt gives it (for a window shown before, the one
// it was last on).
QScreen* ScreenOfWindow(const QWidget& window);

// Gives the window its designed size, at least what its layout needs, as far
// as its screen has room, and centres it with its frame on that screen (a
// window larger than the room keeps its frame's top left corner on the
// screen).
void FitWindowToScreen(QWidget& window, QSize designed);

// The same with the size its layout asks for as the designed size.
void FitWindowToScreen(QWidget& window);

// Centres the window across the available area of its screen (ScreenOfWindow)
// with its frame, the screen's offset included. Its top stays where the frame
// still lies on that screen, else the window moves up (a window taller than the
// room keeps its frame's top on the screen).
void CentreWindowAcrossScreen(QWidget& window);

// Grows a window to at least the size its layout asks for now, after a panel
// or tab was opened in it, as far as its screen has room; it never shrinks. It
// stays where it is, moved only as far as its frame needs to lie on its screen.
void GrowWindowToContent(QWidget& window);

} // namespace platform
