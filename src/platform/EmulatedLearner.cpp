/*
 * Builds learned frames and plays the learning device on the emulated bus.
 * LearnedFrameFromMicroseconds turns a mark/space list into distinct pairs and symbols, and
 * EncodeLearnedFrame lays that content out in the frame's byte layout, which SendFrame then queues
 * eight bytes a report. EmulatedLearner::onReport counts idle and exit reports and reassembles
 * multi-report packets under its own mutex, answering through the device with that mutex released.
 */
#include "platform/EmulatedLearner.h"

#include <algorithm>

namespace platform {

namespace {

constexpr std::size_t kBlock = 8;
constexpr std::size_t kPacketHeader = 8;
// Tick limits of the u16 mark and u24 space fields; 16 pairs are what a 4-bit symbol can number,
// and 255 symbols what the one-byte count holds.
constexpr std::uint32_t kMaxMarkTicks = 0xFFFF;
constexpr std::uint32_t kMaxSpaceTicks = 0xFFFFFF;
constexpr std::size_t kMaxDistinctPairs = 16;
constexpr std::size_t kMaxSymbols = 255;

// Little-endian: low byte first, and bits above 16 are dropped.
void PutU16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Matches only this exact 9-byte report, report number 0 included.
bool IsIdleReport(const HidReport& report) {
    static const HidReport idle = {0x00, 0xAA, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    return report == idle;
}

// Any report number; only the payload bytes must all be FF.
bool IsExitReport(const HidReport& report) {
    return report.size() == kHidReportSize &&
           std::all_of(report.begin() + 1, report.end(), [](std::uint8_t b) { return b == 0xFF; });
}

// Tests report bytes 1 to 3, that is, the first three payload bytes after the report number.
bool StartsPacket(const HidReport& report) {
    return report.size() >= 4 && report[1] == 0xAA && (report[2] == 0xF1 || report[2] == 0xF2) &&
           report[3] == 0xFF;
}

// Report number 0, the given payload bytes, zeros after.
HidReport Payload(std::initializer_list<std::uint8_t> bytes) {
    HidReport report(kHidReportSize, 0);
    std::copy(bytes.begin(), bytes.end(), report.begin() + 1);
    return report;
}

} // namespace

std::vector<std::uint8_t> EncodeLearnedFrame(const LearnedFrameContent& content) {
    const std::size_t symbolBytes = (content.symbols.size() + 1) / 2;
    // Header block, one block per pair, then the symbols at two per byte rounded up to whole
    // blocks: 2 pairs and 5 symbols give 3 symbol bytes, 1 block, and 8 × 4 = 32 bytes.
    const std::size_t size = kBlock * (1 + content.pairs.size() + (symbolBytes + kBlock - 1) / kBlock);
    std::vector<std::uint8_t> frame(size, 0);
    frame[0] = content.startByte;
    frame[2] = static_cast<std::uint8_t>(content.pairs.size());
    frame[3] = static_cast<std::uint8_t>(content.symbols.size());
    PutU16(frame, 4, content.carrierCycles);
    PutU16(frame, 6, content.finalMarkTicks);
    for (std::size_t j = 0; j < content.pairs.size(); ++j) {
        const std::size_t at = kBlock * (j + 1);
        PutU16(frame, at, content.pairs[j].markTicks);
        PutU16(frame, at + 2, content.pairs[j].spaceTicks);
        // The space's third byte sits at offset 4 of the pair block; offsets 5 to 7 stay 0.
        frame[at + 4] = static_cast<std::uint8_t>(content.pairs[j].spaceTicks >> 16);
    }
    const std::size_t symbolsAt = kBlock * (1 + content.pairs.size());
    for (std::size_t k = 0; k < content.symbols.size(); ++k) {
        const auto nibble = static_cast<std::uint8_t>(content.symbols[k] & 0x0F);
        // Symbols {1, 2, 3} give the bytes 21 and 03.
        frame[symbolsAt + k / 2] |= k % 2 == 0 ? nibble : static_cast<std::uint8_t>(nibble << 4);
    }
    return frame;
}

std::optional<LearnedFrameContent> LearnedFrameFromMicroseconds(std::span<const std::int32_t> durations,
                                                                std::uint16_t carrierCycles) {
    // An odd count means pairs plus a final mark; this also turns away an empty list, so back()
    // below has an element.
    if (durations.size() % 2 == 0 || durations.size() / 2 > kMaxSymbols)
        return std::nullopt;
    auto markTicks = [](std::int32_t us) -> std::optional<std::uint16_t> {
        // Three ticks per microsecond: 21845 µs gives 65535 ticks, the u16 limit.
        if (us <= 0 || static_cast<std::uint32_t>(us) * 3 > kMaxMarkTicks)
            return std::nullopt;
        return static_cast<std::uint16_t>(us * 3);
    };
    LearnedFrameContent content;
    content.carrierCycles = carrierCycles;
    for (std::size_t i = 0; i + 1 < durations.size(); i += 2) {
        const auto mark = markTicks(durations[i]);
        // Spaces come negative; negating in 64 bits keeps the most negative 32-bit value from
        // overflowing.
        const std::int64_t space = -static_cast<std::int64_t>(durations[i + 1]);
        if (!mark || space <= 0 || space * 3 > kMaxSpaceTicks)
            return std::nullopt;
        const LearnedFramePair pair{*mark, static_cast<std::uint32_t>(space * 3)};
        // Pairs are told apart by exact tick equality: {560, -560, 560, -1690, 560, -560, 560}
        // gives pairs (1680, 1680) and (1680, 5070), symbols 0 1 0, final mark 1680.
        auto found = std::find(content.pairs.begin(), content.pairs.end(), pair);
        if (found == content.pairs.end()) {
            if (content.pairs.size() == kMaxDistinctPairs)
                return std::nullopt;
            found = content.pairs.insert(content.pairs.end(), pair);
        }
        content.symbols.push_back(static_cast<std::uint8_t>(found - content.pairs.begin()));
    }
    const auto finalMark = markTicks(durations.back());
    if (!finalMark)
        return std::nullopt;
    content.finalMarkTicks = *finalMark;
    return content;
}

void EmulatedLearner::onReport(EmulatedHidDevice& device, const HidReport& report) {
    std::unique_lock lock(mutex_);
    // Idle and exit reports are recognised only between packets; while a packet is partial, every
    // report is taken as more of it.
    if (partial_.empty()) {
        if (IsIdleReport(report)) {
            ++idleReports_;
            return;
        }
        if (IsExitReport(report)) {
            ++exitReports_;
            // The learner's lock is released before answering, so it is never held while the
            // device's lock is taken.
            lock.unlock();
            Acknowledge(device);
            return;
        }
        if (!StartsPacket(report))
            return;
    }
    partial_.insert(partial_.end(), report.begin() + 1, report.end());
    // Payload bytes 3 and 4 give the length N little-endian: with N = 10 the packet is 18 bytes,
    // complete after three reports of 8 payload bytes.
    const std::size_t length = kPacketHeader + (partial_[3] | static_cast<std::size_t>(partial_[4]) << 8);
    if (partial_.size() < length)
        return;
    // The six bytes past 18 in that example are dropped.
    partial_.resize(length); // the rest of the last report is filler
    packets_.push_back(std::exchange(partial_, {}));
    const std::vector<std::uint8_t>& packet = packets_.back();
    // For a packet starting AA F1 FF the reply payload is AA F1 FF 00.
    const HidReport reply = Payload({packet[0], packet[1], packet[2], 0x00});
    lock.unlock();
    device.answer(reply);
}

void EmulatedLearner::SendFrame(EmulatedHidDevice& device, std::span<const std::uint8_t> frame,
                                std::size_t reports) {
    // The last report's unused bytes stay 0, and sending stops after `reports` reports, or at the
    // frame's end with kWholeFrame.
    for (std::size_t at = 0, sent = 0; at < frame.size() && sent < reports; at += kBlock, ++sent) {
        HidReport report(kHidReportSize, 0);
        std::copy_n(frame.begin() + static_cast<std::ptrdiff_t>(at), std::min(kBlock, frame.size() - at),
                    report.begin() + 1);
        device.answer(std::move(report));
    }
}

void EmulatedLearner::Acknowledge(EmulatedHidDevice& device) {
    device.answer(Payload({0xAA, 0xF0, 0x00}));
}

std::vector<std::vector<std::uint8_t>> EmulatedLearner::packets() const {
    std::lock_guard lock(mutex_);
    return packets_;
}

int EmulatedLearner::idleReports() const {
    std::lock_guard lock(mutex_);
    return idleReports_;
}

int EmulatedLearner::exitReports() const {
    std::lock_guard lock(mutex_);
    return exitReports_;
}

} // namespace platform
