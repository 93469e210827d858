#pragma once

#include "widgets/ColorSchemes.h"
#include "widgets/WaveModel.h"

#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

// What a waveform view draws, as a list of shapes in painting order, worked out
// from a WaveModel without a window. The widget paints the list; the layout
// takes text widths from WaveTextMetrics so that it needs no fonts.

// The fonts of the view: the ruler's, the view's own (9 points) and the small
// one of digit labels (8 points).
enum class WaveFont { Ruler, View, Small };

class WaveTextMetrics {
public:
    virtual ~WaveTextMetrics() = default;
    virtual int TextWidth(const QString& text, WaveFont font) const = 0;
};

// A straight line with both ends drawn.
struct WaveLine {
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    ColorRole Color = ColorRole::Wave;
    bool Dotted = false;
    bool operator==(const WaveLine&) const = default;
};

// A rectangle from (Left, Top) to (Right, Bottom), both ends included: filled,
// or its outline solid or dotted.
struct WaveBox {
    enum class Style { Filled, Outline, Dotted };
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    ColorRole Color = ColorRole::Background;
    Style Kind = Style::Filled;
    bool operator==(const WaveBox&) const = default;
};

// A text with its top-left corner at (X, Y); Opaque texts have the background
// colour behind them.
struct WaveText {
    int X = 0, Y = 0;
    QString Text;
    ColorRole Color = ColorRole::RulerText;
    WaveFont Font = WaveFont::View;
    bool Opaque = false;
    bool operator==(const WaveText&) const = default;
};

// The 16 x 16 lock icon at the top-left corner.
struct WaveLockIcon {
    bool Locked = false;
    bool operator==(const WaveLockIcon&) const = default;
};

using WaveShape = std::variant<WaveLine, WaveBox, WaveText, WaveLockIcon>;

struct WavePicture {
    int Width = 0;
    int Height = 0;
    std::vector<WaveShape> Shapes;

    // The texts drawn, in order.
    std::vector<QString> Texts() const;
    // The first text shape with that text; nullptr when none.
    const WaveText* FindText(const QString& text) const;
};

// The pieces of a redraw; each appends its shapes.
void DrawRuler(const WaveModel& model, const WaveTextMetrics& metrics, WavePicture& picture);
void DrawLabels(const WaveModel& model, const WaveTextMetrics& metrics, WavePicture& picture);
void DrawLevels(const WaveModel& model, const WaveTextMetrics& metrics, WavePicture& picture);
void DrawScope(const WaveModel& model, WavePicture& picture);
void DrawCursors(const WaveModel& model, const WaveTextMetrics& metrics, WavePicture& picture);
void DrawHeader(const WaveModel& model, const WaveTextMetrics& metrics, WavePicture& picture);

// The whole view: ruler, labels, levels, scope, cursors (with ShowLineAB) and
// header; takes the header data from the tree first. Empty for a zero size.
WavePicture DrawWave(WaveModel& model, int width, int height, const WaveTextMetrics& metrics);

// Texts of the view.
QString RulerText(int zoom, int division);
// A duration or a time in tenths of a microsecond as microseconds: whole ("0")
// or with one decimal ("0.0").
QString MicrosecondsText(std::int64_t tenths, bool whole);
QString CarrierText(int hz);
// The hexadecimal values of the first frame's code fields, each followed by a blank.
QString CodeValueText(const WaveModel& model);
