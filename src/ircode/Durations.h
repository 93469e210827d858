#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Duration lists, the timing lists they are parsed from, and their merging into
// mark and space runs and pair periods.

// A duration list in tenths of a microsecond (positive: mark, zero or negative:
// space), or any list of integers.
using DurationList = std::vector<std::int32_t>;

// Timing-list items "x" and "-x": a mark or a space lasting up to the frame period
// inside a fixed part, a plain number anywhere else.
inline constexpr std::int32_t FillMarkValue = 16777215;
inline constexpr std::int32_t FillSpaceValue = -16777215;

// The most items ParseIntList stores.
inline constexpr std::size_t MaxIntListItems = 10240;

// Parses items separated by `separator`. A trailing separator is allowed; an empty
// piece in the middle, a blank after a number or a non-number fails. On failure
// (and on more than MaxIntListItems items) `ok` is false and `list` holds
// MaxIntListItems entries: the items parsed so far followed by its former
// entries (zeros where it had none). An empty or blank text empties the list.
void ParseIntList(std::string_view text, char separator, bool& ok, DurationList& list);

// Comma-separated items: the number parsed, 0 on failure. A blank text returns 0
// and leaves `list` untouched; otherwise `list` is replaced by ParseIntList's.
int ParseIntListCount(std::string_view text, DurationList& list);

// The index of the last entry of a list, -1 for an empty one.
inline int LastIndex(const DurationList& list) {
    return static_cast<int>(list.size()) - 1;
}

// Merges the first Count entries into alternating mark and space runs (a 0 after
// a space starts a mark run). Count 0 leaves `merged` untouched.
void MergeRuns(const DurationList& list, int count, DurationList& merged);
int MergeRunsCount(const DurationList& list, int count);
// Merges from the first mark on, skipping zeros; a final space run is dropped.
void MergeRunsFromFirstMark(const DurationList& list, int count, DurationList& merged);
// Each mark plus the space after it; a leading space and a final lone mark are
// left out.
void PairPeriods(const DurationList& list, DurationList& periods);
void PairPeriodsOfRuns(const DurationList& list, int count, DurationList& periods);
// Sum of the absolute values of entries 0 to n.
std::int64_t SumAbs(const DurationList& list, int n);
// The number of entries not counting a final space.
int LastIndexAdjusted(const DurationList& list);
void PrependValue(const DurationList& list, std::int32_t value, DurationList& out);
