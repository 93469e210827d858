#include "support/OffscreenScreen.h"

#include <QFile>
#include <QStringList>

namespace testsupport {

OffscreenScreen::OffscreenScreen(int width, int height)
    : OffscreenScreen(std::vector<QSize>{{width, height}}) {}

OffscreenScreen::OffscreenScreen(const std::vector<QSize>& sizes) {
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen" || !dir_.isValid())
        return;
    QStringList screens;
    int left = 0;
    for (const QSize& size : sizes) {
        screens << QStringLiteral(R"({"name": "screen%1", "x": %2, "y": 0, "width": %3, "height": %4, )"
                                  R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})")
                       .arg(screens.size())
                       .arg(left)
                       .arg(size.width())
                       .arg(size.height());
        left += size.width();
    }
    const QString path = dir_.filePath(QStringLiteral("screen.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QStringLiteral(R"({"screens": [%1]})").arg(screens.join(QStringLiteral(", "))).toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
}

} // namespace testsupport
