#pragma once

#include <QString>

class QWidget;

// Pictures of widgets for the developer notes: with QUZ_SCREENSHOT_DIR set, a
// picture test writes what it paints there, in the Chinese font that
// scripts/setup.sh installs.
namespace testsupport {

// The folder QUZ_SCREENSHOT_DIR names; empty when it is not set.
QString ScreenshotFolder();

// When pictures are written, makes the Chinese font the application's font;
// false when that font is not installed. True when no pictures are written.
bool UseScreenshotFont();

// Paints the widget into a picture and, when pictures are written, saves it
// under `name`; false when the picture is empty or cannot be saved.
bool KeepPicture(QWidget& widget, const QString& name);

} // namespace testsupport
