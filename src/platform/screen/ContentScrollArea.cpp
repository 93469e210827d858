#include "platform/screen/ContentScrollArea.h"

#include <QScrollBar>

namespace platform {

ContentScrollArea::ContentScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(content);
}

QSize ContentScrollArea::sizeHint() const {
    if (widget() == nullptr)
        return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    QSize hint = widget()->sizeHint() + QSize(frame, frame);
    // A scroll bar that shows below the content takes height from it unless
    // asked for as well; one beside it takes width.
    if (horizontalScrollBar()->isVisible())
        hint.rheight() += horizontalScrollBar()->sizeHint().height();
    if (verticalScrollBar()->isVisible())
        hint.rwidth() += verticalScrollBar()->sizeHint().width();
    return hint;
}

} // namespace platform
