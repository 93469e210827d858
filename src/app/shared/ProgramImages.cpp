#include "app/shared/ProgramImages.h"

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
    return i < std::size(kResources) ? QString::fromLatin1(kResources[i]) : QString();
}

} // namespace

QPixmap ProgramPixmap(ProgramImage image) {
    return QPixmap(ResourceOf(image));
}

QIcon ProgramIcon(ProgramImage image) {
    return QIcon(ProgramPixmap(image));
}

} // namespace app
