/*
 * Checks the key numbering helpers, which map columns of a code set to key numbers, key codes and
 * captions with a shift layer placed after the normal one, and the key-name layouts read from
 * data/keyname.ini. The layout tests load that file into the global KeyNameLayouts, so each test
 * reloads it before reading names. The last two tests run against the built application's own data
 * files.
 */
#include "data/KeyNames.h"

#include "data/CodeLibrary.h"
#include "support/CodeSets.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The data folder is made first because QFile does not create folders. The ASSERT only leaves this
// helper, so a failed open is reported but the calling test carries on.
void WriteKeyNameIni(const QString& appDir, const QByteArray& text) {
    QDir(appDir).mkpath(QStringLiteral("data"));
    QFile file(appDir + QStringLiteral("/data/keyname.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

TEST(KeyNumbering, ShiftLayerFollowsTheNormalLayer) {
    const CodeSet info = testsupport::CodeSetWithKeys(40, true);
    // Column 45 is the shift key of column 5, whose 1-based key number is 6.
    EXPECT_EQ(KeyNumberOfColumn(info, 5), 5);
    // Column 45 of a forty-key set with shift is the shift-layer column of column 5. Its number is
    // raised to 48 and its caption gets the "S " prefix.
    EXPECT_EQ(KeyNumberOfColumn(info, 45), 48);
    EXPECT_EQ(KeyCodeOfColumn(info, 45), 15 + 56);
    EXPECT_EQ(KeyCaption(info, 45), "S K5");
    EXPECT_EQ(ColumnOfKeyNumber(info, 48), 45);
    EXPECT_EQ(ColumnOfKeyNumber(info, 5), 5);
    // Beyond the shift layer and before the first column.
    for (int column : {80, 200, -1}) {
        EXPECT_EQ(KeyNumberOfColumn(info, column), 0) << column;
        // 255 is the code given for a column that has no key.
        EXPECT_EQ(KeyCodeOfColumn(info, column), 255) << column;
        EXPECT_EQ(KeyCaption(info, column), "") << column;
    }
}

TEST(KeyNumbering, WithoutShiftLayerTheSecondHalfIsEmpty) {
    const CodeSet info = testsupport::CodeSetWithKeys(40, false);
    // Without a shift layer, numbers past the normal range find no column (-1), and columns past
    // the key count have no caption and code 255.
    EXPECT_EQ(ColumnOfKeyNumber(info, 50), -1);
    EXPECT_EQ(KeyCaption(info, 45), "");
    EXPECT_EQ(KeyCodeOfColumn(info, 45), 255);
    EXPECT_EQ(KeyCodeOfColumn(info, 39), 49);
    EXPECT_EQ(ColumnOfKeyNumber(info, 39), 39);
}

TEST(KeyNumbering, NumberRangesChooseTheLayer) {
    // Numbers 1-based: 1, 50 (0-based 49, beyond the normal range) and 102 (0-based 101).
    CodeSet info;
    info.KeyCount = 3;
    // The three keys have 0-based numbers 0, 49 and 101. Each key's shift copy sits at column
    // KeyCount + index with its number raised by 43, so 0 becomes 43 at column 3, 49 becomes 92 at
    // column 4, and 101 becomes 144 at column 5.
    info.KeyList = {{1, 1, "A", true, 0xFF}, {2, 50, "B", true, 0xFF}, {3, 102, "C", true, 0xFF}};
    const struct {
        bool shift;
        int number;
        int column;
    } cases[] = {
        {false, 0, 0},    {false, 49, -1}, // 43..100 is looked up in the shift layer only
        {true, 49, -1},   {true, 43, 3},   // the shift key of key number 0
        {true, 92, 4},    {false, 101, 2}, // above 100: the normal layer first
        {true, 101, 2},   {true, 144, 5},  // ... and then the shift layer
        {false, 144, -1}, {true, 7, -1},
    };
    for (const auto& c : cases) {
        // HasShift is switched per case on the same set, so only the choice of layer changes
        // between rows.
        info.HasShift = c.shift;
        EXPECT_EQ(ColumnOfKeyNumber(info, c.number), c.column) << c.shift << " " << c.number;
    }
}

TEST(KeyNumbering, KeyListShorterThanTheKeyCountIsNotRead) {
    CodeSet info = testsupport::CodeSetWithKeys(3, true);
    // KeyCount claims ten keys while the list holds three. Lookups stay within the list, yet shift
    // columns still start at KeyCount, so number 45 (the shift copy of 0-based 2) maps to column
    // 10 + 2 = 12.
    info.KeyCount = 10;
    EXPECT_EQ(KeyNumberOfColumn(info, 2), 2);
    EXPECT_EQ(KeyCodeOfColumn(info, 5), 255);
    EXPECT_EQ(KeyCaption(info, 15), "");
    EXPECT_EQ(ColumnOfKeyNumber(info, 0), 0);
    EXPECT_EQ(ColumnOfKeyNumber(info, 45), 12);
    // Number 9 is below KeyCount but past the three listed keys, so no column is found.
    EXPECT_EQ(ColumnOfKeyNumber(info, 9), -1);
}

TEST(KeyNameLayouts, LoadsNamedLayoutsInFileOrder) {
    QTemporaryDir dir;
    // Blank layout names are skipped and the others are trimmed, so count=3 gives two layouts, TV
    // and Sat.
    WriteKeyNameIni(dir.path(), "[option]\r\ncount=3\r\n0=TV\r\n1= \r\n2= Sat \r\n"
                                "[TV]\r\n0=POWER\r\n5=Exit\r\n85=S BLUE\r\n86=beyond\r\n"
                                "[SAT]\r\n0=Standby\r\n");
    LoadKeyNameLayouts(dir.path() + u'/');
    ASSERT_EQ(KeyNameLayouts.size(), 2u);
    EXPECT_EQ(KeyNameLayouts[0].LayoutName, "TV");
    EXPECT_EQ(KeyNameLayouts[1].LayoutName, "Sat");
    // Names keep indices 0 to 85 and the entry at 86 is dropped. Indices with no entry, such as 1,
    // read as empty.
    EXPECT_EQ(KeyNameLayouts[0].KeyNames.size(), 86u);

    EXPECT_EQ(GetLayoutKeyName(0, 5), "Exit");
    EXPECT_EQ(GetLayoutKeyName(0, 85), "S BLUE");
    EXPECT_EQ(GetLayoutKeyName(0, 1), "");
    EXPECT_EQ(GetLayoutKeyName(0, 86), "");
    EXPECT_EQ(GetLayoutKeyName(0, -1), "");
    EXPECT_EQ(GetLayoutKeyName(2, 0), "");

    // As the cases show, a layout is found when its name in upper case occurs in the given text,
    // so HDTV finds TV, while a lower-case text finds nothing.
    EXPECT_EQ(FindKeyLayout("SAT"), 1);
    EXPECT_EQ(FindKeyLayout("HDTV"), 0);
    EXPECT_EQ(FindKeyLayout("sat"), -1); // the text is expected in upper case
    EXPECT_EQ(FindKeyLayout("DVD"), -1);

    // A name is matched against every layout at the given key number. Case is ignored but spaces
    // are not, and a blank name never matches.
    EXPECT_TRUE(KeyNameInLayouts("standby", 0));
    EXPECT_TRUE(KeyNameInLayouts("EXIT", 5));
    EXPECT_FALSE(KeyNameInLayouts(" EXIT", 5)); // compared untrimmed
    EXPECT_FALSE(KeyNameInLayouts("EXIT", 4));
    EXPECT_FALSE(KeyNameInLayouts("  ", 1));
    EXPECT_FALSE(KeyNameInLayouts("POWER", 300));

    // A folder without the file empties the list rather than keeping the layouts loaded before.
    LoadKeyNameLayouts(dir.path() + QStringLiteral("/missing/"));
    EXPECT_TRUE(KeyNameLayouts.empty());
}

TEST(KeyNameLayouts, CountFromTheFileOnlyLimitsTheNamesPresent) {
    // A count near the integer limit must not make the loader visit every
    // index; the names are those of keys "0" to count - 1 in numeric order,
    // written in plain decimal.
    QTemporaryDir dir;
    // Of these keys, 07 is not plain decimal and -1 is negative. Only 3 and 12 name layouts, so
    // SAT comes before DVD by number.
    WriteKeyNameIni(dir.path(), "[option]\r\ncount=2147483647\r\n12=DVD\r\n07=VCR\r\n3=SAT\r\n-1=CD\r\n"
                                "[SAT]\r\n0=Standby\r\n[DVD]\r\n0=Power\r\n");
    LoadKeyNameLayouts(dir.path() + u'/');
    ASSERT_EQ(KeyNameLayouts.size(), 2u);
    EXPECT_EQ(KeyNameLayouts[0].LayoutName, "SAT");
    EXPECT_EQ(KeyNameLayouts[1].LayoutName, "DVD");
    EXPECT_EQ(GetLayoutKeyName(1, 0), "Power");

    // With count=12, key 12 lies outside 0 to 11, so only SAT remains.
    WriteKeyNameIni(dir.path(), "[option]\r\ncount=12\r\n12=DVD\r\n3=SAT\r\n");
    LoadKeyNameLayouts(dir.path() + u'/');
    ASSERT_EQ(KeyNameLayouts.size(), 1u);
    EXPECT_EQ(KeyNameLayouts[0].LayoutName, "SAT");
}

TEST(KeyNameLayouts, SameKeyName) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {{"Vol+", "VOL+", true}, {"", "", false},    {" ", " ", false},
                 {"OK", " OK", false},   {"OK", "ok", true}, {"MENU", "", false}};
    // Case is ignored but spaces are not, and two empty or blank names never count as the same.
    for (const auto& c : cases)
        EXPECT_EQ(SameKeyName(c.a, c.b), c.same) << c.a << "|" << c.b;
}

TEST(KeyNameLayouts, DisplayNameFallsBackToPictureThenCaption) {
    QTemporaryDir dir;
    // Plain LF line ends, unlike the CRLF files above, must load too.
    WriteKeyNameIni(dir.path(), "[option]\ncount=1\n0=TV\n[TV]\n0=POWER\n");
    LoadKeyNameLayouts(dir.path() + u'/');
    const CodeSet info = testsupport::CodeSetWithKeys(10, true);

    // Only pictures named D05 and D50 exist, and the lookup is asked by name.
    struct Pictures : KeyPictureLookup {
        bool HasKeyPicture(const QString& name) const override { return name == u"D05" || name == u"D50"; }
    } pictures;

    // TV SET contains the TV layout name, so key 0 takes that layout's POWER. Key 5 has no name
    // there and falls back to the picture D05. Key 6 has no picture and falls back to the caption
    // of column 3.
    EXPECT_EQ(KeyDisplayName(info, "TV SET", 0, 3, &pictures), "POWER");
    EXPECT_EQ(KeyDisplayName(info, "TV SET", 5, 3, &pictures), "D05");
    EXPECT_EQ(KeyDisplayName(info, "DVD", 5, 3, &pictures), "D05");
    EXPECT_EQ(KeyDisplayName(info, "TV SET", 6, 3, &pictures), "K3");
    // Without a picture lookup the caption is used directly.
    EXPECT_EQ(KeyDisplayName(info, "TV SET", 5, 3, nullptr), "K3");
    EXPECT_EQ(KeyDisplayName(info, "TV SET", 50, 13, &pictures), "S K3"); // pictures only below 43
    // Column 40 has no caption here, so the name is empty.
    EXPECT_EQ(KeyDisplayName(info, "TV SET", 60, 40, &pictures), "");
}

TEST(DefaultKeyNameLayouts, NameEveryKeyOfBothLayers) {
    LoadKeyNameLayouts(testsupport::BuiltAppDir());
    ASSERT_GE(KeyNameLayouts.size(), 6u);
    // The standard search keys and their numbers, which every layout must keep.
    const std::pair<const char*, int> searchKeys[] = {
        {"POWER", 0}, {"OK", 24}, {"AV", 1},    {"MUTE", 9},  {"VOL+", 27},  {"VOL-", 28}, {"CH+", 30},
        {"CH-", 29},  {"UP", 22}, {"DOWN", 26}, {"LEFT", 23}, {"RIGHT", 25}, {"1", 6},     {"2", 7},
        {"3", 8},     {"4", 10},  {"5", 11},    {"6", 12},    {"7", 14},     {"8", 15}};
    // FindKeyLayout of each layout's own name must return that layout's own index.
    for (int layout = 0; layout < static_cast<int>(KeyNameLayouts.size()); ++layout) {
        SCOPED_TRACE(KeyNameLayouts[static_cast<std::size_t>(layout)].LayoutName);
        EXPECT_EQ(FindKeyLayout(KeyNameLayouts[static_cast<std::size_t>(layout)].LayoutName), layout);
        for (const auto& [name, number] : searchKeys)
            EXPECT_EQ(GetLayoutKeyName(layout, number), name);
        // Every normal key below kShiftKeyNumberOffset needs a name, and its shift copy at k +
        // offset must read "S " followed by that name.
        for (int k = 0; k < kShiftKeyNumberOffset; ++k) {
            EXPECT_FALSE(GetLayoutKeyName(layout, k).empty()) << k;
            EXPECT_EQ(GetLayoutKeyName(layout, k + kShiftKeyNumberOffset), "S " + GetLayoutKeyName(layout, k))
                << k;
        }
    }
    // Both title and GUIDE are accepted at key 19, whichever layouts name them.
    EXPECT_TRUE(KeyNameInLayouts("title", 19));
    EXPECT_TRUE(KeyNameInLayouts("GUIDE", 19));
}

TEST(DefaultKeyNameLayouts, EveryDeviceTypeOfTheCodeLibraryHasItsLayout) {
    LoadKeyNameLayouts(testsupport::BuiltAppDir());
    CodeCatalogue library;
    // LoadRemoteDb returns 0 when the library loads. Each device type must then find a layout
    // whose name equals it exactly, not merely one contained in it.
    ASSERT_EQ(LoadRemoteDb(testsupport::BuiltAppDir() + QStringLiteral("data/remote.db"), library), 0);
    ASSERT_FALSE(library.DeviceTypes.empty());
    for (const std::string& type : library.DeviceTypes) {
        const int layout = FindKeyLayout(type);
        ASSERT_GE(layout, 0) << type;
        EXPECT_EQ(KeyNameLayouts[static_cast<std::size_t>(layout)].LayoutName, type);
    }
}
