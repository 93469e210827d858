/*
 * Puts a menu's own action on a toolbar under an object name, and makes its tool button open the
 * menu on the first press instead of after a hold.
 */
#include "printbridge/ui/ToolBarActions.h"

#include <QMenu>
#include <QToolButton>

QAction* AddToolMenu(QToolBar* bar, const char* name, const QString& text, QMenu* menu) {
    QAction* action = menu->menuAction();
    action->setText(text);
    action->setObjectName(QString::fromLatin1(name));
    bar->addAction(action);
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
        button->setPopupMode(QToolButton::InstantPopup);
    return action;
}
