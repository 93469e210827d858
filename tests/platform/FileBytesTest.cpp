#include "platform/FileBytes.h"

#include "support/FileSizeLimit.h"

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

// A file, folder or symbolic link of a fixture, by its path in the fixture: a
// folder ends in "/"; a link has a target, where kFixtureRoot stands for the
// fixture's own folder (an absolute link); a file holds its own path as bytes.
struct FixtureEntry {
    std::string path;
    std::string link = {};
};
constexpr char kFixtureRoot[] = "{root}";
constexpr mode_t kFixtureFileMode = 0640;

void MakeFixture(const QString& root, const std::vector<FixtureEntry>& entries) {
    const QDir folder(root);
    for (const FixtureEntry& entry : entries) {
        const QString path = folder.filePath(QString::fromStdString(entry.path));
        ASSERT_TRUE(folder.mkpath(QFileInfo(path).path())) << entry.path;
        if (path.endsWith(u'/'))
            continue;
        const QByteArray native = QFile::encodeName(path);
        if (!entry.link.empty()) {
            const QByteArray target =
                QByteArray::fromStdString(entry.link).replace(kFixtureRoot, QFile::encodeName(root));
            ASSERT_EQ(::symlink(target.constData(), native.constData()), 0) << entry.path;
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(entry.path.data(), qint64(entry.path.size())), qint64(entry.path.size()));
            file.close();
            ASSERT_EQ(::chmod(native.constData(), kFixtureFileMode), 0) << entry.path;
        }
    }
}

std::string FileRecord(mode_t mode, const QByteArray& bytes) {
    return "file " + QByteArray::number(mode & 07777, 8).toStdString() + " " + bytes.toStdString();
}

// Everything under `folder`, by its path from `root`, without following a
// link: a file's mode and bytes, a link's target as written, a folder's name.
void AddToSnapshot(const QDir& root, const QString& folder, std::map<std::string, std::string>& snapshot) {
    const QDir::Filters all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(all)) {
        const QByteArray native = QFile::encodeName(entry.filePath());
        const std::string name = root.relativeFilePath(entry.filePath()).toStdString();
        struct stat info {};
        ASSERT_EQ(::lstat(native.constData(), &info), 0) << name;
        if (S_ISLNK(info.st_mode)) {
            char target[PATH_MAX];
            const ssize_t size = ::readlink(native.constData(), target, sizeof target);
            ASSERT_GT(size, 0) << name;
            snapshot[name] = "link " + std::string(target, static_cast<std::size_t>(size));
        } else if (S_ISDIR(info.st_mode)) {
            snapshot[name] = "folder";
            AddToSnapshot(root, entry.filePath(), snapshot);
        } else {
            const auto bytes = platform::ReadFileBytes(entry.filePath());
            ASSERT_TRUE(bytes) << name;
            snapshot[name] = FileRecord(info.st_mode, QByteArray(reinterpret_cast<const char*>(bytes->data()),
                                                                 static_cast<qsizetype>(bytes->size())));
        }
    }
}

std::map<std::string, std::string> Snapshot(const QString& root) {
    std::map<std::string, std::string> snapshot;
    AddToSnapshot(QDir(root), root, snapshot);
    return snapshot;
}

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// A save through `saved` in a fixture: it writes `written` and changes nothing
// else, or it fails with the system's text for `error` and changes nothing.
struct LinkedSave {
    const char* what;
    std::vector<FixtureEntry> fixture;
    const char* saved;
    const char* written = nullptr;
    int error = 0;
};

// How a test names the saved file: by its whole path, or from the working
// folder, which is then the fixture's folder.
enum class SavedPath { Absolute, FromWorkingFolder };

platform::FileWriteResult SaveFrom(const QDir& root, const QString& saved, SavedPath how,
                                   std::span<const std::uint8_t> bytes) {
    if (how == SavedPath::Absolute)
        return platform::WriteFileBytes(root.filePath(saved), bytes);
    const QString working = QDir::currentPath();
    EXPECT_TRUE(QDir::setCurrent(root.path()));
    const platform::FileWriteResult result = platform::WriteFileBytes(saved, bytes);
    QDir::setCurrent(working);
    return result;
}

void CheckLinkedSave(const LinkedSave& c, SavedPath how) {
    SCOPED_TRACE(std::string(c.what) +
                 (how == SavedPath::Absolute ? ", absolute" : ", from the working folder"));
    QTemporaryDir dir;
    const QDir root(dir.path());
    MakeFixture(dir.path(), c.fixture);
    auto expected = Snapshot(dir.path());
    const QByteArray bytes("new bytes");
    const QString saved = root.filePath(QLatin1String(c.saved));
    const platform::FileWriteResult result =
        SaveFrom(root, QLatin1String(c.saved), how, platform::ByteSpan(bytes));
    if (c.written == nullptr) {
        EXPECT_FALSE(result);
        EXPECT_EQ(result.error(), platform::SystemErrorText(c.error));
        // The caller names the file beside the reason.
        EXPECT_FALSE(result.error().contains(QLatin1String(c.saved)));
        // The system fails for the same reason.
        const int opened = ::open(QFile::encodeName(saved).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const int systemError = errno;
        EXPECT_EQ(opened, -1);
        if (opened >= 0)
            ::close(opened);
        EXPECT_EQ(systemError, c.error);
    } else {
        ASSERT_TRUE(result) << result.error().toStdString();
        EXPECT_EQ(platform::ReadFileBytes(saved), platform::Bytes(bytes.begin(), bytes.end()))
            << "what the system opens through the saved path";
        const auto before = expected.find(c.written);
        const bool existed = before != expected.end();
        EXPECT_TRUE(!existed || before->second.starts_with("file ")) << c.written;
        expected[c.written] = FileRecord(existed ? kFixtureFileMode : 0666 & ~CurrentUmask(), bytes);
    }
    EXPECT_EQ(Snapshot(dir.path()), expected);
}

void CheckLinkedSave(const LinkedSave& c) {
    CheckLinkedSave(c, SavedPath::Absolute);
    CheckLinkedSave(c, SavedPath::FromWorkingFolder);
}

// A path through `count` links, one naming the next, to "real.quz".
std::vector<FixtureEntry> LinkChain(int count) {
    const auto name = [count](int i) {
        return i < count ? "link" + std::to_string(i) : std::string("real.quz");
    };
    std::vector<FixtureEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back({name(i), name(i + 1)});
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
    const LinkedSave cases[] = {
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
    for (const LinkedSave& c : cases)
        CheckLinkedSave(c);
}

// The system follows at most 40 links in a path; a save follows as many.
TEST(FileBytes, ASaveFollowsAsManyLinksAsTheSystem) {
    CheckLinkedSave({"40 links", LinkChain(40), "link0", "real.quz"});
    CheckLinkedSave({"41 links", LinkChain(41), "link0", nullptr, ELOOP});
}

// What a save cut off left is beside the file it wrote, not beside the file a
// link names by text alone.
TEST(FileBytes, ASaveThroughLinksRemovesLeftoversBesideTheRealFile) {
    QTemporaryDir dir;
    const QDir root(dir.path());
    MakeFixture(dir.path(),
                {{"codes.quz", "sub/../b.quz"}, {"sub", "other/inner"}, {"other/inner/"}, {"other/b.quz"}});
    const QString leftover = root.filePath(QStringLiteral("other/b.quz.~quzsave-00c0ffee~"));
    MakeFile(leftover, 24 * 60 * 60);
    ASSERT_TRUE(platform::WriteFileBytes(root.filePath(QStringLiteral("codes.quz")), platform::Bytes(4, 2)));
    EXPECT_EQ(platform::ReadFileBytes(root.filePath(QStringLiteral("other/b.quz"))), platform::Bytes(4, 2));
    EXPECT_FALSE(QFileInfo::exists(leftover));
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
