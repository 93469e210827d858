/*
 * Checks the byte layout that MakeClassicImage writes: a 32-byte head, the blocks, a 14-byte
 * bitmap and the records per page, the text, the protocol numbers and two closing check words.
 * Each built image passes through the Image helper, whose constructor checks the length, the head
 * check, the head mark, the code sum and the closing words before any test reads its parts. The
 * fixture provides two formats with 40-byte blocks; further tests cover key-code placement,
 * refusals that leave the old image and a golden image of a four-page model.
 */
#include "image/ClassicImage.h"

#include "ImageFixtures.h"
#include "data/DeviceChecksums.h"
#include "data/LanguageTexts.h"
#include "data/ModelLoading.h"
#include "data/ProtocolLibrary.h"
#include "support/DefaultCodeSets.h"
#include "support/FakeMessageService.h"
#include "support/ScopedProtocolTable.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <numeric>
#include <span>
#include <string>
#include <vector>

namespace {

using imagetest::Bytes;
using imagetest::Code;
using imagetest::Hex;
using testsupport::FormatBuilder;
using testsupport::ScopedProtocolTable;

// A format whose block is 40 bytes: a leader pair, the parameter per key, an
// end mark filling the frame and two fixed fields in the constant area.
FormatTree FortyByteBlock(std::string_view pid) {
    // Only the two fixed fields are added to the short pulse-distance format; these settings give
    // the 40-byte block the first test checks.
    return imagetest::ShortPulseDistance(pid).Field(3, 8).Value(0x11).Field(4, 8).Value(0x22).Build();
}

// Pages of model 0x0A0A of `keyCount` keys (key codes 10 + i) without codes.
CodeSet Pages(int pageCount, int keyCount, bool hasShift = false) {
    // Model 0x0A0A shows in the head as the bytes 0A 0A.
    CodeSet info = imagetest::Pages(pageCount, keyCount, hasShift);
    info.ModelId = 0x0A0A;
    return info;
}

// Little-endian word; at() makes a read past the image end throw instead of reading unchecked
// memory.
std::size_t Word(const Bytes& image, std::size_t at) {
    return image.at(at) | (image.at(at + 1) << 8);
}

// The parts of a built image.
struct Image {
    Bytes Data;
    // Built images must meet these checks whatever the test, so they sit in the constructor.
    explicit Image(const CodeSet& info) : Data(info.ImageData) {
        EXPECT_EQ(static_cast<std::size_t>(info.ImageLength), Data.size());
        EXPECT_TRUE(Check32(std::span<const std::uint8_t, 32>(Data.data(), 32)));
        EXPECT_EQ(Hex(Data, kHeadMarkAt, kHeadMarkAt + 2), "AA FF");
        // The word at kHeadTextAt and the one at kHeadCodeEndAt must hold the same address.
        EXPECT_EQ(Word(Data, kHeadTextAt), Word(Data, kHeadCodeEndAt));
        // The two closing words: the 16-bit sum of every byte before them and its complement.
        const std::size_t end = Data.size() - 4;
        // Sum in unsigned, then cut to 16 bits; a word plus its complement is always 0xFFFF.
        const unsigned sum =
            std::accumulate(Data.begin(), Data.begin() + static_cast<std::ptrdiff_t>(end), 0U);
        EXPECT_EQ(Word(Data, end), sum & 0xFFFF);
        EXPECT_EQ(Word(Data, end) + Word(Data, end + 2), 0xFFFFU);
        const std::size_t t = Word(Data, kHeadTextAt);
        // The code sum byte is the low byte of the sum of bytes 32 up to the text address.
        EXPECT_EQ(Data[kHeadCodeSumAt], std::accumulate(Data.begin() + 32, Data.begin() + t, 0U) & 0xFF);
    }
    std::size_t T() const { return Word(Data, kHeadTextAt); }
    // A slot's record address as an image offset, and its record size.
    std::size_t Records(int slot) const { return Word(Data, 33 + 3 * static_cast<std::size_t>(slot)) - 16; }
    int RecordSize(int slot) const { return Data.at(35 + 3 * static_cast<std::size_t>(slot)); }
    // The bitmap is the 14 bytes right before a slot's records.
    std::string Bitmap(int slot) const { return Hex(Data, Records(slot) - 14, Records(slot)); }
    std::string RecordBytes(int slot, int count) const {
        return Hex(Data, Records(slot), Records(slot) + static_cast<std::size_t>(count * RecordSize(slot)));
    }
};

// Takes the code set by value and returns the copy, which now holds ImageData.
CodeSet Built(CodeSet info) {
    EXPECT_EQ(MakeClassicImage(info).Status, ClassicImageStatus::Built);
    return info;
}

class ClassicImageTest : public ::testing::Test {
protected:
    ScopedProtocolTable table_{std::vector<FormatTree>{FortyByteBlock("PID0905"), FortyByteBlock("PID0906")}};
};

// Traced layout: the block starts at 47 (address 63) and runs 40 bytes to 87, the bitmap fills 87
// to 100, two 2-byte records go from 101 to 105, then the 2-byte text and the 4 closing bytes make
// 111 bytes.
TEST_F(ClassicImageTest, OneFortyByteBlockAndTwoKeysOfOneByte) {
    CodeSet info = Pages(1, 3);
    Code(info, 0, 0, 0, 0xA1);
    Code(info, 0, 1, 0, 0xA2);
    const Image image(Built(info));
    EXPECT_EQ(image.Data[32], 1);                   // S
    EXPECT_EQ(Word(image.Data, 45), 47U + 16);      // block address
    EXPECT_EQ(image.Data[47], 40);                  // its length byte
    EXPECT_EQ(image.Records(0), 45U + 2 + 40 + 14); // behind the bitmap
    EXPECT_EQ(image.RecordSize(0), 2);
    // Base 9 puts code 10 at bit 1 and code 11 at bit 2, so the first byte is 0x06.
    EXPECT_EQ(image.Bitmap(0), "06 00 00 00 00 00 00 00 00 00 00 00 00 00"); // codes 10, 11 from base 9
    // Each record is a protocol index byte and then the key's value.
    EXPECT_EQ(image.RecordBytes(0, 2), "00 A1 00 A2");
    EXPECT_EQ(image.T(), 105U);
    EXPECT_EQ(image.Data[kHeadKeyCountsAt], 2);
    EXPECT_EQ(image.Data[kHeadSlotCountAt], 1);
    EXPECT_EQ(Hex(image.Data, kHeadModelAt, kHeadModelAt + 2), "0A 0A");
    // A library page: no protocol numbers, the text ("\r\r") ends the code.
    EXPECT_EQ(image.Data[kHeadProtocolCountAt], 0);
    EXPECT_EQ(image.Data[kHeadTextLengthAt], 2);
    EXPECT_EQ(image.Data.size(), 105U + 2 + 4);
}

// A page without codes gets no bitmap and no records, but its address still moves 14 bytes on, the
// same address as the next page.
TEST_F(ClassicImageTest, PageWithoutCodeHasRecordSizeZeroAndNoBitmap) {
    CodeSet info = Pages(3, 2);
    Code(info, 0, 0, 0, 0xA1);
    Code(info, 2, 1, 0, 0xC2);
    const Image image(Built(info));
    EXPECT_EQ(image.RecordSize(1), 0);
    // Page 1 takes no bytes, its address still points 14 bytes on.
    const std::size_t afterPage0 = image.Records(0) + 2;
    EXPECT_EQ(image.Records(1), afterPage0 + 14);
    EXPECT_EQ(image.Records(2), afterPage0 + 14);
    EXPECT_EQ(image.RecordBytes(2, 1), "00 C2");
    EXPECT_EQ(Hex(image.Data, kHeadKeyCountsAt, kHeadKeyCountsAt + 4), "01 00 01 00");
    // The text starts after page 2's one 2-byte record.
    EXPECT_EQ(image.T(), afterPage0 + 14 + 2);
}

// The bitmap base is 9 when every key code is above 8, and 1 otherwise; records follow in
// ascending order of code.
TEST_F(ClassicImageTest, KeyCodesPlaceBitsAndOrderRecords) {
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Codes; // the model's key codes
        bool HasShift;
        std::vector<std::pair<int, int>> Keys; // key array entry, value
        const char* Bitmap;                    // first 8 bytes
        int RecordCount;
        const char* Records;
    };
    // Shift traced: the shift code of 10 is 66; with base 9, code 10 is bit 1 (byte 0 = 02), 60 is
    // bit 51 (byte 6 = 08) and 66 is bit 57 (byte 7 = 02), and records come as 10, 60, 66. In the
    // last case the shift key of 10 and the normal key 66 share code 66, and only entry 1's record
    // is kept.
    const Case cases[] = {
        {"every code above 8: base 9",
         {9, 10, 12},
         false,
         {{0, 0x09}, {2, 0x0C}},
         "09 00 00 00 00 00 00 00",
         2,
         "00 09 00 0C"},
        {"a code of 8 or less: base 1",
         {3, 10},
         false,
         {{0, 0x03}, {1, 0x0A}},
         "04 02 00 00 00 00 00 00",
         2,
         "00 03 00 0A"},
        {"bits 0, 3 and 5",
         {9, 12, 14},
         false,
         {{0, 1}, {1, 2}, {2, 3}},
         "29 00 00 00 00 00 00 00",
         3,
         "00 01 00 02 00 03"},
        // The shift key of code 10 is 66: its record follows every normal code below 66.
        {"shift layer: code + 56",
         {10, 60},
         true,
         {{2, 0x42}, {0, 0x0A}, {1, 0x3C}},
         "02 00 00 00 00 00 08 02",
         3,
         "00 0A 00 3C 00 42"},
        // A code met twice gets one record, that of the first key.
        {"a repeated key code",
         {10, 10, 12},
         false,
         {{0, 0xA0}, {1, 0xA1}, {2, 0xA2}},
         "0A 00 00 00 00 00 00 00",
         2,
         "00 A0 00 A2"},
        {"a shift code equal to a normal code",
         {10, 66},
         true,
         {{1, 0xB1}, {2, 0xB2}},
         "00 00 00 00 00 00 00 02",
         1,
         "00 B1"},
    };
    for (const Case& c : cases) {
        CodeSet info = Pages(1, static_cast<int>(c.Codes.size()), c.HasShift);
        for (std::size_t i = 0; i < c.Codes.size(); ++i)
            info.KeyList[i].KeyCode = c.Codes[i];
        // Page keys are reset after the key codes change and before any code is set.
        ResetPageKeys(info, 0, true);
        for (const auto& [entry, value] : c.Keys)
            Code(info, 0, entry, 0, value);
        const Image image(Built(info));
        EXPECT_EQ(image.Bitmap(0).substr(0, 23), c.Bitmap) << c.Name;
        EXPECT_EQ(image.RecordBytes(0, c.RecordCount), c.Records) << c.Name;
        // The key count in the head is the number of records, so repeated codes count once.
        EXPECT_EQ(image.Data[kHeadKeyCountsAt], c.RecordCount) << c.Name;
        // The text follows the last record.
        EXPECT_EQ(image.T(), image.Records(0) + 2 * static_cast<std::size_t>(c.RecordCount)) << c.Name;
    }
}

// Page 1 has status 1 here, and both pages carry code numbers.
TEST_F(ClassicImageTest, PagesNotFromTheLibraryAddProtocolNumbers) {
    CodeSet info = Pages(2, 2);
    info.PageCodeNumber = {42, 43};
    info.PageStatus[1] = 1;
    info.PageBrand = {"TV", "DVD"};
    Code(info, 0, 0, 1, 0xA1);
    Code(info, 1, 0, 0, 0xB1);
    const Image image(Built(info));
    // The head starts with page 0's code number 42 as a word (2A 00).
    EXPECT_EQ(Hex(image.Data, 0, 12), "2A 00 FF FF FF FF FF FF 00 01 00 00");
    EXPECT_EQ(image.Data[kHeadProtocolCountAt], 2);
    const std::size_t text = image.T();
    EXPECT_EQ(
        std::string(image.Data.begin() + static_cast<std::ptrdiff_t>(text),
                    image.Data.begin() + static_cast<std::ptrdiff_t>(text + image.Data[kHeadTextLengthAt])),
        "TV\r\rDVD\r\r");
    // Protocols in order of first use: PID0906 on page 0, then PID0905.
    EXPECT_EQ(Hex(image.Data, text + 9, text + 13), "8A 03 89 03");
    EXPECT_EQ(image.RecordBytes(0, 1), "00 A1");
    EXPECT_EQ(image.RecordBytes(1, 1), "01 B1");
}

// A page code of "test" sets the test byte in the head and leaves the text empty.
TEST_F(ClassicImageTest, TestPageHasNoTextAndSetsTheTestFlag) {
    CodeSet info = Pages(1, 1);
    info.PageCode[0] = "test";
    info.PageBrand[0] = "TV";
    Code(info, 0, 0, 0, 1);
    const Image image(Built(info));
    EXPECT_EQ(image.Data[kHeadTestAt], 1);
    EXPECT_EQ(image.Data[kHeadTextLengthAt], 0);
}

TEST_F(ClassicImageTest, RefusalsTellTheUserAndKeepTheImage) {
    struct Case {
        const char* Name;
        CodeSet Info;
        ClassicImageStatus Status;
        QString Message;
    };
    // noCode has no key with a code; five pages is one too many; refused codes its second key with
    // format 2, which is PID0119 in the table set up below.
    CodeSet noCode = Pages(2, 2);
    CodeSet fivePages = Pages(5, 1);
    for (int p = 0; p < 5; ++p)
        Code(fivePages, p, 0, 0, 1);
    CodeSet refused = Pages(1, 2);
    Code(refused, 0, 0, 0, 1);
    Code(refused, 0, 1, 2, 1);
    Case cases[] = {
        {"no code", noCode, ClassicImageStatus::NoCodes, QStringLiteral("no Data!")},
        {"five pages", fivePages, ClassicImageStatus::TooManyPages, LangText(kTooManyClassicPagesText)},
        {"PID0119", refused, ClassicImageStatus::ProtocolRefused, QStringLiteral("PID0119 error!")},
    };
    // This table is in place for every call made in the loop.
    ScopedProtocolTable table({FortyByteBlock("PID0905"), FortyByteBlock("PID0906"),
                               FormatBuilder().Pid("PID0119").Symbols({"1,-1", "1,-2"}).Frame(1).Build()});
    EXPECT_FALSE(LangText(kTooManyClassicPagesText).isEmpty());
    for (Case& c : cases) {
        // A placeholder image that must survive each refusal unchanged, along with its length.
        c.Info.ImageData = {1, 2, 3};
        c.Info.ImageLength = 3;
        EXPECT_EQ(MakeClassicImage(c.Info).Status, c.Status) << c.Name;
        // A fresh message service for each case, so that the one expected message is this call's
        // own.
        testsupport::FakeMessageService messages;
        EXPECT_FALSE(BuildClassicImage(c.Info)) << c.Name;
        ASSERT_EQ(messages.shown.size(), 1U) << c.Name;
        EXPECT_EQ(messages.shown[0].text, c.Message) << c.Name;
        EXPECT_EQ(c.Info.ImageData, (Bytes{1, 2, 3})) << c.Name;
        EXPECT_EQ(c.Info.ImageLength, 3) << c.Name;
    }
}

// Model 0x0A0A of the default data set with four pages: NEC and RC5 codes on
// library pages, Sony 12 and JVC on a changed page, Samsung36 on a page of the
// user database.
CodeSet FourPagesOfModel0A0A(const std::vector<RemoteModel>& models) {
    CodeSet info;
    EXPECT_TRUE(LoadRemoteModel(info, models, 0x0A0A, false, false));
    for (int p = 0; p < 4; ++p)
        ResetPageKeys(info, p, true);
    info.PageBrand = {"Alpha", "Beta", "Gamma", "Delta"};
    info.PageModel = {"A1", "", "G7", "D"};
    info.PageCodeNumber = {101, 202, -1, -1};
    info.PageStatus = {0, 0, 3, 1};
    // at() checks the key entry; values fill Params from the start and leave the rest as they are.
    const auto code = [&](int page, int entry, std::string_view pid, std::vector<std::int64_t> values) {
        ColumnCode& key = info.Keys[static_cast<std::size_t>(page)].at(static_cast<std::size_t>(entry));
        key.FormatIndex = FindFormatByPid(pid);
        std::copy(values.begin(), values.end(), key.Params.begin());
    };
    code(0, 0, "PID0295", {4, 251, 8, 247});  // POWER
    code(0, 5, "PID0295", {4, 251, 1, 254});  // 1
    code(0, 27, "PID0295", {4, 251, 2, 253}); // VOL+
    code(1, 0, "PID0045", {2, 5, 12});        // POWER
    code(1, 1, "PID0045", {2, 5, 13});        // MUTE
    code(2, 0, "PID0070", {21, 1});           // POWER
    code(2, 42, "PID0060", {3, 23});          // STOP
    code(3, 1, "PID0301", {7, 7, 1, 153});    // MUTE
    return info;
}

// The built image must match a stored hex file byte for byte; comparing hex strings shows the
// bytes on failure.
TEST(ClassicGoldenImageTest, FourPagesOfModel0A0AGiveTheGoldenImage) {
    testsupport::ScopedFixtureLibrary library;
    ASSERT_TRUE(library.Loaded());
    CodeSet info = FourPagesOfModel0A0A(library.Models());
    ASSERT_EQ(MakeClassicImage(info).Status, ClassicImageStatus::Built);
    const Image image(info);
    // The last index of the image may not pass kClassicImageLastIndex.
    EXPECT_LE(static_cast<int>(image.Data.size()) - 1, kClassicImageLastIndex);
    const Bytes golden = imagetest::ReadHexFile(
        testsupport::SourceQPath(QStringLiteral("tests/image/data/classic-four-pages.hex")));
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(Hex(info.ImageData), Hex(golden));
}

} // namespace
