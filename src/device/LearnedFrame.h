#pragma once

#include "ircode/Durations.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Learned-signal frames as a learning device sends them: the payload bytes of
// consecutive input reports, concatenated. Little-endian throughout, durations
// in ticks of 1/3 microsecond:
//
//   byte 0        start byte, 0xAA or 0x66
//   byte 1        not used
//   byte 2        N, the number of distinct mark/space pairs
//   byte 3        M, the number of symbols
//   bytes 4-5     C, carrier cycles counted in the first mark (0: none)
//   bytes 6-7     the final mark
//   block j=1..N  u16 mark, u24 space, 3 bytes not used
//   then          ceil(M/2) symbol bytes, two pair numbers each, low nibble
//                 first, filled up to a whole block of 8

inline constexpr std::size_t kFrameBufferSize = 10240;
inline constexpr std::uint8_t kFrameStartAA = 0xAA;
inline constexpr std::uint8_t kFrameStart66 = 0x66;

// The bytes a frame with the header in `frame` needs to be complete:
// 8 x (1 + N + ceil(ceil(M/2) / 8)); 0 while the header is not all there.
std::size_t LearnedFrameSize(std::span<const std::uint8_t> frame);
// More than 8 bytes and at least LearnedFrameSize of them.
bool IsLearnedFrameComplete(std::span<const std::uint8_t> frame);

// Collects the bytes of one frame from report payloads: a start byte begins a
// frame, bytes before one are dropped, and a frame that would grow past
// kFrameBufferSize bytes is dropped whole until the next start byte.
class LearnedFrameAssembler {
public:
    void feed(std::uint8_t byte);
    void feed(std::span<const std::uint8_t> bytes);
    void reset();
    bool started() const { return started_; }
    bool complete() const { return started_ && IsLearnedFrameComplete(bytes_); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    bool started_ = false;
};

// A decoded learned signal: marks positive, spaces negative, in tenths of a
// microsecond, M mark/space pairs and one final mark; the carrier in Hz, 0
// when the frame carried none.
struct LearnedSignal {
    DurationList durations;
    int carrierHz = 0;
};

// The carrier of C cycles counted in a first mark of `firstMarkUs` whole
// microseconds, rounded to the nearest hertz; 0 when C is 0, when the mark is
// 0 µs, or when the result does not fit an int.
int LearnedCarrierHz(std::uint32_t cycles, std::int64_t firstMarkUs);

// Decodes a complete frame. Nothing when the frame is shorter than its header
// says, when a symbol names a pair that was not sent, or when it holds fewer
// than 3 symbols. Each tick count is taken to the nearest whole microsecond
// before the factor 10. Below 1000 Hz the final mark is replaced by the mark of
// the last symbol.
std::optional<LearnedSignal> DecodeLearnedFrame(std::span<const std::uint8_t> frame);
