#pragma once

#include "platform/BinaryIO.h"

#include <QColor>

// Picture files of one colour for the print bridge tests.
namespace printtest {

platform::Bytes SolidJpeg(int width, int height, QColor color);
platform::Bytes SolidBmp(int width, int height, QColor color);

// The first bytes of a GIF file, which the bridge does not take.
platform::Bytes GifHead();

} // namespace printtest
