#pragma once

#include "ircode/FormatTree.h"
#include "ircode/ProtocolEngine.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The protocol block of a family-0 remote: the small program from which the
// remote plays every key of one protocol, and the code bytes of each key.
//
// Durations are in units of 6 microseconds; multi-byte values little-endian.
//   0        L, the block length (at most 255)
//   1        frame structure code << 4 | timing code
//   2        carrier byte: round(2,000,000 / carrier - 1)
//   3        op position of the first op of a repeated frame + 1; 0 when none repeats
//   4        op position behind the last op of a repeated frame; the op count when none repeats
//   5        op position of the first op of the second frame; the op count when there is none
//   6..21    eight 16-bit symbol timing words
//   22       N, the number of ops
//   23       the op table (N bytes), then 5 bytes per literal pair, then the
//            constant area: the code bytes of the fields every key shares
//
// Ops: 0x00 + n plays literal pair n, 0x40 + n pair n whose space fills up to
// the frame's period, 0x80 + (d - 1) a chunk of d digits from the key's bytes,
// 0x90 + (d - 1) one from the constant area, 0xA0 + (d - 1) an enumerated field
// of d digits (no bytes). A code field is cut into chunks of one byte each.
//
// A literal pair: 16-bit mark, then 24 bits: the space in bits 0 to 19 and flag
// bits 20 to 23 (1 a trailing mark without space, 2 a leading space before the
// mark, 4 a lone space, 8 the first alternative of a part with two). A word or
// pair whose low byte would be 0 is stored with a low byte of 1.

inline constexpr int kBlockParamCount = 8;
inline constexpr std::size_t kBlockHeaderSize = 23; // bytes before the op table
inline constexpr std::size_t kBlockMaxSize = 255;
inline constexpr std::size_t kBlockMaxOps = 255;
inline constexpr std::size_t kBlockMaxPairs = 64;
inline constexpr std::size_t kBlockPairSize = 5;
inline constexpr std::int64_t kBlockUnit = 6; // microseconds a unit
inline constexpr std::int64_t kBlockMaxSpace = (1 << 20) - 1;

// Offsets of the block header.
inline constexpr std::size_t kBlockTypeAt = 1, kBlockCarrierAt = 2, kBlockRepeatStartAt = 3,
                             kBlockRepeatEndAt = 4, kBlockSecondFrameAt = 5, kBlockWordsAt = 6,
                             kBlockOpCountAt = 22;

// Op bytes.
inline constexpr std::uint8_t kOpFill = 0x40, kOpKeyChunk = 0x80, kOpConstChunk = 0x90, kOpEnumerated = 0xA0;
// Flag bits of a literal pair's space field.
inline constexpr std::uint8_t kPairMarkOnly = 1, kPairSpaceFirst = 2, kPairSpaceOnly = 4,
                              kPairAlternative = 8;

// Carrier and time unit a format without a carrier is compiled with.
inline constexpr std::uint32_t kCarrierlessHz = 33623;

// One key of a protocol.
struct BlockKey {
    std::int32_t Page = 0;
    std::uint8_t KeyCode = 0;
    std::int32_t Column = 0; // the key's entry in the page's key array
    std::array<std::int64_t, kBlockParamCount> Params{};
    std::vector<std::uint8_t> Bytes; // the key's compiled code bytes
};

// One protocol of a family-0 image with its keys.
struct BlockProtocol {
    std::int32_t ProtocolIndex = -1; // in the protocol table
    std::string Pid;
    int ParamCount = 0; // the format's parameters without optional ones
    std::vector<std::uint8_t> Block;
    std::array<std::uint8_t, kBlockParamCount> ParamWidths{};
    // Per parameter: every key of the image has the same value for it.
    std::array<bool, kBlockParamCount> ConstFlags{};
    std::vector<BlockKey> Keys;
};

// Why a protocol gets no block.
enum class BlockRefusal {
    None,
    Pid0119,       // the protocol has its own fixed layout in family-1 remotes only
    ThreeSymbols,  // symbol list 2 set and list 3 empty
    TooFewSymbols, // fewer than two symbol lists
    SymbolTimings, // symbol lists that no timing code describes, or more values than the words hold
    Alternatives,  // a part with alternatives other than two, the first of two values
    CarrierTooLow, // the carrier byte would exceed 255
    BeyondLimits,  // block, ops, pairs, a duration, a code field or the parameters do not fit
    BrokenFormat,  // no format, a link naming nothing, a field without digit count, a formula error
    TooShort       // a block of 10 bytes or less
};

// Plain words for a refusal, as tests and logs name it.
const char* BlockRefusalText(BlockRefusal refusal);

// The Digits base-Base digits of Value, each as one hexadecimal digit, for
// bases from 5 to 15; bases up to 4 and base 16 leave the value as it is.
std::int64_t ToPackedHex(int digits, int base, std::int64_t value);

// Compiles protocol blocks with an encoder of its own, on private copies of the
// formats; the protocol table and the shared engine are never touched.
class ProtocolBlockCompiler {
public:
    // Fills protocol.Block and every key's Bytes from the protocol table's format
    // at protocol.ProtocolIndex; the keys' values and protocol.ConstFlags decide
    // which code fields each key carries. On a refusal the block and bytes are
    // left empty.
    BlockRefusal PrepareProtocol(BlockProtocol& protocol);

private:
    ProtocolEngine engine_;
    FormatTree format_;
};
