// Build time of the largest family-1 download image of the default models: the
// family-1 model with the most pages, a code of the fixture library on each page.
#include "image/DownloadImage.h"
#include "support/DefaultCodeSets.h"

#include <benchmark/benchmark.h>

namespace {

void LargestDownloadImage(benchmark::State& state) {
    testsupport::ScopedFixtureLibrary library;
    if (!library.Loaded()) {
        state.SkipWithError("the default models or the fixture library not found");
        return;
    }
    const RemoteModel* largest = nullptr;
    for (const RemoteModel& model : library.Models())
        if (model.IsUsb && (largest == nullptr || model.PageNames.size() > largest->PageNames.size()))
            largest = &model;
    if (largest == nullptr) {
        state.SkipWithError("no family-1 model");
        return;
    }
    const CodeSet source = testsupport::DefaultModelWithCodes(library.Models(), *largest);
    CodeDataWork work;
    std::size_t size = 0;
    for (auto _ : state) {
        CodeSet info = source;
        if (MakeDownloadImage(info, work) != ImageResult::Built) {
            state.SkipWithError("image not built");
            return;
        }
        size = info.ImageData.size();
        benchmark::DoNotOptimize(info.ImageData.data());
    }
    state.counters["image_bytes"] = static_cast<double>(size);
    state.counters["pages"] = static_cast<double>(largest->PageNames.size());
    state.counters["keys_coded"] = static_cast<double>(ProgrammedKeyCount(source));
}

BENCHMARK(LargestDownloadImage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
