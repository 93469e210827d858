#pragma once

#include <QRect>
#include <QSize>
#include <QTemporaryDir>

#include <vector>

namespace testsupport {

// Gives the offscreen platform screens of the given sizes in place of its one
// of 800 x 600, the first one primary: for windows whose size follows the
// screen they open on. Made before the test's application, as a global of the
// test program; on another platform (a real or virtual X server for pictures)
// it does nothing.
class OffscreenScreen {
public:
    OffscreenScreen(int width, int height);
    // Side by side from the left.
    explicit OffscreenScreen(const std::vector<QSize>& sizes);
    // Each where its rectangle puts it on the desktop.
    explicit OffscreenScreen(const std::vector<QRect>& screens);

private:
    QTemporaryDir dir_;
};

} // namespace testsupport
