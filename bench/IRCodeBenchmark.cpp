// Identification of learned signals against the default protocol library, and
// encoding, in signals per second: a mix of clean and distorted signals of
// every format, the same mix with the shapes of real captures added, and
// single frames.
#include "data/Identify.h"
#include "data/ProtocolLibrary.h"
#include "ircode/Durations.h"
#include "ircode/ProtocolEngine.h"
#include "support/LearnedSignal.h"
#include "support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

struct LearnedSignal {
    DurationList Wave;
    std::int32_t CarrierHz = 0;
    std::string Pid; // the format that sent it
    std::vector<std::int64_t> Values;
};

// Parameter values within each parameter's width, the same on every run.
std::vector<std::int64_t> SomeValues(const FormatTree& view, std::mt19937& generator) {
    std::vector<FormatParam> params;
    view.CollectParams(false, params);
    std::vector<std::int64_t> values;
    const int bitsPerDigit = view.BitsPerSymbol();
    for (const FormatParam& p : params) {
        const int bits = std::min(p.Width * bitsPerDigit, 62);
        values.push_back(static_cast<std::int64_t>(generator() & ((std::uint64_t{1} << bits) - 1)));
    }
    return values;
}

bool LoadLibrary() {
    static const bool loaded =
        LoadSystemProtocolLibrary(testsupport::BuiltAppDir() + "data/sys02.lib", ProtocolTable) == LibLoaded;
    return loaded;
}

// A single frame of the format with the encoder's current values: the frames
// before the repeat group alone, or, for a format that begins with its repeat
// group, the group sent once.
DurationList SingleFrame(ProtocolEngine& encoder) {
    DurationList wave = testsupport::FirstFramesLearned(encoder);
    if (!wave.empty())
        return wave;
    encoder.FrameRepeat = 1;
    encoder.Encode();
    return testsupport::AsLearned(encoder.Durations, encoder.DurationCount);
}

// Per format: a clean signal, one with receiver skew, one with jitter, one
// sent twice and a single frame, each with values of its own.
const std::vector<LearnedSignal>& MixedSignals() {
    static const std::vector<LearnedSignal> learned = [] {
        std::vector<LearnedSignal> out;
        std::mt19937 generator(2024);
        ProtocolEngine encoder;
        for (const LibraryFormat& entry : ProtocolTable) {
            FormatTree& view = *entry.Tree;
            encoder.SetFormat(&view);
            for (int variant = 0; variant < 5; ++variant) {
                const std::vector<std::int64_t> values = SomeValues(view, generator);
                encoder.SetParameterValues(values, false);
                DurationList wave;
                if (variant == 4) {
                    wave = SingleFrame(encoder);
                } else {
                    encoder.FrameRepeat = variant == 3 ? 2 : 1;
                    encoder.Encode();
                    wave = testsupport::AsLearned(encoder.Durations, encoder.DurationCount);
                }
                if (variant == 1)
                    wave = testsupport::WithReceiverSkew(wave);
                if (variant == 2)
                    wave = testsupport::WithJitter(wave, 0.05, static_cast<std::uint32_t>(out.size()));
                out.push_back({wave, static_cast<std::int32_t>(view.RootRecord()->CarrierHz()),
                               view.RootRecord()->ProtocolId(), values});
            }
        }
        return out;
    }();
    return learned;
}

// The number of frames a key press sends: those of one repetition of the group.
int FramesOfAPress(ProtocolEngine& encoder) {
    encoder.FrameRepeat = 1;
    encoder.Encode();
    int frames = 0;
    for (int i = 0; i < encoder.LabelCount; ++i)
        frames += encoder.Labels[static_cast<std::size_t>(i)].Level == 0 ? 1 : 0;
    return frames;
}

// What learners record of real remotes beyond the mix above, per format, each
// with values of its own: frames 16 % later than the period (125 ms for 108 ms
// frames), the frames of a key press sent twice (A B A B for a prefix and a key
// frame), a key press followed by 3, 10 or 30 runs of the next frame, a key
// press ending in a 2 ms space, and five frames.
std::vector<LearnedSignal> RealCaptureShapes() {
    std::vector<LearnedSignal> out;
    std::mt19937 generator(2026);
    ProtocolEngine encoder;
    const int tails[] = {3, 10, 30};
    for (const LibraryFormat& entry : ProtocolTable) {
        FormatTree& view = *entry.Tree;
        encoder.SetFormat(&view);
        const auto carrier = static_cast<std::int32_t>(view.RootRecord()->CarrierHz());
        const std::string pid = view.RootRecord()->ProtocolId();
        const auto add = [&](const std::vector<std::int64_t>& values, const DurationList& wave) {
            if (!wave.empty())
                out.push_back({wave, carrier, pid, values});
        };
        for (int shape = 0; shape < 5; ++shape) {
            const std::vector<std::int64_t> values = SomeValues(view, generator);
            encoder.SetParameterValues(values, false);
            const int pressFrames = FramesOfAPress(encoder);
            switch (shape) {
            case 0:
                encoder.FrameRepeat = 2;
                encoder.Encode();
                add(values, testsupport::LearnedWithPeriod(encoder, 125.0 / 108.0));
                break;
            case 1:
                add(values, testsupport::PassesLearned(encoder, 2));
                break;
            case 2:
                add(values, testsupport::CutCaptureLearned(encoder, pressFrames, tails[out.size() % 3]));
                break;
            case 3: {
                DurationList wave = testsupport::CutCaptureLearned(encoder, pressFrames, 0);
                if (!wave.empty())
                    wave.back() = -20000;
                add(values, wave);
                break;
            }
            default:
                encoder.FrameRepeat = 5;
                encoder.Encode();
                add(values, testsupport::LeadingFramesLearned(encoder, 5));
                break;
            }
        }
    }
    return out;
}

// The mixed signals and the real capture shapes together.
const std::vector<LearnedSignal>& LearnedCaptures() {
    static const std::vector<LearnedSignal> learned = [] {
        std::vector<LearnedSignal> out = MixedSignals();
        const std::vector<LearnedSignal> shapes = RealCaptureShapes();
        out.insert(out.end(), shapes.begin(), shapes.end());
        return out;
    }();
    return learned;
}

// Per format a single frame, clean, with receiver skew and with jitter.
const std::vector<LearnedSignal>& SingleFrames() {
    static const std::vector<LearnedSignal> learned = [] {
        std::vector<LearnedSignal> out;
        std::mt19937 generator(2025);
        ProtocolEngine encoder;
        for (const LibraryFormat& entry : ProtocolTable) {
            encoder.SetFormat(entry.Tree.get());
            const std::vector<std::int64_t> values = SomeValues(*entry.Tree, generator);
            encoder.SetParameterValues(values, false);
            const DurationList wave = SingleFrame(encoder);
            const auto carrier = static_cast<std::int32_t>(entry.Tree->RootRecord()->CarrierHz());
            const std::string pid = entry.Tree->RootRecord()->ProtocolId();
            out.push_back({wave, carrier, pid, values});
            out.push_back({testsupport::WithReceiverSkew(wave), carrier, pid, values});
            out.push_back({testsupport::WithJitter(wave, 0.05, static_cast<std::uint32_t>(out.size())),
                           carrier, pid, values});
        }
        return out;
    }();
    return learned;
}

// The values a result reads, without the optional ones.
std::vector<std::int64_t> ValuesOf(const Identification& result) {
    std::vector<std::int64_t> values;
    for (const FormatParam& p : result.Params)
        if (p.IsKind4 == 0)
            values.push_back(p.Value);
    return values;
}

// Whether the identification names the format that sent the signal, with its values.
bool NamesSender(const LearnedSignal& signal, const std::vector<Identification>& results) {
    return std::ranges::any_of(results, [&](const Identification& r) {
        return r.ProtocolId == signal.Pid && ValuesOf(r) == signal.Values;
    });
}

// Whether the identification found something, but no result reads the
// sender's values in any format: the signal would be stored as a code that
// was not sent.
bool ReadsOtherCode(const LearnedSignal& signal, const std::vector<Identification>& results) {
    return !results.empty() && std::ranges::none_of(results, [&](const Identification& r) {
        return ValuesOf(r) == signal.Values;
    });
}

// The shares of the signals whose identification names their sender, and
// whose identification reads another code.
struct Shares {
    double Named = 0;
    double Wrong = 0;
};

Shares IdentificationShares(const std::vector<LearnedSignal>& learned) {
    std::vector<Identification> results;
    std::size_t named = 0;
    std::size_t wrong = 0;
    for (const LearnedSignal& signal : learned) {
        DecodeDurations(signal.Wave, signal.CarrierHz, results);
        named += NamesSender(signal, results) ? 1 : 0;
        wrong += ReadsOtherCode(signal, results) ? 1 : 0;
    }
    const auto count = static_cast<double>(learned.size());
    return {static_cast<double>(named) / count, static_cast<double>(wrong) / count};
}

// Identifies the signals one after another against the default library.
// "identified": the share of tries that found anything; "named": the share of
// the signals whose results name their sender with its values; "wrong": the
// share whose results, though there are some, read the sender's values in
// none.
void Identify(benchmark::State& state, const std::vector<LearnedSignal>& (*signalSet)()) {
    if (!LoadLibrary()) {
        state.SkipWithError("data/sys02.lib does not load");
        return;
    }
    const std::vector<LearnedSignal>& learned = signalSet();
    const Shares shares = IdentificationShares(learned);
    std::size_t next = 0;
    std::size_t identified = 0;
    std::vector<Identification> results;
    for (auto _ : state) {
        const LearnedSignal& signal = learned[next];
        next = (next + 1) % learned.size();
        DecodeDurations(signal.Wave, signal.CarrierHz, results);
        identified += results.empty() ? 0 : 1;
        benchmark::DoNotOptimize(results.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["identified"] = benchmark::Counter(static_cast<double>(identified) / state.iterations());
    state.counters["signals"] = static_cast<double>(learned.size());
    state.counters["named"] = shares.Named;
    state.counters["wrong"] = shares.Wrong;
}

void DecodeMixedSignals(benchmark::State& state) {
    Identify(state, MixedSignals);
}
BENCHMARK(DecodeMixedSignals);

void DecodeLearnedCaptures(benchmark::State& state) {
    Identify(state, LearnedCaptures);
}
BENCHMARK(DecodeLearnedCaptures);

void DecodeSingleFrames(benchmark::State& state) {
    Identify(state, SingleFrames);
}
BENCHMARK(DecodeSingleFrames);

void EncodeLibraryFormats(benchmark::State& state) {
    if (!LoadLibrary()) {
        state.SkipWithError("data/sys02.lib does not load");
        return;
    }
    std::mt19937 generator(7);
    std::vector<std::vector<std::int64_t>> values;
    for (const LibraryFormat& entry : ProtocolTable)
        values.push_back(SomeValues(*entry.Tree, generator));
    ProtocolEngine encoder;
    std::size_t next = 0;
    for (auto _ : state) {
        encoder.SetFormat(ProtocolTable[next].Tree.get());
        encoder.SetParameterValues(values[next], false);
        encoder.FrameRepeat = 1;
        encoder.Encode();
        benchmark::DoNotOptimize(encoder.DurationCount);
        next = (next + 1) % ProtocolTable.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(EncodeLibraryFormats);

} // namespace

BENCHMARK_MAIN();
