#include "platform/screen/ScreenRoom.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <limits>

namespace platform {
namespace {

// Where a frame of `length` starts centred in the room from `start`; never
// before `start`.
int Centred(int start, int room, int length) {
    return start + std::max((room - length) / 2, 0);
}

// `at` moved as little as the frame needs to end inside the room; never before `start`.
int KeptInside(int at, int start, int room, int length) {
    return std::max(std::min(at, start + room - length), start);
}

} // namespace

QSize RoomOnScreen(const QScreen* screen) {
    if (screen == nullptr)
        return {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    const QSize area = screen->availableGeometry().size();
    return {area.width() - kWindowFrameAllowance, area.height() - kWindowTitleAllowance};
}

QSize FramedSize(QSize contents) {
    return contents + QSize(kWindowFrameAllowance, kWindowTitleAllowance);
}

QRect FramedGeometry(const QWidget& window) {
    return {window.frameGeometry().topLeft(), FramedSize(window.size())};
}

QScreen* ScreenOfWindow(const QWidget& window) {
    if (window.windowHandle() != nullptr || window.isVisible())
        return window.screen();
    if (const QWidget* parent = window.parentWidget())
        return parent->window()->screen();
    if (const QWidget* opener = QApplication::activeWindow(); opener && opener != &window)
        return opener->screen();
    return window.screen();
}

void FitWindowToScreen(QWidget& window, QSize designed) {
    // The sizes of what was just shown, made or moved count, not those of the
    // last layout.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScreen* screen = ScreenOfWindow(window);
    window.resize(designed.expandedTo(window.minimumSizeHint()).boundedTo(RoomOnScreen(screen)));
    if (screen == nullptr)
        return;
    window.setScreen(screen);
    // A top-level window is placed by its frame's top left corner.
    const QRect area = screen->availableGeometry();
    const QSize frame = FramedSize(window.size());
    window.move(Centred(area.x(), area.width(), frame.width()),
                Centred(area.y(), area.height(), frame.height()));
}

void FitWindowToScreen(QWidget& window) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    FitWindowToScreen(window, window.sizeHint());
}

void CentreWindowAcrossScreen(QWidget& window) {
    const QScreen* screen = ScreenOfWindow(window);
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    const QSize frame = FramedSize(window.size());
    window.move(Centred(area.x(), area.width(), frame.width()),
                KeptInside(window.y(), area.y(), area.height(), frame.height()));
}

} // namespace platform
