#pragma once

#include <QString>
#include <QWidget>
#include <QtTest>

namespace testsupport {

// Types `text` into `widget` a character at a time, as a keyboard or an input
// method delivers it; QTest::keyClicks takes Latin-1 characters only.
inline void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace testsupport
