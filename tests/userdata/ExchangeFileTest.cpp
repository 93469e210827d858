/*
 * Tests the exchange-file reader and writer against the history store. It covers export and
 * re-import of a history entry, opening a file into a live code set, and refusing malformed or
 * oversized files without side effects. It also covers escaping of labels, the line numbers
 * reported for skipped lines, file permissions, and whole-file failure on export. Each test takes
 * its data directory from a HistoryFolder and writes its input files with CRLF line endings, byte
 * for byte.
 */
#include "HistoryFixture.h"

#include "platform/FileBytes.h"
#include "platform/IniFile.h"
#include "support/FileSizeLimit.h"
#include "support/TestPaths.h"
#include "userdata/ExchangeFile.h"
#include "userdata/History.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace historytest;

namespace {

// The bytes are written with no newline conversion, so each test fixes the exact line endings and
// the line numbers that a report counts.
void WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A small exchange file: one page of keys for the six-key model.
const QByteArray kSmallQuz = "[QUZ]\r\n"
                             "PageCounts=2\r\n"
                             "Description=Den\r\n"
                             "[PAGE0]\r\n"
                             "ButtonsCounts=6\r\n"
                             "Device=TV\r\n"
                             "Brand=Acme\r\n"
                             "Model=A-1\r\n"
                             "Code=C7\r\n"
                             "1,Power=0001 1A FF\r\n"     // taken
                             "2,Mute=0002 1 2 ABCDEF\r\n" // taken
                             "3,Short=0002 1 2\r\n"       // too few values
                             "4,Bad=0001 1G 2\r\n"        // not hexadecimal
                             "5,Unknown=0099 1 2\r\n"     // protocol not in the table
                             "x,NoNumber=0001 1 2\r\n"    // key number not decimal
                             "0,a,b=0001 1 2\r\n"         // three name parts
                             "44,Shift=0001 1 2\r\n"      // no shift layer on this model
                             "[PAGE1]\r\n"
                             "ButtonsCounts=0\r\n";

// Builds a one-page file with `keys` key lines numbered from 0. ButtonsCounts stays 1 whatever the
// count, so only the number of lines matters: 300 lines give TooManyKeys, while 255 are taken.
QByteArray PageWithKeys(int keys) {
    QByteArray text = "[QUZ]\r\nPageCounts=1\r\n[PAGE0]\r\nButtonsCounts=1\r\n";
    for (int k = 0; k < keys; ++k)
        text += QByteArray::number(k) + ",K=0001 1 2\r\n";
    return text;
}

} // namespace

TEST(ExchangeFile, ExportThenImportGivesTheEntryBack) {
    HistoryFolder folder;
    // Two pages, and page 0 carries a source index and code number that the import is expected to
    // discard.
    CodeSet info = EmptyPages(2);
    info.PageBrand[0] = "Acme";
    info.PageModel[0] = "A-1";
    info.PageDevice[0] = "TV";
    info.PageCode[0] = "C7";
    info.PageSourceIndex[0] = 12;
    info.PageCodeNumber[0] = 34;
    SetKey(info, 0, 0, "PID0001", {0x1A, 0}, 100);
    // The largest 64-bit value checks that parameters are written in full-width hexadecimal
    // without sign or truncation.
    SetKey(info, 0, 4, "PID0002", {1, 0xABCDEF, 0x7FFFFFFFFFFFFFFF});
    SetKey(info, 1, 2, "PID0001", {5, 6});
    info.PageModel[1] = "B";
    ASSERT_TRUE(AppendHistoryEntry(info, true));
    const QString quz = folder.dataDir() + QStringLiteral("/out.QUZ");
    ASSERT_EQ(ExportHistoryEntry(quz, 0, false), QuzResult::Ok);

    const platform::IniFile written(quz);
    // A key line is named by key number and caption. Its value is the PID digits followed by
    // upper-case hexadecimal parameters, as many as the format has: PID0001 writes two, including
    // the zero, and PID0002 three.
    EXPECT_EQ(written.readString(u"PAGE0", u"0,Key0"), QStringLiteral("0001 1A 0"));
    EXPECT_EQ(written.readString(u"PAGE0", u"4,Key4"), QStringLiteral("0002 1 ABCDEF 7FFFFFFFFFFFFFFF"));
    EXPECT_EQ(written.readInteger(u"QUZ", u"PageCounts", 0), 2);

    // The import appends, so the original stays at index 0 and the copy is read from index 1.
    ASSERT_EQ(ImportQuzFile(quz, false), QuzResult::Ok);
    const HistoryEntry original = ReadHistoryEntry(0, false).value();
    const HistoryEntry imported = ReadHistoryEntry(1, false).value();
    EXPECT_EQ(imported.Description, original.Description);
    // The recording time is a fraction of days, so 1.0 / 86400 allows one second of difference.
    EXPECT_NEAR(imported.RecordedAt, original.RecordedAt, 1.0 / 86400);
    ASSERT_EQ(imported.Pages.size(), 2u);
    for (std::size_t p = 0; p < 2; ++p) {
        const HistoryPage& a = original.Pages[p];
        const HistoryPage& b = imported.Pages[p];
        EXPECT_EQ(b.Brand, a.Brand);
        EXPECT_EQ(b.Model, a.Model);
        EXPECT_EQ(b.Device, a.Device);
        EXPECT_EQ(b.CodeName, a.CodeName);
        // Every imported page gets source 3 and no model index or code number, and every key gets
        // delay 500 in place of the exported 100.
        EXPECT_EQ(b.Source, 3);
        EXPECT_EQ(b.ModelIndex, -1);
        EXPECT_EQ(b.CodeNumber, -1);
        ASSERT_EQ(b.Keys.size(), a.Keys.size());
        for (std::size_t k = 0; k < a.Keys.size(); ++k) {
            EXPECT_EQ(b.Keys[k].KeyNumber, a.Keys[k].KeyNumber);
            EXPECT_EQ(b.Keys[k].Label, a.Keys[k].Label);
            EXPECT_EQ(b.Keys[k].Pid, a.Keys[k].Pid);
            EXPECT_EQ(b.Keys[k].Params, a.Keys[k].Params);
            EXPECT_EQ(b.Keys[k].Delay, 500);
        }
    }
    // An index past the last entry is refused.
    EXPECT_EQ(ExportHistoryEntry(quz, 5, false), QuzResult::NoSuchEntry);
}

TEST(ExchangeFile, ExportReplacesTheSectionsOfAnOldFile) {
    HistoryFolder folder;
    ASSERT_TRUE(AppendHistoryEntry(OnePageSet("New", 1), true));
    const QString quz = folder.dataDir() + QStringLiteral("/old.quz");
    // An old PAGE0 holds a stale key line, and an unrelated section sits beside it. The export
    // must drop the whole old PAGE0 but keep sections it does not write.
    WriteText(quz, "[PAGE0]\r\n9,Stale=0001 1 1\r\n[Other]\r\nkeep=1\r\n");
    ASSERT_EQ(ExportHistoryEntry(quz, 0, false), QuzResult::Ok);
    const platform::IniFile file(quz);
    EXPECT_FALSE(file.valueExists(u"PAGE0", u"9,Stale"));
    EXPECT_TRUE(file.valueExists(u"PAGE0", u"0,Key0"));
    EXPECT_EQ(file.readString(u"Other", u"keep"), QStringLiteral("1"));
}

TEST(ExchangeFile, OpenPutsTheTakenKeyLinesIntoTheCodeSet) {
    HistoryFolder folder;
    const QString quz = folder.dataDir() + QStringLiteral("/small.quz");
    WriteText(quz, kSmallQuz);
    // Three pages with a key on page 2, more pages than the file fills, to show that opening
    // clears the pages the file lacks.
    CodeSet info = EmptyPages(3);
    SetKey(info, 2, 0, "PID0001", {1, 1});
    // Of the key lines in kSmallQuz only Power and Mute are taken; the rest are refused for the
    // reasons noted beside them.
    ASSERT_EQ(OpenQuzFile(quz, info), QuzResult::Ok);

    EXPECT_EQ(info.PageBrand[0], "Acme");
    EXPECT_EQ(info.PageModel[0], "A-1");
    EXPECT_EQ(info.PageDevice[0], "TV");
    EXPECT_EQ(info.PageCode[0], "C7");
    // An opened page gets status 3 and, as on import, neither a source index nor a code number.
    EXPECT_EQ(info.PageStatus[0], 3);
    EXPECT_EQ(info.PageSourceIndex[0], -1);
    EXPECT_EQ(info.PageCodeNumber[0], -1);
    EXPECT_EQ(PageProgrammedKeyCount(info, 0), 2);
    EXPECT_EQ(PageProgrammedKeyCount(info, 2), 0); // cleared although the file has no such page
    // Power, key number 1, lands in column 1 of page 0, with the line's name part as caption and
    // delay 500.
    const ColumnCode& power = info.Keys[0][1];
    EXPECT_EQ(power.Pid, "PID0001");
    EXPECT_EQ(power.Caption, "Power");
    EXPECT_EQ(power.Params[0], 0x1A);
    EXPECT_EQ(power.Params[1], 0xFF);
    EXPECT_EQ(power.Delay, 500);
    EXPECT_EQ(info.Keys[0][2].Params[2], 0xABCDEF);
    // The protocol name is looked up by PID in the fixture's format table.
    EXPECT_EQ(info.Keys[0][2].ProtocolName, "Two");
}

TEST(ExchangeFile, RefusedFilesChangeNothing) {
    struct Case {
        const char* what;
        QByteArray text;
        QuzResult result;
        bool hasMessage;
    };
    // Each malformed file maps to its own result. A page count of -1 counts as too many pages, and
    // only the three count errors yield a message naming the file.
    const Case cases[] = {
        {"no QUZ section", "[PAGE0]\r\nButtonsCounts=0\r\n", QuzResult::NoQuzSection, false},
        {"page without ButtonsCounts",
         "[QUZ]\r\nPageCounts=2\r\n[PAGE0]\r\nButtonsCounts=0\r\n[PAGE1]\r\nDevice=TV\r\n",
         QuzResult::MissingButtonsCount, false},
        {"eleven pages", "[QUZ]\r\nPageCounts=11\r\n", QuzResult::TooManyPages, true},
        {"negative page count", "[QUZ]\r\nPageCounts=-1\r\n", QuzResult::TooManyPages, true},
        {"300 key lines", PageWithKeys(300), QuzResult::TooManyKeys, true},
    };
    for (const Case& c : cases) {
        HistoryFolder folder;
        QFile::copy(testsupport::BuiltAppDir() + QStringLiteral("data/Language.ini"),
                    folder.dataDir() + QStringLiteral("/Language.ini"));
        ASSERT_TRUE(AppendHistoryEntry(OnePageSet("Kept", 1), true));
        // The history bytes before the attempts, compared afterwards to show that a refused import
        // writes nothing.
        const platform::Bytes history = folder.historyBytes().value();
        const QString quz = folder.dataDir() + QStringLiteral("/in.QUZ");
        WriteText(quz, c.text);

        // A live set with two keys, whose model and key count must survive a refused open.
        CodeSet info = OnePageSet("Live", 2);
        EXPECT_EQ(OpenQuzFile(quz, info), c.result) << c.what;
        EXPECT_EQ(info.PageModel[0], "Live") << c.what;
        EXPECT_EQ(PageProgrammedKeyCount(info, 0), 2) << c.what;
        EXPECT_EQ(ImportQuzFile(quz, false), c.result) << c.what;
        EXPECT_EQ(folder.historyBytes().value(), history) << c.what;
        const QString message = QuzResultText(c.result, QStringLiteral("in.QUZ"));
        EXPECT_EQ(message.contains(QStringLiteral("in.QUZ")), c.hasMessage) << c.what;
    }
}

TEST(ExchangeFile, TenPagesAnd255KeysAreTaken) {
    HistoryFolder folder;
    const QString quz = folder.dataDir() + QStringLiteral("/full.QUZ");
    // 255 key lines on page 0 and nine empty pages make ten pages, the limits just below the
    // refused cases of eleven pages and 300 keys.
    QByteArray text = PageWithKeys(255);
    text.replace("PageCounts=1", "PageCounts=10");
    for (int p = 1; p < 10; ++p)
        text += "[PAGE" + QByteArray::number(p) + "]\r\nButtonsCounts=0\r\n";
    WriteText(quz, text);
    ASSERT_EQ(ImportQuzFile(quz, true), QuzResult::Ok);
    const HistoryEntry entry = ReadHistoryEntry(0, true).value();
    EXPECT_EQ(entry.Pages.size(), 10u);
    EXPECT_EQ(entry.Pages[0].Keys.size(), 255u);
    // A file without a Description line is imported with the description "Nil".
    EXPECT_EQ(entry.Description, "Nil");
}

// Labels holding the characters the format splits at: written with full-width
// look-alikes, every key comes back; double-byte characters stay as they are.
TEST(ExchangeFile, EveryLabelSurvivesTheRoundTrip) {
    HistoryFolder folder;
    // Each pair is the label stored and the label expected after export and import. Splitting
    // characters come back as the look-alikes in the second column, and other bytes are kept.
    const std::vector<std::pair<std::string, std::string>> labels = {
        {"A=B", "A\xA3\xBD"
                "B"}, // "＝"
        {"C,D", "C\xA3\xAC"
                "D"},                             // "，"
        {"E;F", "E;F"},                           // no reader splits at ";"
        {"\xD6\xD0\xCE\xC4", "\xD6\xD0\xCE\xC4"}, // "中文"
        {"=,x", "\xA3\xBD\xA3\xAC"
                "x"},
    };
    HistoryEntry entry;
    entry.Pages.resize(1);
    // Key numbers follow the table's order, so the imported keys are matched by index.
    for (std::size_t k = 0; k < labels.size(); ++k)
        entry.Pages[0].Keys.push_back({static_cast<std::int32_t>(k), labels[k].first, "PID0001", {1, 2}, 0});
    ASSERT_TRUE(AddHistoryEntry(entry, false));
    const QString quz = folder.dataDir() + QStringLiteral("/labels.QUZ");
    ASSERT_EQ(ExportHistoryEntry(quz, 0, false), QuzResult::Ok);

    QuzReport report;
    ASSERT_EQ(ImportQuzFile(quz, false, &report), QuzResult::Ok);
    // An empty skip list shows that every exported key line was read back.
    EXPECT_TRUE(report.SkippedLines.empty());
    const HistoryEntry imported = ReadHistoryEntry(1, false).value();
    ASSERT_EQ(imported.Pages[0].Keys.size(), labels.size());
    for (std::size_t k = 0; k < labels.size(); ++k) {
        EXPECT_EQ(imported.Pages[0].Keys[k].KeyNumber, static_cast<std::int32_t>(k));
        EXPECT_EQ(imported.Pages[0].Keys[k].Label, labels[k].second) << k;
        EXPECT_EQ(imported.Pages[0].Keys[k].Params[1], 2);
    }
}

TEST(ExchangeFile, LinesThatCannotBeReadAreNamedByNumber) {
    HistoryFolder folder;
    const QString quz = folder.dataDir() + QStringLiteral("/small.quz");
    // kSmallQuz up to page 1, then a key line again (line 18) and a line
    // without a value (19).
    WriteText(quz, kSmallQuz.left(kSmallQuz.indexOf("[PAGE1]")) +
                       "1,POWER=0001 3 3\r\nno value\r\n[PAGE1]\r\nButtonsCounts=0\r\n");
    CodeSet info = EmptyPages(1);
    QuzReport report;
    ASSERT_EQ(OpenQuzFile(quz, info, &report), QuzResult::Ok);
    // Line 17 reads (its key has no column on this page); the first line of a
    // name counts.
    EXPECT_EQ(report.SkippedLines, (std::vector<int>{12, 13, 14, 15, 16, 18, 19}));
    // The earlier Power line wins over the later POWER line, so the parameter stays 0x1A, not 3.
    EXPECT_EQ(info.Keys[0][1].Params[0], 0x1A);
    HistoryEntry entry;
    // Passing the same report again leaves seven lines rather than fourteen.
    ASSERT_EQ(ReadQuzEntry(platform::IniFile(quz), entry, &report), QuzResult::Ok);
    EXPECT_EQ(report.SkippedLines.size(), 7u);
}

// Files the user saves are readable as any new file of theirs is, and a file
// replaced keeps its permissions: an export is meant for sharing.
TEST(ExchangeFile, AnExportHasTheUsersPermissionsAndFailsWhole) {
    HistoryFolder folder;
    ASSERT_TRUE(AppendHistoryEntry(OnePageSet("Shared", 2), true));
    const QString quz = folder.dataDir() + QStringLiteral("/out.QUZ");
    const QByteArray native = QFile::encodeName(quz);
    // Umask 022 makes a newly created export 0644, and the old mask is restored at once so later
    // tests see the usual mask.
    const mode_t saved = ::umask(022);
    const QuzResult result = ExportHistoryEntry(quz, 0, false);
    ::umask(saved);
    ASSERT_EQ(result, QuzResult::Ok);
    struct stat info {};
    ASSERT_EQ(::stat(native.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    // After the permissions are widened to 0664, a second export over the existing file must keep
    // them.
    ASSERT_EQ(::chmod(native.constData(), 0664), 0);
    ASSERT_EQ(ExportHistoryEntry(quz, 0, false), QuzResult::Ok);
    ASSERT_EQ(::stat(native.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0664u);

    // An empty result from FailAtEveryByte is expected both over an existing file and, after
    // removal, when the file must be created.
    EXPECT_EQ(
        testsupport::FailAtEveryByte(quz, [&] { return ExportHistoryEntry(quz, 0, false) == QuzResult::Ok; }),
        "");
    QFile::remove(quz);
    EXPECT_EQ(
        testsupport::FailAtEveryByte(quz, [&] { return ExportHistoryEntry(quz, 0, false) == QuzResult::Ok; }),
        "");
    // With the file size limit of 10 in place the export must return WriteFailed and fill
    // WriteError.
    testsupport::ScopedFileSizeLimit full(10);
    QuzReport report;
    EXPECT_EQ(ExportHistoryEntry(quz, 0, false, &report), QuzResult::WriteFailed);
    EXPECT_FALSE(report.WriteError.isEmpty());
}

TEST(ExchangeFile, AFileLargerThanAnyExchangeFileIsNotRead) {
    HistoryFolder folder;
    const QString quz = folder.dataDir() + QStringLiteral("/huge.quz");
    WriteText(quz, kSmallQuz);
    QFile file(quz);
    // Growing the file to 200 MiB exceeds kMaxExchangeFileSize. Open and import both refuse it by
    // size, and the live code set keeps its model.
    ASSERT_TRUE(file.resize(qint64(200) << 20)); // a sparse file: nothing to read in it
    CodeSet info = OnePageSet("Live", 2);
    EXPECT_EQ(OpenQuzFile(quz, info), QuzResult::TooLarge);
    EXPECT_EQ(info.PageModel[0], "Live");
    EXPECT_EQ(ImportQuzFile(quz, false), QuzResult::TooLarge);
    // A file of exactly kMaxExchangeFileSize is still read, and the zero bytes past the text do
    // not stop the open.
    ASSERT_TRUE(file.resize(kMaxExchangeFileSize));
    EXPECT_EQ(OpenQuzFile(quz, info), QuzResult::Ok);
}
