#include "userdata/RecordCodec.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

// A record of 24 bytes: Int32, text[5], UInt8, Int16, day count, 2 reserved.
constexpr std::size_t kSampleSize = 4 + 6 + 1 + 2 + 8 + 3;

platform::Bytes WriteSample(std::string_view text) {
    platform::ByteWriter out;
    out.u8(0xEE); // a byte before the record stays as it is
    RecordWriter rec(out, kSampleSize);
    rec.i32(-2);
    rec.text(text, 5);
    rec.u8(7);
    rec.i16(-300);
    rec.dayCount(40850.5);
    EXPECT_EQ(rec.remaining(), 3u);
    return out.take();
}

} // namespace

TEST(RecordCodec, WritesFieldsPackedWithUnsetBytesZero) {
    const platform::Bytes bytes = WriteSample("ab");
    ASSERT_EQ(bytes.size(), 1 + kSampleSize);
    EXPECT_EQ(bytes[0], 0xEE);
    const platform::Bytes expectedStart = {0xEE, 0xFE, 0xFF, 0xFF, 0xFF, 2, 'a', 'b', 0, 0, 0, 7, 0xD4, 0xFE};
    EXPECT_EQ(platform::Bytes(bytes.begin(), bytes.begin() + 14), expectedStart);
    EXPECT_EQ(platform::GetLE<double>(bytes.data() + 14), 40850.5);
    EXPECT_EQ(platform::Bytes(bytes.end() - 3, bytes.end()), platform::Bytes(3, 0));

    platform::ByteReader input(bytes);
    input.skip(1);
    RecordReader rec(input, kSampleSize);
    EXPECT_EQ(rec.i32(), -2);
    EXPECT_EQ(rec.text(5), "ab");
    EXPECT_EQ(rec.u8(), 7);
    EXPECT_EQ(rec.i16(), -300);
    EXPECT_EQ(rec.dayCount(), 40850.5);
    rec.skip(3);
    EXPECT_TRUE(rec.ok());
    EXPECT_TRUE(input.atEnd());
}

TEST(RecordCodec, TextsAreCutAtCharacterBoundaries) {
    const std::string twoChars = "\xD6\xD0\xCE\xC4"; // two double-byte characters
    const struct {
        std::string text;
        std::string stored;
    } cases[] = {
        {"abcdefgh", "abcde"},
        {"a" + twoChars, "a" + twoChars},
        {"ab" + twoChars, "ab\xD6\xD0"}, // the second character would need byte 6
        {"", ""},
    };
    for (const auto& c : cases) {
        const platform::Bytes bytes = WriteSample(c.text);
        EXPECT_EQ(bytes[5], c.stored.size()) << c.text;
        EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 6 + static_cast<long>(c.stored.size())),
                  c.stored);
        for (std::size_t i = 6 + c.stored.size(); i < 11; ++i)
            EXPECT_EQ(bytes[i], 0) << c.text << " byte " << i;
    }
    // The same content always gives the same bytes.
    EXPECT_EQ(WriteSample("x" + twoChars + "yz"), WriteSample("x" + twoChars + "yz"));
}

TEST(RecordCodec, ReaderClampsLengthsAndStaysInsideItsRecord) {
    // A text field whose length byte says 200 in a record of 8 bytes.
    const platform::Bytes bytes = {200, 'a', 'b', 'c', 'd', 'e', 1, 2, /* next record */ 9};
    platform::ByteReader input(bytes);
    {
        RecordReader rec(input, 8);
        EXPECT_EQ(rec.text(5), "abcde");
        EXPECT_EQ(rec.i16(), 0x0201);
        EXPECT_TRUE(rec.ok());
        EXPECT_EQ(rec.u8(), 0); // past the record, though the input goes on
        EXPECT_FALSE(rec.ok());
    }
    EXPECT_TRUE(input.ok());
    EXPECT_EQ(input.position(), 8u);

    // A record longer than what is left fails, reads as zeros and fails the input.
    RecordReader rec(input, 2);
    EXPECT_FALSE(rec.ok());
    EXPECT_EQ(rec.u8(), 0);
    EXPECT_EQ(rec.text(3), "");
    EXPECT_FALSE(input.ok());
}

TEST(RecordCodec, WriterRefusesFieldsPastItsRecord) {
    platform::ByteWriter out;
    RecordWriter rec(out, 6);
    rec.i32(1);
    EXPECT_THROW(rec.i32(2), std::logic_error);
    EXPECT_THROW(rec.text("a", 2), std::logic_error);
    rec.text("", 1);
    EXPECT_THROW(rec.skip(1), std::logic_error);
    EXPECT_EQ(out.size(), 6u);
}

TEST(RecordCodec, CountsAreCheckedAgainstWhatIsLeft) {
    const platform::Bytes bytes(100, 0);
    platform::ByteReader input(bytes);
    input.skip(10); // 90 bytes left
    const struct {
        std::int64_t count;
        std::size_t size;
        bool fits;
    } cases[] = {
        {0, 129, true},
        {3, 30, true},
        {4, 30, false},
        {-1, 30, false},
        {std::numeric_limits<std::int64_t>::max(), 2, false},
        {std::int64_t{1} << 62, 4, false}, // count x size wraps 64 bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountFits(input, c.count, c.size), c.fits) << c.count << " x " << c.size;
}
