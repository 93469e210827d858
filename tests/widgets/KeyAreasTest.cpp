/*
 * Checks KeyAreaModel, which places remote keys on a four-column grid, hit-tests their boxes,
 * tracks one active key and keeps a list of confirmed keys matched by caption and code. It also
 * checks the free functions for dragging a key spot and for the flash animation. ThreeKeys builds
 * the shared starting state: three keys on the first three grid spots, two of them with codes.
 * Several checks depend on order: keys are hit in the order they were added, the checked list is
 * filled from the active key, and ticks are recomputed by RefreshCheckMarks once codes are set.
 */
#include "widgets/KeyAreas.h"

#include <gtest/gtest.h>

namespace {

// The values are copied into the code's fixed array, so a caller passes no more than the eight
// values a code holds. The count comes from the vector.
KeyCode Code(std::int32_t format, std::vector<std::int32_t> values) {
    KeyCode code;
    code.FormatIndex = format;
    code.ValueCount = static_cast<std::int32_t>(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        code.Values[i] = values[i];
    return code;
}

// Three keys: "Power" and "Mute" with codes, "Vol+" without.
KeyAreaModel ThreeKeys() {
    KeyAreaModel model;
    model.AddKey(10, {45, 37}, "Power");
    model.AddKey(11, {125, 37}, "Mute");
    model.AddKey(12, {205, 37}, "Vol+");
    // Power and Mute share format 3 and their first value but differ in the second; Vol+ keeps no
    // code.
    model.SetKeyCode(0, Code(3, {1, 2}));
    model.SetKeyCode(1, Code(3, {1, 3}));
    return model;
}

} // namespace

TEST(KeyAreas, GridSpotsAndHeight) {
    // A width of 330 gives columns 80 apart starting at 45.
    EXPECT_EQ(GridColumnX(330, 0), 45);
    EXPECT_EQ(GridColumnX(330, 3), 285);
    // Rows start at 37 and lie 38 apart, so row 36 is 37 + 36 * 38 = 1405.
    EXPECT_EQ(GridRowY(0), 37);
    EXPECT_EQ(GridRowY(36), 1405);
    EXPECT_EQ(KeyGridPos(0, 330), QPoint(45, 37));
    // There are four keys per row, so key 6 sits in row 1, column 2.
    EXPECT_EQ(KeyGridPos(6, 330), QPoint(205, 75));
    EXPECT_EQ(KeyGridPos(19, 330), QPoint(285, 189));
    // An odd width rounds each step down: (333 - 10) / 4 = 80, (333 - 10) / 8 = 40.
    EXPECT_EQ(KeyGridPos(1, 333), QPoint(125, 37));

    // The height is 37 plus 38 for each row of four keys that has begun. For example, 5 keys make
    // two rows, giving 37 + 76 = 113; with no keys the height stays 37.
    const std::pair<int, int> heights[] = {{0, 37}, {1, 75}, {4, 75}, {5, 113}, {9, 151}, {20, 227}};
    for (auto [count, height] : heights)
        EXPECT_EQ(HeightForKeys(count), height) << count << " keys";
}

TEST(KeyAreas, KeyBoxesIncludeEveryBorder) {
    struct Case {
        QSize image;
        QPoint point;
        bool inside;
    };
    // A key at (100, 100): without an image 66..134 x 71..129; with a 40 x 30
    // image 80..120 x 85..115; with a 41 x 31 image 80..121 x 85..116.
    const Case cases[] = {
        {{}, {66, 71}, true},         {{}, {134, 129}, true},       {{}, {135, 100}, false},
        {{}, {65, 100}, false},       {{}, {100, 130}, false},      {{}, {100, 70}, false},
        {{40, 30}, {80, 85}, true},   {{40, 30}, {120, 115}, true}, {{40, 30}, {121, 100}, false},
        {{40, 30}, {100, 84}, false}, {{41, 31}, {121, 116}, true}, {{41, 31}, {122, 116}, false},
    };
    // Both borders of a box count. An image 40 wide gives 41 pixels, from 80 to 120, and the odd
    // pixel of a 41-wide image goes to the right.
    KeyAreaModel model;
    model.AddKey(1, {100, 100}, "A");
    for (const Case& c : cases)
        EXPECT_EQ(model.KeyAt(c.point, c.image), c.inside ? 0 : -1)
            << c.image.width() << "x" << c.image.height() << " at " << c.point.x() << "," << c.point.y();
}

TEST(KeyAreas, OverlappingKeysGoToTheFirstAdded) {
    KeyAreaModel model;
    model.AddKey(1, {100, 100}, "A");
    model.AddKey(2, {120, 100}, "B");
    // The point 110,100 lies in both boxes, A's 66 to 134 and B's 86 to 154, and goes to A because
    // A was added first.
    EXPECT_EQ(model.KeyAt({110, 100}, {}), 0);
    EXPECT_EQ(model.KeyAt({150, 100}, {}), 1);
    EXPECT_EQ(model.KeyAt({300, 300}, {}), -1);
}

TEST(KeyAreas, IndexesOutOfRangeGiveNeutralValues) {
    KeyAreaModel model = ThreeKeys();
    // Out-of-range indexes read back as an empty caption, value 0, format -1 and unchecked. The
    // setters in this loop leave the model unchanged.
    for (int index : {-1, 3, 100}) {
        EXPECT_EQ(model.KeyCaption(index), QString());
        EXPECT_EQ(model.KeyValue(index), 0);
        EXPECT_EQ(model.GetKeyCode(index).FormatIndex, -1);
        EXPECT_FALSE(model.KeyChecked(index));
        EXPECT_FALSE(model.SetKeyChecked(index, true));
        model.SetKeyCode(index, Code(5, {9}));
        model.MoveKey(index, {1, 1});
    }
    // Key 0 keeps its code and its grid spot after the writes to bad indexes.
    EXPECT_EQ(model.GetKeyCode(0), Code(3, {1, 2}));
    EXPECT_EQ(model.Key(0).Center, QPoint(45, 37));
    // Reading from an empty checked list gives a key with format -1.
    EXPECT_EQ(model.CheckedKeyAt(0).Code.FormatIndex, -1);

    // Caption lookup ignores case, but it needs the whole caption to match.
    EXPECT_EQ(model.IndexOfCaption("vol+"), 2);
    EXPECT_EQ(model.IndexOfCaption("Vol"), -1);
    // SetKeyChecked reports true only when the tick actually changes.
    EXPECT_TRUE(model.SetKeyChecked(1, true));
    EXPECT_FALSE(model.SetKeyChecked(1, true));

    model.ClearAllCodes();
    EXPECT_FALSE(model.GetKeyCode(0).HasCode());
    EXPECT_EQ(model.GetKeyCode(0).Values[1], 2); // only the format goes
}

TEST(KeyAreas, ActiveKey) {
    KeyAreaModel model = ThreeKeys();
    EXPECT_EQ(model.Active(), -1);
    EXPECT_EQ(model.ActiveCaption(), QString());
    // SetActive returns whether the active index changed, so setting -1 while already at -1 gives
    // false.
    EXPECT_FALSE(model.SetActive(-1));
    EXPECT_TRUE(model.SetActive(1));
    EXPECT_FALSE(model.SetActive(1));
    EXPECT_EQ(model.ActiveCaption(), "Mute");
    EXPECT_TRUE(model.ActiveHasCode());
    EXPECT_TRUE(model.SetActive(3)); // past the last key: none
    EXPECT_EQ(model.Active(), -1);
    EXPECT_TRUE(model.SetActive(2));
    EXPECT_FALSE(model.ActiveHasCode());
    model.ClearKeys();
    EXPECT_EQ(model.Active(), 2); // kept, but no longer a key
    EXPECT_FALSE(model.HasActiveKey());
    EXPECT_EQ(model.ActiveCaption(), QString());
}

TEST(KeyAreas, ConfirmedListByCaption) {
    KeyAreaModel model = ThreeKeys();
    model.AddActiveToChecked(); // no active key
    EXPECT_EQ(model.CheckedCount(), 0);
    model.SetActive(0);
    model.AddActiveToChecked();
    // The second add of Power is ignored.
    model.AddActiveToChecked();
    model.AddKey(13, {285, 37}, "POWER");
    model.SetActive(3);
    model.AddActiveToChecked(); // the same caption in other letters
    model.SetActive(1);
    model.AddActiveToChecked();
    model.SetActive(2);
    model.AddActiveToChecked();
    // The list holds Power, Mute and Vol+. POWER was not added, because captions are matched
    // without regard to case.
    ASSERT_EQ(model.CheckedCount(), 3);
    // An entry keeps the caption, key number and code the key had when it was added.
    EXPECT_EQ(model.CheckedKeyAt(0), (CheckedKey{"Power", 10, Code(3, {1, 2})}));

    model.SetActive(1);
    // Removal finds the entry by the active key's caption, and the entries after it move up.
    model.RemoveActiveFromChecked();
    ASSERT_EQ(model.CheckedCount(), 2);
    EXPECT_EQ(model.CheckedKeyAt(1).Caption, "Vol+"); // moved up
    model.SetActive(3);
    model.RemoveActiveFromChecked(); // "POWER" removes "Power"
    ASSERT_EQ(model.CheckedCount(), 1);
    EXPECT_EQ(model.CheckedKeyAt(0).Caption, "Vol+");
}

TEST(KeyAreas, TicksFollowTheConfirmedCodes) {
    KeyAreaModel model = ThreeKeys();
    model.SetActive(0);
    model.AddActiveToChecked(); // Power, format 3, values 1 2
    model.SetActive(2);
    model.AddActiveToChecked(); // Vol+, no code

    // The list outlives the keys: rebuilt keys are ticked by caption and code,
    // whatever their key number, as far as the key's own value count reaches.
    model.ClearKeys();
    struct Case {
        QString caption;
        KeyCode code;
        bool ticked;
    };
    KeyCode longer = Code(3, {1, 2});
    longer.Values[2] = 7; // beyond the count: not compared
    // Vol+ was confirmed with an empty code, so a key with format 3 and no values does not match
    // it.
    const Case cases[] = {
        {"power", Code(3, {1, 2}), true},     {"Power", longer, true},
        {"Power", Code(3, {1, 9}), false},    {"Power", Code(4, {1, 2}), false},
        {"Power", Code(3, {1, 2, 0}), true}, // the list's unused values are zero
        {"Power", Code(3, {1, 2, 5}), false}, {"Vol+", KeyCode{}, true},
        {"Vol+", Code(3, {}), false},         {"Mute", Code(3, {1, 2}), false},
    };
    // Every rebuilt key gets the number 99, so only caption and code can decide the ticks.
    for (const Case& c : cases)
        model.AddKey(99, {0, 0}, c.caption);
    // Case i is the key at index i, because the keys were added in the same order.
    for (int i = 0; i < model.KeyCount(); ++i)
        model.SetKeyCode(i, cases[i].code);
    // Ticks are recomputed here against the checked list, which ClearKeys left intact.
    model.RefreshCheckMarks();
    for (int i = 0; i < model.KeyCount(); ++i)
        EXPECT_EQ(model.KeyChecked(i), cases[i].ticked) << "case " << i;

    KeyCode wild = Code(3, {1, 2});
    wild.ValueCount = 1000; // compares no more than the eight values a code holds
    model.SetKeyCode(0, wild);
    model.RefreshCheckMarks();
    // With the count capped at eight, values 3 to 8 are the zeros both codes hold, so the key
    // stays ticked.
    EXPECT_TRUE(model.KeyChecked(0));

    model.ClearCheckedList();
    // Clearing the list also removes the tick from every rebuilt key.
    EXPECT_EQ(model.CheckedCount(), 0);
    for (int i = 0; i < model.KeyCount(); ++i)
        EXPECT_FALSE(model.KeyChecked(i));
}

TEST(KeyAreas, DraggedSpotsSnapAndStayInside) {
    // A control of 330 x 200: columns 45, 125, 205, 285; rows 37, 75, 113, 151, 189.
    const QSize control(330, 200);
    // DraggedSpot moves the start by the mouse's way from the press. It snaps each axis to a grid
    // line within 5 pixels unless snapping is off, and keeps the result inside the control.
    struct Case {
        QPoint start, press, mouse;
        bool snap;
        QPoint result;
    };
    const Case cases[] = {
        {{100, 100}, {100, 100}, {120, 70}, true, {125, 75}},  // 5 pixels away: snapped
        {{100, 100}, {100, 100}, {119, 69}, true, {119, 69}},  // 6 pixels away: left alone
        {{100, 100}, {100, 100}, {130, 80}, true, {125, 75}},  // past the line
        {{100, 100}, {100, 100}, {120, 70}, false, {120, 70}}, // Ctrl held
        {{100, 100}, {90, 95}, {110, 95}, true, {125, 100}},   // moved by the mouse's way
        {{100, 100}, {100, 100}, {-50, 500}, true, {0, 200}},  // kept inside
        {{100, 100}, {100, 100}, {1000, -9}, false, {330, 0}},
        {{100, 100}, {100, 100}, {328, 190}, true, {328, 189}}, // last column is 43 away
    };
    for (const Case& c : cases)
        EXPECT_EQ(DraggedSpot(c.start, c.press, c.mouse, control, c.snap), c.result)
            << c.mouse.x() << "," << c.mouse.y() << (c.snap ? "" : " ctrl");
}

TEST(KeyAreas, FlashRunsSixStepsThenStops) {
    // NextFlashTick draws arcs of these radii while its second argument is true and the step is
    // below kFlashSteps. A false argument stops the flash at any step.
    const int radii[] = {2, 4, 8, 12, 16, 20};
    for (int step = 0; step < kFlashSteps; ++step) {
        const FlashTick tick = NextFlashTick(step, true);
        EXPECT_EQ(tick.What, FlashTick::Action::DrawArcs) << step;
        EXPECT_EQ(tick.Radius, radii[step]) << step;
        EXPECT_EQ(NextFlashTick(step, false).What, FlashTick::Action::Stop) << step;
    }
    // One step past the last stops the flash even while it is still running.
    EXPECT_EQ(NextFlashTick(kFlashSteps, true).What, FlashTick::Action::Stop);
}
