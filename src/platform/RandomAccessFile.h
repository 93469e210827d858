#pragma once

#include "platform/FileBytes.h"

#include <QString>

#include <cstdint>
#include <span>

namespace platform {

// A file read at any offset without reading it whole, and changed in place
// where a format lets bytes be added at its end: every read and write is
// checked and either done whole or reported (error() says why).
class RandomAccessFile {
public:
    enum class Mode { Read, ReadWrite };

    RandomAccessFile() = default;
    ~RandomAccessFile();
    RandomAccessFile(const RandomAccessFile&) = delete;
    RandomAccessFile& operator=(const RandomAccessFile&) = delete;

    // Opens an existing file; false when it cannot be opened (missing() tells
    // whether it does not exist).
    bool open(const QString& path, Mode mode);
    bool missing() const { return missing_; }

    // The size of the file now; 0 after a failure.
    std::uint64_t size();

    // Fills `into` from `offset`; false when the file ends before or the read fails.
    bool readAt(std::uint64_t offset, std::span<std::uint8_t> into);
    // Writes all of `bytes` at `offset`.
    bool writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Flushes what was written to the disk.
    bool sync();
    // Cuts the file to `size` bytes.
    bool truncate(std::uint64_t size);

    const QString& error() const { return error_; }

private:
    bool fail(int error);

    int fd_ = -1;
    bool missing_ = false;
    QString error_;
};

// Copies `count` bytes from `offset` of `from` into `to`, a piece at a time;
// false, with `to` failed for the reason, when a read or write fails.
bool CopyFileRange(RandomAccessFile& from, std::uint64_t offset, std::uint64_t count, FileSink& to);

} // namespace platform
