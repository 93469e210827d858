/*
 * Tests zlib compression and the numeric helpers for rounding and parsing. The zlib test
 * round-trips 5000 patterned bytes, then checks that non-zlib input, empty input, a half-cut
 * stream and a size limit each give their own InflateResult. The numeric tests cover rounding
 * halves to even, clamping to the int64 range, and decimal parsing with an optional comma
 * separator.
 */
#include "platform/Numeric.h"
#include "platform/Zlib.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Zlib, RoundTripAndFailures) {
    Bytes plain(5000);
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<std::uint8_t>(i * 7);
    const Bytes packed = DeflateZlib(plain);
    Bytes out;
    ASSERT_EQ(InflateZlib(packed, out), InflateResult::Ok);
    EXPECT_EQ(out, plain);

    EXPECT_EQ(InflateZlib(Bytes{'h', 'e', 'l', 'l', 'o'}, out), InflateResult::NotZlib);
    EXPECT_EQ(InflateZlib(Bytes{}, out), InflateResult::NotZlib);
    const Bytes cut(packed.begin(), packed.begin() + static_cast<long>(packed.size() / 2));
    EXPECT_EQ(InflateZlib(cut, out), InflateResult::Truncated);
    // On a truncated stream the output is left empty rather than partly filled.
    EXPECT_TRUE(out.empty());
    // The third argument caps the inflated size, so inflating 5000 bytes under a 1000 limit gives
    // TooLarge.
    EXPECT_EQ(InflateZlib(packed, out, 1000), InflateResult::TooLarge);
}

TEST(Numeric, RoundsHalvesToEven) {
    const struct {
        double in;
        double out;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {4.5000001, 5}, {4.4999, 4}, {-0.5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
    // A value beyond the int64 range is clamped to INT64_MAX instead of overflowing.
    EXPECT_EQ(RoundHalfEvenToInt64(1e30), INT64_MAX);
}

TEST(Numeric, ParsesDecimalsWhateverTheLocale) {
    EXPECT_EQ(ParseDecimal(" 1.5 "), 1.5);
    // The second argument lets a comma act as the decimal separator; without it "1,5" is rejected.
    EXPECT_EQ(ParseDecimal("1,5", true), 1.5);
    EXPECT_FALSE(ParseDecimal("1,5"));
    EXPECT_EQ(ParseDecimal("-3e2"), -300);
    EXPECT_FALSE(ParseDecimal(""));
    EXPECT_FALSE(ParseDecimal("12a"));
    EXPECT_EQ(ParseDecimal("+.5"), 0.5);
    EXPECT_EQ(ParseDecimal("-5."), -5);
    // Words the C library reads as numbers, and doubled signs, are no decimal numbers.
    for (const char* text : {"nan", "inf", "-inf", "+INF", "infinity", "+-5", "-+5", "--5", "+", "-", "e5"})
        EXPECT_FALSE(ParseDecimal(text, true)) << text;
}
