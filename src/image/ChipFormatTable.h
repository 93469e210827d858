#pragma once

#include "ircode/FormatTree.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The chip format table of a family-1 remote: the small program from which the
// remote's chip replays every key of one protocol. The table holds the timing of
// the protocol's symbols and of its literal duration groups, and an op list that
// plays literals, symbols for the digits of the key's code data, the variant and
// gaps whose length also comes from the code data.
//
// All durations in a table are ticks of 1/3 microsecond. Multi-byte values are
// little-endian and every offset in the table is one byte, so a table is at most
// 256 bytes long. Layout:
//
//   0      variant count (alternatives of the first fixed part with alternatives,
//          or SymbolCount to the power of an enumerated part's digits)
//   1      gap-group count (0, 1, 2 for two or more) << 4 | timing class (1 to 3)
//   2, 3   carrier bytes (7 - P) and (7 - 2P) mod 256, P the carrier period in
//          microseconds; 0 without a carrier
//   4      bits per symbol
//   5      op list length
//   6, 7   op list offsets of the first byte of the repeated frames and just
//          behind their last byte; 0 when no frame repeats
//   8      code-data bytes before the data of the first repeated frame
//   9      table offset of the op list
//   10-12  general layout (classes 1 and 3): offsets of the symbol count nibbles,
//          the literal count nibbles and the literal offset bytes; compact layout
//          (class 2): offset of the literal timings, durations of every symbol,
//          durations of every literal
//   13...  general: symbol and literal offset bytes, count nibbles, symbol and
//          literal timings; compact: symbol timings, literal timings
//   then   the op list and an 8-bit sum of all bytes before it.
//
// Images and test packets store a table behind a length byte holding the table's
// length minus one.

// Results of CompileFormatTable below zero: the format cannot be compiled.
enum FormatTableResult : int {
    TableThreeSymbols = -1,      // symbol list 2 set and list 3 empty
    TableTooFewSymbols = -2,     // fewer than two symbol lists
    TableBeyondLimits = -3,      // the table, a buffer, a timing, the literals or a digit count do not fit
    TableCarrierOutOfRange = -4, // a carrier whose period is not 8 to 262 microseconds
    TableBrokenFormat = -5       // no root record, or a link naming no frame or part
};

// Long-space and mark corrections (ticks) the image builders pass.
inline constexpr int ChipSpaceCorrection = 90;
inline constexpr int ChipMarkCorrection = 52;

// Compiles the format held in `tree` (its records, not its parameter values)
// into a chip format table. Returns the byte length of the literal timings (>= 0)
// or a FormatTableResult; on failure `table` is empty. `gapBase` receives the
// gap base in microseconds (0 without a gap entry), `symbolCount` the number of
// symbols (set once the symbols are read).
//
// A format whose symbol list 2 is empty and list 3 is not (an alternating
// format) compiles as if list 3 were also in list 2: four symbols.
int CompileFormatTable(const FormatTreeCopy& tree, int spaceCorrection, int markCorrection,
                       std::vector<std::uint8_t>& table, int& gapBase, int& symbolCount);

// Gives values[i] to the i-th parameter part of the tree (a data part marked as
// parameter, unlinked, of a kind other than 4 and 6), in tree order; parts past
// the end of `values` keep their value.
// The image builders call it before each expansion of a key with the pulse
// generator, which then writes every part's Duration for these values.
void ApplyKeyParams(FormatTreeCopy& tree, std::span<const std::int64_t> values);

// The parameter values of one key code of a protocol, as the family-1 builders
// collect them: one entry per key code.
struct KeyParamEntry {
    std::int32_t FormatIndex = -1;
    std::int32_t ParamCount = 0;
    std::array<std::int64_t, 8> Values{};
};

// The protocol whose chip format table is a fixed block instead of a compiled
// one, and whose code data has a layout of its own.
inline constexpr std::string_view Pid0119 = "PID0119";
inline constexpr std::size_t Pid0119BlockSize = 90;
inline constexpr std::size_t Pid0119CodeSize = 16;

// The fixed block of "PID0119", already in length-prefixed form.
std::span<const std::uint8_t, Pid0119BlockSize> Pid0119Block();

// `table` becomes the fixed block of "PID0119". `codeBytes` becomes 16 bytes per
// entry of `params` when `pid` is "PID0119" (any case), else empty:
//   0       0
//   1 to 4  Pid0119Field(7, first value)
//   5 to 7  Pid0119Field(5, second value)
//   8 to 11 Pid0119FieldInverse(7, false, first value)
//   12-14   Pid0119FieldInverse(5, true, second value)
//   15      0
void MakePid0119Data(std::string_view pid, std::span<const KeyParamEntry> params,
                     std::vector<std::uint8_t>& table, std::vector<std::uint8_t>& codeBytes);

// The `width` binary digits of `value`, most significant first, each written as
// two base-4 digits (1 as 1,3 and 0 as 2,0); the value of those 2 x width base-4
// digits. Width 1 to 15.
std::int64_t Pid0119Field(int width, std::int64_t value);
// As Pid0119Field with 0 as 1,3 and 1 as 2,0; with `firstBitRule` the most
// significant bit is written as 3,0 for a 1 and 0,3 for a 0.
std::int64_t Pid0119FieldInverse(int width, bool firstBitRule, std::int64_t value);
