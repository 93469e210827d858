#include "platform/FileBytes.h"

#include "platform/RandomAccessFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <vector>

#include <cerrno>
#include <climits>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {
namespace {

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// The system follows at most this many symbolic links in one path.
constexpr int kMaxLinksFollowed = 40;

// The file a save writes, or the system's error number when the path leads to none.
struct SaveTarget {
    QByteArray file;
    int error = 0;
};

// Puts the names of `path` on the stack of names still to walk, the first on top.
void PushNames(std::vector<QByteArray>& names, const QByteArray& path) {
    const QList<QByteArray> parts = path.split('/');
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        if (!part->isEmpty() && *part != ".")
            names.push_back(*part);
    }
}

QByteArray ParentOf(const QByteArray& folder) {
    const qsizetype slash = folder.lastIndexOf('/');
    return slash > 0 ? folder.left(slash) : QByteArray("/");
}

QByteArray Join(const QByteArray& folder, const QByteArray& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The working folder as the system has it: real folders only.
std::optional<QByteArray> CurrentFolder() {
    char folder[PATH_MAX];
    if (::getcwd(folder, sizeof folder) == nullptr)
        return std::nullopt;
    return QByteArray(folder);
}

std::optional<QByteArray> ReadLink(const QByteArray& link) {
    char target[PATH_MAX];
    const ssize_t size = ::readlink(link.constData(), target, sizeof target);
    if (size < 0)
        return std::nullopt;
    if (size == static_cast<ssize_t>(sizeof target)) {
        errno = ENAMETOOLONG;
        return std::nullopt;
    }
    return QByteArray(target, size);
}

// Resolves `path` as the system does when it opens it: name by name, each
// link followed where it is met, so that a ".." after a linked folder climbs
// from the folder the link leads to. What it gives holds no link; a last name
// that is not there (also at the end of a chain of links) is the file a save
// creates.
SaveTarget ResolveSaveTarget(const QByteArray& path) {
    if (path.isEmpty())
        return {{}, ENOENT};
    const std::optional<QByteArray> start = path.startsWith('/') ? QByteArray("/") : CurrentFolder();
    if (!start)
        return {{}, errno};
    QByteArray reached = *start;
    std::vector<QByteArray> names;
    PushNames(names, path);
    int linksFollowed = 0;
    while (!names.empty()) {
        const QByteArray name = std::move(names.back());
        names.pop_back();
        if (name == "..") {
            reached = ParentOf(reached);
            continue;
        }
        const QByteArray entry = Join(reached, name);
        struct stat info {};
        if (::lstat(entry.constData(), &info) != 0) {
            if (errno == ENOENT && names.empty())
                return {entry};
            return {{}, errno};
        }
        if (!S_ISLNK(info.st_mode)) {
            reached = entry;
            continue;
        }
        if (++linksFollowed > kMaxLinksFollowed)
            return {{}, ELOOP};
        const std::optional<QByteArray> target = ReadLink(entry);
        if (!target)
            return {{}, errno};
        if (target->startsWith('/'))
            reached = "/";
        PushNames(names, *target);
    }
    return {reached};
}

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

// Removes what earlier saves of `target` that were cut off left beside it,
// and nothing else. Failures are passed over: they do not concern this save.
void RemoveLeftoversOf(const QByteArray& target) {
    const QFileInfo info(QFile::decodeName(target));
    const QByteArray targetName = Native(info.fileName());
    DIR* folder = ::opendir(Native(info.absolutePath()).constData());
    if (folder == nullptr)
        return;
    while (const dirent* entry = ::readdir(folder)) {
        if (IsNewFileName(entry->d_name, targetName))
            RemoveLeftover(::dirfd(folder), entry->d_name);
    }
    ::closedir(folder);
}

// A new file beside the one being saved, written and flushed before it takes
// that file's place.
class NewFile final : public FileSink {
public:
    ~NewFile() override {
        if (fd_ >= 0)
            ::close(fd_);
        if (!name_.isEmpty())
            ::unlink(name_.constData());
    }

    // Creates "<target>.~quzsave-XXXXXXXX~" next to the target. A new file is created
    // with the permissions the umask leaves of 0666 (or 0600 for OwnerOnly),
    // then takes those of the file it replaces, or 0600 for OwnerOnly.
    bool create(const QByteArray& target, FileAccess access) {
        struct stat old {};
        const bool replaces = ::stat(target.constData(), &old) == 0;
        if (!replaces && errno != ENOENT)
            return fail(errno);
        const mode_t createMode = access == FileAccess::OwnerOnly ? 0600 : 0666;
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            name_ = NewFileName(target);
            fd_ = ::open(name_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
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
        if (replaces) {
            // The owner and group stay where the process may keep them (it
            // may not give a file away); the permissions always stay.
            if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
                [[maybe_unused]] const int kept = ::fchown(fd_, old.st_uid, old.st_gid);
            }
            if (::fchmod(fd_, old.st_mode & 07777) != 0)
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
    bool commit(const QByteArray& target) {
        if (failed_)
            return false;
        if (::fsync(fd_) != 0)
            return fail(errno);
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            return fail(errno);
        if (::rename(name_.constData(), target.constData()) != 0)
            return fail(errno);
        name_.clear();
        syncFolder(target);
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
    static void syncFolder(const QByteArray& target) {
        const QByteArray folder = Native(QFileInfo(QFile::decodeName(target)).absolutePath());
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        [[maybe_unused]] const int synced = ::fsync(fd);
        ::close(fd);
    }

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
    const SaveTarget target = ResolveSaveTarget(Native(path));
    if (target.error != 0)
        return FileWriteResult::Failed(SystemErrorText(target.error));
    RemoveLeftoversOf(target.file);
    NewFile file;
    if (file.create(target.file, access)) {
        produce(file);
        if (file.commit(target.file))
            return FileWriteResult::Saved();
    }
    return FileWriteResult::Failed(file.error());
}

FileWriteResult WriteFileBytes(const QString& path, std::span<const std::uint8_t> data, FileAccess access) {
    return WriteFileStreamed(
        path, [data](FileSink& sink) { sink.write(data); }, access);
}

} // namespace platform
