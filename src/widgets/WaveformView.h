#pragma once

#include "widgets/ColorSchemes.h"
#include "widgets/WaveModel.h"
#include "widgets/WavePicture.h"

#include <QFont>
#include <QImage>
#include <QWidget>

class QPainter;

// The waveform view: draws a WaveModel into an off-screen image of its own size
// in the colours of the current scheme and shows that image. Every redraw
// paints the whole view; a view that shows a format regenerates its levels
// when it is resized.
class WaveformView : public QWidget {
    Q_OBJECT

public:
    explicit WaveformView(QWidget* parent = nullptr);

    WaveModel& Model() { return model_; }
    const WaveModel& Model() const { return model_; }
    const ColorScheme& Scheme() const { return scheme_; }
    // The off-screen image the view shows.
    const QImage& Buffer() const { return buffer_; }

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    WaveModel model_;
    ColorScheme scheme_;
    QImage buffer_;
};

// Paints the shapes of a picture in the colours of the scheme.
void PaintWavePicture(QPainter& painter, const WavePicture& picture, const ColorScheme& scheme);
// A scheme colour (0x00BBGGRR) as a QColor.
QColor SchemeColor(const ColorScheme& scheme, ColorRole role);
