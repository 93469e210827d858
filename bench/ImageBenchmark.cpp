// Build time of the largest download images of the default data set, one per
// remote family: every model of the family with every key coded (every page,
// both layers), the one with the largest image timed. Each page holds a real
// code of the default code library (the one with the most keys of the page's
// device type, as a user picks it), and every key that code leaves empty holds
// the page's format with a command of its own, as keys learned from the
// appliance's remote. The counters give the image's size beside the memory of
// the remote it is for.
#include "data/CodeSet.h"
#include "data/ProtocolLibrary.h"
#include "image/ClassicImage.h"
#include "image/DownloadImage.h"
#include "support/DefaultCodeSets.h"
#include "support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>

namespace {

// Every key of the page without a code takes the format of the page's first
// coded key, its last parameter (the command) counted on from that key's.
void CodeEveryKey(std::vector<ColumnCode>& keys) {
    const auto first =
        std::find_if(keys.begin(), keys.end(), [](const ColumnCode& key) { return key.FormatIndex >= 0; });
    if (first == keys.end())
        return;
    const ColumnCode model = *first;
    const int params = ProtocolTable[static_cast<std::size_t>(model.FormatIndex)].Tree->ParamCount();
    const std::size_t command = static_cast<std::size_t>(std::clamp(params, 1, kColumnCodeParamCount) - 1);
    std::int64_t next = model.Params[command];
    for (ColumnCode& key : keys)
        if (key.FormatIndex < 0) {
            key.FormatIndex = model.FormatIndex;
            key.Pid = model.Pid;
            key.ProtocolName = model.ProtocolName;
            key.Params = model.Params;
            key.Params[command] = ++next & 0xFF;
        }
}

CodeSet FullyCoded(const std::vector<RemoteModel>& models, const RemoteModel& model) {
    CodeSet info = testsupport::DefaultModelWithCodes(models, model);
    for (int p = 0; p < info.PageCount; ++p)
        CodeEveryKey(info.Keys[static_cast<std::size_t>(p)]);
    return info;
}

bool BuildImage(CodeSet& info, CodeDataWork& work) {
    if (info.IsUsb)
        return MakeDownloadImage(info, work) == ImageResult::Built;
    return MakeClassicImage(info).Status == ClassicImageStatus::Built;
}

// The fully coded model of the family whose image is the largest.
std::optional<CodeSet> LargestOfFamily(const std::vector<RemoteModel>& models, bool usb) {
    std::optional<CodeSet> largest;
    std::size_t largestSize = 0;
    CodeDataWork work;
    for (const RemoteModel& model : models) {
        if (model.IsUsb != usb)
            continue;
        const CodeSet info = FullyCoded(models, model);
        CodeSet built = info;
        if (BuildImage(built, work) && built.ImageData.size() > largestSize) {
            largestSize = built.ImageData.size();
            largest = info;
        }
    }
    return largest;
}

void LargestImage(benchmark::State& state, bool usb) {
    testsupport::ScopedFixtureLibrary library(testsupport::BuiltAppDir() + "data/");
    if (!library.Loaded()) {
        state.SkipWithError("the default data set was not found");
        return;
    }
    const std::optional<CodeSet> source = LargestOfFamily(library.Models(), usb);
    if (!source) {
        state.SkipWithError("the family has no model");
        return;
    }
    CodeDataWork work;
    std::size_t size = 0;
    for (auto _ : state) {
        CodeSet info = *source;
        if (!BuildImage(info, work)) {
            state.SkipWithError("image not built");
            return;
        }
        size = info.ImageData.size();
        benchmark::DoNotOptimize(info.ImageData.data());
    }
    state.counters["image_bytes"] = static_cast<double>(size);
    state.counters["memory_bytes"] =
        static_cast<double>(usb ? (source->HasMac ? kImageLastIndexWithMacros : kImageLastIndex) + 1
                                : kClassicImageLastIndex + 1);
    state.counters["pages"] = source->PageCount;
    state.counters["keys_coded"] = ProgrammedKeyCount(*source);
}

void LargestFamily1Image(benchmark::State& state) {
    LargestImage(state, true);
}

void LargestFamily0Image(benchmark::State& state) {
    LargestImage(state, false);
}

BENCHMARK(LargestFamily1Image)->Unit(benchmark::kMillisecond);
BENCHMARK(LargestFamily0Image)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
