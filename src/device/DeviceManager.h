#pragma once

#include "device/HidLink.h"
#include "device/LearnedFrame.h"
#include "ircode/Durations.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// The accepted product strings; an entry's position is its product number.
// Kind 0 are the programmers of family-0 remotes, kind 1 the family-1 remotes
// (remotes that are USB devices themselves).
struct ProductEntry {
    const char* name;
    int kind;
    // Accepted as a learning device.
    bool learner;
    // A family-1 remote that keeps its head at address 0 and its data 0x300
    // bytes further on.
    bool headAtZero;
};
inline constexpr std::array<ProductEntry, 9> kProductTable = {{
    {"USB Kal0", 0, false, false},
    {"USB Kal1", 0, false, false},
    {"USB Kal2", 0, true, false},
    {"USB Kal3", 1, true, false},
    {"USB Kal4", 0, true, false},
    {"USB Kal5", 1, true, true},
    {"USB Kal6", 1, true, true},
    {"USB Kal7", 0, true, false},
    {"USB Kal8", 1, true, true},
}};

// The product numbers of a kind; empty for a kind other than 0 and 1.
std::bitset<HidLink::kProductSlots> ProductsOfKind(int kind);
// Whether product `index` is a family-1 remote with its head at address 0.
bool HeadAtAddressZero(int index);

struct DeviceTimings {
    HidLinkTimings link;
    // The pause after a decoded learned frame, before the idle report.
    int afterFrameMs = 500;
    // The reply waited for by readPacket and sendExit.
    int packetReadMs = 300;
    // The reply waited for by sendBytes.
    int replyWaitMs = 1000;
};

// The program's device object: the link of HidLink with the product table,
// the product filter, learning (learned frames decoded into durations and a
// carrier, handed to the learned handler), raw packets and the exit report.
//
// Threads: create, filter, learn, send packets and the exit report on the main
// thread, where the handlers run too. writeReport, readPacket, cancelPending
// and isOpen may also be called from one transfer thread.
class DeviceManager : public HidLink {
public:
    using LearnedHandler = std::function<void(const DurationList& durations, int carrierHz)>;
    // Tells a learning device to leave learning.
    static constexpr std::array<std::uint8_t, 9> kExitReport = {0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                                                                0xFF, 0xFF, 0xFF, 0xFF};
    // Payload bytes 1 to 3 of a learning device's acknowledgement.
    static constexpr std::array<std::uint8_t, 3> kAcknowledgement = {0xAA, 0xF0, 0x00};
    // The reply buffer of readPacket.
    static constexpr std::size_t kPacketBufferSize = 32;

    // No product is enabled and learning is off; the first detection is queued
    // (see HidLink).
    explicit DeviceManager(platform::HidTransport& transport = platform::HidTransportInUse(),
                           DeviceTimings timings = {});
    // Stops the listener before anything else goes.
    ~DeviceManager() override;

    // Enables the products of `kind` (0 or 1) and detects again at once.
    void setProductFilter(int kind);
    // The device matched last is one of the learning devices (products 2 to 8).
    bool isLearnerDevice() const;

    bool learnMode() const { return learnMode_; }
    // Switching on starts the listener and, with a device open, sends the idle
    // report; switching off stops the listener. Nothing when `on` is the state.
    void setLearnMode(bool on);
    void setOnLearned(LearnedHandler handler) { onLearned_ = std::move(handler); }
    const LearnedHandler& onLearned() const { return onLearned_; }
    // The last signal decoded, tenths of a microsecond, and its carrier in Hz.
    const DurationList& durations() const { return signal_.durations; }
    int carrierHz() const { return signal_.carrierHz; }

    // One report from the device (report number first): an acknowledgement
    // (answered by the idle report while learning) or bytes of a learned frame;
    // a completed frame is decoded, handed to the learned handler, and followed
    // by a pause and the idle report. True when the report was an
    // acknowledgement or completed a frame.
    bool processReport(std::span<const std::uint8_t> report);

    // Reads one report into `buffer` (32 bytes, then cut to what was read)
    // within 300 ms; the bytes read, 0 when none arrived.
    int readPacket(std::vector<std::uint8_t>& buffer);
    // Sends `data` in reports of 8 data bytes (the rest of the last one zero),
    // letting the main thread's events run after each, then waits up to 1000 ms
    // for one reply; true when one came. False at once with no device open.
    bool sendBytes(std::span<const std::uint8_t> data);
    // Writes the exit report; true when the device answered within 300 ms.
    bool sendExit();

protected:
    void handleReport(std::span<const std::uint8_t> report, bool& handled) override;

private:
    void decodeLearnedFrame();

    const DeviceTimings deviceTimings_;
    bool learnMode_ = false;
    LearnedHandler onLearned_;
    LearnedFrameAssembler frame_;
    LearnedSignal signal_;
};

// The program's one device object, created on first use with the transport in
// use. Call these on the main thread only, and never while a transfer thread
// holds the object.
DeviceManager& SharedDeviceManager();
// Frees the device object (change handler cleared, listener stopped first) and
// creates a new one with the products of `kind` enabled, learning off and no
// handlers.
DeviceManager& RecreateSharedDeviceManager(int kind, const DeviceTimings& timings = {});
// Frees the device object at shutdown, its change handler cleared first.
void ReleaseSharedDeviceManager();
