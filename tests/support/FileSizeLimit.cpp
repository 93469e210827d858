/*
 * Simulates a full disk by lowering this process's soft file-size limit, and uses that to check
 * that a writer fails cleanly at every size its file could reach. ScopedFileSizeLimit saves and
 * restores both the soft limit and the SIGXFSZ handler. FailAtEveryByte writes once without a
 * limit, puts the old file back, then repeats the write under each limit.
 */
#include "support/FileSizeLimit.h"

#include "platform/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <optional>
#include <sys/resource.h>

namespace testsupport {

ScopedFileSizeLimit::ScopedFileSizeLimit(std::uint64_t bytes) {
    // Past the limit the system sends SIGXFSZ, which would end the test; ignored,
    // the write fails with EFBIG instead.
    savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    // When the limit cannot be read, active_ stays false, and the destructor only restores the
    // signal handler.
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    savedSoft_ = limit.rlim_cur;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
    if (active_) {
        rlimit limit{};
        // The current hard limit is read again so that only the soft limit is put back.
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(savedSoft_);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::signal(SIGXFSZ, savedSignal_);
}

std::string FailAtEveryByte(const QString& path, const std::function<bool()>& write,
                            const std::vector<ByteRange>& only) {
    const std::optional<platform::Bytes> before = platform::ReadFileBytes(path);
    const QDir folder = QFileInfo(path).absoluteDir();
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden);
    // Returns the file to its state before the first write: its old bytes, or no file when there
    // was none.
    const auto restore = [&] {
        if (before)
            platform::WriteFileBytes(path, *before);
        else
            QFile::remove(path);
    };
    if (!write())
        return "the write fails without a limit";
    const std::optional<platform::Bytes> after = platform::ReadFileBytes(path);
    if (!after)
        return "the write leaves no file";
    restore();
    const auto tried = [&](std::size_t limit) {
        if (only.empty())
            return true;
        for (const ByteRange& range : only)
            if (limit >= range.from && limit < range.to)
                return true;
        return false;
    };
    // Limits run from 0 to one below the full size, so each run cuts the write short; a 100-byte
    // result gives runs at limits 0 to 99.
    for (std::size_t limit = 0; limit < after->size(); ++limit) {
        if (!tried(limit))
            continue;
        bool reported = false;
        {
            ScopedFileSizeLimit full(limit);
            if (!full.active())
                return "no file size limit can be set";
            // The limit object ends before the checks, so reading the file and listing the folder
            // run without the limit.
            reported = !write();
        }
        const std::string at = " with the disk full at byte " + std::to_string(limit);
        if (!reported)
            return "the write reports success" + at;
        if (platform::ReadFileBytes(path) != before)
            return "the file changed" + at;
        // The listing is compared with the one taken before the first write, which catches
        // temporary files that a failed write leaves behind.
        if (folder.entryList(QDir::Files | QDir::Hidden) != files)
            return "a file is left beside it" + at;
    }
    return {};
}

} // namespace testsupport
