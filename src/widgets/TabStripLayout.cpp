/*
 * Works out where the tab strip's tabs and scroll buttons lie, from caption widths the owner
 * measures. Measure stores the widths and the control width and decides whether the strip scrolls.
 * ShownTabs, TabAt, PressAt and the scroll calls all read that stored state, so Measure must run
 * again whenever the widths or the width change.
 */
#include "widgets/TabStripLayout.h"

#include <algorithm>
#include <numeric>

void TabStripLayout::Measure(std::vector<int> widths, int width) {
    widths_ = std::move(widths);
    width_ = width;
    const long long total = std::accumulate(widths_.begin(), widths_.end(), 0LL);
    // Example: widths 50, 60 and 70 in a control 150 wide total 180, which is more than 144, so
    // the strip scrolls and TabLimit becomes 114.
    scrolling_ = width_ - 6 < total;
    if (!scrolling_ || widths_.empty())
        firstShown_ = 0;
    else
        firstShown_ = std::clamp(firstShown_, 0, TabCount() - 1);
}

int TabStripLayout::TabsWidth() const {
    int sum = 0;
    for (int i = std::max(firstShown_, 0); i < TabCount(); ++i)
        sum += TabWidth(i);
    return sum + 3;
}

std::vector<TabStripLayout::ShownTab> TabStripLayout::ShownTabs() const {
    std::vector<ShownTab> shown;
    int x = kTabsLeft;
    for (int i = firstShown_; i < TabCount(); ++i) {
        const int w = TabWidth(i);
        // In the example above, tab 0 ends at 54 and tab 1 at 114, both within 114; tab 2 would
        // end at 184, so the loop stops and no later tab is listed, however narrow.
        if (x + w > TabLimit())
            break;
        shown.push_back({i, x, w});
        x += w;
    }
    return shown;
}

int TabStripLayout::TabAt(QPoint point, int tabBottom) const {
    for (const ShownTab& tab : ShownTabs()) {
        const QRect area(tab.Left, kTabTop, tab.Width, tabBottom - kTabTop);
        if (area.contains(point))
            return tab.Index;
    }
    return -1;
}

TabStripLayout::Press TabStripLayout::PressAt(QPoint point) const {
    if (!scrolling_)
        return Press::None;
    if (LeftButton().contains(point))
        return Press::LeftButton;
    if (RightButton().contains(point))
        return Press::RightButton;
    return Press::None;
}

void TabStripLayout::ScrollLeft() {
    firstShown_ = std::max(firstShown_ - 1, 0);
}

void TabStripLayout::ScrollRight() {
    // With no tabs the upper bound is 0, so the position stays at 0.
    firstShown_ = std::min(firstShown_ + 1, std::max(TabCount() - 1, 0));
}
