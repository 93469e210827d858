#include "app/shared/ScreenRoom.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace app {

QSize RoomOnScreen(const QScreen* screen) {
    if (screen == nullptr)
        return {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    const QSize area = screen->availableGeometry().size();
    return {area.width() - kWindowFrameAllowance, area.height() - kWindowTitleAllowance};
}

void FitWindowToScreen(QWidget& window) {
    // The sizes of what was just shown, made or moved count, not those of the
    // last layout.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QScreen* screen = window.screen();
    window.resize(window.sizeHint().expandedTo(window.minimumSizeHint()).boundedTo(RoomOnScreen(screen)));
    if (screen == nullptr)
        return;
    // A window larger than the room (its least size) keeps its top left corner
    // on the screen.
    const QRect area = screen->availableGeometry();
    window.move(area.x() + std::max((area.width() - window.width()) / 2, 0),
                area.y() + std::max((area.height() - window.height()) / 2, 0));
}

} // namespace app
