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

// Every command of the tool bar shows whole inside its window, or in the
// menu of the bar's extension button where the bar is too short for it.
QString ToolBarOutOfReach(const QToolBar& bar);

} // namespace testsupport
