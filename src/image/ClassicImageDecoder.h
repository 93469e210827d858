#pragma once

#include "data/CodeSet.h"
#include "ircode/Durations.h"

#include <cstdint>
#include <span>
#include <vector>

// Decoding the image read back from a family-0 remote (ClassicImage): every
// key record of a page is played through its protocol block as the remote
// plays it, and the durations are identified with the protocol's format.
// Every offset, count and length comes from the remote and is checked against
// the bytes at hand before it is used.

// Bytes of the image from offset 32 on (device address 48): slot count, slot
// table, block addresses, blocks, bitmaps and records. Address a of the image
// is area offset a - 48.
inline constexpr std::size_t kClassicAreaAddress = 48;

// Replays one key record (protocol number first, then the key's bytes) through
// its protocol block (length byte first) into durations in microseconds,
// positive marks. `format` is the protocol's format, whose symbol lists the
// blocks of five or more symbols play. Empty for a timing code the remote does
// not play, or a block or record that ends before the ops need. `tolerance`
// comes in as the decoder's and is narrowed or widened for short symbols.
DurationList ReplayClassicKey(std::span<const std::uint8_t> record, std::span<const std::uint8_t> block,
                              int formatIndex, double& tolerance);

// The protocol blocks of the area, `count` of them, each from its length byte
// on; a block that does not fit the area stays empty.
std::vector<std::vector<std::uint8_t>> SplitClassicBlocks(std::span<const std::uint8_t> area, int count);

// Decodes the pages whose code number is -1 and that hold coded keys, into
// the code set's keys. `protocolNumbers` are those stored after the text. False
// when a key's durations decode to nothing; the other keys are filled anyway.
bool DecodeClassicImage(std::span<const std::uint16_t> protocolNumbers, std::span<const std::uint8_t> area,
                        std::span<const std::uint8_t, 32> head, CodeSet& info);
