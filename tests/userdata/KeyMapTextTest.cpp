/*
 * Tests key text files. The key-map format has a header, a "Button's counts" line and
 * "id,label=value" key lines; pages and user database entries are written to it, and it is read
 * back onto a page or into a shared key list. Pronto text files are read onto a page, and a reader
 * is chosen from the FileFormat line and a filter. KeyMapTextTest uses a table of three
 * pulse-distance formats; ProntoFileTest loads the library file. ReversedKeys makes key numbers
 * differ from columns, so each result shows whether an id was read as a key number or as a column.
 * CodedKeys turns a page into its coded columns so pages can be compared.
 */
#include "userdata/KeyMapText.h"

#include "data/KeyNames.h"
#include "data/ProtocolLibrary.h"
#include "platform/FileBytes.h"
#include "support/CodeSets.h"
#include "support/DecodingFixtures.h"
#include "support/FakeMessageService.h"
#include "support/FixtureFormats.h"
#include "support/ProntoText.h"
#include "support/ScopedProtocolTable.h"
#include "support/TestPaths.h"
#include "userdata/ProntoCode.h"

#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <tuple>

using ::testing::ElementsAre;
using testsupport::ScopedProtocolTable;

namespace {

// A pulse-distance format named `pid` with `params` parameters and the given leader durations.
FormatTree Format(const char* pid, int params, const char* leader = "9000,-4500") {
    return testsupport::PulseDistanceFormat(pid, leader, params);
}

// A model of `keys` keys whose key numbers run backwards: column c holds the
// 0-based key number keys - 1 - c, so key numbers and columns differ.
CodeSet ReversedKeys(int keys, bool hasShift = false) {
    CodeSet info = testsupport::CodeSetWithKeys(keys, hasShift);
    for (int c = 0; c < keys; ++c)
        info.KeyList[static_cast<std::size_t>(c)].KeyNumber = static_cast<std::uint8_t>(keys - c);
    // Two pages, so a page written from page 0 can be read back onto page 1.
    info.PageCount = 2;
    for (int page = 0; page < 2; ++page)
        ResetPageKeys(info, page, true);
    return info;
}

void SetCode(CodeSet& info, int page, int column, const char* pid, KeyValues values, std::string caption = {},
             std::string extra = {}) {
    ColumnCode& key = info.Keys[static_cast<std::size_t>(page)][static_cast<std::size_t>(column)];
    // The index is looked up by PID in the table loaded at that moment.
    key.FormatIndex = FindFormatByPid(pid);
    key.Pid = pid;
    key.Params = values;
    key.Caption = std::move(caption);
    key.ExtraLabel = std::move(extra);
}

// Protocol, values and caption of the coded keys of a page, by column.
struct PageKey {
    int Column;
    std::string Pid;
    KeyValues Values;
    std::string Caption;
    bool operator==(const PageKey&) const = default;
};

// Lets gtest print a PageKey when a comparison fails.
std::ostream& operator<<(std::ostream& out, const PageKey& key) {
    out << key.Column << ":" << key.Pid << "(";
    for (const auto v : key.Values)
        out << v << " ";
    return out << ")" << key.Caption;
}

// Only columns with a format index of 0 or more count as coded.
std::vector<PageKey> CodedKeys(const CodeSet& info, int page) {
    std::vector<PageKey> keys;
    const auto& page_keys = info.Keys[static_cast<std::size_t>(page)];
    for (std::size_t c = 0; c < page_keys.size(); ++c)
        if (page_keys[c].FormatIndex >= 0)
            keys.push_back(
                {static_cast<int>(c), page_keys[c].Pid, page_keys[c].Params, page_keys[c].Caption});
    return keys;
}

// Builds header lines with the given FileFormat and, when `universal`, a "keymap=universal" line
// that makes ids key numbers instead of columns. The count line is always 1; with the keymap line
// the header is eight lines.
std::string Header(const char* format = "QUZTOOL", bool universal = true) {
    return std::string("FileFormat=") + format + "\r\nRemote control descripe=:  \r\n" +
           (universal ? "keymap=universal\r\n" : "") +
           "  Device=TV\r\n  Brand=Sony\r\n  Model=RM-1\r\n\r\nButton's counts=1\r\n";
}

class KeyMapTextTest : public ::testing::Test {
protected:
    // PID0045 has two parameters, PID0001 one, PID0002 none.
    ScopedProtocolTable table{[] {
        std::vector<FormatTree> formats;
        formats.push_back(Format("PID0045", 2));
        formats.push_back(Format("PID0001", 1));
        // A different leader for PID0002, so a learned signal decodes to it alone.
        formats.push_back(Format("PID0002", 0, "4500,-4500"));
        return formats;
    }()};
    testsupport::FakeMessageService messages;
};

TEST_F(KeyMapTextTest, PageTextIsWrittenLineByLine) {
    CodeSet info = ReversedKeys(5);
    info.PageDevice[1] = "TV";
    info.PageBrand[1] = "Sony";
    info.PageModel[1] = "RM-1";
    SetCode(info, 1, 0, "PID0045", {1, 0xFF}, "Power", "On");
    info.Keys[1][1].Caption = "Vol+";
    info.RawWaves[1].resize(3);
    info.RawWaves[1][1] = {38000, {9000, -4500, 560}};
    info.RawWaves[1][2] = {38000, {}}; // no durations: no line
    SetCode(info, 1, 3, "PID0001", {-1}, "");
    info.Keys[1][3].FormatIndex = 7; // a stale index: the protocol id decides

    std::string text;
    // Returns 2, the coded keys in columns 0 and 3. Column 1 only has a learned wave: it gets a
    // line but is not counted, and column 2's empty wave gets nothing.
    EXPECT_EQ(SavePageToKeyText(info, 1, text), 2);
    // Ids are 0-based key numbers, since the header says universal: columns 0, 1 and 3 of five
    // reversed keys become 4, 3 and 1. Values are hex, with -1 as sixteen F's; the extra label
    // follows "|", and a learned line is the carrier followed by each duration and a comma.
    EXPECT_EQ(text, "FileFormat=QUZTOOL\r\n"
                    "Remote control descripe=:  \r\n"
                    "keymap=universal\r\n"
                    "  Device=TV\r\n"
                    "  Brand=Sony\r\n"
                    "  Model=RM-1\r\n"
                    "\r\n"
                    "Button's counts=2\r\n"
                    "4,Power|On=0045 1 FF\r\n"
                    "3,Vol+=38000 9000,-4500,560,\r\n"
                    "1,=0001 FFFFFFFFFFFFFFFF\r\n");
    std::string again;
    // Writing a second time gives the same text, so the output string is replaced rather than
    // added to.
    SavePageToKeyText(info, 1, again);
    EXPECT_EQ(again, text);

    // Learned keys only: a count of 0, learned lines all the same.
    CodeSet learnedOnly = ReversedKeys(2);
    // Two reversed keys: column 0 is id 1 and column 1 is id 0. The wave with carrier 0 and a
    // single duration is still written.
    learnedOnly.RawWaves[0] = {{36000, {100, -200, 300}}, {0, {5}}};
    EXPECT_EQ(SavePageToKeyText(learnedOnly, 0, text), 0);
    EXPECT_THAT(text, ::testing::HasSubstr("Button's counts=0\r\n1,=36000 100,-200,300,\r\n0,=0 5,\r\n"));

    // A protocol id that is no longer in the table gives no line; the key still
    // counts on line 8, as a key that holds a protocol, and is named.
    SetCode(info, 1, 0, "PID0077", {1}, "Power");
    info.Keys[1][0].FormatIndex = 0;
    std::vector<std::string> unwritten;
    // The unknown PID leaves only one line counted as written, and the key's label goes to
    // `unwritten`.
    EXPECT_EQ(SavePageToKeyText(info, 1, text, &unwritten), 1);
    EXPECT_THAT(text, ::testing::HasSubstr("Button's counts=2\r\n3,Vol+="));
    EXPECT_THAT(unwritten, ElementsAre("Power"));
    SetCode(info, 1, 0, "PID0077", {1}); // without a label: the key's caption
    info.Keys[1][0].FormatIndex = 0;
    SavePageToKeyText(info, 1, text, &unwritten);
    EXPECT_THAT(unwritten, ElementsAre(KeyCaption(info, 0)));
}

TEST_F(KeyMapTextTest, EntryTextTakesTheProtocolByItsId) {
    MyDatabaseEntry entry;
    entry.Device = "VCR";
    entry.Brand = "Philips";
    entry.Model = "X 1";
    const auto key = [](std::int32_t number, std::int32_t index, const char* pid, std::string name) {
        MyDatabaseKey k;
        k.KeyNumber = number;
        k.Name = std::move(name);
        k.FormatIndex = index;
        k.Pid = pid;
        k.Params = {0xA, 0xB, 0xC, 0xD, 0, 0, 0, 0};
        return k;
    };
    entry.Keys = {key(12, 0, "PID0045", "Power"), key(3, -1, "PID0045", "no code"),
                  key(5, 0, "PID0001", "stale index"), key(6, 1, "PID0088", "unknown"),
                  key(7, 2, " PID0002 ", "no values")};
    std::string text;
    // Three lines are written. Key number 3 has no format index, and PID0088 is not in the table.
    // "stale index" is written by its PID, PID0001, not by index 0, and " PID0002 " matches after
    // trimming. Each key writes only as many of its eight values as its protocol has parameters.
    EXPECT_EQ(MyDatabaseEntryToKeyText(entry, text), 3);
    EXPECT_EQ(text, "FileFormat=QUZTOOL\r\nRemote control descripe=:  \r\nkeymap=universal\r\n"
                    "  Device=VCR\r\n  Brand=Philips\r\n  Model=X 1\r\n\r\nButton's counts=3\r\n"
                    "12,Power=0045 A B\r\n"
                    "5,stale index=0001 A\r\n"
                    "7,no values=0002\r\n");
}

TEST_F(KeyMapTextTest, CodedLinesAreTakenOrSkipped) {
    const struct {
        const char* value;
        std::vector<PageKey> expected;
    } cases[] = {
        {"0045 1 FF", {{0, "PID0045", {1, 255}, "Power"}}},
        {"0045 1 ff 7", {{0, "PID0045", {1, 255}, "Power"}}},
        {" 0045 A  ", {}},
        {"0045 1", {}},
        {"0045 1  FF", {}},
        {"0045 1 XY", {}},
        {"0045 1 10000000000000000", {}},
        {"0099 1 2", {}},
        {"0045", {}},
        {"", {}},
        {"0001 FFFFFFFFFFFFFFFF", {{0, "PID0001", {-1}, "Power"}}},
        {"0002 x", {{0, "PID0002", {}, "Power"}}},
        {"0002", {{0, "PID0002", {}, "Power"}}},
    };
    for (const auto& c : cases) {
        CodeSet info = ReversedKeys(3);
        const std::string text = Header("QUZTOOL", false) + "0,Power=" + c.value + "\r\n";
        const int result = KeyTextToPage(info, text, 0);
        // Each text has one key line, so the result is kKeyFileImported only when that line was
        // taken.
        EXPECT_EQ(result, c.expected.empty() ? kKeyFileNothingUsable : kKeyFileImported) << c.value;
        EXPECT_EQ(CodedKeys(info, 0), c.expected) << c.value;
    }
}

TEST_F(KeyMapTextTest, KeyIdsAreKeyNumbersOrColumns) {
    const struct {
        const char* what;
        bool universal;
        std::string lines;
        std::vector<PageKey> expected;
    } cases[] = {
        // Key number 12 sits in column 7 of a model of 20 keys numbered backwards.
        {"key number", true, "12,Power=0001 5\r\n", {{7, "PID0001", {5}, "Power"}}},
        {"column", false, "12,Power=0001 5\r\n", {{12, "PID0001", {5}, "Power"}}},
        {"blanks around the id", false, " 12 ,Power=0001 5\r\n", {{12, "PID0001", {5}, "Power"}}},
        {"extra label", false, "1,Vol|Up=0001 5\r\n", {{1, "PID0001", {5}, "Vol"}}},
        {"no label: the column's caption", false, "2=0001 5\r\n", {{2, "PID0001", {5}, "K2"}}},
        {"id not a number", false, "x,Power=0001 5\r\n0,Mute=0001 6\r\n", {{0, "PID0001", {6}, "Mute"}}},
        {"outside the page", false, "20,Power=0001 5\r\n0,Mute=0001 6\r\n", {{0, "PID0001", {6}, "Mute"}}},
        {"a later line wins", false, "3,A=0001 5\r\n3,B=0001 6\r\n", {{3, "PID0001", {6}, "B"}}},
    };
    // A line whose id is not a number or lies outside the 20 columns is skipped, and the following
    // lines are still read.
    for (const auto& c : cases) {
        CodeSet info = ReversedKeys(20);
        ASSERT_EQ(KeyTextToPage(info, Header("QUZTOOL", c.universal) + c.lines, 0), kKeyFileImported)
            << c.what;
        EXPECT_EQ(CodedKeys(info, 0), c.expected) << c.what;
    }
    CodeSet info = ReversedKeys(20);
    // Universal id 1 is 0-based key number 1, which is column 20 - 1 - 1 = 18; the part after "|"
    // becomes the extra label.
    KeyTextToPage(info, Header() + "1,Vol|Up=0001 5\r\n", 0);
    EXPECT_EQ(info.Keys[0][18].ExtraLabel, "Up");
}

TEST_F(KeyMapTextTest, ImportSetsThePageAndStopsWhenItIsFull) {
    CodeSet info = ReversedKeys(2);
    info.PageStatus[0] = 1;
    info.PageSourceIndex[0] = 4;
    info.PageCodeNumber[0] = 9;
    info.HistoryIndex = 2;
    info.RawWaves[0] = {{38000, {1, -2, 3}}, {}};
    // "keymap=other" makes ids columns. Device is cut to 8 characters and Brand to 16, and
    // "model=" is read despite its lower case.
    const std::string text = "FileFormat=QUZTOOL\r\nkeymap=other\r\n  Device=Television\r\n"
                             "  Brand=A brand of twenty chars\r\n  model=M\r\nButton's counts=3\r\n"
                             "0,A=0001 1\r\n0,B=0001 2\r\n1,C=0001 3\r\n";
    ASSERT_EQ(KeyTextToPage(info, text, 0), kKeyFileImported);
    EXPECT_THAT(CodedKeys(info, 0), ElementsAre(PageKey{0, "PID0001", {2}, "B"}))
        << "room for two keys: the third line is not taken";
    // The import marks the page as coming from a file and resets its source, code number, history
    // index and learned waves.
    EXPECT_EQ(info.PageDevice[0], "Televisi");
    EXPECT_EQ(info.PageBrand[0], "A brand of twent");
    EXPECT_EQ(info.PageModel[0], "M");
    EXPECT_EQ(info.PageCode[0], "File");
    EXPECT_EQ(info.PageStatus[0], 3);
    EXPECT_EQ(info.PageSourceIndex[0], -1);
    EXPECT_EQ(info.PageCodeNumber[0], -1);
    EXPECT_EQ(info.HistoryIndex, -1);
    EXPECT_TRUE(info.RawWaves[0].empty());
    EXPECT_EQ(info.Keys[0][0].ProtocolName, "Name of PID0001");

    // Only the lines after the count line are key lines.
    CodeSet before = ReversedKeys(2);
    SetCode(before, 0, 1, "PID0045", {1, 2});
    CodeSet unchanged = before;
    // Lines before the count line are not read, and the only line after it names an unknown
    // protocol. Nothing is usable, so the keys and the page code stay as they were.
    EXPECT_EQ(KeyTextToPage(unchanged, "0,A=0001 1\r\nButton's counts=0\r\n0,A=0099 1\r\n", 0),
              kKeyFileNothingUsable);
    EXPECT_EQ(CodedKeys(unchanged, 0), CodedKeys(before, 0));
    EXPECT_EQ(unchanged.PageCode[0], before.PageCode[0]);
    // Without a count line every line is one, header lines included.
    EXPECT_EQ(KeyTextToPage(unchanged, "FileFormat=QUZTOOL\n0,A=0001 1\n", 0), kKeyFileImported);
    // The set has two pages, so page 10 takes nothing.
    EXPECT_EQ(KeyTextToPage(unchanged, Header() + "0,A=0001 1\r\n", 10), kKeyFileNothingUsable);
}

TEST_F(KeyMapTextTest, LearnedLineIsIdentified) {
    // PID0002 is the three durations 4500, -4500, 560 us, nothing else.
    const struct {
        const char* value;
        bool ok;
        const char* pid;
    } cases[] = {
        {"38000 4500,-4500,560,", true, "PID0002"}, {"38000 4500,-4500,560", true, "PID0002"},
        {"38000 4500,-4500,", false, ""},           {"38000 450,-450,56,", false, ""},
        {"38000 4500, -4500,560,", false, ""},      {"38000 4500,,-4500,560,", false, ""},
        {"38000 4500,-4500,5x0,", false, ""},       {"38k 4500,-4500,560,", false, ""},
        {"38000 4500,-4500,300000000,", false, ""}, {"4500,-4500,560,", false, ""},
    };
    for (const auto& c : cases) {
        DecodedKey key;
        key.Label = "kept";
        EXPECT_EQ(RawKeyTextToKey(c.value, key), c.ok) << c.value;
        if (c.ok) {
            EXPECT_EQ(
                ProtocolTable[static_cast<std::size_t>(key.FormatIndex)].Tree->RootRecord()->ProtocolId(),
                c.pid);
        }
        EXPECT_EQ(key.Label, "kept");
    }

    // A learned code with parameters takes their values; on a page by key number.
    std::string line = "3,Learned=38000 ";
    // The line carries PID0001's encoded signal for the value 0x5C, with each duration divided by
    // ten.
    for (const std::int32_t d : decodingtest::EncodeLearned(*ProtocolTable[1].Tree, {0x5C}))
        line += std::to_string(d / 10) + ",";
    CodeSet info = ReversedKeys(4);
    ASSERT_EQ(KeyTextToPage(info, Header() + line + "\r\n", 0), kKeyFileImported);
    // Universal id 3 is column 0 of four reversed keys. The decoded value fills that key, and no
    // message is shown.
    EXPECT_THAT(CodedKeys(info, 0), ElementsAre(PageKey{0, "PID0001", {0x5C}, "Learned"}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(KeyMapTextTest, PageComesBackFromItsOwnText) {
    CodeSet info = ReversedKeys(6, true);
    SetCode(info, 0, 0, "PID0045", {1, 2}, "Power", "On");
    SetCode(info, 0, 4, "PID0001", {0x7F}, "Mute");
    SetCode(info, 0, 9, "PID0002", {}, "Shift 3");
    info.PageDevice[0] = "TV";
    std::string text;
    // Columns 0 and 4 and shift column 9 are written. Read back onto page 1, they give the same
    // columns, values, captions, extra label and device.
    ASSERT_EQ(SavePageToKeyText(info, 0, text), 3);
    ASSERT_EQ(KeyTextToPage(info, text, 1), kKeyFileImported);
    EXPECT_EQ(CodedKeys(info, 1), CodedKeys(info, 0));
    EXPECT_EQ(info.Keys[1][0].ExtraLabel, "On");
    EXPECT_EQ(info.PageDevice[1], "TV");
}

// Labels holding the characters a key line is split at: written with
// full-width look-alikes, every key comes back; double-byte characters and ";"
// stay as they are.
TEST_F(KeyMapTextTest, EveryLabelSurvivesTheRoundTrip) {
    CodeSet info = ReversedKeys(6);
    const std::vector<std::pair<std::string, std::string>> labels = {
        {"A=B", "A\xA3\xBD"
                "B"},
        {"C,D", "C\xA3\xAC"
                "D"},
        {"E;F", "E;F"},
        {"\xD6\xD0\xCE\xC4", "\xD6\xD0\xCE\xC4"},
        {"=,x", "\xA3\xBD\xA3\xAC"
                "x"},
    };
    // Columns 0 to 4 each get one label, with the column number as the key's value.
    for (std::size_t c = 0; c < labels.size(); ++c)
        SetCode(info, 0, static_cast<int>(c), "PID0001", {static_cast<std::int64_t>(c)}, labels[c].first);
    SetCode(info, 0, 5, "PID0001", {9}, "G,H", "I=J"); // and an extra label
    std::string text;
    ASSERT_EQ(SavePageToKeyText(info, 0, text), 6);
    std::vector<int> skipped;
    // The vector receives skipped line numbers; none are expected.
    ASSERT_EQ(KeyTextToPage(info, text, 1, &skipped), kKeyFileImported);
    EXPECT_TRUE(skipped.empty());
    const std::vector<PageKey> keys = CodedKeys(info, 1);
    ASSERT_EQ(keys.size(), 6u);
    for (std::size_t c = 0; c < labels.size(); ++c) {
        EXPECT_EQ(keys[c].Caption, labels[c].second) << c;
        EXPECT_EQ(keys[c].Values[0], static_cast<std::int64_t>(c));
    }
    EXPECT_EQ(info.Keys[1][5].Caption, "G\xA3\xAC"
                                       "H");
    EXPECT_EQ(info.Keys[1][5].ExtraLabel, "I\xA3\xBD"
                                          "J");

    // The same through a user database entry and a shared key list.
    MyDatabaseEntry entry;
    for (std::size_t c = 0; c < labels.size(); ++c)
        entry.Keys.push_back({static_cast<std::int32_t>(c), 0, labels[c].first, 1, "PID0001", "", {}});
    ASSERT_EQ(MyDatabaseEntryToKeyText(entry, text), 5);
    std::vector<ColumnCode> list;
    // The list reader returns 0 when it took keys, and the captions come back in the same replaced
    // forms.
    ASSERT_EQ(KeyTextToKeyList(info, text, list, &skipped), 0);
    ASSERT_EQ(list.size(), labels.size());
    for (std::size_t c = 0; c < labels.size(); ++c)
        EXPECT_EQ(list[c].Caption, labels[c].second) << c;
}

TEST_F(KeyMapTextTest, LinesLeftOutAreNamedByNumber) {
    const std::string text = Header() +                   // lines 1 to 8
                             "1,Power=0001 5\r\n"         // 9: taken
                             "2,Bad=0099 1\r\n"           // 10: protocol not in the table
                             "a line without a value\r\n" // 11
                             "\r\n"                       // 12: empty, nothing left out
                             "3,Short=0045 1\r\n"         // 13: too few values
                             "4,Learned=38000 1,2\r\n"    // 14: a learned signal that does not decode
                             "5,Mute=0001 6\r\n"          // 15: taken
                             "6,Full=0001 7\r\n";         // 16: the page of two keys is full
    CodeSet info = ReversedKeys(2);
    // Starts non-empty to show that the reader replaces the vector instead of adding to it.
    std::vector<int> skipped = {99};
    ASSERT_EQ(KeyTextToPage(info, text, 0, &skipped), kKeyFileImported);
    EXPECT_EQ(skipped, (std::vector<int>{10, 11, 13, 14, 16}));
    std::vector<ColumnCode> keys;
    ASSERT_EQ(KeyTextToKeyList(info, text, keys, &skipped), 0);
    EXPECT_EQ(skipped, (std::vector<int>{10, 11, 13, 14}));

    // Without a count line every line is a key line, but the header's lines
    // are no keys left out.
    ASSERT_EQ(
        KeyTextToPage(info, "FileFormat=QUZTOOL\r\n  Device=TV\r\n1,Power=0001 5\r\nx\r\n", 0, &skipped),
        kKeyFileImported);
    EXPECT_EQ(skipped, (std::vector<int>{4}));
}

TEST_F(KeyMapTextTest, AFileLargerThanAnyKeyFileIsNotRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    const std::string text = Header() + "1,Power=0001 5\r\n";
    ASSERT_TRUE(platform::WriteFileBytes(path, platform::Bytes(text.begin(), text.end())));
    CodeSet info = ReversedKeys(2);
    QFile file(path);
    // Padding the file with zero bytes to exactly kMaxKeyFileSize still lets it be read.
    ASSERT_TRUE(file.resize(kMaxKeyFileSize));
    EXPECT_EQ(LoadKeyTextToPage(info, path, 0), kKeyFileImported);
    // At 200 MB the file is past the limit, so both readers return nothing usable and leave the
    // page uncoded.
    ASSERT_TRUE(file.resize(qint64(200) << 20)); // sparse: nothing to read in it
    CodeSet untouched = ReversedKeys(2);
    EXPECT_EQ(LoadKeyTextToPage(untouched, path, 0), kKeyFileNothingUsable);
    EXPECT_EQ(LoadProntoFileToPage(untouched, path, 0), kKeyFileNothingUsable);
    EXPECT_TRUE(CodedKeys(untouched, 0).empty());
}

TEST_F(KeyMapTextTest, SharedTextGivesAKeyList) {
    const CodeSet info = ReversedKeys(4);
    const std::string text = Header() + "12,Power|On=0045 1 2\r\n"
                                        "3,Learned=38000 9000,-4500,560,\r\n"
                                        "x,Mute=0001 5\r\n"
                                        "4,Bad=0099 1\r\n"
                                        "7,A label longer than thirty-two characters=0002\r\n";
    std::vector<ColumnCode> keys;
    // The list takes only coded lines: the learned line and the unknown PID0099 are left out, and
    // Power, Mute and the long label remain. A caption keeps its "|" and is cut to 32 characters.
    ASSERT_EQ(KeyTextToKeyList(info, text, keys), 0);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].KeyNumber, 12);
    EXPECT_EQ(keys[0].KeyCode, 10) << "the key code of the key's position";
    EXPECT_EQ(keys[0].Caption, "Power|On");
    EXPECT_EQ(keys[0].Pid, "PID0045");
    EXPECT_EQ(keys[0].ProtocolName, "Name of PID0045");
    EXPECT_EQ(keys[0].FormatIndex, 0);
    EXPECT_EQ(keys[0].Params, (KeyValues{1, 2}));
    EXPECT_EQ(keys[1].KeyNumber, 255) << "an id that is not a number";
    EXPECT_EQ(keys[1].KeyCode, 11);
    EXPECT_EQ(keys[1].Params, (KeyValues{5}));
    EXPECT_EQ(keys[2].Caption, "A label longer than thirty-two c");
    EXPECT_EQ(keys[2].KeyCode, 12);

    // A text whose only line is learned gives 1 and an empty list.
    EXPECT_EQ(KeyTextToKeyList(info, Header() + "3,Learned=38000 9000,-4500,560,\r\n", keys), 1);
    EXPECT_TRUE(keys.empty());

    // An entry counts its keys in one byte: a longer list stops at 255 keys.
    std::string many = Header();
    for (int i = 0; i < 300; ++i)
        many += std::to_string(i) + ",K=0001 " + std::to_string(i % 16) + "\r\n";
    ASSERT_EQ(KeyTextToKeyList(info, many, keys), 0);
    ASSERT_EQ(keys.size(), kKeyListMaxKeys);
    // i runs from 0, so the last key taken is number 254.
    EXPECT_EQ(keys.back().KeyNumber, 254);
    EXPECT_EQ(keys.back().KeyCode, 255) << "beyond the model's keys";
}

// A Pronto key file on a page: the library's short forms and a raw code.
class ProntoFileTest : public ::testing::Test {
protected:
    // Every test needs the library file loaded; without it the test stops.
    void SetUp() override { ASSERT_TRUE(table.Loaded()); }
    ScopedProtocolTable table{testsupport::BuiltAppDir() + "data/sys02.lib"};
    testsupport::FakeMessageService messages;
};

TEST_F(ProntoFileTest, LinesGoToTheirKeysOrToTheFreeColumns) {
    const std::string rc5 = "5000 0073 0000 0001 0005 000C";
    const std::string nec = "900A 006D 0000 0001 04FB 08F7";
    const std::string rc6 = "6000 0073 0000 0002 0007 000C";
    const struct {
        const char* what;
        bool universal;
        std::string lines;
        std::vector<std::tuple<int, const char*, const char*>> expected; // column, protocol, caption
    } cases[] = {
        {"by key number", true, "0,Power=" + rc5 + "\r\n", {{2, "PID0045", "Power"}}},
        {"by column", false, "0,Power=" + rc5 + "\r\n", {{0, "PID0045", "Power"}}},
        {"ids outside the page fill the free columns from the left",
         true,
         "40,A=" + rc5 + "\r\n41,B=" + nec + "\r\n42,C=" + rc6 + "\r\n43,D=" + rc5 + "\r\n",
         {{0, "PID0045", "A"}, {1, "PID0295", "B"}, {2, "PID0176", "C"}}},
        {"an id that is not a number, and no label",
         false,
         "2,X=" + nec + "\r\nx=" + rc5 + "\r\n",
         {{0, "PID0045", ""}, {2, "PID0295", "X"}}},
        {"a later line for the same column wins",
         false,
         "1,A=" + rc5 + "\r\n1,B=" + nec + "\r\n",
         {{1, "PID0295", "B"}}},
        {"lines without a usable code are skipped",
         false,
         "0,A=" + rc5 + " 0000\r\n1,B=0000 006D 0001 0000 0010 0020\r\n2,C=" + rc6 + "\r\n",
         {{2, "PID0176", "C"}}},
    };
    for (const auto& c : cases) {
        CodeSet info = ReversedKeys(3);
        SetCode(info, 0, 2, "PID0297", {1, 2, 3}, "old");
        ASSERT_EQ(ProntoTextToPage(info, Header("Pronto", c.universal) + c.lines, 0), kKeyFileImported)
            << c.what;
        std::vector<std::tuple<int, std::string, std::string>> got;
        for (const PageKey& key : CodedKeys(info, 0))
            got.emplace_back(key.Column, key.Pid, key.Caption);
        std::vector<std::tuple<int, std::string, std::string>> want;
        for (const auto& [column, pid, caption] : c.expected)
            want.emplace_back(column, pid, caption);
        EXPECT_EQ(got, want) << c.what;
        EXPECT_EQ(info.PageCode[0], "File") << c.what;
        EXPECT_EQ(info.PageStatus[0], 3) << c.what;
    }

    CodeSet info = ReversedKeys(3);
    ProntoTextToPage(info, Header("Pronto") + "2,Power=" + rc5 + "\r\n", 0);
    // Universal id 2 is column 0. The RC5 short form gives the values 2, 5 and 12 and takes its
    // name from the library.
    EXPECT_EQ(info.Keys[0][0].Params, (KeyValues{2, 5, 12}));
    EXPECT_EQ(info.Keys[0][0].ProtocolName, "RC5 38kHz");

    CodeSet before = ReversedKeys(3);
    SetCode(before, 0, 1, "PID0045", {1, 2, 3});
    CodeSet unchanged = before;
    // A code cut after two words and a word that is not a code give nothing usable, and the keys
    // stay as they were.
    EXPECT_EQ(ProntoTextToPage(unchanged, Header("Pronto") + "0,A=5000 0073\r\n1,B=garbage\r\n", 0),
              kKeyFileNothingUsable);
    EXPECT_EQ(CodedKeys(unchanged, 0), CodedKeys(before, 0));
}

TEST_F(ProntoFileTest, RawCodeOnAPage) {
    // NECx held down: the frame and two short repeat frames, which only NECx decodes.
    FormatTree& necx = *ProtocolTable[static_cast<std::size_t>(FindFormatByPid("PID0297"))].Tree;
    // The Pronto code is built from the encoded durations at 38000 Hz and must decode to PID0297
    // with all three values.
    const std::string raw =
        testsupport::ProntoOf(decodingtest::EncodeLearned(necx, {0x12, 0x34, 0x56}, 2), 38000);
    CodeSet info = ReversedKeys(3);
    ASSERT_EQ(ProntoTextToPage(info, Header("Pronto") + "0,Power=" + raw + "\r\n", 0), kKeyFileImported);
    ASSERT_EQ(CodedKeys(info, 0).size(), 1u);
    EXPECT_EQ(CodedKeys(info, 0)[0].Pid, "PID0297");
    EXPECT_EQ(CodedKeys(info, 0)[0].Values, (KeyValues{0x12, 0x34, 0x56}));
}

TEST_F(ProntoFileTest, FileKindChoosesTheReader) {
    QTemporaryDir dir;
    const auto file = [&](const char* name, const std::string& text) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(platform::WriteFileBytes(
            path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
        return path;
    };
    const std::string keyLine = "1,Power=0045 2 5 C\r\n";
    const std::string prontoLine = "1,Power=5000 0073 0000 0001 0005 000C\r\n";
    const QString keyMap = file("keymap.txt", Header(" quztool ", false) + keyLine);
    const QString pronto = file("pronto.txt", Header("PRONTO", false) + prontoLine);
    const QString untaggedKeys = file("keys.txt", "Button's counts=1\r\n" + keyLine);
    const QString untaggedPronto = file("raw.txt", "Button's counts=1\r\n" + prontoLine);
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));

    // The FileFormat value comes back trimmed, with its letter case kept; a file without that
    // line, or a missing file, gives "".
    EXPECT_EQ(GetKeyFileFormat(keyMap), "quztool");
    EXPECT_EQ(GetKeyFileFormat(pronto), "PRONTO");
    EXPECT_EQ(GetKeyFileFormat(untaggedKeys), "");
    EXPECT_EQ(GetKeyFileFormat(missing), "");

    const struct {
        QString file;
        KeyFileFilter filter;
        int result;
    } cases[] = {
        {keyMap, KeyFileFilter::Pronto, kKeyFileImported},
        {pronto, KeyFileFilter::KeyMap, kKeyFileImported},
        {pronto, KeyFileFilter::Uei, kKeyFileImported},
        {untaggedKeys, KeyFileFilter::KeyMap, kKeyFileImported},
        {untaggedKeys, KeyFileFilter::Pronto, kKeyFileNothingUsable},
        {untaggedPronto, KeyFileFilter::Pronto, kKeyFileImported},
        {untaggedPronto, KeyFileFilter::KeyMap, kKeyFileNothingUsable},
        {untaggedKeys, KeyFileFilter::Uei, kKeyFileNoReader},
        {missing, KeyFileFilter::KeyMap, kKeyFileNothingUsable},
        {missing, KeyFileFilter::Uei, kKeyFileNoReader},
    };
    for (const auto& c : cases) {
        CodeSet info = ReversedKeys(3);
        EXPECT_EQ(ImportKeyFile(info, c.file, static_cast<int>(c.filter), 0), c.result)
            << c.file.toStdString() << " " << static_cast<int>(c.filter);
        if (c.result == kKeyFileImported) {
            // The header is not universal, so id 1 is column 1 for both readers, and both give
            // PID0045 with 2, 5 and 12.
            EXPECT_EQ(CodedKeys(info, 0), (std::vector<PageKey>{{1, "PID0045", {2, 5, 12}, "Power"}}))
                << c.file.toStdString();
        }
    }
}

} // namespace
