#pragma once

#include <QString>

class QScrollArea;
class QToolBar;
class QWidget;

// Checks that a window is usable on its screen, each giving what is wrong in
// words, or an empty text.
namespace testsupport {

// The window with the most its frame and title bar may add
// (platform::FramedGeometry) lies wholly in the available area of its screen.
QString FrameOffScreen(const QWidget& window);

// The scroll area lies wholly inside its window, and scrolled to `control`
// it shows the control whole.
QString OutOfScrollReach(QScrollArea& area, QWidget& control);

// Every control and label laid out directly on `panel` can be scrolled into
// view by the scroll area around the panel; a panel without one is named.
QString PanelOutOfReach(QWidget& panel);

// Every scroll area of the window shows all it holds, at no less than the size
// that asks for and without a scroll bar: a window where its screen has room.
QString ScrolledInWindow(const QWidget& window);

// Scrolled to by every scroll area around it, the control lies whole inside
// each of its ancestors up to its window.
QString OutOfReach(QWidget& control);

// Every command and widget of the tool bar shows whole inside its window, or
// the command is in the menu of the bar's extension button where the bar is
// too short for it (a widget is never carried there).
QString ToolBarOutOfReach(const QToolBar& bar);

// Narrows the shown window to the least width its layout allows, so that its
// tool bar puts what it has no room for into its extension button's menu,
// and gives what of the bar is then out of reach (ToolBarOutOfReach), or
// that the bar did not fold at all.
QString NarrowedToolBarOutOfReach(QWidget& window, const QToolBar& bar);

// Chooses `text` on the tool bar as a user can: a command the bar shows or
// holds in its extension button's menu, or one in a menu such a command opens,
// is triggered; else a list box the bar shows whole is set to that item.
// False when the bar offers no way to it.
bool ChooseOnToolBar(const QToolBar& bar, const QString& text);

} // namespace testsupport
