/*
 * Tests the history file and the calls that change it. The file is a 92-byte header, then for each
 * entry a 784-byte record followed by 120 bytes per coded key. The calls under test are append,
 * list, read, load into a code set, rename, delete and clear. Each test builds a fresh folder, and
 * many check the raw bytes, where the header's count and length fields must match the file after
 * every change. Other tests damage the file, cut an append short, fail writes at every byte, grow
 * the file past 256 MB or near the Int32 limit, and check that readers refuse or recover and that
 * writers leave a whole file.
 */
#include "HistoryFixture.h"

#include "data/LanguageTexts.h"
#include "platform/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/TestPaths.h"
#include "userdata/History.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

using namespace historytest;

namespace {

// Indexes of the listed non-USB entries, in the order the list gives them, with an optional
// filter.
std::vector<int> ListedIndexes(const QString& filter = {}) {
    std::vector<int> indexes;
    for (const HistoryListLine& line : LoadHistoryList(filter, false))
        indexes.push_back(line.Index);
    return indexes;
}

std::string DescriptionOf(int index) {
    const std::optional<HistoryEntry> entry = ReadHistoryEntry(index, false);
    return entry ? entry->Description : "<none>";
}

} // namespace

TEST(History, FirstRecordingLaysOutHeaderEntryAndKeyRecords) {
    HistoryFolder folder;
    CodeSet info = EmptyPages(2);
    info.PageModel[0] = "TV-100";
    info.PageBrand[0] = "Brand";
    info.PageSourceIndex[0] = 42;
    info.PageCodeNumber[0] = 1234;
    info.PageStatus[0] = 1;
    SetKey(info, 0, 0, "PID0001", {0x12, 0x34});
    SetKey(info, 0, 3, "PID0002", {1, 2, 0x1234567890LL}, 300);
    SetKey(info, 0, 5, "PID0001", {7, 8});
    ASSERT_TRUE(AppendHistoryEntry(info, true));

    const platform::Bytes file = folder.historyBytes().value();
    // One header, one entry record and three key records, one for each coded key; page 1 has no
    // keys and adds no bytes.
    ASSERT_EQ(file.size(), 92u + 784u + 3u * 120u);
    EXPECT_EQ(file[0], 10);
    EXPECT_EQ(std::string(file.begin() + 1, file.begin() + 11), "Quillmorne");
    EXPECT_EQ(StoredCount(file), 1);
    EXPECT_EQ(platform::GetLE<std::int32_t>(file.data() + 20), 1411414);
    EXPECT_EQ(StoredLength(file), static_cast<std::int32_t>(file.size()));

    const std::uint8_t* entry = file.data() + 92;
    // The description is stored with a length byte first. Page 0 is named by its model, and page 1
    // has no keys, so it is named NULL.
    EXPECT_EQ(std::string(entry + 1, entry + 1 + entry[0]), "TV-100|NULL|");
    EXPECT_EQ(entry[136], 2);                                  // page count
    EXPECT_EQ(platform::GetLE<std::int32_t>(entry + 140), 3);  // key records
    EXPECT_EQ(entry[144], 3);                                  // page 0
    EXPECT_EQ(entry[145], 0);                                  // page 1
    EXPECT_EQ(platform::GetLE<std::int32_t>(entry + 156), 42); // model index, page 0
    EXPECT_EQ(platform::GetLE<std::int32_t>(entry + 160), -1); // page 1
    EXPECT_EQ(platform::GetLE<std::int16_t>(entry + 196), 1234);
    EXPECT_EQ(std::string(entry + 217, entry + 222), "Brand");
    EXPECT_EQ(std::string(entry + 387, entry + 393), "TV-100");
    EXPECT_EQ(entry[736], 1); // source, page 0

    // Key records follow the entry record in column order of the coded keys. Column 0 comes first
    // and column 3 second, so the second record starts 784 + 120 bytes after the entry.
    const std::uint8_t* second = entry + 784 + 120;
    EXPECT_EQ(platform::GetLE<std::int32_t>(second), 3); // key number of column 3
    EXPECT_EQ(std::string(second + 5, second + 5 + second[4]), "Key3");
    EXPECT_EQ(std::string(second + 38, second + 45), "PID0002");
    // Parameters start at byte 48 of a key record, 8 bytes each, so the third one, 0x1234567890,
    // is at 48 + 16.
    EXPECT_EQ(platform::GetLE<std::int64_t>(second + 48 + 16), 0x1234567890LL);
    EXPECT_EQ(platform::GetLE<std::int16_t>(second + 112), 300);
}

TEST(History, SetsThatAreNotRecorded) {
    struct Case {
        const char* what;
        int pages;
        std::vector<std::string> codeNames;
        std::int32_t historyIndex;
        bool checkIndex;
        bool recorded;
    };
    // Test pages are found without letter case, and a set counts as a test only when every page is
    // one. A set loaded from history index 0 is skipped only while checkIndex is set; a set loaded
    // from index 1 is always recorded.
    const Case cases[] = {
        {"no pages", 0, {}, -1, true, false},
        {"every page a test", 2, {"test", "TeSt"}, -1, true, false},
        {"one page not a test", 2, {"TEST", "TV1"}, -1, true, true},
        {"loaded from the first entry", 1, {"TV1"}, 0, true, false},
        {"loaded from another entry", 1, {"TV1"}, 1, true, true},
        {"first entry, index not checked", 1, {"TV1"}, 0, false, true},
    };
    for (const Case& c : cases) {
        HistoryFolder folder;
        CodeSet info = EmptyPages(c.pages);
        for (std::size_t p = 0; p < c.codeNames.size(); ++p)
            info.PageCode[p] = c.codeNames[p];
        info.HistoryIndex = c.historyIndex;
        EXPECT_EQ(bool(AppendHistoryEntry(info, c.checkIndex)), c.recorded) << c.what;
        EXPECT_EQ(QFile::exists(folder.historyPath()), c.recorded) << c.what;
    }
}

TEST(History, DescriptionNamesEveryPage) {
    HistoryEntry entry;
    entry.Pages.resize(4);
    for (HistoryPage& page : entry.Pages)
        page.Keys.resize(1);
    entry.Pages[0].Keys.clear();
    entry.Pages[0].Model = "unused";
    entry.Pages[1].Model = "TV-100";
    entry.Pages[1].CodeName = "C1";
    entry.Pages[2].CodeName = "C2";
    // Page 0 has no keys, so it is NULL despite its model. Page 1's model wins over its code name,
    // page 2 falls back to its code name, and page 3, having neither, is "Other". Each name ends
    // in "|".
    EXPECT_EQ(BuildHistoryDescription(entry), "NULL|TV-100|C2|Other|");
}

TEST(History, ListsNewestFirstAndFiltersWithoutLetterCase) {
    HistoryFolder folder;
    for (const char* model : {"Alpha", "beta", "GAMMA-Beta"})
        ASSERT_TRUE(AppendHistoryEntry(OnePageSet(model, 1), true));

    const std::vector<HistoryListLine> lines = LoadHistoryList({}, false);
    ASSERT_EQ(lines.size(), 3u);
    // Newest first: three appends are listed as indexes 2, 1, 0.
    EXPECT_EQ(ListedIndexes(), (std::vector<int>{2, 1, 0}));
    // The text is three two-digit groups split by non-digits, then "_", then the description.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\D\\d\\d\\D\\d\\d_GAMMA-Beta\\|$"))
                    .match(lines[0].Text)
                    .hasMatch())
        << lines[0].Text.toStdString();
    // The filter is trimmed and matched without letter case, so " BETA " finds both "beta" and
    // "GAMMA-Beta", and a filter of blanks lists everything.
    EXPECT_EQ(ListedIndexes(QStringLiteral(" BETA ")), (std::vector<int>{2, 1}));
    EXPECT_EQ(ListedIndexes(QStringLiteral("alpha")), (std::vector<int>{0}));
    EXPECT_EQ(ListedIndexes(QStringLiteral("   ")), (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(LoadHistoryList({}, true).empty()); // the other family has no file
}

TEST(History, DeletingFirstAndLastEntryKeepsTheFileConsistent) {
    HistoryFolder folder;
    ASSERT_TRUE(AppendHistoryEntry(OnePageSet("First", 2), true));
    ASSERT_TRUE(AppendHistoryEntry(OnePageSet("Middle", 5), true));
    ASSERT_TRUE(AppendHistoryEntry(OnePageSet("Last", 1), true));
    const std::size_t full = folder.historyBytes()->size();

    ASSERT_TRUE(DeleteHistoryEntry(2, false));
    platform::Bytes file = folder.historyBytes().value();
    // Deleting the last entry removes its record and its one key record, 784 + 120 bytes, and
    // lowers the count.
    EXPECT_EQ(file.size(), full - (784 + 120));
    EXPECT_EQ(StoredLength(file), static_cast<std::int32_t>(file.size()));
    EXPECT_EQ(StoredCount(file), 2);

    ASSERT_TRUE(DeleteHistoryEntry(0, false));
    file = folder.historyBytes().value();
    // After index 0 is deleted, only the header, "Middle" and its five key records remain, and
    // "Middle" moves to index 0.
    EXPECT_EQ(file.size(), 92u + 784 + 5 * 120);
    EXPECT_EQ(StoredLength(file), static_cast<std::int32_t>(file.size()));
    EXPECT_EQ(StoredCount(file), 1);
    EXPECT_EQ(DescriptionOf(0), "Middle|");
    EXPECT_EQ(ReadHistoryEntry(0, false)->Pages[0].Keys.size(), 5u);

    // Out-of-range indexes are refused and leave the file unchanged.
    EXPECT_FALSE(DeleteHistoryEntry(1, false));
    EXPECT_FALSE(DeleteHistoryEntry(-1, false));
    EXPECT_EQ(folder.historyBytes().value(), file);
}

TEST(History, RenamingReplacesOnlyTheDescription) {
    HistoryFolder folder;
    ASSERT_TRUE(AppendHistoryEntry(OnePageSet("A", 1), true));
    ASSERT_TRUE(AppendHistoryEntry(OnePageSet("B", 2), true));
    const platform::Bytes before = folder.historyBytes().value();

    ASSERT_TRUE(RenameHistoryEntry(1, QStringLiteral("Living room \u5BA2\u5385"), false));
    const platform::Bytes after = folder.historyBytes().value();
    // Renaming rewrites the description in its fixed slot, so the file size does not change, even
    // for a name with non-ASCII characters.
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(LoadHistoryList({}, false)[0].Text.section(QLatin1Char('_'), 1),
              QStringLiteral("Living room \u5BA2\u5385"));
    EXPECT_EQ(DescriptionOf(0), "A|");
    EXPECT_EQ(ReadHistoryEntry(1, false)->Pages[0].Keys.size(), 2u);

    ASSERT_TRUE(RenameHistoryEntry(0, QString(200, QLatin1Char('x')), false));
    // A 200-character name is cut to 125 characters.
    EXPECT_EQ(DescriptionOf(0), std::string(125, 'x'));
    ASSERT_TRUE(RenameHistoryEntry(0, QString(), false));
    // Entry 0 is second in the newest-first list; its emptied description is listed as NULL.
    EXPECT_TRUE(LoadHistoryList({}, false)[1].Text.endsWith(QStringLiteral("_NULL")));
    EXPECT_FALSE(RenameHistoryEntry(2, QStringLiteral("none"), false));
}

TEST(History, LoadingAnEntryFillsTheCodeSet) {
    HistoryFolder folder;
    CodeSet recorded = EmptyPages(2);
    recorded.PageModel[1] = "M";
    recorded.PageCode[1] = "C";
    recorded.PageDevice[1] = "TV";
    recorded.PageSourceIndex[1] = 9;
    recorded.PageStatus[1] = 1;
    SetKey(recorded, 1, 4, "PID0002", {3, 4, 5}, 250);
    ASSERT_TRUE(AppendHistoryEntry(recorded, true));

    CodeSet info = EmptyPages(3);
    SetKey(info, 0, 1, "PID0001", {1, 1});
    info.PageModel[2] = "stale";
    // Loading first clears every page of the target set, so page 0's key and page 2's model are
    // gone, and then fills the recorded pages. A key's format index comes from the protocol table
    // by its PID.
    ASSERT_TRUE(LoadHistoryEntry(0, info));
    EXPECT_EQ(info.Keys[0][1].FormatIndex, -1); // every page cleared
    EXPECT_EQ(info.PageModel[2], "");
    EXPECT_EQ(info.PageModel[1], "M");
    EXPECT_EQ(info.PageCode[1], "C");
    EXPECT_EQ(info.PageDevice[1], "TV");
    EXPECT_EQ(info.PageSourceIndex[1], 9);
    EXPECT_EQ(info.PageStatus[1], 1);
    const ColumnCode& key = info.Keys[1][4];
    EXPECT_EQ(key.FormatIndex, 1);
    EXPECT_EQ(key.Pid, "PID0002");
    EXPECT_EQ(key.ProtocolName, "Two");
    EXPECT_EQ(key.Caption, "Key4");
    EXPECT_EQ(key.Params[2], 5);
    EXPECT_EQ(key.Delay, 250);
    // Only one entry exists, so index 1 loads nothing.
    EXPECT_FALSE(LoadHistoryEntry(1, info));
}

TEST(History, LoadingSkipsKeysWithoutColumnOrProtocol) {
    HistoryFolder folder;
    HistoryEntry entry;
    entry.Pages.resize(1);
    // Only the first key loads: its PID is trimmed of blanks and it lands in column 2. Key number
    // 45 needs a shift layer this six-key page lacks, PID9999 is not in the table, and -7 matches
    // no column.
    entry.Pages[0].Keys = {{2, "ok", " PID0001 ", {5, 6}, 0},
                           {2 + 43, "no shift layer", "PID0001", {}, 0},
                           {3, "unknown", "PID9999", {}, 0},
                           {-7, "no such key", "PID0001", {}, 0}};
    ASSERT_TRUE(AddHistoryEntry(entry, false));
    CodeSet info = EmptyPages(1);
    ASSERT_TRUE(LoadHistoryEntry(0, info));
    ASSERT_EQ(info.Keys[0].size(), 6u);
    EXPECT_EQ(info.Keys[0][2].FormatIndex, 0);
    EXPECT_EQ(info.Keys[0][2].Pid, "PID0001");
    EXPECT_EQ(info.Keys[0][3].FormatIndex, -1);
    EXPECT_EQ(ProgrammedKeyCount(info), 1);
}

TEST(History, MacroKeyGetsItsShiftTwinOnlyWhereThePageHasOne) {
    for (const bool hasShift : {true, false}) {
        HistoryFolder folder;
        CodeSet recorded = EmptyPages(1, hasShift);
        SetKey(recorded, 0, 5, "PID0001", {1, 2}, 700);
        ASSERT_TRUE(AppendHistoryEntry(recorded, true));

        CodeSet info = EmptyPages(1, hasShift);
        // HasMac and key code 21 make column 5 a macro key. With a shift layer the page has 12
        // columns, and the key's twin in column 11 (5 + 6) gets the same code and delay; without
        // one the page keeps 6 columns.
        info.HasMac = true;
        info.KeyList[5].KeyCode = 21;
        ASSERT_TRUE(LoadHistoryEntry(0, info));
        const std::vector<ColumnCode>& keys = info.Keys[0];
        ASSERT_EQ(keys.size(), hasShift ? 12u : 6u);
        EXPECT_TRUE(keys[5].MacroSet);
        if (hasShift) {
            EXPECT_EQ(keys[11].FormatIndex, 0);
            EXPECT_EQ(keys[11].Params[1], 2);
            EXPECT_EQ(keys[11].Delay, 700);
        }
    }
}

TEST(History, InvalidFileIsKeptAsideAndANewOneStarted) {
    struct Case {
        const char* what;
        std::size_t at; // byte to change, or past the end to append
        std::uint8_t value;
    };
    // Changing the header value at byte 20, which the first test checks against a fixed number,
    // zeroing a byte of the length field, or adding one byte past the end each make the file
    // invalid.
    const Case cases[] = {
        {"magic changed", 20, 0x57},
        {"length field wrong", 24, 0x00},
        {"byte appended", 100000, 0},
    };
    for (const Case& c : cases) {
        HistoryFolder folder;
        ASSERT_TRUE(AppendHistoryEntry(OnePageSet("Old", 2), true));
        platform::Bytes broken = folder.historyBytes().value();
        if (c.at < broken.size())
            broken[c.at] = c.value;
        else
            broken.push_back(c.value);
        ASSERT_TRUE(platform::WriteFileBytes(folder.historyPath(), broken));

        // Listing, loading, renaming and deleting all refuse an invalid file without writing to
        // it.
        EXPECT_TRUE(LoadHistoryList({}, false).empty()) << c.what;
        CodeSet info = EmptyPages(1);
        EXPECT_FALSE(LoadHistoryEntry(0, info)) << c.what;
        EXPECT_FALSE(RenameHistoryEntry(0, QStringLiteral("x"), false)) << c.what;
        EXPECT_FALSE(DeleteHistoryEntry(0, false)) << c.what;
        EXPECT_EQ(folder.historyBytes().value(), broken) << c.what;

        // The next recording moves the bad file aside under a name matching HistoryEx0.dat.bad-*,
        // with its bytes intact, and starts a new file that holds only "New".
        ASSERT_TRUE(AppendHistoryEntry(OnePageSet("New", 3), true)) << c.what;
        const QStringList kept =
            QDir(folder.dataDir()).entryList({QStringLiteral("HistoryEx0.dat.bad-*")}, QDir::Files);
        ASSERT_EQ(kept.size(), 1) << c.what;
        EXPECT_EQ(platform::ReadFileBytes(folder.dataDir() + QLatin1Char('/') + kept[0]).value(), broken);
        const platform::Bytes fresh = folder.historyBytes().value();
        EXPECT_EQ(fresh.size(), 92u + 784 + 3 * 120) << c.what;
        EXPECT_EQ(StoredCount(fresh), 1) << c.what;
        EXPECT_EQ(ListedIndexes(), (std::vector<int>{0})) << c.what;
    }
}

TEST(History, EmptyFileStartsANewHistoryAndClearRemovesIt) {
    HistoryFolder folder;
    // A zero-length file counts as no history: the recording starts a new file and sets nothing
    // aside.
    ASSERT_TRUE(platform::WriteFileBytes(folder.historyPath(), {}));
    ASSERT_TRUE(AppendHistoryEntry(OnePageSet("A", 1), true));
    EXPECT_EQ(StoredCount(folder.historyBytes().value()), 1);
    EXPECT_TRUE(QDir(folder.dataDir()).entryList({QStringLiteral("*.bad-*")}).isEmpty());
    EXPECT_TRUE(ClearHistory(false));
    EXPECT_FALSE(QFile::exists(folder.historyPath()));
    // With the file gone there is nothing to clear, so the second call fails.
    EXPECT_FALSE(ClearHistory(false));
}

TEST(History, EveryChangeLeavesTheFileWholeWhenTheDiskFillsUp) {
    HistoryFolder folder;
    const QString path = folder.historyPath();
    struct Change {
        const char* what;
        std::function<bool()> change;
        bool inPlace; // writes the header's counts and bytes at the end only
    };
    const Change changes[] = {
        {"first recording", [] { return bool(AppendHistoryEntry(OnePageSet("A", 1), true)); }, false},
        {"recording appended", [] { return bool(AppendHistoryEntry(OnePageSet("B", 0), true)); }, true},
        {"delete", [] { return bool(DeleteHistoryEntry(0, false)); }, false},
        {"rename", [] { return bool(RenameHistoryEntry(0, QStringLiteral("renamed"), false)); }, false},
    };
    // Each change works on what the previous one left. "A" is recorded, then "B" with no keys is
    // appended, then "A" is deleted so that "B" becomes index 0, and then "B" is renamed.
    for (const auto& [what, change, inPlace] : changes) {
        std::vector<testsupport::ByteRange> written;
        // An append may write only the header up to the end of its counts (plus one byte) and the
        // bytes from the file's current end onward. An empty string from FailAtEveryByte is taken
        // to mean that every cut-short write left a whole file.
        if (inPlace)
            written = {{0, kHistoryCountsOffset + kHistoryCountsSize + 1},
                       {static_cast<std::size_t>(QFileInfo(path).size()), SIZE_MAX}};
        EXPECT_EQ(testsupport::FailAtEveryByte(path, change, written), "") << what;
        // The change stays made for the next one.
        ASSERT_TRUE(change()) << what;
    }
    EXPECT_EQ(ListedIndexes(), (std::vector<int>{0}));
    EXPECT_EQ(DescriptionOf(0), "renamed");
    EXPECT_EQ(ReadHistoryEntry(0, false)->Pages.size(), 1u);
}

TEST(History, ARecordingIsAppendedAsTheWholeFileWriterWouldWriteIt) {
    HistoryFolder folder;
    ASSERT_TRUE(AppendHistoryEntry(OnePageSet("A", 2), true));
    ASSERT_TRUE(AppendHistoryEntry(OnePageSet("B", 3), true));
    const platform::Bytes file = folder.historyBytes().value();
    // Rebuilding the file from a new header and each stored entry must give the same bytes as two
    // appends, so the append path and the whole-file writer agree.
    platform::Bytes expected = NewHistoryFile();
    const HistoryContent content = ReadHistory(file).value();
    for (const StoredHistoryEntry& stored : content.Entries)
        AppendHistoryBytes(expected, stored.Entry);
    EXPECT_EQ(file, expected);
}

// A recording that stopped half-way (the program ended between writing the
// entry and the header) leaves its mark in the header: the file lists what it
// held, and the next recording takes the cut entry off first.
TEST(History, AnAppendThatDidNotFinishIsTakenBack) {
    HistoryFolder folder;
    ASSERT_TRUE(AppendHistoryEntry(OnePageSet("A", 2), true));
    const platform::Bytes whole = folder.historyBytes().value();
    platform::Bytes cut = whole;
    // The header is given a count of one and two length values equal to the current file size, and
    // then 500 bytes of a second entry are added after it. This is what an append cut off after
    // writing part of its entry leaves.
    const platform::Bytes mark = HistoryCountsBytes(1, static_cast<std::int32_t>(whole.size()),
                                                    static_cast<std::int32_t>(whole.size()));
    std::copy(mark.begin(), mark.end(), cut.begin() + kHistoryCountsOffset);
    const platform::Bytes half = HistoryEntryBytes(HistoryEntryFromCodeSet(OnePageSet("B", 3), 1.0));
    cut.insert(cut.end(), half.begin(), half.begin() + 500);
    ASSERT_TRUE(platform::WriteFileBytes(folder.historyPath(), cut));

    // Readers see only the one entry the header names and ignore the 500 extra bytes.
    EXPECT_EQ(ListedIndexes(), (std::vector<int>{0}));
    EXPECT_EQ(DescriptionOf(0), "A|");
    // The append first takes the file back to the length the header names and then writes "C" as
    // index 1.
    ASSERT_TRUE(AppendHistoryEntry(OnePageSet("C", 1), true));
    platform::Bytes expected = whole; // without the cut entry or the mark
    AppendHistoryBytes(expected, ReadHistoryEntry(1, false).value());
    EXPECT_EQ(folder.historyBytes().value(), expected);
    EXPECT_EQ(DescriptionOf(1), "C|");
}

// A history past 256 MB is listed, read and recorded in, its entries' records
// read and their keys skipped.
TEST(History, AHistoryPast256MBIsListedAndRecordedIn) {
    HistoryFolder folder;
    const int entries = 1000; // about 300 MB
    // The key records are holes in the file, so writing about 300 MB stays fast and uses little
    // disk.
    WriteSparseHistory(folder.historyPath(), entries, FullEntry());
    ASSERT_GT(QFileInfo(folder.historyPath()).size(), qint64(256) << 20);

    const std::vector<HistoryListLine> lines = LoadHistoryList({}, false);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(entries));
    EXPECT_EQ(lines.front().Index, entries - 1);
    const std::optional<HistoryEntry> last = ReadHistoryEntry(entries - 1, false);
    ASSERT_TRUE(last);
    ASSERT_EQ(last->Pages.size(), 10u);
    EXPECT_EQ(last->Pages[9].Keys.size(), 255u);

    const qint64 before = QFileInfo(folder.historyPath()).size();
    ASSERT_TRUE(AppendHistoryEntry(OnePageSet("Small", 2), true));
    // Appending writes only the new record and its two key records at the end, 784 + 2 × 120 =
    // 1024 bytes, whatever the file's size.
    EXPECT_EQ(QFileInfo(folder.historyPath()).size(), before + 784 + 2 * 120);
    const std::vector<HistoryListLine> found = LoadHistoryList(QStringLiteral("small"), false);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Index, entries);
    EXPECT_EQ(ReadHistoryEntry(entries, false)->Pages[0].Keys.size(), 2u);
}

// A recording that would take the file past the largest length its Int32
// field holds is refused with the reason, and the file stays as it was.
TEST(History, AFullHistoryRefusesARecordingAndSaysWhy) {
    HistoryFolder folder;
    // The language file is copied next to the history; the refusal's Error is compared with
    // LangText(1004).
    QFile::copy(testsupport::BuiltAppDir() + QStringLiteral("data/Language.ini"),
                folder.dataDir() + QStringLiteral("/Language.ini"));
    ASSERT_TRUE(AppendHistoryEntry(OnePageSet("First", 1), true));
    // One entry, then a hole up to a few bytes below the largest length.
    const qint64 size = static_cast<qint64>(kHistoryMaxSize) - 100;
    QFile file(folder.historyPath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(size));
    // The header is rewritten to hold one entry and a length of `size`, so the enlarged file is
    // still valid and lists its single entry.
    const platform::Bytes length = HistoryCountsBytes(1, static_cast<std::int32_t>(size));
    ASSERT_TRUE(file.seek(kHistoryCountsOffset));
    file.write(reinterpret_cast<const char*>(length.data()), static_cast<qint64>(length.size()));
    file.close();

    EXPECT_EQ(ListedIndexes(), (std::vector<int>{0}));
    const HistoryChange refused = AppendHistoryEntry(OnePageSet("Second", 1), true);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.Error, LangText(1004));
    // The refused recording writes nothing, and the file stays 100 bytes below kHistoryMaxSize.
    EXPECT_EQ(QFileInfo(folder.historyPath()).size(), size);
    EXPECT_EQ(ListedIndexes(), (std::vector<int>{0}));
}
