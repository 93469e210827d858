/*
 * Tests reading of the update index, the name=value text the update service sends, and the
 * decisions drawn from it. UpdateIndex::Read turns the bytes into an index. fileCount and
 * installerSha256 check single fields. CheckNeedUpdate and PlanUpdate take that index together
 * with a RecordedUpdateDate callback, which gives the date recorded for a file name, and decide
 * whether to offer an update and which files to fetch. Recorded builds that callback from a map.
 * KeptBuildReadBack builds it through a real config.ini, so the value seen is the trimmed one read
 * back from the file.
 */
#include "online/UpdateIndex.h"

#include "platform/IniFile.h"

#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace online;

// The dates config.ini [updateinfo] records, by file name.
RecordedUpdateDate Recorded(QMap<QString, QString> dates) {
    // The map is captured by value, so the callback outlives the argument. A name that is not in
    // the map gives an empty string, and that never equals a sent date, as the "one date differs"
    // case shows.
    return [dates](const QString& name) { return dates.value(name); };
}

// Build 26 with two data files; kAllInstalled records exactly these two dates, so against it
// nothing has changed. CRLF line ends check that the carriage returns are dropped from values.
const QByteArray kCurrentIndex = "remoteCount=1234\r\n"
                                 "softid=26\r\n"
                                 "msg=New codes\r\n"
                                 "filecount=2\r\n"
                                 "filename0=sys02.lib\r\n"
                                 "filedate0=2026-11-01\r\n"
                                 "filename1=remote.db\r\n"
                                 "filedate1=2026-11-02\r\n";

// The dates recorded after the kept build `build` was written into a config.ini
// file and read back from it.
RecordedUpdateDate KeptBuildReadBack(const QString& build) {
    // The folder and its config.ini are deleted when this function returns, so the returned
    // callback must not depend on the file still being there.
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("config.ini"));
    // A separate IniFile writes the record under kKeptBuildRecord in [updateinfo], so the value
    // reaches the reader only through the file on disk.
    EXPECT_TRUE(platform::IniFile(config).writeString(u"updateinfo", kKeptBuildRecord, build));
    const auto file = std::make_shared<platform::IniFile>(config); // read now
    // The lambda shares ownership of the reader through the shared_ptr, which keeps it alive after
    // `file` goes out of scope.
    return [file](const QString& name) { return file->readString(u"updateinfo", name); };
}

const QMap<QString, QString> kAllInstalled{{"sys02.lib", "2026-11-01"}, {"remote.db", "2026-11-02"}};

// A new build 27 that fetches no data files. Its offered build is softid and setupdate joined by
// one blank, as the NewBuildFetchesOnlyTheInstaller test below expects.
const QByteArray kNewBuild = "softid=27\nsetupdate=2026-12-05\nfilecount=0\n";

TEST(UpdateIndex, ReadsValuesByNameFirstLineCounting) {
    // "noise line" has no '=' and is skipped. SoftID and softid are the same name and the first
    // line wins, so the value is "27". msg is split at its first '=', giving "a=b", and the
    // trailing \r is dropped.
    const UpdateIndex index = UpdateIndex::Read("noise line\nSoftID=27\nsoftid=26\nmsg=a=b\r\nempty=\n");
    EXPECT_FALSE(index.blank());
    EXPECT_EQ(index.value(u"softid"), "27");
    EXPECT_EQ(index.value(u"msg"), "a=b");
    EXPECT_EQ(index.value(u"empty"), "");
    EXPECT_EQ(index.value(u"missing"), "");
    EXPECT_TRUE(UpdateIndex::Read(" \r\n\t").blank());
}

TEST(UpdateIndex, FileCountAndInstallerHash) {
    // The count may be as large as the number of name=value lines but no larger. Here 3 lines
    // allow 3. Below, only 3 lines hold a value ("no line" has no '='), so 4 is refused. A value
    // too large for an int is refused as well.
    EXPECT_EQ(UpdateIndex::Read("filecount=3\nfilename0=a\nfiledate0=b\n").fileCount(), 3);
    EXPECT_EQ(UpdateIndex::Read("filecount=4\nfilename0=a\nfiledate0=b\nno line\n").fileCount(), std::nullopt)
        << "more entries than lines";
    EXPECT_EQ(UpdateIndex::Read("filecount=abc").fileCount(), std::nullopt);
    EXPECT_EQ(UpdateIndex::Read("filecount=").fileCount(), std::nullopt);
    EXPECT_EQ(UpdateIndex::Read("filecount=99999999999").fileCount(), std::nullopt);

    // A 32-byte digest sent as 64 hex digits in either case. Any other length, or any character
    // that is not a hex digit, gives no digest.
    const QByteArray digest(32, '\xAB');
    EXPECT_EQ(UpdateIndex::Read("setupsha256=" + digest.toHex()).installerSha256(), digest);
    EXPECT_EQ(UpdateIndex::Read("setupsha256=" + digest.toHex().toUpper()).installerSha256(), digest);
    EXPECT_EQ(UpdateIndex::Read("setupsha256=" + digest.toHex().left(63) + "g").installerSha256(),
              std::nullopt);
    EXPECT_EQ(UpdateIndex::Read("setupsha256=" + digest.toHex().left(62)).installerSha256(), std::nullopt);
    EXPECT_EQ(UpdateIndex::Read("setupsha256=" + digest.toHex().left(63) + "\xA3\xC1").installerSha256(),
              std::nullopt)
        << "a double-byte character is no digit";
    EXPECT_EQ(UpdateIndex::Read("softid=27").installerSha256(), std::nullopt);
}

// Accepted names come back in their saved spelling, so "KEYSDATA.RIF" becomes "keysData.rif". Path
// parts, a drive prefix, program and settings files, an empty stem, a line break and overlong
// names are refused.
TEST(UpdatableDataFileName, AcceptsOnlyPlainDataFileNames) {
    const struct {
        QString sent;
        std::optional<QString> saved;
    } cases[] = {
        {"sys02.lib", "sys02.lib"},
        {"KEYSDATA.RIF", "keysData.rif"},
        {"remote.db", "remote.db"},
        {"Language.sil", "Language.sil"},
        {"Model12.hmt", "Model12.hmt"},
        {"quzPrintModel6.frf", "quzPrintModel6.frf"},
        {"../x", std::nullopt},
        {"a/b", std::nullopt},
        {"a\\remote.db", std::nullopt},
        {"C:remote.db", std::nullopt},
        {"x.dll", std::nullopt},
        {"libQUZPrint.so", std::nullopt},
        {"setup.exe", std::nullopt},
        {"config.ini", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {".hmt", std::nullopt},
        {"", std::nullopt},
        {QString("remote.db\n"), std::nullopt},
        {QString(251, 'a') + ".hmt", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdatableDataFileName(c.sent), c.saved) << c.sent.toStdString();
    // 250 + 4 = 254 characters pass, while the 255-character case in the table is refused, so 254
    // is the longest name accepted.
    EXPECT_EQ(UpdatableDataFileName(QString(250, 'a') + ".hmt")->size(), 254);
}

TEST(CheckNeedUpdate, DecidesFromBuildAndDates) {
    const struct {
        const char* what;
        QByteArray index;
        QMap<QString, QString> recorded;
        bool needUpdate;
    } cases[] = {
        {"all dates equal", kCurrentIndex, kAllInstalled, false},
        {"one date differs", kCurrentIndex, {{"sys02.lib", "2026-11-01"}}, true},
        {"another build", kCurrentIndex + "softid=27\n", kAllInstalled, false}, // the first softid counts
        {"another build first", "softid=27\n" + kCurrentIndex, kAllInstalled, true},
        {"no build", "msg=x\nfilecount=1\nfilename0=remote.db\nfiledate0=1\n", {}, false},
        {"blank index", " \r\n", {}, false},
        {"file count not a number",
         "softid=26\nfilecount=abc\nfilename0=remote.db\nfiledate0=1\n",
         {},
         false},
        {"only refused names changed",
         "softid=26\nfilecount=1\nfilename0=../remote.db\nfiledate0=1\n",
         {},
         false},
        // More entries than lines: a bad index, as a count that is no number.
        {"huge file count", "softid=26\nfilecount=2000000000\nfilename0=remote.db\nfiledate0=1\n", {}, false},
        {"file count as large as the lines",
         "softid=26\nfilecount=4\nfilename3=remote.db\nfiledate3=1\n",
         {},
         true},
        // A new program whose installer was kept is not offered again; another one is.
        {"kept build", kNewBuild, {{"setup.exe", "27 2026-12-05"}}, false},
        {"kept build, newer setup date", kNewBuild, {{"setup.exe", "27 2026-11-30"}}, true},
        {"kept build, another softid", "softid=28\n" + kNewBuild, {{"setup.exe", "27 2026-12-05"}}, true},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh index and callback, so no case sees another's records.
        const UpdateCheck check = CheckNeedUpdate(UpdateIndex::Read(c.index), Recorded(c.recorded));
        EXPECT_EQ(check.needUpdate, c.needUpdate) << c.what;
    }
    // The message shown with the check is the index's msg value.
    EXPECT_EQ(CheckNeedUpdate(UpdateIndex::Read(kCurrentIndex), Recorded({})).message, "New codes");
}

// The kept build goes through config.ini as the update dialog records it, and
// is read back as the check at start reads it: a value without the blanks at
// its ends. The build of the same index is not offered again; another one is.
TEST(CheckNeedUpdate, AKeptBuildReadBackFromTheSettingsIsNotOfferedAgain) {
    // No setupdate line, so the offered build is the softid alone.
    const QByteArray undated = "softid=27\nfilecount=0\n";
    const struct {
        const char* what;
        QByteArray kept;
        QByteArray index;
        bool needUpdate;
    } cases[] = {
        {"no setup date", undated, undated, false},
        {"a blank setup date", "softid=27\nsetupdate= \n", undated, false},
        {"a setup date", kNewBuild, kNewBuild, false},
        {"blanks around both", "softid= 27 \nsetupdate=\t2026-12-05 \r\n", kNewBuild, false},
        {"a line break in the date", "softid=27\nsetupdate=5  Dec\r2026\n",
         "softid=27\nsetupdate=5  Dec\r2026\n", false},
        {"now with a setup date", undated, kNewBuild, true},
        {"no setup date now", kNewBuild, undated, true},
        {"another setup date", kNewBuild, "softid=27\nsetupdate=2026-12-06\n", true},
        {"another build", undated, "softid=28\n", true},
        {"another build of the same date", kNewBuild, "softid=28\nsetupdate=2026-12-05\n", true},
    };
    for (const auto& c : cases) {
        // The kept build is taken from the offered build of one index, written through config.ini,
        // and then compared with the build of another index.
        const RecordedUpdateDate recorded = KeptBuildReadBack(UpdateIndex::Read(c.kept).offeredBuild());
        EXPECT_EQ(CheckNeedUpdate(UpdateIndex::Read(c.index), recorded).needUpdate, c.needUpdate) << c.what;
    }

    // What the dialog recorded before: "softid", a blank and "setupdate".
    const struct {
        QString record;
        QByteArray index;
    } older[] = {{"27 ", undated}, {"27 2026-12-05", kNewBuild}};
    for (const auto& c : older)
        EXPECT_FALSE(CheckNeedUpdate(UpdateIndex::Read(c.index), KeptBuildReadBack(c.record)).needUpdate)
            << c.record.toStdString();
}

TEST(PlanUpdate, ListsChangedFilesInIndexOrder) {
    // sys02.lib is not recorded at all and remote.db has another date, so both are listed, in the
    // order the index names them.
    const UpdatePlan plan = PlanUpdate(UpdateIndex::Read(kCurrentIndex), Recorded({{"remote.db", "old"}}));
    EXPECT_EQ(plan.kind, UpdateKind::DataFiles);
    ASSERT_EQ(plan.files.size(), 2u);
    EXPECT_EQ(plan.files[0].name, "sys02.lib");
    EXPECT_EQ(plan.files[1].name, "remote.db");
    EXPECT_EQ(plan.files[1].date, "2026-11-02");

    EXPECT_TRUE(PlanUpdate(UpdateIndex::Read(kCurrentIndex), Recorded(kAllInstalled)).files.empty());
}

TEST(PlanUpdate, NewBuildFetchesOnlyTheInstaller) {
    // The prepended softid=27 wins over the 26 in kCurrentIndex, so this is a new program. The
    // setup date's trailing blank is not part of offeredBuild, and without setupsha256 there is no
    // installer digest.
    const UpdatePlan plan =
        PlanUpdate(UpdateIndex::Read("softid=27\nsetupdate=2026-12-05 \n" + kCurrentIndex), Recorded({}));
    EXPECT_EQ(plan.kind, UpdateKind::NewProgram);
    ASSERT_EQ(plan.files.size(), 1u);
    EXPECT_EQ(plan.files[0].name, "setup.exe");
    EXPECT_EQ(plan.installerSha256, std::nullopt);
    EXPECT_EQ(plan.offeredBuild, "27 2026-12-05");
}

TEST(PlanUpdate, ADataFileNamedTwiceIsFetchedOnce) {
    // REMOTE.DB is the same name as remote.db, compared without case, so only the first entry with
    // date "1" is planned.
    const UpdatePlan plan = PlanUpdate(UpdateIndex::Read("remoteCount=1\nsoftid=26\nfilecount=3\n"
                                                         "filename0=remote.db\nfiledate0=1\n"
                                                         "filename1=REMOTE.DB\nfiledate1=2\n"
                                                         "filename2=sys02.lib\nfiledate2=3\n"),
                                       Recorded({}));
    ASSERT_EQ(plan.files.size(), 2u);
    EXPECT_EQ(plan.files[0].name, "remote.db");
    EXPECT_EQ(plan.files[0].date, "1") << "the first entry of a name counts";
    EXPECT_EQ(plan.files[1].name, "sys02.lib");
}

TEST(PlanUpdate, RefusesUnsafeNamesAndBadCounts) {
    // The refused list keeps the names as sent. The 80-character date of keysData.rif is cut to
    // kMaxUpdateDateChars.
    const UpdatePlan refused = PlanUpdate(UpdateIndex::Read("remoteCount=1\nsoftid=26\nfilecount=3\n"
                                                            "filename0=../x\nfiledate0=1\n"
                                                            "filename1=libQUZPrint.so\nfiledate1=1\n"
                                                            "filename2=keysData.rif\nfiledate2=" +
                                                            QByteArray(80, '7') + "\n"),
                                          Recorded({}));
    EXPECT_EQ(refused.refused, QStringList({"../x", "libQUZPrint.so"}));
    ASSERT_EQ(refused.files.size(), 1u);
    EXPECT_EQ(refused.files[0].date.size(), kMaxUpdateDateChars);

    EXPECT_EQ(PlanUpdate(UpdateIndex::Read("remoteCount=1\nsoftid=26\nfilecount=abc\n"), Recorded({})).kind,
              UpdateKind::BadFileCount);
    // filecount=4 while the index has only 3 lines, so it is a bad count like one that is not a
    // number.
    EXPECT_EQ(PlanUpdate(UpdateIndex::Read("remoteCount=1\nsoftid=26\nfilecount=4\n"), Recorded({})).kind,
              UpdateKind::BadFileCount)
        << "more entries than the index has lines";
    // A remoteCount made only of a blank is treated as missing.
    EXPECT_EQ(PlanUpdate(UpdateIndex::Read("remoteCount= \nsoftid=26\nfilecount=1\n"), Recorded({})).kind,
              UpdateKind::NoRemoteCount);
}

} // namespace
