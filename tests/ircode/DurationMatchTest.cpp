/*
 * Checks how learned duration lists are matched against reference lists. It covers the tolerance
 * band of a single run, whole-list comparison with its result codes, the largest deviation of a
 * symbol, per-symbol errors where candidate symbols differ, and comparisons of mark-space pair
 * periods and of totals. Marks are positive and spaces negative. A tolerance below 1 is a fraction
 * of the reference, while one of 1.0 or more is an absolute deviation. Most calls use 0.15 for
 * both the space and the mark tolerance.
 */
#include "ircode/DurationMatch.h"
#include "ircode/Durations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The band is reference ± t, with t the tolerance times the reference's magnitude, rounded. The
// measured run must lie strictly inside the band and share the reference's sign. For 5600 at 0.15,
// t = 840, so 4760 and 6440 fail and 6439 passes. In the rounding rows the band runs from 25 to
// 35, both ends excluded.
TEST(WithinTolerance, BandIsStrictAndPicksMarkOrSpaceTolerance) {
    const struct {
        std::int32_t measured, reference;
        float spaceTol, markTol;
        bool expected;
    } cases[] = {
        {5600, 5600, 0.15f, 0.15f, true},
        {6500, 5600, 0.15f, 0.15f, false}, // t = 840: 6500 is not below 6440
        {6439, 5600, 0.15f, 0.15f, true},
        {6440, 5600, 0.15f, 0.15f, false}, // both bounds are strict
        {4760, 5600, 0.15f, 0.15f, false},
        {-6000, -5600, 0.15f, 0.15f, true},
        {5600, -5600, 0.15f, 0.15f, false}, // opposite signs
        {-5600, 5600, 0.15f, 0.15f, false},
        {5600, 5600, 0.0f, 0.0f, false}, // a tolerance of 0 never passes
        {-5600, -5600, 0.0f, 0.0f, false},
        {-5000, -4000, 0.3f, 0.1f, true}, // a space uses the space tolerance
        {5000, 4000, 0.3f, 0.1f, false},  // a mark the mark tolerance
        // The product is rounded in double precision, halves to even: 30 x 0.15 gives 5.
        {34, 30, 0.15f, 0.15f, true},
        {26, 30, 0.15f, 0.15f, true},
        {35, 30, 0.15f, 0.15f, false},
        // Absolute tolerances in tenths of a microsecond from 1.0 up.
        {5600, 5000, 800.0f, 700.0f, true}, // mark: t = 700
        {5700, 5000, 800.0f, 700.0f, false},
        {-5600, -5000, 800.0f, 700.0f, true}, // space: t = 800
        {-5799, -5000, 800.0f, 700.0f, true},
        {-5800, -5000, 800.0f, 700.0f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithinTolerance(c.measured, c.reference, c.spaceTol, c.markTol), c.expected)
            << c.measured << " against " << c.reference << " with " << c.spaceTol << "/" << c.markTol;
}

// Results 1 and 2 are matches, and in these rows 2 comes only where the measured list is longer
// than the reference. The negative codes name the failure: -1 a mismatch before the last position,
// -3 opposite signs at the last position, -4 a final run too short, and -5 and -6 a reference two
// or one entries longer. Index is left alone on a match and otherwise names a position. When
// either list is empty, both the result and the index are -1.
TEST(CompareDurations, ResultCodesAndMatchIndex) {
    const struct {
        const char* what;
        DurationList reference, measured;
        int start;
        bool acceptLonger;
        int expected, expectedIndex;
    } cases[] = {
        {"same lists", {9000, -4500, 5600}, {9000, -4500, 5600}, 0, false, 1, 99},
        {"final measured mark longer, same length",
         {9000, -4500, 5600},
         {9000, -4500, 9000},
         0,
         false,
         1,
         99},
        {"final measured mark longer, more entries",
         {9000, -4500, 5600},
         {9000, -4500, 9000, -500},
         0,
         false,
         2,
         99},
        {"measured runs on, last run fits", {9000, -4500, 5600}, {9000, -4500, 5600, -500}, 0, false, 1, 99},
        {"measured runs on, flag set", {9000, -4500, 5600}, {9000, -4500, 5600, -500}, 0, true, 2, 99},
        {"measured runs on, last run too short",
         {9000, -4500, 5600},
         {9000, -4500, 3000, -500},
         0,
         false,
         -4,
         2},
        {"mismatch before the last position", {9000, -4500, 5600}, {9000, -9000, 5600}, 0, false, -1, 1},
        {"mismatch at the first position", {9000, -4500, 5600}, {3000, -4500, 5600}, 0, false, -1, 0},
        {"mismatch before the start is not looked at",
         {9000, -4500, 5600},
         {3000, -4500, 5600},
         1,
         false,
         1,
         99},
        {"opposite signs at the last position", {9000, -4500, -5600}, {9000, -4500, 5600}, 0, false, -3, 2},
        {"final mark too short", {9000, -4500, 5600}, {9000, -4500, 3000}, 0, false, -4, 2},
        {"final space is not checked", {9000, -4500}, {9000, -100}, 0, false, 1, 99},
        {"reference one longer, ends with a mark", {9000, -4500, 5600}, {9000, -4500}, 0, false, -6, 1},
        {"reference one longer, ends with a space",
         {9000, -4500, 5600, -20000},
         {9000, -4500, 5600},
         0,
         false,
         1,
         99},
        {"reference one longer, last shared run off",
         {9000, -4500, 5600, -20000},
         {9000, -4500, 3000},
         0,
         false,
         -4,
         2},
        {"reference two longer", {9000, -4500, 5600, -5600}, {9000, -4500}, 0, false, -5, 1},
        // A learned run of the most negative 32-bit value is longer than any reference run.
        {"extreme measured space runs on", {9000, -4500}, {9000, INT32_MIN, 500}, 0, false, 2, 99},
        {"extreme measured space, same length", {9000, -4500, 500}, {9000, INT32_MIN, 500}, 0, false, -1, 1},
        {"empty measured list", {9000, -4500}, {}, 0, false, -1, -1},
        {"empty reference", {}, {9000}, 0, false, -1, -1},
    };
    for (const auto& c : cases) {
        // Index starts at 99 so the rows that expect 99 prove it was not written.
        int index = 99;
        EXPECT_EQ(CompareDurations(c.reference, c.measured, c.start, 0.15f, 0.15f, index, c.acceptLonger),
                  c.expected)
            << c.what;
        EXPECT_EQ(index, c.expectedIndex) << c.what;
    }
}

TEST(CompareDurations, LongListsEndingInASpaceSkipTheLastRun) {
    // From 410 entries on, lists of equal length whose reference ends with a
    // space match without a look at the last position, even with a mark there.
    for (const int size : {410, 408}) {
        DurationList reference;
        for (int i = 0; i < size; ++i)
            reference.push_back(i % 2 == 0 ? 5600 : -5600);
        DurationList measured = reference;
        measured.back() = 500;
        int index = 99;
        EXPECT_EQ(CompareDurations(reference, measured, 0, 0.15f, 0.15f, index), size == 410 ? 1 : -3)
            << size;
    }
}

// SymbolError returns the largest deviation among the positions the shape counts: 2 for marks and
// spaces, 1 for marks only, 0 for spaces only. Every position must still fit. Against 1000 and
// -1000, measured 1100 and -1140 deviate by 0.10 and 0.14. Unlike WithinTolerance, the bound here
// is inclusive. With absolute tolerances the deviation itself is returned: -1190 is 190 off, which
// is within 200.
TEST(SymbolError, LargestCountedDeviationWithInclusiveBounds) {
    const DurationList reference{1000, -1000};
    const struct {
        DurationList measured;
        float spaceTol, markTol;
        int shape;
        bool fits;
        double error;
    } cases[] = {
        {{1100, -1140}, 0.15f, 0.15f, 2, true, 0.14},
        {{1100, -1140}, 0.15f, 0.15f, 1, true, 0.10},        // marks only
        {{1140, -1100}, 0.15f, 0.15f, 0, true, 0.10},        // spaces only
        {{1100, -1200}, 0.15f, 0.15f, 1, false, NoFitError}, // an uncounted space must still fit
        {{1150, -1000}, 0.15f, 0.15f, 2, true, 0.15},        // the bound is inclusive
        {{1100, 1000}, 0.15f, 0.15f, 2, false, NoFitError},  // sign conflict
        {{1090, -1190}, 200.0f, 100.0f, 2, true, 190.0},     // absolute deviations
        {{1101, -1000}, 200.0f, 100.0f, 2, false, NoFitError},
    };
    for (const auto& c : cases) {
        double error = -1;
        EXPECT_EQ(SymbolError(reference, c.measured, 0, c.spaceTol, c.markTol, c.shape, error), c.fits)
            << c.measured[0] << "," << c.measured[1];
        EXPECT_NEAR(error, c.error, 1e-9) << c.measured[0] << "," << c.measured[1];
    }
    double error = -1;
    // A start of 2 lies past both two-entry lists, so nothing is compared and the error is 0.
    EXPECT_TRUE(SymbolError(reference, {1000, -1000}, 2, 0.15f, 0.15f, 2, error)) << "nothing to compare";
    EXPECT_EQ(error, 0);

    // Up to a position: what lies beyond it neither counts nor fails.
    EXPECT_TRUE(SymbolErrorUpTo(reference, {1100, 1000}, 0, 0, 0.15f, 0.15f, 2, error));
    EXPECT_NEAR(error, 0.1, 1e-9);
    EXPECT_FALSE(SymbolErrorUpTo(reference, {1100, 1000}, 0, 1, 0.15f, 0.15f, 2, error));
    EXPECT_TRUE(SymbolErrorUpTo(reference, {1100, -1000}, 1, 0, 0.15f, 0.15f, 2, error))
        << "nothing to compare";
    EXPECT_EQ(error, 0);
}

// Each symbol gets the largest deviation, under the shape, over the positions where its runs
// differ from another symbol's, so shared runs never count. In the third row the marks differ,
// 2000 against 3000, and measured 2600 is 600/2000 = 0.3 off the first and 400/3000 off the
// second. In the fourth row only positions 2 and 3 differ, being sent by symbol 1 alone, and 1200
// against 1000 gives 0.2.
TEST(ErrorsWhereSymbolsDiffer, OnlyPositionsWhereTheSymbolsDifferCount) {
    const struct {
        const char* what;
        std::vector<DurationList> sent;
        DurationList measured;
        int from;
        float spaceTol;
        int shape;
        std::vector<double> errors;
    } cases[] = {
        {"a space before the digit and the digit's mark, both far off, count for neither",
         {{-2780, 1670, -6110}, {-2780, 1670, -7780}},
         {-2190, 1990, -7200},
         0,
         0.4f,
         0,
         {1090.0 / 6110, 580.0 / 7780}},
        {"a mark both symbols send counts for neither, though the shape counts marks",
         {{5000, -10000}, {5000, -15000}},
         {6900, -13500},
         0,
         0.4f,
         2,
         {0.35, 0.1}},
        {"the shape still decides which of the differing positions count",
         {{2000, -3000}, {3000, -2000}},
         {2600, -2400},
         0,
         0.3f,
         1,
         {0.3, 400.0 / 3000}},
        {"runs only one symbol sends differ",
         {{1000, -1000}, {1000, -1000, 1000, -1000}},
         {1000, -1100, 1200, -1000},
         0,
         0.3f,
         2,
         {0.0, 0.2}},
        {"measured from a later position, in absolute deviations",
         {{3000, -4000}, {4000, -4000}},
         {99, 3500, -5000},
         1,
         600.0f,
         2,
         {500.0, 500.0}},
        {"a symbol alone has nothing to tell it from", {{1000, -1000}}, {1500, -1500}, 0, 0.3f, 2, {0.0}},
    };
    for (const auto& c : cases) {
        std::vector<const DurationList*> sent;
        for (const DurationList& runs : c.sent)
            sent.push_back(&runs);
        // One slot per symbol, preset to -1, so a slot left unwritten would fail the check.
        std::vector<double> errors(sent.size(), -1);
        ErrorsWhereSymbolsDiffer(sent, c.measured, c.from, c.spaceTol, c.shape, errors);
        ASSERT_EQ(errors.size(), c.errors.size()) << c.what;
        for (std::size_t k = 0; k < errors.size(); ++k)
            EXPECT_NEAR(errors[k], c.errors[k], 1e-9) << c.what << ", symbol " << k;
    }
}

// ComparePairs matches the measured list against the reference's pair periods. 5000 against 4000
// is outside 15%, unless the flag leaves the last period out. The reference may have one period
// more than the measured list, but three periods against one give -2.
TEST(PairPeriodComparisons, ComparePairsMaxDevAndAt) {
    // Pair periods of the reference durations: 2000 and 4000 (the lone final mark is left out).
    const DurationList reference{1000, -1000, 1000, -3000, 1000};
    EXPECT_EQ(ComparePairs(reference, {2000, 4000}, 0, 0.15f), 1);
    EXPECT_EQ(ComparePairs(reference, {2000, 5000}, 0, 0.15f), -1);
    EXPECT_EQ(ComparePairs(reference, {2000, 5000}, 0, 0.15f, true), 1) << "the last period left out";
    EXPECT_EQ(ComparePairs(reference, {2000, 5000}, -3, 0.15f), -1) << "a negative start counts as 0";
    EXPECT_EQ(ComparePairs(reference, {2000}, 0, 0.15f), 1) << "one period more is still a match";
    EXPECT_EQ(ComparePairs(reference, {2500}, 0, 0.15f), 1)
        << "the last measured period, which may still grow, is left out while the reference has more";
    EXPECT_EQ(ComparePairs({1000, -1000, 1000, -1000, 1000, -1000}, {2000}, 0, 0.15f), -2);

    double error = -1;
    // CompareDurationsMaxDev reports the largest relative deviation of the periods: 2100 and 3800
    // are each 0.05 off 2000 and 4000. A failed fit sets NoFitError.
    EXPECT_TRUE(CompareDurationsMaxDev(reference, {2100, 3800}, 0, 0.15f, error));
    EXPECT_NEAR(error, 0.05, 1e-9);
    EXPECT_FALSE(CompareDurationsMaxDev(reference, {2100, 4800}, 0, 0.15f, error));
    EXPECT_EQ(error, NoFitError);
    EXPECT_TRUE(CompareDurationsMaxDev(reference, {2000, 4000}, -1, 0.15f, error)) << "negative start";

    int index = 99;
    // CompareDurationsAt takes the reference as a list of periods already. It sets index to the
    // first period that fails, 4700 against 4000 at position 1, and returns -2 when the reference
    // has two more periods.
    EXPECT_EQ(CompareDurationsAt({2000, 4000, 2000}, {2000, 4000, 2000}, 0, 0.15f, index), 1);
    EXPECT_EQ(CompareDurationsAt({2000, 4000, 2000}, {2000, 4700, 2000}, 0, 0.15f, index), -1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(CompareDurationsAt({2000, 4000, 2000}, {2000, 4000}, 0, 0.15f, index), 1);
    EXPECT_EQ(CompareDurationsAt({2000, 4000, 2000}, {2000, 4700}, 0, 0.15f, index), 1)
        << "the last measured period is left out while the reference has more";
    EXPECT_EQ(CompareDurationsAt({2000, 4000, 2000}, {2000}, 0, 0.15f, index), -2);
}

TEST(CompareTotal, SumsUpToTheLastSharedEntryAgainstTheSecondList) {
    // Only entries before the last shared one are summed, as magnitudes. With one entry each there
    // is nothing to sum, so even 1000 against 5000 matches.
    EXPECT_EQ(CompareTotal({1000}, {5000}, 0.15f), 1) << "nothing to compare";
    // Sums over the first two entries: 2000 and 2200; the third entries are left out.
    EXPECT_EQ(CompareTotal({1000, -1000, 1000}, {1100, -1100, 99999}, 0.15f), 1);
    EXPECT_EQ(CompareTotal({1000, -1000, 1000}, {3000, -3000, 1000}, 0.15f), -1);
    // The tolerance is taken from the second list's total.
    EXPECT_EQ(CompareTotal({1000, -1000, 0}, {875, -875, 0}, 0.14f), -1);
    EXPECT_EQ(CompareTotal({875, -875, 0}, {1000, -1000, 0}, 0.14f), 1);
}

} // namespace
