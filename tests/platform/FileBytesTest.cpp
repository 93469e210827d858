#include "platform/FileBytes.h"

#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <optional>
#include <span>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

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
    const QString leftover = dir.filePath(QStringLiteral("target.ini.new-1a2b"));
    MakeFile(leftover, 24 * 60 * 60);
    ASSERT_TRUE(platform::WriteFileBytes(link, platform::Bytes(4, 2)));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(platform::ReadFileBytes(target), platform::Bytes(4, 2));
    EXPECT_FALSE(QFileInfo::exists(leftover));
}

// A save cut off by a crash leaves its new file; the next save of that file
// removes it, and only it: not a save running now, not another file's, not a
// link, a folder or a name the saves do not make.
TEST(FileBytes, ASaveRemovesTheLeftoversOfCutOffSavesOfTheSameFile) {
    constexpr std::time_t kDay = 24 * 60 * 60;
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QDir folder(dir.path());
    const QString path = folder.filePath(QStringLiteral("f.ini"));
    MakeFile(path, kDay);

    const char* const removed[] = {"f.ini.new-1a2b3c", "f.ini.new-0", "f.ini.new-1z141z3"};
    for (const char* name : removed)
        MakeFile(folder.filePath(QLatin1String(name)), kDay);

    const char* const kept[] = {
        "f.ini.new-fresh",    // a save writing it now
        "g.ini.new-1a2b3c",   // another file's
        "xf.ini.new-1a2b3c",  // another file's
        "f.ini.new-",         // not a save's name
        "f.ini.new-1A2B",     // not a save's name
        "f.ini.new-12345678", // not a save's name
        "f.ini.new-1a2b.bak", // not a save's name
        "f.ini.bak",          // the user's own
    };
    MakeFile(folder.filePath(QLatin1String(kept[0])), 5);
    for (const char* name : std::span(kept).subspan(1))
        MakeFile(folder.filePath(QLatin1String(name)), kDay);

    // A save of another process holds its new file locked, however long it takes.
    const QString running = folder.filePath(QStringLiteral("f.ini.new-lock"));
    MakeFile(running, kDay);
    const int lock = ::open(QFile::encodeName(running).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    // Names of a save that are a link (to a file elsewhere) or a folder.
    const QString linked = QDir(elsewhere.path()).filePath(QStringLiteral("precious"));
    MakeFile(linked, kDay);
    const QString link = folder.filePath(QStringLiteral("f.ini.new-link"));
    ASSERT_TRUE(QFile::link(linked, link));
    SetAge(link, kDay);
    ASSERT_TRUE(folder.mkdir(QStringLiteral("f.ini.new-dir")));
    SetAge(folder.filePath(QStringLiteral("f.ini.new-dir")), kDay);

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
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("f.ini.new-dir"))).isDir());
}

// A save that runs while another save of the same file starts, even one that
// took long enough to look like a leftover, ends as if alone.
TEST(FileBytes, ASaveRunningMeanwhileIsNotDisturbed) {
    QTemporaryDir dir;
    const QDir folder(dir.path());
    const QString path = folder.filePath(QStringLiteral("f.ini"));
    const platform::FileWriteResult result = platform::WriteFileStreamed(path, [&](platform::FileSink& sink) {
        EXPECT_TRUE(sink.write(platform::Bytes(10, 1)));
        const QStringList running = folder.entryList({QStringLiteral("f.ini.new-*")});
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
