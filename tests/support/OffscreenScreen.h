#pragma once

#include <QSize>
#include <QTemporaryDir>

#include <vector>

namespace testsupport {

// Gives the offscreen platform screens of the given sizes in place of its one
// of 800 x 600, side by side from the left, the first one primary: for windows
// whose size follows the screen they open on. Made before the test's
// application, as a global of the test program; on another platform (a real
// or virtual X server for pictures) it does nothing.
class OffscreenScreen {
public:
    OffscreenScreen(int width, int height);
    explicit OffscreenScreen(const std::vector<QSize>& sizes);

private:
    QTemporaryDir dir_;
};

} // namespace testsupport
