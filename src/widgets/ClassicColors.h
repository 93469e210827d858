#pragma once

#include <QColor>

// The fixed colours the program's own controls paint with, as the classic desktop
// palette defines them, so that a control looks the same whatever the style.
namespace classic {

inline QColor ButtonFace() {
    return QColor(0xF0, 0xF0, 0xF0);
}
inline QColor ButtonShadow() {
    return QColor(0xA0, 0xA0, 0xA0);
}
inline QColor ButtonHighlight() {
    return QColor(0xFF, 0xFF, 0xFF);
}
inline QColor Menu() {
    return QColor(0xF0, 0xF0, 0xF0);
}
inline QColor Gray() {
    return QColor(0x80, 0x80, 0x80);
}
inline QColor Green() {
    return QColor(0x00, 0x80, 0x00);
}
inline QColor Red() {
    return QColor(0xFF, 0x00, 0x00);
}
inline QColor Yellow() {
    return QColor(0xFF, 0xFF, 0x00);
}
inline QColor Aqua() {
    return QColor(0x00, 0xFF, 0xFF);
}

} // namespace classic
