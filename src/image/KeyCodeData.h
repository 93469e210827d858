#pragma once

#include "image/ChipFormatTable.h"
#include "ircode/FormatTree.h"
#include "ircode/PulseGenerator.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The code data of family-1 keys: per key the bytes that the chip format table
// of its protocol plays, the values of the code fields in the order the table
// sends them, then the lengths of the gaps that fill a frame to its period.
//
// A key's code data, for every frame of the format in order (a linked frame
// contributes the parts of the frame it names):
// - each code field (also one that repeats another field, with its digit range
//   and inversion) except optional ones: its digits, reversed when the format
//   sends the most significant digit first, in ceil(digits x bits / 8) bytes,
//   little-endian; an alternating format stores 2 bits a digit (AlternatingCode);
// - then, for each gap part (a fixed part with a fill item "x") of the frames
//   that are not linked: 3 bytes, the gap length g in ticks of 1/3 microsecond
//   beyond the gap base: the low 16 bits of -g, then bits 16 to 23 of |g|.

// The work copy of a format and the generator that writes the durations of its
// parts for a key's values. The builders keep one and reuse it for every format.
struct CodeDataWork {
    FormatTreeCopy Tree;
    PulseGenerator Generator;
};

// The most gap parts a key's code data can describe.
inline constexpr int kMaxGapParts = 10;

// Compiles the format at `formatIndex` of the protocol table into its
// length-prefixed chip format table and makes the code data of every entry of
// `params`, one key after the other, each of the same length. "PID0119" takes
// its fixed block and code data. False, with `codes` empty, for an index outside
// the table, no entry, a format the table compiler refuses, or code data that
// cannot be made (see MakeCodeData).
bool CompileFormatAndCodes(int formatIndex, std::span<const KeyParamEntry> params,
                           std::vector<std::uint8_t>& table, std::vector<std::uint8_t>& codes,
                           CodeDataWork& work);

// The code data of every entry of `params` for the format held in work.Tree, whose
// compiled table is `prefixedTable` (length byte first). Each entry's values go
// into the tree and the generator expands it, so that every part's duration is
// the one for these values. False, with `codes` empty, when the expansion fails,
// a link names nothing, a code field has no digit count, a key has more than
// kMaxGapParts gap parts, or the keys' code lengths differ.
bool MakeCodeData(int gapBase, bool alternating, int symbolCount, std::span<const KeyParamEntry> params,
                  std::span<const std::uint8_t> prefixedTable, std::vector<std::uint8_t>& codes,
                  CodeDataWork& work);
