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
    return QRect(box.left(), box.top(), box.width() - 2, box.height() - 2);
}

void DrawTick(QPainter& painter, QPoint c) {
    QPen pen(classic::Green(), 3);
    painter.setPen(pen);
    painter.drawPolyline(QPolygon({c + QPoint(-10, 0), c + QPoint(0, 10), c + QPoint(20, -10)}));
}

// Three arcs around the key, each the upper quarter of its circle.
void DrawArcs(QPainter& painter, QPoint c, int radius) {
    painter.setPen(QPen(classic::Red(), 1));
    painter.setBrush(Qt::NoBrush);
    for (int r : {radius, radius + 4, radius - 4}) {
        const int size = std::abs(r); // a negative radius draws as its size
        if (size > 0)
            painter.drawArc(QRect(c.x() - size, c.y() - size, 2 * size, 2 * size), 45 * 16, 90 * 16);
    }
}

} // namespace

KeyAreaPicture::KeyAreaPicture(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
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

QPoint KeyAreaPicture::KeyGridPos(int index) const {
    return ::KeyGridPos(index, width());
}

void KeyAreaPicture::FitHeightToKeys() {
    resize(width(), HeightForKeys(keys_.KeyCount()));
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
    if (!background_.isNull())
        resize(background_.size());
    clearBack();
}

void KeyAreaPicture::LoadKeyImage(std::span<const std::uint8_t> data, PictureKind kind) {
    keyImage_ = DecodePictureBytes(data, kind);
}

void KeyAreaPicture::clearBack() {
    back_ = QImage(size(), QImage::Format_RGB32);
    back_.fill(initColor_);
}

void KeyAreaPicture::Redraw() {
    paintBack();
    update();
}

void KeyAreaPicture::paintBack() {
    if (back_.size() != size())
        clearBack();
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
        const QPoint topLeft(key.Center.x() - metrics.horizontalAdvance(text) / 2,
                             key.Center.y() - metrics.height() / 2);
        painter.drawText(topLeft + QPoint(0, metrics.ascent()), text);
    }
    if (keys_.HasActiveKey()) {
        painter.setPen(QPen(classic::Red(), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(Outline(KeyBox(keys_.Key(keys_.Active()).Center, imageSize)));
    }
    for (int i = 0; i < keys_.KeyCount(); ++i)
        if (keys_.Key(i).Checked)
            DrawTick(painter, keys_.Key(i).Center);
}

void KeyAreaPicture::flashTick() {
    if (inFlashTick_ || editMode_ != EditMode::SelectKeys)
        return;
    inFlashTick_ = true;
    const FlashTick tick = NextFlashTick(flashStep_, keys_.ActiveHasCode());
    if (tick.What == FlashTick::Action::Stop) {
        flash_.stop();
        flashStep_ = 0;
        Redraw();
    } else {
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
    painter.drawImage(0, 0, back_);
}

// The off-screen image takes the new size and keeps what it holds; the rest
// shows the clearing colour until the next redraw.
void KeyAreaPicture::resizeEvent(QResizeEvent*) {
    if (back_.size() == size())
        return;
    QImage resized(size(), QImage::Format_RGB32);
    resized.fill(initColor_);
    QPainter painter(&resized);
    painter.drawImage(0, 0, back_);
    painter.end();
    back_ = std::move(resized);
}

void KeyAreaPicture::selectPress(QPoint point) {
    const int hit = keys_.KeyAt(point, keyImage_.size());
    if (hit < 0)
        return;
    keys_.SetActive(hit);
    emit keyPressed(hit);
    pressed_ = true;
    Redraw();
    if (keys_.ActiveHasCode())
        StartFlash();
}

void KeyAreaPicture::movePress(QPoint point) {
    const int hit = keys_.KeyAt(point, keyImage_.size());
    keys_.SetActive(hit);
    pressPoint_ = point;
    if (hit >= 0)
        spotAtPress_ = keys_.Key(hit).Center;
    Redraw();
}

void KeyAreaPicture::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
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
    const bool snap = !(event->modifiers() & Qt::ControlModifier);
    const QPoint center = DraggedSpot(spotAtPress_, pressPoint_, event->position().toPoint(), size(), snap);
    keys_.MoveKey(keys_.Active(), center);
    Redraw();
    emit keyMoved(keys_.Active(), center);
}

void KeyAreaPicture::mouseReleaseEvent(QMouseEvent* event) {
    if (editMode_ == EditMode::MoveKeys)
        unsetCursor();
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (wasPressed && editMode_ == EditMode::SelectKeys)
        Redraw();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

// The second press of a double click picks a key like any press.
void KeyAreaPicture::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
    emit doubleClicked();
}
