/*
 * Tests that read-back bytes are judged by their head and decoded into a CodeSet. ReadBackHeadOf
 * checks a head alone, and DecodeReadBack fills pages and keys. Family-0 data carries a 32-byte
 * head at offset 8 protected by SetCheck32, while family-1 data starts with a 16-byte head holding
 * the model word and its inverse. The fixture builds an image with MakeClassicImage or
 * MakeDownloadImage and turns it into read-back bytes, also reporting where the key code area
 * starts. Decoding then runs without that offset, on a damaged or cut area and on randomly
 * corrupted data.
 */
#include "image/ReadBackDecoding.h"

#include "ImageFixtures.h"
#include "data/CodeLibrary.h"
#include "data/DeviceChecksums.h"
#include "data/ModelLoading.h"
#include "data/ProtocolLibrary.h"
#include "image/ClassicImage.h"
#include "image/DownloadImage.h"
#include "support/DefaultCodeSets.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace {

using imagetest::Bytes;

// A 16-byte family-1 head: a little-endian model word at 0, its inverse word at 6 and the test
// flag at 10, with everything else zero. 0x0A0B and 0xF5F4 are bitwise complements, which the
// first case counts as a passing inverse check.
Bytes Head16(std::uint16_t model, std::uint16_t inverse, std::uint8_t test) {
    Bytes head(16, 0);
    head[0] = static_cast<std::uint8_t>(model);
    head[1] = static_cast<std::uint8_t>(model >> 8);
    head[6] = static_cast<std::uint8_t>(inverse);
    head[7] = static_cast<std::uint8_t>(inverse >> 8);
    head[10] = test;
    return head;
}

// Forty-four bytes of 0xFF with a 32-byte head copied in at offset 8, so the head ends at byte 40,
// one byte past the 39-byte short case. SetCheck32 has to run after the fields are set, and a
// false goodCheck then bumps the check byte so that it no longer matches.
Bytes ClassicData(std::uint8_t slotCount, std::uint8_t test, bool goodCheck) {
    Bytes data(44, 0xFF);
    std::array<std::uint8_t, 32> head{};
    head[kHeadModelAt] = 0x0A;
    head[kHeadModelAt + 1] = 0x0A;
    head[kHeadSlotCountAt] = slotCount;
    head[kHeadTestAt] = test;
    SetCheck32(head);
    if (!goodCheck)
        ++head[kHeadCheckAt];
    std::copy(head.begin(), head.end(), data.begin() + 8);
    return data;
}

// In family 0, NotCheckPassed stays false even for a decodable head. Five slots, a wrong check
// byte or the test flag each make the head undecodable, yet the model is still named.
TEST(ReadBackHeadTest, TheHeadNamesTheModelAndWhetherToDecode) {
    struct Case {
        const char* Name;
        Bytes Data;
        bool Usb;
        bool Complete, NotCheck, Decodable;
        std::uint16_t Model;
    };
    const Case cases[] = {
        {"family 1", Head16(0x0A0B, 0xF5F4, 0), true, true, true, true, 0x0A0B},
        {"family 1, inverse word wrong", Head16(0x0A0B, 0xF5F5, 0), true, true, false, true, 0x0A0B},
        {"family 1, test flag", Head16(0x0A0B, 0xF5F4, 1), true, true, true, false, 0x0A0B},
        {"family 1, short", Bytes(15, 0), true, false, false, false, 0},
        {"family 0", ClassicData(4, 0, true), false, true, false, true, 0x0A0A},
        {"family 0, five slots", ClassicData(5, 0, true), false, true, false, false, 0x0A0A},
        {"family 0, check byte wrong", ClassicData(4, 0, false), false, true, false, false, 0x0A0A},
        {"family 0, test flag", ClassicData(4, 1, true), false, true, false, false, 0x0A0A},
        {"family 0, short", Bytes(39, 0), false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        const ReadBackHead head = ReadBackHeadOf(c.Data, c.Usb);
        EXPECT_EQ(head.Complete, c.Complete) << c.Name;
        EXPECT_EQ(head.NotCheckPassed, c.NotCheck) << c.Name;
        EXPECT_EQ(head.Decodable, c.Decodable) << c.Name;
        EXPECT_EQ(head.ModelId, c.Model) << c.Name;
    }
}

class ReadBackTest : public ::testing::Test {
protected:
    testsupport::ScopedFixtureLibrary library_;

    // Loads the model's layout from the fixture library and resets the keys of every page. This
    // gives the blank set that a read-back decodes into.
    CodeSet Model(std::int32_t id, bool usb) const {
        CodeSet info;
        EXPECT_TRUE(LoadRemoteModel(info, library_.Models(), id, usb, false));
        for (int p = 0; p < info.PageCount; ++p)
            ResetPageKeys(info, p, true);
        return info;
    }

    // Page 0 holds the library's first code, page 1 two keys from the user database.
    CodeSet Written(std::int32_t id, bool usb) const {
        CodeSet info = Model(id, usb);
        info.PageCodeNumber[0] = static_cast<std::int16_t>(CodeNumberList.front());
        info.PageBrand = {"Lib", "Mine"};
        info.PageStatus[1] = 1;
        imagetest::Code(info, 0, 0, FindFormatByPid("PID0295"), 4);
        imagetest::Code(info, 1, 0, FindFormatByPid("PID0070"), 21);
        // Parameters after the first are written directly into Params after imagetest::Code has
        // set up the key.
        info.Keys[1][0].Params[1] = 1;
        imagetest::Code(info, 1, 2, FindFormatByPid("PID0045"), 2);
        info.Keys[1][2].Params[1] = 5;
        info.Keys[1][2].Params[2] = 53;
        return info;
    }

    // Builds the image with the builder that matches the set's family, then turns it into
    // read-back bytes. secondArea receives the offset where the key code area starts.
    Bytes ReadBack(CodeSet& written, std::size_t& secondArea) const {
        if (written.IsUsb) {
            CodeDataWork work;
            EXPECT_EQ(MakeDownloadImage(written, work), ImageResult::Built);
            return imagetest::UsbReadBack(written.ImageData, secondArea);
        }
        EXPECT_EQ(MakeClassicImage(written).Status, ClassicImageStatus::Built);
        return imagetest::ClassicReadBack(written.ImageData, secondArea);
    }
};

// The library page comes back only as its code number, with a page code starting with 9. The user
// page is decoded key by key, and key 1 of page 1 was never written, so it stays at format index
// -1.
TEST_F(ReadBackTest, LibraryPagesAreNamedAndOtherPagesDecoded) {
    ASSERT_TRUE(library_.Loaded());
    for (const auto& [id, usb] : {std::pair{0x0A0A, false}, std::pair{0x0A0B, true}}) {
        CodeSet written = Written(id, usb);
        std::size_t secondArea = 0;
        const Bytes data = ReadBack(written, secondArea);
        CodeSet read = Model(id, usb);
        EXPECT_EQ(DecodeReadBack(data, secondArea, read), ReadBackStatus::Decoded) << usb;
        EXPECT_EQ(read.PageCodeNumber[0], CodeNumberList.front()) << usb;
        EXPECT_EQ(read.PageCode[0].substr(0, 1), "9") << usb;
        EXPECT_EQ(read.PageBrand[1], "Mine") << usb;
        EXPECT_EQ(read.PageStatus[1], 3) << usb;
        EXPECT_EQ(read.PageCode[1], "null") << usb;
        EXPECT_EQ(read.Keys[1][0].Pid, "PID0070") << usb;
        EXPECT_EQ(read.Keys[1][0].Params[0], 21) << usb;
        EXPECT_EQ(read.Keys[1][2].Params[2], 53) << usb;
        EXPECT_EQ(read.Keys[1][1].FormatIndex, -1) << usb;

        // Without the key code area only the library page is named.
        CodeSet named = Model(id, usb);
        EXPECT_EQ(DecodeReadBack(data, 0, named), ReadBackStatus::HeadOnly) << usb;
        EXPECT_EQ(named.PageCodeNumber[0], CodeNumberList.front()) << usb;
        EXPECT_EQ(named.PageStatus[1], 3) << usb;
        EXPECT_EQ(named.Keys[1][0].FormatIndex, -1) << usb;

        // A byte of the key code area changed: its sum no longer matches.
        Bytes damaged = data;
        // secondArea + 3 lies inside the key code area, so only that area's sum stops matching
        // while the head still passes.
        damaged[secondArea + 3] ^= 0x01;
        CodeSet untouched = Model(id, usb);
        EXPECT_EQ(DecodeReadBack(damaged, secondArea, untouched), ReadBackStatus::DamagedKeyArea) << usb;
        EXPECT_EQ(untouched.Keys[1][0].FormatIndex, -1) << usb;
        // Cut short.
        const Bytes cut(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(secondArea + 4));
        // Only four bytes of the key code area remain. The same CodeSet is reused, since the
        // damaged decode left its keys unset.
        EXPECT_EQ(DecodeReadBack(cut, secondArea, untouched), ReadBackStatus::DamagedKeyArea) << usb;
    }
}

TEST_F(ReadBackTest, ShiftLayerCodesCountForTheirPage) {
    ASSERT_TRUE(library_.Loaded());
    // Two pages with a shift layer: page 1 holds a code on its shift layer only.
    CodeSet model = imagetest::Pages(2, 3, true);
    model.IsUsb = true;
    CodeSet written = model;
    written.PageStatus[1] = 1;
    imagetest::Code(written, 1, 3, FindFormatByPid("PID0295"), 9);
    std::size_t secondArea = 0;
    const Bytes data = ReadBack(written, secondArea);
    CodeSet read = model;
    // Without the key area offset only the head is read, yet page 1 is still marked in use even
    // though its only code sits on the shift layer.
    EXPECT_EQ(DecodeReadBack(data, 0, read), ReadBackStatus::HeadOnly);
    EXPECT_EQ(read.PageStatus[1], 3);
    EXPECT_EQ(read.PageStatus[0], 0);
    CodeSet decoded = model;
    EXPECT_EQ(DecodeReadBack(data, secondArea, decoded), ReadBackStatus::Decoded);
    EXPECT_EQ(decoded.Keys[1][3].Params[0], 9);
}

TEST_F(ReadBackTest, TestPatternAndBrokenHeadsAreNotDecoded) {
    ASSERT_TRUE(library_.Loaded());
    CodeSet written = Written(0x0A0A, false);
    std::size_t secondArea = 0;
    Bytes data = ReadBack(written, secondArea);
    // Flipping one bit of the family-0 head's check byte makes the head undecodable. The decode
    // must then leave the CodeSet as it was, which is seen here through a brand set beforehand.
    data[8 + kHeadCheckAt] ^= 0x01;
    CodeSet read = Model(0x0A0A, false);
    read.PageBrand[0] = "before";
    EXPECT_EQ(DecodeReadBack(data, secondArea, read), ReadBackStatus::NotDecodable);
    EXPECT_EQ(read.PageBrand[0], "before");
}

// Keeps the sum of a corrupted key code area right half of the time, so that
// the decoders see the damage and not only the sum test.
void FixAreaSum(Bytes& data, std::size_t secondArea, bool usb) {
    // Nothing to fix when there is no area, or when the data was cut before the area starts.
    if (secondArea == 0 || secondArea > data.size())
        return;
    if (usb) {
        // Family 1 keeps a one-byte sum of everything from secondArea to the end at 16 +
        // kSlotDataSumAt. The size check skips data too short to hold that byte.
        if (data.size() > 16 + kSlotDataSumAt)
            data[16 + kSlotDataSumAt] = static_cast<std::uint8_t>(
                std::accumulate(data.begin() + static_cast<std::ptrdiff_t>(secondArea), data.end(), 0U));
        return;
    }
    // Family 0 sums as many bytes as the head's little-endian code end word gives, less 32, capped
    // at the bytes present. It then rewrites the head check, so the changed sum byte still passes.
    const std::size_t n = std::min<std::size_t>(
        (data[8 + kHeadCodeEndAt] | data[9 + kHeadCodeEndAt] << 8) - 32, data.size() - secondArea);
    data[8 + kHeadCodeSumAt] = static_cast<std::uint8_t>(
        std::accumulate(data.begin() + static_cast<std::ptrdiff_t>(secondArea),
                        data.begin() + static_cast<std::ptrdiff_t>(secondArea + n), 0U));
    SetCheck32(std::span<std::uint8_t, 32>(data.data() + 8, 32));
}

// Each family gets 5000 runs of one to eight random bit flips, overwrites, truncations or
// insertions, drawn from a fixed seed so any failure repeats. The test passes if DecodeReadBack
// returns for every input and at least one run still decodes.
TEST_F(ReadBackTest, RandomlyCorruptedReadBacksDecodeSafely) {
    ASSERT_TRUE(library_.Loaded());
    std::mt19937 random(7);
    int decoded = 0;
    for (const auto& [id, usb] : {std::pair{0x0A0A, false}, std::pair{0x0A0B, true}}) {
        CodeSet written = Written(id, usb);
        std::size_t secondArea = 0;
        const Bytes original = ReadBack(written, secondArea);
        const CodeSet fresh = Model(id, usb);
        for (int i = 0; i < 5000; ++i) {
            Bytes data = original;
            const int edits = 1 + static_cast<int>(random() % 8);
            for (int e = 0; e < edits; ++e) {
                const std::size_t at = random() % data.size();
                switch (random() % 4) {
                case 0:
                    data[at] ^= static_cast<std::uint8_t>(1U << (random() % 8));
                    break;
                case 1:
                    data[at] = static_cast<std::uint8_t>(random());
                    break;
                case 2:
                    // at is below the size, so at least one byte remains and the next random() %
                    // data.size() never divides by zero.
                    data.resize(at + 1);
                    break;
                default:
                    data.insert(data.begin() + static_cast<std::ptrdiff_t>(at),
                                static_cast<std::uint8_t>(random()));
                    break;
                }
            }
            if (random() % 2 == 0)
                FixAreaSum(data, secondArea, usb);
            // In one run of 16 the area offset is drawn at random as well, reaching up to 7 bytes
            // past the end of the data.
            const std::size_t offset = random() % 16 == 0 ? random() % (data.size() + 8) : secondArea;
            CodeSet read = fresh;
            if (DecodeReadBack(data, offset, read) == ReadBackStatus::Decoded)
                ++decoded;
        }
    }
    // Some corruptions hit bytes that no decoding reads.
    EXPECT_GT(decoded, 0);
}

} // namespace
