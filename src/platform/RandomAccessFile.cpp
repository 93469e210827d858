/*
 * Wraps a POSIX file descriptor for positioned reads and writes, turning each failure into a false
 * return with the system's error text kept in error_. readAt and writeAt loop over pread and
 * pwrite until the whole span is done. CopyFileRange streams a range through one reused buffer of
 * at most 1 MiB into a FileSink.
 */
#include "platform/RandomAccessFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace platform {

RandomAccessFile::~RandomAccessFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool RandomAccessFile::fail(int error) {
    error_ = SystemErrorText(error);
    return false;
}

bool RandomAccessFile::open(const QString& path, Mode mode) {
    // Reopening closes the earlier descriptor first, so one object can be reused for another file.
    if (fd_ >= 0)
        ::close(fd_);
    error_.clear();
    const int flags = (mode == Mode::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    fd_ = ::open(QFile::encodeName(path).constData(), flags);
    // Only ENOENT marks the file missing; other errors such as EACCES leave missing_ false.
    missing_ = fd_ < 0 && errno == ENOENT;
    return fd_ >= 0 || fail(errno);
}

std::uint64_t RandomAccessFile::size() {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        fail(errno);
        return 0;
    }
    return static_cast<std::uint64_t>(info.st_size);
}

bool RandomAccessFile::readAt(std::uint64_t offset, std::span<std::uint8_t> into) {
    std::size_t done = 0;
    while (done < into.size()) {
        const ssize_t got =
            ::pread(fd_, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
        // Interrupted by a signal: retried from the same offset.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(errno);
        // Zero bytes means end of file; the call fails rather than leave the span partly filled.
        if (got == 0) {
            error_ = QStringLiteral("The file ends early.");
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool RandomAccessFile::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put =
            ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        // A write of zero bytes would loop forever, so it is reported as EIO.
        if (put <= 0)
            return fail(put < 0 ? errno : EIO);
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool RandomAccessFile::sync() {
    // The data and the size; times of change need not reach the disk first.
    return ::fdatasync(fd_) == 0 || fail(errno);
}

bool RandomAccessFile::truncate(std::uint64_t size) {
    return ::ftruncate(fd_, static_cast<off_t>(size)) == 0 || fail(errno);
}

bool CopyFileRange(RandomAccessFile& from, std::uint64_t offset, std::uint64_t count, FileSink& to) {
    constexpr std::uint64_t kPiece = 1u << 20;
    // Sized to the smaller of count and 1 MiB: 3 MiB plus 5 bytes gives four pieces, the last of 5
    // bytes; a count of 0 allocates nothing and returns true.
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min(count, kPiece)));
    for (std::uint64_t done = 0; done < count;) {
        const std::span<std::uint8_t> next(piece.data(),
                                           static_cast<std::size_t>(std::min(count - done, kPiece)));
        if (!from.readAt(offset + done, next)) {
            // The read error is handed to the sink, so the caller finds every failure on `to`.
            to.fail(from.error());
            return false;
        }
        if (!to.write(next))
            return false;
        done += next.size();
    }
    return true;
}

} // namespace platform
