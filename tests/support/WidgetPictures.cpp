/*
 * Reads QUZ_SCREENSHOT_DIR afresh on each call; while it is empty, neither the font nor any file
 * changes, and both steps report success.
 */
#include "support/WidgetPictures.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QWidget>

namespace testsupport {

QString ScreenshotFolder() {
    return qEnvironmentVariable("QUZ_SCREENSHOT_DIR");
}

bool UseScreenshotFont() {
    if (ScreenshotFolder().isEmpty())
        return true;
    // Any Simplified Chinese family counts as present before the named family is set at 12 pixels.
    if (QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty())
        return false;
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    return true;
}

bool KeepPicture(QWidget& widget, const QString& name) {
    const QImage picture = widget.grab().toImage();
    if (picture.isNull())
        return false;
    const QString folder = ScreenshotFolder();
    // With no folder, any non-null picture counts as kept.
    return folder.isEmpty() || picture.save(QDir(folder).filePath(name));
}

} // namespace testsupport
