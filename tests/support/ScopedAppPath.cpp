#include "support/ScopedAppPath.h"

#include "data/AppGlobals.h"

namespace testsupport {

ScopedAppPath::ScopedAppPath(const QString& folder) : saved_(AppPath) {
    AppPath = folder.endsWith(u'/') ? folder : folder + u'/';
}

ScopedAppPath::~ScopedAppPath() {
    AppPath = saved_;
}

} // namespace testsupport
