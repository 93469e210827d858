// Memory transfers as a user waits for them: the largest images of both remote
// families, written alone and read alone, against emulated remotes on a bus that
// moves one report per millisecond each way, as a USB HID device at full speed
// does. Each transfer stands beside its floor, which the protocol sets: the
// reports an unverified transfer of that image needs (each a millisecond) and
// the protocol's fixed pauses. Counters:
//   floor_ms       the floor
//   times_floor    the transfer's wall time over its floor
//   check_reports  the reports beyond the floor's: what the program's checks
//                  (the read-back of a write, answers asked for again) cost
//   reports_written, reports_read  every report either way
#include "LargestImages.h"
#include "TransferFixtures.h"

#include "device/EmulatedRemotes.h"
#include "platform/BinaryIO.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

using namespace transfertest;

namespace {

constexpr auto kFrame = std::chrono::milliseconds(1);

int CeilDiv(int value, int divisor) {
    return (value + divisor - 1) / divisor;
}

// What the protocol itself needs for a transfer: reports either way and pauses.
struct Floor {
    int reports = 0;
    int pausesMs = 0;
    double ms() const {
        return reports * std::chrono::duration<double, std::milli>(kFrame).count() + pausesMs;
    }
};

// A family-1 write: the head read (a request and an answer for each of its two
// blocks) after the pause before it, the start report, the head in two reports
// and its answer, the pause before the data, a report for every 8 bytes of the
// image after its head, and the answer to the last.
Floor Family1WriteFloor(const Bytes& image) {
    const TransferTimings timings;
    const int data = CeilDiv(static_cast<int>(image.size()) - 16, 8);
    return {2 * 2 + 3 + 1 + data + 1, timings.headAttemptMs + timings.headToDataMs};
}

// A family-1 read of the image the remote holds, key code area included: a
// request and an answer for each 8 bytes of the head, of the range From..To and
// of the key code area before it.
Floor Family1ReadFloor(const Bytes& image) {
    const std::uint8_t* head = image.data() + image.size() - 16;
    const int from = platform::GetLE<std::uint16_t>(head + 2);
    const int to = platform::GetLE<std::uint16_t>(head + 4);
    return {2 * (2 + CeilDiv(to - from + 1, 8) + CeilDiv(from, 8)), 0};
}

// A family-0 write: the 8 words of the head read, then the head block and a
// block for every 4 image bytes, each a report and its echo.
Floor Family0WriteFloor(const Bytes& image) {
    const int words = CeilDiv(static_cast<int>(image.size()), 4);
    return {2 * 8 + 2 * (words + 1), 0};
}

// A family-0 read, key code area included: the 11 words of the first pass, the
// text and protocol numbers and the key code area, each a request and its
// answer; then the end of the read twice, with its pause.
Floor Family0ReadFloor(const Bytes& image) {
    const TransferTimings timings;
    const int textWords = CeilDiv(image[14] + 2 * image[29], 4);
    const int keyWords =
        image[29] > 0 ? std::max(CeilDiv(platform::GetLE<std::uint16_t>(&image[30]) - 32, 4), 0) : 0;
    return {2 * (11 + textWords + keyWords) + 2, timings.endOfReadGapMs};
}

struct Counts {
    int written = 0;
    int read = 0;
};

Counts CountReports(const platform::EmulatedHidDevice& device) {
    Counts counts;
    for (const platform::HidLogEntry& entry : device.log()) {
        counts.written += entry.event == platform::HidEvent::HostWrote;
        counts.read += entry.event == platform::HidEvent::HostRead;
    }
    return counts;
}

std::shared_ptr<platform::DeviceProgram> FactoryRemote(bool family1, int product) {
    if (family1)
        return std::make_shared<EmulatedFamily1Remote>(product);
    return std::make_shared<EmulatedFamily0Remote>();
}

// One transfer at the real pace: a read finds the image in the remote, written
// there beforehand at once.
void Transfer(benchmark::State& state, const LargestImage& source, int product, bool family1, bool read,
              const Floor& floor) {
    if (source.bytes.empty()) {
        state.SkipWithError("the default data set was not found");
        return;
    }
    Counts counts;
    std::chrono::steady_clock::duration took{};
    for (auto _ : state) {
        state.PauseTiming();
        RemoteOnBus bus(product, FactoryRemote(family1, product));
        if (read) {
            RecordingReporter reporter;
            StopFlag stop;
            MemoryTransfer(bus.port, reporter, stop, FastTimings())
                .Run(TransferJob::Write(family1, source.bytes));
        }
        bus.device->clearLog();
        bus.device->setFrameTiming(kFrame);
        RecordingReporter reporter;
        StopFlag stop;
        MemoryTransfer engine(bus.port, reporter, stop);
        const TransferJob job =
            read ? TransferJob::Read(family1, false) : TransferJob::Write(family1, source.bytes);
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        engine.Run(job);
        took = std::chrono::steady_clock::now() - started;
        if (reporter.finished().empty() || reporter.finished()[0].count == 0)
            state.SkipWithError("transfer failed");
        counts = CountReports(*bus.device);
    }
    state.counters["floor_ms"] = floor.ms();
    state.counters["times_floor"] = std::chrono::duration<double, std::milli>(took).count() / floor.ms();
    state.counters["check_reports"] = counts.written + counts.read - floor.reports;
    state.counters["reports_written"] = counts.written;
    state.counters["reports_read"] = counts.read;
    state.SetLabel(source.model + ", " + std::to_string(source.bytes.size()) + " bytes, " +
                   std::to_string(source.keysCoded) + " keys");
}

void Register(const std::string& name, const LargestImage& image, int product, bool family1, bool read,
              const Floor& floor) {
    benchmark::RegisterBenchmark(
        name.c_str(), [=](benchmark::State& state) { Transfer(state, image, product, family1, read, floor); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();
}

// A floor from an image; none for an image that was not made.
template <typename FloorOf> Floor FloorIf(const LargestImage& image, FloorOf floorOf) {
    return image.bytes.empty() ? Floor{} : floorOf(image.bytes);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the device link's detection runs from the event loop
    // The largest default model's image lies below the family-1 head at 0x1FF0
    // (product 3); the image at the memory limit needs the layout of a remote
    // with macro keys (product 5), and is not read: a read takes only heads that
    // point below 0x2000.
    const LargestImage family1 = LargestFamily1Image();
    const LargestImage family1AtLimit = Family1ImageAtMemoryLimit();
    const LargestImage family0 = LargestFamily0Image();
    Register("Family1Write/LargestDefaultModel", family1, 3, true, false,
             FloorIf(family1, Family1WriteFloor));
    Register("Family1Read/LargestDefaultModel", family1, 3, true, true, FloorIf(family1, Family1ReadFloor));
    Register("Family1Write/MemoryLimit", family1AtLimit, 5, true, false,
             FloorIf(family1AtLimit, Family1WriteFloor));
    Register("Family0Write/LargestDefaultModel", family0, 0, false, false,
             FloorIf(family0, Family0WriteFloor));
    Register("Family0Read/LargestDefaultModel", family0, 0, false, true, FloorIf(family0, Family0ReadFloor));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
