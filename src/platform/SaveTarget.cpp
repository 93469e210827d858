#include "platform/SaveTarget.h"

#include "platform/FileBytes.h"

#include <QByteArrayView>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0)
        ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

namespace {

// The system follows at most this many symbolic links in one path.
constexpr int kMaxLinksFollowed = 40;

// A path cut before its last name: "a/b/c" into "a/b/" and "c", "c" into ""
// and "c", "a/" into "a/" and "".
struct SplitPath {
    QByteArray folder;
    QByteArray name;
};

SplitPath Split(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return {path.left(slash + 1), path.mid(slash + 1)};
}

bool IsDotName(QByteArrayView name) {
    return name == "." || name == "..";
}

// Opens `path` from `base` as a folder, only to work in it: the system
// resolves it, and an empty path is `base` itself (searched, as the system
// searches the folder of a last name). -1 with errno set on failure.
int OpenFolder(int base, const QByteArray& path) {
    return ::openat(base, path.isEmpty() ? "." : path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// What the system says when a path it is to open for writing names a folder
// (its last name is empty, "." or ".."): the error met on the way there, or
// "Is a directory". A name followed by "/" is not looked up at all: the system
// only searches the folder holding it.
int FolderPathError(int base, QByteArray path) {
    while (path.endsWith('/'))
        path.chop(1);
    if (path.isEmpty())
        return EISDIR; // the root folder
    const SplitPath split = Split(path);
    const int fd = OpenFolder(base, IsDotName(split.name) ? path : split.folder + '.');
    if (fd < 0)
        return errno;
    ::close(fd);
    return EISDIR;
}

std::optional<QByteArray> ReadLink(int folder, const QByteArray& name) {
    char target[PATH_MAX];
    const ssize_t size = ::readlinkat(folder, name.constData(), target, sizeof target);
    if (size < 0)
        return std::nullopt;
    if (size == static_cast<ssize_t>(sizeof target)) {
        errno = ENAMETOOLONG;
        return std::nullopt;
    }
    return QByteArray(target, size);
}

SaveTargetSearch Failed(int error) {
    return {std::nullopt, SystemErrorText(error)};
}

SaveTargetSearch Found(FileDescriptor folder, const QByteArray& name, std::optional<struct stat> existing) {
    return {SaveTarget{std::move(folder), name, existing}, {}};
}

// Follows the links at the last name of `path` to the file they lead to.
SaveTargetSearch FollowToLastName(const QByteArray& path) {
    FileDescriptor linkFolder; // where a relative link target starts; first the working folder
    QByteArray next = path;
    for (int linksFollowed = 0;; ++linksFollowed) {
        const int from = linkFolder.valid() ? linkFolder.get() : AT_FDCWD;
        const SplitPath split = Split(next);
        if (split.name.isEmpty() || IsDotName(split.name))
            return Failed(FolderPathError(from, next));
        FileDescriptor folder(OpenFolder(from, split.folder));
        if (!folder.valid())
            return Failed(errno);
        struct stat info {};
        if (::fstatat(folder.get(), split.name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? Found(std::move(folder), split.name, std::nullopt) : Failed(errno);
        if (S_ISREG(info.st_mode))
            return Found(std::move(folder), split.name, info);
        if (S_ISDIR(info.st_mode))
            return Failed(EISDIR);
        if (!S_ISLNK(info.st_mode))
            return {std::nullopt, QStringLiteral("Not a regular file")};
        if (linksFollowed == kMaxLinksFollowed)
            return Failed(ELOOP);
        const std::optional<QByteArray> target = ReadLink(folder.get(), split.name);
        if (!target)
            return Failed(errno);
        next = *target;
        linkFolder = std::move(folder);
    }
}

// Whether the system meets more links than it follows on its way through
// `path`: the links in folders count as well, and only the system sees those.
bool TooManyLinksOnTheWay(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP;
    ::close(fd);
    return false;
}

} // namespace

SaveTargetSearch FindSaveTarget(const QByteArray& path) {
    if (path.isEmpty())
        return Failed(ENOENT);
    // The system takes a path only with its ending zero within PATH_MAX bytes.
    if (path.size() >= PATH_MAX)
        return Failed(ENAMETOOLONG);
    SaveTargetSearch found = FollowToLastName(path);
    if (found.target && TooManyLinksOnTheWay(path))
        return Failed(ELOOP);
    return found;
}

} // namespace platform
