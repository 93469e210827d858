// Wall time of memory transfers at the real protocol timing, against emulated
// remotes that answer at once: what the host's waits and report handling cost.
// Each run also counts the reports written and read; a USB HID device moves at
// most one report per millisecond each way, so those counts in milliseconds are
// the floor that the device itself would set.
#include "TransferFixtures.h"

#include "device/EmulatedRemotes.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace transfertest;

namespace {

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

// Runs the transfers of `jobs` one after the other on one remote and reports
// the reports they moved.
void Transfer(benchmark::State& state, int product, std::shared_ptr<platform::DeviceProgram> remote,
              const std::vector<TransferJob>& jobs) {
    Counts counts;
    for (auto _ : state) {
        state.PauseTiming();
        RemoteOnBus bus(product, remote);
        state.ResumeTiming();
        for (const TransferJob& job : jobs) {
            RecordingReporter reporter;
            StopFlag stop;
            MemoryTransfer engine(bus.port, reporter, stop);
            engine.Run(job);
            if (reporter.finished().empty() || reporter.finished()[0].count == 0)
                state.SkipWithError("transfer failed");
        }
        counts = CountReports(*bus.device);
    }
    state.counters["reports_written"] = counts.written;
    state.counters["reports_read"] = counts.read;
    state.SetLabel(std::to_string(jobs.front().image.size()) + " bytes");
}

void Family1Write15617(benchmark::State& state) {
    const Bytes image = Family1Image(true, 15617 - 79);
    Transfer(state, 5, std::make_shared<EmulatedFamily1Remote>(5), {TransferJob::Write(true, image)});
}

void Family1WriteAndRead7921(benchmark::State& state) {
    const Bytes image = Family1Image(true, 7921 - 79);
    Transfer(state, 3, std::make_shared<EmulatedFamily1Remote>(3),
             {TransferJob::Write(true, image), TransferJob::Read(true, false)});
}

void Family0WriteAndRead4097(benchmark::State& state) {
    const Bytes image = Family0Image(true, 4097 - 48);
    Transfer(state, 0, std::make_shared<EmulatedFamily0Remote>(),
             {TransferJob::Write(false, image), TransferJob::Read(false, false)});
}

} // namespace

BENCHMARK(Family1Write15617)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(Family1WriteAndRead7921)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(Family0WriteAndRead4097)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the device link's detection runs from the event loop
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
