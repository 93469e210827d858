/*
 * Checks whether what a window holds can be reached on its screen; each public function returns a
 * sentence naming what is off, or an empty string when all is fine. Checks that can find several
 * faults join their sentences with "; ". Geometry is compared by mapping a widget's rectangle into
 * an ancestor's coordinates and testing containment. The scroll checks scroll their areas first,
 * so they leave scroll positions changed. The tool bar checks collect the actions a user can
 * reach, those shown whole on the bar or in the extension button's menu, and
 * NarrowedToolBarOutOfReach resizes the window and serves events until the bar folds.
 */
#include "support/WindowOnScreen.h"

#include "platform/screen/ScreenRoom.h"
#include "support/EventLoop.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace testsupport {

namespace {

// Formats as width x height at (x, y), for example "800 x 600 at (0, 0)".
QString RectText(const QRect& rect) {
    return QStringLiteral("%1 x %2 at (%3, %4)")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x())
        .arg(rect.y());
}

// The widget's rectangle in the coordinates of `outer`, an ancestor of it.
QRect RectIn(const QWidget& widget, const QWidget& outer) {
    // Mapping the widget's origin gives its top-left in outer's coordinates; the size is carried
    // over unchanged.
    return {widget.mapTo(&outer, QPoint(0, 0)), widget.size()};
}

} // namespace

QString FrameOffScreen(const QWidget& window) {
    // A null screen is reported in words rather than dereferenced.
    const QScreen* screen = window.screen();
    if (screen == nullptr)
        return QStringLiteral("%1 has no screen").arg(window.windowTitle());
    const QRect framed = platform::FramedGeometry(window);
    const QRect area = screen->availableGeometry();
    // On an 800 x 600 available area, a framed 820 x 500 at (0, 0) is not contained, so the text
    // names both rectangles.
    if (area.contains(framed))
        return {};
    return QStringLiteral("%1 takes %2 with its frame, beyond the screen's %3")
        .arg(window.windowTitle(), RectText(framed), RectText(area));
}

QString OutOfScrollReach(QScrollArea& area, QWidget& control) {
    const QWidget& window = *area.window();
    // An area that sticks out of its window is reported alone; scrolling could not bring the
    // control into view there.
    if (!window.rect().contains(RectIn(area, window)))
        return QStringLiteral("the scroll area lies at %1, beyond its window's %2")
            .arg(RectText(RectIn(area, window)), RectText(window.rect()));
    // Zero margins scroll just far enough for the control's edges to meet the viewport's; the new
    // scroll position stays after return.
    area.ensureWidgetVisible(&control, 0, 0);
    QWidget& viewport = *area.viewport();
    // Measured in the viewport, whose rectangle is the part of the scrolled content the user sees.
    const QRect shown = RectIn(control, viewport);
    if (viewport.rect().contains(shown))
        return {};
    return QStringLiteral("%1 \"%2\" lies at %3, beyond the scroll area's %4 when scrolled to")
        .arg(QString::fromLatin1(control.metaObject()->className()), control.objectName(), RectText(shown),
             RectText(viewport.rect()));
}

QString PanelOutOfReach(QWidget& panel) {
    QScrollArea* area = nullptr;
    // Walks up from the panel's parent and stops at the first scroll area, the innermost one.
    for (QWidget* outer = panel.parentWidget(); outer && !area; outer = outer->parentWidget())
        area = qobject_cast<QScrollArea*>(outer);
    if (area == nullptr)
        return QStringLiteral("\"%1\" lies in no scroll area").arg(panel.objectName());
    QStringList problems;
    // Only direct children visible relative to the panel are checked; each is scrolled to in turn,
    // so the area ends scrolled to the last one.
    for (QWidget* control : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (control->isVisibleTo(&panel))
            if (const QString problem = OutOfScrollReach(*area, *control); !problem.isEmpty())
                problems << problem;
    return problems.join(QStringLiteral("; "));
}

QString ScrolledInWindow(const QWidget& window) {
    QStringList problems;
    // findChildren searches the whole tree, so nested areas are checked too, and one area can add
    // two problems.
    for (const QScrollArea* area : window.findChildren<QScrollArea*>()) {
        const QWidget* content = area->widget();
        // Areas without content, or hidden within the window, are skipped.
        if (content == nullptr || !area->isVisibleTo(&window))
            continue;
        const QString name =
            QStringLiteral("the scroll area \"%1\" around %2 \"%3\"")
                .arg(area->objectName(), QString::fromLatin1(content->metaObject()->className()),
                     content->objectName());
        const QSize asked = content->sizeHint();
        // Either dimension falling short counts: content of 300 x 500 that asks for 320 x 400 is
        // reported.
        if (content->width() < asked.width() || content->height() < asked.height())
            problems << QStringLiteral("%1 gives it %2 x %3 of the %4 x %5 it asks for")
                            .arg(name)
                            .arg(content->width())
                            .arg(content->height())
                            .arg(asked.width())
                            .arg(asked.height());
        // isVisible needs the bar and all its ancestors shown, so a window that is not shown
        // reports no scroll bar.
        if (area->horizontalScrollBar()->isVisible() || area->verticalScrollBar()->isVisible())
            problems << QStringLiteral("%1 shows a scroll bar").arg(name);
    }
    return problems.join(QStringLiteral("; "));
}

QString OutOfReach(QWidget& control) {
    // Scrolled to the whole control: a scroll area's own ensureWidgetVisible
    // brings only a line edit's text cursor into view.
    for (QWidget* outer = control.parentWidget(); outer && !outer->isWindow(); outer = outer->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(outer); area && area->widget()) {
            // The rectangle is taken in the content widget's coordinates, which ensureVisible
            // expects.
            const QRect rect(control.mapTo(area->widget(), QPoint(0, 0)), control.size());
            // Margins of half the size plus one around the centre ask for the whole control: a 100
            // x 30 control gets margins of 51 and 16, one pixel past each edge.
            area->ensureVisible(rect.center().x(), rect.center().y(), rect.width() / 2 + 1,
                                rect.height() / 2 + 1);
        }
    // Unlike the scrolling loop, this one checks the window itself too, and the break after it
    // stops the walk there.
    for (const QWidget* outer = control.parentWidget(); outer; outer = outer->parentWidget()) {
        const QRect shown = RectIn(control, *outer);
        if (!outer->rect().contains(shown))
            return QStringLiteral("%1 \"%2\" lies at %3, beyond the %4 of %5 \"%6\" around it")
                .arg(QString::fromLatin1(control.metaObject()->className()), control.objectName(),
                     RectText(shown), RectText(outer->rect()),
                     QString::fromLatin1(outer->metaObject()->className()), outer->objectName());
        if (outer->isWindow())
            break;
    }
    return {};
}

namespace {

// The tool bar's extension button while it shows whole on the bar.
const QToolButton* ShownExtension(const QToolBar& bar) {
    // Qt's name for that button.
    const auto* extension = bar.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    // The button counts only when it is visible relative to the bar and lies wholly inside it.
    return extension && extension->isVisibleTo(&bar) && bar.rect().contains(extension->geometry()) ? extension
                                                                                                   : nullptr;
}

// The widget that stands for `action` on the bar, when it shows whole there.
QWidget* ShownOnBar(const QToolBar& bar, QAction* action) {
    QWidget* shown = bar.widgetForAction(action);
    // A widget that is hidden, or cut by the bar's edge, is not counted as reachable.
    return shown && shown->isVisibleTo(&bar) && bar.rect().contains(shown->geometry()) ? shown : nullptr;
}

// The commands a user can pick on the bar: those it shows whole and those of
// the menu Qt fills for its extension button with what it has no room for.
QList<QAction*> CommandsInReach(const QToolBar& bar) {
    const QToolButton* extension = ShownExtension(bar);
    // In a main window the button unfolds the bar into rows that show it all.
    if (extension && extension->menu() == nullptr)
        return bar.actions();
    // Otherwise only actions shown whole count, plus the extension menu's actions when a button
    // shows.
    QList<QAction*> commands;
    for (QAction* action : bar.actions())
        if (ShownOnBar(bar, action))
            commands << action;
    if (extension)
        commands << extension->menu()->actions();
    return commands;
}

// The command named `text` among `commands` and the menus they open.
QAction* FindCommand(const QList<QAction*>& commands, const QString& text) {
    for (QAction* action : commands) {
        // A hidden or disabled action is skipped together with any submenu it holds, so nothing
        // under it is found.
        if (!action->isVisible() || !action->isEnabled())
            continue;
        // A submenu is searched depth first, and the action that opens it is never matched by its
        // own text.
        if (action->menu() != nullptr) {
            if (QAction* found = FindCommand(action->menu()->actions(), text))
                return found;
        } else if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

QString ToolBarOutOfReach(const QToolBar& bar) {
    const QWidget& window = *bar.window();
    // A bar lying outside its window is reported alone, before any action is looked at.
    if (!window.rect().contains(RectIn(bar, window)))
        return QStringLiteral("the tool bar lies at %1, beyond its window's %2")
            .arg(RectText(RectIn(bar, window)), RectText(window.rect()));
    const QList<QAction*> reached = CommandsInReach(bar);
    QStringList cut;
    for (QAction* action : bar.actions()) {
        // Separators, hidden actions and reached actions are never listed as cut.
        if (action->isSeparator() || !action->isVisible() || reached.contains(action))
            continue;
        // A widget placed on the bar (a list box, a label) is not carried into
        // the extension's menu: cut off, it is gone.
        const QWidget* widget = bar.widgetForAction(action);
        // An action is named by its text, else by its widget's class and object name, else by the
        // action's object name.
        if (!action->text().isEmpty())
            cut << action->text();
        else if (widget != nullptr)
            cut << QStringLiteral("the %1 \"%2\"")
                       .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
        else
            cut << action->objectName();
    }
    if (cut.isEmpty())
        return {};
    return QStringLiteral("the tool bar leaves out of reach: %1").arg(cut.join(QStringLiteral(", ")));
}

QString NarrowedToolBarOutOfReach(QWidget& window, const QToolBar& bar) {
    // The width goes to the layout's minimum size hint while the height is kept; the bar folds
    // only once layout runs in the event loop.
    window.resize(window.minimumSizeHint().width(), window.height());
    // When the wait ends without an extension button showing whole, the width the window actually
    // took is reported.
    if (!ServeEventsUntil([&] { return ShownExtension(bar) != nullptr; }))
        return QStringLiteral("the tool bar shows no extension button in a window %1 wide")
            .arg(window.width());
    return ToolBarOutOfReach(bar);
}

bool ChooseOnToolBar(const QToolBar& bar, const QString& text) {
    const QList<QAction*> reached = CommandsInReach(bar);
    // Commands are tried first, so a command and a list-box item with the same text resolve to the
    // command.
    if (QAction* command = FindCommand(reached, text)) {
        command->trigger();
        return true;
    }
    for (QAction* action : reached)
        if (auto* box = qobject_cast<QComboBox*>(ShownOnBar(bar, action)); box && box->isEnabled())
            if (const int item = box->findText(text); item >= 0) {
                box->setCurrentIndex(item);
                return true;
            }
    return false;
}

} // namespace testsupport
