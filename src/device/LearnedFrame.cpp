/*
 * Turns the bytes a learning device sends into a decoded signal. LearnedFrameAssembler collects
 * bytes from a start byte on, and its complete() uses LearnedFrameSize, which reads the pair and
 * symbol counts in the header, to tell when the whole frame is there. DecodeLearnedFrame then
 * converts each stored mark/space pair from ticks to microseconds, expands the symbol nibbles into
 * a duration list, appends the final mark and derives the carrier from the first mark.
 */
#include "device/LearnedFrame.h"

#include "platform/Numeric.h"

#include <limits>

namespace {

constexpr std::size_t kBlock = 8;

std::uint32_t U16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes[at] | static_cast<std::uint32_t>(bytes[at + 1]) << 8;
}

std::uint32_t U24(std::span<const std::uint8_t> bytes, std::size_t at) {
    return U16(bytes, at) | static_cast<std::uint32_t>(bytes[at + 2]) << 16;
}

// Ticks of 1/3 µs to the nearest whole microsecond (a third never ends in a half).
std::int32_t TicksToUs(std::uint32_t ticks) {
    return static_cast<std::int32_t>((ticks + 1) / 3);
}

} // namespace

std::size_t LearnedFrameSize(std::span<const std::uint8_t> frame) {
    if (frame.size() < 4)
        return 0;
    const std::size_t pairs = frame[2];
    const std::size_t symbolBytes = (frame[3] + 1u) / 2;
    // Example: N=2 and M=5 give 3 symbol bytes, which fill one block, so the frame needs 8 x (1 +
    // 2 + 1) = 32 bytes.
    return kBlock * (1 + pairs + (symbolBytes + kBlock - 1) / kBlock);
}

bool IsLearnedFrameComplete(std::span<const std::uint8_t> frame) {
    return frame.size() > kBlock && frame.size() >= LearnedFrameSize(frame);
}

void LearnedFrameAssembler::feed(std::uint8_t byte) {
    if (!started_) {
        if (byte != kFrameStartAA && byte != kFrameStart66)
            return;
        bytes_.clear();
        bytes_.push_back(byte);
        started_ = true;
        return;
    }
    // Once the buffer is full, the next byte resets the assembler, so every later byte is dropped
    // until another start byte begins a new frame.
    if (bytes_.size() >= kFrameBufferSize) {
        // The rest of an overlong frame is dropped, this byte with it.
        reset();
        return;
    }
    bytes_.push_back(byte);
}

void LearnedFrameAssembler::feed(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes)
        feed(byte);
}

void LearnedFrameAssembler::reset() {
    bytes_.clear();
    started_ = false;
}

int LearnedCarrierHz(std::uint32_t cycles, std::int64_t firstMarkUs) {
    if (cycles == 0 || firstMarkUs <= 0)
        return 0;
    const double hz =
        platform::RoundHalfEven(1000000.0 / (static_cast<double>(firstMarkUs) / static_cast<double>(cycles)));
    if (!(hz <= static_cast<double>(std::numeric_limits<int>::max())))
        return 0;
    return static_cast<int>(hz);
}

std::optional<LearnedSignal> DecodeLearnedFrame(std::span<const std::uint8_t> frame) {
    if (!IsLearnedFrameComplete(frame))
        return std::nullopt;
    const std::size_t pairCount = frame[2];
    const std::size_t symbolCount = frame[3];
    std::vector<std::int32_t> marks(pairCount);
    std::vector<std::int32_t> spaces(pairCount);
    for (std::size_t j = 0; j < pairCount; ++j) {
        const std::size_t at = kBlock * (j + 1);
        marks[j] = TicksToUs(U16(frame, at));
        spaces[j] = TicksToUs(U24(frame, at + 2));
    }
    const std::size_t symbolsAt = kBlock * (pairCount + 1);
    LearnedSignal signal;
    for (std::size_t k = 0; k < symbolCount; ++k) {
        const std::uint8_t packed = frame[symbolsAt + k / 2];
        // Even symbol indexes take the low nibble and odd ones the high nibble of byte k/2.
        const std::size_t pair = k % 2 == 0 ? packed & 0x0F : packed >> 4;
        if (pair >= pairCount)
            return std::nullopt;
        signal.durations.push_back(marks[pair]);
        signal.durations.push_back(-spaces[pair]);
    }
    if (symbolCount < 3)
        return std::nullopt;
    signal.durations.push_back(TicksToUs(U16(frame, 6)));
    signal.carrierHz = LearnedCarrierHz(U16(frame, 4), signal.durations.front());
    if (signal.carrierHz < 1000)
        signal.durations.back() = signal.durations[signal.durations.size() - 3];
    for (std::int32_t& value : signal.durations)
        value *= 10;
    return signal;
}
