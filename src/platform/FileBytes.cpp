#include "platform/FileBytes.h"

#include "platform/RandomAccessFile.h"
#include "platform/SaveTarget.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {
namespace {

// The new file of a save is "<target>.~quzsave-XXXXXXXX~": a mark nobody types
// and a random number of exactly eight lowercase hexadecimal digits, so that
// the leftovers of saves are told from the user's own files by their name alone
// (a clash of numbers is settled by creating the file exclusively).
constexpr char kNewFileMark[] = ".~quzsave-";
constexpr char kNewFileEnd = '~';
constexpr qsizetype kNewFileDigits = 8;

QByteArray NewFileName(const QByteArray& target) {
    const QByteArray number =
        QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(kNewFileDigits, '0');
    return target + kNewFileMark + number + kNewFileEnd;
}

// Whether a folder entry is named exactly as a new file of a save of `targetName`.
bool IsNewFileName(QByteArrayView entry, QByteArrayView targetName) {
    const QByteArrayView mark(kNewFileMark);
    if (entry.size() != targetName.size() + mark.size() + kNewFileDigits + 1 || !entry.startsWith(targetName))
        return false;
    const QByteArrayView suffix = entry.sliced(targetName.size());
    if (!suffix.startsWith(mark) || !suffix.endsWith(kNewFileEnd))
        return false;
    const QByteArrayView digits = suffix.sliced(mark.size(), kNewFileDigits);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A save that is running holds a lock on its new file and writes it all the
// time; one cut off by a crash left it unlocked and untouched.
constexpr std::time_t kLeftoverAge = 10 * 60;

// Removes the new file `name` in the folder `folder` when it is a save's
// leftover: a plain file of this user, with no other link, untouched for a
// while and not locked. The name is never followed: a link, a folder or a file
// that changed under the check stays.
void RemoveLeftover(int folder, const char* name) {
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
        opened.st_nlink == 1 && opened.st_mtime + kLeftoverAge < std::time(nullptr) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        ::unlinkat(folder, name, 0);
    ::close(fd);
}

// Removes what earlier saves of the file `name` in `folder` that were cut off
// left beside it, and nothing else. Failures are passed over: they do not
// concern this save.
void RemoveLeftoversOf(int folder, const QByteArray& name) {
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* entries = ::fdopendir(fd);
    if (entries == nullptr) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (IsNewFileName(entry->d_name, name))
            RemoveLeftover(::dirfd(entries), entry->d_name);
    }
    ::closedir(entries);
}

// A new file beside the one being saved, written and flushed before it takes
// that file's place.
class NewFile final : public FileSink {
public:
    // A new file for `target`, which must outlive it.
    explicit NewFile(const SaveTarget& target) : target_(target) {}

    ~NewFile() override {
        if (fd_ >= 0)
            ::close(fd_);
        if (!name_.isEmpty())
            ::unlinkat(target_.folder.get(), name_.constData(), 0);
    }

    // Creates "<target>.~quzsave-XXXXXXXX~" next to the target. A new file is created
    // with the permissions the umask leaves of 0666 (or 0600 for OwnerOnly),
    // then takes those of the file it replaces, or 0600 for OwnerOnly.
    bool create(FileAccess access) {
        const mode_t createMode = access == FileAccess::OwnerOnly ? 0600 : 0666;
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            name_ = NewFileName(target_.name);
            fd_ = ::openat(target_.folder.get(), name_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           createMode);
            if (fd_ < 0 && errno != EEXIST) {
                const int error = errno;
                name_.clear();
                return fail(error);
            }
        }
        if (fd_ < 0) {
            name_.clear();
            return fail(EEXIST);
        }
        // Tells a save of the same file in another process that this one is
        // running (a file system without locks has the file's age to go by).
        [[maybe_unused]] const int locked = ::flock(fd_, LOCK_EX | LOCK_NB);
        if (access == FileAccess::OwnerOnly)
            return ::fchmod(fd_, 0600) == 0 || fail(errno);
        if (const std::optional<struct stat>& old = target_.existing) {
            // The owner and group stay where the process may keep them (it
            // may not give a file away); the permissions always stay.
            if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) {
                [[maybe_unused]] const int kept = ::fchown(fd_, old->st_uid, old->st_gid);
            }
            if (::fchmod(fd_, old->st_mode & 07777) != 0)
                return fail(errno);
        }
        return true;
    }

    bool write(std::span<const std::uint8_t> bytes) override {
        if (failed_)
            return false;
        const auto* next = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(fd_, next, left);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return fail(written < 0 ? errno : EIO);
            next += written;
            left -= static_cast<std::size_t>(written);
        }
        return true;
    }

    void fail(const QString& reason) override {
        if (!failed_)
            error_ = reason;
        failed_ = true;
    }

    // Flushes the file to the disk and puts it in the target's place.
    bool commit() {
        if (failed_)
            return false;
        if (::fsync(fd_) != 0)
            return fail(errno);
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            return fail(errno);
        const int folder = target_.folder.get();
        if (::renameat(folder, name_.constData(), folder, target_.name.constData()) != 0)
            return fail(errno);
        name_.clear();
        syncFolder();
        return true;
    }

    const QString& error() const { return error_; }

private:
    bool fail(int error) {
        fail(SystemErrorText(error));
        return false;
    }

    // Makes the rename itself last. The file is in place already, so a
    // failure here is no failure of the save.
    void syncFolder() const {
        const int fd = ::openat(target_.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        [[maybe_unused]] const int synced = ::fsync(fd);
        ::close(fd);
    }

    const SaveTarget& target_;
    QByteArray name_;
    int fd_ = -1;
    bool failed_ = false;
    QString error_;
};

} // namespace

FileWriteResult FileWriteResult::Failed(QString reason) {
    FileWriteResult result;
    result.failed_ = true;
    result.error_ = std::move(reason);
    return result;
}

QString SystemErrorText(int error) {
    return QString::fromStdString(std::generic_category().message(error));
}

std::optional<Bytes> ReadFileBytes(const QString& path, std::uint64_t maxSize) {
    RandomAccessFile file;
    if (!file.open(path, RandomAccessFile::Mode::Read))
        return std::nullopt;
    const std::uint64_t size = file.size();
    if (!file.error().isEmpty() || size > maxSize)
        return std::nullopt;
    // Read straight into its place: one allocation, no copy.
    Bytes bytes(static_cast<std::size_t>(size));
    if (!file.readAt(0, bytes))
        return std::nullopt;
    return bytes;
}

FileWriteResult WriteFileStreamed(const QString& path, const std::function<void(FileSink&)>& produce,
                                  FileAccess access) {
    const SaveTargetSearch search = FindSaveTarget(QFile::encodeName(path));
    if (!search.target)
        return FileWriteResult::Failed(search.error);
    const SaveTarget& target = *search.target;
    RemoveLeftoversOf(target.folder.get(), target.name);
    NewFile file(target);
    if (file.create(access)) {
        produce(file);
        if (file.commit())
            return FileWriteResult::Saved();
    }
    return FileWriteResult::Failed(file.error());
}

FileWriteResult WriteFileBytes(const QString& path, std::span<const std::uint8_t> data, FileAccess access) {
    return WriteFileStreamed(
        path, [data](FileSink& sink) { sink.write(data); }, access);
}

} // namespace platform
