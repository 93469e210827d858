/*
 * Tests that replay classic blocks into signed duration lists and that decode built classic images
 * back into code sets. The local builders lay out a block byte by byte, so each replay case
 * controls the timing code, carrier, symbol words, ops, pairs and constant area directly. The
 * decode tests build a real image with MakeClassicImage, read the protocol numbers stored after
 * its text, and pass them with the 32-byte head and the bytes from offset 32 on to
 * DecodeClassicImage. Each test installs its own protocol table or fixture library, and format
 * indices refer to the order of that table.
 */
#include "image/ClassicImageDecoder.h"

#include "ImageFixtures.h"
#include "data/ProtocolLibrary.h"
#include "image/ClassicImage.h"
#include "support/DefaultCodeSets.h"
#include "support/ScopedProtocolTable.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using imagetest::Bytes;
using testsupport::FormatBuilder;
using testsupport::ScopedProtocolTable;

// A block of the given type byte, carrier byte, symbol words, ops, pairs
// (5 bytes each) and constant area.
Bytes Block(std::uint8_t type, std::uint8_t carrier, std::array<std::uint16_t, 8> words, const Bytes& ops,
            const Bytes& pairs = {}, const Bytes& constants = {}) {
    // Header: byte 0 is the total length, written last, then type, carrier, a zero and the op
    // count twice; 16 bytes of symbol words and the op count again follow, so the ops start at
    // offset 23.
    Bytes block{
        0, type, carrier, 0, static_cast<std::uint8_t>(ops.size()), static_cast<std::uint8_t>(ops.size())};
    // Each word goes low byte first, so 10 becomes 0A 00 and the eight words take 16 bytes.
    for (const std::uint16_t w : words) {
        block.push_back(static_cast<std::uint8_t>(w));
        block.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    block.push_back(static_cast<std::uint8_t>(ops.size()));
    block.insert(block.end(), ops.begin(), ops.end());
    block.insert(block.end(), pairs.begin(), pairs.end());
    block.insert(block.end(), constants.begin(), constants.end());
    // The length covers the header too: TwoSymbols with one op and nothing else gives 6 + 16 + 1 +
    // 1 = 24; the cast keeps only the low byte of larger sizes.
    block[0] = static_cast<std::uint8_t>(block.size());
    return block;
}

// A pair: mark and space in units of 6 us, flag bits.
Bytes Pair(std::uint32_t mark, std::uint32_t space, std::uint32_t flags) {
    // Mark is a 16-bit word and space and flags share a 3-byte field, space in the low 20 bits and
    // flags from bit 20 up; Pair(1500, 750, 0) replays as 9000 us of mark and 4500 us of space.
    const std::uint32_t field = space | flags << 20;
    return {static_cast<std::uint8_t>(mark), static_cast<std::uint8_t>(mark >> 8),
            static_cast<std::uint8_t>(field), static_cast<std::uint8_t>(field >> 8),
            static_cast<std::uint8_t>(field >> 16)};
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Two symbols: 0 = (60, -60), 1 = (60, -180).
constexpr std::array<std::uint16_t, 8> TwoSymbols = {10, 10, 0, 0, 10, 30, 0, 0};
// Four symbols of timing code 5: (60, -60 x (n + 1)).
constexpr std::array<std::uint16_t, 8> FourSymbols = {10, 10, 10, 20, 10, 30, 10, 40};

// Marks come back positive and spaces negative, in microseconds.
TEST(ClassicReplayTest, OpsPlayCodeFieldsAndPairs) {
    // One replay: the block is the program, the record supplies the values its ops read, and
    // Expected is the exact duration list.
    struct Case {
        const char* Name;
        Bytes Block;
        Bytes Record;
        DurationList Expected;
    };
    // Worked cases: byte 0x01 plays its lowest bit first, so symbol 1 comes before seven symbol
    // 0s; 0x1B is 00 01 10 11, read two bits at a time from the bottom as 3, 2, 1, 0; the fill
    // case is 108000 us (18000 units) minus the 60000 + 7500 already played, leaving -40500; each
    // failing case (timing codes 9 and 7, too short a record, a pair past the block's end, a cut
    // block) yields an empty list.
    const Case cases[] = {
        {"0x87 with the byte 01: symbol 1, then seven times symbol 0",
         Block(0x00, 0x34, TwoSymbols, {0x87}),
         {0, 0x01},
         {60, -180, 60, -60, 60, -60, 60, -60, 60, -60, 60, -60, 60, -60, 60, -60}},
        {"two bits a digit: 1B gives symbols 3, 2, 1, 0",
         Block(0x05, 0x34, FourSymbols, {0x83}),
         {0, 0x1B},
         {60, -240, 60, -180, 60, -120, 60, -60}},
        {"a chunk from the constant area",
         Block(0x00, 0x34, TwoSymbols, {0x91}, {}, {0x02}),
         {0},
         {60, -60, 60, -180}},
        {"an enumerated field plays symbol 0",
         Block(0x00, 0x34, TwoSymbols, {0xA1}),
         {0},
         {60, -60, 60, -60}},
        {"mark and space", Block(0x00, 0x34, TwoSymbols, {0x00}, Pair(1500, 750, 0)), {0}, {9000, -4500}},
        {"a lone space", Block(0x00, 0x34, TwoSymbols, {0x00}, Pair(1, 750, 4)), {0}, {-4500}},
        {"a trailing mark", Block(0x00, 0x34, TwoSymbols, {0x00}, Pair(100, 0, 1)), {0}, {600}},
        {"a leading space, then the mark",
         Block(0x00, 0x34, TwoSymbols, {0x00}, Pair(100, 50, 2)),
         {0},
         {-300, 600}},
        // A 108 ms frame: 67,500 us of durations, then a lone fill space.
        {"a fill space up to the period",
         Block(0x00, 0x34, TwoSymbols, {0x00, 0x41}, Concat({Pair(10000, 1250, 0), Pair(1, 18000, 4)})),
         {0},
         {60000, -7500, -40500}},
        {"timing code 9 plays nothing", Block(0x09, 0x34, TwoSymbols, {0x00}, Pair(1500, 750, 0)), {0}, {}},
        {"timing code 7 plays nothing", Block(0x07, 0x34, TwoSymbols, {0x00}, Pair(1500, 750, 0)), {0}, {}},
        {"a record shorter than its chunks", Block(0x00, 0x34, TwoSymbols, {0x87, 0x87}), {0, 0x01}, {}},
        {"a pair beyond the block", Block(0x00, 0x34, TwoSymbols, {0x03}, Pair(1500, 750, 0)), {0}, {}},
        {"a block cut inside its words", Bytes{10, 0x00, 0x34, 0, 0, 0, 10, 0}, {0}, {}},
    };
    for (const Case& c : cases) {
        // The tolerance is an in-out argument that replay may change, so every case starts again
        // from 0.1.
        double tolerance = 0.1;
        // Format index -1 is passed because these blocks carry their own symbol words.
        EXPECT_EQ(ReplayClassicKey(c.Record, c.Block, -1, tolerance), c.Expected) << c.Name;
    }
}

// Symbol words count 6 us units, so a first word of 3 is 18 us.
TEST(ClassicReplayTest, ShortSymbolsWidenTheTolerance) {
    struct Case {
        const char* Name;
        std::uint8_t Type;
        std::uint8_t Carrier;
        std::uint16_t W0;
        double Expected;
    };
    // The first word sets the result: 18 us widens 0.1 to 0.22 and 42 us to 0.15, while 564 us
    // keeps 0.1; type 0x02 with a symbol over 500 us narrows it to 0.06, and type 0x05 widens it
    // only when the carrier byte is non-zero.
    const Case cases[] = {
        {"18 us", 0x00, 0x34, 3, 0.22},
        {"42 us", 0x00, 0x34, 7, 0.15},
        {"564 us", 0x00, 0x34, 94, 0.1},
        {"one-value symbols of more than 500 us", 0x02, 0x34, 94, 0.06},
        {"four symbols with a carrier", 0x05, 0x34, 3, 0.22},
        {"four symbols without a carrier", 0x05, 0x00, 3, 0.1},
    };
    for (const Case& c : cases) {
        double tolerance = 0.1;
        // Record {0} and no ops: the call is made only for its effect on the tolerance, and its
        // returned list is ignored.
        ReplayClassicKey(Bytes{0}, Block(c.Type, c.Carrier, {c.W0, 10, 0, 0, 10, 30, 0, 0}, {}), -1,
                         tolerance);
        EXPECT_DOUBLE_EQ(tolerance, c.Expected) << c.Name;
    }
}

// The block's words are all zero, so the symbols come from format 0 of the table.
TEST(ClassicReplayTest, FiveOrMoreSymbolsPlayTheFormatsListsInItsTimeUnit) {
    // Unit 10 us turns symbol n, written as (10, -(10 + n)), into (100 us, -(100 + 10n) us).
    ScopedProtocolTable table({FormatBuilder()
                                   .Pid("PID0907")
                                   .Carrier(38000)
                                   .Unit(10)
                                   .Symbols({"10,-10", "10,-11", "10,-12", "10,-13", "10,-14"})
                                   .Frame(1)
                                   .Field(1, 2)
                                   .Param()
                                   .Build()});
    // Record byte 0x41 gives nibble 1 and then nibble 4, that is symbols 1 and 4, or (100, -110)
    // and (100, -140).
    double tolerance = 0.1;
    // Nibbles 1 and 4, the lower first.
    EXPECT_EQ(ReplayClassicKey(Bytes{0, 0x41}, Block(0x03, 0x34, {}, {0x81}), 0, tolerance),
              (DurationList{100, -110, 100, -140}));
}

// Pages of up to three keys with the codes 9, 12 and 14 (bits 0, 3 and 5).
class ClassicDecodeTest : public ::testing::Test {
protected:
    // Format 0 is PID0908 and format 1 is PID0909, which the key checks below rely on.
    ScopedProtocolTable table_{std::vector<FormatTree>{imagetest::PulseDistance("PID0908").Build(),
                                                       imagetest::PulseDistance("PID0909", 4).Build()}};

    // Keys get the codes 9, 12 and 14 in order, so at most three keys are allowed; the page keys
    // are reset and each page's status set to 1 after the codes change.
    static CodeSet Model(int pages, int keys) {
        CodeSet info = imagetest::Pages(pages, keys);
        const std::uint8_t codes[] = {9, 12, 14};
        for (int i = 0; i < keys; ++i)
            info.KeyList[static_cast<std::size_t>(i)].KeyCode = codes[i];
        for (int p = 0; p < pages; ++p) {
            ResetPageKeys(info, p, true);
            info.PageStatus[static_cast<std::size_t>(p)] = 1;
        }
        return info;
    }

    // Decodes the built image into a fresh code set of the same model.
    static bool Decode(const CodeSet& written, CodeSet& read) {
        const Bytes& image = written.ImageData;
        std::vector<std::uint16_t> numbers;
        const std::size_t t = image[12] | image[13] << 8;
        for (std::size_t i = 0; i < image[29]; ++i)
            numbers.push_back(static_cast<std::uint16_t>(image[t + image[14] + 2 * i] |
                                                         image[t + image[14] + 2 * i + 1] << 8));
        // The head is the first 32 bytes and the decoder gets everything after them, so an image
        // under 32 bytes cannot be decoded this way.
        const std::span<const std::uint8_t, 32> head(image.data(), 32);
        return DecodeClassicImage(numbers, std::span<const std::uint8_t>(image).subspan(32), head, read);
    }
};

// imagetest::Code is called as (code set, page, key entry, format index, first parameter).
TEST_F(ClassicDecodeTest, KeysComeBackByTheirBitmapBits) {
    CodeSet written = Model(2, 3);
    // Bits 0, 3 and 5 on page 0 (the key with bit 5 takes record 2), bit 3 on page 1.
    imagetest::Code(written, 0, 0, 0, 0x10);
    imagetest::Code(written, 0, 1, 0, 0x11);
    // Code 14 is bitmap bit 5 with base 9, and the third record of page 0 because it follows the
    // records of codes 9 and 12.
    imagetest::Code(written, 0, 2, 1, 0x12);
    written.Keys[0][2].Params[1] = 0x9;
    imagetest::Code(written, 1, 1, 1, 0x21);
    ASSERT_EQ(MakeClassicImage(written).Status, ClassicImageStatus::Built);
    CodeSet read = Model(2, 3);
    // A caption set before decoding shows that decoding clears captions of the pages it fills.
    read.Keys[0][0].Caption = "old";
    ASSERT_TRUE(Decode(written, read));
    // Keys without code (format -1) must stay without code; the first parameter and the protocol
    // id are compared only for coded keys.
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < 3; ++k) {
            const ColumnCode& a = written.Keys[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)];
            const ColumnCode& b = read.Keys[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)];
            EXPECT_EQ(b.FormatIndex, a.FormatIndex) << p << " " << k;
            if (a.FormatIndex >= 0) {
                EXPECT_EQ(b.Params[0], a.Params[0]) << p << " " << k;
                EXPECT_EQ(b.Pid, a.FormatIndex == 0 ? "PID0908" : "PID0909");
            }
        }
    // The second parameter travels too, not only the first.
    EXPECT_EQ(read.Keys[0][2].Params[1], 0x9);
    EXPECT_EQ(read.Keys[0][0].Caption, "");
    EXPECT_EQ(read.PageCode[0], "null");
}

// Page 0 becomes a library page in the read code set through its code number 12; page 1's protocol
// is removed from the table before decoding.
TEST_F(ClassicDecodeTest, LibraryPagesAndUnknownProtocolsAreLeftAlone) {
    CodeSet written = Model(2, 2);
    imagetest::Code(written, 0, 0, 0, 0x10);
    imagetest::Code(written, 1, 0, 1, 0x20);
    ASSERT_EQ(MakeClassicImage(written).Status, ClassicImageStatus::Built);
    CodeSet read = Model(2, 2);
    read.PageCodeNumber[0] = 12;
    read.Keys[0][0].Caption = "kept";
    // Page 1's protocol is not in the table any more.
    ScopedProtocolTable smaller({imagetest::PulseDistance("PID0908").Build()});
    // Neither condition fails the call: page 0 keeps its caption and no code, and page 1 stays
    // without code with page code "null".
    EXPECT_TRUE(Decode(written, read));
    EXPECT_EQ(read.Keys[0][0].Caption, "kept");
    EXPECT_EQ(read.Keys[0][0].FormatIndex, -1);
    EXPECT_EQ(read.Keys[1][0].FormatIndex, -1);
    EXPECT_EQ(read.PageCode[1], "null");
}

// A key whose block no longer replays fails the call, yet the decoder still fills the other keys.
TEST_F(ClassicDecodeTest, AKeyThatDoesNotDecodeFailsTheCallAndTheOthersAreFilled) {
    CodeSet written = Model(1, 2);
    imagetest::Code(written, 0, 0, 0, 0x10);
    imagetest::Code(written, 0, 1, 1, 0x20);
    ASSERT_EQ(MakeClassicImage(written).Status, ClassicImageStatus::Built);
    // The first block's leader pair is made ten times longer.
    const std::size_t block = (written.ImageData[45] | written.ImageData[46] << 8) - 16;
    // Offset 22 in a block is the op count written before the ops, so the first pair starts at
    // block + 23 + that count; byte 1 of a pair is the high byte of its mark.
    const std::size_t leader = block + 23 + written.ImageData[block + 22];
    written.ImageData[leader + 1] = 0x3A;
    CodeSet read = Model(1, 2);
    EXPECT_FALSE(Decode(written, read));
    EXPECT_EQ(read.Keys[0][0].FormatIndex, -1);
    EXPECT_EQ(read.Keys[0][1].FormatIndex, 1);
    EXPECT_EQ(read.Keys[0][1].Params[0], 0x20);
}

// Both formats come from the fixture library, so their indices are looked up by id rather than
// fixed.
TEST(ClassicDecodeSpecialTest, RecordsOfPid0338AndPid0292HoldTheirValues) {
    testsupport::ScopedFixtureLibrary library;
    ASSERT_TRUE(library.Loaded());
    CodeSet written = imagetest::Pages(1, 3);
    written.PageStatus[0] = 1;
    imagetest::Code(written, 0, 0, FindFormatByPid("PID0338"), 0x1234);
    imagetest::Code(written, 0, 1, FindFormatByPid("PID0292"), 0x5A);
    written.Keys[0][1].Params[1] = 0xC3;
    imagetest::Code(written, 0, 2, FindFormatByPid("PID0292"), 0x5A);
    written.Keys[0][2].Params[1] = 0x3C;
    ASSERT_EQ(MakeClassicImage(written).Status, ClassicImageStatus::Built);
    Bytes& image = written.ImageData;
    // The slot 0 record address at bytes 33 and 34 is again stored 16 above the image offset.
    const std::size_t records = (image[33] | image[34] << 8) - 16;
    // PID0338's record is a zero byte and then the value low byte first: 0x1234 is 34 12.
    EXPECT_EQ(imagetest::Hex(image, records, records + 3), "00 34 12");
    // 0x12 and 0x52 differ only in the top two bits (0x52 & 0x3F = 0x12), so both runs must decode
    // 0x1234.
    for (const std::uint8_t high : {0x12, 0x52}) {
        image[records + 2] = high; // the top two bits of the second byte are no part of the value
        CodeSet read = imagetest::Pages(1, 3);
        std::size_t secondArea = 0;
        // ClassicReadBack returns the bytes to decode and sets secondArea, the offset at which
        // decoding starts in them.
        const Bytes data = imagetest::ClassicReadBack(image, secondArea);
        const std::size_t t = image[12] | image[13] << 8;
        // The numbers are given directly and then checked against the image: 52 01 is 338 and 24
        // 01 is 292.
        const std::vector<std::uint16_t> numbers{338, 292};
        ASSERT_EQ(Bytes(image.begin() + static_cast<std::ptrdiff_t>(t + image[14]),
                        image.begin() + static_cast<std::ptrdiff_t>(t + image[14] + 4)),
                  (Bytes{0x52, 0x01, 0x24, 0x01}));
        ASSERT_TRUE(DecodeClassicImage(numbers, std::span<const std::uint8_t>(data).subspan(secondArea),
                                       std::span<const std::uint8_t, 32>(image.data(), 32), read));
        EXPECT_EQ(read.Keys[0][0].Pid, "PID0338");
        EXPECT_EQ(read.Keys[0][0].Params[0], 0x1234) << high;
        // The device byte is shared (constant area), the function is the key's own.
        EXPECT_EQ(read.Keys[0][1].Params[0], 0x5A);
        EXPECT_EQ(read.Keys[0][1].Params[1], 0xC3);
        EXPECT_EQ(read.Keys[0][2].Params[1], 0x3C);
    }
}

// Two companion formats make the page's records longer than PID0338 needs, and its value must
// survive the padding.
TEST(ClassicDecodeSpecialTest, Pid0338KeepsItsValueOnAPageOfLongerRecords) {
    testsupport::ScopedFixtureLibrary library;
    ASSERT_TRUE(library.Loaded());
    const int pid338 = FindFormatByPid("PID0338");
    ASSERT_GE(pid338, 0);
    struct Companion {
        const char* Pid;
        // Three parameter values for each of the companion's two keys.
        std::array<std::int64_t, 3> First, Second; // two keys of the companion format
    };
    for (const Companion& c : {Companion{"PID0296", {0x10, 0x22, 0}, {0x11, 0x23, 0}},
                               Companion{"PID0298", {0x04, 0xFB, 0x08}, {0x05, 0xFA, 0x09}}}) {
        SCOPED_TRACE(c.Pid);
        const int companion = FindFormatByPid(c.Pid);
        ASSERT_GE(companion, 0);
        CodeSet written = imagetest::Pages(1, 3);
        written.PageStatus[0] = 1;
        imagetest::Code(written, 0, 0, pid338, 0x1234);
        for (std::size_t k = 1; k <= 2; ++k) {
            ColumnCode& key = written.Keys[0][k];
            key.FormatIndex = companion;
            for (std::size_t j = 0; j < 3; ++j)
                key.Params[j] = (k == 1 ? c.First : c.Second)[j];
        }
        ASSERT_EQ(MakeClassicImage(written).Status, ClassicImageStatus::Built);
        const Bytes& image = written.ImageData;
        // Byte 35 is slot 0's record size, checked so that the test really mixes record lengths.
        EXPECT_GT(image[35], 3) << "the page's records are longer than the value's";

        std::size_t secondArea = 0;
        const Bytes data = imagetest::ClassicReadBack(image, secondArea);
        const std::size_t t = image[12] | image[13] << 8;
        std::vector<std::uint16_t> numbers;
        // Protocol numbers are read from the image as in the decode fixture: a count in byte 29,
        // words right after the text.
        for (std::size_t i = 0; i < image[29]; ++i)
            numbers.push_back(static_cast<std::uint16_t>(image[t + image[14] + 2 * i] |
                                                         image[t + image[14] + 2 * i + 1] << 8));
        CodeSet read = imagetest::Pages(1, 3);
        ASSERT_TRUE(DecodeClassicImage(numbers, std::span<const std::uint8_t>(data).subspan(secondArea),
                                       std::span<const std::uint8_t, 32>(image.data(), 32), read));
        EXPECT_EQ(read.Keys[0][0].Pid, "PID0338");
        EXPECT_EQ(read.Keys[0][0].Params[0], 0x1234);
        // Every parameter of the companion keys is compared, not only the first.
        for (std::size_t k = 1; k <= 2; ++k)
            EXPECT_EQ(read.Keys[0][k].Params, written.Keys[0][k].Params) << k;
    }
}

} // namespace
