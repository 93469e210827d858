#pragma once

#include "platform/Jpeg.h"

#include <QImage>
#include <QString>

// Pictures drawn with Qt handed to the JPEG writer.
namespace tools {

// The pixels of `image` as 8-bit RGB rows, top to bottom.
platform::RgbImage RgbPicture(const QImage& image);

// Writes the picture as a JPEG file; false, with the file named on the error
// output, when it cannot be encoded or written.
bool WriteJpegPicture(const QImage& picture, const QString& path, int quality = 90);

} // namespace tools
