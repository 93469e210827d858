#include "app/shared/ScreenRoom.h"

#include <QScreen>
#include <QWidget>

#include <limits>

namespace app {

QSize RoomOnScreen(const QScreen* screen) {
    if (screen == nullptr)
        return {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    const QSize area = screen->availableGeometry().size();
    return {area.width() - kWindowFrameAllowance, area.height() - kWindowTitleAllowance};
}

void FitWindowToScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    window.resize(window.sizeHint().expandedTo(window.minimumSizeHint()).boundedTo(RoomOnScreen(screen)));
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    window.move(area.x() + (area.width() - window.width()) / 2,
                area.y() + (area.height() - window.height()) / 2);
}

} // namespace app
