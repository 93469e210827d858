#pragma once

#include "platform/screen/ContentScrollArea.h"

// A scroll area that scrolls its content one way only: across that way it is
// always as large as the content asks, and larger by the scroll bar while the
// bar shows, so that the bar never covers a part of the content. A row of
// pages on a narrow window scrolls sideways and keeps its height; a picture on
// a low one scrolls up and down and keeps its width.
namespace platform {

class OneWayScrollArea : public ContentScrollArea {
public:
    OneWayScrollArea(QWidget* content, Qt::Orientation scrolls, QWidget* parent = nullptr);

    // Takes the content's size across again; called by itself when its scroll
    // bar comes or goes or the content asks for another size.
    void fitAcross();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollBar* bar() const;

    Qt::Orientation scrolls_;
};

} // namespace platform
