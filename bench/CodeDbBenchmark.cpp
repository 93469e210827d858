// The code database browser's lists on a library of realistic size (100,000
// models, 10,000 brands with aliases, 10 device types, 10,000 key blocks of about
// 40 keys, a user database of 2,000 entries of 60 keys), made by the large
// library generator and read back through the program's loaders:
//  - one keystroke in the model filter with automatic search: the page's Search
//    (brand filter, first brand, grid) and the scope refresh that follows, for a
//    character typed and for one deleted;
//  - a factory scope build over a scope of 10,000 codes;
//  - making the catalogues after loading or after the ignored characters changed;
//  - the same lists worked out by the plain reference, for comparison;
//  - the keystroke once more on the program's default code library, the
//    models of real remotes that the build writes.
#include "NaiveCodeDb.h"

#include "LoadedLargeLibrary.h"
#include "app/codedb/BrandModelCatalogue.h"
#include "app/codedb/CodeScopes.h"
#include "app/codedb/FilterRules.h"
#include "app/codedb/PageSearch.h"
#include "support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <numeric>
#include <stdexcept>

namespace {

const std::string kIgnored = " -.";

struct LoadedLibrary {
    CodeCatalogue factory;
    MyDatabaseCatalogue myDatabase;
    app::BrandModelCatalogue factoryCatalogue;
    app::BrandModelCatalogue myCatalogue;
};

const LoadedLibrary& Library() {
    static const LoadedLibrary library = [] {
        LoadedLargeLibrary large = LoadLargeLibrary(kIgnored);
        LoadedLibrary loaded;
        loaded.factory = std::move(large.factory);
        loaded.myDatabase = std::move(large.myDatabase);
        loaded.factoryCatalogue = app::BrandModelCatalogue::FromFactory(loaded.factory);
        loaded.myCatalogue = app::BrandModelCatalogue::FromMyDatabase(loaded.myDatabase, kIgnored);
        return loaded;
    }();
    return library;
}

const LoadedLibrary& DefaultLibrary() {
    static const LoadedLibrary library = [] {
        LoadedLibrary loaded;
        if (LoadRemoteDb(testsupport::BuiltAppDir() + QStringLiteral("data/remote.db"), loaded.factory) !=
            kRemoteDbLoaded)
            throw std::runtime_error("the default code library does not load");
        BuildSearchNames(kIgnored, loaded.factory);
        loaded.factoryCatalogue = app::BrandModelCatalogue::FromFactory(loaded.factory);
        return loaded;
    }();
    return library;
}

app::PageFilter Filter(std::size_t types, const std::string& brand, const std::string& model,
                       const app::SearchScope* scope = nullptr) {
    app::PageFilter filter;
    filter.brand = app::FilterText(brand);
    filter.model = app::FilterText(model);
    filter.types = app::AllTypesChecked(types);
    filter.scope = scope;
    return filter;
}

// One keystroke with automatic search, from the model filter Before to the
// filter's M: the page's Search and the scope refresh. The lists for Before
// were made first (untimed), as they were before the key was pressed.
using ScopeBuilder = std::vector<app::SearchCandidate> (*)(const app::BrandModelCatalogue&,
                                                           const app::PageFilter&);
void Keystrokes(benchmark::State& state, const app::BrandModelCatalogue& catalogue, ScopeBuilder buildScope,
                const std::string& before, const app::PageFilter& filter) {
    app::PageFilter previous = filter;
    previous.model = app::FilterText(before);
    std::size_t brands = 0;
    for (auto _ : state) {
        state.PauseTiming();
        benchmark::DoNotOptimize(buildScope(catalogue, previous).data());
        benchmark::DoNotOptimize(catalogue.matchesOf(previous.model).data());
        state.ResumeTiming();
        const app::PageLists lists = app::SearchPage(catalogue, filter);
        const auto candidates = buildScope(catalogue, filter);
        brands = lists.brands.size();
        benchmark::DoNotOptimize(candidates.data());
    }
    state.SetLabel("B=" + filter.brand + ", M=" + previous.model + " -> " + filter.model + ", " +
                   std::to_string(brands) + " brands");
}

// The name a user types into the factory page's model filter, and one on the My Database page.
const std::string& FactoryName() {
    return Library().factory.SearchNames[54321];
}
const std::string& MyDatabaseName() {
    return Library().myDatabase.Models[1234].Name;
}

// Typing the range(0)-th character of the name.
void FactoryKeystroke(benchmark::State& state) {
    const LoadedLibrary& library = Library();
    const auto typed = static_cast<std::size_t>(state.range(0));
    Keystrokes(state, library.factoryCatalogue, app::BuildFactoryScope, FactoryName().substr(0, typed - 1),
               Filter(library.factory.DeviceTypes.size(), "", FactoryName().substr(0, typed)));
}

// Deleting the last character of the first range(0) + 1: every model is compared again.
void FactoryBackspace(benchmark::State& state) {
    const LoadedLibrary& library = Library();
    const auto kept = static_cast<std::size_t>(state.range(0));
    Keystrokes(state, library.factoryCatalogue, app::BuildFactoryScope, FactoryName().substr(0, kept + 1),
               Filter(library.factory.DeviceTypes.size(), "", FactoryName().substr(0, kept)));
}

// Typing the range(0)-th character of a model's name on the default library.
void DefaultLibraryKeystroke(benchmark::State& state) {
    const LoadedLibrary& library = DefaultLibrary();
    const std::string& name = library.factory.SearchNames[library.factory.SearchNames.size() / 2];
    const auto typed = static_cast<std::size_t>(state.range(0));
    Keystrokes(state, library.factoryCatalogue, app::BuildFactoryScope, name.substr(0, typed - 1),
               Filter(library.factory.DeviceTypes.size(), "", name.substr(0, typed)));
}

void FactoryKeystrokeWithBrand(benchmark::State& state) {
    const LoadedLibrary& library = Library();
    const auto typed = static_cast<std::size_t>(state.range(0));
    Keystrokes(state, library.factoryCatalogue, app::BuildFactoryScope, FactoryName().substr(0, typed - 1),
               Filter(library.factory.DeviceTypes.size(), "s", FactoryName().substr(0, typed)));
}

void MyDatabaseKeystroke(benchmark::State& state) {
    const LoadedLibrary& library = Library();
    const auto typed = static_cast<std::size_t>(state.range(0));
    Keystrokes(state, library.myCatalogue, app::BuildMyScope, MyDatabaseName().substr(0, typed - 1),
               Filter(library.myDatabase.Devices.size(), "", MyDatabaseName().substr(0, typed)));
}

app::SearchScope AllCodesScope() {
    std::vector<std::int32_t> codes(10000);
    std::iota(codes.begin(), codes.end(), 0);
    app::SearchScope scope;
    scope.setCodes(codes);
    scope.setOn(true);
    return scope;
}

void FactoryScopeBuild(benchmark::State& state) {
    const LoadedLibrary& library = Library();
    const app::SearchScope scope = AllCodesScope();
    const app::PageFilter filter = Filter(library.factory.DeviceTypes.size(), "", "", &scope);
    std::size_t candidates = 0;
    for (auto _ : state)
        candidates = app::BuildFactoryScope(library.factoryCatalogue, filter).size();
    state.SetLabel(std::to_string(candidates) + " candidates");
}

void FactoryCatalogue(benchmark::State& state) {
    const LoadedLibrary& library = Library();
    for (auto _ : state) {
        const auto catalogue = app::BrandModelCatalogue::FromFactory(library.factory);
        benchmark::DoNotOptimize(catalogue.modelCount());
    }
}

void PlainFactoryKeystroke(benchmark::State& state) {
    const LoadedLibrary& library = Library();
    const std::string typed = FactoryName().substr(0, static_cast<std::size_t>(state.range(0)));
    const app::PageFilter filter = Filter(library.factory.DeviceTypes.size(), "", typed);
    for (auto _ : state) {
        const auto brands = naive::FilterFactoryBrands(library.factory, filter);
        const auto rows = brands.empty()
                              ? std::vector<int>{}
                              : naive::FillFactoryModels(library.factory, brands.front().brand, filter);
        const auto candidates = naive::BuildFactoryScope(library.factory, filter);
        benchmark::DoNotOptimize(rows.data());
        benchmark::DoNotOptimize(candidates.data());
    }
    state.SetLabel("M=" + typed);
}

void PlainFactoryScopeBuild(benchmark::State& state) {
    const LoadedLibrary& library = Library();
    const app::SearchScope scope = AllCodesScope();
    const app::PageFilter filter = Filter(library.factory.DeviceTypes.size(), "", "", &scope);
    for (auto _ : state)
        benchmark::DoNotOptimize(naive::BuildFactoryScope(library.factory, filter).size());
}

} // namespace

BENCHMARK(FactoryKeystroke)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(FactoryBackspace)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(DefaultLibraryKeystroke)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(FactoryKeystrokeWithBrand)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(MyDatabaseKeystroke)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(FactoryScopeBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(FactoryCatalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFactoryKeystroke)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFactoryScopeBuild)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
