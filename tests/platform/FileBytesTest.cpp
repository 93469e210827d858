#include "platform/FileBytes.h"

#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>
#include <system_error>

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
    ASSERT_TRUE(platform::WriteFileBytes(link, platform::Bytes(4, 2)));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(platform::ReadFileBytes(target), platform::Bytes(4, 2));
}
