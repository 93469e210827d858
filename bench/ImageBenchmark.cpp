// Build time of the largest images a user can program on the default data set,
// the ones bench_transfer writes and reads (bench/LargestImages): the largest of
// each remote family's default models and the family-1 image at the remote's
// memory limit, every key of every page and layer coded. Each image is built
// from its coded model as the program builds it. Counters:
//   image_bytes   the image's size
//   memory_bytes  the memory of the remote it is for, which it must fit
//   pages, keys_coded  of the coded model
#include "LargestImages.h"

#include "image/ImageSizeLimit.h"
#include "image/KeyCodeData.h"
#include "support/ScopedProtocolTable.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BuildImage(benchmark::State& state, const LargestImage& image) {
    const testsupport::ScopedProtocolTable table(DefaultProtocolLibrary());
    if (image.bytes.empty() || !table.Loaded()) {
        state.SkipWithError("the default data set was not found");
        return;
    }
    CodeDataWork work;
    CodeSet info;
    for (auto _ : state) {
        info = image.source;
        if (!BuildImageThatFits(info, work)) {
            state.SkipWithError("image not built");
            break;
        }
        benchmark::DoNotOptimize(info.ImageData.data());
    }
    // What was timed is the image that was chosen, built anew.
    if (!state.error_occurred() && info.ImageData != image.bytes)
        state.SkipWithError("the image built differs from the one chosen");
    state.counters["image_bytes"] = static_cast<double>(image.bytes.size());
    state.counters["memory_bytes"] = static_cast<double>(ImageSizeLimit(image.source));
    state.counters["pages"] = image.source.PageCount;
    state.counters["keys_coded"] = image.keysCoded;
    state.SetLabel(image.model);
}

void Register(const std::string& name, const LargestImage& image) {
    benchmark::RegisterBenchmark(name.c_str(), [&image](benchmark::State& state) {
        BuildImage(state, image);
    })->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
    const LargestImage family1 = LargestFamily1Image();
    const LargestImage family1AtLimit = Family1ImageAtMemoryLimit();
    const LargestImage family0 = LargestFamily0Image();
    Register("Family1Image/LargestDefaultModel", family1);
    Register("Family1Image/MemoryLimit", family1AtLimit);
    Register("Family0Image/LargestDefaultModel", family0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
