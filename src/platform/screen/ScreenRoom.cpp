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

// Where a window whose frame's top left corner would be at `wanted` goes so
// that its frame lies on the screen's available area: as near to `wanted` as
// that allows, at the area's top left corner when it is larger than the area.
QPoint FrameOnArea(const QRect& area, QSize window, QPoint wanted) {
    const QSize frame = FramedSize(window);
    return {std::clamp(wanted.x(), area.left(),
                       std::max(area.left(), area.left() + area.width() - frame.width())),
            std::clamp(wanted.y(), area.top(),
                       std::max(area.top(), area.top() + area.height() - frame.height()))};
}

// Where the window's frame's top left corner is when the frame is centred on the area.
QPoint CentredOnArea(const QRect& area, QSize window) {
    const QSize frame = FramedSize(window);
    return area.topLeft() + QPoint((area.width() - frame.width()) / 2, (area.height() - frame.height()) / 2);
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
    // A hidden window's own screen is the one it was last shown on, which its
    // parent or opener may have left since.
    if (window.isVisible())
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
    window.move(FrameOnArea(area, window.size(), CentredOnArea(area, window.size())));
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
    window.move(FrameOnArea(area, window.size(), {CentredOnArea(area, window.size()).x(), window.y()}));
}

void GrowWindowToContent(QWidget& window) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScreen* screen = ScreenOfWindow(window);
    const QSize wanted = window.sizeHint().expandedTo(window.minimumSizeHint());
    // A window that has its size already is left as it is, maximised or not.
    if (const QSize grown = window.size().expandedTo(wanted).boundedTo(RoomOnScreen(screen));
        grown != window.size())
        window.resize(grown);
    if (screen == nullptr)
        return;
    const QPoint at = window.frameGeometry().topLeft();
    if (const QPoint kept = FrameOnArea(screen->availableGeometry(), window.size(), at); kept != at)
        window.move(kept);
}

} // namespace platform
