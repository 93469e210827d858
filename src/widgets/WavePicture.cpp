/*
 * Builds a WavePicture by appending shapes in painting order: background and ruler first, then
 * label boxes, the waveform, the optional scope box and cursors, and the header last so it lies
 * over the rest. X positions come from the model's Viewport (TimeToX, Position, Scale) and text
 * widths from the WaveTextMetrics passed in, so text is centred without any font. Times are tenths
 * of a microsecond throughout; the text helpers turn them into microseconds, milliseconds or
 * kilohertz. DrawWave refreshes the header from the tree before drawing, so the header follows the
 * tree on each redraw.
 */
#include "widgets/WavePicture.h"

#include "ircode/Digits.h"
#include "platform/Numeric.h"
#include "platform/TextCodec.h"

#include <cstdlib>

namespace {

// Rows of the view, from the top and from the bottom (the latter subtracted
// from the height).
constexpr int HighLevelY = WaveHighLevelY;
// The low row is drawn at height - LowLevelMargin, the high row at HighLevelY from the top.
constexpr int LowLevelMargin = WaveLowLevelMargin;
// Ruler division lines and cursor lines run from RulerTop down to height - RulerBaseMargin; ruler
// texts sit at height - RulerTextMargin.
constexpr int RulerTop = 16;
constexpr int RulerBaseMargin = 20;
constexpr int RulerTextMargin = 15;
// Level-1 field boxes span FieldLabelTop to FieldLabelBottom; level-2 digit boxes take the band
// below it, down to DigitLabelBottom.
constexpr int FieldLabelTop = 14;
constexpr int FieldLabelBottom = 26;
constexpr int DigitLabelBottom = 36;
constexpr int HeaderY = 2;
// A ruler text wider than this is drawn on odd divisions only.
constexpr int WidestRulerText = 42;
// Levels ending further left than this are not drawn.
constexpr int LeftCutOff = -100;

void Add(WavePicture& picture, WaveShape shape) {
    picture.Shapes.push_back(std::move(shape));
}

void Line(WavePicture& picture, int x1, int y1, int x2, int y2, ColorRole color, bool dotted = false) {
    Add(picture, WaveLine{x1, y1, x2, y2, color, dotted});
}

void Text(WavePicture& picture, int x, int y, const QString& text, ColorRole color,
          WaveFont font = WaveFont::View, bool opaque = false) {
    Add(picture, WaveText{x, y, text, color, font, opaque});
}

// The duration text of level i between its start and end x.
void DrawDuration(const WaveModel& model, const WaveTextMetrics& metrics, WavePicture& picture, int i,
                  int startX, int endX, int textY) {
    // A tree view shows whole microseconds, recorded data one decimal.
    const QString text = MicrosecondsText(model.Levels()[static_cast<std::size_t>(i)], model.IsFromTreeView);
    const bool hovered = i == model.HoveredLevel;
    // Example: a level 60 pixels wide with a 40-pixel text leaves spare 20, so the text starts at
    // startX + 10.
    const int spare = (endX - startX) - metrics.TextWidth(text, WaveFont::View);
    if (spare >= 5)
        Text(picture, startX + spare / 2, textY, text,
             hovered ? ColorRole::HoveredDurationText : ColorRole::DurationText);
    else if (hovered)
        Text(picture, startX + spare / 2 + 2, textY, text, ColorRole::HoveredDurationText);
}

QString LabelValueText(const WaveLabel& label) {
    // The number of hex digits follows label.Bits through IntToHexForBits.
    return QString::fromLatin1(IntToHexForBits(label.Bits, false, label.Value));
}

} // namespace

// Texts come out in painting order, so the list follows the drawing sequence.
std::vector<QString> WavePicture::Texts() const {
    std::vector<QString> texts;
    for (const WaveShape& shape : Shapes)
        if (const auto* text = std::get_if<WaveText>(&shape))
            texts.push_back(text->Text);
    return texts;
}

const WaveText* WavePicture::FindText(const QString& text) const {
    for (const WaveShape& shape : Shapes)
        if (const auto* item = std::get_if<WaveText>(&shape); item != nullptr && item->Text == text)
            return item;
    return nullptr;
}

QString RulerText(int zoom, int division) {
    // The table entry times the division, in tenths, gives microseconds: an entry of 5000 at
    // division 3 gives 1500 µs, shown as 1.5ms because 'g' drops trailing zeros.
    const std::int64_t microseconds =
        static_cast<std::int64_t>(WaveZoomTable[static_cast<std::size_t>(zoom)]) * division / 10;
    if (microseconds == 0)
        return QStringLiteral("0");
    if (microseconds < 1000)
        return QString::number(microseconds) + QStringLiteral("us");
    return QString::number(static_cast<double>(microseconds) / 1000.0, 'g', 15) + QStringLiteral("ms");
}

QString MicrosecondsText(std::int64_t tenths, bool whole) {
    if (whole)
        return QString::number(platform::RoundHalfEvenToInt64(static_cast<double>(tenths) / 10.0));
    // Digits come from the magnitude so the remainder is never negative; -25 gives "-2.5" and -5
    // gives "-0.5", keeping the sign when the whole part is 0.
    const std::int64_t magnitude = std::llabs(tenths);
    return QString(tenths < 0 ? "-" : "") + QString::number(magnitude / 10) + QLatin1Char('.') +
           QString::number(magnitude % 10);
}

QString CarrierText(int hz) {
    // Example: 38000 Hz gives "38.0KHz".
    return QString::number(static_cast<double>(hz) / 1000.0, 'f', 1) + QStringLiteral("KHz");
}

QString CodeValueText(const WaveModel& model) {
    QString text;
    int lastOrdinal = -1;
    for (const WaveLabel& label : model.Labels()) {
        // Labels are taken to be in level order, so the first one starting past the last level
        // ends the scan.
        if (label.Start >= static_cast<std::int32_t>(model.Levels().size()))
            break;
        if (label.Level != 1 || label.Bits == 0)
            continue;
        // Example: ordinals 1, 2, 3, 1 stop at the second 1, so only the first frame's fields are
        // listed.
        if (label.Ordinal <= lastOrdinal)
            break; // the fields of the next frame
        lastOrdinal = label.Ordinal;
        text += LabelValueText(label) + QLatin1Char(' ');
    }
    return text;
}

void DrawRuler(const WaveModel& model, const WaveTextMetrics& metrics, WavePicture& picture) {
    const int width = picture.Width;
    const int height = picture.Height;
    // Filling the whole view here is what every later shape is drawn over, so DrawRuler must run
    // first.
    Add(picture, WaveBox{0, 0, width - 1, height - 1, ColorRole::Background, WaveBox::Style::Filled});
    const std::int64_t position = model.Viewport.Position;
    // Divisions wholly left of the view are skipped without being visited.
    std::int64_t n = position > 54 ? (position - 54) / WaveDivisionPixels : 0;
    // The loop also skips divisions that end left of x 0 and stops once x is a full division past
    // the right edge.
    for (;; ++n) {
        const std::int64_t x64 = WaveOriginX - position + WaveDivisionPixels * n;
        if (x64 >= width + WaveDivisionPixels)
            break;
        if (x64 + WaveDivisionPixels < 0)
            continue;
        const int x = static_cast<int>(x64);
        Line(picture, x, RulerTop, x, height - RulerBaseMargin, ColorRole::RulerLines, true);
        const QString text = RulerText(model.Viewport.Zoom, static_cast<int>(n));
        const int textWidth = metrics.TextWidth(text, WaveFont::Ruler);
        // Texts wider than WidestRulerText appear on odd divisions only, so wide neighbours do not
        // overlap.
        if (textWidth <= WidestRulerText || n % 2 == 1)
            Text(picture, x - textWidth / 2, height - RulerTextMargin, text, ColorRole::RulerText,
                 WaveFont::Ruler);
        // Nine minor ticks 5 pixels apart follow each division; the middle one (k = 5) reaches 3
        // pixels higher.
        for (int k = 1; k <= 9; ++k)
            Line(picture, x + 5 * k, height - (k == 5 ? 28 : 25), x + 5 * k, height - RulerBaseMargin,
                 ColorRole::RulerLines);
    }
    Line(picture, 0, height - RulerBaseMargin, width - 1, height - RulerBaseMargin, ColorRole::RulerLines);
}

void DrawLabels(const WaveModel& model, const WaveTextMetrics& metrics, WavePicture& picture) {
    const auto levelCount = static_cast<std::int64_t>(model.Levels().size());
    std::vector<int> xs;
    xs.reserve(model.Levels().size() + 1);
    // xs holds the x of each level boundary; a label's right edge is the boundary after its End.
    for (const std::int64_t boundary : LevelBoundaries(model.Levels()))
        xs.push_back(model.Viewport.TimeToX(boundary));
    for (const WaveLabel& label : model.Labels()) {
        // The first label with indices out of range stops the loop, so no later label is drawn;
        // End = -1 is allowed and gives xs[0] as the right edge.
        if (label.Start >= levelCount || label.End >= levelCount || label.Start < 0 || label.End < -1)
            break;
        const int x1 = xs[static_cast<std::size_t>(label.Start)];
        const int x2 = xs[static_cast<std::size_t>(label.End + 1)];
        if (x1 > picture.Width || x2 < 0)
            continue;
        QString text;
        WaveFont font = WaveFont::View;
        int textY = FieldLabelTop + 1;
        // Frame labels (level 0) get an outline only and never a text.
        if (label.Level == 0) {
            Add(picture, WaveBox{x1, FieldLabelTop, x2, FieldLabelBottom, ColorRole::FrameLabelBox,
                                 WaveBox::Style::Outline});
            continue;
        } else if (label.Level == 1) {
            Add(picture, WaveBox{x1, FieldLabelTop, x2, FieldLabelBottom, ColorRole::FieldLabelBox,
                                 WaveBox::Style::Outline});
            text = platform::FromCp936(label.Name) + QLatin1Char(':');
            if (label.Bits > 0)
                text += LabelValueText(label);
        } else if (label.Level == 2) {
            Add(picture, WaveBox{x1, FieldLabelBottom, x2, DigitLabelBottom, ColorRole::DigitLabelBox,
                                 WaveBox::Style::Outline});
            text = platform::FromCp936(label.Name);
            font = WaveFont::Small;
            textY = FieldLabelBottom;
        } else {
            continue;
        }
        const int textWidth = metrics.TextWidth(text, font);
        // Text is drawn only when strictly narrower than its box, centred in it.
        if (textWidth < x2 - x1)
            Text(picture, x1 + (x2 - x1 - textWidth) / 2, textY, text, ColorRole::LabelText, font);
    }
}

void DrawLevels(const WaveModel& model, const WaveTextMetrics& metrics, WavePicture& picture) {
    const std::span<const std::int32_t> levels = model.Levels();
    if (levels.empty())
        return;
    const int yHigh = HighLevelY;
    const int yLow = picture.Height - LowLevelMargin;
    // Duration texts sit 8 pixels above the midpoint between the high and low rows.
    const int textY = HighLevelY + (yLow - HighLevelY) / 2 - 8;
    const int position = model.Viewport.Position;
    // Starting from the first level's own state means the first level draws no edge of its own; an
    // edge at the origin is drawn only when scrolled fully left.
    bool previousHigh = levels[0] > 0;
    if (position == 0)
        Line(picture, WaveOriginX, yHigh, WaveOriginX, yLow, ColorRole::Wave);
    int startX = WaveOriginX - position;
    std::int64_t time = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (startX > picture.Width)
            break;
        // Time is summed before the cut-off test, so levels after a skipped one still get their
        // true end x.
        time += std::llabs(levels[i]);
        const int endX = model.Viewport.TimeToX(time);
        if (endX < LeftCutOff)
            continue;
        const bool mark = levels[i] > 0;
        const bool hovered = static_cast<int>(i) == model.HoveredLevel;
        // A vertical edge is drawn only where a mark meets a space.
        if (mark != previousHigh)
            Line(picture, startX, yHigh, startX, yLow, ColorRole::Wave);
        DrawDuration(model, metrics, picture, static_cast<int>(i), startX, endX, textY);
        const int y = mark ? yHigh : yLow;
        Line(picture, startX, y, endX, y, hovered ? ColorRole::HoveredLevel : ColorRole::Wave);
        startX = endX;
        previousHigh = mark;
        // A final mark is closed with a falling edge at its end.
        if (i + 1 == levels.size() && mark)
            Line(picture, endX, yHigh, endX, yLow, ColorRole::Wave);
    }
}

void DrawScope(const WaveModel& model, WavePicture& picture) {
    const double scale = model.Viewport.Scale();
    // Scope times are scaled to pixels and shifted by the scroll position; equal ends draw no box.
    const auto x1 =
        static_cast<int>(platform::RoundHalfEvenToInt64(model.ScopeStart * scale)) - model.Viewport.Position;
    const auto x2 =
        static_cast<int>(platform::RoundHalfEvenToInt64(model.ScopeEnd * scale)) - model.Viewport.Position;
    if (x1 != x2)
        Add(picture,
            WaveBox{x1, 2, x2, picture.Height - 2, ColorRole::ScopeRectangle, WaveBox::Style::Dotted});
}

void DrawCursors(const WaveModel& model, const WaveTextMetrics& metrics, WavePicture& picture) {
    const int height = picture.Height;
    const int xA = model.Viewport.TimeToX(model.CursorA);
    const int xB = model.Viewport.TimeToX(model.CursorB);
    // Each cursor gets a vertical line and its letter at the top.
    for (const auto& [x, letter] : {std::pair{xA, "A"}, std::pair{xB, "B"}}) {
        Line(picture, x, RulerTop, x, height - RulerBaseMargin, ColorRole::CursorLines);
        Text(picture, x - 3, 4, QString::fromLatin1(letter), ColorRole::CursorText);
    }
    // The connecting line sits 40 pixels above the bottom; both texts are centred on its midpoint
    // and drawn opaque so the line does not run through them.
    Line(picture, xA, height - 40, xB, height - 40, ColorRole::CursorLines);
    const int minX = model.CursorA < model.CursorB ? xA : xB;
    const int half = std::abs(xA - xB) / 2;
    // The difference is the absolute distance, whichever cursor is left.
    const QString difference = MicrosecondsText(std::llabs(model.CursorA - model.CursorB), false);
    const QString count = QStringLiteral("电平数:") + QString::number(model.LevelsBetweenCursors());
    Text(picture, minX + half - metrics.TextWidth(difference, WaveFont::View) / 2, height - 54, difference,
         ColorRole::CursorText, WaveFont::View, true);
    Text(picture, minX + half - metrics.TextWidth(count, WaveFont::View) / 2, height - 36, count,
         ColorRole::CursorText, WaveFont::View, true);
}

void DrawHeader(const WaveModel& model, const WaveTextMetrics& metrics, WavePicture& picture) {
    int titleX = 2;
    if (model.ShowMoveOnStatus) {
        Add(picture, WaveLockIcon{!model.Unlocked});
        // With the lock icon shown, the title moves right to clear the 16-pixel icon.
        titleX = 20;
    }
    if (!model.Title.trimmed().isEmpty())
        Text(picture, titleX, HeaderY, model.Title, ColorRole::Captions);
    const QString ab = QStringLiteral("AB:");
    Text(picture, 96, HeaderY, QStringLiteral("格式:"), ColorRole::Captions);
    Text(picture, 296, HeaderY, QStringLiteral("码值:"), ColorRole::Captions);
    Text(picture, 586, HeaderY, QStringLiteral("载波:"), ColorRole::Captions);
    Text(picture, 676, HeaderY, QStringLiteral("电平数:"), ColorRole::Captions);
    Text(picture, 766, HeaderY, ab, ColorRole::Captions);
    // The sequence number is shown only without a tree, zero-padded to three digits: 7 gives
    // "007".
    if (model.TreeViewData == nullptr) {
        Text(picture, 36, HeaderY, QStringLiteral("序号:"), ColorRole::Captions);
        Text(picture, 68, HeaderY, QStringLiteral("%1").arg(model.SequenceNumber, 3, 10, QLatin1Char('0')),
             ColorRole::Captions);
    }
    const QString protocol = platform::FromCp936(model.ProtocolIdText) + QLatin1Char(' ') +
                             platform::FromCp936(model.ProtocolName);
    // Nothing is drawn when both id and name are blank, leaving just the separating blank.
    if (!protocol.trimmed().isEmpty())
        Text(picture, 128, HeaderY, protocol, ColorRole::ProtocolText);
    const QString code = CodeValueText(model);
    if (!code.trimmed().isEmpty())
        Text(picture, 328, HeaderY, code, ColorRole::CodeValueText);
    if (model.Carrier != -1)
        Text(picture, 618, HeaderY, CarrierText(model.Carrier), ColorRole::CarrierText);
    // The level count is always shown, 0 for an empty view.
    Text(picture, 718, HeaderY, QString::number(model.Levels().size()), ColorRole::CarrierText);
    if (model.ShowLineAB)
        Text(picture, 768 + metrics.TextWidth(ab, WaveFont::View), HeaderY,
             MicrosecondsText(std::llabs(model.CursorA - model.CursorB), false) + QStringLiteral("us"),
             ColorRole::CursorText);
}

WavePicture DrawWave(WaveModel& model, int width, int height, const WaveTextMetrics& metrics) {
    WavePicture picture;
    // A zero-size view gets an empty picture with Width and Height 0 and the header is not
    // refreshed.
    if (width == 0 || height == 0)
        return picture;
    picture.Width = width;
    picture.Height = height;
    // The header is refreshed before any drawing, since DrawHeader reads the protocol id, name and
    // carrier.
    model.RefreshHeader();
    DrawRuler(model, metrics, picture);
    DrawLabels(model, metrics, picture);
    DrawLevels(model, metrics, picture);
    if (model.DrawScope)
        DrawScope(model, picture);
    if (model.ShowLineAB)
        DrawCursors(model, metrics, picture);
    DrawHeader(model, metrics, picture);
    return picture;
}
