#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// Runs `write` (true when it reports success) once without a limit, to learn
// the size of the file at `path` it writes, and then, from the file as it was
// before, once with the files of this process limited to each size below
// that: a disk that fills up at every byte of the new file. Each limited run
// must report failure, leave the file byte for byte as it was (or missing, as
// it was) and leave no other file in its folder. Returns the first thing that
// went wrong; empty when nothing did.
//
// A writer that changes a file in place writes only some of its bytes: `only`
// then names the ranges [from, to) of sizes to try (the others fail the same
// way as the nearest one below them).
struct ByteRange {
    std::size_t from = 0;
    std::size_t to = 0;
};
std::string FailAtEveryByte(const QString& path, const std::function<bool()>& write,
                            const std::vector<ByteRange>& only = {});

} // namespace testsupport
