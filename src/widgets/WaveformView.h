#pragma once

#include "widgets/ColorSchemes.h"
#include "widgets/WaveInteraction.h"
#include "widgets/WaveModel.h"
#include "widgets/WavePicture.h"
#include "widgets/WaveScrollBar.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

// The dialogs and the beep of a waveform view; tests replace them.
struct WaveViewPrompts {
    // An input box: caption, prompt and the text shown; none when cancelled.
    std::function<std::optional<QString>(const QString& caption, const QString& prompt, const QString& text)>
        AskText;
    std::function<void(const QString& message)> ShowError;
    std::function<void()> Beep;
};

// The waveform view: draws a WaveModel into an off-screen image of its own size
// in the colours of the current scheme and shows that image. Every redraw
// paints the whole view; a view that shows a format regenerates its levels
// when it is resized.
//
// The user scrolls by dragging the picture or with the keys, zooms with the
// wheel or the Up and Down keys around the mouse, drags the cursors A and B
// (snapping to level edges unless Ctrl is held), toggles the lock with the icon,
// edits a code field or picks a timing alternative by double-clicking its label
// and, with DragMoveData, drags the data into another view. Scrolling and
// zooming go through the linked scroll bar.
class WaveformView : public QWidget {
    Q_OBJECT
    // The title in the header, which the form translation sets.
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)

public:
    explicit WaveformView(QWidget* parent = nullptr);

    WaveModel& Model() { return model_; }
    const WaveModel& Model() const { return model_; }
    const ColorScheme& Scheme() const { return scheme_; }
    // The off-screen image the view shows.
    const QImage& Buffer() const { return buffer_; }

    QString Title() const { return model_.Title; }
    void SetTitle(const QString& title);

    // Regenerates the levels from the format shown, then redraws.
    void Rebuild();
    // Redraws without regenerating; nothing while the view has no size.
    void Redraw();
    // Zoom index 0..35; other values and the current one are ignored.
    void SetZoom(int index);
    // Changes the zoom keeping the time under pixel x in place; no redraw.
    void ZoomAt(int index, int x);
    void SetPosition(int position);
    void SetShowLineAB(bool show);
    std::int64_t XToTime(int x) const { return model_.Viewport.XToTime(x); }
    std::int64_t SnapToEdge(std::int64_t time) const { return model_.SnapToEdge(time); }
    void CopyFrom(const WaveformView& source) { model_.CopyFrom(source.model_); }
    // Takes the current scheme from the colour file again and redraws.
    void ReloadColorScheme();

    // The view's fonts.
    static QFont FontOf(WaveFont font);

    // Links the view to a scroll bar (not owned; null for none).
    void SetScrollBar(WaveScrollBar* scrollBar);
    WaveScrollBar* ScrollBar() const { return scrollBar_; }
    // Allows dragging the data into another view and taking it from one.
    void SetDragMoveData(bool allow);
    bool DragMoveData() const { return dragMoveData_; }
    // Views with the same tag do not take each other's data.
    void SetTag(int tag) { tag_ = tag; }
    int Tag() const { return tag_; }
    void SetPrompts(WaveViewPrompts prompts) { prompts_ = std::move(prompts); }
    const WaveGesture& Gesture() const { return gesture_; }

    // Whether a drop of the source's data would be taken.
    bool AcceptsDropFrom(const WaveformView& source) const;
    // Takes the source's data when it would be accepted; the source loses it
    // unless it is locked or shows a format. False when refused.
    bool DropFrom(WaveformView& source);

signals:
    // The user changed the value of a code field.
    void ParamsChanged();
    void DoubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Zooms the view around the last mouse x and the linked views with it.
    void ZoomTo(int index);
    // One zoom step (delta -1 in, +1 out); false at either end of the zoom table.
    bool StepZoomBy(int delta);
    void ApplyDragStep(const WaveDragStep& step);
    void StartDataDrag();
    void EditPart(int x, int y);
    void Beep() const;
    void ReportEditError() const;

    WaveModel model_;
    ColorScheme scheme_;
    QImage buffer_;
    QPointer<WaveScrollBar> scrollBar_;
    WaveGesture gesture_;
    WaveViewPrompts prompts_;
    bool dragMoveData_ = false;
    int tag_ = 0;
};

// Paints the shapes of a picture in the colours of the scheme.
void PaintWavePicture(QPainter& painter, const WavePicture& picture, const ColorScheme& scheme);
// A scheme colour (0x00BBGGRR) as a QColor.
QColor SchemeColor(const ColorScheme& scheme, ColorRole role);
