#pragma once

#include "platform/EmulatedHidBus.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

// Remotes of both families as device-side programs of the emulated USB bus, for
// tests and benchmarks of memory transfers. Each keeps 64 KiB of memory that a
// test may look at and change, and answers reports as the transfer protocol
// expects (see device/TransferReports.h). Lost, late or corrupted reports and
// unplugging come from the bus's fault settings; faults only a remote can make
// are set here. Where the protocol leaves a device's behaviour open, the choice
// is explained where it is made.

// The 64 KiB memory of an emulated remote, which a test may look at and change
// while the remote runs.
class EmulatedRemoteMemory {
public:
    static constexpr std::size_t kMemorySize = 0x10000;

    // Memory bytes from `address` on (wrapping at 64 KiB).
    std::vector<std::uint8_t> memory(std::size_t address, std::size_t length) const;
    void setMemory(std::size_t address, std::span<const std::uint8_t> bytes);

protected:
    // Erased memory: every byte 0xFF.
    EmulatedRemoteMemory();
    // With mutex_ held.
    std::vector<std::uint8_t> readLocked(std::size_t address, std::size_t length) const;
    void storeLocked(std::size_t address, std::span<const std::uint8_t> bytes);

    mutable std::mutex mutex_;

private:
    std::vector<std::uint8_t> memory_;
};

// A family-0 remote attached to a programming adapter. Image byte x lives at
// memory address x + 16, its 32-byte head at 16 to 47.
class EmulatedFamily0Remote final : public platform::DeviceProgram, public EmulatedRemoteMemory {
public:
    // A remote as it leaves the factory. Its memory is erased (0xFF) but for a
    // head and end sum of an image without keys: no page codes, the text offset
    // and the end of the code area at 32, the model id at head bytes 20-21 and
    // the identity at bytes 22-23 (which a write keeps), AA FF at bytes 25-26 and
    // the check byte. The identity word at 0xEEFF holds the identity and its
    // complement.
    explicit EmulatedFamily0Remote(std::uint16_t modelId = 0x0A0A, std::uint16_t identity = 0x5A17);

    void onReport(platform::EmulatedHidDevice& device, const platform::HidReport& report) override;

    // Answers AA 00 00 (start again) once, in place of the echo of the n-th data
    // block that would be accepted from now on (1 = the next).
    void askRestartAtBlock(int n);
    // End-of-read reports received.
    int endOfReadCount() const;
    // Writes whose last block arrived.
    int completedWrites() const;

private:
    void onWordRead(platform::EmulatedHidDevice& device, const platform::HidReport& report);
    void onBlock(platform::EmulatedHidDevice& device, const platform::HidReport& report);

    // The write under way: words announced by the head block, bytes in the last
    // word, and the next data block expected (0: no write under way).
    int words_ = 0;
    int lastWordBytes_ = 0;
    int nextBlock_ = 0;
    int restartAtBlock_ = 0;
    int endOfReads_ = 0;
    int completedWrites_ = 0;
};

// A family-1 remote (a USB device itself). Its product number decides where it
// keeps its 16-byte head and the image's data block (Family1LayoutOf).
class EmulatedFamily1Remote final : public platform::DeviceProgram, public EmulatedRemoteMemory {
public:
    // A remote as it leaves the factory: memory erased (0xFF) but for its head,
    // which holds the model id at bytes 0-1, no data (From and To 0, so a read
    // finds nothing to identify), the model id inverted at bytes 6-7, the serial
    // at bytes 8-9 and the check byte.
    explicit EmulatedFamily1Remote(int productNumber, std::uint16_t modelId = 0x0A0B,
                                   std::uint16_t serial = 0x5A17);

    void onReport(platform::EmulatedHidDevice& device, const platform::HidReport& report) override;
    void onUnplugged(platform::EmulatedHidDevice& device) override;

    std::vector<std::uint8_t> head() const;
    std::uint16_t headAddress() const;
    std::uint16_t dataAddress() const;
    // Writes whose whole data arrived.
    int completedWrites() const;
    // A write that gets no report for this long is given up (2 s unless set;
    // longer than the host's pause between the head and the data).
    void setWriteGivenUpAfter(std::chrono::milliseconds quiet);

private:
    enum class State { Idle, FirstHalfOfHead, SecondHalfOfHead, Prefix, Data };

    void onIdleReport(platform::EmulatedHidDevice& device, std::span<const std::uint8_t, 8> payload);
    void onWriteReport(platform::EmulatedHidDevice& device, std::span<const std::uint8_t, 8> payload);

    const std::uint16_t headAddress_;
    const std::uint16_t dataAddress_;
    State state_ = State::Idle;
    std::vector<std::uint8_t> newHead_;
    // Data-block offset of the head being written (from the image prefix), and
    // the stream bytes received so far, prefix included.
    std::size_t headOffset_ = 0;
    std::size_t received_ = 0;
    int completedWrites_ = 0;
    std::chrono::milliseconds givenUpAfter_{2000};
    std::chrono::steady_clock::time_point lastReport_{};
};
