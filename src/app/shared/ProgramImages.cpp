/*
 * Maps each ProgramImage to a Qt resource path by its enum position. Each image is offered as a
 * pixmap, or as an icon whose engine loads the pixmap only when it is first needed. Every
 * ProgramIcon call makes a new engine with its own cache.
 */
#include "app/shared/ProgramImages.h"

#include <QIconEngine>

#include <iterator>

namespace app {
namespace {

// In the order of ProgramImage.
constexpr const char* kResources[] = {
    ":/images/device-connected.png",
    ":/images/device-absent.png",
    ":/images/print.png",
    ":/images/model.png",
    ":/images/settings.png",
    ":/images/update.png",
    ":/images/help.png",
    ":/images/about.png",
    ":/images/exit.png",
    ":/images/language-1.png",
    ":/images/language-2.png",
};

QString ResourceOf(ProgramImage image) {
    const auto i = std::size_t(image);
    // An enum value past the table gives an empty path, and so a null pixmap, instead of reading
    // beyond the array.
    return i < std::size(kResources) ? QString::fromLatin1(kResources[i]) : QString();
}

} // namespace

QPixmap ProgramPixmap(ProgramImage image) {
    return QPixmap(ResourceOf(image));
}

namespace {

// An icon read from its resource when it is first drawn: most pictures are
// those of menu items, which no one sees before the menu opens.
class ResourceIconEngine final : public QIconEngine {
public:
    explicit ResourceIconEngine(ProgramImage image) : image_(image) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    // A clone copies the cached icon and the read flag, so a copy made after first use does not
    // read again.
    QIconEngine* clone() const override { return new ResourceIconEngine(*this); }

private:
    // Loads on the first query of any kind, including isNull. The result is kept even when null,
    // so a missing resource is not retried.
    const QIcon& icon() {
        if (!read_) {
            icon_ = QIcon(ProgramPixmap(image_));
            read_ = true;
        }
        return icon_;
    }

    ProgramImage image_;
    QIcon icon_;
    bool read_ = false;
};

} // namespace

QIcon ProgramIcon(ProgramImage image) {
    return QIcon(new ResourceIconEngine(image));
}

} // namespace app
