/*
 * Checks what the wave drawing functions put into a WavePicture, a list of shape variants such as
 * WaveText and WaveBox, by reading back texts, positions and colours. FixedWidthMetrics makes
 * every text width a character count times a fixed pixel width, so each expected x can be worked
 * out by hand. Times are tenths of a microsecond, and at zoom 0 one tenth is one pixel after a
 * 4-pixel margin. Texts beyond the picture width, such as cursor B at 20001 in a 900-wide picture,
 * are still listed.
 */
#include "widgets/WavePicture.h"

#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Every character the same width, so layouts need no font.
class FixedWidthMetrics : public WaveTextMetrics {
public:
    // Six pixels a character unless given, so "Leader:" measures 42.
    explicit FixedWidthMetrics(int charWidth = 6) : charWidth_(charWidth) {}
    // The font argument is ignored, so small and normal texts measure alike.
    int TextWidth(const QString& text, WaveFont) const override {
        return charWidth_ * static_cast<int>(text.size());
    }

private:
    int charWidth_;
};

bool HasText(const WavePicture& picture, const QString& text) {
    return picture.FindText(text) != nullptr;
}

// Keeps only text shapes of the given colour, in drawing order; boxes and other shapes are
// skipped.
std::vector<WaveText> TextsOfColor(const WavePicture& picture, ColorRole color) {
    std::vector<WaveText> texts;
    for (const WaveShape& shape : picture.Shapes)
        if (const auto* text = std::get_if<WaveText>(&shape); text != nullptr && text->Color == color)
            texts.push_back(*text);
    return texts;
}

TEST(WavePictureTest, NewViewHeaderAndCursors) {
    WaveModel model;
    model.ShowLineAB = true;
    // A new model at zoom 0 puts cursors A and B at 1000 and 20000 tenths. Their letters are 6
    // pixels wide and sit 3 left of x 1004 and 20004.
    const WavePicture picture = DrawWave(model, 900, 200, FixedWidthMetrics());

    struct Expected {
        QString text;
        int x, y;
        ColorRole color;
    };
    const Expected expected[] = {
        {"格式:", 96, 2, ColorRole::Captions},
        {"码值:", 296, 2, ColorRole::Captions},
        {"载波:", 586, 2, ColorRole::Captions},
        {"AB:", 766, 2, ColorRole::Captions},
        {"序号:", 36, 2, ColorRole::Captions},
        {"000", 68, 2, ColorRole::Captions},
        {"1900.0us", 768 + 18, 2, ColorRole::CursorText},
        {"A", 1004 - 3, 4, ColorRole::CursorText},
        {"B", 20004 - 3, 4, ColorRole::CursorText},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.text.toStdString());
        const WaveText* text = picture.FindText(e.text);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->X, e.x);
        EXPECT_EQ(text->Y, e.y);
        EXPECT_EQ(text->Color, e.color);
    }
    // The difference and the level count centred between the cursors, on the background.
    const WaveText* difference = picture.FindText("1900.0");
    ASSERT_NE(difference, nullptr);
    // The difference text "1900.0", 19000 tenths, is 36 pixels wide and is centred on the midpoint
    // 1004 + 9500.
    EXPECT_EQ(difference->X, 1004 + 19000 / 2 - 18);
    EXPECT_TRUE(difference->Opaque);
    EXPECT_TRUE(HasText(picture, "电平数:0"));
    EXPECT_TRUE(TextsOfColor(picture, ColorRole::ProtocolText).empty());
    // The level count, and no carrier.
    const std::vector<WaveText> counts = TextsOfColor(picture, ColorRole::CarrierText);
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].Text, "0");
    EXPECT_EQ(counts[0].X, 718);
    // The lock icon moves the title to x 20.
    model.Title = "Learned";
    EXPECT_EQ(DrawWave(model, 900, 200, FixedWidthMetrics()).FindText("Learned")->X, 20);
    model.ShowMoveOnStatus = false;
    EXPECT_EQ(DrawWave(model, 900, 200, FixedWidthMetrics()).FindText("Learned")->X, 2);
    // A zero-width picture gets no shapes at all.
    EXPECT_TRUE(DrawWave(model, 0, 200, FixedWidthMetrics()).Shapes.empty());
}

TEST(WavePictureTest, NumberTexts) {
    // Carriers are in Hz and shown as kHz with one decimal, so 36700 gives 36.7.
    EXPECT_EQ(CarrierText(38000), "38.0KHz");
    EXPECT_EQ(CarrierText(36700), "36.7KHz");
    EXPECT_EQ(CarrierText(455000), "455.0KHz");
    // Durations are tenths of a microsecond, so -56 is -5.6. With the second argument set they
    // print as whole microseconds: -45120 becomes -4512.
    EXPECT_EQ(MicrosecondsText(-56, false), "-5.6");
    EXPECT_EQ(MicrosecondsText(0, false), "0.0");
    EXPECT_EQ(MicrosecondsText(-45120, true), "-4512");

    struct Case {
        int zoom, division;
        const char* text;
    };
    // A division's text is its index times the zoom's step: 1 ms at zoom 25, 5 us at 0, 150 us at
    // 16 and 50 ms at 35. The unit switches to ms from 1000 us, so zoom 16 at division 10 gives
    // 1.5ms. Division 0 is a bare 0.
    const Case cases[] = {{25, 0, "0"},   {25, 1, "1ms"},   {25, 2, "2ms"},    {0, 1, "5us"},
                          {0, 2, "10us"}, {16, 1, "150us"}, {16, 10, "1.5ms"}, {35, 3, "150ms"}};
    for (const Case& c : cases)
        EXPECT_EQ(RulerText(c.zoom, c.division), c.text) << c.zoom << " " << c.division;
}

// At zoom 0 a division falls every 5 us, which is 50 pixels, so a 300-pixel picture holds 0 to 30
// us.
TEST(WavePictureTest, RulerTextsTooWideGoOnOddDivisionsOnly) {
    WaveModel model;
    WavePicture narrow{300, 100, {}};
    DrawRuler(model, FixedWidthMetrics(6), narrow);
    const std::vector<QString> all = {"0", "5us", "10us", "15us", "20us", "25us", "30us"};
    EXPECT_EQ(narrow.Texts(), all);
    // 11 pixels a character: "10us" is 44 wide, "5us" 33.
    WavePicture wide{300, 100, {}};
    DrawRuler(model, FixedWidthMetrics(11), wide);
    const std::vector<QString> odd = {"0", "5us", "15us", "25us"};
    EXPECT_EQ(wide.Texts(), odd);
    // Divisions scrolled out of view are not drawn.
    model.Viewport.Position = 1000;
    WavePicture scrolled{300, 100, {}};
    DrawRuler(model, FixedWidthMetrics(6), scrolled);
    EXPECT_EQ(scrolled.Texts().front(), "95us");
}

// At MaxWaveZoom a 3 us level spans a fraction of a pixel. Its duration is written only when
// HoveredLevel picks index 0, and then in the hovered colour.
TEST(WavePictureTest, DurationTextOfANarrowLevelOnlyWhileHovered) {
    WaveModel model;
    model.Viewport.Zoom = MaxWaveZoom;
    model.AddLevel(3);
    model.AddLevel(-3000);
    for (const int hovered : {-1, 0}) {
        model.HoveredLevel = hovered;
        WavePicture picture{900, 200, {}};
        DrawLevels(model, FixedWidthMetrics(), picture);
        const WaveText* narrow = picture.FindText("3.0");
        EXPECT_EQ(narrow != nullptr, hovered == 0);
        if (narrow != nullptr) {
            EXPECT_EQ(narrow->Color, ColorRole::HoveredDurationText);
        }
        // 3000 us at zoom 35 is 3 pixels: too narrow as well; nothing else is written.
        EXPECT_FALSE(HasText(picture, "-3000.0"));
    }
    // Shown with a format, durations are whole microseconds.
    model.Viewport.Zoom = 0;
    model.IsFromTreeView = true;
    WavePicture picture{900, 200, {}};
    DrawLevels(model, FixedWidthMetrics(), picture);
    EXPECT_TRUE(HasText(picture, "-3000"));
}

TEST(WavePictureTest, LabelTextOnlyWhenItFitsItsBox) {
    WaveModel model;
    model.Viewport.Zoom = 29; // one pixel per 100 us
    model.AddLevel(9000);
    model.AddLevel(-400);
    model.AddLabel(0, 0, 0, "Leader", 0, 1, 1);  // 90 pixels
    model.AddLabel(1, 1, 0, "Leader", 0, 2, 1);  // 4 pixels: box only
    model.AddLabel(0, 1, 0x5A, "Code", 8, 3, 1); // with its value
    model.AddLabel(1, 1, 0, "D0", 1, 0, 2);      // a digit: small font, lower row
    model.AddLabel(0, 1, 0, "Frame", 0, 0, 0);   // a frame: no text
    model.AddLabel(2, 2, 0, "Beyond", 0, 0, 1);  // past the levels: the walk ends
    WavePicture picture{900, 200, {}};
    // Of six labels, only the leader on 90 pixels and Code get text. The 4-pixel leader, the digit
    // and the frame get boxes only. Beyond, past the last level, ends the walk, which leaves five
    // boxes.
    DrawLabels(model, FixedWidthMetrics(), picture);
    const std::vector<QString> texts = {"Leader:", "Code:5A"};
    EXPECT_EQ(picture.Texts(), texts);
    const WaveText* leader = picture.FindText("Leader:");
    // "Leader:" is 42 pixels wide, centred in the 90-pixel box that starts after the 4-pixel
    // margin.
    EXPECT_EQ(leader->X, 4 + (90 - 42) / 2);
    EXPECT_EQ(leader->Y, 15);
    const long boxes = std::count_if(picture.Shapes.begin(), picture.Shapes.end(),
                                     [](const WaveShape& s) { return std::holds_alternative<WaveBox>(s); });
    EXPECT_EQ(boxes, 5);
    // The frame's box spans both levels, 9400 us or 94 pixels, from x 4 to 98, and is the last
    // shape drawn.
    EXPECT_EQ(std::get<WaveBox>(picture.Shapes.back()),
              (WaveBox{4, 14, 98, 26, ColorRole::FrameLabelBox, WaveBox::Style::Outline}));
}

TEST(WavePictureTest, CodeValueOfTheFirstFrameOnly) {
    WaveModel model;
    for (int i = 0; i < 8; ++i)
        model.AddLevel(100);
    model.AddLabel(0, 1, 0x12, "A", 8, 2, 1);
    model.AddLabel(2, 3, 0, "Fixed", 0, 3, 1);
    model.AddLabel(2, 3, 0xF, "B", 4, 4, 1);
    model.AddLabel(4, 5, 0x12, "A", 8, 2, 1); // the second frame starts again
    model.AddLabel(6, 7, 0x99, "C", 8, 5, 1);
    // Each value is hex padded to its bit count in digits, two for 8 bits and one for 4, and
    // followed by a space. Labels without bits, like Fixed, add nothing, and nothing after the
    // first frame is read, so C's 99 is missing.
    EXPECT_EQ(CodeValueText(model), "12 F ");
}

} // namespace
