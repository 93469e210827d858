#pragma once

#include "data/CodeSet.h"
#include "data/Identify.h"
#include "ircode/Durations.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Pronto hex codes: words of one to four hexadecimal digits separated by single
// spaces. Word 0 selects the form:
//   0000  raw, modulated: frequency word F, once-burst pair count N1,
//         repeat-burst pair count N2, then N1 + N2 (mark, space) word pairs;
//   0100  raw, unmodulated: the same words, carrier 0;
//   5000, 5001, 6000, 900A  short forms of fixed protocols ("PID0045",
//         "PID0047", "PID0176", "PID0295") whose values sit in words 4 on.
// A raw code's time unit is F x 0.241246 us; a burst word w lasts w units.

inline constexpr double kProntoUnitPerFrequencyWord = 0.241246; // microseconds

using KeyValues = std::array<std::int64_t, kColumnCodeParamCount>;

// The protocol and values that a Pronto code stands for.
struct ProntoKeyCode {
    std::int32_t FormatIndex = -1; // protocol table index; -1 = no protocol decoded it
    KeyValues Values{};
};

// The passes of the identification of a raw code: each runs only while the
// ones before it found nothing. Their results are narrowed as a learned
// signal's are (ResolvePid43Family, PreferClosestCarrier).
inline constexpr ToleranceStep ProntoLadder[] = {
    {0.15, 0.15, 0.8, 0.8, 2}, {0.23, 0.23, 0.9, 0.8, 2}, {0.2, 0.2, 0.9, 0.8, 1}};

// Converts a Pronto code. A raw code gives true when it is well formed (with
// FormatIndex -1 when no protocol decodes it); a short form gives true when it
// is well formed and its protocol is in the protocol table. Malformed text
// gives false and never throws.
bool ProntoToKeyCode(std::string_view Text, ProntoKeyCode& Code);

// A raw code as a duration list in tenths of a microsecond (the once part, the
// repeat part once, the final space dropped) and its carrier (0 for 0100).
bool ProntoTextToDurations(std::string_view Text, DurationList& Durations, std::int32_t& CarrierHz);

// The bounds ProntoRawToDurations gives: OnceEnd is one past the last once
// duration counted from 1 (2 x N1 + 1); RepeatEnd is 2 x (N1 + N2), or 0
// without a repeat part.
struct ProntoBursts {
    DurationList Durations; // microseconds, marks positive, spaces negative
    std::size_t OnceEnd = 0;
    std::size_t RepeatEnd = 0;
    std::int32_t CarrierHz = 0;
};

// The raw words, two bytes each with the high byte first, as durations. False
// for fewer than six words, no burst pair, fewer words than the counts ask
// for, a frequency word of 0, or a burst too long for a duration list.
bool ProntoRawToDurations(std::span<const std::uint8_t> Bytes, ProntoBursts& Bursts);

// The once part, then Copies copies of the repeat part, then what follows it,
// in tenths of a microsecond; a final space is dropped. Bounds beyond the list
// are taken as its end.
void ExpandProntoRepeat(const ProntoBursts& Bursts, DurationList& Result, int Copies);
