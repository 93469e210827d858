#include "support/WindowOnScreen.h"

#include "platform/screen/ScreenRoom.h"

#include <QAction>
#include <QScreen>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace testsupport {

namespace {

QString RectText(const QRect& rect) {
    return QStringLiteral("%1 x %2 at (%3, %4)")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x())
        .arg(rect.y());
}

// The widget's rectangle in the coordinates of `outer`, an ancestor of it.
QRect RectIn(const QWidget& widget, const QWidget& outer) {
    return {widget.mapTo(&outer, QPoint(0, 0)), widget.size()};
}

} // namespace

QString FrameOffScreen(const QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr)
        return QStringLiteral("%1 has no screen").arg(window.windowTitle());
    const QRect framed = platform::FramedGeometry(window);
    const QRect area = screen->availableGeometry();
    if (area.contains(framed))
        return {};
    return QStringLiteral("%1 takes %2 with its frame, beyond the screen's %3")
        .arg(window.windowTitle(), RectText(framed), RectText(area));
}

QString OutOfScrollReach(QScrollArea& area, QWidget& control) {
    const QWidget& window = *area.window();
    if (!window.rect().contains(RectIn(area, window)))
        return QStringLiteral("the scroll area lies at %1, beyond its window's %2")
            .arg(RectText(RectIn(area, window)), RectText(window.rect()));
    area.ensureWidgetVisible(&control, 0, 0);
    QWidget& viewport = *area.viewport();
    const QRect shown = RectIn(control, viewport);
    if (viewport.rect().contains(shown))
        return {};
    return QStringLiteral("%1 \"%2\" lies at %3, beyond the scroll area's %4 when scrolled to")
        .arg(QString::fromLatin1(control.metaObject()->className()), control.objectName(), RectText(shown),
             RectText(viewport.rect()));
}

QString PanelOutOfReach(QWidget& panel) {
    QScrollArea* area = nullptr;
    for (QWidget* outer = panel.parentWidget(); outer && !area; outer = outer->parentWidget())
        area = qobject_cast<QScrollArea*>(outer);
    if (area == nullptr)
        return QStringLiteral("\"%1\" lies in no scroll area").arg(panel.objectName());
    QStringList problems;
    for (QWidget* control : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (control->isVisibleTo(&panel))
            if (const QString problem = OutOfScrollReach(*area, *control); !problem.isEmpty())
                problems << problem;
    return problems.join(QStringLiteral("; "));
}

QString ToolBarOutOfReach(const QToolBar& bar) {
    const QWidget& window = *bar.window();
    if (!window.rect().contains(RectIn(bar, window)))
        return QStringLiteral("the tool bar lies at %1, beyond its window's %2")
            .arg(RectText(RectIn(bar, window)), RectText(window.rect()));
    // Qt's name for the button that opens the commands the bar has no room for.
    const auto* extension = bar.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    const bool extended =
        extension && extension->isVisibleTo(&bar) && bar.rect().contains(extension->geometry());
    QStringList cut;
    for (QAction* action : bar.actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QWidget* shown = bar.widgetForAction(action);
        const bool whole = shown && shown->isVisibleTo(&bar) && bar.rect().contains(shown->geometry());
        if (!whole && !extended)
            cut << (action->text().isEmpty() ? action->objectName() : action->text());
    }
    if (cut.isEmpty())
        return {};
    return QStringLiteral("the tool bar shows no way to %1").arg(cut.join(QStringLiteral(", ")));
}

} // namespace testsupport
