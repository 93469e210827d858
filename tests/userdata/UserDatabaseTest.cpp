/*
 * Tests the user database file and the operations on its entry list. An image is a 352-byte header
 * followed by 163-byte entry records, each followed by its 129-byte key records. Format tests
 * build images with BuildMyDatabaseImage and read them with ReadMyDatabaseBytes, checking offsets
 * and that an image whose length or counts do not add up is refused with the list emptied. Fixture
 * tests run in a temporary application folder with an empty protocol table and a fake message
 * service. They check that each change is saved to data/MyDatabase.dat and that a failed save
 * alters neither file nor list.
 */
#include "userdata/UserDatabase.h"

#include "data/AppGlobals.h"
#include "data/ProtocolLibrary.h"
#include "platform/DayCount.h"
#include "platform/FileBytes.h"
#include "support/CodeSets.h"
#include "support/FakeMessageService.h"
#include "support/FileSizeLimit.h"
#include "support/FormatBuilder.h"
#include "support/ScopedAppPath.h"
#include "support/ScopedProtocolTable.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Derives every field from the number so records differ. The key code is the number plus 10, and
// the format index is 3 only when a protocol id is given. Values run from the given one down to
// the smallest int64, so all eight 8-byte slots are checked.
MyDatabaseKey Key(std::int32_t number, std::string pid, std::int64_t value = 0) {
    MyDatabaseKey key;
    key.KeyNumber = number;
    key.KeyCode = static_cast<std::uint8_t>(number + 10);
    key.Name = "Key" + std::to_string(number);
    key.FormatIndex = pid.empty() ? -1 : 3;
    key.Pid = std::move(pid);
    key.ProtocolName = key.Pid.empty() ? "" : "Name of " + key.Pid;
    key.Params = {value, -1, 2, 3, 4, 5, 6, std::numeric_limits<std::int64_t>::min()};
    return key;
}

// Odd-numbered keys get a protocol id and even ones none, so a list mixes both kinds of key
// record.
MyDatabaseEntry Entry(std::string id, std::string brand, std::size_t keyCount, double storedAt = 45000.25) {
    MyDatabaseEntry entry;
    entry.Id = std::move(id);
    entry.Device = "TV";
    entry.Brand = std::move(brand);
    entry.Model = "Model " + entry.Brand;
    entry.Origin = kMyDbMadeByUser;
    entry.StoredAt = storedAt;
    for (std::size_t k = 0; k < keyCount; ++k)
        entry.Keys.push_back(
            Key(static_cast<std::int32_t>(k), k % 2 ? "PID0045" : "", static_cast<std::int64_t>(k)));
    return entry;
}

MyDatabaseItems ThreeEntries() {
    // Zero, one and forty keys: 41 key records in all behind three entries.
    return {Entry("1", "Sony", 0), Entry("2", "Philips", 1), Entry("3", "LG", 40)};
}

std::int32_t Int32At(const platform::Bytes& bytes, std::size_t at) {
    return platform::GetLE<std::int32_t>(bytes.data() + at);
}

// Each test runs in an application folder of its own with a data folder and
// the message texts, and with no protocol table.
class UserDatabaseTest : public ::testing::Test {
protected:
    // Gives the test's own application folder a data folder for the database file and a copy of
    // the built message texts.
    void SetUp() override {
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("data")));
        ASSERT_TRUE(QFile::copy(testsupport::BuiltAppDir() + QStringLiteral("data/Language.ini"),
                                dir.filePath(QStringLiteral("data/Language.ini"))));
    }

    QString DbPath() const { return dir.filePath(QStringLiteral("data/MyDatabase.dat")); }
    // Loads the saved file and fails the test unless it reads as a whole database.
    MyDatabaseItems Loaded() const {
        MyDatabaseItems items;
        EXPECT_EQ(LoadMyDatabase(DbPath(), items), kMyDbLoaded);
        return items;
    }

    QTemporaryDir dir;
    // Uses dir.path(), so dir must be declared before it.
    testsupport::ScopedAppPath app{dir.path()};
    testsupport::ScopedProtocolTable table{std::vector<FormatTree>{}};
    testsupport::FakeMessageService messages;
};

// A table of the formats PID0001 (two parameters), PID0002 (one) and PID0003.
std::vector<FormatTree> SmallTable() {
    using testsupport::FormatBuilder;
    // The formats get indexes 0, 1 and 2 in this order, which later tests expect as FormatIndex
    // values.
    return {
        FormatBuilder().Pid("PID0001").Name("One").Frame(1).Field(1, 8).Param().Field(2, 8).Param().Build(),
        FormatBuilder().Pid("PID0002").Name("Two").Frame(1).Field(1, 8).Param().Build(),
        FormatBuilder().Pid("PID0003").Name("Three").Frame(1).Field(1, 8).Param().Build(),
    };
}

} // namespace

TEST(MyDatabaseFile, RoundTripGivesTheLayoutSizeAndOffsets) {
    const MyDatabaseItems items = ThreeEntries();
    const platform::Bytes bytes = BuildMyDatabaseImage(items, 45001.5);
    // 352 + 3 × 163 + 41 × 129 = 352 + 489 + 5289 = 6130 bytes.
    ASSERT_EQ(bytes.size(), kMyDbHeaderSize + 3 * kMyDbEntrySize + 41 * kMyDbKeySize);
    EXPECT_EQ(bytes.size(), 352u + 3 * 163 + 41 * 129);
    EXPECT_EQ(Int32At(bytes, 0), 1);
    EXPECT_EQ(bytes[4], 17);
    // A length byte of 17 at offset 4 is followed by the text it counts.
    EXPECT_EQ(std::string(bytes.begin() + 5, bytes.begin() + 22), "Marvik Electronic");
    // The entry count sits at 81, the total file length at 85 and the day count given to the
    // builder at 89.
    EXPECT_EQ(Int32At(bytes, 81), 3);
    EXPECT_EQ(Int32At(bytes, 85), static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(platform::GetLE<double>(bytes.data() + 89), 45001.5);
    // The third entry's body follows the second's one key; its key count at 89.
    const std::size_t third = 352 + 163 + 163 + 129;
    // Byte 0 of an entry is its id length, with the id text after it.
    EXPECT_EQ(bytes[third], 1);
    EXPECT_EQ(bytes[third + 1], '3');
    EXPECT_EQ(bytes[third + 89], 40);
    EXPECT_EQ(bytes[third + 90], kMyDbMadeByUser);
    EXPECT_EQ(platform::GetLE<double>(bytes.data() + third + 91), 45000.25);
    // Its second key record: key number, format index at 18, values from 65.
    const std::size_t key = third + 163 + 129;
    EXPECT_EQ(Int32At(bytes, key), 1);
    EXPECT_EQ(Int32At(bytes, key + 18), 3);
    EXPECT_EQ(std::string(bytes.begin() + key + 23, bytes.begin() + key + 30), "PID0045");
    // The eighth value, at 65 + 56, holds the smallest int64, so all 8 bytes are stored.
    EXPECT_EQ(platform::GetLE<std::int64_t>(bytes.data() + key + 65 + 7 * 8),
              std::numeric_limits<std::int64_t>::min());

    MyDatabaseItems read;
    ASSERT_EQ(ReadMyDatabaseBytes(bytes, read), kMyDbLoaded);
    EXPECT_EQ(read, items);
    // Writing what was read gives the same bytes again, so nothing is lost or reordered.
    EXPECT_EQ(BuildMyDatabaseImage(read, 45001.5), bytes);
}

TEST(MyDatabaseFile, AnEmptyDatabaseIsTheHeaderAlone) {
    const platform::Bytes bytes = BuildMyDatabaseImage({}, 1.0);
    ASSERT_EQ(bytes.size(), 352u);
    EXPECT_EQ(Int32At(bytes, 81), 0);
    EXPECT_EQ(Int32At(bytes, 85), 352);
    // Filled first to show that reading replaces the list rather than appending to it.
    MyDatabaseItems read = ThreeEntries();
    EXPECT_EQ(ReadMyDatabaseBytes(bytes, read), kMyDbLoaded);
    EXPECT_TRUE(read.empty());
}

TEST(MyDatabaseFile, AFileThatDoesNotAddUpFailsToLoad) {
    const platform::Bytes good = BuildMyDatabaseImage(ThreeEntries(), 45001.5);
    MyDatabaseItems read;

    // Cut anywhere, or one byte appended.
    for (std::size_t length = 0; length < good.size(); ++length) {
        read = ThreeEntries();
        ASSERT_EQ(ReadMyDatabaseBytes(std::span(good).first(length), read), kMyDbDamaged) << length;
        ASSERT_TRUE(read.empty());
    }
    platform::Bytes longer = good;
    // One extra byte makes the size disagree with the length field at 85.
    longer.push_back(0);
    EXPECT_EQ(ReadMyDatabaseBytes(longer, read), kMyDbDamaged);

    // Files whose length field agrees but whose counts do not.
    const std::size_t firstKeyCount = 352 + 89;
    // Each case writes one value, as a byte or a little-endian int32, and may append zeros. A key
    // count of 2 on the first entry makes it claim bytes of the entry after it.
    const struct {
        const char* what;
        std::size_t at;
        std::int32_t value;
        bool asByte;
        std::size_t extra;
    } cases[] = {
        {"entry count too large", 81, 4, false, 0},
        {"huge entry count", 81, 0x7FFFFFFF, false, 0},
        {"negative entry count", 81, -1, false, 0},
        {"entry count too small", 81, 2, false, 0},
        {"key count too large", firstKeyCount, 255, true, 0},
        {"key count takes the next entry", firstKeyCount, 2, true, 0},
        {"bytes after the last entry", 81, 3, false, 129},
        {"negative file length", 85, -1, false, 0},
    };
    for (const auto& c : cases) {
        platform::Bytes bytes = good;
        bytes.resize(bytes.size() + c.extra, 0);
        if (c.asByte)
            bytes[c.at] = static_cast<std::uint8_t>(c.value);
        else
            platform::PutLE<std::int32_t>(bytes.data() + c.at, c.value);
        // Rewrites the length field to the new size so only the altered count is wrong; the
        // negative-length case keeps its own value.
        if (c.at != 85)
            platform::PutLE<std::int32_t>(bytes.data() + 85, static_cast<std::int32_t>(bytes.size()));
        read = ThreeEntries();
        EXPECT_EQ(ReadMyDatabaseBytes(bytes, read), kMyDbDamaged) << c.what;
        EXPECT_TRUE(read.empty()) << c.what;
    }
}

TEST(MyDatabaseFile, StoredTextsAreClampedAndBadIdsBecomePositions) {
    // The ids cover an empty one, a leading space, letters, leading zeros and a plain number.
    MyDatabaseItems items = {Entry("", "A", 0), Entry(" 12", "B", 0), Entry("ab", "C", 0),
                             Entry("007", "D", 0), Entry("5", "E", 1)};
    platform::Bytes bytes = BuildMyDatabaseImage(items, 1.0);
    const std::size_t fifth = 352 + 4 * 163;
    // An id length of 200 is clamped to the five id bytes, so the id reads as 5 followed by four
    // zero bytes.
    bytes[fifth] = 200;                // id length beyond its five bytes
    // The key record's name length at offset 5 is set past its twelve name bytes at 6 to 17, and
    // the last of those is set to Z.
    bytes[fifth + 163 + 5] = 255;      // key name length beyond its twelve bytes
    bytes[fifth + 163 + 6 + 11] = 'Z'; // the byte after the name's last
    MyDatabaseItems read;
    ASSERT_EQ(ReadMyDatabaseBytes(bytes, read), kMyDbLoaded);
    ASSERT_EQ(read.size(), 5u);
    // An id that is not all digits is replaced by the entry's position, giving 0, 1 and 2 here;
    // 007 is all digits and stays as it is.
    EXPECT_EQ(read[0].Id, "0");
    EXPECT_EQ(read[1].Id, "1");
    EXPECT_EQ(read[2].Id, "2");
    EXPECT_EQ(read[3].Id, "007");
    EXPECT_EQ(read[4].Id, "4"); // "5" and four zero bytes: not all digits
    // The clamped name takes all twelve bytes, ending with the Z.
    EXPECT_EQ(read[4].Keys[0].Name.size(), 12u);
    EXPECT_EQ(read[4].Keys[0].Name.back(), 'Z');
}

TEST(MyDatabaseIds, NextIdIsOneMoreThanTheLargest) {
    // Non-digit ids such as x and the empty one are rewritten to 1, while a spaced 4 counts as 4
    // and keeps its text. When one more than the largest would need six digits, 2 is returned
    // here, a number no entry has.
    const struct {
        std::vector<std::string> ids;
        std::string next;
        std::vector<std::string> after;
    } cases[] = {
        {{}, "1", {}},
        {{"1", "7", "3"}, "8", {"1", "7", "3"}},
        {{" 4 ", "x", ""}, "5", {" 4 ", "1", "1"}},
        {{"99998"}, "99999", {"99998"}},
        {{"99999", "1", "3"}, "2", {"99999", "1", "3"}}, // 100000 would be cut to "10000"
    };
    for (const auto& c : cases) {
        MyDatabaseItems items;
        for (const std::string& id : c.ids)
            items.push_back(Entry(id, "B", 0));
        EXPECT_EQ(NextMyDatabaseId(items), c.next) << testing::PrintToString(c.ids);
        for (std::size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(items[i].Id, c.after[i]);
    }
}

TEST(MyDatabaseFind, NamesIgnoreCaseIdsMatchExactly) {
    MyDatabaseItems items = {Entry("1", "Sony", 0), Entry("2", "SONY", 0), Entry("12", "LG", 0)};
    items[1].Model = "MODEL SONY";
    // Entries 0 and 1 both match without case, and the first match, 0, is returned.
    EXPECT_EQ(FindMyDatabaseEntry("sony", "tv", "model sony", items), 0);
    EXPECT_EQ(FindMyDatabaseEntry("LG", "TV", "Model LG", items), 2);
    // A different device alone is enough for no match, -1.
    EXPECT_EQ(FindMyDatabaseEntry("LG", "DVD", "Model LG", items), -1);

    CodeSet info;
    info.PageBrand[3] = "lg";
    info.PageDevice[3] = "tv";
    info.PageModel[3] = "model lg";
    // Matches the brand, device and model stored for page 3; page 0's are left empty and find
    // nothing.
    EXPECT_EQ(FindPageInMyDatabase(info, 3, items), 2);
    EXPECT_EQ(FindPageInMyDatabase(info, 0, items), -1);
}

TEST(MyDatabaseIndexTest, CutsNamesAndKeepsLetterCase) {
    const std::string longBrand(30, 'b');
    MyDatabaseItems items = {Entry("1", "Sony", 0), Entry("70000", longBrand, 0), Entry("3", "SONY", 0),
                             Entry("4", "Sony", 0), Entry("5", longBrand + "x", 0)};
    items[1].Device = "Television";
    items[2].Device = "tv";
    items[3].Device = "Televisi"; // the same as the cut "Television"
    // Devices are cut to 8 bytes and brands to 28, then merged only when equal in letter case too.
    // Television becomes Televisi and joins the entry already named so, and the 30- and 31-byte
    // brands both become 28 b's.
    MyDatabaseCatalogue index;
    BuildMyDatabaseIndex(items, index);
    EXPECT_EQ(index.Devices, (std::vector<std::string>{"TV", "Televisi", "tv"}));
    ASSERT_EQ(index.Brands.size(), 3u);
    // Brands keep first-seen order; the number with each is where its first model sits in Models:
    // 0, 2 and 4.
    EXPECT_EQ(index.Brands[0], (CatalogueBrand{"Sony", 0}));
    EXPECT_EQ(index.Brands[1], (CatalogueBrand{std::string(28, 'b'), 2}));
    EXPECT_EQ(index.Brands[2], (CatalogueBrand{"SONY", 4}));
    // Models are grouped by brand in brand order, with a brand's entries in list order. Each holds
    // the brand index, the uncut model name, the device index, the id as a 16-bit number and the
    // entry index. Id 70000 becomes 70000 - 65536 = 4464.
    const std::vector<MyDatabaseModel> models = {
        {0, "Model Sony", 0, 1, 0},
        {0, "Model Sony", 1, 4, 3},
        {1, "Model " + longBrand, 1, static_cast<std::int16_t>(70000 - 65536), 1},
        {1, "Model " + longBrand + "x", 0, 5, 4},
        {2, "Model SONY", 2, 3, 2},
    };
    EXPECT_EQ(index.Models, models);
}

TEST_F(UserDatabaseTest, AMissingFileIsAnEmptyDatabase) {
    MyDatabaseItems items = ThreeEntries();
    // A missing file loads as success with the list emptied, and no id is found afterwards.
    EXPECT_EQ(LoadMyDatabase(DbPath(), items), kMyDbLoaded);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(FindMyDatabaseId("1"), -1);
}

TEST_F(UserDatabaseTest, PutAppendsOrReplacesAndSaves) {
    MyDatabaseItems items = {Entry("4", "Sony", 2)};
    std::vector<ColumnCode> keys(3);
    keys[0].KeyNumber = 7;
    keys[0].KeyCode = 70;
    keys[0].Caption = "A long caption of many bytes";
    keys[1].FormatIndex = 1;
    keys[1].Pid = "PID0002";
    keys[1].ProtocolName = "Two";
    keys[1].Params[0] = 99;
    // abc and four double-byte characters make 11 bytes; the fifth character would need bytes 12
    // and 13, so it is dropped whole.
    keys[2].Caption = "abc\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\xD6\xD0"; // a double-byte character over byte 12

    const double before = platform::CurrentDayCount();
    // An index of -1 appends; the new id is 5, one more than the largest, 4.
    MyDatabaseStore stored = PutKeyListToMyDatabase(-1, keys, "Brand", "Model", "DVD", items);
    EXPECT_EQ(stored.Index, 1);
    EXPECT_TRUE(stored.Saved);
    // KeysCut reports only a key list over the count limit, not captions cut to 12 bytes.
    EXPECT_FALSE(stored.KeysCut);
    ASSERT_EQ(items.size(), 2u);
    const MyDatabaseEntry& added = items[1];
    EXPECT_EQ(added.Id, "5");
    EXPECT_EQ(added.Origin, kMyDbFromLibrary);
    // The stored time is the current day count, taken between these two readings.
    EXPECT_GE(added.StoredAt, before);
    EXPECT_LE(added.StoredAt, platform::CurrentDayCount());
    ASSERT_EQ(added.Keys.size(), 3u);
    EXPECT_EQ(added.Keys[0].Name, "A long capti");
    EXPECT_EQ(added.Keys[0].KeyNumber, 7);
    EXPECT_EQ(added.Keys[0].KeyCode, 70);
    EXPECT_EQ(added.Keys[1].Pid, "PID0002");
    EXPECT_EQ(added.Keys[1].Params[0], 99);
    EXPECT_EQ(added.Keys[2].Name, "abc\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4");
    EXPECT_EQ(Loaded(), items);
    EXPECT_EQ(FindMyDatabaseId("5"), 1);
    // Ids are compared as text, so 05 does not find 5.
    EXPECT_EQ(FindMyDatabaseId("05"), -1);

    // Replacing keeps the id; a copied entry is the user's.
    MyDatabaseEntry copy = Entry("77", std::string(40, 'c'), 1);
    copy.Origin = kMyDbFromLibrary;
    // Replacing at 0 keeps id 4, cuts the 40-byte brand to 32 bytes and marks the entry as the
    // user's, whatever origin the copy had.
    stored = PutEntryToMyDatabase(0, copy, items);
    EXPECT_EQ(stored.Index, 0);
    EXPECT_EQ(items[0].Id, "4");
    EXPECT_EQ(items[0].Brand, std::string(32, 'c'));
    EXPECT_EQ(items[0].Origin, kMyDbMadeByUser);
    EXPECT_EQ(items[0].Keys, copy.Keys);
    EXPECT_EQ(Loaded(), items);

    // An index past the entries appends.
    EXPECT_EQ(PutEntryToMyDatabase(9, copy, items).Index, 2);
    EXPECT_EQ(items[2].Id, "6");
}

TEST_F(UserDatabaseTest, PageBecomesAnEntryWithEveryColumn) {
    CodeSet info = testsupport::CodeSetWithKeys(3, true);
    const std::size_t page = 2;
    info.PageDevice[page] = "Television";
    info.PageBrand[page] = "A brand of twenty bytes";
    info.PageModel[page] = "M1";
    info.Keys[page].resize(6);
    // Gives each of the six columns the key number and code the code set assigns to that column.
    for (int c = 0; c < 6; ++c) {
        info.Keys[page][static_cast<std::size_t>(c)].KeyNumber = KeyNumberOfColumn(info, c);
        info.Keys[page][static_cast<std::size_t>(c)].KeyCode =
            static_cast<std::uint8_t>(KeyCodeOfColumn(info, c));
    }
    info.Keys[page][1].Caption = "Power";
    info.Keys[page][1].FormatIndex = 0;
    info.Keys[page][1].Pid = "PID0001";

    // Status 0 gives a library origin and status 3 the user's.
    for (const std::uint8_t status : {0, 3}) {
        info.PageStatus[page] = status;
        MyDatabaseItems items;
        // Page 2 becomes a new entry, appended because of the -1.
        const MyDatabaseStore stored = PutPageToMyDatabase(info, 2, -1, items);
        ASSERT_EQ(stored.Index, 0);
        const MyDatabaseEntry& entry = items[0];
        EXPECT_EQ(entry.Origin, status == 0 ? kMyDbFromLibrary : kMyDbMadeByUser);
        // From a page, the device is cut to 8 bytes and the brand to 16, unlike the 32-byte brand
        // cut of a replaced entry.
        EXPECT_EQ(entry.Device, "Televisi");
        EXPECT_EQ(entry.Brand, "A brand of twent");
        EXPECT_EQ(entry.Model, "M1");
        ASSERT_EQ(entry.Keys.size(), 6u);
        EXPECT_EQ(entry.Keys[1].Name, "Power");
        EXPECT_EQ(entry.Keys[1].Pid, "PID0001");
        // Key 4 also keeps its column's number, 44, and has no format.
        EXPECT_EQ(entry.Keys[0].Name, "K0"); // no label: the column's caption
        EXPECT_EQ(entry.Keys[4].Name, KeyCaption(info, 4));
        EXPECT_EQ(entry.Keys[4].KeyNumber, 44);
        EXPECT_EQ(entry.Keys[4].FormatIndex, -1);
    }
}

TEST_F(UserDatabaseTest, LongKeyListsAreCutNeverWrapped) {
    MyDatabaseItems items;
    const MyDatabaseStore stored =
        PutKeyListToMyDatabase(-1, std::vector<ColumnCode>(300), "B", "M", "TV", items);
    EXPECT_TRUE(stored.KeysCut);
    EXPECT_TRUE(stored.Saved);
    EXPECT_EQ(items[0].Keys.size(), 255u);
    const std::optional<platform::Bytes> bytes = platform::ReadFileBytes(DbPath());
    ASSERT_TRUE(bytes);
    // 352 + 163 + 255 × 129 = 33410 bytes, and the entry's count byte at 352 + 89 reads 255.
    EXPECT_EQ(bytes->size(), 352u + 163 + 255 * 129);
    EXPECT_EQ((*bytes)[352 + 89], 255);
    EXPECT_EQ(Loaded()[0].Keys.size(), 255u);

    // The writer holds to the limit for a list built by hand too.
    MyDatabaseEntry big = Entry("1", "B", 0);
    big.Keys.resize(300);
    // Building the image cuts a 300-key entry to 255 by itself, so the count byte never wraps.
    EXPECT_EQ(BuildMyDatabaseImage({big}, 1.0).size(), 352u + 163 + 255 * 129);
}

TEST_F(UserDatabaseTest, DeleteMovesLaterEntriesUp) {
    MyDatabaseItems items = ThreeEntries();
    // Index 3 of three entries and -1 are both refused and change nothing.
    EXPECT_FALSE(DeleteMyDatabaseEntry(3, items));
    EXPECT_FALSE(DeleteMyDatabaseEntry(-1, items));
    EXPECT_EQ(items.size(), 3u);
    ASSERT_TRUE(DeleteMyDatabaseEntry(0, items));
    EXPECT_EQ(items, (MyDatabaseItems{ThreeEntries()[1], ThreeEntries()[2]}));
    EXPECT_EQ(Loaded(), items);
    // Each delete also saves, as the reloads show.
    ASSERT_TRUE(DeleteMyDatabaseEntry(1, items));
    EXPECT_EQ(Loaded(), (MyDatabaseItems{ThreeEntries()[1]}));
}

TEST_F(UserDatabaseTest, ADamagedFileIsKeptBeforeTheNextSave) {
    ASSERT_TRUE(SaveMyDatabase(ThreeEntries()));
    std::optional<platform::Bytes> original = platform::ReadFileBytes(DbPath());
    ASSERT_TRUE(original);
    // One appended byte makes the file's length disagree with its header.
    original->push_back('!');
    ASSERT_TRUE(platform::WriteFileBytes(DbPath(), *original));

    MyDatabaseItems items;
    EXPECT_EQ(LoadMyDatabase(DbPath(), items), kMyDbDamaged);
    EXPECT_TRUE(items.empty());
    // A damaged load returns kMyDbDamaged with an empty list; the copy and the message come only
    // with the next save.
    EXPECT_TRUE(messages.shown.empty()); // loading tells nothing

    const MyDatabaseStore stored = PutKeyListToMyDatabase(-1, {}, "B", "M", "TV", items);
    EXPECT_TRUE(stored.Saved);
    EXPECT_EQ(Loaded(), items);
    const QStringList kept =
        QDir(dir.filePath(QStringLiteral("data"))).entryList({QStringLiteral("MyDatabase.dat.bad-*")});
    ASSERT_EQ(kept.size(), 1);
    // The kept copy holds the damaged bytes as they were.
    EXPECT_EQ(platform::ReadFileBytes(dir.filePath(QStringLiteral("data/") + kept[0])), original);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(kept[0]));
}

TEST_F(UserDatabaseTest, AFailedSaveLeavesThePreviousFileAndList) {
    MyDatabaseItems items = ThreeEntries();
    items[1].Id = "x"; // a new id repairs it, in the list and the file
    ASSERT_TRUE(SaveMyDatabase(items));
    const std::optional<platform::Bytes> previous = platform::ReadFileBytes(DbPath());
    ASSERT_TRUE(previous);
    const MyDatabaseItems before = items;
    {
        // Half the saved size cannot hold the file with a 40-key entry added, so each change below
        // fails to save.
        testsupport::ScopedFileSizeLimit full(previous->size() / 2);
        ASSERT_TRUE(full.active());
        const MyDatabaseStore stored = PutEntryToMyDatabase(-1, Entry("9", "New", 40), items);
        EXPECT_FALSE(stored.Saved);
        EXPECT_FALSE(stored.Error.isEmpty());
        // The result tests as false when the save fails.
        EXPECT_FALSE(PutEntryToMyDatabase(2, Entry("9", "New", 40), items));
        EXPECT_FALSE(DeleteMyDatabaseEntry(0, items));
    }
    // No failed change alters the list or the file, or shows a message.
    EXPECT_EQ(items, before);
    EXPECT_EQ(platform::ReadFileBytes(DbPath()), previous);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(UserDatabaseTest, AFullDiskAtAnyByteChangesNeitherFileNorList) {
    const MyDatabaseItems items = {Entry("1", "Sony", 1)};
    ASSERT_TRUE(SaveMyDatabase(items));
    using Change = std::function<MyDatabaseStore(MyDatabaseItems&)>;
    const Change changes[] = {
        [](MyDatabaseItems& list) { return PutEntryToMyDatabase(-1, Entry("5", "LG", 2), list); },
        [](MyDatabaseItems& list) { return PutEntryToMyDatabase(0, Entry("5", "LG", 2), list); },
        [](MyDatabaseItems& list) { return DeleteMyDatabaseEntry(0, list); },
    };
    for (const Change& change : changes) {
        // FailAtEveryByte is expected to return an empty string; the lambda also flags a list that
        // changed although its save failed.
        EXPECT_EQ(testsupport::FailAtEveryByte(DbPath(),
                                               [&] {
                                                   MyDatabaseItems list = items;
                                                   const bool saved = change(list).Saved;
                                                   if (!saved && list != items)
                                                       ADD_FAILURE() << "the list changed, the file did not";
                                                   return saved;
                                               }),
                  "");
    }
}

TEST_F(UserDatabaseTest, AFileOfAnotherLengthThanItsHeaderSaysIsNotRead) {
    // Larger than any length the header can hold, or than the one it holds:
    // refused from the header alone (sparse files, nothing to read in them).
    for (const qint64 size : {qint64(3) << 30, qint64(200) << 20}) {
        QFile::remove(DbPath());
        ASSERT_TRUE(SaveMyDatabase(ThreeEntries()));
        QFile file(DbPath());
        ASSERT_TRUE(file.resize(size));
        MyDatabaseItems items = ThreeEntries();
        EXPECT_EQ(LoadMyDatabase(DbPath(), items), kMyDbDamaged) << size;
        EXPECT_TRUE(items.empty());
    }
}

TEST_F(UserDatabaseTest, AFileOfManyFullEntriesLoadsWholeAndWithoutKeys) {
    // Entries of 255 keys: the file is read a piece at a time, and records
    // straddle the pieces.
    MyDatabaseItems items;
    for (int n = 0; n < 12; ++n)
        items.push_back(Entry(std::to_string(n + 1), "Brand" + std::to_string(n), kMyDbMaxKeys));
    ASSERT_TRUE(SaveMyDatabase(items));
    // 12 entries of 163 + 255 × 129 bytes plus the header make 397048 bytes, above 3 << 17 =
    // 393216.
    ASSERT_GT(QFileInfo(DbPath()).size(), 3 << 17);

    EXPECT_EQ(Loaded(), items);
    MyDatabaseItems entries;
    // Entries come back with empty key lists, and each must equal the full entry apart from its
    // keys.
    ASSERT_EQ(LoadMyDatabaseEntries(DbPath(), entries), kMyDbLoaded);
    ASSERT_EQ(entries.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        MyDatabaseEntry withoutKeys = items[i];
        withoutKeys.Keys.clear();
        EXPECT_EQ(entries[i], withoutKeys) << i;
    }
}

TEST_F(UserDatabaseTest, EntryGoesOnAPageByNumberOnlyAfterTheDate) {
    testsupport::ScopedProtocolTable formats(SmallTable());
    // Entries stored after this day count place their keys by key number, and kMyDbKeyNumbersSince
    // must equal it.
    const double threshold = platform::DayCountFromDateTime(QDateTime(QDate(2011, 11, 3), QTime(0, 0)));
    ASSERT_EQ(threshold, kMyDbKeyNumbersSince);
    const double oneSecond = 1.0 / 86400;

    MyDatabaseEntry entry = Entry("1", "B", 0);
    // The padded lower-case id still finds PID0001; PID0099 is not in the table and the empty id
    // names no format.
    entry.Keys = {Key(3, "PID0002", 30), Key(1, " pid0001 ", 10), Key(0, "PID0099", 5), Key(2, "", 7)};
    // Exactly the threshold counts as before it, while one second later places keys by number.
    const struct {
        double storedAt;
        bool byNumber;
    } cases[] = {{threshold, false}, {threshold + oneSecond, true}, {threshold - 1, false}};
    for (const auto& c : cases) {
        entry.StoredAt = c.storedAt;
        CodeSet info = testsupport::CodeSetWithKeys(5, false);
        info.HistoryIndex = 4;
        // Loads entry 0 of a one-entry list onto page 1 of a code set whose pages have five
        // columns.
        LoadMyDatabaseEntryToPage(info, 0, 1, {entry});
        const std::vector<ColumnCode>& page = info.Keys[1];
        ASSERT_EQ(page.size(), 5u);
        // Key numbers 3 and 1 are columns 3 and 1; by position the records go to 0 and 1.
        const std::size_t first = c.byNumber ? 3 : 0;
        EXPECT_EQ(page[first].FormatIndex, 1) << c.storedAt;
        EXPECT_EQ(page[first].Params[0], 30);
        EXPECT_EQ(page[first].Caption, "Key3");
        EXPECT_EQ(page[1].FormatIndex, 0);
        EXPECT_EQ(page[1].Pid, "PID0001");
        EXPECT_EQ(PageProgrammedKeyCount(info, 1), 2) << "unknown and empty protocol ids are skipped";
        // A loaded page gets status 1 and the history index is reset to -1.
        EXPECT_EQ(info.PageStatus[1], 1);
        EXPECT_EQ(info.HistoryIndex, -1);
    }

    // Nothing happens for an entry or a page out of range.
    CodeSet info = testsupport::CodeSetWithKeys(5, false);
    info.HistoryIndex = 4;
    // Entry 1 does not exist and page kCodeSetPages is past the last page, so neither call touches
    // the code set.
    LoadMyDatabaseEntryToPage(info, 1, 1, {entry});
    LoadMyDatabaseEntryToPage(info, 0, kCodeSetPages, {entry});
    EXPECT_EQ(info.HistoryIndex, 4);
    EXPECT_TRUE(info.Keys[1].empty());
}

TEST_F(UserDatabaseTest, FactoryCodeBecomesAKeyListByColumn) {
    testsupport::ScopedProtocolTable formats(SmallTable());
    // CodeNumberList and KeyDbImage are shared state, saved here and put back at the end.
    const std::vector<std::int32_t> savedCodes = CodeNumberList;
    const platform::Bytes savedImage = KeyDbImage;

    LibraryKey power{"PID0001", 1, {-1, 200, 300, 0, 0, 0, 0, 0}};
    LibraryKey shifted{" PID0002 ", 44, {5, 6, 0, 0, 0, 0, 0, 0}}; // the shift key of number 1
    LibraryKey outside{"PID0002", 9, {}};
    LibraryKey unknown{"PID0777", 2, {}};
    LibraryKey blank{"  ", 0, {}};
    KeyDatabaseContent content;
    StoredKeyGroup group;
    // One group whose slot 0012 loads as code number 12, holding keys that do and do not land on a
    // column.
    group.Slots.push_back(StoredKeyBlock{"0012", {power, shifted, outside, unknown, blank}});
    content.Groups = {group};
    const QString file = dir.filePath(QStringLiteral("keys.rif"));
    ASSERT_TRUE(SaveKeysDb(file, content));
    ASSERT_EQ(LoadKeysDb(CodeNumberList, file, KeyDbImage), kKeysDbLoaded);
    ASSERT_EQ(CodeNumberList, std::vector<std::int32_t>{12});

    const CodeSet info = testsupport::CodeSetWithKeys(3, true);
    std::vector<ColumnCode> keys;
    // Code index 0 selects code 12; the list gets one item per column of the code set, six here.
    KeyDataToKeyList(info, 0, keys, "TV", nullptr);
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_EQ(keys[1].FormatIndex, 0);
    EXPECT_EQ(keys[1].Pid, "PID0001");
    EXPECT_EQ(keys[1].ProtocolName, "One");
    // The stored -1 reads back as the unsigned 32-bit value 4294967295.
    EXPECT_EQ(keys[1].Params[0], 4294967295); // a library value is unsigned
    EXPECT_EQ(keys[1].Params[1], 200);
    // PID0001 has two parameters, so the third stored value, 300, is dropped.
    EXPECT_EQ(keys[1].Params[2], 0); // the format has two parameters
    EXPECT_EQ(keys[1].Caption, KeyCaption(info, 1));
    // Key number 44 is column 4's number, so the padded PID0002 key goes there and keeps 44. Its
    // second value is dropped because that format has one parameter.
    EXPECT_EQ(keys[4].FormatIndex, 1);
    EXPECT_EQ(keys[4].Pid, "PID0002");
    EXPECT_EQ(keys[4].KeyNumber, 44);
    EXPECT_EQ(keys[4].Params[1], 0);
    // Key 9 has no column, PID0777 is not in the table and a blank id names nothing, so these
    // columns keep their own number and code with no format or caption.
    for (const std::size_t c : {0u, 2u, 3u, 5u}) {
        EXPECT_EQ(keys[c].FormatIndex, -1) << c;
        EXPECT_EQ(keys[c].KeyNumber, KeyNumberOfColumn(info, static_cast<int>(c)));
        EXPECT_EQ(keys[c].KeyCode, KeyCodeOfColumn(info, static_cast<int>(c)));
        EXPECT_EQ(keys[c].Caption, "");
    }

    // A code index outside the list gives the columns without codes.
    KeyDataToKeyList(info, 1, keys, "TV", nullptr);
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_EQ(keys[1].FormatIndex, -1);

    CodeNumberList = savedCodes;
    KeyDbImage = savedImage;
    // Called after the image is put back so the restored image takes effect for later tests.
    KeyDbImageReplaced();
}
