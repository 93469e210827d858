#pragma once

#include <QIcon>
#include <QPixmap>

// The program's small images (32 x 32, built in): the marks of a connected
// device and of no device in the main window's status bar, and the pictures
// of menu items and actions.
namespace app {

enum class ProgramImage {
    DeviceConnected, // image 0
    NoDevice,        // image 1
    Print,
    Model,
    Settings,
    Update,
    Help,
    About,
    Exit,
    Language1, // the first language of the language menu; the others follow
    Language2,
};

// A null pixmap only when the resource is missing from the build.
QPixmap ProgramPixmap(ProgramImage image);
QIcon ProgramIcon(ProgramImage image);

} // namespace app
