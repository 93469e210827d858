#include "platform/FileBytes.h"

#include "support/FileSizeLimit.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
