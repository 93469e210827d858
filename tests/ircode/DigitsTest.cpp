/*
 * Checks the integer and bit helpers: parsing a number range, writing and reading integers as
 * digit text in bases up to 36, inverting, reversing and testing bits, cutting a bit field out of
 * a value, and two numeric comparisons. Most tests are tables whose rows run in a loop, with the
 * input streamed into each failure message so a failing row can be told apart.
 */
#include "ircode/Digits.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

// A reversed range is swapped so lo never exceeds hi. A single number fills both bounds, and "-3"
// reads as one negative number rather than an empty lower bound.
TEST(ParseRange, OrdersBoundsAndRejectsOtherCounts) {
    const struct {
        const char* text;
        bool ok;
        std::int32_t lo, hi;
    } cases[] = {
        {"3-10", true, 3, 10},  {"10-3", true, 3, 10}, {"4", true, 4, 4},    {"1-2-3", false, -1, -1},
        {"a-3", false, -1, -1}, {"", false, -1, -1},   {"-3", true, -3, -3},
    };
    for (const auto& c : cases) {
        // Both outputs start at -1, so the rejected rows, which expect -1, show that a failed
        // parse leaves them as they were.
        std::int32_t lo = -1;
        std::int32_t hi = -1;
        EXPECT_EQ(ParseRange(c.text, lo, hi), c.ok) << c.text;
        EXPECT_EQ(lo, c.lo) << c.text;
        EXPECT_EQ(hi, c.hi) << c.text;
    }
}

// A positive width pads with leading zeros and also cuts to the low digits: 255 in base 16 with
// width 4 gives 00FF, and 123 with width 2 gives 23. Width 0 writes only the digits needed, so 71
// in base 36 is 1·36 + 35, written 1Z.
TEST(DigitText, WritesDigitsInAnyBase) {
    const struct {
        int base, width;
        std::int64_t value;
        const char* text;
    } cases[] = {
        {16, 4, 255, "00FF"}, {10, 2, 123, "23"}, {2, 0, 0, "0"},    {16, 0, 255, "FF"},
        {16, -1, 255, "F"},   {16, -1, 15, "0"},  {36, 0, 71, "1Z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntToBase(c.base, c.width, c.value), c.text) << c.base << "/" << c.width << "/" << c.value;
    // The largest 64-bit value is 63 one bits, so base 2 with width 0 must give exactly 63
    // characters.
    EXPECT_EQ(IntToBase(2, 0, std::numeric_limits<std::int64_t>::max()), std::string(63, '1'));
    // The reversed writer puts the padded digits lowest first: 00FF comes out as FF00 and 120 as
    // 021.
    EXPECT_EQ(IntToBaseReversed(16, 4, 255), "FF00");
    EXPECT_EQ(IntToBaseReversed(10, 0, 120), "021");

    // Here the width comes first: 5 padded to 8 binary digits is 00000101, cut to 2 it is 01, and
    // width 0 gives an empty text.
    EXPECT_EQ(IntToBin(8, 5), "00000101");
    EXPECT_EQ(IntToBin(2, 5), "01");
    EXPECT_EQ(IntToBin(0, 5), "");
    EXPECT_EQ(IntToBin(3, 0), "000");

    // The first argument is a bit count rounded up to whole hex digits: 12 and 9 bits both give
    // three digits, and the set flag gives four for 12 bits.
    EXPECT_EQ(IntToHexForBits(12, true, 5), "0005");
    EXPECT_EQ(IntToHexForBits(12, false, 5), "005");
    EXPECT_EQ(IntToHexForBits(9, false, 5), "005");
    EXPECT_EQ(IntToHexForBits(0x100 + 12, false, 5), "005"); // only the low 8 bits count
}

// The reversed reader takes the first character as the lowest digit: "01" in base 2 is 0 + 1·2 =
// 2, and "1z" in base 36 is 1 + 35·36.
TEST(DigitText, ReadsDigitsInAnyBase) {
    const struct {
        const char* text;
        int base;
        std::int64_t value, reversed;
    } cases[] = {
        {"ff", 16, 255, 255},
        {"01", 2, 1, 2},
        {"1z", 36, 71, 36 * 35 + 1},
        {"1G", 16, 32, 16 * 16 + 1}, // digits are not checked against the base
        {"1-", 10, 9, -10 + 1},      // a character outside the alphabet counts as -1
        {"", 10, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BaseToInt(c.text, c.base), c.value) << c.text;
        EXPECT_EQ(BaseToIntReversed(c.text, c.base), c.reversed) << c.text;
    }
    // Unlike BaseToInt, a 2 counts with its digit value, 1·2 + 2 = 4, while the x leaves only the
    // 1 before it. With 70 ones every bit of the 64-bit result ends up set, which reads as -1.
    EXPECT_EQ(BinToInt("1x1"), 1);
    EXPECT_EQ(BinToInt("12"), 4);
    EXPECT_EQ(BinToInt("101"), 5);
    EXPECT_EQ(BinToInt(std::string(70, '1')), -1); // long texts wrap instead of overflowing

    // Letters pass in either case, while a digit too large for the base or a blank fails. An empty
    // text has nothing to reject.
    EXPECT_TRUE(IsValidInBase("1fA", 16));
    EXPECT_FALSE(IsValidInBase("1g", 16));
    EXPECT_FALSE(IsValidInBase("102", 2));
    EXPECT_FALSE(IsValidInBase("1 ", 36));
    EXPECT_TRUE(IsValidInBase("", 2));
}

// Inverting 5 (0101) within 4 bits gives 1010, which is 10, and a false flag returns the value
// unchanged. A width of 32 or 64 sets every bit, giving -1. InvertBits64 takes the width first and
// the value last.
TEST(BitRoutines, InvertReverseAndTest) {
    EXPECT_EQ(InvertBits(5, 4, true), 10);
    EXPECT_EQ(InvertBits(5, 4, false), 5);
    EXPECT_EQ(InvertBits(0, 32, true), -1);
    EXPECT_EQ(InvertBits64(4, true, 5), 10);
    EXPECT_EQ(InvertBits64(40, true, 0), (std::int64_t{1} << 40) - 1);
    EXPECT_EQ(InvertBits64(64, true, 0), -1);

    // ReverseDigits takes the width, then the base: 1 as four binary digits, 0001, reversed is
    // 1000, which is 8. A true flag leaves the value as it is.
    EXPECT_EQ(ReverseDigits(4, 2, false, 1), 8);
    EXPECT_EQ(ReverseDigits(4, 2, true, 1), 1);
    EXPECT_EQ(ReverseDigits(2, 16, false, 0x12), 0x21);
    EXPECT_EQ(ReverseDigits(2, 16, false, 0x312), 0x21); // only Width digits

    // 0xA5 is 10100101, so bit 7 is set and bit 6 clear, and bit 63 of -1 shows the index reaches
    // the sign bit. BitPairText writes only the low two bits, so 4 gives 00.
    EXPECT_TRUE(TestBit(0xA5, 7));
    EXPECT_FALSE(TestBit(0xA5, 6));
    EXPECT_TRUE(TestBit(-1, 63));
    EXPECT_EQ(BitPairText(2), "10");
    EXPECT_EQ(BitPairText(4), "00");
}

// The range counts digits of the given base from the low end: bits 4 to 7 of 0xA5 are 1010, which
// is 0xA, and hex digits 0 and 1 of 0x1234 are 0x34. A range past the width, or one that does not
// parse, returns the value whole with a count of -1.
TEST(BitRoutines, ExtractBitField) {
    const struct {
        const char* range;
        int width, base;
        std::int64_t value, result;
        int count;
    } cases[] = {
        {"4-7", 8, 2, 0xA5, 0xA, 4},     {"7-4", 8, 2, 0xA5, 0xA, 4},   {"3", 8, 2, 0x08, 1, 1},
        {"0-1", 4, 16, 0x1234, 0x34, 2}, {"6-9", 8, 2, 0xA5, 0xA5, -1}, {"a-b", 8, 2, 0xA5, 0xA5, -1},
        {"0-7", 8, 2, 0x1A5, 0xA5, 8}, // digits above Width are not part of the field
    };
    for (const auto& c : cases) {
        int count = -1;
        EXPECT_EQ(ExtractBitField(c.range, c.width, c.base, c.value, count), c.result) << c.range;
        EXPECT_EQ(count, c.count) << c.range;
    }
}

// A zero divisor never gives a multiple, not even for 0, and the minimum 64-bit value with -1
// passes without overflowing. NearlyEqual accepts differences under 2; a difference of exactly 2
// fails.
TEST(NumberTests, MultiplesAndNearness) {
    EXPECT_TRUE(IsMultipleOf(10, 5));
    EXPECT_FALSE(IsMultipleOf(10, 3));
    EXPECT_FALSE(IsMultipleOf(10, 0));
    EXPECT_FALSE(IsMultipleOf(0, 0));
    EXPECT_TRUE(IsMultipleOf(std::numeric_limits<std::int64_t>::min(), -1));

    EXPECT_TRUE(NearlyEqual(10, 11.9));
    EXPECT_TRUE(NearlyEqual(10, 8.1));
    EXPECT_FALSE(NearlyEqual(10, 12));
    EXPECT_FALSE(NearlyEqual(10, 8));
}
