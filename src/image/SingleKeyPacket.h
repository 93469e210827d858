#pragma once

#include "image/KeyCodeData.h"

#include <array>
#include <cstdint>
#include <vector>

// The packet that makes a family-1 remote send one code once without being
// reprogrammed:
//   0     AA
//   1     F1 (full payload) or F2 (code bytes only)
//   2     FF
//   3, 4  payload length N
//   5     mode
//   6, 7  offset of the code bytes within the full payload (11 + t)
//   8...  payload
// The full payload is a one-slot, one-format, one-key data block of the
// download image: 1, slot table offset, 1, 6, the length-prefixed chip table
// (t bytes), then the key table (1, offset 9 + t) and the key record (format 1,
// code length n, n code bytes); N = 11 + t + n.
struct SingleKey {
    std::int32_t FormatIndex = -1; // protocol table index; negative: no code
    std::int32_t Mode = 2;         // its low byte goes into the packet
    std::array<std::int64_t, 8> Params{};
    std::vector<std::uint8_t> Packet;
    std::uint8_t CodeOnly = 0; // 1: the payload is the code bytes alone
};

// The most bytes a test packet may have; larger ones are not sent.
inline constexpr std::size_t kMaxTestPacketSize = 561;

// Builds key.Packet. False, with key.Packet empty, for a negative format index,
// a format that cannot be compiled, empty code data, or a payload that does not
// fit the length field.
bool MakeSingleKeyPacket(SingleKey& key, CodeDataWork& work);
