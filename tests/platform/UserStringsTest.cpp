#include "platform/UserStrings.h"

#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform;

TEST(UserStrings, ReadingNeverCreatesAndWritingDoes) {
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("cfg/quztool/user-strings.json"));
    EXPECT_EQ(ReadUserString(store, u"IRCenterUser"), QString());
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("cfg"))).exists());

    ASSERT_TRUE(WriteUserString(store, u"IRCenterUser", QStringLiteral(" user ")));
    ASSERT_TRUE(WriteUserString(store, u"IRCenterRemb", QStringLiteral("1")));
    ASSERT_TRUE(WriteUserString(store, u"ircenteruser", QString::fromUtf8("中 = x\n")));
    EXPECT_EQ(ReadUserString(store, u"IRCENTERUSER"), QString::fromUtf8("中 = x\n"));
    EXPECT_EQ(ReadUserString(store, u"IRCenterRemb"), QStringLiteral("1"));
    EXPECT_EQ(ReadUserString(store, u"IRCenterPswd"), QString());
    EXPECT_EQ(QFile::permissions(store) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST(UserStrings, FailedWriteIsReported) {
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The store's folder would have to be made inside a plain file.
    EXPECT_FALSE(WriteUserString(blocker + QStringLiteral("/store.json"), u"a", QStringLiteral("b")));
}

TEST(UserStrings, AFullDiskKeepsTheStoreAndItsPrivacy) {
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("user-strings.json"));
    ASSERT_TRUE(WriteUserString(store, u"IRCenterUser", QStringLiteral("user")));
    // An older store that others could read becomes private with the next write.
    QFile::setPermissions(store, QFile::permissions(store) | QFileDevice::ReadOther);
    EXPECT_EQ(testsupport::FailAtEveryByte(
                  store, [&] { return WriteUserString(store, u"IRCenterPswd", QStringLiteral("secret")); }),
              "");
    EXPECT_EQ(ReadUserString(store, u"IRCenterPswd"), QString());
    ASSERT_TRUE(WriteUserString(store, u"IRCenterPswd", QStringLiteral("secret")));
    EXPECT_EQ(ReadUserString(store, u"IRCenterPswd"), QStringLiteral("secret"));
    EXPECT_EQ(QFile::permissions(store) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

// A store that cannot be read, or is larger than any store of ours, reads as
// empty and is never replaced: the values in it would be lost.
TEST(UserStrings, AStoreThatCannotBeReadIsNotReplaced) {
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("user-strings.json"));
    ASSERT_TRUE(WriteUserString(store, u"IRCenterUser", QStringLiteral("user")));
    ASSERT_TRUE(QFile(store).resize(qint64(200) << 20)); // sparse: nothing to read in it
    EXPECT_EQ(ReadUserString(store, u"IRCenterUser"), QString());
    EXPECT_FALSE(WriteUserString(store, u"IRCenterRemb", QStringLiteral("1")));
    EXPECT_EQ(QFileInfo(store).size(), qint64(200) << 20);
}
