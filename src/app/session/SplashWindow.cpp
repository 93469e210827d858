/*
 * Builds the start-up splash: a frameless window whose label fills it with the start picture. It
 * takes the picture's size when the file reads and decodes, and the default size otherwise, then
 * centres itself on the primary screen.
 */
#include "app/session/SplashWindow.h"

#include "data/AppGlobals.h"
#include "platform/FileBytes.h"
#include "widgets/RemotePictureView.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

namespace app {
namespace {

// 16 << 20 is 16 MiB, the limit handed to ReadFileBytes for the picture.
constexpr std::size_t kMaxPictureFile = 16u << 20;

} // namespace

SplashWindow::SplashWindow(const QString& programFolder)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), picture_(new QLabel(this)) {
    setObjectName(QStringLiteral("FrmLogin"));
    picture_->setObjectName(QStringLiteral("imglogin"));
    picture_->setScaledContents(true);
    QSize size(kWidth, kHeight);
    const QString path = AppFilePath(programFolder + u'/', u"help\\images\\Start.JPG");
    // A picture that does not read leaves the window empty.
    if (const auto bytes = platform::ReadFileBytes(path, kMaxPictureFile)) {
        if (const QImage image = DecodeJpegPicture(*bytes); !image.isNull()) {
            size = image.size();
            picture_->setPixmap(QPixmap::fromImage(image));
        }
    }
    setFixedSize(size);
    // Set after the size is fixed, so the label covers the final rectangle.
    picture_->setGeometry(rect());
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void SplashWindow::showNow() {
    show();
    // repaint paints synchronously instead of queuing an update.
    repaint();
}

} // namespace app
