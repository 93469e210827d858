#pragma once

#include "data/CodeSet.h"
#include "ircode/Durations.h"
#include "ircode/FormatTree.h"
#include "ircode/ProtocolEngine.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Identification of learned signals: decoding a duration list against every
// format of the protocol table with the shared engine, up a ladder of ever
// looser tolerances.

// One format that decoded a learned signal.
struct Identification {
    std::int32_t FormatIndex = -1; // index in the protocol table
    std::string ProtocolId;        // at most 7 bytes
    std::string Name;              // the format's name, at most 18 bytes
    std::int32_t CarrierHz = 0;    // the learned carrier the caller passed
    std::uint8_t FrameRepeat = 0;  // the repetition count of the try that decoded
    double DecodedAt = 0;          // day count of the call
    std::uint8_t Flag1 = 0;
    std::uint8_t Flag2 = 0;
    std::vector<FormatParam> Params;
    // Kept with the result by callers that store them; empty when decoded.
    std::vector<WaveLabel> Labels;
    DurationList Durations;
};

// A learned carrier that skips the carrier test.
inline constexpr std::int32_t AnyCarrier = -1;

// Whether a format of carrier `formatHz` is tried for a signal learned with
// `learnedHz`: AnyCarrier tries every format, a learned carrier of 1000 Hz or
// less only formats without a carrier (1000 Hz or less), and a higher one the
// formats with a carrier within `carrierTol` of it.
bool CarrierAdmitsFormat(std::int32_t learnedHz, std::uint32_t formatHz, double carrierTol);

// Tries every format of the protocol table of the chosen classes (3 and 4 with
// `only34`, else 0 to 2) that the carrier test admits, with the shared engine;
// every format that decodes gives a result, in table order. A capture read as
// cut short by its learner gives no such reading when a tried format that
// keeps its key in a later frame could have sent it, its key not yet whole
// where the capture stops: the capture does not tell which key it holds.
// Errors of formulas and digit counts reach the caller. Returns 1.
int DecodeWithAllFormats(const DurationList& Wave, std::vector<Identification>& Results,
                         std::int32_t CarrierHz, double SpaceTol, double MarkTol, double WaveTol,
                         double CarrierTol, bool Only34);

// Tries one format. False, with no result, when the carrier test rejects it (or
// the index is not in the table); otherwise true, with one result when it
// decoded, or with `AllowEmpty` a result of format index -1 holding the last
// try's repetition count and partly filled parameters.
bool DecodeWithFormat(const DurationList& Wave, std::vector<Identification>& Results, std::int32_t CarrierHz,
                      double SpaceTol, double MarkTol, double WaveTol, double CarrierTol, int FormatIndex,
                      bool AllowEmpty);

// One rung of the tolerance ladder of DecodeDurations.
struct ToleranceStep {
    double SpaceTol;
    double MarkTol;
    double WaveTol;
    double CarrierTol;
    int MaxFrameTries;
};
// Ever looser tolerances; the identification stops at the first rung that finds anything.
inline constexpr ToleranceStep ToleranceLadder[] = {
    {0.15, 0.15, 0.8, 0.8, 2}, {0.3, 0.3, 0.9, 0.8, 2}, {0.4, 0.4, 0.9, 0.8, 2}, {0.3, 0.3, 0.9, 0.8, 1}};

// One rung: the shared engine's frame tries set from the rung, then
// DecodeWithAllFormats over the ordinary classes at its tolerances. Errors
// reach the caller.
void DecodeAtStep(const DurationList& Wave, std::int32_t CarrierHz, const ToleranceStep& Step,
                  std::vector<Identification>& Results);

// The standard identification of a learned signal: DecodeWithAllFormats over the
// ordinary classes up the tolerance ladder, then ResolvePid43Family and
// PreferClosestCarrier. An error shows message text 19 and leaves the results
// found before it.
void DecodeDurations(const DurationList& Wave, std::int32_t CarrierHz, std::vector<Identification>& Results);

// Whether a format decodes the signal again at the stricter tolerances a
// chosen result must meet (space 0.15, mark 0.1, wave 0.3, carrier 0.2):
// DecodeWithFormat returned true and gave a result. A format whose formula
// fails does not accept.
bool AcceptedAtStricterTolerances(const DurationList& Wave, std::int32_t CarrierHz, int FormatIndex);

// Which of several results a learned key takes, first match wins: the first
// that passes the stricter check; the first of the slot's own format (when not
// negative); the first whose protocol id is exactly "PID0045"; the first of the
// preferred format (when not negative); else the first result, whose format
// becomes the preferred one. The only result is taken without a check. Returns
// the position in Results, -1 for no results.
int ChooseLearnedResult(const std::vector<Identification>& Results, int SlotFormat, int& PreferredFormat,
                        const std::function<bool(int FormatIndex)>& PassesStrictCheck);

// The same for a signal learned without a slot or a preferred format: the
// stricter check is AcceptedAtStricterTolerances.
int ChooseLearnedResult(const DurationList& Wave, std::int32_t CarrierHz,
                        const std::vector<Identification>& Results);

// The three bi-phase formats "PID0043", "PID0044" and "PID0045" decode the same
// signals; when one of them is among the results, only the one that the mean
// length of the first durations and the carrier choose is kept, alone.
void ResolvePid43Family(const DurationList& Wave, std::vector<Identification>& Results);
bool IsPid43Family(std::string_view pid);

// Formats that differ only in their carrier (NEC2 and Pioneer) decode the same
// values from one signal: of results with the same values, those whose format's
// carrier lies farther from the learned carrier than another's are dropped.
// Nothing changes when no carrier was measured.
void PreferClosestCarrier(std::vector<Identification>& Results);

// The values a key keeps of a result: its parameters in order without the
// optional ones (kind 4), at most eight; the rest 0.
std::array<std::int64_t, kColumnCodeParamCount> KeyValuesOfResult(const Identification& Result);
