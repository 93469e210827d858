#pragma once

#include <cstdint>

namespace testsupport {

// Makes every write that would grow a file of this process past `bytes` fail
// (as on a full disk) for the lifetime of the object, and restores the former
// limit afterwards. Pipes and terminals are not affected.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(std::uint64_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    // False when the limit could not be set.
    bool active() const { return active_; }

private:
    std::uint64_t savedSoft_ = 0;
    void (*savedSignal_)(int) = nullptr;
    bool active_ = false;
};

} // namespace testsupport
