/*
 * Checks TabStripLayout, which takes the tab widths and the strip width in Measure. It then
 * answers whether the tabs scroll, which tab is shown first, where the shown tabs stand and what a
 * press hits. Every query reads the last measurement, so Measure comes first. The scroll buttons
 * move the first shown tab, and a new measurement clamps or resets it.
 */
#include "widgets/TabStripLayout.h"

#include <gtest/gtest.h>

namespace {

// Tabs of 50, 60, 70 and 80 pixels: 260 together.
TabStripLayout Measured(int width, std::vector<int> widths = {50, 60, 70, 80}) {
    TabStripLayout layout;
    layout.Measure(std::move(widths), width);
    return layout;
}

} // namespace

TEST(TabStripLayout, ScrollsOnlyWhenTheTabsDoNotFit) {
    EXPECT_FALSE(Measured(266).Scrolling()); // 260 fit into 266 - 6
    EXPECT_TRUE(Measured(265).Scrolling());
    EXPECT_FALSE(Measured(100, {}).Scrolling());
    EXPECT_EQ(Measured(266).TabLimit(), 260);
    // While scrolling, the limit is 36 less than the width: 265 gives 229, and 200 gives 164.
    EXPECT_EQ(Measured(265).TabLimit(), 229);
}

TEST(TabStripLayout, ScrollButtonsStopAtBothEnds) {
    TabStripLayout layout = Measured(200);
    ASSERT_TRUE(layout.Scrolling());
    layout.ScrollLeft();
    EXPECT_EQ(layout.FirstShown(), 0);
    for (int i = 0; i < 6; ++i)
        layout.ScrollRight();
    // Six presses stop at index 3, the last of the four tabs.
    EXPECT_EQ(layout.FirstShown(), 3);
    layout.ScrollLeft();
    EXPECT_EQ(layout.FirstShown(), 2);
}

TEST(TabStripLayout, WidthCountsFromTheFirstShownTab) {
    TabStripLayout layout = Measured(200);
    // The width sums the tabs from the first shown one, plus 3: 260 + 3 = 263.
    EXPECT_EQ(layout.TabsWidth(), 263);
    layout.ScrollRight();
    layout.ScrollRight();
    EXPECT_EQ(layout.TabsWidth(), 70 + 80 + 3);
    // With no tabs, only the 3 remain.
    EXPECT_EQ(Measured(200, {}).TabsWidth(), 3);
}

TEST(TabStripLayout, NewMeasurementKeepsTheScrollWithinTheTabs) {
    TabStripLayout layout = Measured(200);
    for (int i = 0; i < 3; ++i)
        layout.ScrollRight();
    layout.Measure({150, 150}, 200); // fewer tabs, still too wide
    // With two tabs, index 1 is the last valid first tab, so the scroll is clamped to it.
    EXPECT_EQ(layout.FirstShown(), 1);
    layout.Measure({50, 50}, 200); // now they fit: back to the first tab
    EXPECT_FALSE(layout.Scrolling());
    EXPECT_EQ(layout.FirstShown(), 0);
}

TEST(TabStripLayout, ShownTabsEndBeforeTheScrollButtons) {
    TabStripLayout layout = Measured(200); // limit 164: 4 + 50 + 60 = 114, + 70 would be 184
    const auto shown = layout.ShownTabs();
    ASSERT_EQ(shown.size(), 2u);
    // Tabs start at x 4 and lie side by side, so the second starts at 4 + 50 = 54.
    EXPECT_EQ(shown[0].Left, 4);
    EXPECT_EQ(shown[1].Left, 54);
    layout.ScrollRight();
    layout.ScrollRight(); // 70 + 80 from x 4 ends at 154
    const auto scrolled = layout.ShownTabs();
    ASSERT_EQ(scrolled.size(), 2u);
    EXPECT_EQ(scrolled[0].Index, 2);
    // The second shown tab starts at 4 + 70 = 74.
    EXPECT_EQ(scrolled[1].Left, 74);
}

TEST(TabStripLayout, PressesHitTabsAndButtons) {
    const TabStripLayout layout = Measured(200);
    struct Case {
        QPoint point;
        int tab;
        TabStripLayout::Press press;
    };
    using P = TabStripLayout::Press;
    // Tabs take y from 6 up to the bottom passed to TabAt. The left button covers x 164 to 179 and
    // the right button x 180 to 195, both for y 6 to 24.
    const Case cases[] = {
        {{4, 6}, 0, P::None},           {{53, 20}, 0, P::None},
        {{54, 6}, 1, P::None},          {{3, 10}, -1, P::None},
        {{10, 5}, -1, P::None},         {{10, 21}, -1, P::None}, // tab bottom 21 excluded
        {{120, 10}, -1, P::None}, // where the third tab would stand: it is not shown
        {{164, 10}, -1, P::LeftButton}, {{179, 24}, -1, P::LeftButton},
        {{180, 6}, -1, P::RightButton}, {{195, 24}, -1, P::RightButton},
        {{196, 10}, -1, P::None},       {{170, 25}, -1, P::None},
        {{170, 5}, -1, P::None},
    };
    for (const Case& c : cases) {
        // TabAt is given 21 as the tab bottom, while PressAt reports only the scroll buttons.
        EXPECT_EQ(layout.TabAt(c.point, 21), c.tab) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(layout.PressAt(c.point), c.press) << c.point.x() << "," << c.point.y();
    }
    // Without scrolling the button places are ordinary space.
    EXPECT_EQ(Measured(300).PressAt({270, 10}), P::None);
}
