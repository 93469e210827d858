#pragma once

#include "ircode/Durations.h"

#include <cstdint>
#include <span>

// Comparisons of an encoder output (the reference, merged into mark and space
// runs) with a learned signal (the measured list: its durations, or its pair
// periods for signals without a carrier). Durations are in tenths of a
// microsecond; positions are 0-based.
//
// A tolerance pair selects its mode with the space tolerance: 1.0 or more are
// absolute tolerances in tenths of a microsecond, below 1.0 fractions of the
// reference duration.

// The error SymbolError and CompareDurationsMaxDev report for a symbol that does not fit.
inline constexpr double NoFitError = 3.4e38;

// Whether the measured duration lies strictly inside the reference's tolerance
// band; the measured value's sign chooses the mark or the space tolerance.
bool WithinTolerance(std::int32_t measured, std::int32_t reference, float spaceTol, float markTol);

// Compares reference and measured durations from `start` on. Results: 1 a
// match; 2 a match whose measured last run exceeds the reference's (more of
// the signal may follow and merge into it); -1 a position before the last one
// out of tolerance; at the last compared position -3 opposite signs, -4 out of
// tolerance, -5 the reference has two or more entries more than the measured
// list, -6 it has one entry more and ends with a mark. On failure `matchIndex`
// is the position that failed (-1 when a list is empty). With
// `acceptLongerMeasured` a measured list that runs on always counts as 2.
int CompareDurations(const DurationList& reference, const DurationList& measured, int start, float spaceTol,
                     float markTol, int& matchIndex, bool acceptLongerMeasured = false);

// The worst relative (or absolute) deviation of the measured durations from the
// reference from `start` on, for choosing among code symbols. `shape` says which
// deviations count: 0 spaces only, 1 marks only, 2 both; every position must
// still lie within its tolerance (bounds inclusive). False, with NoFitError,
// when a position does not fit; True with 0 when there is nothing to compare.
bool SymbolError(const DurationList& reference, const DurationList& measured, int start, float spaceTol,
                 float markTol, int shape, double& error);
// SymbolError over the positions from `start` up to `last` at most.
bool SymbolErrorUpTo(const DurationList& reference, const DurationList& measured, int start, int last,
                     float spaceTol, float markTol, int shape, double& error);

// The errors of the code symbols that all fit a digit, each given by the runs
// it sent over the measured positions from `from` on (`sent[k]` for symbol k,
// into `errors[k]`): the largest counted deviation as SymbolError measures it,
// but only at the positions where the symbols do not all send the same run. A
// deviation where they agree, however large, tells none of them apart. The
// space tolerance selects relative or absolute deviations, as for SymbolError.
void ErrorsWhereSymbolsDiffer(std::span<const DurationList* const> sent, const DurationList& measured,
                              int from, float spaceTol, int shape, std::span<double> errors);

// Compares the pair periods of the reference durations with measured pair
// periods from `start` on, with one tolerance for both. 1 a match, -1 a period
// out of tolerance, -2 the reference has two or more periods more. With
// `skipLast` the last period that would be compared is left out.
int ComparePairs(const DurationList& reference, const DurationList& measuredPairs, int start, float tol,
                 bool skipLast = false);

// SymbolError over the pair periods of the reference durations against measured
// pair periods, with one tolerance and every deviation counted.
bool CompareDurationsMaxDev(const DurationList& reference, const DurationList& measuredPairs, int start,
                            float tol, double& error);

// Compares reference pair periods with measured pair periods from `start` on.
// 1 a match, -1 a period out of tolerance (its position in `matchIndex`), -2
// the reference has two or more periods more.
int CompareDurationsAt(const DurationList& referencePairs, const DurationList& measuredPairs, int start,
                       float tol, int& matchIndex);

// Compares the total time of both lists over the entries both have (the last
// shared one left out): 1 within tolerance or nothing to compare, else -1.
int CompareTotal(const DurationList& a, const DurationList& b, float tol);
