#pragma once

#include "platform/Jpeg.h"

#include <QImage>

// Pictures drawn with Qt handed to the JPEG writer.
namespace tools {

// The pixels of `image` as 8-bit RGB rows, top to bottom.
platform::RgbImage RgbPicture(const QImage& image);

} // namespace tools
