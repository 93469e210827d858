#pragma once

#include <QAction>
#include <QString>
#include <QToolBar>

// Adds a command to a window's toolbar under an object name, so that tests
// and style sheets can find it.
template <typename Slot>
QAction* AddToolAction(QToolBar* bar, const char* name, const QString& text, const QObject* receiver,
                       Slot slot) {
    QAction* action = bar->addAction(text, receiver, std::move(slot));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}
