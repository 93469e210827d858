/*
 * Hands Qt's offscreen platform a JSON file that lists screens and appends that file to
 * QT_QPA_PLATFORM. The file is written into a temporary folder that lives as long as the object.
 * The size constructors place screens left to right and forward to the rectangle constructor,
 * which does all the work. Nothing happens unless the variable is exactly "offscreen", so a second
 * object, or a variable that already carries options, changes nothing.
 */
#include "support/OffscreenScreen.h"

#include <QFile>
#include <QStringList>

namespace testsupport {

namespace {

// Sizes 800 x 600 and 1024 x 768 give rectangles at x 0 and x 800, both at y 0.
std::vector<QRect> SideBySide(const std::vector<QSize>& sizes) {
    std::vector<QRect> screens;
    int left = 0;
    for (const QSize& size : sizes) {
        screens.emplace_back(QPoint(left, 0), size);
        left += size.width();
    }
    return screens;
}

} // namespace

OffscreenScreen::OffscreenScreen(int width, int height)
    : OffscreenScreen(std::vector<QSize>{{width, height}}) {}

OffscreenScreen::OffscreenScreen(const std::vector<QSize>& sizes) : OffscreenScreen(SideBySide(sizes)) {}

OffscreenScreen::OffscreenScreen(const std::vector<QRect>& screens) {
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen" || !dir_.isValid())
        return;
    QStringList entries;
    for (const QRect& screen : screens)
        entries << QStringLiteral(R"({"name": "screen%1", "x": %2, "y": %3, "width": %4, "height": %5, )"
                                  R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})")
                       .arg(entries.size())
                       .arg(screen.x())
                       .arg(screen.y())
                       .arg(screen.width())
                       .arg(screen.height());
    const QString path = dir_.filePath(QStringLiteral("screen.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QStringLiteral(R"({"screens": [%1]})").arg(entries.join(QStringLiteral(", "))).toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
}

} // namespace testsupport
