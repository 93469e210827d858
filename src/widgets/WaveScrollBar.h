#pragma once

#include "platform/MessageTarget.h"

#include <QPointer>
#include <QScrollBar>

#include <cstdint>
#include <vector>

class WaveformView;

// A horizontal scroll bar that holds the zoom index and the scroll position of
// the waveform views linked to it, so that they scroll, zoom and measure
// together. It does not own the views. Its message kReloadColors has every
// linked view take its colours from the colour file again.
class WaveScrollBar : public QScrollBar, public platform::MessageTarget {
    Q_OBJECT

public:
    explicit WaveScrollBar(QWidget* parent = nullptr);
    ~WaveScrollBar() override;

    // Links a view; nothing for null or a view already linked.
    void AddView(WaveformView* view);
    // The linked views that still exist.
    std::vector<WaveformView*> Views() const;

    // Zoom index 0..35 of the linked views.
    int ZoomIndex() const { return zoom_; }
    // Zooms every linked view to the index and sets the scroll range to cover
    // 8 seconds of signal at it; nothing for the current index.
    void SetZoomIndex(int index);
    // Zooms every linked view to the index at the scroll position given, without
    // scrolling them a second time; nothing for the current index.
    void SetZoomKeepPos(int index, int position);
    // Gives every linked view the cursor times; those showing cursors redraw.
    void SetCursorsAB(std::int64_t a, std::int64_t b);

    platform::MessageResult handleMessage(platform::MessageId msg, platform::WParam wParam,
                                          platform::LParam lParam) override;

private:
    void MoveViews(int position);
    void ApplyZoom(int index);

    std::vector<QPointer<WaveformView>> views_;
    int zoom_ = 0;
};
