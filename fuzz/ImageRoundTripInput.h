#pragma once

// The input of the image round-trip target, read by the target and written by
// the seed maker: one byte of flags, one of page count, one of key count, then
// per key its page, entry, format (a place in the protocol table), one 32-bit
// value (little-endian) per parameter of the format and one byte of pause.
// Bytes past the end read as 0.

#include "platform/BinaryIO.h"

#include <cstdint>
#include <span>
#include <vector>

namespace fuzz {

inline constexpr std::uint8_t kRoundTripFamily1 = 1; // else family 0
inline constexpr std::uint8_t kRoundTripShift = 2;   // a shift layer
inline constexpr std::uint8_t kRoundTripMacros = 4;  // family 1: macro keys, with a shift layer

struct RoundTripKey {
    std::uint8_t page = 0;   // modulo the page count
    std::uint8_t entry = 0;  // modulo the page's entries
    std::uint8_t format = 0; // modulo the protocol table's size
    std::vector<std::uint32_t> values;
    std::uint8_t pause = 0; // a macro step's pause: (1 + pause modulo 255) x 50 ms
};

struct RoundTripInput {
    std::uint8_t flags = 0;
    std::uint8_t pages = 0; // 1 + pages modulo the remote's pages
    std::vector<RoundTripKey> keys;
};

// At most this many keys, so that an input stays cheap: each is replayed and identified.
inline constexpr int kRoundTripMaxKeys = 12;

// The parameters a key of the protocol table's format `format` (taken modulo
// the table's size) has values for, at most eight; 0 for an empty table.
int RoundTripValueCount(int format);

RoundTripInput ReadRoundTripInput(std::span<const std::uint8_t> input);
platform::Bytes WriteRoundTripInput(const RoundTripInput& input);

} // namespace fuzz
