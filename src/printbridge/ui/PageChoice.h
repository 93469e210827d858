#pragma once

#include <functional>

class QAction;
class QActionGroup;
class QMenu;
class QToolBar;

// The page a window shows, chosen on its tool bar: a button that reads
// "Page 2 of 3" and opens the list of pages, a submenu in the menu of the
// bar's extension button where the bar is too short, so that every page
// stays within reach on a small screen.
class PageChoice {
public:
    // `choose` gets the page chosen, counted from 0.
    PageChoice(QToolBar* bar, const char* name, std::function<void(int)> choose);

    // Shows `page` (from 0) of `count` as the current one.
    void show(int page, int count);

private:
    QMenu* menu_;
    QAction* action_;
    QActionGroup* pages_;
    std::function<void(int)> choose_;
};
