// Installing downloaded data files: each file goes in place whole, a stopped
// installation leaves every file old or new, and only files that load go in.
#include "online/UpdateInstall.h"

#include "data/AppGlobals.h"
#include "platform/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/ScopedAppPath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace online;

// Gives empty bytes when the file cannot be opened, so a missing file fails every comparison with
// real content.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets fresh program and user folders. The folders are declared before appPath, so they
// exist when appPath is built from their paths and are removed only after it.
class UpdateInstallTest : public ::testing::Test {
protected:
    // A failing ASSERT in this void helper ends only the helper, not the test that calls it.
    void download(const QString& name, const QByteArray& bytes) {
        ASSERT_TRUE(KeepDownloadedFile(name, bytes));
    }
    // Writes directly to the installed path, giving each file a known old content to compare
    // against.
    void installOld(const QString& name, const QByteArray& bytes) {
        ASSERT_TRUE(platform::WriteFileBytes(InstalledDataFilePath(name), platform::ByteSpan(bytes)));
    }

    QTemporaryDir programFolder;
    QTemporaryDir userFolder;
    testsupport::ScopedAppPath appPath{programFolder.path(), userFolder.path()};
};

TEST_F(UpdateInstallTest, AStoppedInstallationLeavesEveryFileOldOrNewAndWhole) {
    const std::vector<UpdateFile> files{{"model.mod", "d1"}, {"hh.img", "d2"}, {"keyname.ini", "d3"}};
    for (const UpdateFile& file : files) {
        installOld(file.name, "old " + file.name.toLatin1());
        // 100000 filler bytes make each download large, and the suffix makes each one distinct.
        download(file.name, QByteArray(100000, 'n') + file.name.toLatin1());
    }
    int steps = 0;
    // The callback returns true only on its first call (steps becomes 1, then 2), so the outcome
    // holds the first file alone.
    const InstallOutcome outcome =
        InstallDownloadedFiles(files, [&](const UpdateFile&) { return ++steps < 2; });
    ASSERT_EQ(outcome.installed.size(), 1u);
    EXPECT_EQ(outcome.installed[0].name, "model.mod");
    EXPECT_EQ(FileBytes(InstalledDataFilePath("model.mod")), QByteArray(100000, 'n') + "model.mod");
    EXPECT_EQ(FileBytes(InstalledDataFilePath("hh.img")), "old hh.img");
    EXPECT_EQ(FileBytes(InstalledDataFilePath("keyname.ini")), "old keyname.ini");
    EXPECT_TRUE(QDir(programFolder.path()).isEmpty()) << "nothing goes into the program folder";
    // Exactly the three installed files remain in the data folder, with no temporary file beside
    // them.
    const QStringList left = QDir(QFileInfo(InstalledDataFilePath("hh.img")).path()).entryList(QDir::Files);
    EXPECT_EQ(left.size(), 3) << "no half-written file beside them: " << left.join(", ").toStdString();
}

TEST_F(UpdateInstallTest, AFailedSaveLeavesTheInstalledFileAsItWas) {
    installOld("model.mod", "old model list");
    download("model.mod", QByteArray(300, 'm'));
    const std::vector<UpdateFile> files{{"model.mod", "d"}};
    // The installation runs under FailAtEveryByte on the installed file's path; an empty string
    // from that helper is the passing result checked here.
    EXPECT_EQ(
        testsupport::FailAtEveryByte(InstalledDataFilePath("model.mod"),
                                     [&] { return InstallDownloadedFiles(files).installed.size() == 1; }),
        "");
}

// The same bytes give different verdicts depending on the file name: plain text is Unreadable for
// sys02.lib and remote.db but Damaged for keysData.rif, and the packed bytes are Damaged for
// remote.db but WrongKind for sys02.lib. In each case the old content must stay in place.
TEST_F(UpdateInstallTest, OnlyDataFilesThatLoadAreInstalledAndEachOtherSaysWhy) {
    // A zlib stream of a few bytes that is no protocol library.
    const QByteArray packedJunk = QByteArray::fromHex("789c4b4c4a0600024d0127");
    const struct {
        UpdateFile file;
        QByteArray bytes;
        DataFileCheck check;
    } cases[] = {
        {{"sys02.lib", "a"}, "not a data file", DataFileCheck::Unreadable},
        {{"keysData.rif", "b"}, "not a data file", DataFileCheck::Damaged},
        {{"remote.db", "c"}, "not a data file", DataFileCheck::Unreadable},
        {{"remote.db", "d"}, packedJunk, DataFileCheck::Damaged},
        {{"sys02.lib", "e"}, packedJunk, DataFileCheck::WrongKind},
    };
    for (const auto& c : cases) {
        // File names repeat across cases, so the date labels each case.
        SCOPED_TRACE(c.file.date.toStdString());
        installOld(c.file.name, "old");
        download(c.file.name, c.bytes);
        const InstallOutcome outcome = InstallDownloadedFiles({c.file});
        EXPECT_TRUE(outcome.installed.empty());
        ASSERT_EQ(outcome.invalid.size(), 1u);
        EXPECT_EQ(outcome.invalid[0].file.name, c.file.name);
        EXPECT_EQ(outcome.invalid[0].file.date, c.file.date);
        EXPECT_EQ(outcome.invalid[0].check, c.check);
        EXPECT_EQ(FileBytes(InstalledDataFilePath(c.file.name)), "old");
    }
}

// An empty digest, and a 32-byte digest of other bytes, are both refused; only the SHA-256 of the
// installer's own bytes matches.
TEST(UpdateInstaller, MatchesOnlyItsOwnChecksum) {
    const QByteArray installer = "installer";
    const QByteArray sum =
        QByteArray::fromHex("2b0d1ba8ab3c5ba0e5d4d5d2fc9f1b1d5f1a9f5a2b0d1ba8ab3c5ba0e5d4d5d2");
    EXPECT_FALSE(InstallerMatches(installer, {}));
    EXPECT_FALSE(InstallerMatches(installer, sum));
    EXPECT_TRUE(InstallerMatches(installer, QCryptographicHash::hash(installer, QCryptographicHash::Sha256)));
}

} // namespace
