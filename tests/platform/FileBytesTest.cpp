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
    const QString leftover = dir.filePath(QStringLiteral("target.ini.~quzsave-00c0ffee~"));
    MakeFile(leftover, 24 * 60 * 60);
    ASSERT_TRUE(platform::WriteFileBytes(link, platform::Bytes(4, 2)));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(platform::ReadFileBytes(target), platform::Bytes(4, 2));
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
