#pragma once

#include <QString>

namespace testsupport {

// Points AppPath at `folder` (a trailing "/" is added when missing) for the
// lifetime of the object and restores the former value afterwards. The user's
// folder (UserDataPath) is `userFolder`, or `folder` too when none is given, so
// that files the program writes land in the test's folder.
class ScopedAppPath {
public:
    explicit ScopedAppPath(const QString& folder, const QString& userFolder = {});
    ~ScopedAppPath();
    ScopedAppPath(const ScopedAppPath&) = delete;
    ScopedAppPath& operator=(const ScopedAppPath&) = delete;

private:
    QString savedApp_;
    QString savedUser_;
};

} // namespace testsupport
