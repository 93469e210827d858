#pragma once

#include <array>
#include <cstdint>

namespace testsupport {

// Makes the calling thread keep to file permissions for the lifetime of the
// object, as a normal user does: when it runs as root, it gives up the
// capabilities that let it read, write and search any folder or file, and
// takes them back afterwards. A normal user has nothing to give up.
class ScopedWithoutPermissionOverrides {
public:
    ScopedWithoutPermissionOverrides();
    ~ScopedWithoutPermissionOverrides();
    ScopedWithoutPermissionOverrides(const ScopedWithoutPermissionOverrides&) = delete;
    ScopedWithoutPermissionOverrides& operator=(const ScopedWithoutPermissionOverrides&) = delete;

    // False when the thread still may pass over permissions (capabilities it could not give up).
    bool active() const { return active_; }

private:
    std::array<std::uint32_t, 2> savedEffective_{};
    bool dropped_ = false;
    bool active_ = false;
};

} // namespace testsupport
