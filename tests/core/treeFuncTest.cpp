/*
 * Table-driven tests of text and number helpers. They cover parsing separated integer lists with
 * fill tokens, ranges, splitting text with and without trimming, writing and reading digits in any
 * base, and bit inversion, reversal and field extraction. They also cover merging mark/space
 * duration lists into runs and pair periods. Most outputs start with a marker value or old
 * content, so each test shows whether a helper replaces, fills or leaves its output. The capacity
 * limits MaxIntListItems and MaxSplitParts are probed with lists generated at the limit and one
 * above it.
 */
#include "core/treeFunc.h"

#include <QStringList>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// "1,2,...,n" with an optional trailing separator.
std::string NumberList(int n, char separator) {
    // e.g. NumberList(3, ',') is "1,2,3", with no separator after the last number.
    std::string text;
    for (int i = 1; i <= n; ++i) {
        text += std::to_string(i);
        if (i < n)
            text += separator;
    }
    return text;
}

} // namespace

// x and -x in either case parse as FillMarkValue and FillSpaceValue, and a trailing separator adds
// no item. A failure on non-blank text leaves the list filled to MaxIntListItems, while blank or
// empty text fails with the list left empty.
TEST(ParseIntList, ParsesItemsAndRejectsMalformedPieces) {
    const struct {
        std::string text;
        char separator;
        bool ok;
        UserStrArray items;
    } cases[] = {
        {"5", ',', true, {5}},
        {"100, -200,x", ',', true, {100, -200, FillMarkValue}},
        {"-x,X,-X", ',', true, {FillSpaceValue, FillMarkValue, FillSpaceValue}},
        {"1,2,", ',', true, {1, 2}},
        {"3-10", '-', true, {3, 10}},
        {"-2147483648,2147483647", ',', true, {std::numeric_limits<std::int32_t>::min(), 2147483647}},
        {"", ',', false, {}},
        {"   ", ',', false, {}},
        {"1,,2", ',', false, {}}, // an empty middle piece makes ",2" one piece
        {"1 ,2", ',', false, {}}, // blank after a number
        {"1,2 ", ',', false, {}}, // blank after the last number
        {"1, x", ',', false, {}}, // fill values take no blanks
        {"2147483648", ',', false, {}},
        {"1,2a", ',', false, {}},
    };
    for (const auto& c : cases) {
        // ok starts opposite to the expected result, which shows that ParseIntList sets it either
        // way.
        bool ok = !c.ok;
        UserStrArray list;
        ParseIntList(c.text, c.separator, ok, list);
        EXPECT_EQ(ok, c.ok) << c.text;
        // Blank text fails with the list as given (empty here); any other failure leaves
        // MaxIntListItems entries.
        if (c.ok || c.text.find_first_not_of(' ') == std::string::npos)
            EXPECT_EQ(list, c.items) << c.text;
        else
            EXPECT_EQ(list.size(), MaxIntListItems) << c.text;
    }
}

TEST(ParseIntList, FailureLeavesFullListWithEarlierEntries) {
    UserStrArray list{7, 8, 9};
    bool ok = true;
    // Parsed items overwrite the front of the old list, later old entries stay, and the rest up to
    // capacity read as zero: 1 replaces 7, then 8 and 9, then 0.
    ParseIntList("1,a", ',', ok, list);
    EXPECT_FALSE(ok);
    ASSERT_EQ(list.size(), MaxIntListItems);
    EXPECT_THAT(UserStrArray(list.begin(), list.begin() + 4), ElementsAre(1, 8, 9, 0));
}

TEST(ParseIntList, StopsAtCapacity) {
    const int max = static_cast<int>(MaxIntListItems);
    bool ok = false;
    UserStrArray list;
    // Exactly MaxIntListItems numbers plus a trailing separator still succeed; one number more
    // fails and keeps the first max values.
    ParseIntList(NumberList(max, ',') + ",", ',', ok, list);
    EXPECT_TRUE(ok);
    EXPECT_EQ(list.size(), MaxIntListItems);
    EXPECT_EQ(list.back(), max);

    ParseIntList(NumberList(max + 1, ','), ',', ok, list);
    EXPECT_FALSE(ok);
    EXPECT_EQ(list.size(), MaxIntListItems);
    EXPECT_EQ(list.back(), max);
}

TEST(ParseIntListCount, CountsOrReplacesList) {
    UserStrArray list{42};
    // Blank text returns 0 and leaves the list untouched, while valid text replaces the list and
    // returns the item count.
    EXPECT_EQ(ParseIntListCount("  ", list), 0);
    EXPECT_THAT(list, ElementsAre(42));

    EXPECT_EQ(ParseIntListCount("x,-x", list), 2);
    EXPECT_THAT(list, ElementsAre(FillMarkValue, FillSpaceValue));

    // Malformed text also returns 0, but the list is replaced by the partial result padded with
    // zeros to capacity.
    EXPECT_EQ(ParseIntListCount("1,,2", list), 0);
    EXPECT_EQ(list.size(), MaxIntListItems);
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[1], 0);
}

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
        std::int32_t lo = -1;
        std::int32_t hi = -1;
        EXPECT_EQ(ParseRange(c.text, lo, hi), c.ok) << c.text;
        EXPECT_EQ(lo, c.lo) << c.text;
        EXPECT_EQ(hi, c.hi) << c.text;
    }
}

TEST(SplitStr, KeepsInnerPiecesAndDropsBlankLastPiece) {
    const struct {
        std::string text;
        bool trimmed;
        TStrArray parts;
    } cases[] = {
        {"  a|b  ", true, {"a", "b"}},
        {"a||b", true, {"a", "", "b"}},
        {"|a| b |", true, {"", "a", " b "}},
        {"a|b|  ", true, {"a", "b"}},
        {"   ", true, {}},
        {" a| b |  ", false, {" a", " b "}},
        {"||x", false, {"", "", "x"}},
        {" \t ", false, {}},
        // 0x81 0x7C is one double-byte character whose second byte is "|"
        {"\x81|\x81\x7C|b", true, {"\x81|\x81\x7C", "b"}},
    };
    for (const auto& c : cases) {
        TStrArray parts{"old"};
        if (c.trimmed)
            SplitStr(c.text, '|', parts);
        else
            SplitStrUntrimmed(c.text, '|', parts);
        EXPECT_EQ(parts, c.parts) << c.text;
    }
}

TEST(SplitStr, UnicodeTextSplitsTheSameWay) {
    QStringList parts;
    // The QString overload trims to "2010-中文-15-" and drops the empty last piece.
    SplitStr(QStringLiteral(" 2010-中文-15- "), u'-', parts);
    EXPECT_EQ(parts, QStringList({"2010", QStringLiteral("中文"), "15"}));
    SplitStrUntrimmed(QStringLiteral(" a\r\rb\r "), u'\r', parts);
    EXPECT_EQ(parts, QStringList({" a", "", "b"}));
    SplitStr(QString("  "), u',', parts);
    EXPECT_TRUE(parts.isEmpty());
}

TEST(SplitStr, RefusesTextBeyondCapacityUnlessUntrimmed) {
    const int max = static_cast<int>(MaxSplitParts);
    TStrArray parts;
    // SplitStr refuses text with more than MaxSplitParts pieces and leaves an empty result, while
    // SplitStrUntrimmed returns all three times the limit.
    SplitStr(NumberList(max, ','), ',', parts);
    EXPECT_EQ(parts.size(), MaxSplitParts);
    SplitStr(NumberList(max + 1, ','), ',', parts);
    EXPECT_THAT(parts, IsEmpty());
    SplitStrUntrimmed(NumberList(3 * max, ','), ',', parts);
    EXPECT_EQ(parts.size(), 3 * MaxSplitParts);

    QStringList qparts;
    SplitStr(QString::fromStdString(NumberList(max + 1, ',')), u',', qparts);
    EXPECT_TRUE(qparts.isEmpty());
}

TEST(TextRoutines, StripParensAndParsePid) {
    // Parentheses become blanks rather than being removed, then the text is trimmed: ") (" becomes
    // three spaces.
    EXPECT_EQ(StripParens(" (abc) (d)"), "abc   d");
    const struct {
        const char* text;
        std::int16_t pid;
    } cases[] = {{"pid0045", 45},  {"PID0045", 45}, {"PiD1234", 1234}, {"pid045", -1},
                 {"pid00450", -1}, {"pidabcd", -1}, {"pid12a4", -1},   {"xid0045", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(ParsePid(c.text), c.pid) << c.text;
}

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
    EXPECT_EQ(IntToBase(2, 0, std::numeric_limits<std::int64_t>::max()), std::string(63, '1'));
    // The reversed forms put the least significant digit first: 255 as four hex digits is 00FF,
    // reversed FF00.
    EXPECT_EQ(IntToBaseReversed(16, 4, 255), "FF00");
    EXPECT_EQ(IntToBaseReversed(10, 0, 120), "021");

    // IntToBin takes the width first: 5 in 8 bits is 00000101, in 2 bits only the low two bits 01,
    // and width 0 gives an empty text.
    EXPECT_EQ(IntToBin(8, 5), "00000101");
    EXPECT_EQ(IntToBin(2, 5), "01");
    EXPECT_EQ(IntToBin(0, 5), "");
    EXPECT_EQ(IntToBin(3, 0), "000");

    // The digit count follows the bit count: 12 bits give three hex digits and the flag adds a
    // fourth, while 9 bits still round up to three.
    EXPECT_EQ(IntToHexForBits(12, true, 5), "0005");
    EXPECT_EQ(IntToHexForBits(12, false, 5), "005");
    EXPECT_EQ(IntToHexForBits(9, false, 5), "005");
    EXPECT_EQ(IntToHexForBits(0x100 + 12, false, 5), "005"); // only the low 8 bits count
}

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
    EXPECT_EQ(BinToInt("1x1"), 1);
    // Digit characters above 1 still count at their value: "12" is 1 * 2 + 2 = 4.
    EXPECT_EQ(BinToInt("12"), 4);
    EXPECT_EQ(BinToInt("101"), 5);
    EXPECT_EQ(BinToInt(std::string(70, '1')), -1); // long texts wrap instead of overflowing

    // Both letter cases and empty text are accepted; a blank or a digit at or above the base is
    // rejected.
    EXPECT_TRUE(IsValidInBase("1fA", 16));
    EXPECT_FALSE(IsValidInBase("1g", 16));
    EXPECT_FALSE(IsValidInBase("102", 2));
    EXPECT_FALSE(IsValidInBase("1 ", 36));
    EXPECT_TRUE(IsValidInBase("", 2));
}

TEST(BitRoutines, InvertReverseAndTest) {
    // Only the low Width bits flip when the flag is set: 5 (0101) in 4 bits becomes 1010 = 10, and
    // 32 bits of 0 give all ones, -1.
    EXPECT_EQ(InvertBits(5, 4, true), 10);
    EXPECT_EQ(InvertBits(5, 4, false), 5);
    EXPECT_EQ(InvertBits(0, 32, true), -1);
    // InvertBits64 takes the width first; 40 bits of 0 invert to 2^40 - 1.
    EXPECT_EQ(InvertBits64(4, true, 5), 10);
    EXPECT_EQ(InvertBits64(40, true, 0), (std::int64_t{1} << 40) - 1);
    EXPECT_EQ(InvertBits64(64, true, 0), -1);

    // The arguments are width, base, flag and value: 1 as four binary digits is 0001, reversed
    // 1000 = 8. With the flag set the value comes back as it was.
    EXPECT_EQ(ReverseDigits(4, 2, false, 1), 8);
    EXPECT_EQ(ReverseDigits(4, 2, true, 1), 1);
    EXPECT_EQ(ReverseDigits(2, 16, false, 0x12), 0x21);
    EXPECT_EQ(ReverseDigits(2, 16, false, 0x312), 0x21); // only Width digits

    // Bits count from 0 at the least significant end; 0xA5 is 10100101, so bit 7 is set and bit 6
    // clear.
    EXPECT_TRUE(TestBit(0xA5, 7));
    EXPECT_FALSE(TestBit(0xA5, 6));
    EXPECT_TRUE(TestBit(-1, 63));
    EXPECT_EQ(BitPairText(2), "10");
    EXPECT_EQ(BitPairText(4), "00");
}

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

TEST(NumberTests, MultiplesAndNearness) {
    // A divisor of 0 always gives false, even for 0. INT64_MIN by -1 gives true although that
    // quotient does not fit in 64 bits.
    EXPECT_TRUE(IsMultipleOf(10, 5));
    EXPECT_FALSE(IsMultipleOf(10, 3));
    EXPECT_FALSE(IsMultipleOf(10, 0));
    EXPECT_FALSE(IsMultipleOf(0, 0));
    EXPECT_TRUE(IsMultipleOf(std::numeric_limits<std::int64_t>::min(), -1));

    // 10 matches 8.1 and 11.9 but not 8 or 12, so the bound is open at both ends.
    EXPECT_TRUE(NearlyEqual(10, 11.9));
    EXPECT_TRUE(NearlyEqual(10, 8.1));
    EXPECT_FALSE(NearlyEqual(10, 12));
    EXPECT_FALSE(NearlyEqual(10, 8));
}

TEST(DurationLists, MergeRuns) {
    const struct {
        UserStrArray list;
        int count;
        UserStrArray runs;
    } cases[] = {
        {{10, 20, -5, -5, 30}, 5, {30, -10, 30}},
        {{-5, 0, 10, -1}, 4, {-5, 10, -1}}, // a 0 after a space opens a mark run
        {{0, 0}, 2, {0, 0}},
        {{10, 20, -5}, 2, {30}},
        {{10, 20}, 9, {30}}, // a count beyond the list is cut to it
        {{2147483647, 2147483647}, 2, {2147483647}},
    };
    for (const auto& c : cases) {
        UserStrArray runs;
        MergeRuns(c.list, c.count, runs);
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(MergeRunsCount(c.list, c.count), static_cast<int>(c.runs.size()));
    }
    UserStrArray untouched{1};
    MergeRuns({10, -10}, 0, untouched);
    EXPECT_THAT(untouched, ElementsAre(1));
    EXPECT_EQ(MergeRunsCount({10, -10}, 0), 0);
}

TEST(DurationLists, MergeRunsFromFirstMark) {
    const struct {
        UserStrArray list;
        UserStrArray runs;
    } cases[] = {
        {{-7, 10, 0, 20, -5}, {30}},
        {{5, -3, 0, -2, 4}, {5, -5, 4}},
        {{-1, -2}, {}},
        {{0, 0}, {0}},
    };
    for (const auto& c : cases) {
        UserStrArray runs{99};
        MergeRunsFromFirstMark(c.list, static_cast<int>(c.list.size()), runs);
        EXPECT_EQ(runs, c.runs);
    }
}

TEST(DurationLists, PairPeriods) {
    const struct {
        UserStrArray list;
        UserStrArray periods;
    } cases[] = {
        {{10, -20, 30, -40}, {30, 70}},
        {{-5, 10, -20, 30}, {30}},
        {{10, -20, 30}, {30}},
        {{-5, 10, -20}, {30}},
        {{10, -20}, {30}},
        {{10}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        UserStrArray periods{99};
        PairPeriods(c.list, periods);
        EXPECT_EQ(periods, c.periods);
    }
    UserStrArray periods;
    // Runs are merged first, giving 30, -10, 30, -1, and the pairs then give 40 and 31.
    PairPeriodsOfRuns({10, 20, -5, -5, 30, -1}, 6, periods);
    EXPECT_THAT(periods, ElementsAre(40, 31));
}

TEST(DurationLists, SumsAndSmallHelpers) {
    const UserStrArray list{1, -2, 3};
    // Absolute values are summed up to index n inclusive: n = 1 gives 1 + 2 = 3. An n past the end
    // is cut to the list, and a negative n gives 0.
    EXPECT_EQ(SumAbs(list, 1), 3);
    EXPECT_EQ(SumAbs(list, -1), 0);
    EXPECT_EQ(SumAbs(list, 10), 6);
    // The sum is 64-bit, so |INT32_MIN| + 1 = 2^31 + 1 fits.
    EXPECT_EQ(SumAbs({std::numeric_limits<std::int32_t>::min(), -1}, 1), std::int64_t{1} << 31 | 1);

    // Gives the last index, plus one when the last value is 0: {1, -2} gives 1, {1, 0} gives 2.
    EXPECT_EQ(LastIndexAdjusted({1, -2}), 1);
    EXPECT_EQ(LastIndexAdjusted({1, 0}), 2);

    UserStrArray out;
    PrependValue(list, 9, out);
    EXPECT_THAT(out, ElementsAreArray({9, 1, -2, 3}));
    UserStrArray same{4};
    // The output may be the input itself: 5 goes in front of 4.
    PrependValue(same, 5, same);
    EXPECT_THAT(same, ElementsAre(5, 4));
}
