/*
 * A frameless scroll area whose content resizes with it, hinting the content's size plus the frame
 * on both sides.
 */
#include "app/shared/ContentScrollArea.h"

namespace app {

ContentScrollArea::ContentScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(content);
}

QSize ContentScrollArea::sizeHint() const {
    const int frame = 2 * frameWidth();
    return widget() ? widget()->sizeHint() + QSize(frame, frame) : QScrollArea::sizeHint();
}

} // namespace app
