#pragma once

#include <QPoint>
#include <QRect>

#include <vector>

// Where the tabs of the owner-drawn tab strip lie and what a press hits, apart
// from painting. The tabs stand in one row from x = 4, from the first shown tab
// on; when they do not all fit, two scroll buttons at the right end move the first
// shown tab. Coordinates are those of the control, whose width is W and whose tab
// area ends at the bottom `tabBottom`.
class TabStripLayout {
public:
    static constexpr int kTabsLeft = 4;
    static constexpr int kTabTop = 6;
    static constexpr int kCaptionPadding = 12; // a tab is its caption's width + 12

    // Takes the tab widths for a control `width` pixels wide: the strip scrolls when
    // the tabs together are wider than W - 6, and the first shown tab is kept within
    // the tabs (0 when the strip does not scroll).
    void Measure(std::vector<int> widths, int width);

    int TabCount() const { return static_cast<int>(widths_.size()); }
    int TabWidth(int tab) const { return widths_.at(static_cast<std::size_t>(tab)); }
    bool Scrolling() const { return scrolling_; }
    int FirstShown() const { return firstShown_; }

    // The width the tabs from the first shown one on take, plus 3.
    int TabsWidth() const;

    // The right edge that a shown tab may not pass: W - 36 with scroll buttons, else W - 6.
    int TabLimit() const { return scrolling_ ? width_ - 36 : width_ - 6; }

    // The scroll buttons, right and bottom edges excluded.
    QRect LeftButton() const { return QRect(QPoint(width_ - 36, 6), QPoint(width_ - 21, 24)); }
    QRect RightButton() const { return QRect(QPoint(width_ - 20, 6), QPoint(width_ - 5, 24)); }

    // The tabs drawn, left to right: each with its left edge, up to the last tab that
    // ends within the tab limit.
    struct ShownTab {
        int Index;
        int Left;
        int Width;
    };
    std::vector<ShownTab> ShownTabs() const;

    // The shown tab whose area (x, 6) to (x + width, tabBottom), right and bottom
    // edges excluded, holds `point`; -1 for none.
    int TabAt(QPoint point, int tabBottom) const;

    // What a press at `point` does to the scroll position: in a scroll button it moves
    // the first shown tab by one, not past either end.
    enum class Press { None, LeftButton, RightButton };
    Press PressAt(QPoint point) const;
    void ScrollLeft();
    void ScrollRight();

private:
    std::vector<int> widths_;
    int width_ = 0;
    int firstShown_ = 0;
    bool scrolling_ = false;
};
