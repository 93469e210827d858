#pragma once

#include "support/PermissionOverrides.h"

#include <QFileDevice>
#include <QString>

#include <optional>

namespace testsupport {

// Makes a folder read-only for the lifetime of the object: its permissions
// lose every write bit, and when the test runs as root, the calling thread
// gives up the capabilities that would let it write there anyway. Both are
// restored afterwards.
class ScopedReadOnlyFolder {
public:
    explicit ScopedReadOnlyFolder(QString folder);
    ~ScopedReadOnlyFolder();
    ScopedReadOnlyFolder(const ScopedReadOnlyFolder&) = delete;
    ScopedReadOnlyFolder& operator=(const ScopedReadOnlyFolder&) = delete;

    // False when a file could still be made in the folder.
    bool active() const { return active_; }

private:
    QString folder_;
    QFileDevice::Permissions savedPermissions_;
    std::optional<ScopedWithoutPermissionOverrides> withoutOverrides_;
    bool active_ = false;
};

} // namespace testsupport
