/*
 * Tests SaveKeepingDamagedFile and DamagedFileName in a fresh temporary folder per test. The
 * fixture adds a fake message service that records what the user is shown, and an application path
 * that supplies the message texts. The validator used throughout accepts a file only if it starts
 * with OK. A file that fails the validator, or is larger than the cap passed in, is damaged: the
 * tests expect it kept under a .bad- name with one message. A valid or missing file is replaced
 * silently.
 */
#include "userdata/SafeFileSave.h"

#include "platform/FileBytes.h"
#include "support/FakeMessageService.h"
#include "support/FileSizeLimit.h"
#include "support/ScopedAppPath.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Valid files start with "OK".
bool StartsWithOk(const QString& path) {
    // A file that cannot be read, or one shorter than two bytes, fails this check.
    const std::optional<platform::Bytes> bytes = platform::ReadFileBytes(path);
    return bytes && bytes->size() >= 2 && (*bytes)[0] == 'O' && (*bytes)[1] == 'K';
}

platform::Bytes Text(std::string_view text) {
    return platform::Bytes(text.begin(), text.end());
}

// Matches only copies kept for file.dat, so file.dat itself is not counted.
QStringList KeptCopies(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList({QStringLiteral("file.dat.bad-*")}, QDir::Files);
}

class SafeFileSaveTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Built from dir, so dir must be declared first, because members are initialized in
    // declaration order.
    QString path = dir.filePath(QStringLiteral("file.dat"));
    testsupport::FakeMessageService messages;
    testsupport::ScopedAppPath app{testsupport::BuiltAppDir()}; // the message texts
};

} // namespace

TEST_F(SafeFileSaveTest, ReplacesAValidFileAndCreatesAMissingOne) {
    ASSERT_TRUE(SaveKeepingDamagedFile(path, Text("OK one"), StartsWithOk, 1000));
    ASSERT_TRUE(SaveKeepingDamagedFile(path, Text("OK two"), StartsWithOk, 1000));
    EXPECT_EQ(platform::ReadFileBytes(path), Text("OK two"));
    EXPECT_TRUE(KeptCopies(dir).isEmpty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SafeFileSaveTest, KeepsADamagedFileAndTellsTheUserOnce) {
    // The second content starts with OK but is 26 bytes, over the cap of 20 passed below, so it is
    // damaged by size alone.
    for (const std::string& damaged : {std::string("broken"), std::string("OK but larger than the cap")}) {
        SCOPED_TRACE(damaged);
        // Clears what the previous pass kept and showed, so each pass can expect exactly one copy
        // and one message.
        for (const QString& kept : KeptCopies(dir))
            QFile::remove(dir.filePath(kept));
        messages.shown.clear();
        ASSERT_TRUE(platform::WriteFileBytes(path, Text(damaged)));

        ASSERT_TRUE(SaveKeepingDamagedFile(path, Text("OK new"), StartsWithOk, 20));
        EXPECT_EQ(platform::ReadFileBytes(path), Text("OK new"));
        const QStringList kept = KeptCopies(dir);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(platform::ReadFileBytes(dir.filePath(kept[0])), Text(damaged));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown[0].text.contains(kept[0])) << messages.shown[0].text.toStdString();

        // The file is valid now: the next save keeps nothing and says nothing.
        ASSERT_TRUE(SaveKeepingDamagedFile(path, Text("OK newer"), StartsWithOk, 20));
        EXPECT_EQ(KeptCopies(dir).size(), 1);
        EXPECT_EQ(messages.shown.size(), 1u);
    }
}

TEST_F(SafeFileSaveTest, DamagedFileNamesDoNotOverwriteEachOther) {
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QString first = DamagedFileName(path, when);
    EXPECT_EQ(first, path + ".bad-20260304-050607");
    ASSERT_TRUE(platform::WriteFileBytes(first, Text("x")));
    // Once that name exists, a -2 suffix keeps the first copy from being overwritten.
    EXPECT_EQ(DamagedFileName(path, when), first + "-2");
}

TEST_F(SafeFileSaveTest, AFailedWriteLeavesThePreviousFileAsItWas) {
    const platform::Bytes previous = Text("OK previous");
    ASSERT_TRUE(platform::WriteFileBytes(path, previous));
    {
        // Writes are limited to 64 bytes, so the 4096-byte save fails partway; the test stops if
        // the limit could not be set.
        testsupport::ScopedFileSizeLimit full(64);
        ASSERT_TRUE(full.active());
        EXPECT_FALSE(SaveKeepingDamagedFile(path, platform::Bytes(4096, 'O'), StartsWithOk, 1000));
    }
    EXPECT_EQ(platform::ReadFileBytes(path), previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"file.dat"}); // no temporary left
}
