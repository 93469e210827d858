#pragma once

#include <QtGlobal>

#include <limits>

namespace app {

// A download's bytes in the units of a progress bar, which counts in ints:
// larger totals are shown in kilobytes.
inline int ProgressUnits(qint64 bytes, qint64 total) {
    return total > std::numeric_limits<int>::max() ? int(bytes / 1024) : int(bytes);
}

} // namespace app
