/*
 * Builds a fixture tree of files, folders, links, pipes and device nodes in a temporary folder,
 * records it as a snapshot, and removes it. Every step goes through directory descriptors and the
 * *at calls, so no call needs a path that could be too long. The FixtureTree constructor makes the
 * top folder (and, for Depth::BeyondPathMax, a chain of long folders) with MakeFolders. It then
 * makes each entry with MakeEntry and applies any requested modes last. snapshot() walks the tree
 * through AddToSnapshot into a map from path to record, and the destructor empties the temporary
 * folder with RemoveAll. Link targets get kTreeRoot swapped for the tree's path when made and
 * swapped back when read, so records do not depend on where the temporary folder lies.
 */
#include "FileTreeFixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace filetree {
namespace {

// The first folder in the temporary folder, which holds everything of a tree.
constexpr char kTop[] = "tree";
// A deep tree lies under as many folders of this length as make its path
// longer than PATH_MAX.
constexpr std::size_t kDeepFolderLength = 200;

// Splits a path at '/' into its non-empty names, so doubled, leading and trailing slashes add
// nothing. For "a//b/": start 0 gives "a", then start 2 finds a slash at once and is skipped, then
// start 3 gives "b", and start 5 ends the loop, giving {"a", "b"}.
std::vector<std::string> Names(const std::string& path) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < path.size()) {
        // find gives npos once no slash is left; min turns that into the size, so the last name is
        // still taken and start then passes the end.
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start)
            names.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return names;
}

// Opens the folder `path` under `folder`, making what is missing.
int MakeFolders(int folder, const std::vector<std::string>& names) {
    // The caller's descriptor is duplicated because each step closes the descriptor it came from,
    // the first one included.
    int fd = ::dup(folder);
    for (const std::string& name : names) {
        // An existing folder is reused, so entries that share parents work; any other failure is
        // reported, and the open below is still tried.
        if (::mkdirat(fd, name.c_str(), 0755) != 0)
            EXPECT_EQ(errno, EEXIST) << name;
        // O_NOFOLLOW keeps a link on the way from being taken as a folder and followed out of the
        // tree.
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        EXPECT_GE(next, 0) << name;
        ::close(fd);
        fd = next;
    }
    // The caller owns the returned descriptor and must close it; with no names it is a duplicate
    // of folder, and after a failed open it is negative.
    return fd;
}

// A path ending in '/' is all folders and leaves name empty; otherwise the last name is made
// inside its parent. A non-empty link wins over kind, then a pipe, then a device, then a plain
// file; a folder needs nothing more once its folders exist. Example: "a/b.txt" makes folder a and
// a file b.txt holding the 7 bytes "a/b.txt".
void MakeEntry(int root, const FixtureEntry& entry, const QByteArray& rootPath) {
    std::vector<std::string> names = Names(entry.path);
    const bool isFolder = entry.path.ends_with('/');
    const std::string name = isFolder ? std::string() : names.back();
    if (!isFolder)
        names.pop_back();
    const int folder = MakeFolders(root, names);
    // ASSERT leaves only this call, so the remaining entries are still tried.
    ASSERT_GE(folder, 0) << entry.path;
    if (!entry.link.empty()) {
        // Every kTreeRoot in the target becomes the tree's full path, so "{root}/x" makes an
        // absolute link to x in the tree.
        const QByteArray target = QByteArray::fromStdString(entry.link).replace(kTreeRoot, rootPath);
        EXPECT_EQ(::symlinkat(target.constData(), folder, name.c_str()), 0) << entry.path;
    } else if (entry.kind == EntryKind::Pipe) {
        EXPECT_EQ(::mkfifoat(folder, name.c_str(), 0644), 0) << entry.path;
    } else if (entry.kind == EntryKind::NullDevice) {
        EXPECT_EQ(::mknodat(folder, name.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0) << entry.path;
    } else if (!isFolder) {
        // O_EXCL makes a second entry for the same file fail instead of overwriting the first.
        const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
        EXPECT_GE(fd, 0) << entry.path;
        EXPECT_EQ(::write(fd, entry.path.data(), entry.path.size()), static_cast<ssize_t>(entry.path.size()));
        // fchmod sets kFileMode exactly, since the mode given to openat is narrowed by the process
        // umask.
        EXPECT_EQ(::fchmod(fd, kFileMode), 0);
        ::close(fd);
    }
    ::close(folder);
}

// The names in a folder, without "." and "..".
std::vector<std::string> EntriesOf(int folder) {
    std::vector<std::string> names;
    // "." is reopened because fdopendir takes over the descriptor and closedir closes it; the
    // caller's folder stays open.
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = fd < 0 ? nullptr : ::fdopendir(fd);
    if (entries == nullptr) {
        if (fd >= 0)
            ::close(fd);
        // A folder that cannot be listed gives no names instead of failing.
        return names;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(entries);
    return names;
}

// Empties folder depth first without building a path, so trees deeper than PATH_MAX go too; folder
// itself stays. Failures are ignored so that as much as possible is removed.
void RemoveAll(int folder) {
    for (const std::string& name : EntriesOf(folder)) {
        struct stat info {};
        // AT_SYMLINK_NOFOLLOW makes a link count as a non-folder, so the link is unlinked and its
        // target left alone.
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            ::fchmodat(folder, name.c_str(), 0700, 0);
            const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner >= 0) {
                RemoveAll(inner);
                ::close(inner);
            }
            ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(folder, name.c_str(), 0);
        }
    }
}

// Keeps the permission, setuid, setgid and sticky bits in octal without a leading zero: a folder
// mode 040750 gives "750".
std::string ModeText(mode_t mode) {
    return QByteArray::number(mode & 07777, 8).toStdString();
}

std::string FileBytesOf(int folder, const std::string& name) {
    // O_NOFOLLOW makes the open fail if the name is a link; a file that cannot be opened is
    // recorded as "(unreadable)", and a read error keeps the bytes read so far.
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return "(unreadable)";
    std::string bytes;
    char buffer[4096];
    ssize_t size = 0;
    while ((size = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(size));
    ::close(fd);
    return bytes;
}

// Only a leading rootPath is turned back into kTreeRoot, so with rootPath "/t/tree" the target
// "/t/tree/a" is recorded as "link {root}/a"; a relative target stays as written.
std::string LinkRecord(int folder, const std::string& name, const QByteArray& rootPath) {
    char target[PATH_MAX];
    const ssize_t size = ::readlinkat(folder, name.c_str(), target, sizeof target);
    EXPECT_GT(size, 0) << name;
    // readlinkat does not end the text with a null, so its returned length bounds the bytes taken;
    // a failure (-1) gives an empty target.
    QByteArray written(target, std::max<ssize_t>(size, 0));
    if (!rootPath.isEmpty() && written.startsWith(rootPath))
        written.replace(0, rootPath.size(), kTreeRoot);
    return "link " + written.toStdString();
}

// Keys are prefix plus name, and folders recurse with "/" added, so folder a is keyed "a" and its
// file b "a/b".
void AddToSnapshot(int folder, const std::string& prefix, const QByteArray& rootPath,
                   TreeSnapshot& snapshot) {
    for (const std::string& name : EntriesOf(folder)) {
        const std::string path = prefix + name;
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            ADD_FAILURE() << path;
            continue;
        }
        if (S_ISLNK(info.st_mode)) {
            snapshot[path] = LinkRecord(folder, name, rootPath);
        } else if (S_ISDIR(info.st_mode)) {
            snapshot[path] = "folder " + ModeText(info.st_mode);
            // A folder its owner may not read or search is read all the same.
            const bool closed = (info.st_mode & S_IRWXU) != S_IRWXU;
            if (closed)
                EXPECT_EQ(::fchmodat(folder, name.c_str(), S_IRWXU, 0), 0) << path;
            const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            EXPECT_GE(inner, 0) << path;
            if (inner >= 0) {
                AddToSnapshot(inner, path + "/", rootPath, snapshot);
                ::close(inner);
            }
            if (closed)
                EXPECT_EQ(::fchmodat(folder, name.c_str(), info.st_mode & 07777, 0), 0) << path;
        } else if (S_ISREG(info.st_mode)) {
            snapshot[path] = FileRecord(info.st_mode, FileBytesOf(folder, name));
        } else {
            // Anything that is not a pipe falls to "device", whatever else it is.
            snapshot[path] = (S_ISFIFO(info.st_mode) ? "pipe " : "device ") + ModeText(info.st_mode);
        }
    }
}

} // namespace

FixtureEntry Pipe(std::string path) {
    return {std::move(path), {}, EntryKind::Pipe};
}

FixtureEntry NullDevice(std::string path) {
    return {std::move(path), {}, EntryKind::NullDevice};
}

// The mode is applied by the constructor after every entry is made; a mode of 0 means the usual
// permissions.
FixtureEntry WithMode(std::string path, mode_t mode) {
    return {std::move(path), {}, EntryKind::Plain, mode};
}

// Tries a real mknod in a throwaway QTemporaryDir, which is removed on return; the answer is
// whether that call worked.
bool CanMakeDeviceNodes() {
    QTemporaryDir dir;
    const QByteArray node = QFile::encodeName(dir.filePath(QStringLiteral("null")));
    return ::mknod(node.constData(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
}

// Builds the same text AddToSnapshot records for a regular file, so tests can write expected
// snapshots: FileRecord(0640, "a") gives "file 640 a".
std::string FileRecord(mode_t mode, std::string_view bytes) {
    return "file " + ModeText(mode) + " " + std::string(bytes);
}

FixtureTree::FixtureTree(const std::vector<FixtureEntry>& entries, Depth depth) {
    const int temporary =
        ::open(QFile::encodeName(temporary_.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(temporary, 0);
    std::vector<std::string> folders = {kTop};
    path_ = QFile::encodeName(temporary_.path()) + '/' + kTop;
    // Each pass adds a name of kDeepFolderLength bytes plus a slash, until path_ is longer than
    // PATH_MAX; Shallow never loops.
    while (depth == Depth::BeyondPathMax && path_.size() <= PATH_MAX) {
        folders.emplace_back(kDeepFolderLength, 'd');
        path_ += '/' + QByteArray(kDeepFolderLength, 'd');
    }
    // folder_ stays open for the tree's life; everything later works from it, not from path_.
    folder_ = MakeFolders(temporary, folders);
    ::close(temporary);
    for (const FixtureEntry& entry : entries)
        MakeEntry(folder_, entry, path_);
    // Last, and the innermost first: a folder's permissions may keep anything
    // more from being made in it.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        // A mode of 0 leaves the entry's permissions as made.
        if (entry->mode != 0)
            EXPECT_EQ(::fchmodat(folder_, entry->path.c_str(), entry->mode, 0), 0) << entry->path;
    }
}

// The tree is emptied through descriptors first; after this body, temporary_'s own destruction
// removes the emptied folder.
FixtureTree::~FixtureTree() {
    ::close(folder_);
    const int temporary =
        ::open(QFile::encodeName(temporary_.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (temporary >= 0) {
        RemoveAll(temporary);
        ::close(temporary);
    }
}

// The empty prefix makes every key relative to the tree's folder. Although const, this may change
// a folder's permissions and put them back while reading it.
TreeSnapshot FixtureTree::snapshot() const {
    TreeSnapshot snapshot;
    AddToSnapshot(folder_, {}, path_, snapshot);
    return snapshot;
}

} // namespace filetree
