#pragma once

#include "widgets/KeyAreas.h"
#include "widgets/PictureFile.h"

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <span>

// The search picture: a remote picture with the keys being searched for as
// spots on it. A key that holds a code has a white caption, one without a grey
// caption; the active key is framed in red, confirmed keys carry a green tick,
// and while a code is sent the active key flashes with growing arcs. In select
// mode a press picks a key; in move mode the user drags the spots, which snap to
// a four-column grid unless Ctrl is held. The picture has a size of its own,
// in which the keys lie; it is painted into an off-screen image of that size,
// which the widget shows whole, scaled to its width or height, whichever is
// reached first, and never smaller than the picture unless the widget is.
class KeyAreaPicture : public QWidget {
    Q_OBJECT

public:
    enum class EditMode { SelectKeys = 0, MoveKeys = 1 };

    explicit KeyAreaPicture(QWidget* parent = nullptr);

    // The keys and the confirmed list. Changes made here show at the next Redraw.
    KeyAreaModel& Keys() { return keys_; }
    const KeyAreaModel& Keys() const { return keys_; }

    void AddKey(std::int32_t keyValue, QPoint center, const QString& caption);
    // Stops the flash and removes every key; the confirmed list stays.
    void ClearKeys();
    // The picture's own size, which the keys' spots refer to. Setting it
    // clears the off-screen image and gives the widget that size.
    QSize PictureSize() const { return pictureSize_; }
    void SetPictureSize(QSize size);
    // Where the widget shows the picture, in its own coordinates.
    QRect PictureRect() const;
    // The default spot of key `index` at the picture's width.
    QPoint KeyGridPos(int index) const;
    // Makes the picture just high enough for the keys at their default spots.
    void FitHeightToKeys();

    // Redraws when the tick changed; an index out of range is ignored.
    void SetKeyChecked(int index, bool value);
    // Redraws when the active key changes; past the last key no key is active.
    void SetActiveKey(int index);

    EditMode editMode() const { return editMode_; }
    // A change stops the flash and redraws.
    void SetEditMode(EditMode mode);

    // Starts the flash of the active key when flashing is allowed.
    void StartFlash();
    bool IsFlashing() const { return flash_.isActive(); }
    // 200 ms unless changed.
    void SetFlashInterval(int milliseconds) { flash_.setInterval(milliseconds); }

    // Allows the flash and the pressed look of the active key; on at the start.
    bool ShowRushing() const { return showRushing_; }
    void SetShowRushing(bool value) { showRushing_ = value; }
    bool IsPressed() const { return pressed_; }

    // The colour the off-screen image is cleared with; black at the start.
    QColor InitColor() const { return initColor_; }
    void SetInitColor(const QColor& color) { initColor_ = color; }

    // The remote picture from JPEG or PNG bytes; the picture takes its size.
    // Bytes that cannot be read leave no picture and the size as it is. Either
    // way the off-screen image is cleared.
    void LoadBackground(std::span<const std::uint8_t> data, PictureKind kind);
    // The picture drawn for every key; without one keys are plain blue boxes.
    void LoadKeyImage(std::span<const std::uint8_t> data, PictureKind kind);
    const QImage& Background() const { return background_; }
    const QImage& KeyImage() const { return keyImage_; }

    // Paints the off-screen image and shows it.
    void Redraw();
    const QImage& Buffer() const { return back_; }

    QSize sizeHint() const override { return pictureSize_; }
    QSize minimumSizeHint() const override { return pictureSize_; }

signals:
    // A press in select mode picked key `index` (it is now the active key).
    void keyPressed(int index);
    // A dragged key spot moved to `center`.
    void keyMoved(int index, QPoint center);
    // The left button went up over the widget.
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void clearBack();
    void paintBack();
    void paintKeys(QPainter& painter);
    void flashTick();
    void selectPress(QPoint point);
    void movePress(QPoint point);
    // A point of the widget in the picture's coordinates.
    QPoint toPicture(QPointF point) const;

    KeyAreaModel keys_;
    EditMode editMode_ = EditMode::SelectKeys;
    QTimer flash_{this};
    int flashStep_ = 0;
    bool inFlashTick_ = false;
    QImage keyImage_;
    QImage background_;
    QSize pictureSize_;
    QImage back_;
    QColor initColor_{Qt::black};
    bool pressed_ = false;
    bool showRushing_ = true;
    QPoint pressPoint_;
    QPoint spotAtPress_;
};
