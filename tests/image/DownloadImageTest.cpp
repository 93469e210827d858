/*
 * Builds download images from small CodeSets with MakeDownloadImage and checks their byte layout
 * through the Image helper. Image splits ImageData into an 8-byte header and a data block, finds
 * the 16-byte trailer at its end, then reaches the 47-byte slot block and the per-slot key tables
 * through the offsets the trailer holds. The fixture installs a two-format protocol table, PID0902
 * at index 0 and PID0777 at index 1, for each test, so the format numbers passed to Code index
 * into it. Each test builds first and parses afterwards, because Image reads ImageData and
 * ImageLength as Build left them.
 */
#include "image/DownloadImage.h"

#include "ImageFixtures.h"
#include "data/DeviceChecksums.h"
#include "data/RemoteModels.h"
#include "support/CodeSets.h"
#include "support/DefaultCodeSets.h"
#include "support/ScopedProtocolTable.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

using imagetest::Bytes;
using imagetest::Code;
using imagetest::Hex;
using imagetest::Pages;
using imagetest::PulseDistance;
using testsupport::FormatBuilder;
using testsupport::ScopedProtocolTable;

// The parts of a built image.
struct Image {
    Bytes Data; // the data block
    // Offset of the 47-byte slot block within Data, read from the trailer word at Trailer + 2.
    std::size_t B = 0;
    // Offset of the last 16 bytes of Data; the header word at byte 2 and the trailer word at
    // Trailer + 4 must both equal it.
    std::size_t Trailer = 0;

    // Records each layout expectation as it parses, so a malformed image fails the test while
    // parsing still goes on.
    explicit Image(const CodeSet& info) {
        const Bytes& image = info.ImageData;
        EXPECT_EQ(Hex(image, 0, 2), "AA AA");
        EXPECT_EQ(Hex(image, 4, 8), "FF FF FF FF");
        Data.assign(image.begin() + 8, image.end());
        // ImageLength counts only the data block, not the 8 header bytes.
        EXPECT_EQ(static_cast<std::size_t>(info.ImageLength), Data.size());
        // For example, a 100-byte data block puts the trailer at offset 84.
        Trailer = Data.size() - 16;
        EXPECT_EQ(Word(image, 2), Trailer);
        EXPECT_EQ(Word(Data, Trailer + 4), Trailer);
        B = Word(Data, Trailer + 2);
    }
    // Little-endian 16-bit read; at() throws std::out_of_range on reads past the end.
    static std::size_t Word(const Bytes& bytes, std::size_t at) {
        return bytes.at(at) | (bytes.at(at + 1) << 8);
    }
    std::size_t Word(std::size_t at) const { return Word(Data, at); }
    std::uint8_t Block(std::size_t at) const { return Data.at(B + at); }
    std::span<const std::uint8_t, 47> SlotBlock() const {
        return std::span<const std::uint8_t, 47>(&Data[B], 47);
    }
    std::span<const std::uint8_t, 16> Head() const {
        return std::span<const std::uint8_t, 16>(&Data[Trailer], 16);
    }
    // Byte 26 of the slot block is the text length, and the text starts right after the 47 bytes,
    // so this is one past the last text byte.
    std::size_t TextEnd() const { return B + 47 + Block(26); }
    // The key record offset of key code c of slot s, 0 for none.
    std::size_t Record(int slot, int code) const {
        // Data[0] is the slot count, followed by one word per slot pointing at that slot's key
        // table; each table has one byte before its words, so code 3 is read at table + 5.
        const std::size_t table = Word(1 + 2 * static_cast<std::size_t>(slot));
        return Word(table + 1 + 2 * static_cast<std::size_t>(code - 1));
    }
};

// A fresh CodeDataWork per call keeps each build independent of earlier ones.
ImageResult Build(CodeSet& info) {
    CodeDataWork work;
    return MakeDownloadImage(info, work);
}

class DownloadImageTest : public ::testing::Test {
protected:
    // The second format differs from PulseDistance only in its 600 unit.
    ScopedProtocolTable table_{std::vector<FormatTree>{
        PulseDistance("PID0902").Build(), FormatBuilder(PulseDistance("PID0777")).Unit(600).Build()}};
};

TEST_F(DownloadImageTest, KeyTableHasZeroForACodeWithoutKey) {
    CodeSet info = Pages(1, 2);
    // Codes 1 and 3 leave code 2 without a key, so its table word must be 0, while K, the byte
    // before the words, is the highest code, 3.
    info.KeyList[0].KeyCode = 1;
    info.KeyList[1].KeyCode = 3;
    Code(info, 0, 0, 0, 0x11);
    Code(info, 0, 1, 0, 0x33);
    ASSERT_EQ(Build(info), ImageResult::Built);
    const Image image(info);
    EXPECT_EQ(image.Data[0], 1);             // S
    EXPECT_EQ(image.Data[3], 1);             // F
    EXPECT_EQ(image.Word(4), 6U);            // the table follows the offsets
    EXPECT_EQ(image.Data[image.Word(1)], 3); // K
    EXPECT_EQ(image.Record(0, 2), 0U);       // no key has code 2
    ASSERT_NE(image.Record(0, 1), 0U);
    // Format index 0 appears as 01, and the first parameter is the third byte.
    EXPECT_EQ(Hex(image.Data, image.Record(0, 1), image.Record(0, 1) + 3), "01 04 11");
    EXPECT_EQ(Hex(image.Data, image.Record(0, 3), image.Record(0, 3) + 3), "01 04 33");
    // Records of consecutive key codes follow each other at 6-byte intervals.
    EXPECT_EQ(image.Record(0, 3), image.Record(0, 1) + 6); // records follow each other
    // 2 here matches the two coded keys of slot 0.
    EXPECT_EQ(image.Block(27), 2);
    EXPECT_EQ(image.Block(43), 1);
    // Both the slot block and the trailer must pass their checks.
    EXPECT_TRUE(Check47(image.SlotBlock()));
    EXPECT_TRUE(Check16(image.Head()));
}

TEST_F(DownloadImageTest, FormatCountAndProtocolNumbersOnlyWithUserPagesOrMacros) {
    struct Case {
        const char* Name;
        std::uint8_t Status1;
        bool HasMac;
        const char* CodeNumbers; // slot block bytes 0 to 3
        const char* Modes;       // bytes 16 and 17
        int FormatCount;         // byte 44
    };
    const Case cases[] = {
        {"library pages", 0, false, "2A 00 2B 00", "00 00", 0},
        {"user database page", 1, false, "2A 00 FF FF", "00 01", 2},
        {"changed page", 3, false, "2A 00 FF FF", "00 02", 2},
        {"macro keys", 0, true, "FF FF FF FF", "02 02", 2},
    };
    for (const Case& c : cases) {
        CodeSet info = Pages(2, 3);
        // These appear as the little-endian words 2A 00 and 2B 00 in the expected code numbers.
        info.PageCodeNumber = {42, 43};
        // Page 1's status, together with HasMac, decides whether its code number becomes FF FF and
        // whether the formats are listed.
        info.PageStatus[1] = c.Status1;
        info.HasMac = c.HasMac;
        info.PageBrand[0] = "B0";
        // Page 0 uses format 1, PID0777, and page 1 uses format 0, so the order of first use
        // differs from the table order.
        Code(info, 0, 0, 1, 1);
        Code(info, 1, 2, 0, 2);
        ASSERT_EQ(Build(info), ImageResult::Built) << c.Name;
        const Image image(info);
        EXPECT_EQ(Hex(image.Data, image.B, image.B + 4), c.CodeNumbers) << c.Name;
        EXPECT_EQ(Hex(image.Data, image.B + 16, image.B + 18), c.Modes) << c.Name;
        EXPECT_EQ(image.Block(44), c.FormatCount) << c.Name;
        // The word at slot block byte 24 points at the text, which starts right after the 47
        // bytes.
        EXPECT_EQ(image.Word(image.B + 24), image.B + 47) << c.Name;
        // Each page gives its brand, then its model, each ended by CR: "B0" for page 0 and three
        // empty fields after it.
        EXPECT_EQ(std::string(image.Data.begin() + image.B + 47, image.Data.begin() + image.TextEnd()),
                  "B0\r\r\r\r")
            << c.Name;
        // Library pages list no formats, so the text reaches the trailer.
        if (c.FormatCount == 0) {
            EXPECT_EQ(image.TextEnd(), image.Trailer) << c.Name;
        } else {
            // Formats in order of first use: PID0777 on page 0, then PID0902.
            EXPECT_EQ(Hex(image.Data, image.TextEnd(), image.Trailer), "09 03 86 03") << c.Name;
            // Byte 46 must be the low byte of the sum of every data byte before the slot block;
            // this is checked only when formats are listed.
            unsigned sum = 0;
            for (std::size_t i = 0; i < image.B; ++i)
                sum += image.Data[i];
            EXPECT_EQ(image.Block(46), sum & 0xFF) << c.Name;
        }
        EXPECT_TRUE(Check47(image.SlotBlock())) << c.Name;
    }
}

TEST_F(DownloadImageTest, TestPageHasNoTextAndMarksTheTrailer) {
    // "TEST" in either case marks a test page; "TES" is an ordinary code.
    for (const char* code : {"TEST", "test", "TES"}) {
        CodeSet info = Pages(1, 1);
        info.PageCode[0] = code;
        info.PageBrand[0] = "Brand";
        info.ModelId = 0x0123;
        Code(info, 0, 0, 0, 1);
        ASSERT_EQ(Build(info), ImageResult::Built);
        const Image image(info);
        const bool test = std::string(code) != "TES";
        // An ordinary page's text is "Brand" CR plus an empty model's CR, 7 bytes; a test page
        // writes none.
        EXPECT_EQ(image.Block(26), test ? 0 : 7) << code;
        // The trailer starts with ModelId, low byte first.
        EXPECT_EQ(Hex(image.Data, image.Trailer, image.Trailer + 2), "23 01");
        // Trailer byte 10 is 1 only for a test page.
        EXPECT_EQ(Hex(image.Data, image.Trailer + 6, image.Trailer + 11),
                  test ? "DC FE 00 00 01" : "DC FE 00 00 00");
        EXPECT_TRUE(Check16(image.Head()));
    }
}

TEST_F(DownloadImageTest, FormatOfTwoPagesHasOneTableAndItsKeysInSlotOrder) {
    CodeSet info = Pages(2, 3);
    // Codes are given out of slot order; the records must still come out page 0 first, each in key
    // order.
    Code(info, 1, 0, 0, 0xA0);
    Code(info, 0, 2, 0, 0x02);
    Code(info, 0, 0, 0, 0x00);
    Code(info, 1, 2, 0, 0xA2);
    ASSERT_EQ(Build(info), ImageResult::Built);
    const Image image(info);
    // Two slot offsets occupy bytes 1 to 4, so F moves to byte 5.
    EXPECT_EQ(image.Data[5], 1); // F, behind S and two slot offsets
    std::string values;
    // Pages gives the keys codes 10 to 12; codes without a record are skipped.
    for (int slot = 0; slot < 2; ++slot)
        for (int code = 10; code <= 12; ++code)
            if (const std::size_t at = image.Record(slot, code); at != 0)
                values += Hex(image.Data, at, at + 3) + " ";
    EXPECT_EQ(values, "01 04 00 01 04 02 01 04 A0 01 04 A2 ");
    EXPECT_EQ(image.Block(27), 2);
    EXPECT_EQ(image.Block(28), 2);
}

TEST_F(DownloadImageTest, CodeSetsBeyondTheImageAreRefusedAndLeaveTheImage) {
    const Bytes before{1, 2, 3};
    struct Case {
        const char* Name;
        CodeSet Info;
        ImageResult Expected;
    };
    // Nine coded pages exceed the limit; noCode has keys but none coded; badFormat names index 5
    // of a two-format table.
    CodeSet ninePages = Pages(9, 1);
    for (int p = 0; p < 9; ++p)
        Code(ninePages, p, 0, 0, 1);
    CodeSet noCode = Pages(2, 2);
    CodeSet badFormat = Pages(1, 1);
    Code(badFormat, 0, 0, 5, 1);
    // The only key is marked with PageAssign 0xFE while HasMac is set, so its code does not count
    // and the set has no codes, even when only its shift entry is coded.
    CodeSet macroUnset = Pages(1, 1);
    macroUnset.HasMac = true;
    macroUnset.KeyList[0].PageAssign = 0xFE;
    Code(macroUnset, 0, 0, 0, 1);
    CodeSet macroUnsetShift = Pages(1, 1, true);
    macroUnsetShift.HasMac = true;
    macroUnsetShift.KeyList[0].PageAssign = 0xFE;
    Code(macroUnsetShift, 0, 1, 0, 1);
    Case cases[] = {
        {"nine pages", ninePages, ImageResult::BeyondLimits},
        {"no code", noCode, ImageResult::NoCodes},
        {"format outside the table", badFormat, ImageResult::FormatFailed},
        {"macro key not set", macroUnset, ImageResult::NoCodes},
        {"shift entry of a macro key not set", macroUnsetShift, ImageResult::NoCodes},
    };
    for (Case& c : cases) {
        // Prior contents that each refused build must leave exactly as they are.
        c.Info.ImageData = before;
        c.Info.ImageLength = 3;
        EXPECT_EQ(Build(c.Info), c.Expected) << c.Name;
        EXPECT_EQ(c.Info.ImageData, before) << c.Name;
        EXPECT_EQ(c.Info.ImageLength, 3) << c.Name;
    }
}

TEST(DownloadImageLimitsTest, CodeLongerThan64BytesIsRefused) {
    for (const int fields : {8, 9}) {
        // A table of its own replaces the fixture's: 8 fields of 8 code bytes give 64 bytes, the
        // most accepted, and 9 give 72.
        ScopedProtocolTable table({imagetest::WideFields(fields)});
        CodeSet info = Pages(1, 1);
        Code(info, 0, 0, 0, 1);
        EXPECT_EQ(Build(info), fields == 8 ? ImageResult::Built : ImageResult::BeyondLimits) << fields;
    }
}

TEST_F(DownloadImageTest, LongTextIsCutToItsLengthByteAtACharacterBoundary) {
    CodeSet info = Pages(8, 1);
    // Each character takes two bytes, so the 16 bytes hold 8 characters.
    const std::string wide =
        "\xB5\xE7\xCA\xD3\xBB\xFA\xB5\xE7\xCA\xD3\xBB\xFA\xB5\xE7\xCA\xD3"; // 8 characters
    for (int p = 0; p < 8; ++p) {
        // The leading "A" on the last brand makes a cut at byte 255 land inside a character, so
        // the text stops at 254.
        info.PageBrand[static_cast<std::size_t>(p)] = p == 7 ? "A" + wide.substr(0, 14) : wide;
        info.PageModel[static_cast<std::size_t>(p)] = wide;
    }
    Code(info, 0, 0, 0, 1);
    ASSERT_EQ(Build(info), ImageResult::Built);
    const Image image(info);
    // 7 pages of 34 bytes, "A", 7 characters, CR: 254; the next character would end at 256.
    EXPECT_EQ(image.Block(26), 254);
    // No formats are listed, so the cut text runs up to the trailer.
    EXPECT_EQ(image.TextEnd(), image.Trailer);
}

// Two pages with a shift layer; keys with codes 20 to 23 are macro keys whose
// step delays stand in the shift slots' records in place of the format number.
CodeSet TwoPagesWithShiftAndMacros() {
    // With a shift layer each page has 8 entries: 0 to 3 for the keys and 4 to 7 for their shift
    // entries.
    CodeSet info = testsupport::CodeSetWithKeys(4, true);
    info.ModelId = 0x0A0D;
    info.PageCount = 2;
    info.HasMac = true;
    for (int i = 0; i < 4; ++i)
        info.KeyList[static_cast<std::size_t>(i)].KeyCode = static_cast<std::uint8_t>(20 + i);
    // Key 0 is renumbered to code 1 after the loop.
    info.KeyList[0].KeyCode = 1;
    info.KeyList[1].PageAssign = 0xFE;
    info.KeyList[2].PageAssign = 0xFE;
    for (int p = 0; p < 2; ++p)
        ResetPageKeys(info, p, true);
    info.PageBrand = {"TV", "DVD"};
    info.PageModel = {"M1", ""};
    info.PageCode = {"10012", "20003"};
    info.PageCodeNumber = {12, 203};
    // Page 0: key code 1 and macro 21 (set); macro 22 is not set and gets no code.
    Code(info, 0, 0, 0, 0x01);
    Code(info, 0, 1, 0, 0x21);
    // Only entry 1 is marked set; entry 2 is coded but keeps MacroSet unset.
    info.Keys[0][1].MacroSet = true;
    Code(info, 0, 2, 0, 0x22);
    Code(info, 0, 3, 1, 0x23);
    // Shift layer of page 0: codes 21 and 23 with step delays of 250 and 120 ms.
    Code(info, 0, 5, 0, 0x31);
    info.Keys[0][5].Delay = 250;
    Code(info, 0, 7, 1, 0x33);
    info.Keys[0][7].Delay = 120;
    // Page 1: key code 1, and code 1 of its shift layer.
    Code(info, 1, 0, 1, 0x41);
    Code(info, 1, 4, 0, 0x45);
    info.Keys[1][4].Delay = 500;
    return info;
}

TEST_F(DownloadImageTest, TwoPagesWithShiftAndMacrosGiveTheGoldenImage) {
    CodeSet info = TwoPagesWithShiftAndMacros();
    ASSERT_EQ(Build(info), ImageResult::Built);
    const Image image(info);
    EXPECT_TRUE(Check47(image.SlotBlock()));
    EXPECT_TRUE(Check16(image.Head()));
    const Bytes golden = imagetest::ReadHexFile(
        testsupport::SourceQPath(QStringLiteral("tests/image/data/two-pages-shift-macros.hex")));
    ASSERT_FALSE(golden.empty());
    // Comparing hex strings shows the differing bytes in the failure message.
    EXPECT_EQ(Hex(info.ImageData), Hex(golden));
}

} // namespace

namespace {

TEST(DefaultModelImageTest, EveryUsbModelWithAFactoryCodeOnEachPageFitsTheRemote) {
    testsupport::ScopedFixtureLibrary library;
    ASSERT_TRUE(library.Loaded());
    int usbModels = 0;
    // Each USB model with its factory codes must build, stay within the index limit for its macro
    // setting, and count two slots per page when it has a shift layer.
    for (const RemoteModel& model : library.Models()) {
        if (!model.IsUsb)
            continue;
        ++usbModels;
        CodeSet info = testsupport::DefaultModelWithCodes(library.Models(), model);
        ASSERT_GT(ProgrammedKeyCount(info), 0) << model.Name;
        ASSERT_EQ(Build(info), ImageResult::Built) << model.Name;
        const int lastIndex = static_cast<int>(info.ImageData.size()) - 1;
        EXPECT_LE(lastIndex, info.HasMac ? kImageLastIndexWithMacros : kImageLastIndex) << model.Name;
        const Image image(info);
        EXPECT_TRUE(Check47(image.SlotBlock())) << model.Name;
        EXPECT_TRUE(Check16(image.Head())) << model.Name;
        EXPECT_EQ(image.Data[0], info.HasShift ? 2 * info.PageCount : info.PageCount) << model.Name;
    }
    // The fixture library holds exactly three USB models.
    EXPECT_EQ(usbModels, 3);
}

} // namespace
