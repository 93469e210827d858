/*
 * Exercises the wave view's input rules without a widget. KeyCommand maps a key, a WaveModel and
 * an optional WaveScrollState to a command. A WaveGesture keeps the held button, drag mode and
 * last x across Press, DragTo, HoverAt and Release. Double clicks find a FormatPart under the
 * label row before PartActionOf, ParseFieldValue or NextAlternative act on it. Times are tenths of
 * a microsecond, so AddLevel(100) stores 1000, and at zoom 11 a time t lies at x 4 + t / 20.
 * Format cases build their parts with FieldsFormat and call Rebuild before reading Levels.
 */
#include "widgets/WaveInteraction.h"

#include "support/FormatBuilder.h"

#include <gtest/gtest.h>

#include <Qt>

namespace {

using Key = WaveKeyCommand::Kind;
using Drag = WaveDragStep::Kind;

// Zoom 11: 1000 tenths of a microsecond per 50 pixels, so cursor A (1000) lies
// at x 54 and cursor B (20000) at x 1004.
void ZoomTo11(WaveModel& model) {
    model.Viewport.Zoom = 11;
}

// Parts 1 to 6 each give one case of PartActionOf: the leader has two timing alternatives, Device
// is an 8-bit parameter holding 0x04, Fixed is a 4-bit value with no Param, Inverse is tied to
// part 2, Never is marked never to be a parameter, and End has a single timing.
FormatTree FieldsFormat() {
    return testsupport::FormatBuilder()
        .Name("Test")
        .Unit(500)
        .Symbols({"1,-1", "1,-3"})
        .Frame(1, "Frame")
        .Fixed(1, "560,-560|9000,-4500", "Leader")
        .Field(2, 8, "Device")
        .Value(0x04)
        .Param()
        .Field(3, 4, "Fixed")
        .Value(0x5)
        .Field(4, 8, "Inverse")
        .InverseOfPart(2)
        .Param()
        .Field(5, 4, "Never")
        .Param()
        .Kind(FormatPart::NeverParameterKind)
        .Fixed(6, "500,-500", "End")
        .Build();
}

} // namespace

// The maximum is eight seconds, 80,000,000 tenths of a microsecond, counted in pixels of the zoom.
// Zoom 0 shows one tenth a pixel. Zoom 29 shows 1000 a pixel, so 80,000,000 / 1000 = 80,000. Zoom
// 35 shows 10,000 a pixel and gives 8,000.
TEST(WaveInteractionTest, ScrollRangeCoversEightSeconds) {
    EXPECT_EQ(WaveScrollMaximum(0), 80000000);
    EXPECT_EQ(WaveScrollMaximum(29), 80000);
    EXPECT_EQ(WaveScrollMaximum(35), 8000);
}

// Zoom indexes run from 0 to 35; a step leaving that range yields nullopt rather than clamping,
// and KeyCommand turns that into a beep.
TEST(WaveInteractionTest, ZoomStepsStopAtTheEndsOfTheTable) {
    EXPECT_EQ(StepZoom(0, 1), 1);
    EXPECT_EQ(StepZoom(34, 1), 35);
    EXPECT_EQ(StepZoom(35, 1), std::nullopt);
    EXPECT_EQ(StepZoom(1, -1), 0);
    EXPECT_EQ(StepZoom(0, -1), std::nullopt);
}

TEST(WaveInteractionTest, Keys) {
    WaveModel model;
    // Zoom 29 at scroll position 500 in a 300-pixel view. Arrows move 10 pixels and a page is 292
    // pixels, the width less 8, so PageUp lands on 208 and PageDown on 792. Down raises the zoom
    // index and Up lowers it.
    const WaveScrollState scroll{29, 500};
    const struct {
        int Key;
        WaveKeyCommand Expected;
    } cases[] = {
        {Qt::Key_Delete, {Key::ClearData, 0}},
        {Qt::Key_Down, {Key::Zoom, 30}},
        {Qt::Key_Up, {Key::Zoom, 28}},
        {Qt::Key_Left, {Key::ScrollTo, 490}},
        {Qt::Key_Right, {Key::ScrollTo, 510}},
        {Qt::Key_PageUp, {Key::ScrollTo, 500 - 292}},
        {Qt::Key_PageDown, {Key::ScrollTo, 792}},
        {Qt::Key_Home, {Key::ScrollTo, 0}},
        {Qt::Key_A, {Key::NotHandled, 0}},
        {Qt::Key_Return, {Key::NotHandled, 0}},
    };
    // Keys the view doesn't use come back as NotHandled, which is distinct from Nothing: a known
    // key gives Nothing when it has nothing to act on.
    for (const auto& c : cases)
        EXPECT_EQ(KeyCommand(c.Key, model, 300, scroll), c.Expected) << c.Key;

    // Without a scroll bar the scroll and zoom keys do nothing; Delete still works.
    EXPECT_EQ(KeyCommand(Qt::Key_Left, model, 300, std::nullopt).Action, Key::Nothing);
    EXPECT_EQ(KeyCommand(Qt::Key_Down, model, 300, std::nullopt).Action, Key::Nothing);
    EXPECT_EQ(KeyCommand(Qt::Key_Delete, model, 300, std::nullopt).Action, Key::ClearData);
    // At the ends of the zoom table.
    EXPECT_EQ(KeyCommand(Qt::Key_Down, model, 300, WaveScrollState{35, 0}).Action, Key::Beep);
    EXPECT_EQ(KeyCommand(Qt::Key_Up, model, 300, WaveScrollState{0, 0}).Action, Key::Beep);
}

// Clearing needs a view that is unlocked and not showing a format; failing either condition turns
// Delete into a beep, even with no scroll bar.
TEST(WaveInteractionTest, DeleteOnlyBeepsOnALockedViewOrOneShowingAFormat) {
    WaveModel locked;
    locked.Unlocked = false;
    EXPECT_EQ(KeyCommand(Qt::Key_Delete, locked, 300, std::nullopt).Action, Key::Beep);
    WaveModel fromTree;
    fromTree.IsFromTreeView = true;
    EXPECT_EQ(KeyCommand(Qt::Key_Delete, fromTree, 300, std::nullopt).Action, Key::Beep);
}

TEST(WaveInteractionTest, APressPicksACursorWithinOnePixelElseThePicture) {
    const struct {
        bool ShowLineAB;
        int X;
        WaveDragMode Expected;
    } cases[] = {
        {true, 53, WaveDragMode::CursorA},  {true, 55, WaveDragMode::CursorA},
        {true, 56, WaveDragMode::Scroll},   {true, 1003, WaveDragMode::CursorB},
        {true, 1006, WaveDragMode::Scroll}, {false, 54, WaveDragMode::Scroll},
    };
    // With ShowLineAB, a press grabs a cursor within one pixel of its x: cursor A at 54 takes 53
    // to 55, and B at 1004 takes 1003. Presses at 56 and 1006 fall through to scrolling, as does
    // any press while the lines are hidden.
    for (const auto& c : cases) {
        WaveModel model;
        ZoomTo11(model);
        model.ShowLineAB = c.ShowLineAB;
        WaveGesture gesture;
        gesture.Press(model, c.X, 80, true);
        EXPECT_EQ(gesture.Mode(), c.Expected) << c.X;
        EXPECT_TRUE(gesture.ButtonHeld());
        // Release ends the drag and drops the held button, whichever mode was chosen.
        gesture.Release();
        EXPECT_EQ(gesture.Mode(), WaveDragMode::None);
        EXPECT_FALSE(gesture.ButtonHeld());
    }
    // Other buttons only record where they were pressed.
    WaveModel model;
    WaveGesture gesture;
    // A false last argument is a press of another button: its position is kept, but no mode is
    // chosen.
    gesture.Press(model, 30, 40, false);
    EXPECT_EQ(gesture.Mode(), WaveDragMode::None);
    EXPECT_EQ(gesture.PressX(), 30);
    EXPECT_EQ(gesture.PressY(), 40);
}

// With Ctrl up, the dragged cursor moves to the nearest level boundary, and ties go to the earlier
// one. At zoom 11, x 84 maps back to 1600, 104 to 2000, 114 to 2200 and 44 to 800.
TEST(WaveInteractionTest, DraggedCursorSnapsToLevelEdgesUnlessCtrlIsHeld) {
    WaveModel model;
    ZoomTo11(model);
    model.ShowLineAB = true;
    model.AddLevel(100); // boundaries 0, 1000, 3000
    model.AddLevel(-200);
    const struct {
        int ToX;
        bool Ctrl;
        std::int64_t Expected;
    } cases[] = {
        {84, false, 1000},                      // 1600 is nearer to 1000 than to 3000
        {84, true, 1600},   {104, false, 1000}, // 2000 lies as far from 1000 as from 3000
        {114, false, 3000}, {44, true, 800},    {44, false, 1000},
    };
    // CursorA is reset on each pass because each drag writes the new position into the model.
    for (const auto& c : cases) {
        model.CursorA = 1000;
        WaveGesture gesture;
        gesture.Press(model, 54, 80, true);
        // Every cursor drag reports MoveCursors and writes only the dragged cursor; B stays at
        // 20000.
        EXPECT_EQ(gesture.DragTo(model, c.ToX, 80, 200, c.Ctrl, false).Action, Drag::MoveCursors);
        EXPECT_EQ(model.CursorA, c.Expected) << c.ToX << " " << c.Ctrl;
        EXPECT_EQ(model.CursorB, 20000);
    }
    // Cursor B moves the same way.
    WaveGesture gesture;
    gesture.Press(model, 1004, 80, true);
    // From B at 1004, 50 pixels left is 1000 tenths earlier at zoom 11. Ctrl keeps the exact 19000
    // instead of snapping to 3000.
    gesture.DragTo(model, 1004 - 50, 80, 200, true, false);
    EXPECT_EQ(model.CursorB, 19000);
}

// Pressing at x 200 with the view at position 100 and dragging to 150 scrolls by the 50 pixels
// moved, to 150. With DragMoveData set, a drag reaching within 5 pixels of the top or bottom of
// the 100-pixel height starts a data drag instead: y 5 and 95 do, 6 and 94 don't.
TEST(WaveInteractionTest, DraggingThePictureScrollsOrCarriesTheDataOut) {
    const struct {
        int Y;
        bool DragMoveData;
        WaveDragStep Expected;
    } cases[] = {
        {50, true, {Drag::ScrollTo, 150}},    {6, true, {Drag::ScrollTo, 150}},
        {94, true, {Drag::ScrollTo, 150}},    {5, true, {Drag::StartDataDrag, 0}},
        {95, true, {Drag::StartDataDrag, 0}}, {5, false, {Drag::ScrollTo, 150}},
    };
    for (const auto& c : cases) {
        WaveModel model;
        model.Viewport.Position = 100;
        WaveGesture gesture;
        gesture.Press(model, 200, 50, true);
        EXPECT_EQ(gesture.DragTo(model, 150, c.Y, 100, false, c.DragMoveData), c.Expected) << c.Y;
        // The drag records its x whatever step it returns.
        EXPECT_EQ(gesture.LastMouseX(), 150);
    }
}

TEST(WaveInteractionTest, LockIconTogglesAndExplainsItself) {
    WaveModel model;
    WaveGesture gesture;
    // A fresh model is unlocked. A left press at (16, 16) is on the lock icon and flips it. A
    // press at (17, 5) lies outside the icon, and a press with another button at (16, 16) doesn't
    // toggle.
    gesture.Press(model, 16, 16, true);
    EXPECT_FALSE(model.Unlocked);
    gesture.Press(model, 17, 5, true);
    EXPECT_FALSE(model.Unlocked);
    gesture.Press(model, 16, 16, false);
    EXPECT_FALSE(model.Unlocked);

    // Over the icon the pointer is a hand and the hint follows the lock state, so after the press
    // at (0, 0) unlocks the view the hint changes.
    WaveHover hover = gesture.HoverAt(model, 3, 3);
    EXPECT_EQ(hover.Pointer, WavePointer::HandPoint);
    EXPECT_EQ(hover.Hint, QStringLiteral("数据固定"));
    gesture.Press(model, 0, 0, true);
    EXPECT_EQ(gesture.HoverAt(model, 3, 3).Hint, QStringLiteral("数据滚动"));
    // Away from the icon the hint is an empty QString, which clears it; nullopt, by contrast,
    // leaves the current hint in place.
    hover = gesture.HoverAt(model, 40, 3);
    EXPECT_EQ(hover.Pointer, WavePointer::Default);
    EXPECT_EQ(hover.Hint, QString());

    // Without the icon the press changes nothing and the hint is left alone.
    model.ShowMoveOnStatus = false;
    gesture.Press(model, 5, 5, true);
    EXPECT_TRUE(model.Unlocked);
    EXPECT_EQ(gesture.HoverAt(model, 5, 5).Hint, std::nullopt);
    // Over a cursor the pointer offers to move it.
    ZoomTo11(model);
    model.ShowLineAB = true;
    // x 1005 is within one pixel of cursor B at 1004, so HoverAt offers the split pointer; it also
    // records x as LastMouseX.
    EXPECT_EQ(gesture.HoverAt(model, 1005, 80).Pointer, WavePointer::HSplit);
    EXPECT_EQ(gesture.LastMouseX(), 1005);
}

// At zoom 11 the 1000-tenth level spans x 4 to 54 and the 2000-tenth level x 54 to 154. With a
// 200-pixel height only y 38 to 169 counts, and x 500 lies past the 3000 tenths of data, giving
// -1.
TEST(WaveInteractionTest, HoveredLevelOnlyBetweenTheRows) {
    WaveModel model;
    ZoomTo11(model);
    model.AddLevel(100);
    model.AddLevel(-200);
    const struct {
        int X, Y, Expected;
    } cases[] = {{60, 38, 1}, {60, 37, -1}, {60, 169, 1}, {60, 170, -1}, {30, 100, 0}, {500, 100, -1}};
    for (const auto& c : cases) {
        // TrackHoveredLevel overwrites HoveredLevel on each call, so a miss resets it to -1
        // instead of keeping the last hit.
        TrackHoveredLevel(model, c.X, c.Y, 200);
        EXPECT_EQ(model.HoveredLevel, c.Expected) << c.X << "," << c.Y;
    }
}

TEST(WaveInteractionTest, DoubleClickFindsThePartOfTheLabelRow) {
    FormatTreeCopy tree(FieldsFormat());
    WaveModel model;
    model.IsFromTreeView = true;
    model.TreeViewData = &tree;
    model.Viewport.Zoom = 25;
    // Rebuild fills Levels from the format for a 900 by 180 view; the ASSERT stops here if it
    // produced nothing.
    model.Rebuild(900, 180);
    ASSERT_FALSE(model.Levels().empty());

    // Going through the viewport's TimeToX keeps the cases free of zoom 25's scale. Only y 16 to
    // 25, the label row, finds a part.
    const auto partAt = [&](std::int64_t time, int y) -> std::string {
        const FormatPart* part = PartUnderLabel(model, model.Viewport.TimeToX(time), y);
        return part == nullptr ? "none" : part->Name();
    };
    // The leader lasts 1120 us; the device field follows.
    EXPECT_EQ(partAt(500, 16), "Leader");
    EXPECT_EQ(partAt(500, 25), "Leader");
    // 1120 us is 11200 tenths, so 12200 lies 100 us into the device field.
    EXPECT_EQ(partAt(11200 + 1000, 20), "Device");
    EXPECT_EQ(partAt(500, 15), "none");
    EXPECT_EQ(partAt(500, 26), "none");
    // A time past TotalTime finds no part even on the label row.
    EXPECT_EQ(partAt(model.TotalTime() + 20000, 20), "none");
    // With the tree pointer cleared there is no format to search, so even a point inside the
    // leader finds nothing.
    model.TreeViewData = nullptr;
    EXPECT_EQ(partAt(500, 20), "none");
}

TEST(WaveInteractionTest, WhatADoubleClickDoesToAPart) {
    FormatTreeCopy tree(FieldsFormat());
    const auto action = [&](std::uint32_t id) {
        return PartActionOf(*FindPartNode(id, tree.Nodes())->PartRecord());
    };
    // Only the leader, with two timings, cycles. Only Device, an unlinked parameter, opens a value
    // editor.
    EXPECT_EQ(action(1), WavePartAction::NextAlternative);
    EXPECT_EQ(action(2), WavePartAction::EditValue);
    EXPECT_EQ(action(3), WavePartAction::None); // not a parameter
    EXPECT_EQ(action(4), WavePartAction::None); // linked
    EXPECT_EQ(action(5), WavePartAction::None); // never a parameter
    EXPECT_EQ(action(6), WavePartAction::None); // one timing only

    // The value text is hex padded to the field's width in digits: 8 bits give two digits, 04, and
    // 4 bits give one.
    EXPECT_EQ(FieldValueText(*FindPartNode(2, tree.Nodes())->PartRecord()), QStringLiteral("04"));
    EXPECT_EQ(FieldValueText(*FindPartNode(3, tree.Nodes())->PartRecord()), QStringLiteral("5"));
}

// Input is trimmed hex with no sign and no 0x prefix, in either letter case. Leading zeros don't
// count toward the length, so twenty digits ending in 1 parse, while fifteen significant digits
// are the most accepted here.
TEST(WaveInteractionTest, TypedFieldValues) {
    const struct {
        const char* Text;
        std::optional<std::int64_t> Expected;
    } cases[] = {
        {"1f", 0x1F},
        {" 0A ", 0x0A},
        {"123", 0x123}, // wider than the field: stored as typed
        {"123456789ABCDEF", 0x123456789ABCDEF},
        {"00000000000000000001", 1},
        {"1000000000000000", std::nullopt}, // beyond 63 bits
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"G1", std::nullopt},
        {"-1", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseFieldValue(QString::fromUtf8(c.Text)), c.Expected) << c.Text;
}

TEST(WaveInteractionTest, DoubleClicksOnAFixedPartCycleItsAlternatives) {
    FormatTreeCopy tree(FieldsFormat());
    WaveModel model;
    model.IsFromTreeView = true;
    model.TreeViewData = &tree;
    const FormatPart& leader = *FindPartNode(1, tree.Nodes())->PartRecord();
    // Levels come out in tenths of a microsecond, so the 560 us leader timing reads 5600. The
    // third pass shows the cycle wrapping back to the first alternative.
    const std::vector<std::int32_t> expected[] = {{5600, -5600}, {90000, -45000}, {5600, -5600}};
    for (const auto& levels : expected) {
        // Rebuild runs at the top of each pass, so Levels reflects the alternative chosen by the
        // previous NextAlternative.
        model.Rebuild(900, 180);
        ASSERT_GE(model.Levels().size(), 2U);
        EXPECT_EQ(model.Levels()[0], levels[0]);
        EXPECT_EQ(model.Levels()[1], levels[1]);
        NextAlternative(model, leader);
    }
}

TEST(WaveInteractionTest, DropsMoveDataBetweenUnlockedViewsOfTheirOwn) {
    const struct {
        bool TargetUnlocked, TargetFromTree;
        int TargetTag;
        bool Expected;
    } cases[] = {
        {true, false, 1, true}, {true, false, 2, false}, {false, false, 1, false}, {true, true, 1, false}};
    WaveModel source;
    for (const auto& c : cases) {
        WaveModel target;
        target.Unlocked = c.TargetUnlocked;
        target.IsFromTreeView = c.TargetFromTree;
        // A drop is accepted only into an unlocked view that shows no format and whose tag differs
        // from the source's; each case breaks one of these against source tag 2.
        EXPECT_EQ(AcceptsDrop(target, c.TargetTag, source, 2), c.Expected) << c.TargetTag;
    }
    // The source dropped onto itself is refused even with different tags.
    EXPECT_FALSE(AcceptsDrop(source, 1, source, 2));

    for (const bool sourceUnlocked : {true, false}) {
        WaveModel from;
        from.AddLevel(100);
        from.AddLevel(-50);
        from.Carrier = 38000;
        from.UserValue = 7;
        from.Unlocked = sourceUnlocked;
        WaveModel to;
        to.AddLevel(9);
        // MoveData replaces the target's levels, so its 9 us level is gone, and copies the carrier
        // and user value. Levels arrive in tenths: 100 us becomes 1000.
        MoveData(to, from);
        EXPECT_EQ(std::vector<std::int32_t>(to.Levels().begin(), to.Levels().end()),
                  (std::vector<std::int32_t>{1000, -500}));
        EXPECT_EQ(to.Carrier, 38000);
        EXPECT_EQ(to.UserValue, 7U);
        // A locked source keeps its data.
        EXPECT_EQ(from.Levels().size(), sourceUnlocked ? 0U : 2U);
    }
    WaveModel self;
    self.AddLevel(100);
    // Moving a view's data onto itself leaves it as it was rather than emptying it.
    MoveData(self, self);
    EXPECT_EQ(self.Levels().size(), 1U);
}
