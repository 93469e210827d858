#include "platform/screen/OneWayScrollArea.h"

#include <QEvent>
#include <QScrollBar>

namespace platform {

OneWayScrollArea::OneWayScrollArea(QWidget* content, Qt::Orientation scrolls, QWidget* parent)
    : ContentScrollArea(content, parent), scrolls_(scrolls) {
    if (scrolls == Qt::Horizontal)
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    else
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bar()->installEventFilter(this);
    // A content with a layout of its own is told when that changes; the
    // viewport is told when a content without one asks for another size.
    content->installEventFilter(this);
    viewport()->installEventFilter(this);
    fitAcross();
}

QScrollBar* OneWayScrollArea::bar() const {
    return scrolls_ == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
}

void OneWayScrollArea::fitAcross() {
    if (widget() == nullptr)
        return;
    const QScrollBar* scrollBar = bar();
    // A bar that was never hidden, before the area is first shown, counts
    // only with a range.
    const bool barShown = scrollBar->isVisibleTo(this) && scrollBar->minimum() < scrollBar->maximum();
    const QSize content = widget()->sizeHint();
    const int frame = 2 * frameWidth();
    if (scrolls_ == Qt::Horizontal)
        setFixedHeight(content.height() + frame + (barShown ? scrollBar->sizeHint().height() : 0));
    else
        setFixedWidth(content.width() + frame + (barShown ? scrollBar->sizeHint().width() : 0));
}

bool OneWayScrollArea::eventFilter(QObject* watched, QEvent* event) {
    const bool barShownOrHidden =
        watched == bar() && (event->type() == QEvent::Show || event->type() == QEvent::Hide);
    const bool contentChanged =
        (watched == widget() || watched == viewport()) && event->type() == QEvent::LayoutRequest;
    if (barShownOrHidden || contentChanged)
        fitAcross();
    return ContentScrollArea::eventFilter(watched, event);
}

} // namespace platform
