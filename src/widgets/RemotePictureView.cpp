/*
 * Shows a remote picture with hot spots read from a map file, highlighting the selected spot and
 * ticking marked ones. Redraw paints the picture at its own size into an off-screen image the size
 * of the widget. PlanPictureOverlay then chooses highlights and ticks, and PaintPictureOverlay
 * applies them. paintEvent only copies that image, scaled when stretching is on. Mouse events map
 * widget points to picture pixels to track hover and press, flip the shift layer and select key or
 * macro spots.
 */
#include "widgets/RemotePictureView.h"

#include "platform/Jpeg.h"
#include "widgets/ClassicColors.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cstring>

namespace {

constexpr QRgb kInitialColor = 0xFF000000; // black until the first redraw

// a * b / c rounded to the nearest, halves away from zero; -1 for c = 0.
int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    // Example: MulDiv(5, 3, 2) = 7.5, rounded to 8, and MulDiv(-5, 3, 2) gives -8. The product is
    // taken in 64 bits, so a * b cannot overflow.
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t half = (c < 0 ? -c : c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t magnitude = ((product < 0 ? -product : product) + half) / (c < 0 ? -c : c);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// Each spot pixel inside the image is ANDed with the colour, so channels can only drop and alpha
// stays 0xFF. The loop walks the bounding box, excluding Right and Bottom, and asks SpotContains
// per pixel. The image must hold 32-bit pixels, as back_ does.
void PaintHighlight(QImage& back, const HotSpot& spot, std::uint32_t color) {
    const SpotRect box = SpotBounds(spot);
    const QRgb mask = ColorOfBgr(color).rgb();
    const int left = std::max(box.Left, 0), right = std::min<std::int32_t>(box.Right, back.width());
    const int top = std::max(box.Top, 0), bottom = std::min<std::int32_t>(box.Bottom, back.height());
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(back.scanLine(y));
        for (int x = left; x < right; ++x)
            if (SpotContains(spot, x, y))
                line[x] = line[x] & mask;
    }
}

void PaintTick(QPainter& painter, const QSize& size, const HotSpot& spot, std::uint32_t color) {
    const SpotRect box = SpotBounds(spot);
    const std::int64_t x = box.Left + box.Width() / 2 - 4;
    const std::int64_t y = box.Top + box.Height() / 2;
    // A tick reaches 12 pixels from its point; one that cannot show is left out.
    constexpr int kReach = 12;
    // The range check runs before the narrowing to int.
    if (x < -kReach || y < -kReach || x > size.width() + kReach || y > size.height() + kReach)
        return;
    const QPoint c(static_cast<int>(x), static_cast<int>(y));
    painter.setPen(QPen(ColorOfBgr(color), 2));
    painter.drawPolyline(QPolygon({c + QPoint(-4, -4), c + QPoint(4, 4), c + QPoint(12, -8)}));
}

} // namespace

// The low byte is red and the third byte blue: 0x0000FF is red, and 0xFF0000 is blue.
QColor ColorOfBgr(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

QImage DecodeJpegPicture(std::span<const std::uint8_t> jpeg) {
    QImage image;
    // Once the decoder knows the size it calls this, which allocates the image and returns its
    // rows and stride. A zero or negative size returns a null pointer.
    const auto rows = [&image](int width, int height, std::size_t& stride) -> std::uint8_t* {
        image = width > 0 && height > 0 ? QImage(width, height, QImage::Format_RGB32) : QImage();
        stride = static_cast<std::size_t>(image.bytesPerLine());
        return image.isNull() ? nullptr : image.bits();
    };
    return platform::DecodeJpegRgb32(jpeg, rows) ? image : QImage();
}

PictureOverlay PlanPictureOverlay(const HotSpotList& spots, int selectedIndex, bool shiftLayer,
                                  int shiftIndex) {
    PictureOverlay overlay;
    const auto highlight = [&](int index) {
        const HotSpot& spot = spots[index];
        // Shift-kind spots always take the fixed shift highlight; other spots take their colour
        // for the current layer.
        const std::uint32_t color = spot.Kind == kSpotKindShift ? kShiftSpotHighlight
                                    : shiftLayer                ? spot.ShiftColor
                                                                : spot.NormalColor;
        overlay.Highlights.push_back({index, color});
    };
    // A selection out of range highlights nothing; a twin is highlighted with its own colour.
    if (selectedIndex >= 0 && selectedIndex < spots.Count()) {
        highlight(selectedIndex);
        if (const int twin = spots.TwinOf(selectedIndex); twin >= 0)
            highlight(twin);
    }
    const bool validShift = shiftIndex >= 0 && shiftIndex < spots.Count();
    if (shiftLayer && validShift)
        highlight(shiftIndex);
    // The shift spot never gets a tick; each other spot with a nonzero mark on the current layer
    // does.
    for (int i = 0; i < spots.Count(); ++i)
        if (i != shiftIndex && spots.Mark(i, shiftLayer) != 0)
            overlay.Ticks.push_back({i, shiftLayer ? kShiftLayerTick : kNormalLayerTick});
    return overlay;
}

void PaintPictureOverlay(QImage& back, const HotSpotList& spots, const PictureOverlay& overlay) {
    // Highlights go into the pixels first, so ticks drawn afterwards lie on top.
    for (const SpotHighlight& h : overlay.Highlights)
        PaintHighlight(back, spots[h.Index], h.Color);
    QPainter painter(&back);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const SpotTick& t : overlay.Ticks)
        PaintTick(painter, back.size(), spots[t.Index], t.Color);
}

RemotePictureView::RemotePictureView(QWidget* parent) : QWidget(parent) {
    // paintEvent covers the whole widget, so Qt need not clear it first. Mouse tracking updates
    // hover with no button held.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

bool RemotePictureView::LoadPictureAndHotMap(std::span<const std::uint8_t> jpeg, const QString& mapFile) {
    // After a failed decode the old picture stays in picture_, but hasContent_ is false, so it is
    // not drawn.
    QImage decoded = DecodeJpegPicture(jpeg);
    const bool loaded = !decoded.isNull();
    hasContent_ = loaded;
    if (loaded) {
        picture_ = std::move(decoded);
        back_ = QImage(size(), QImage::Format_RGB32);
        back_.fill(kInitialColor);
    }
    // Layer, hover and press are reset and the list emptied even when the picture failed. Nothing
    // is redrawn, and the result reflects only the picture.
    mapFile_ = mapFile;
    shiftLayer_ = false;
    shiftIndex_ = -1;
    SetHovered(-1);
    pressed_ = -1;
    spots_.Clear();
    if (QFileInfo::exists(mapFile)) {
        spots_ = HotSpotList(LoadHotMapFile(mapFile));
        spots_.ClearKeyMarks();
        shiftIndex_ = spots_.ShiftIndex();
    }
    return loaded;
}

void RemotePictureView::Redraw() {
    if (back_.size() != size())
        back_ = QImage(size(), QImage::Format_RGB32);
    // Without content the image stays this plain fill.
    back_.fill(classic::ButtonFace());
    if (!hasContent_ || back_.isNull())
        return;
    {
        QPainter painter(&back_);
        // Overlay coordinates are picture pixels; stretching scales this picture-sized part in
        // paintEvent.
        painter.drawImage(0, 0, picture_);
    }
    PaintPictureOverlay(back_, spots_, PlanPictureOverlay(spots_, selected_, shiftLayer_, shiftIndex_));
    update();
}

void RemotePictureView::SetHotSpots(const HotSpotList& spots) {
    SetHovered(-1);
    pressed_ = -1;
    // The selection is kept and nothing is redrawn.
    spots_ = HotSpotList(spots.Spots());
}

const HotSpot* RemotePictureView::SelectedSpot() const {
    return selected_ >= 0 && selected_ < spots_.Count() ? &spots_[selected_] : nullptr;
}

const HotSpot* RemotePictureView::HoveredSpot() const {
    return hovered_ >= 0 && hovered_ < spots_.Count() ? &spots_[hovered_] : nullptr;
}

void RemotePictureView::SetSelectedIndex(int index) {
    if (index == selected_)
        return;
    selected_ = index;
    Redraw();
}

void RemotePictureView::SetKeyMark(std::int32_t keyId, bool shiftLayer, std::uint8_t value) {
    spots_.SetKeyMark(keyId, shiftLayer, value);
}

void RemotePictureView::ClearKeyMarks() {
    spots_.ClearKeyMarks();
}

void RemotePictureView::SetStretch(bool stretch) {
    stretch_ = stretch;
}

QRect RemotePictureView::DrawingRect() const {
    return stretch_ ? rect() : QRect(0, 0, picture_.width(), picture_.height());
}

QPoint RemotePictureView::ViewToPicture(QPoint point) const {
    // Example: a 100-pixel-wide picture stretched over 200 pixels maps view x 51 to MulDiv(51,
    // 100, 200) = 26.
    const QRect r = DrawingRect();
    return {MulDiv(point.x() - r.left(), picture_.width(), r.width()),
            MulDiv(point.y() - r.top(), picture_.height(), r.height())};
}

QPoint RemotePictureView::PictureToView(QPoint point) const {
    const QRect r = DrawingRect();
    return {MulDiv(point.x(), r.width(), picture_.width()) + r.left(),
            MulDiv(point.y(), r.height(), picture_.height()) + r.top()};
}

void RemotePictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!hasContent_ || back_.isNull()) {
        painter.fillRect(rect(), classic::ButtonFace());
        return;
    }
    if (!stretch_) {
        painter.drawImage(0, 0, back_);
        return;
    }
    // The back image holds the picture at its own size; stretched, that part fills the view.
    painter.drawImage(rect(), back_, QRect(0, 0, picture_.width(), picture_.height()));
}

void RemotePictureView::resizeEvent(QResizeEvent*) {
    back_ = QImage(size(), QImage::Format_RGB32);
    back_.fill(kInitialColor);
    Redraw();
}

void RemotePictureView::SetHovered(int index) {
    if (index == hovered_)
        return;
    hovered_ = index;
    QToolTip::hideText();
    setCursor(index >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// While the button is held the area it went down on stays hovered as long as
// the pointer stays inside it; otherwise the first enabled area under the
// pointer is. Only a new position is tested.
void RemotePictureView::UpdateHovered(QPoint viewPoint) {
    if (viewPoint == lastHitPoint_)
        return;
    lastHitPoint_ = viewPoint;
    const QPoint p = ViewToPicture(viewPoint);
    if (buttonHeld_ && pressed_ >= 0 && pressed_ < spots_.Count()) {
        SetHovered(SpotContains(spots_[pressed_], p.x(), p.y()) ? pressed_ : -1);
        return;
    }
    SetHovered(spots_.IndexAt(p.x(), p.y()));
}

void RemotePictureView::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Clearing the last point makes UpdateHovered test the press position even if the pointer has
    // not moved.
    lastHitPoint_ = {-1, -1};
    UpdateHovered(event->position().toPoint());
    buttonHeld_ = true;
    // pressed_ is the spot the button went down on; while the button is held, only that spot can
    // be hovered.
    pressed_ = hovered_;
    const HotSpot* spot = HoveredSpot();
    if (!spot)
        return;
    // A shift spot flips the layer and redraws without changing the selection; spots of other
    // kinds do nothing on press.
    if (spot->Kind == kSpotKindShift) {
        shiftLayer_ = !shiftLayer_;
        Redraw();
    } else if (spot->Kind == kSpotKindKey || spot->Kind == kSpotKindMacro) {
        SetSelectedIndex(hovered_);
    }
}

void RemotePictureView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    buttonHeld_ = false;
    pressed_ = -1;
    QWidget::mouseReleaseEvent(event);
    // Clicked fires for any left release inside the widget, on a spot or not.
    if (rect().contains(event->position().toPoint()))
        emit Clicked();
}

void RemotePictureView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (buttonHeld_ && !rect().contains(point))
        SetHovered(-1);
    else
        UpdateHovered(point);
    QWidget::mouseMoveEvent(event);
}

void RemotePictureView::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit DoubleClicked();
}

void RemotePictureView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // While the button is held, hover is left to the move events.
    if (!buttonHeld_) {
        lastHitPoint_ = {-1, -1};
        SetHovered(-1);
    }
}
