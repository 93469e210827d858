/*
 * Compares lists of signed durations, marks positive and spaces negative, against a reference
 * using a space and a mark tolerance. A tolerance of 1 or more is an absolute duration; below 1 it
 * is a fraction of the reference run. WithinTolerance is the per-run test behind the Compare
 * functions, while the error functions report the largest deviation instead. WithinTolerance and
 * LargestDeviation reject opposite signs before they test lengths.
 */
#include "ircode/DurationMatch.h"

#include "ircode/Durations.h"
#include "platform/Numeric.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

bool IsMark(std::int32_t duration) {
    return duration > 0;
}

bool OppositeSigns(std::int64_t a, std::int64_t b) {
    return (a > 0 && b < 0) || (a < 0 && b > 0);
}

// The length of a duration, in 64 bits: a learned duration may be the most
// negative 32-bit value, whose length does not fit 32 bits.
std::int64_t Length(std::int32_t duration) {
    return std::llabs(static_cast<std::int64_t>(duration));
}

// The tolerances are single precision in the data, but the product with the
// reference is formed and rounded in double precision, so that 30 x 0.15 gives
// 5 (the float product 4.5 would round to 4).
std::int64_t RoundedProduct(std::int64_t reference, float tol) {
    return platform::RoundHalfEvenToInt64(static_cast<double>(reference) * static_cast<double>(tol));
}

// Shared core of SymbolError and CompareDurationsMaxDev: the largest counted
// deviation over the positions from `start` to the last one both lists have.
template <typename CountsFn>
bool LargestDeviation(const DurationList& reference, const DurationList& measured, int start, int upTo,
                      float spaceTol, float markTol, CountsFn counts, double& error) {
    // Whenever false is returned, error stays NoFitError. An empty range counts as a fit with
    // error 0.
    error = NoFitError;
    start = std::max(start, 0);
    const int last = std::min({LastIndex(reference), LastIndex(measured), upTo});
    if (last < start) {
        error = 0;
        return true;
    }
    const bool relative = spaceTol < 1.0f;
    double largest = 0;
    for (int i = start; i <= last; ++i) {
        const std::int64_t a = reference[i];
        const std::int64_t b = measured[i];
        if (OppositeSigns(a, b))
            return false;
        double d = static_cast<double>(std::llabs(b - a));
        // Relative mode divides by the reference run: reference 500 and measured 560 at 0.2 give
        // 0.12. A zero reference run keeps the absolute difference.
        if (relative && a != 0)
            d /= static_cast<double>(std::llabs(a));
        const bool mark = a > 0;
        // A deviation equal to the tolerance passes here. Runs that the shape does not count are
        // still checked; they are only left out of the largest.
        if (d > static_cast<double>(mark ? markTol : spaceTol))
            return false;
        if (counts(mark))
            largest = std::max(largest, d);
    }
    error = largest;
    return true;
}

// Which deviations a symbol shape counts: 0 spaces only, 1 marks only, 2 both.
bool CountedByShape(int shape, bool mark) {
    // Any shape other than 0 or 1 counts both, like 2.
    return mark ? shape != 0 : shape != 1;
}

// Whether the symbols do not all send the same run at `position`: a symbol
// whose runs end before it differs from those that send one there.
bool SymbolsDifferAt(std::span<const DurationList* const> sent, std::size_t position) {
    // sent must not be empty. When the first symbol is too short, the symbols count as differing.
    const DurationList& first = *sent.front();
    return std::ranges::any_of(sent, [&](const DurationList* runs) {
        return runs->size() <= position || first.size() <= position || (*runs)[position] != first[position];
    });
}

} // namespace

bool WithinTolerance(std::int32_t measured, std::int32_t reference, float spaceTol, float markTol) {
    if (OppositeSigns(measured, reference))
        return false;
    std::int64_t t;
    if (spaceTol >= 1.0f)
        t = platform::RoundHalfEvenToInt64(measured > 0 ? markTol : spaceTol);
    else
        t = measured > 0 ? RoundedProduct(reference, markTol) : -RoundedProduct(reference, spaceTol);
    const std::int64_t m = Length(measured);
    const std::int64_t r = Length(reference);
    return r - t < m && m < r + t;
}

// Positions from start up to, but not including, the last shared index report their first misfit
// as -1 with matchIndex. Empty lists give -1 with matchIndex -1. After that, the last shared run
// picks the result: 1 fits, 2 means extra measured runs were accepted, -3 opposite signs, -4 out
// of tolerance, -5 a reference two or more runs longer, -6 one extra reference mark.
int CompareDurations(const DurationList& reference, const DurationList& measured, int start, float spaceTol,
                     float markTol, int& matchIndex, bool acceptLongerMeasured) {
    const int highA = LastIndex(reference);
    const int highB = LastIndex(measured);
    if (highA < 0 || highB < 0) {
        matchIndex = -1;
        return -1;
    }
    const int m = std::min(highA, highB);
    for (int i = std::max(start, 0); i < m; ++i) {
        if (!WithinTolerance(measured[i], reference[i], spaceTol, markTol)) {
            matchIndex = i;
            return -1;
        }
    }
    // Long signals that end alike are taken as matching without their last run.
    if (highA >= 409 && highA == highB && !IsMark(reference[highA]))
        return 1;

    const std::int32_t a = reference[m];
    const std::int32_t b = measured[m];
    const bool lastFits = WithinTolerance(b, a, spaceTol, markTol);
    int result = 1;
    if (OppositeSigns(a, b))
        result = -3;
    else if (highA < highB)
        result = (acceptLongerMeasured || Length(a) < Length(b)) ? 2 : (lastFits ? 1 : -4);
    else if (highA == highB)
        result = (!IsMark(a) || Length(a) < Length(b) || lastFits) ? 1 : -4;
    else if (highA == highB + 1)
        result = IsMark(reference[highA]) ? -6 : (lastFits ? 1 : -4);
    else
        result = -5;
    if (result < 0)
        matchIndex = m;
    return result;
}

bool SymbolError(const DurationList& reference, const DurationList& measured, int start, float spaceTol,
                 float markTol, int shape, double& error) {
    return SymbolErrorUpTo(reference, measured, start, std::numeric_limits<int>::max(), spaceTol, markTol,
                           shape, error);
}

bool SymbolErrorUpTo(const DurationList& reference, const DurationList& measured, int start, int last,
                     float spaceTol, float markTol, int shape, double& error) {
    return LargestDeviation(
        reference, measured, start, last, spaceTol, markTol,
        [shape](bool mark) { return CountedByShape(shape, mark); }, error);
}

void ErrorsWhereSymbolsDiffer(std::span<const DurationList* const> sent, const DurationList& measured,
                              int from, float spaceTol, int shape, std::span<double> errors) {
    // errors needs one entry per symbol. Only positions where the symbols disagree are scored,
    // laid against measured from `from`, with no sign or tolerance check.
    const bool relative = spaceTol < 1.0f;
    const auto first = static_cast<std::size_t>(std::max(from, 0));
    std::size_t longest = 0;
    for (std::size_t k = 0; k < sent.size(); ++k) {
        errors[k] = 0;
        longest = std::max(longest, sent[k]->size());
    }
    for (std::size_t i = 0; i < longest && first + i < measured.size(); ++i) {
        if (!SymbolsDifferAt(sent, i))
            continue;
        for (std::size_t k = 0; k < sent.size(); ++k) {
            const DurationList& runs = *sent[k];
            if (i >= runs.size())
                continue;
            const std::int64_t a = runs[i];
            if (!CountedByShape(shape, a > 0))
                continue;
            double d = static_cast<double>(std::llabs(measured[first + i] - a));
            if (relative && a != 0)
                d /= static_cast<double>(std::llabs(a));
            errors[k] = std::max(errors[k], d);
        }
    }
}

int ComparePairs(const DurationList& reference, const DurationList& measuredPairs, int start, float tol,
                 bool skipLast) {
    // The reference is turned into periods first, and tol serves marks and spaces. When the
    // periods outnumber the measured entries, the last measured entry is skipped. The result is -2
    // when measured is two or more entries short.
    start = std::max(start, 0);
    DurationList periods;
    PairPeriods(reference, periods);
    const int highP = LastIndex(periods);
    const int highB = LastIndex(measuredPairs);
    int last = highP > highB ? highB - 1 : highP;
    if (skipLast)
        --last;
    for (int i = start; i <= last; ++i)
        if (!WithinTolerance(measuredPairs[i], periods[i], tol, tol))
            return -1;
    return highB + 1 < highP ? -2 : 1;
}

bool CompareDurationsMaxDev(const DurationList& reference, const DurationList& measuredPairs, int start,
                            float tol, double& error) {
    // Every position counts toward the error, marks and spaces alike.
    DurationList periods;
    PairPeriods(reference, periods);
    return LargestDeviation(
        periods, measuredPairs, start, std::numeric_limits<int>::max(), tol, tol, [](bool) { return true; },
        error);
}

int CompareDurationsAt(const DurationList& referencePairs, const DurationList& measuredPairs, int start,
                       float tol, int& matchIndex) {
    // Works like ComparePairs on a reference already in pairs, without skipLast, and records the
    // first misfit.
    start = std::max(start, 0);
    const int highA = LastIndex(referencePairs);
    const int highB = LastIndex(measuredPairs);
    const int last = highB < highA ? highB - 1 : highA;
    for (int i = start; i <= last; ++i) {
        if (!WithinTolerance(measuredPairs[i], referencePairs[i], tol, tol)) {
            matchIndex = i;
            return -1;
        }
    }
    return highB + 1 < highA ? -2 : 1;
}

int CompareTotal(const DurationList& a, const DurationList& b, float tol) {
    // Both sums run through SumAbs up to one below the last shared index, and b's total serves as
    // the reference. Lists with fewer than two runs count as a match.
    const int last = std::min(LastIndex(a), LastIndex(b)) - 1;
    if (last < 0)
        return 1;
    const auto sumA = static_cast<std::int32_t>(SumAbs(a, last));
    const auto sumB = static_cast<std::int32_t>(SumAbs(b, last));
    return WithinTolerance(sumA, sumB, tol, tol) ? 1 : -1;
}
