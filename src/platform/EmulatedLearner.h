#pragma once

#include "platform/EmulatedHidBus.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

// The device side of a learning device on the emulated bus, and the learned
// frames it sends: the frame's bytes go out as the 8 payload bytes of
// consecutive input reports. Little-endian, durations in ticks of 1/3 µs:
// start byte, a byte not used, the pair count N, the symbol count M, the
// carrier cycles C of the first mark (u16), the final mark (u16); then per pair
// a block of 8 bytes: mark (u16), space (u24), 3 bytes not used; then the
// symbols, two 4-bit pair numbers a byte, low nibble first, filled up to a
// whole block of 8.
namespace platform {

struct LearnedFramePair {
    std::uint16_t markTicks = 0;
    std::uint32_t spaceTicks = 0; // below 2^24
    bool operator==(const LearnedFramePair&) const = default;
};

struct LearnedFrameContent {
    std::uint8_t startByte = 0xAA;
    std::uint16_t carrierCycles = 0;
    std::uint16_t finalMarkTicks = 0;
    std::vector<LearnedFramePair> pairs; // at most 255
    std::vector<std::uint8_t> symbols;   // pair numbers 0 to 15, at most 255
};

// The frame's bytes, filled up to a whole block of 8 (filler 0).
std::vector<std::uint8_t> EncodeLearnedFrame(const LearnedFrameContent& content);

// The content of a signal given as whole microseconds, mark, -space, ...,
// final mark: its distinct mark/space pairs in order of appearance. Nothing
// when the list has no final mark, a mark is not positive or above 21845 µs,
// a space is not negative or reaches 2^24 ticks, or it has more than 16
// distinct pairs or 255 symbols.
std::optional<LearnedFrameContent> LearnedFrameFromMicroseconds(std::span<const std::int32_t> durations,
                                                                std::uint16_t carrierCycles);

// A learning device. It never answers the idle report on its own: the host
// answers an acknowledgement with another idle report while learning, so an
// automatic one would go back and forth for ever. It answers the exit report
// with an acknowledgement, and puts back together the raw packets the host
// sends across several reports (AA F1 or AA F2, FF, the payload length N in
// bytes 3 and 4, 8 header bytes and N payload bytes), answering each one
// whole with its first three bytes and 00.
class EmulatedLearner final : public DeviceProgram {
public:
    static constexpr std::size_t kWholeFrame = std::numeric_limits<std::size_t>::max();

    void onReport(EmulatedHidDevice& device, const HidReport& report) override;

    // Queues a frame for the host, 8 bytes a report; with `reports` only that
    // many of its reports, as a device that stops part-way.
    static void SendFrame(EmulatedHidDevice& device, std::span<const std::uint8_t> frame,
                          std::size_t reports = kWholeFrame);
    // Queues an acknowledgement, payload AA F0 00.
    static void Acknowledge(EmulatedHidDevice& device);

    // Raw packets received whole, in order.
    std::vector<std::vector<std::uint8_t>> packets() const;
    int idleReports() const;
    int exitReports() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::uint8_t> partial_;
    std::vector<std::vector<std::uint8_t>> packets_;
    int idleReports_ = 0;
    int exitReports_ = 0;
};

} // namespace platform
