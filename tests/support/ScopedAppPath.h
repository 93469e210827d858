#pragma once

#include <QString>

namespace testsupport {

// Points AppPath at `folder` (a trailing "/" is added when missing) for the
// lifetime of the object and restores the former value afterwards.
class ScopedAppPath {
public:
    explicit ScopedAppPath(const QString& folder);
    ~ScopedAppPath();
    ScopedAppPath(const ScopedAppPath&) = delete;
    ScopedAppPath& operator=(const ScopedAppPath&) = delete;

private:
    QString saved_;
};

} // namespace testsupport
