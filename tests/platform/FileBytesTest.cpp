#include "platform/FileBytes.h"

#include "FileTreeFixture.h"
#include "support/FileSizeLimit.h"
#include "support/PermissionOverrides.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// Sets the time a folder entry was last changed, the entry itself (not what a
// link names).
void SetAge(const QString& path, std::time_t seconds) {
    const std::time_t when = std::time(nullptr) - seconds;
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0)
        << path.toStdString();
}

void MakeFile(const QString& path, std::time_t age) {
    ASSERT_TRUE(platform::WriteFileBytes(path, platform::Bytes(3, 7)));
    SetAge(path, age);
}

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

using filetree::FixtureEntry;
using filetree::FixtureTree;
using filetree::TreeSnapshot;

constexpr std::string_view kNewBytes = "new bytes";

// Where the path of a save starts: it is the whole path of a file in a
// fixture, or the fixture's folder is the working folder, as deep as it may be.
enum class Start { Root, WorkingFolder, DeepWorkingFolder };

// What a save does on purpose where the system opens or refuses a path.
enum class Difference {
    None, // it writes the file the system opens, or fails as the system fails
    // It refuses a named pipe or a device, which the system opens (or refuses
    // for a reason of its own): a save would put a plain file in its place.
    NotAPlainFile,
    // It fails with the system's reason where the user may write the file but
    // not its folder: the new file of the save is made beside it.
    FolderNotWritable,
};

QString DifferenceReason(Difference difference) {
    return difference == Difference::NotAPlainFile ? QStringLiteral("Not a regular file")
                                                   : platform::SystemErrorText(EACCES);
}

// A path saved in a fixture, and what the system does when a program opens it
// for writing: it opens `opened` (a path in the fixture), or fails with `error`.
struct SaveCase {
    const char* what;
    std::vector<FixtureEntry> fixture;
    std::string saved;
    const char* opened = nullptr;
    int error = 0;
    Difference difference = Difference::None;
};

// The working folder of the process, another one for the lifetime of the object.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(int folder) : saved_(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
        EXPECT_GE(saved_, 0);
        EXPECT_EQ(::fchdir(folder), 0);
    }
    ~ScopedWorkingFolder() {
        EXPECT_EQ(::fchdir(saved_), 0);
        ::close(saved_);
    }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    int saved_;
};

// The path a program is given: from the working folder (then the tree's) or whole.
QByteArray PathIn(const FixtureTree& tree, const std::string& path, Start start,
                  std::optional<ScopedWorkingFolder>& working) {
    if (start != Start::Root) {
        working.emplace(tree.folder());
        return QByteArray::fromStdString(path);
    }
    return tree.path() + '/' + QByteArray::fromStdString(path);
}

// Opens `path` for writing as a program that writes a file in place does, and
// writes the new bytes into a plain file it opened; the system's error, or 0.
int SystemWrites(const FixtureTree& tree, const std::string& path, Start start) {
    std::optional<ScopedWorkingFolder> working;
    const int fd = ::open(PathIn(tree, path, start, working).constData(),
                          O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    struct stat info {};
    EXPECT_EQ(::fstat(fd, &info), 0);
    if (S_ISREG(info.st_mode)) {
        EXPECT_EQ(::ftruncate(fd, 0), 0);
        EXPECT_EQ(::write(fd, kNewBytes.data(), kNewBytes.size()), static_cast<ssize_t>(kNewBytes.size()));
    }
    ::close(fd);
    return 0;
}

platform::FileWriteResult Save(const FixtureTree& tree, const std::string& path, Start start) {
    std::optional<ScopedWorkingFolder> working;
    const QString saved = QFile::decodeName(PathIn(tree, path, start, working));
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(kNewBytes.data()), kNewBytes.size());
    return platform::WriteFileBytes(saved, bytes);
}

std::string ErrorName(int error) {
    return error == 0 ? std::string("opened") : std::generic_category().message(error);
}

const char* StartText(Start start) {
    switch (start) {
    case Start::Root:
        return ", the whole path";
    case Start::WorkingFolder:
        return ", from the working folder";
    case Start::DeepWorkingFolder:
        return ", from a working folder deeper than a path may be long";
    }
    return "";
}

// Whose permissions the system and the save keep to.
enum class Checks { AsRun, AsAUser };

// Builds the fixture twice: in one copy the path is opened for writing, in the
// other it is saved. A save changes exactly the file the system opens, and
// every link stays a link; where the system refuses, the save fails with the
// system's reason and changes nothing (except where the case says otherwise).
void CheckSaveAsTheSystem(const SaveCase& c, Start start, Checks checks = Checks::AsRun) {
    SCOPED_TRACE(c.what + std::string(StartText(start)));
    const auto depth =
        start == Start::DeepWorkingFolder ? FixtureTree::Depth::BeyondPathMax : FixtureTree::Depth::Shallow;
    FixtureTree system(c.fixture, depth);
    FixtureTree saved(c.fixture, depth);
    const TreeSnapshot before = saved.snapshot();
    std::optional<testsupport::ScopedWithoutPermissionOverrides> asUser;
    if (checks == Checks::AsAUser) {
        asUser.emplace();
        ASSERT_TRUE(asUser->active());
    }
    const int systemError = SystemWrites(system, c.saved, start);
    const platform::FileWriteResult result = Save(saved, c.saved, start);
    asUser.reset();
    ASSERT_EQ(ErrorName(systemError), ErrorName(c.opened != nullptr ? 0 : c.error)) << "what the system does";
    const TreeSnapshot after = saved.snapshot();
    if (c.difference != Difference::None || c.opened == nullptr) {
        EXPECT_FALSE(result);
        // The reason alone: the caller names the file beside it.
        const QString reason = c.difference != Difference::None ? DifferenceReason(c.difference)
                                                                : platform::SystemErrorText(c.error);
        EXPECT_EQ(result.error().toStdString(), reason.toStdString());
        EXPECT_EQ(after, before);
        return;
    }
    ASSERT_TRUE(result) << result.error().toStdString();
    const TreeSnapshot written = system.snapshot();
    const mode_t mode = before.contains(c.opened) ? filetree::kFileMode : 0666 & ~CurrentUmask();
    EXPECT_EQ(written.contains(c.opened) ? written.at(c.opened) : "", filetree::FileRecord(mode, kNewBytes));
    EXPECT_EQ(after, written);
}

bool HasAbsoluteLink(const SaveCase& c) {
    return std::any_of(c.fixture.begin(), c.fixture.end(),
                       [](const FixtureEntry& entry) { return entry.link.find(filetree::kTreeRoot) == 0; });
}

// From every start; an absolute link cannot name a folder deeper than a path may be long.
void CheckSaveAsTheSystemFromEverywhere(const SaveCase& c, Checks checks = Checks::AsRun) {
    CheckSaveAsTheSystem(c, Start::Root, checks);
    CheckSaveAsTheSystem(c, Start::WorkingFolder, checks);
    if (!HasAbsoluteLink(c))
        CheckSaveAsTheSystem(c, Start::DeepWorkingFolder, checks);
}

// A fixture with more entries.
std::vector<FixtureEntry> Plus(std::vector<FixtureEntry> entries, const std::vector<FixtureEntry>& more) {
    entries.insert(entries.end(), more.begin(), more.end());
    return entries;
}

// A path through `count` links, one naming the next, to "real.quz"; each
// names the next through `via`, a link to the folder they are in, if given.
std::vector<FixtureEntry> LinkChain(int count, const std::string& via = {}) {
    const auto name = [count](int i) {
        return i < count ? "link" + std::to_string(i) : std::string("real.quz");
    };
    std::vector<FixtureEntry> entries;
    if (!via.empty())
        entries.push_back({via.substr(0, via.size() - 1), "."});
    for (int i = 0; i < count; ++i)
        entries.push_back({name(i), via + name(i + 1)});
    entries.push_back({"real.quz"});
    return entries;
}

} // namespace

TEST(FileBytes, ReadsWholeFilesUpToTheCap) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    EXPECT_FALSE(platform::ReadFileBytes(path));
    const platform::Bytes bytes = {1, 2, 3, 0, 5};
    ASSERT_TRUE(platform::WriteFileBytes(path, bytes));
    EXPECT_EQ(platform::ReadFileBytes(path), bytes);
    EXPECT_EQ(platform::ReadFileBytes(path, 5), bytes);
    EXPECT_FALSE(platform::ReadFileBytes(path, 4));
    ASSERT_TRUE(platform::WriteFileBytes(path, {}));
    EXPECT_EQ(platform::ReadFileBytes(path), platform::Bytes{});
}

TEST(FileBytes, AWriteTheDiskRefusesLeavesTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    const platform::Bytes old(100, 7);
    ASSERT_TRUE(platform::WriteFileBytes(path, old));
    {
        testsupport::ScopedFileSizeLimit full(1000);
        ASSERT_TRUE(full.active());
        EXPECT_FALSE(platform::WriteFileBytes(path, platform::Bytes(5000, 9)));
        EXPECT_TRUE(platform::WriteFileBytes(path, platform::Bytes(900, 8))); // within the limit
    }
    EXPECT_EQ(platform::ReadFileBytes(path), platform::Bytes(900, 8));
    {
        testsupport::ScopedFileSizeLimit full(1000);
        EXPECT_FALSE(platform::WriteFileBytes(path, platform::Bytes(1001, 9)));
    }
    EXPECT_EQ(platform::ReadFileBytes(path), platform::Bytes(900, 8));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"f.bin"}); // no temporary file left
}

TEST(FileBytes, AFullDiskAtAnyByteLeavesTheOldFileAndSaysWhy) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    const platform::Bytes next(300, 5);
    const auto write = [&] { return platform::WriteFileBytes(path, next).ok(); };
    EXPECT_EQ(testsupport::FailAtEveryByte(path, write), "") << "no file before";
    ASSERT_TRUE(platform::WriteFileBytes(path, platform::Bytes(40, 1)));
    EXPECT_EQ(testsupport::FailAtEveryByte(path, write), "") << "a file before";

    testsupport::ScopedFileSizeLimit full(10);
    const platform::FileWriteResult result = platform::WriteFileBytes(path, next);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error(), QString::fromStdString(std::generic_category().message(EFBIG)));
}

TEST(FileBytes, AStreamedSaveThatGivesUpLeavesTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    ASSERT_TRUE(platform::WriteFileBytes(path, platform::Bytes(40, 1)));
    const platform::FileWriteResult result = platform::WriteFileStreamed(path, [](platform::FileSink& sink) {
        EXPECT_TRUE(sink.write(platform::Bytes(100, 2)));
        sink.fail(QStringLiteral("the source could not be read"));
        EXPECT_FALSE(sink.write(platform::Bytes(1, 3)));
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error(), QStringLiteral("the source could not be read"));
    EXPECT_EQ(platform::ReadFileBytes(path), platform::Bytes(40, 1));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"f.bin"});
}

TEST(FileBytes, SavedFilesKeepTheirPermissionsOrTakeTheUmask) {
    struct Case {
        const char* what;
        mode_t umask;
        std::optional<mode_t> before; // the file's mode before, when there is one
        platform::FileAccess access;
        mode_t after;
    };
    const Case cases[] = {
        {"new file, umask 022", 022, std::nullopt, platform::FileAccess::AsBefore, 0644},
        {"new file, umask 077", 077, std::nullopt, platform::FileAccess::AsBefore, 0600},
        {"replaced 0644 file", 077, 0644, platform::FileAccess::AsBefore, 0644},
        {"replaced 0604 file", 022, 0604, platform::FileAccess::AsBefore, 0604},
        {"replaced executable", 022, 0750, platform::FileAccess::AsBefore, 0750},
        {"owner only, new", 022, std::nullopt, platform::FileAccess::OwnerOnly, 0600},
        {"owner only, replacing 0644", 022, 0644, platform::FileAccess::OwnerOnly, 0600},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.txt"));
        const QByteArray native = QFile::encodeName(path);
        if (c.before) {
            ASSERT_TRUE(platform::WriteFileBytes(path, platform::Bytes(3, 1)));
            ASSERT_EQ(::chmod(native.constData(), *c.before), 0);
        }
        const mode_t saved = ::umask(c.umask);
        const bool written = platform::WriteFileBytes(path, platform::Bytes(5, 2), c.access).ok();
        ::umask(saved);
        ASSERT_TRUE(written) << c.what;
        struct stat info {};
        ASSERT_EQ(::stat(native.constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.after) << c.what;
    }
}

TEST(FileBytes, ASaveThroughALinkReplacesTheFileItNames) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.ini"));
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    ASSERT_TRUE(platform::WriteFileBytes(target, platform::Bytes(3, 1)));
    ASSERT_TRUE(QFile::link(target, link));
    // What a save cut off left is beside the file it saved.
    const QString leftover = dir.filePath(QStringLiteral("target.ini.~quzsave-00c0ffee~"));
    MakeFile(leftover, 24 * 60 * 60);
    ASSERT_TRUE(platform::WriteFileBytes(link, platform::Bytes(4, 2)));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(platform::ReadFileBytes(target), platform::Bytes(4, 2));
    EXPECT_FALSE(QFileInfo::exists(leftover));
}

// A save through symbolic links writes the file that the system opens through
// the same path, whatever the links are like (links to links, relative or
// absolute, ".." that climbs out of a linked folder, linked folders on the way)
// and leaves every link a link: dotfile managers make such links.
TEST(FileBytes, ASaveThroughLinksWritesTheFileTheSystemOpens) {
    const SaveCase cases[] = {
        {"a plain file", {{"codes.quz"}, {"other.quz"}}, "codes.quz", "codes.quz"},
        {"a new file", {{"other.quz"}}, "codes.quz", "codes.quz"},
        {"a chain of two relative links",
         {{"codes.quz", "middle.quz"}, {"middle.quz", "real.quz"}, {"real.quz"}},
         "codes.quz",
         "real.quz"},
        {"a chain of three relative links across folders",
         {{"codes.quz", "links/middle.quz"},
          {"links/middle.quz", "../deep/next.quz"},
          {"deep/next.quz", "real.quz"},
          {"deep/real.quz"},
          {"real.quz"}},
         "codes.quz",
         "deep/real.quz"},
        {"a chain of two absolute links",
         {{"codes.quz", "{root}/middle.quz"}, {"middle.quz", "{root}/data/real.quz"}, {"data/real.quz"}},
         "codes.quz",
         "data/real.quz"},
        {"a chain of three absolute links",
         {{"codes.quz", "{root}/a/one.quz"},
          {"a/one.quz", "{root}/b/two.quz"},
          {"b/two.quz", "{root}/c/real.quz"},
          {"c/real.quz"}},
         "codes.quz",
         "c/real.quz"},
        {"a link whose .. climbs out of a linked folder",
         {{"codes2.quz", "sub/../b.quz"},
          {"sub", "other/inner"},
          {"other/inner/"},
          {"other/b.quz"},
          {"b.quz"}},
         "codes2.quz",
         "other/b.quz"},
        {"a linked folder on the way",
         {{"sub", "other/inner"}, {"other/inner/codes.quz"}, {"codes.quz"}},
         "sub/codes.quz",
         "other/inner/codes.quz"},
        {"a link in a linked folder that climbs out of it",
         {{"sub", "other/inner"}, {"other/inner/codes.quz", "../real.quz"}, {"other/real.quz"}, {"real.quz"}},
         "sub/codes.quz",
         "other/real.quz"},
        {"a link to a file not there yet",
         {{"codes.quz", "data/new.quz"}, {"data/"}},
         "codes.quz",
         "data/new.quz"},
        {"a chain ending in a link to a file not there yet",
         {{"codes.quz", "links/middle.quz"},
          {"links/middle.quz", "../sub/../new.quz"},
          {"sub", "other/inner"},
          {"other/inner/"}},
         "codes.quz",
         "other/new.quz"},
        {"a link to a file in a folder not there",
         {{"codes.quz", "gone/new.quz"}},
         "codes.quz",
         nullptr,
         ENOENT},
        {"a loop of two links", {{"a.quz", "b.quz"}, {"b.quz", "a.quz"}}, "a.quz", nullptr, ELOOP},
        {"a link to itself", {{"codes.quz", "codes.quz"}, {"other.quz"}}, "codes.quz", nullptr, ELOOP},
        {"a folder linked to itself on the way",
         {{"codes.quz", "sub/x.quz"}, {"sub", "sub"}},
         "codes.quz",
         nullptr,
         ELOOP},
    };
    for (const SaveCase& c : cases)
        CheckSaveAsTheSystemFromEverywhere(c);
}

// "..", "." and a "/" at the end are the system's to resolve: a file is no
// folder to climb out of or to look into, a path that ends in "/" names a
// folder, and a ".." after a linked file does not climb from where it lies.
TEST(FileBytes, ASaveResolvesDotsAndSlashesAsTheSystem) {
    const std::vector<FixtureEntry> files = {
        {"file.txt"}, {"x"}, {"sub2/file"}, {"sub2/x"}, {"dir/"}, {"lf", "file.txt"}, {"lf2", "sub2/file"}};
    const SaveCase cases[] = {
        {"a file, then ..", files, "file.txt/../x", nullptr, ENOTDIR},
        {"a file, then /", files, "file.txt/", nullptr, EISDIR},
        {"a file, then //", files, "file.txt//", nullptr, EISDIR},
        {"a file, then .", files, "file.txt/.", nullptr, ENOTDIR},
        {"a file, then ./", files, "file.txt/./", nullptr, ENOTDIR},
        {"a file, then .. at the end", files, "x/..", nullptr, ENOTDIR},
        {"a link to a file, then /", files, "lf/", nullptr, EISDIR},
        {"a link to a file, then ..", files, "lf/../x", nullptr, ENOTDIR},
        {"a link to a file in another folder, then ..", files, "lf2/../x", nullptr, ENOTDIR},
        {"a new name, then /", files, "new/", nullptr, EISDIR},
        {"a new name, then .", files, "new/.", nullptr, ENOENT},
        {"a folder", files, "dir", nullptr, EISDIR},
        {"a folder, then /", files, "dir/", nullptr, EISDIR},
        {"a folder, then .", files, "dir/.", nullptr, EISDIR},
        {"a folder, then ..", files, "dir/..", nullptr, EISDIR},
        {"the folder itself", files, ".", nullptr, EISDIR},
        {"a folder, then .. and a file", files, "dir/../x", "x"},
        {"a folder, then . and a file", files, "sub2/./x", "sub2/x"},
        {"a link to a folder", Plus(files, {{"ld", "dir"}}), "ld", nullptr, EISDIR},
        {"a link to a file with / at its end", Plus(files, {{"l", "file.txt/"}}), "l", nullptr, EISDIR},
        {"a link to a file with /. at its end", Plus(files, {{"l", "file.txt/."}}), "l", nullptr, ENOTDIR},
        {"a link to a new name with / at its end", Plus(files, {{"l", "new/"}}), "l", nullptr, EISDIR},
        {"a link to a new name with /. at its end", Plus(files, {{"l", "new/."}}), "l", nullptr, ENOENT},
        {"a link to a folder with /. at its end", Plus(files, {{"l", "dir/."}}), "l", nullptr, EISDIR},
        {"a link to a link to a file with / at its end", Plus(files, {{"l", "l2"}, {"l2", "sub2/file/"}}),
         "l", nullptr, EISDIR},
        {"a link to .. and a file", Plus(files, {{"sub2/l", "../x"}}), "sub2/l", "x"},
    };
    for (const SaveCase& c : cases)
        CheckSaveAsTheSystemFromEverywhere(c);
}

// A named pipe or a device that the path names is left as it is: the save
// cannot put the new content where the system's open() leads, and a plain
// file in its place would break what uses it.
TEST(FileBytes, ASaveRefusesANamedPipeOrADeviceAndLeavesIt) {
    const SaveCase pipes[] = {
        {"a named pipe (the system: no reader)",
         {filetree::Pipe("fifo")},
         "fifo",
         nullptr,
         ENXIO,
         Difference::NotAPlainFile},
        {"a link to a named pipe (the system: no reader)",
         {filetree::Pipe("sub/fifo"), {"l", "sub/fifo"}},
         "l",
         nullptr,
         ENXIO,
         Difference::NotAPlainFile},
    };
    for (const SaveCase& c : pipes)
        CheckSaveAsTheSystemFromEverywhere(c);
    if (!filetree::CanMakeDeviceNodes())
        GTEST_SKIP() << "Making a device node needs root (CAP_MKNOD); the named pipes were checked.";
    const SaveCase devices[] = {
        {"a device (the system opens it)",
         {filetree::NullDevice("null")},
         "null",
         "null",
         0,
         Difference::NotAPlainFile},
        {"a link to a device (the system opens it)",
         {filetree::NullDevice("dev/null"), {"l", "dev/null"}},
         "l",
         "dev/null",
         0,
         Difference::NotAPlainFile},
    };
    for (const SaveCase& c : devices)
        CheckSaveAsTheSystemFromEverywhere(c);
}

// The system takes a path of at most PATH_MAX bytes with its ending zero, and
// names of at most NAME_MAX; from a working folder of any depth.
TEST(FileBytes, ASaveTakesPathsAsLongAsTheSystemTakes) {
    const auto dots = [](int count, const char* name) {
        std::string path;
        for (int i = 0; i < count; ++i)
            path += "./";
        return path + name;
    };
    ASSERT_EQ(dots(2047, "x").size(), std::size_t{PATH_MAX - 1});
    const std::vector<FixtureEntry> files = {{"x"}, {"sub/"}};
    const SaveCase cases[] = {
        {"a path of PATH_MAX - 1 bytes", files, dots(2047, "x"), "x"},
        {"a path of PATH_MAX bytes", files, dots(2047, "xy"), nullptr, ENAMETOOLONG},
        {"a path of 4201 bytes", files, dots(2100, "x"), nullptr, ENAMETOOLONG},
        {"a name of NAME_MAX + 1 bytes", files, "sub/" + std::string(NAME_MAX + 1, 'n'), nullptr,
         ENAMETOOLONG},
        {"an empty path", files, "", nullptr, ENOENT},
    };
    for (const SaveCase& c : cases) {
        CheckSaveAsTheSystem(c, Start::WorkingFolder);
        CheckSaveAsTheSystem(c, Start::DeepWorkingFolder);
    }
}

// A folder the user may not search is not passed, not even by "..".
TEST(FileBytes, ASaveKeepsToTheFolderPermissionsOfTheSystem) {
    const std::vector<FixtureEntry> files = {{"x"},
                                             {"noX/f"},
                                             filetree::WithMode("noX/", 0600),
                                             {"ro/f"},
                                             filetree::WithMode("ro/", 0555),
                                             {"wx/f"},
                                             filetree::WithMode("wx/", 0300)};
    const SaveCase cases[] = {
        {"a folder not searched, then ..", files, "noX/../x", nullptr, EACCES},
        {"a file in a folder not searched", files, "noX/f", nullptr, EACCES},
        {"a new file in a folder not searched", files, "noX/new", nullptr, EACCES},
        {"a new name in a folder not searched, then /", files, "noX/new/", nullptr, EACCES},
        {"a folder not searched, then .", files, "noX/.", nullptr, EACCES},
        {"a link into a folder not searched", Plus(files, {{"l", "noX/f"}}), "l", nullptr, EACCES},
        {"a new file in a read-only folder", files, "ro/new", nullptr, EACCES},
        {"a file in a read-only folder (the save makes its new file beside it)", files, "ro/f", "ro/f", 0,
         Difference::FolderNotWritable},
        {"a file in a folder that may be written and searched, not read", files, "wx/f", "wx/f"},
    };
    if (::geteuid() == 0 && !testsupport::ScopedWithoutPermissionOverrides().active())
        GTEST_SKIP() << "Runs as root and cannot give up the capabilities that pass over permissions.";
    for (const SaveCase& c : cases)
        CheckSaveAsTheSystemFromEverywhere(c, Checks::AsAUser);
}

// The system follows at most 40 links in a path, those of the folders on the
// way too; a save follows as many.
TEST(FileBytes, ASaveFollowsAsManyLinksAsTheSystem) {
    CheckSaveAsTheSystemFromEverywhere({"40 links", LinkChain(40), "link0", "real.quz"});
    CheckSaveAsTheSystemFromEverywhere({"41 links", LinkChain(41), "link0", nullptr, ELOOP});
    CheckSaveAsTheSystemFromEverywhere(
        {"20 links, each through a linked folder", LinkChain(20, "here/"), "link0", "real.quz"});
    CheckSaveAsTheSystemFromEverywhere(
        {"21 links, each through a linked folder", LinkChain(21, "here/"), "link0", nullptr, ELOOP});
}

// A save replaces the file by a new one: another hard link of the old file
// keeps the old bytes.
TEST(FileBytes, AnotherHardLinkOfASavedFileKeepsTheOldBytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.ini"));
    const QString other = dir.filePath(QStringLiteral("g.ini"));
    ASSERT_TRUE(platform::WriteFileBytes(path, platform::Bytes(3, 1)));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    ASSERT_TRUE(platform::WriteFileBytes(path, platform::Bytes(4, 2)));
    EXPECT_EQ(platform::ReadFileBytes(path), platform::Bytes(4, 2));
    EXPECT_EQ(platform::ReadFileBytes(other), platform::Bytes(3, 1));
}

// What a save cut off left is beside the file it wrote, not beside the file a
// link names by text alone, in a folder of any name.
TEST(FileBytes, ASaveThroughLinksRemovesLeftoversBesideTheRealFile) {
    struct Case {
        const char* what;
        std::vector<FixtureEntry> fixture;
        const char* real;
    };
    const Case cases[] = {
        {"a .. after a linked folder",
         {{"codes.quz", "sub/../b.quz"}, {"sub", "other/inner"}, {"other/inner/"}, {"other/b.quz"}},
         "other/b.quz"},
        {"a folder whose name is no UTF-8",
         {{"codes.quz", "\xff\xfe/real.quz"}, {"\xff\xfe/real.quz"}},
         "\xff\xfe/real.quz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FixtureEntry> fixture = c.fixture;
        const std::string leftover = c.real + std::string(".~quzsave-00c0ffee~");
        fixture.push_back({leftover});
        const FixtureTree tree(fixture);
        const timespec longAgo[2] = {{std::time(nullptr) - 24 * 60 * 60, 0},
                                     {std::time(nullptr) - 24 * 60 * 60, 0}};
        ASSERT_EQ(::utimensat(tree.folder(), leftover.c_str(), longAgo, AT_SYMLINK_NOFOLLOW), 0);
        ASSERT_TRUE(
            platform::WriteFileBytes(QFile::decodeName(tree.path() + "/codes.quz"), platform::Bytes(4, 2)));
        const TreeSnapshot after = tree.snapshot();
        EXPECT_FALSE(after.contains(leftover));
        EXPECT_EQ(after.at(c.real), filetree::FileRecord(filetree::kFileMode, std::string(4, '\2')));
    }
}

// A save cut off by a crash leaves its new file; the next save of that file
// removes it, and only it: not a save running now, not another file's, not a
// link, a hard link or a folder.
TEST(FileBytes, ASaveRemovesTheLeftoversOfCutOffSavesOfTheSameFile) {
    constexpr std::time_t kDay = 24 * 60 * 60;
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QDir folder(dir.path());
    const QString path = folder.filePath(QStringLiteral("f.ini"));
    MakeFile(path, kDay);

    const char* const removed[] = {"f.ini.~quzsave-0123abcd~", "f.ini.~quzsave-00000000~",
                                   "f.ini.~quzsave-ffffffff~"};
    for (const char* name : removed)
        MakeFile(folder.filePath(QLatin1String(name)), kDay);

    const char* const kept[] = {
        "f.ini.~quzsave-0000beef~",  // a save writing it now
        "g.ini.~quzsave-0123abcd~",  // another file's
        "xf.ini.~quzsave-0123abcd~", // another file's
        "f.ini.bak",                 // the user's own
    };
    MakeFile(folder.filePath(QLatin1String(kept[0])), 5);
    for (const char* name : std::span(kept).subspan(1))
        MakeFile(folder.filePath(QLatin1String(name)), kDay);

    // A save of another process holds its new file locked, however long it takes.
    const QString running = folder.filePath(QStringLiteral("f.ini.~quzsave-10c410c4~"));
    MakeFile(running, kDay);
    const int lock = ::open(QFile::encodeName(running).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    // Names of a save that are a link (to a file elsewhere), a second name of
    // a file of the user, or a folder.
    const QString linked = QDir(elsewhere.path()).filePath(QStringLiteral("precious"));
    MakeFile(linked, kDay);
    const QString link = folder.filePath(QStringLiteral("f.ini.~quzsave-11111111~"));
    ASSERT_TRUE(QFile::link(linked, link));
    SetAge(link, kDay);
    const QString named = folder.filePath(QStringLiteral("precious"));
    MakeFile(named, kDay);
    const QString secondName = folder.filePath(QStringLiteral("f.ini.~quzsave-22222222~"));
    ASSERT_EQ(::link(QFile::encodeName(named).constData(), QFile::encodeName(secondName).constData()), 0);
    const QString subfolder = folder.filePath(QStringLiteral("f.ini.~quzsave-d1d1d1d1~"));
    ASSERT_TRUE(folder.mkdir(QFileInfo(subfolder).fileName()));
    SetAge(subfolder, kDay);

    ASSERT_TRUE(platform::WriteFileBytes(path, platform::Bytes(4, 2)));
    ::close(lock);

    EXPECT_EQ(platform::ReadFileBytes(path), platform::Bytes(4, 2));
    for (const char* name : removed)
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(QLatin1String(name)))) << name;
    for (const char* name : kept)
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(QLatin1String(name)))) << name;
    EXPECT_TRUE(QFileInfo::exists(running));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(platform::ReadFileBytes(linked), platform::Bytes(3, 7));
    EXPECT_EQ(platform::ReadFileBytes(secondName), platform::Bytes(3, 7));
    EXPECT_EQ(platform::ReadFileBytes(named), platform::Bytes(3, 7));
    EXPECT_TRUE(QFileInfo(subfolder).isDir());
}

// Files of the user beside the saved one stay, however old, whatever their
// name is like: only the exact name a save gives its new file is a leftover.
TEST(FileBytes, TheUsersFilesBesideASavedFileStayHoweverTheyAreNamed) {
    constexpr std::time_t kDay = 24 * 60 * 60;
    QTemporaryDir dir;
    const QDir folder(dir.path());
    const QString path = folder.filePath(QStringLiteral("codes.txt"));
    MakeFile(path, kDay);
    const QString leftover = folder.filePath(QStringLiteral("codes.txt.~quzsave-0123abcd~"));
    MakeFile(leftover, kDay);

    const char* const users[] = {
        // Named as the new files of saves were named before.
        "codes.txt.new-final", "codes.txt.new-2", "codes.txt.new-old", "codes.txt.new-a", "codes.txt.new-1z",
        "codes.txt.new-abc", "codes.txt.new-0000", "codes.txt.new-zzzzz", "codes.txt.new-123456",
        "codes.txt.new-1z141z3",
        // One character off a save's name.
        "codes.txt.~quzsave-0123abc~",   // a digit less
        "codes.txt.~quzsave-0123abcde~", // a digit more
        "codes.txt.~quzsave-0123abcD~",  // a capital
        "codes.txt.~quzsave-0123abcg~",  // no hexadecimal digit
        "codes.txt.~quzsave-0123abc ~",  // a blank
        "codes.txt.~quzsave-0123abcd",   // no end mark
        "codes.txt.~quzsave-0123abcd~~", // one end mark more
        "codes.txt.~quzsave-0123abcd-",  // another end mark
        "codes.txt.~quzsave-0123abcd~x", // more after the end mark
        "codes.txt.quzsave-0123abcd~",   // no "~" before the mark
        "codes.txt~quzsave-0123abcd~",   // no "." before the mark
        "codes.txt.~quzsave_0123abcd~",  // another mark
        "codes.txt.~Quzsave-0123abcd~",  // another mark
        "codes.txt.~quzsave-~",          // no digits
        "codes.tx.~quzsave-0123abcd~",   // another file's
        "codes.txt2.~quzsave-0123abcd~", // another file's
    };
    for (const char* name : users)
        MakeFile(folder.filePath(QLatin1String(name)), kDay);

    ASSERT_TRUE(platform::WriteFileBytes(path, platform::Bytes(4, 2)));
    EXPECT_FALSE(QFileInfo::exists(leftover)) << "a save's leftover goes";
    for (const char* name : users)
        EXPECT_EQ(platform::ReadFileBytes(folder.filePath(QLatin1String(name))), platform::Bytes(3, 7))
            << name;
}

// A save that runs while another save of the same file starts, even one that
// took long enough to look like a leftover, ends as if alone.
TEST(FileBytes, ASaveRunningMeanwhileIsNotDisturbed) {
    QTemporaryDir dir;
    const QDir folder(dir.path());
    const QString path = folder.filePath(QStringLiteral("f.ini"));
    const platform::FileWriteResult result = platform::WriteFileStreamed(path, [&](platform::FileSink& sink) {
        EXPECT_TRUE(sink.write(platform::Bytes(10, 1)));
        const QStringList running = folder.entryList({QStringLiteral("f.ini.~quzsave-*~")});
        ASSERT_EQ(running.size(), 1);
        SetAge(folder.filePath(running[0]), 24 * 60 * 60);
        EXPECT_TRUE(platform::WriteFileBytes(path, platform::Bytes(4, 2)));
        EXPECT_TRUE(sink.write(platform::Bytes(10, 3)));
    });
    ASSERT_TRUE(result) << result.error().toStdString();
    platform::Bytes expected(10, 1);
    expected.insert(expected.end(), 10, 3);
    EXPECT_EQ(platform::ReadFileBytes(path), expected);
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList{"f.ini"});
}
