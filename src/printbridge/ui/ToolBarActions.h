#pragma once

#include <QAction>
#include <QString>
#include <QToolBar>

class QMenu;

// Adds a command to a window's toolbar under an object name, so that tests
// and style sheets can find it.
template <typename Slot>
QAction* AddToolAction(QToolBar* bar, const char* name, const QString& text, const QObject* receiver,
                       Slot slot) {
    QAction* action = bar->addAction(text, receiver, std::move(slot));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// Adds a command that opens `menu`: on the bar a button that opens it at
// once, in the menu of the bar's extension button a submenu. A choice made
// this way stays within reach on a bar too short for it, where a widget put on
// the bar would be left out of that menu.
QAction* AddToolMenu(QToolBar* bar, const char* name, const QString& text, QMenu* menu);
