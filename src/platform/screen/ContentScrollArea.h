#pragma once

#include <QScrollArea>

// A scroll area without a frame of its own around one widget: it asks for the
// whole size of what it shows, and for its scroll bars where it is shown
// smaller than that, while the window around it bounds it to the screen; what
// does not fit scrolls.
namespace platform {

class ContentScrollArea : public QScrollArea {
public:
    explicit ContentScrollArea(QWidget* content, QWidget* parent = nullptr);

    QSize sizeHint() const override;
};

} // namespace platform
