// Wall time of memory transfers at the real protocol timing, against emulated
// remotes that answer at once: what the host's waits and report handling cost.
// Each run also counts the reports written and read; a USB HID device moves at
// most one report per millisecond each way, so those counts in milliseconds are
// the floor that the device itself would set.
#include "TransferFixtures.h"

#include "device/EmulatedRemotes.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>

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

// The pauses the protocol itself makes in the jobs: a family-1 write waits
// before its head read and between the head and the data.
double FixedPausesMs(const std::vector<TransferJob>& jobs) {
    const TransferTimings timings;
    double ms = 0;
    for (const TransferJob& job : jobs)
        if (job.family1 && !job.readMode)
            ms += timings.headAttemptMs + timings.headToDataMs;
    return ms;
}

// Runs the transfers of `jobs` one after the other on one remote and reports
// the reports they moved, and how many times the protocol's fixed pauses the
// jobs took (a family-1 write reads back what it wrote, which adds to them).
void Transfer(benchmark::State& state, int product, std::shared_ptr<platform::DeviceProgram> remote,
              const std::vector<TransferJob>& jobs) {
    Counts counts;
    std::chrono::steady_clock::duration took{};
    for (auto _ : state) {
        state.PauseTiming();
        RemoteOnBus bus(product, remote);
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        for (const TransferJob& job : jobs) {
            RecordingReporter reporter;
            StopFlag stop;
            MemoryTransfer engine(bus.port, reporter, stop);
            engine.Run(job);
            if (reporter.finished().empty() || reporter.finished()[0].count == 0)
                state.SkipWithError("transfer failed");
        }
        took = std::chrono::steady_clock::now() - started;
        counts = CountReports(*bus.device);
    }
    state.counters["reports_written"] = counts.written;
    state.counters["reports_read"] = counts.read;
    if (const double pauses = FixedPausesMs(jobs); pauses > 0)
        state.counters["times_fixed_pauses"] =
            std::chrono::duration<double, std::milli>(took).count() / pauses;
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
