#include "widgets/DeviceTabModel.h"

#include <gtest/gtest.h>

namespace {

DeviceTabModel ModelWith(int pages, bool readOnly, int active) {
    DeviceTabModel model;
    model.SetPageCount(pages);
    model.SetActive(active);
    model.SetReadOnly(readOnly);
    return model;
}

} // namespace

TEST(DeviceTabModel, ActivePageRequests) {
    struct Case {
        int pages;
        bool readOnly;
        int before;
        int value;
        bool taken;
        int after;
    };
    const Case cases[] = {
        {3, false, 0, 1, true, 1},   {3, false, 0, 9, true, 2},  // past the last page: the last page
        {3, false, 2, 2, false, 2},                              // the active page already
        {3, false, 1, -1, true, -1},                             // negative: no page active
        {3, false, -1, 2, true, 2},                              // none active before: the page asked for
        {0, false, 0, 1, true, -1},                              // no pages: none active
        {3, true, 0, 1, false, 0},   {3, true, 0, -1, false, 0}, // read-only strips keep their page
    };
    for (const Case& c : cases) {
        DeviceTabModel model = ModelWith(c.pages, c.readOnly, c.before);
        ASSERT_EQ(model.Active(), c.before);
        EXPECT_EQ(model.SetActive(c.value), c.taken)
            << c.pages << " pages, " << c.before << " -> " << c.value;
        EXPECT_EQ(model.Active(), c.after) << c.pages << " pages, " << c.before << " -> " << c.value;
    }
}

TEST(DeviceTabModel, PressOnTheStripMapsToAColumn) {
    struct Case {
        int pages;
        bool readOnly;
        int x;
        int page;
    };
    const Case cases[] = {
        {3, false, 4, -1},   {3, false, 5, 0},    {3, false, 139, 0},  {3, false, 140, 1},
        {3, false, 409, 2},  {3, false, 410, -1}, {3, false, -20, -1}, {2, false, 273, 1},
        {2, false, 274, -1}, {1, false, 60, -1}, // a single page is never chosen by a press on the strip
        {0, false, 60, -1},  {3, true, 60, -1},
    };
    for (const Case& c : cases) {
        const DeviceTabModel model = ModelWith(c.pages, c.readOnly, 0);
        EXPECT_EQ(model.PageAtX(c.x), c.page) << c.pages << " pages at x " << c.x;
    }
}

TEST(DeviceTabModel, TextsReportChangesAndIgnoreOtherIndexes) {
    DeviceTabModel model;
    model.SetPageCount(2);
    EXPECT_TRUE(model.SetTitle(1, "TV"));
    EXPECT_FALSE(model.SetTitle(1, "TV"));
    EXPECT_TRUE(model.SetInfo1(0, "Brand"));
    EXPECT_TRUE(model.SetInfo2(0, "Model"));
    EXPECT_TRUE(model.SetCode(0, "10123"));
    EXPECT_FALSE(model.SetTitle(2, "DVD"));
    EXPECT_FALSE(model.SetCode(-1, "1"));
    EXPECT_EQ(model.Page(1).Title, "TV");
    EXPECT_EQ(model.Page(0).Info2, "Model");

    // A new page count clears every text and leaves the active page alone.
    model.SetActive(1);
    model.SetPageCount(4);
    EXPECT_EQ(model.PageCount(), 4);
    EXPECT_EQ(model.Active(), 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(model.Page(i).Title.isEmpty());
        EXPECT_TRUE(model.Page(i).Code.isEmpty());
    }
}
