/*
 * Keeps a set of waveform views scrolled and zoomed together. The bar holds weak pointers to the
 * views it is given, and Views() hands out only those still alive. Every change of the bar's
 * value, whether from the user or from setValue, reaches MoveViews through the valueChanged
 * connection and moves each view. Zoom changes update the views first, then ApplyZoom sets the
 * bar's range and page step. Cursor times and colour reloads are passed on to every live view in
 * the same way.
 */
#include "widgets/WaveScrollBar.h"

#include "platform/WindowMessages.h"
#include "widgets/WaveGeometry.h"
#include "widgets/WaveformView.h"

#include <QSignalBlocker>

#include <algorithm>

// The bar never takes keyboard focus, and every value change is routed to MoveViews.
WaveScrollBar::WaveScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QScrollBar::valueChanged, this, &WaveScrollBar::MoveViews);
}

WaveScrollBar::~WaveScrollBar() = default;

void WaveScrollBar::AddView(WaveformView* view) {
    if (view == nullptr || std::find(views_.begin(), views_.end(), view) != views_.end())
        return;
    views_.emplace_back(view);
}

// A fresh list is built on each call, skipping views that QPointer reports destroyed, so callers
// can use each entry without a null check.
std::vector<WaveformView*> WaveScrollBar::Views() const {
    std::vector<WaveformView*> views;
    for (const QPointer<WaveformView>& view : views_)
        if (view)
            views.push_back(view.data());
    return views;
}

void WaveScrollBar::MoveViews(int position) {
    for (WaveformView* view : Views())
        view->SetPosition(position);
}

void WaveScrollBar::ApplyZoom(int index) {
    zoom_ = index;
    setMaximum(WaveScrollMaximum(index));
    // The page step is the bar's width less 20, and never below 1: a width of 300 gives 280, and a
    // width of 10 gives 1.
    setPageStep(std::max(1, width() - 20));
}

void WaveScrollBar::SetZoomIndex(int index) {
    if (index == zoom_ || index < 0 || index > MaxWaveZoom)
        return;
    for (WaveformView* view : Views())
        view->SetZoom(index);
    ApplyZoom(index);
}

void WaveScrollBar::SetZoomKeepPos(int index, int position) {
    if (index == zoom_ || index < 0 || index > MaxWaveZoom)
        return;
    // The views are placed here; the position change must not move them again.
    const QSignalBlocker blocker(this);
    for (WaveformView* view : Views()) {
        // The position goes straight into the model, not through SetPosition, so a view redraws at
        // most once, in SetZoom, and only when its zoom differs.
        view->Model().Viewport.Position = position;
        view->SetZoom(index);
    }
    // The range first, so that a position beyond the old range is kept.
    ApplyZoom(index);
    setValue(position);
}

void WaveScrollBar::SetCursorsAB(std::int64_t a, std::int64_t b) {
    for (WaveformView* view : Views()) {
        view->Model().CursorA = a;
        view->Model().CursorB = b;
        // Views not showing the cursor lines keep the new times in their model without redrawing.
        if (view->Model().ShowLineAB)
            view->Redraw();
    }
}

platform::MessageResult WaveScrollBar::handleMessage(platform::MessageId msg, platform::WParam,
                                                     platform::LParam) {
    // Any other message is ignored; the result is 0 in every case.
    if (msg == platform::messages::scrollbar::kReloadColors)
        for (WaveformView* view : Views())
            view->ReloadColorScheme();
    return 0;
}
