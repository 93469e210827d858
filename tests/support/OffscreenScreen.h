#pragma once

#include <QTemporaryDir>

namespace testsupport {

// Gives the offscreen platform one screen of the given size in place of its
// 800 x 600, for windows whose size follows the screen. Made before the test's
// application, as a global of the test program; on another platform (a real
// or virtual X server for pictures) it does nothing.
class OffscreenScreen {
public:
    OffscreenScreen(int width, int height);

private:
    QTemporaryDir dir_;
};

} // namespace testsupport
