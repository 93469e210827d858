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
    content->installEventFilter(this);
    fitAcross();
}

QScrollBar* OneWayScrollArea::bar() const {
    return scrolls_ == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
}

void OneWayScrollArea::fitAcross() {
    if (widget() == nullptr)
        return;
    const QScrollBar* scrollBar = bar();
    const int frame = 2 * frameWidth();
    if (scrolls_ == Qt::Horizontal) {
        const int barHeight = scrollBar->isVisibleTo(this) ? scrollBar->sizeHint().height() : 0;
        setFixedHeight(widget()->sizeHint().height() + frame + barHeight);
    } else {
        const int barWidth = scrollBar->isVisibleTo(this) ? scrollBar->sizeHint().width() : 0;
        setFixedWidth(widget()->sizeHint().width() + frame + barWidth);
    }
}

bool OneWayScrollArea::eventFilter(QObject* watched, QEvent* event) {
    const bool barShownOrHidden =
        watched == bar() && (event->type() == QEvent::Show || event->type() == QEvent::Hide);
    const bool contentChanged = watched == widget() && event->type() == QEvent::LayoutRequest;
    if (barShownOrHidden || contentChanged)
        fitAcross();
    return ContentScrollArea::eventFilter(watched, event);
}

} // namespace platform
