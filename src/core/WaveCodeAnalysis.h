#pragma once

#include "core/IRDecoding.h"
#include "core/NewWaveGeshi.h"
#include "core/treeFunc.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
int CompareDurations(const UserStrArray& reference, const UserStrArray& measured, int start, float spaceTol,
                     float markTol, int& matchIndex, bool acceptLongerMeasured = false);

// The worst relative (or absolute) deviation of the measured durations from the
// reference from `start` on, for choosing among code symbols. `shape` says which
// deviations count: 0 spaces only, 1 marks only, 2 both; every position must
// still lie within its tolerance (bounds inclusive). False, with NoFitError,
// when a position does not fit; True with 0 when there is nothing to compare.
bool SymbolError(const UserStrArray& reference, const UserStrArray& measured, int start, float spaceTol,
                 float markTol, int shape, double& error);

// Compares the pair periods of the reference durations with measured pair
// periods from `start` on, with one tolerance for both. 1 a match, -1 a period
// out of tolerance, -2 the reference has two or more periods more. With
// `skipLast` the last period that would be compared is left out.
int ComparePairs(const UserStrArray& reference, const UserStrArray& measuredPairs, int start, float tol,
                 bool skipLast = false);

// SymbolError over the pair periods of the reference durations against measured
// pair periods, with one tolerance and every deviation counted.
bool CompareDurationsMaxDev(const UserStrArray& reference, const UserStrArray& measuredPairs, int start,
                            float tol, double& error);

// Compares reference pair periods with measured pair periods from `start` on.
// 1 a match, -1 a period out of tolerance (its position in `matchIndex`), -2
// the reference has two or more periods more.
int CompareDurationsAt(const UserStrArray& referencePairs, const UserStrArray& measuredPairs, int start,
                       float tol, int& matchIndex);

// Compares the total time of both lists over the entries both have (the last
// shared one left out): 1 within tolerance or nothing to compare, else -1.
int CompareTotal(const UserStrArray& a, const UserStrArray& b, float tol);

// --- Decoding against the protocol table ---

// One format that decoded a learned signal.
struct TMyParamsList {
    std::int32_t FormatIndex = -1; // index in the protocol table
    std::string ProtocolId;        // at most 7 bytes
    std::string Name;              // the format's name, at most 18 bytes
    std::int32_t CarrierHz = 0;    // the learned carrier the caller passed
    std::uint8_t FrameRepeat = 0;  // the repetition count of the try that decoded
    double DecodedAt = 0;          // day count of the call
    std::uint8_t Flag1 = 0;
    std::uint8_t Flag2 = 0;
    TTrueParaArray Params;
    // Kept with the result by callers that store them; empty when decoded.
    TWaveSpitList Labels;
    UserStrArray Durations;
};
using TMyParamsListArr = std::vector<TMyParamsList>;

// A learned carrier that skips the carrier test.
inline constexpr std::int32_t AnyCarrier = -1;

// Whether a format of carrier `formatHz` is tried for a signal learned with
// `learnedHz`: AnyCarrier tries every format, a learned carrier of 1000 Hz or
// less only formats without a carrier (1000 Hz or less), and a higher one the
// formats with a carrier within `carrierTol` of it.
bool CarrierAdmitsFormat(std::int32_t learnedHz, std::uint32_t formatHz, double carrierTol);

// Tries every format of the protocol table of the chosen classes (3 and 4 with
// `only34`, else 0 to 2) that the carrier test admits, with the shared engine;
// every format that decodes gives a result, in table order. Errors of formulas
// and digit counts reach the caller. Returns 1.
int DecodeWithAllFormats(const UserStrArray& Wave, TMyParamsListArr& Results, std::int32_t CarrierHz,
                         double SpaceTol, double MarkTol, double WaveTol, double CarrierTol, bool Only34);

// Tries one format. False, with no result, when the carrier test rejects it (or
// the index is not in the table); otherwise true, with one result when it
// decoded, or with `AllowEmpty` a result of format index -1 holding the last
// try's repetition count and partly filled parameters.
bool DecodeWithFormat(const UserStrArray& Wave, TMyParamsListArr& Results, std::int32_t CarrierHz,
                      double SpaceTol, double MarkTol, double WaveTol, double CarrierTol, int FormatIndex,
                      bool AllowEmpty);

// One rung of the tolerance ladder of DecodeDurations.
struct TToleranceSet {
    double SpaceTol;
    double MarkTol;
    double WaveTol;
    double CarrierTol;
    int MaxFrameTries;
};
// Ever looser tolerances; the identification stops at the first rung that finds anything.
inline constexpr TToleranceSet ToleranceLadder[] = {
    {0.15, 0.15, 0.8, 0.8, 2}, {0.3, 0.3, 0.9, 0.8, 2}, {0.4, 0.4, 0.9, 0.8, 2}, {0.3, 0.3, 0.9, 0.8, 1}};

// The standard identification of a learned signal: DecodeWithAllFormats over the
// ordinary classes up the tolerance ladder, then ResolvePid43Family. An error
// shows message text 19 and leaves the results found before it.
void DecodeDurations(const UserStrArray& Wave, std::int32_t CarrierHz, TMyParamsListArr& Results);

// The three bi-phase formats "PID0043", "PID0044" and "PID0045" decode the same
// signals; when one of them is among the results, only the one that the mean
// length of the first durations and the carrier choose is kept, alone.
void ResolvePid43Family(const UserStrArray& Wave, TMyParamsListArr& Results);
bool IsPid43Family(std::string_view pid);
