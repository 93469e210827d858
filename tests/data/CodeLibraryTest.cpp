#include "data/CodeLibrary.h"

// The main window reads the code list and the model list side by side, so the
// two headers must not declare the same names.
#include "data/RemoteModels.h"

#include "platform/Zlib.h"
#include "support/FakeMessageService.h"

#include <QTemporaryDir>

#include <limits>

#include <gtest/gtest.h>

using platform::Bytes;

namespace {

LibraryKey Item(const char* pid, std::uint8_t key, std::int32_t a, std::int32_t b) {
    LibraryKey item;
    item.Pid = pid;
    item.KeyNumber = key;
    item.Params = {a, b, -1, 0, 0, 0, 0, 2147483647};
    return item;
}

// Two groups. The first holds code 12 twice (different items), an empty slot,
// code 34 without items and a block whose code text is not a number; the
// second holds code 34 with items.
KeyDatabaseContent SampleKeys() {
    KeyDatabaseContent content;
    content.Groups.resize(2);
    content.Groups[0].Slots = {
        StoredKeyBlock{"12", {Item("PID0045", 0, 2, 12), Item("PID0045", 9, 2, 13)}},
        std::nullopt,
        StoredKeyBlock{"34", {}},
        StoredKeyBlock{"0012", {Item("PID0295", 0, 4, 8)}},
        StoredKeyBlock{"1A", {Item("PID0045", 0, 1, 1)}},
    };
    content.Groups[1].Slots = {StoredKeyBlock{"34", {Item("PID0176", 24, 0, 92)}}};
    return content;
}

// Brand 1 is an alias of brand 0 (same first model); brand 3 points past the
// models; brand 4's first model has no owner.
CodeCatalogue SampleCodeList() {
    CodeCatalogue db;
    db.DeviceTypes = {"TV", "DVD", "SAT"};
    db.Brands = {{"PHILIPS", 0}, {"MAGNAVOX", 0}, {"SONY", 3}, {"GHOST", 99}, {"ORPHAN", 4}};
    db.Models = {{0, "32PFL5403", 0, 1},
                 {0, "DVP3560", 1, 2},
                 {0, "HTS3372", 1, 3},
                 {2, "KDL-40W705", 0, 4},
                 {-1, "LOOSE", 2, 5}};
    return db;
}

Bytes Packed(const Bytes& image) {
    return platform::DeflateZlib(image, 1);
}

// Keeps the global library of a test from leaking into the next one.
class CodeLibraryGlobals : public ::testing::Test {
protected:
    void SetUp() override {
        savedDb_ = RemoteDb;
        savedCodes_ = CodeNumberList;
        savedImage_ = KeyDbImage;
    }
    void TearDown() override {
        RemoteDb = savedDb_;
        CodeNumberList = savedCodes_;
        KeyDbImage = savedImage_;
        KeyDbImageReplaced();
    }

private:
    CodeCatalogue savedDb_;
    std::vector<std::int32_t> savedCodes_;
    platform::Bytes savedImage_;
};

} // namespace

TEST(RemoteDbFile, WriterAndLoaderRoundTripThroughAFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("remote.db");
    const CodeCatalogue db = SampleCodeList();
    ASSERT_TRUE(SaveRemoteDb(path, db));

    CodeCatalogue loaded;
    loaded.SearchNames = {"KEPT"};
    ASSERT_EQ(LoadRemoteDb(path, loaded), kRemoteDbLoaded);
    EXPECT_EQ(loaded.DeviceTypes, db.DeviceTypes);
    EXPECT_EQ(loaded.Brands, db.Brands);
    EXPECT_EQ(loaded.Models, db.Models);
    EXPECT_EQ(loaded.SearchNames, std::vector<std::string>{"KEPT"});

    EXPECT_EQ(LoadRemoteDb(dir.filePath("missing.db"), loaded), kRemoteDbUnreadable);
    EXPECT_TRUE(loaded.Models.empty());
}

TEST(RemoteDbFile, DamagedFilesGiveTheirCodesAndLeaveTheListEmpty) {
    const Bytes good = BuildRemoteDbImage(SampleCodeList());
    auto withU32 = [&](std::size_t at, std::uint32_t value) {
        Bytes image = good;
        platform::PutLE<std::uint32_t>(image.data() + at, value);
        return Packed(image);
    };
    const Bytes notZlib = {'r', 'e', 'm', 'o', 't', 'e'};
    const struct {
        const char* what;
        Bytes file;
        int code;
    } cases[] = {
        {"not zlib", notZlib, kRemoteDbUnreadable},
        {"stored length too small", withU32(16, static_cast<std::uint32_t>(good.size() - 1)),
         kRemoteDbLengthMismatch},
        {"one device type too many", withU32(4, 4), kRemoteDbTruncated},
        {"one brand too many", withU32(8, 6), kRemoteDbTruncated},
        {"one model too many", withU32(12, 6), kRemoteDbTruncated},
        {"huge model count", withU32(12, 0xFFFFFFFF), kRemoteDbTruncated},
        {"header cut", Packed(Bytes(good.begin(), good.begin() + 12)), kRemoteDbTruncated},
    };
    for (const auto& c : cases) {
        CodeCatalogue db = SampleCodeList();
        EXPECT_EQ(LoadRemoteDbBytes(c.file, db), c.code) << c.what;
        EXPECT_TRUE(db.DeviceTypes.empty() && db.Brands.empty() && db.Models.empty()) << c.what;
    }
}

TEST(KeysDbFile, WriterAndLoaderRoundTripEveryBlock) {
    QTemporaryDir dir;
    const QString path = dir.filePath("keysData.rif");
    ASSERT_TRUE(SaveKeysDb(path, SampleKeys()));

    std::vector<std::int32_t> codes{99};
    platform::Bytes image;
    ASSERT_EQ(LoadKeysDb(codes, path, image), kKeysDbLoaded);
    // In file order with duplicates; neither the block without items nor the
    // block with a non-numeric code text is listed.
    EXPECT_EQ(codes, (std::vector<std::int32_t>{12, 12, 34}));

    std::vector<LibraryKeyBlock> groups;
    LoadKeyGroups(image, groups);
    const auto blocks = SampleKeys().Groups[0].Slots;
    const std::vector<LibraryKeyBlock> expected = {
        {12, blocks[0]->Items}, {0, {}},  {34, {}},
        {12, blocks[3]->Items}, {-1, {}}, {34, {Item("PID0176", 24, 0, 92)}},
    };
    EXPECT_EQ(groups, expected);

    EXPECT_EQ(LoadKeysDb(codes, dir.filePath("missing.rif"), image), kKeysDbInvalid);
    EXPECT_TRUE(codes.empty());
}

TEST(KeysDbFile, LookupFindsTheFirstBlockOfACode) {
    platform::Bytes image = BuildKeysDbImage(SampleKeys());
    std::vector<LibraryKey> items;
    FindKeyItems(image, 12, items);
    EXPECT_EQ(items, SampleKeys().Groups[0].Slots[0]->Items);

    // The first block of 34 has no items, and it wins over the later one.
    items = {Item("PID0001", 1, 1, 1)};
    FindKeyItems(image, 34, items);
    EXPECT_TRUE(items.empty());

    // No block: the items stay as they were; an empty image finds nothing.
    items = {Item("PID0001", 1, 1, 1)};
    FindKeyItems(image, 77, items);
    FindKeyItems(platform::Bytes{}, 12, items);
    EXPECT_EQ(items.size(), 1u);
}

TEST(KeysDbFile, FileWithoutKeyBlocksLoadsEmpty) {
    KeyDatabaseContent content = SampleKeys();
    content.HasKeyBlocks = false;
    std::vector<std::int32_t> codes;
    platform::Bytes image;
    EXPECT_EQ(LoadKeysDbBytes(codes, Packed(BuildKeysDbImage(content)), image), kKeysDbLoaded);
    EXPECT_TRUE(codes.empty());
}

TEST(KeysDbFile, DamagedStructureFailsTheLoad) {
    const Bytes good = BuildKeysDbImage(SampleKeys());
    // Offsets in the sample: the header is 236 bytes, the extra block empty;
    // group 0's record is followed by L at 1037, n at 1041 and the first slot's
    // length at 1045; that block's item count is at 1055.
    const struct {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        std::size_t width;
    } cases[] = {
        {"stored length", 98, static_cast<std::uint32_t>(good.size() + 1), 4},
        {"group count", 103, 3, 4},
        {"extra block length", 107, 0x7FFFFFFF, 4},
        {"length behind the group record", 1037, 0xFFFFFFF0, 4},
        {"slot count", 1041, 0xFFFFFFFF, 4},
        {"slot length", 1045, 0xFFFFFFFF, 4},
        {"items beyond the block", 1055, 3, 1},
    };
    for (const auto& c : cases) {
        Bytes image = good;
        if (c.width == 4)
            platform::PutLE<std::uint32_t>(image.data() + c.at, c.value);
        else
            image[c.at] = static_cast<std::uint8_t>(c.value);
        std::vector<std::int32_t> codes;
        platform::Bytes loaded;
        EXPECT_EQ(LoadKeysDbBytes(codes, Packed(image), loaded), kKeysDbInvalid) << c.what;
        EXPECT_TRUE(codes.empty()) << c.what;
    }
}

TEST(LibraryFiles, StreamsInflatingPastTheCapAreRefused) {
    // A stream of zeros one byte longer than any data file may inflate to.
    const Bytes bomb = platform::DeflateZlib(Bytes(platform::kMaxInflatedSize + 1), 1);
    std::vector<std::int32_t> codes;
    platform::Bytes image;
    EXPECT_EQ(LoadKeysDbBytes(codes, bomb, image), kKeysDbInvalid);
    EXPECT_TRUE(image.empty());
    CodeCatalogue db;
    EXPECT_EQ(LoadRemoteDbBytes(bomb, db), kRemoteDbUnreadable);
}

TEST(KeysDbFile, DamagedImageIsReportedByTheLookups) {
    testsupport::FakeMessageService messages;
    platform::Bytes image = BuildKeysDbImage(SampleKeys());
    image.pop_back(); // the stored length no longer matches

    std::vector<LibraryKey> items = {Item("PID0001", 1, 1, 1)};
    FindKeyItems(image, 12, items);
    EXPECT_EQ(items.size(), 1u);
    std::vector<LibraryKeyBlock> groups(3);
    LoadKeyGroups(image, groups);
    EXPECT_TRUE(groups.empty());

    ASSERT_EQ(messages.shown.size(), 2u);
    for (const auto& shown : messages.shown) {
        EXPECT_EQ(shown.text, "sys file keysdb:error!");
        EXPECT_EQ(shown.icon, platform::MessageIcon::Information);
    }
}

// Cuts and single-byte changes anywhere in valid inflated files. Every cut must
// fail; a change may leave a valid file (most bytes are names and values), but
// a file the loader accepts must also walk cleanly for the lookups, and nothing
// may read past the end (the sanitizers watch).
TEST(LibraryFiles, EveryCutFailsAndNoChangeReadsPastTheEnd) {
    testsupport::FakeMessageService messages;
    const Bytes keys = BuildKeysDbImage(SampleKeys());
    const Bytes list = BuildRemoteDbImage(SampleCodeList());

    auto loadKeys = [](const Bytes& image) {
        std::vector<std::int32_t> codes;
        platform::Bytes loaded;
        const int code = LoadKeysDbBytes(codes, Packed(image), loaded);
        if (code == kKeysDbLoaded) {
            std::vector<LibraryKeyBlock> groups;
            LoadKeyGroups(loaded, groups);
        } else {
            EXPECT_TRUE(codes.empty());
        }
        return code;
    };
    auto loadList = [](const Bytes& image) {
        CodeCatalogue db;
        return LoadRemoteDbBytes(Packed(image), db);
    };

    for (std::size_t cut = 0; cut < keys.size(); ++cut)
        ASSERT_NE(loadKeys(Bytes(keys.begin(), keys.begin() + static_cast<long>(cut))), kKeysDbLoaded) << cut;
    for (std::size_t cut = 0; cut < list.size(); ++cut)
        ASSERT_NE(loadList(Bytes(list.begin(), list.begin() + static_cast<long>(cut))), kRemoteDbLoaded)
            << cut;

    auto changes = [](std::uint8_t b) {
        return std::array<std::uint8_t, 4>{0x00, 0xFF, static_cast<std::uint8_t>(b ^ 0x01),
                                           static_cast<std::uint8_t>(b ^ 0x80)};
    };
    for (std::size_t at = 0; at < keys.size(); ++at)
        for (std::uint8_t value : changes(keys[at])) {
            Bytes image = keys;
            image[at] = value;
            loadKeys(image);
        }
    for (std::size_t at = 0; at < list.size(); ++at)
        for (std::uint8_t value : changes(list[at])) {
            Bytes image = list;
            image[at] = value;
            loadList(image);
        }
    EXPECT_TRUE(messages.shown.empty()) << "an accepted file failed its lookups";
}

TEST_F(CodeLibraryGlobals, ValidatingACorruptFileLeavesTheRunningLibraryAlone) {
    ASSERT_EQ(LoadKeysDbBytes(CodeNumberList, Packed(BuildKeysDbImage(SampleKeys())), KeyDbImage),
              kKeysDbLoaded);

    Bytes corrupt = BuildKeysDbImage(SampleKeys());
    corrupt[1055] = 200; // items beyond the block
    std::vector<std::int32_t> scratchCodes;
    platform::Bytes scratch;
    EXPECT_EQ(LoadKeysDbBytes(scratchCodes, Packed(corrupt), scratch), kKeysDbInvalid);

    EXPECT_EQ(CodeNumberList, (std::vector<std::int32_t>{12, 12, 34}));
    std::vector<LibraryKey> items;
    FindKeyItems(12, items);
    EXPECT_EQ(items.size(), 2u);
    EXPECT_EQ(IndexOfCode(34), 2);
    EXPECT_EQ(IndexOfCode(77), -1);
}

TEST(CodeNumbers, EncodingAndDecodingAreInverse) {
    std::vector<bool> seen(kMaxCodeNumber + 1);
    for (int stored = 0; stored <= kMaxCodeNumber; ++stored) {
        const int displayed = EncodeCodeNumber(stored);
        ASSERT_GE(displayed, 0);
        ASSERT_LE(displayed, kMaxCodeNumber);
        ASSERT_FALSE(seen[static_cast<std::size_t>(displayed)]) << stored;
        seen[static_cast<std::size_t>(displayed)] = true;
        ASSERT_EQ(DecodeCodeNumber(displayed), stored);
        ASSERT_EQ(EncodeCodeNumber(DecodeCodeNumber(stored)), stored);
    }
}

TEST_F(CodeLibraryGlobals, TypedCodesAreFoundByTheirDisplayedNumber) {
    // Stored numbers whose displayed numbers end in every digit, 0 and 1 among them.
    CodeNumberList.clear();
    for (int stored = 100; stored < 110; ++stored)
        CodeNumberList.push_back(stored);
    auto typed = [](int stored, const char* digit = "1") {
        return QString::fromLatin1(digit) + QString::number(EncodeCodeNumber(stored)).rightJustified(4, u'0');
    };
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(FindCodeByText(typed(100 + i)), i) << typed(100 + i).toStdString();

    const int shortCode = DecodeCodeNumber(123); // displayed as 0123
    CodeNumberList.push_back(shortCode);
    const struct {
        QString text;
        int index;
    } cases[] = {
        {typed(103, "7"), 3}, // any device type digit
        {" " + typed(104).mid(1), 4},
        {"  123", 10}, // a blank and " 123"
        {typed(104).mid(1), -1},
        {typed(104) + "0", -1},
        {typed(104).left(4) + "A", -1},
        {typed(104).mid(1) + " ", -1},
        {"", -1},
        {"     ", -1},
        {typed(555), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindCodeByText(c.text), c.index) << '"' << c.text.toStdString() << '"';
}

TEST(CodeNumbers, DeviceTypeDigit) {
    EXPECT_EQ(DigitChar(-1), 'X');
    EXPECT_EQ(DigitChar(0), '0');
    EXPECT_EQ(DigitChar(9), '9');
    EXPECT_EQ(DigitChar(12), '9');
}

TEST(CodeNumbers, DisplayedCodeHasTheTypeDigitAndAtLeastFourDigits) {
    EXPECT_EQ(DisplayedCode(3, DecodeCodeNumber(7)), "30007");
    EXPECT_EQ(DisplayedCode(0, DecodeCodeNumber(123)), "00123");
    EXPECT_EQ(DisplayedCode(12, DecodeCodeNumber(4567)), "94567");
    EXPECT_EQ(DisplayedCode(-1, DecodeCodeNumber(0)), "X0000");
    EXPECT_EQ(DisplayedCode('9', DecodeCodeNumber(9999)), "99999");
}

TEST(SearchNames, UpperCaseWithoutIgnoredCharacters) {
    CodeCatalogue db;
    db.Models = {{0, "kdl-40w.705 b", 0, 1},
                 {0, "\xB0\x61x-1", 0, 2}, // a double-byte character whose second byte is "a"
                 {0, std::string(48, 'z'), 0, 3}};
    BuildSearchNames(" -.", db);
    EXPECT_EQ(db.SearchNames, (std::vector<std::string>{"KDL40W705B", "\xB0\x61X1", std::string(48, 'Z')}));
    BuildSearchNames("a", db);
    EXPECT_EQ(db.SearchNames[0], "KDL-40W.705 B");
    EXPECT_EQ(db.SearchNames[1], "\xB0\x61X-1");
}

TEST_F(CodeLibraryGlobals, CodeCountAddsEveryBrandsRun) {
    RemoteDb = SampleCodeList();
    // 3 for the brand and 3 again for its alias, 1 for the single model; the brand
    // past the end and the one without owner add nothing.
    EXPECT_EQ(TotalCodeCount(), kCodeCountBase + 7);
    EXPECT_EQ(ModelRunLength(RemoteDb, 2), 1);
    EXPECT_EQ(TotalCodeCount(CodeCatalogue{}), 1161);

    EXPECT_EQ(DeviceTypeName(1), "DVD");
    EXPECT_EQ(DeviceTypeName(3), "");
    EXPECT_EQ(BrandName(-1), "");
    EXPECT_EQ(BrandName(1), "MAGNAVOX");
}

TEST(CodeCount, ManyBrandsSharingALongRunAreCountedQuicklyAndWithoutOverflow) {
    // 50,000 brand records naming one run of 50,000 models: 2.5 billion codes,
    // more than an int holds; a downloaded code list can be built like this.
    CodeCatalogue db;
    db.Models.assign(50000, CatalogueModel{0, "M", 0, 1});
    db.Brands.assign(50000, CatalogueBrand{"B", 0});
    EXPECT_EQ(TotalCodeCount(db), std::numeric_limits<int>::max());

    // Runs end where the owner changes, shared runs count again.
    db.Models.resize(5);
    db.Models[3].Owner = 7;
    db.Models[4].Owner = 7;
    db.Brands = {{"A", 0}, {"A2", 0}, {"B", 3}, {"C", 4}, {"D", 5}, {"E", -1}};
    EXPECT_EQ(TotalCodeCount(db), kCodeCountBase + 3 + 3 + 2 + 1);
}
