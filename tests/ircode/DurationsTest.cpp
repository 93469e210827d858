/*
 * Checks parsing of separated number text into duration lists, and the helpers that merge
 * same-sign entries into runs, pair each mark with the space after it into a period, sum
 * magnitudes and prepend a value. Marks are positive and spaces negative. In text, x and X stand
 * for the fill mark value, and -x and -X for the fill space value.
 */
#include "ircode/Durations.h"

#include "support/ListText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testsupport::NumberList;

// A trailing separator is accepted. An empty middle piece, a blank next to a number or a value
// past the 32-bit range fails. Blank text fails with an empty list; other failures leave the list
// at full capacity.
TEST(ParseIntList, ParsesItemsAndRejectsMalformedPieces) {
    const struct {
        std::string text;
        char separator;
        bool ok;
        DurationList items;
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
        // ok starts opposite to the expected result, so each row proves that ParseIntList writes
        // it.
        bool ok = !c.ok;
        DurationList list;
        ParseIntList(c.text, c.separator, ok, list);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (c.ok || c.text.find_first_not_of(' ') == std::string::npos)
            EXPECT_EQ(list, c.items) << c.text;
        else
            EXPECT_EQ(list.size(), MaxIntListItems) << c.text;
    }
}

// Parsing writes into the list as it goes: the 1 replaces the 7, the 8 and 9 beyond it survive,
// and the slots added to reach capacity are 0.
TEST(ParseIntList, FailureLeavesFullListWithEarlierEntries) {
    DurationList list{7, 8, 9};
    bool ok = true;
    ParseIntList("1,a", ',', ok, list);
    EXPECT_FALSE(ok);
    ASSERT_EQ(list.size(), MaxIntListItems);
    EXPECT_THAT(DurationList(list.begin(), list.begin() + 4), ElementsAre(1, 8, 9, 0));
}

// A trailing separator after a full list is still accepted. One item too many fails and keeps the
// first MaxIntListItems items.
TEST(ParseIntList, StopsAtCapacity) {
    const int max = static_cast<int>(MaxIntListItems);
    bool ok = false;
    DurationList list;
    ParseIntList(NumberList(max, ',') + ",", ',', ok, list);
    EXPECT_TRUE(ok);
    EXPECT_EQ(list.size(), MaxIntListItems);
    EXPECT_EQ(list.back(), max);

    ParseIntList(NumberList(max + 1, ','), ',', ok, list);
    EXPECT_FALSE(ok);
    EXPECT_EQ(list.size(), MaxIntListItems);
    EXPECT_EQ(list.back(), max);
}

// Returns the number of items. Blank text gives 0 and leaves the list alone; a failed parse also
// gives 0 but leaves the list at capacity.
TEST(ParseIntListCount, CountsOrReplacesList) {
    DurationList list{42};
    EXPECT_EQ(ParseIntListCount("  ", list), 0);
    EXPECT_THAT(list, ElementsAre(42));

    EXPECT_EQ(ParseIntListCount("x,-x", list), 2);
    EXPECT_THAT(list, ElementsAre(FillMarkValue, FillSpaceValue));

    EXPECT_EQ(ParseIntListCount("1,,2", list), 0);
    EXPECT_EQ(list.size(), MaxIntListItems);
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[1], 0);
}

// Adjacent entries of one sign are summed: 10 and 20 give 30, and -5 and -5 give -10. A sum past
// the 32-bit maximum stays at 2147483647, and a count of 0 leaves the output untouched.
// MergeRunsCount gives the size MergeRuns would produce.
TEST(DurationLists, MergeRuns) {
    const struct {
        DurationList list;
        int count;
        DurationList runs;
    } cases[] = {
        {{10, 20, -5, -5, 30}, 5, {30, -10, 30}},
        {{-5, 0, 10, -1}, 4, {-5, 10, -1}}, // a 0 after a space opens a mark run
        {{0, 0}, 2, {0, 0}},
        {{10, 20, -5}, 2, {30}},
        {{10, 20}, 9, {30}}, // a count beyond the list is cut to it
        {{2147483647, 2147483647}, 2, {2147483647}},
    };
    for (const auto& c : cases) {
        DurationList runs;
        MergeRuns(c.list, c.count, runs);
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(MergeRunsCount(c.list, c.count), static_cast<int>(c.runs.size()));
    }
    DurationList untouched{1};
    MergeRuns({10, -10}, 0, untouched);
    EXPECT_THAT(untouched, ElementsAre(1));
    EXPECT_EQ(MergeRunsCount({10, -10}, 0), 0);
}

// Spaces before the first mark are dropped and the output is replaced, so a list of spaces only
// gives an empty one. A 0 between spaces joins them: -3, 0 and -2 make -5.
TEST(DurationLists, MergeRunsFromFirstMark) {
    const struct {
        DurationList list;
        DurationList runs;
    } cases[] = {
        {{-7, 10, 0, 20, -5}, {30}},
        {{5, -3, 0, -2, 4}, {5, -5, 4}},
        {{-1, -2}, {}},
        {{0, 0}, {0}},
    };
    for (const auto& c : cases) {
        DurationList runs{99};
        MergeRunsFromFirstMark(c.list, static_cast<int>(c.list.size()), runs);
        EXPECT_EQ(runs, c.runs);
    }
}

// Each period is a mark plus the magnitude of the space after it, so 10 and -20 give 30. A leading
// space and a final mark without a space are left out. PairPeriodsOfRuns merges runs first: 30,
// -10, 30, -1 give 40 and 31.
TEST(DurationLists, PairPeriods) {
    const struct {
        DurationList list;
        DurationList periods;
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
        DurationList periods{99};
        PairPeriods(c.list, periods);
        EXPECT_EQ(periods, c.periods);
    }
    DurationList periods;
    PairPeriodsOfRuns({10, 20, -5, -5, 30, -1}, 6, periods);
    EXPECT_THAT(periods, ElementsAre(40, 31));
}

// The second argument of SumAbs is the last index summed, so 1 adds |1| and |-2| into 3, and a
// negative value sums nothing. The magnitude of the 32-bit minimum needs the 64-bit result, 2^31 +
// 1. PrependValue also works when input and output are the same list.
TEST(DurationLists, SumsAndSmallHelpers) {
    const DurationList list{1, -2, 3};
    EXPECT_EQ(SumAbs(list, 1), 3);
    EXPECT_EQ(SumAbs(list, -1), 0);
    EXPECT_EQ(SumAbs(list, 10), 6);
    EXPECT_EQ(SumAbs({std::numeric_limits<std::int32_t>::min(), -1}, 1), std::int64_t{1} << 31 | 1);

    EXPECT_EQ(LastIndexAdjusted({1, -2}), 1);
    EXPECT_EQ(LastIndexAdjusted({1, 0}), 2);

    DurationList out;
    PrependValue(list, 9, out);
    EXPECT_THAT(out, ElementsAreArray({9, 1, -2, 3}));
    DurationList same{4};
    PrependValue(same, 5, same);
    EXPECT_THAT(same, ElementsAre(5, 4));
}
