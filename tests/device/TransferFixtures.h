#pragma once

#include "device/DeviceManager.h"
#include "device/MemoryTransfer.h"
#include "platform/EmulatedHidBus.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Shared by the transfer tests: a remote on the emulated bus behind a device
// link, a reporter that records what a transfer tells it, and hand-built images.
namespace transfertest {

using Bytes = std::vector<std::uint8_t>;

// Waits short enough for tests, long enough for a loaded machine to answer.
TransferTimings FastTimings();

// Shorter limits still, so that hundreds of transfers with faults take seconds.
TransferTimings FaultTimings();
// About one report in twenty lost, late (after the read that waited for it gave
// up), repeated or changed, drawn from `seed`.
platform::HidFaults SeededFaults(std::uint32_t seed);

// Runs `job` on `engine` on a thread of its own and stops it when it has not
// ended by itself within `limit`; true when it ended in time.
bool RunEndsWithin(MemoryTransfer& engine, StopFlag& stop, const TransferJob& job,
                   std::chrono::milliseconds limit);

// An emulated device of product `product` with `program` on its own bus, found by
// a device object filtering for the product's kind; it is open when the
// constructor returns.
struct RemoteOnBus {
    RemoteOnBus(int product, std::shared_ptr<platform::DeviceProgram> program);
    platform::EmulatedHidBus bus;
    DeviceManager link;
    LinkReportPort port{link};
    platform::EmulatedHidDevice* device = nullptr;
};

struct Done {
    int count = 0;
    ReadBack readBack;
};

// Records every call, from any thread.
class RecordingReporter final : public TransferReporter {
public:
    void status(TransferStatus status) override;
    void unitAccepted() override;
    void badAnswer(std::span<const std::uint8_t, 3> answer) override;
    void stepStarted(int maximum) override;
    void progress(int position) override;
    void writeBegun() override;
    void failed(const TransferFailure& failure) override;
    void done(int count, const ReadBack& readBack) override;

    std::vector<TransferStatus> statuses() const;
    int writesBegun() const;
    std::vector<TransferFailure> failures() const;
    int accepted() const;
    std::vector<Bytes> badAnswers() const;
    std::vector<int> steps() const;
    std::vector<int> positions() const;
    std::vector<Done> finished() const;
    // Called after each status, bad answer or begun write is recorded.
    std::function<void(TransferStatus)> onStatus;
    std::function<void()> onBadAnswer;
    std::function<void()> onWriteBegun;

private:
    mutable std::mutex mutex_;
    std::vector<TransferStatus> statuses_;
    int accepted_ = 0;
    std::vector<Bytes> badAnswers_;
    std::vector<int> steps_;
    std::vector<int> positions_;
    int writesBegun_ = 0;
    std::vector<TransferFailure> failures_;
    std::vector<Done> done_;
};

// Passes every report on to a remote but one: the report `at` places after the
// start report of a write (0 = the start report itself) reaches it with its last
// byte changed, not at all, or twice; in the first write only, or in every write
// (as a memory cell that does not take its value would).
class FaultOnTheWay final : public platform::DeviceProgram {
public:
    enum class Fault { Changed, Lost, Doubled };
    FaultOnTheWay(std::shared_ptr<platform::DeviceProgram> remote, Fault fault, int at, bool everyWrite)
        : remote_(std::move(remote)), fault_(fault), at_(at), everyWrite_(everyWrite) {}
    void onReport(platform::EmulatedHidDevice& device, const platform::HidReport& report) override;

private:
    std::shared_ptr<platform::DeviceProgram> remote_;
    const Fault fault_;
    const int at_;
    const bool everyWrite_;
    int writes_ = 0;
    int sinceStart_ = -1;
};

// A family-0 image of model 0x0A0A: head (check byte set, end sum and identity
// left 0 for the transfer to fill), a key code area of `codeArea` bytes, the text
// "Kal Test" and, when `userPages`, two protocol numbers (head byte 29 = 2).
Bytes Family0Image(bool userPages, std::size_t codeArea = 40);

// A family-1 image of model 0x0A0B: prefix and data block of a key area of
// `keyArea` bytes, the slot block (byte 44 = 1 and byte 46 the key area's sum when `userPages`, check set),
// the text (no longer than 255 bytes), the protocol number when `userPages`, and the checked trailer.
Bytes Family1Image(bool userPages, std::size_t keyArea = 64, const std::string& text = "Kal 16");

// A family-1 start report (AA 09), which begins every write.
bool IsFamily1StartReport(std::span<const std::uint8_t> report);
// The address a family-1 request for 8 bytes (AA F3 FF, address low, high) asks
// for; nothing for another report.
std::optional<int> Family1ReadAddress(std::span<const std::uint8_t> report);

// Bytes of a family-1 image as the remote holds them after a write: the data
// block, its head carrying the identity of the remote's head before the write.
Bytes StoredFamily1(const Bytes& image, const Bytes& deviceHead);

} // namespace transfertest
