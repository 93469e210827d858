/*
 * Shows a picture of keys, scaled into the widget with its aspect ratio kept and aligned to the
 * top. Every drawing goes into back_, an image in picture pixels: the background image, each key's
 * image or box with its caption, the dashed outline of the active key and the ticks. paintEvent
 * only copies or scales back_, and toPicture maps mouse positions back to picture pixels. In
 * SelectKeys mode a press picks a key and may start the flash timer, which draws growing arcs
 * around it. In MoveKeys mode a left drag moves the active key and reports each new centre.
 */
#include "widgets/KeyAreaPicture.h"

#include "widgets/ClassicColors.h"

#include <QMouseEvent>
#include <QPainter>

#include <cstdlib>

namespace {

constexpr int kFlashInterval = 200;
// How far the active key's image moves while it is held down.
constexpr int kPressedOffset = 2;

QColor Blue() {
    return QColor(0x00, 0x00, 0xFF);
}
QColor White() {
    return QColor(0xFF, 0xFF, 0xFF);
}

// The outline of a key box drawn with a one-pixel pen: the box's pixels
// without its far borders.
QRect Outline(const QRect& box) {
    // The QRect is two pixels narrower and shorter than the box.
    return QRect(box.left(), box.top(), box.width() - 2, box.height() - 2);
}

void DrawTick(QPainter& painter, QPoint c) {
    QPen pen(classic::Green(), 3);
    painter.setPen(pen);
    // A check mark with a 3-pixel pen, from 10 left of the centre, down to 10 below it, then up to
    // 20 right and 10 above.
    painter.drawPolyline(QPolygon({c + QPoint(-10, 0), c + QPoint(0, 10), c + QPoint(20, -10)}));
}

// Three arcs around the key, each the upper quarter of its circle.
void DrawArcs(QPainter& painter, QPoint c, int radius) {
    painter.setPen(QPen(classic::Red(), 1));
    painter.setBrush(Qt::NoBrush);
    // Each arc's radius is its distance from the key centre. For example, radius 4 draws arcs at 4
    // and 8 and skips 0, and radius 2 draws 2, 6 and 2 again.
    for (int r : {radius, radius + 4, radius - 4}) {
        const int size = std::abs(r); // a negative radius draws as its size
        if (size > 0)
            painter.drawArc(QRect(c.x() - size, c.y() - size, 2 * size, 2 * size), 45 * 16, 90 * 16);
    }
}

} // namespace

// The picture starts at the widget's size, and clearBack makes back_ that size at once, so
// paintEvent always has an image to draw.
KeyAreaPicture::KeyAreaPicture(QWidget* parent) : QWidget(parent), pictureSize_(size()) {
    // paintEvent fills the whole widget itself, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    flash_.setInterval(kFlashInterval);
    connect(&flash_, &QTimer::timeout, this, &KeyAreaPicture::flashTick);
    clearBack();
}

void KeyAreaPicture::AddKey(std::int32_t keyValue, QPoint center, const QString& caption) {
    keys_.AddKey(keyValue, center, caption);
}

void KeyAreaPicture::ClearKeys() {
    flash_.stop();
    keys_.ClearKeys();
}

void KeyAreaPicture::SetPictureSize(QSize size) {
    pictureSize_ = size;
    resize(size);
    updateGeometry();
    clearBack();
}

QRect KeyAreaPicture::PictureRect() const {
    if (pictureSize_.isEmpty())
        return {};
    // Example: a 200 x 400 picture in a 300 x 300 widget is shown as 150 x 300, starting at x =
    // (300 - 150) / 2 = 75, y = 0.
    const QSize shown = pictureSize_.scaled(size(), Qt::KeepAspectRatio);
    return {QPoint((width() - shown.width()) / 2, 0), shown};
}

QPoint KeyAreaPicture::toPicture(QPointF point) const {
    const QRect shown = PictureRect();
    if (shown.isEmpty())
        return point.toPoint();
    // Continuing the example, the widget point (150, 150) maps to (75 * 200 / 150, 150 * 400 /
    // 300) = (100, 200). A point beside the picture maps outside it.
    return {int((point.x() - shown.x()) * pictureSize_.width() / shown.width()),
            int((point.y() - shown.y()) * pictureSize_.height() / shown.height())};
}

QPoint KeyAreaPicture::KeyGridPos(int index) const {
    return ::KeyGridPos(index, pictureSize_.width());
}

void KeyAreaPicture::FitHeightToKeys() {
    // Only the height follows the key count. The width stays, and back_ is made again at the new
    // size.
    SetPictureSize({pictureSize_.width(), HeightForKeys(keys_.KeyCount())});
}

void KeyAreaPicture::SetKeyChecked(int index, bool value) {
    if (keys_.SetKeyChecked(index, value))
        Redraw();
}

void KeyAreaPicture::SetActiveKey(int index) {
    if (keys_.SetActive(index))
        Redraw();
}

void KeyAreaPicture::SetEditMode(EditMode mode) {
    if (mode == editMode_)
        return;
    // The flash stops first, so no arcs remain once Redraw paints back_ afresh.
    flash_.stop();
    editMode_ = mode;
    Redraw();
}

void KeyAreaPicture::StartFlash() {
    if (!showRushing_ || !keys_.HasActiveKey())
        return;
    flashStep_ = 0;
    flash_.start();
}

void KeyAreaPicture::LoadBackground(std::span<const std::uint8_t> data, PictureKind kind) {
    background_ = DecodePictureBytes(data, kind);
    // A picture that cannot be decoded keeps the present size and clears back_ to initColor_.
    if (!background_.isNull())
        SetPictureSize(background_.size());
    else
        clearBack();
}

void KeyAreaPicture::LoadKeyImage(std::span<const std::uint8_t> data, PictureKind kind) {
    keyImage_ = DecodePictureBytes(data, kind);
}

void KeyAreaPicture::clearBack() {
    back_ = QImage(pictureSize_, QImage::Format_RGB32);
    back_.fill(initColor_);
}

void KeyAreaPicture::Redraw() {
    paintBack();
    update();
}

void KeyAreaPicture::paintBack() {
    // back_ is made anew when the picture size changed since it was last made.
    if (back_.size() != pictureSize_)
        clearBack();
    // ButtonFace shows wherever the background image does not cover the picture, or everywhere
    // when there is none. The image is drawn unscaled at the top left.
    back_.fill(classic::ButtonFace());
    QPainter painter(&back_);
    if (!background_.isNull())
        painter.drawImage(0, 0, background_);
    paintKeys(painter);
}

void KeyAreaPicture::paintKeys(QPainter& painter) {
    const QSize imageSize = keyImage_.size();
    const QFontMetrics metrics(font());
    painter.setFont(font());
    for (int i = 0; i < keys_.KeyCount(); ++i) {
        const KeyArea& key = keys_.Key(i);
        const QRect box = KeyBox(key.Center, imageSize);
        if (!keyImage_.isNull()) {
            // The key image is drawn shifted only while the active key is pressed, rushing is
            // shown and the key holds a code. mouseReleaseEvent redraws it in place.
            const bool held = i == keys_.Active() && pressed_ && showRushing_ && key.Code.HasCode();
            painter.drawImage(box.topLeft() + (held ? QPoint(kPressedOffset, kPressedOffset) : QPoint()),
                              keyImage_);
        } else {
            painter.setPen(White());
            painter.setBrush(Blue());
            painter.drawRect(Outline(box));
        }
        const QString text = key.Caption.isEmpty() ? QString::number(i + 1) : key.Caption;
        painter.setPen(key.Code.HasCode() ? White() : classic::Gray());
        // Horizontally centred by half the advance of the text, vertically by half the font
        // height. drawText takes the baseline, so the ascent is added.
        const QPoint topLeft(key.Center.x() - metrics.horizontalAdvance(text) / 2,
                             key.Center.y() - metrics.height() / 2);
        painter.drawText(topLeft + QPoint(0, metrics.ascent()), text);
    }
    // The outline is drawn after all the keys, so no neighbouring key image covers it.
    if (keys_.HasActiveKey()) {
        painter.setPen(QPen(classic::Red(), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(Outline(KeyBox(keys_.Key(keys_.Active()).Center, imageSize)));
    }
    // Ticks come last and lie over the captions and the outline.
    for (int i = 0; i < keys_.KeyCount(); ++i)
        if (keys_.Key(i).Checked)
            DrawTick(painter, keys_.Key(i).Center);
}

void KeyAreaPicture::flashTick() {
    // The guard keeps nested ticks from running. In MoveKeys mode ticks do nothing.
    if (inFlashTick_ || editMode_ != EditMode::SelectKeys)
        return;
    inFlashTick_ = true;
    const FlashTick tick = NextFlashTick(flashStep_, keys_.ActiveHasCode());
    if (tick.What == FlashTick::Action::Stop) {
        flash_.stop();
        flashStep_ = 0;
        Redraw();
    } else {
        // Each step repaints back_ from scratch, so the arcs of the previous step vanish before
        // the new ones are drawn.
        paintBack();
        QPainter painter(&back_);
        DrawArcs(painter, keys_.Key(keys_.Active()).Center, tick.Radius);
        painter.end();
        update();
        ++flashStep_;
    }
    inFlashTick_ = false;
}

void KeyAreaPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect shown = PictureRect();
    // Beside the picture, the colour of the window it stands in.
    painter.fillRect(rect(), palette().window());
    // At the picture's own size, back_ is copied pixel for pixel. Any other size is scaled with
    // smoothing.
    if (shown.size() == back_.size()) {
        painter.drawImage(shown.topLeft(), back_);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(shown, back_);
}

// The picture keeps its own size: the widget shows it anew at the new scale.
void KeyAreaPicture::resizeEvent(QResizeEvent*) {
    update();
}

void KeyAreaPicture::selectPress(QPoint point) {
    const int hit = keys_.KeyAt(point, keyImage_.size());
    // A press beside every key changes nothing: the active key stays and no signal goes out.
    if (hit < 0)
        return;
    keys_.SetActive(hit);
    emit keyPressed(hit);
    // Set before Redraw, so the active key's image is painted shifted at once.
    pressed_ = true;
    Redraw();
    if (keys_.ActiveHasCode())
        StartFlash();
}

void KeyAreaPicture::movePress(QPoint point) {
    const int hit = keys_.KeyAt(point, keyImage_.size());
    // A miss also goes to SetActive. The press point and the key's centre are saved, and
    // mouseMoveEvent moves the key relative to them.
    keys_.SetActive(hit);
    pressPoint_ = point;
    if (hit >= 0)
        spotAtPress_ = keys_.Key(hit).Center;
    Redraw();
}

void KeyAreaPicture::mousePressEvent(QMouseEvent* event) {
    const QPoint point = toPicture(event->position());
    if (editMode_ == EditMode::SelectKeys)
        selectPress(point);
    else if (event->button() == Qt::LeftButton)
        movePress(point);
    QWidget::mousePressEvent(event);
}

void KeyAreaPicture::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    if (editMode_ != EditMode::MoveKeys || !(event->buttons() & Qt::LeftButton))
        return;
    if (!keys_.HasActiveKey()) {
        unsetCursor();
        return;
    }
    setCursor(Qt::DragMoveCursor);
    // Holding Ctrl turns off snapping.
    const bool snap = !(event->modifiers() & Qt::ControlModifier);
    const QPoint center =
        DraggedSpot(spotAtPress_, pressPoint_, toPicture(event->position()), pictureSize_, snap);
    keys_.MoveKey(keys_.Active(), center);
    Redraw();
    emit keyMoved(keys_.Active(), center);
}

void KeyAreaPicture::mouseReleaseEvent(QMouseEvent* event) {
    if (editMode_ == EditMode::MoveKeys)
        unsetCursor();
    const bool wasPressed = pressed_;
    pressed_ = false;
    // Repainting removes the pressed shift from the key image.
    if (wasPressed && editMode_ == EditMode::SelectKeys)
        Redraw();
    // clicked goes out only for a left button released over the widget.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

// The second press of a double click picks a key like any press.
void KeyAreaPicture::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
    // doubleClicked follows the press handling, so its receivers see the key already picked.
    emit doubleClicked();
}
