/*
 * Turns timing text into duration lists and reshapes them. BuildRuns folds neighbouring entries of
 * one kind into alternating mark and space runs, and MergeRuns, MergeRunsCount and
 * MergeRunsFromFirstMark apply it to a prefix whose count is first clamped to the list size.
 * PairPeriods then pairs those runs into mark-plus-space periods. Sums are taken in 64 bits and
 * saturated to the 32-bit range, so long runs never wrap.
 */
#include "ircode/Durations.h"
#include "ircode/TextFields.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

// One timing-list item: "x" and "-x" are the fill values, anything else a number.
std::optional<std::int32_t> ParseListItem(std::string_view piece) {
    // Only these four spellings take the fill values; every other piece goes to ParseInt32.
    if (piece == "x" || piece == "X")
        return FillMarkValue;
    if (piece == "-x" || piece == "-X")
        return FillSpaceValue;
    return ParseInt32(piece);
}

// Saturates rather than wraps, because run sums and pair periods are added in 64 bits and may
// leave the 32-bit range.
std::int32_t ClampToInt32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

int ClampCount(const DurationList& list, int count) {
    return std::clamp(count, 0, static_cast<int>(list.size()));
}

// Alternating mark and space runs of list[first, end), the last run included. A run
// is a mark run when its first entry is > 0; after that the kind alternates, so a
// 0 following a space opens a mark run of length 0.
DurationList BuildRuns(const DurationList& list, int first, int end, bool skipZeros) {
    // Needs first < end <= size; every caller checks for a count of zero before calling. The first
    // entry is never skipped, even with skipZeros. Example: [5, 3, -2, 0, 4] gives [8, -2, 4],
    // because the 0 opens a mark run that the 4 then joins.
    DurationList runs;
    std::int64_t run = list[first];
    bool mark = run > 0;
    for (int i = first + 1; i < end; ++i) {
        const std::int32_t e = list[i];
        if (skipZeros && e == 0)
            continue;
        if (mark ? e > 0 : e < 0) {
            run += e;
        } else {
            runs.push_back(ClampToInt32(run));
            run = e;
            mark = !mark;
        }
    }
    runs.push_back(ClampToInt32(run));
    return runs;
}

} // namespace

void ParseIntList(std::string_view text, char separator, bool& ok, DurationList& list) {
    // Cleared first so that every early return below reports failure.
    ok = false;
    if (TrimBlanks(text).empty()) {
        list.clear();
        return;
    }
    // Items overwrite the list's entries from the start; only a failure fills it
    // up to the full capacity, keeping its entries after the items stored.
    std::size_t stored = 0;
    auto store = [&](std::string_view piece) {
        const auto value = ParseListItem(piece);
        // The limit is checked before storing, so the item after the MaxIntListItems-th one fails.
        if (!value || stored == MaxIntListItems) {
            list.resize(MaxIntListItems);
            return false;
        }
        if (stored < list.size())
            list[stored] = *value;
        else
            list.push_back(*value);
        ++stored;
        return true;
    };
    std::size_t pos = 0;
    for (std::size_t found; (found = text.find(separator, pos)) != std::string_view::npos; pos = found + 1) {
        const std::string_view piece = text.substr(pos, found - pos);
        // Example: "1,,2" stops at the empty piece, and ",2" is then parsed as a single item.
        if (TrimBlanks(piece).empty())
            break; // the rest of the text, separator included, becomes the last piece
        if (!store(piece))
            return;
    }
    const std::string_view rest = text.substr(pos);
    if (!TrimBlanks(rest).empty() && !store(rest))
        return;
    // Cuts off the former entries beyond the items parsed, when the list was longer.
    list.resize(stored);
    ok = true;
}

int ParseIntListCount(std::string_view text, DurationList& list) {
    if (TrimBlanks(text).empty())
        return 0;
    bool ok = false;
    DurationList parsed;
    // Parsing into an empty temporary means that on failure `list` receives the padding as zeros
    // after the items parsed.
    ParseIntList(text, ',', ok, parsed);
    list = std::move(parsed);
    return ok ? static_cast<int>(list.size()) : 0;
}

void MergeRuns(const DurationList& list, int count, DurationList& merged) {
    count = ClampCount(list, count);
    if (count == 0)
        return;
    merged = BuildRuns(list, 0, count, false);
}

int MergeRunsCount(const DurationList& list, int count) {
    count = ClampCount(list, count);
    return count == 0 ? 0 : static_cast<int>(BuildRuns(list, 0, count, false).size());
}

void MergeRunsFromFirstMark(const DurationList& list, int count, DurationList& merged) {
    count = ClampCount(list, count);
    if (count == 0)
        return;
    const auto firstMark =
        std::find_if(list.begin(), list.begin() + count, [](std::int32_t e) { return e > 0; });
    // With no mark in range, merging starts at entry 0.
    const int first = firstMark == list.begin() + count ? 0 : static_cast<int>(firstMark - list.begin());
    DurationList runs = BuildRuns(list, first, count, true);
    // BuildRuns always returns at least one run, so back() is valid here.
    if (runs.back() < 0)
        runs.pop_back();
    merged = std::move(runs);
}

void PairPeriods(const DurationList& list, DurationList& periods) {
    periods.clear();
    const int n = static_cast<int>(list.size()) - 1;
    if (n <= 0)
        return;
    // Example: [-1, 5, -2, 6] gives s=1, n=3 and m=2, so there is one period of 7; the final lone
    // mark is left out.
    const int s = list[0] < 0 ? 1 : 0;
    const int m = n + (list[n] <= 0 ? 1 : 0) - s;
    if (m <= 1)
        return;
    periods.resize(static_cast<std::size_t>(m / 2));
    for (int i = 0; i < m / 2; ++i) {
        const std::int64_t mark = list[2 * i + s];
        const std::int64_t space = list[2 * i + s + 1];
        periods[i] = ClampToInt32(std::abs(mark) + std::abs(space));
    }
}

void PairPeriodsOfRuns(const DurationList& list, int count, DurationList& periods) {
    DurationList runs;
    MergeRuns(list, count, runs);
    PairPeriods(runs, periods);
}

std::int64_t SumAbs(const DurationList& list, int n) {
    // A negative n sums nothing; an n past the end stops at the last entry.
    const int last = std::min(n, static_cast<int>(list.size()) - 1);
    std::int64_t sum = 0;
    for (int i = 0; i <= last; ++i)
        sum += std::abs(std::int64_t{list[i]});
    return sum;
}

int LastIndexAdjusted(const DurationList& list) {
    if (list.empty())
        return 0;
    const int length = static_cast<int>(list.size());
    // A final 0 counts as a mark here, since only strictly negative entries are taken as a space.
    return list.back() < 0 ? length - 1 : length;
}

void PrependValue(const DurationList& list, std::int32_t value, DurationList& out) {
    // Built in a temporary so that `out` may be the same object as `list`.
    DurationList result;
    result.reserve(list.size() + 1);
    result.push_back(value);
    result.insert(result.end(), list.begin(), list.end());
    out = std::move(result);
}
