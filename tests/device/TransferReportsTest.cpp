/*
 * Checks the builders of TransferReports against fixed bytes and worked sums. The cases cover
 * request reports, the sum check on word answers, the family-0 block stream's size and header,
 * PatchImage's and PatchFamily1Head's patching, and the family-1 memory layout for each product.
 */
#include "device/TransferReports.h"

#include "data/DeviceChecksums.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Of(const TransferReport& report) {
    return Bytes(report.begin(), report.end());
}

Bytes Of(const TransferBlock& block) {
    return Bytes(block.begin(), block.end());
}

Bytes Counting(std::size_t length, std::uint8_t first = 1) {
    Bytes bytes(length);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// Word-read reports end with the low byte of the sum of bytes 1–7. For the read at 16 that is 0xBB
// + 0x10 + 4·0xAA = 0x373, so the last byte is 0x73. Family-1 reports carry no sum, only trailing
// zeros.
TEST(TransferReportsTest, GoldenReports) {
    struct Case {
        std::string name;
        TransferReport report;
        Bytes expected;
    };
    const std::vector<Case> cases = {
        {"word read at 16", ReadWordReport(16), {0x00, 0xBB, 0x10, 0x00, 0xAA, 0xAA, 0xAA, 0xAA, 0x73}},
        {"word read at 0xEEFF",
         ReadWordReport(0xEEFF),
         {0x00, 0xBB, 0xFF, 0xEE, 0xAA, 0xAA, 0xAA, 0xAA, 0x50}},
        {"end of read", EndOfReadReport(), {0x00, 0xBE, 0xFF, 0xFF, 0xAA, 0xAA, 0xAA, 0xAA, 0x64}},
        {"family-1 head read at 0x1FF0",
         Family1ReadReport(0x1FF0),
         {0x00, 0xAA, 0xF3, 0xFF, 0xF0, 0x1F, 0, 0, 0}},
        {"family-1 head read at 0x1FF8",
         Family1ReadReport(0x1FF8),
         {0x00, 0xAA, 0xF3, 0xFF, 0xF8, 0x1F, 0, 0, 0}},
        {"family-1 start", Family1StartReport(), {0x00, 0xAA, 0x09, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Of(c.report), c.expected) << c.name;
}

TEST(TransferReportsTest, WordAnswerCarriesTheAddressAndItsSum) {
    const std::uint8_t word[4] = {0x01, 0x02, 0xFE, 0xFF};
    const TransferReport answer = WordAnswer(0x1234, word);
    // The sum is 0xBB + 0x34 + 0x12 + 0x01 + 0x02 + 0xFE + 0xFF = 0x301, whose low byte is 0x01.
    EXPECT_EQ(Of(answer), (Bytes{0x00, 0xBB, 0x34, 0x12, 0x01, 0x02, 0xFE, 0xFF, 0x01}));
    EXPECT_TRUE(SumMatches(answer));
    TransferReport corrupted = answer;
    corrupted[5] ^= 0x10;
    EXPECT_FALSE(SumMatches(corrupted));
}

// Each block ends with the low byte of its first seven bytes' sum, and bytes 1–2 hold its index.
// The head block gives 3 data blocks and 2 bytes in the last word (10 = 4 + 4 + 2), so its sum is
// 0xAA + 3 + 2 = 0xAF.
TEST(TransferReportsTest, BlockStreamOfTenBytes) {
    const std::vector<TransferBlock> blocks = Family0BlockStream(Counting(10));
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(Of(blocks[0]), (Bytes{0xAA, 0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0xAF}));
    EXPECT_EQ(Of(blocks[1]), (Bytes{0xAA, 0x01, 0x00, 0x01, 0x02, 0x03, 0x04, 0xB5}));
    EXPECT_EQ(Of(blocks[2]), (Bytes{0xAA, 0x02, 0x00, 0x05, 0x06, 0x07, 0x08, 0xC6}));
    // The last word holds two bytes of the image; the rest of the block is 0.
    EXPECT_EQ(Of(blocks[3]), (Bytes{0xAA, 0x03, 0x00, 0x09, 0x0A, 0x00, 0x00, 0xC0}));
}

// Lengths 0 and 4 give no blocks. A full last word counts as 4 bytes, not 0 (length 8). 4097 bytes
// need 1025 data blocks plus the head.
TEST(TransferReportsTest, BlockStreamSizes) {
    struct Case {
        std::size_t length;
        std::size_t blocks; // head block included; 0 = refused
        std::uint8_t lastWordBytes;
    };
    for (const Case& c :
         {Case{0, 0, 0}, Case{4, 0, 0}, Case{5, 3, 1}, Case{8, 3, 4}, Case{9, 4, 1}, Case{4097, 1026, 1}}) {
        SCOPED_TRACE(c.length);
        const std::vector<TransferBlock> blocks = Family0BlockStream(Counting(c.length));
        ASSERT_EQ(blocks.size(), c.blocks);
        if (blocks.empty())
            continue;
        // The head block's count and the last block's index must both equal the number of data
        // blocks.
        EXPECT_EQ(blocks[0][3] | blocks[0][4] << 8, static_cast<int>(c.blocks - 1));
        EXPECT_EQ(blocks[0][5], c.lastWordBytes);
        const TransferBlock& last = blocks.back();
        EXPECT_EQ(last[1] | last[2] << 8, static_cast<int>(c.blocks - 1));
    }
}

// Only device bytes 20–23 are taken. Bytes 36–37 get the low 16 bits of the sum of bytes 0–35, and
// bytes 38–39 its complement, so the two words add to 0xFFFF.
TEST(TransferReportsTest, PatchImageTakesTheDeviceWordsAndSetsBothSums) {
    Bytes image = Counting(40, 0x10);
    std::array<std::uint8_t, 32> deviceHead{};
    deviceHead[20] = 0x0A;
    deviceHead[21] = 0x0B;
    deviceHead[22] = 0x17;
    deviceHead[23] = 0x5A;
    deviceHead[24] = 0x99; // not taken
    PatchImage(image, deviceHead);

    EXPECT_EQ(Bytes(image.begin() + 20, image.begin() + 25), (Bytes{0x0A, 0x0B, 0x17, 0x5A, 0x10 + 24}));
    EXPECT_TRUE(Check32(std::span<const std::uint8_t, 32>(image.data(), 32)));
    unsigned sum = 0;
    for (std::size_t i = 0; i < 36; ++i)
        sum += image[i];
    EXPECT_EQ(image[36] | image[37] << 8, static_cast<int>(sum & 0xFFFF));
    EXPECT_EQ((image[36] | image[37] << 8) + (image[38] | image[39] << 8), 0xFFFF);

    // A 35-byte image is too short to hold the end sums and stays unchanged.
    Bytes tooShort = Counting(35);
    PatchImage(tooShort, deviceHead);
    EXPECT_EQ(tooShort, Counting(35));
}

TEST(TransferReportsTest, Family1LayoutByProduct) {
    for (int product = 0; product <= 8; ++product) {
        SCOPED_TRACE(product);
        // Products 5, 6 and 8 put the head at 0 and the data at 0x0300; the others up to 8 put the
        // head at 0x1FF0 and the data at 0.
        const bool low = product == 5 || product == 6 || product == 8;
        EXPECT_EQ(Family1LayoutOf(product).headAddress, low ? 0x0000 : 0x1FF0);
        EXPECT_EQ(Family1LayoutOf(product).dataAddress, low ? 0x0300 : 0x0000);
    }
}

// The device head's byte 15 is its check byte. When the device head passes Check16, bytes 0–1 and
// 6–9 come from it; when it fails, the image's first 15 bytes stay. In both cases the check is
// reset so the patched head passes Check16.
TEST(TransferReportsTest, Family1HeadKeepsTheDeviceIdentityOnlyWhenTheDeviceHeadChecks) {
    std::array<std::uint8_t, 16> device{};
    for (std::size_t i = 0; i < 15; ++i)
        device[i] = static_cast<std::uint8_t>(0xA0 + i);
    SetCheck16(device);
    const Bytes image = Counting(16);

    std::array<std::uint8_t, 16> patched{};
    std::copy(image.begin(), image.end(), patched.begin());
    PatchFamily1Head(patched, device);
    for (std::size_t i = 0; i < 15; ++i) {
        const bool fromDevice = i <= 1 || (i >= 6 && i <= 9);
        EXPECT_EQ(patched[i], fromDevice ? device[i] : image[i]) << i;
    }
    EXPECT_TRUE(Check16(patched));

    device[3] ^= 1; // the device's head no longer checks
    std::copy(image.begin(), image.end(), patched.begin());
    PatchFamily1Head(patched, device);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 15, patched.begin()));
    EXPECT_TRUE(Check16(patched));
}

} // namespace
