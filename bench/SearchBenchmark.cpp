// The result filter of the code searches on the generated library of 10,000
// key blocks of about 40 keys: 10,000 factory candidates compared on the
// twenty search keys,
//  - established from the keys of one code, so that most candidates fail on
//    their first key (what a user sees after laying a code on the picture);
//  - on a library where every code has those twenty keys, so that every
//    candidate is compared on every key (the most work a run can take);
//  - the same done as a plain reading of the filter: every key block parsed
//    from the image for the run and each candidate's block searched linearly.
// The filter runs on the program's index of the key blocks, which is built once
// for a key database, at its first search: the first search of a run pays for
// it (FirstFilter...), later ones find it ready (Filter...); BuildKeyGroupIndex
// times the build alone.
#include "LargeLibrary.h"
#include "LargeLibraryFormats.h"
#include "app/search/ResultFilter.h"
#include "app/search/SearchKeyTable.h"
#include "support/ScopedProtocolTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

using namespace app;

class IndexRecords : public SearchRecordsPort {
public:
    explicit IndexRecords(const platform::Bytes& image) : groups_(image) {}
    const KeyGroupIndex& keyGroups() override { return groups_; }
    MyDatabaseItems myDatabase() override { return {}; }

private:
    KeyGroupIndex groups_;
};

// Every block gets the twenty search keys of the first block, in its place.
void GiveEveryBlockTheSearchKeysOf(KeyDatabaseContent& content, const std::vector<LibraryKey>& keys) {
    for (StoredKeyGroup& group : content.Groups)
        for (auto& slot : group.Slots) {
            auto& items = slot->Items;
            items.erase(std::remove_if(items.begin(), items.end(),
                                       [](const LibraryKey& item) {
                                           return std::any_of(SearchKeyTable.begin(), SearchKeyTable.end(),
                                                              [&](const SearchKeyEntry& key) {
                                                                  return key.KeyNumber == item.KeyNumber;
                                                              });
                                       }),
                        items.end());
            items.insert(items.begin(), keys.begin(), keys.end());
        }
}

struct Fixture {
    testsupport::ScopedProtocolTable table{searchtest::LargeLibraryFormats()};
    platform::Bytes image;
    std::unique_ptr<IndexRecords> records;
    std::vector<SearchCandidate> candidates;
    std::vector<EstablishedKey> keys;
};

// The library, its candidates and the twenty keys of code 0 (a key the code
// lacks is given a code of its own).
std::unique_ptr<Fixture> MakeFixture(bool everyCodeHasTheKeys) {
    auto fixture = std::make_unique<Fixture>();
    KeyDatabaseContent content =
        tools::GenerateLargeLibrary(1, {.brands = 150, .models = 1500, .userEntries = 1, .userKeys = 1})
            .keyDatabase;
    const std::vector<LibraryKey>& first = content.Groups[0].Slots[0]->Items;
    std::vector<LibraryKey> searchKeys;
    for (const SearchKeyEntry& entry : SearchKeyTable) {
        const auto found = std::find_if(first.begin(), first.end(), [&](const LibraryKey& item) {
            return item.KeyNumber == entry.KeyNumber;
        });
        LibraryKey key = found != first.end() ? *found : LibraryKey{"PID0060", entry.KeyNumber, {1, 2}};
        searchKeys.push_back(key);
    }
    if (everyCodeHasTheKeys)
        GiveEveryBlockTheSearchKeysOf(content, searchKeys);
    else
        content.Groups[0].Slots[0]->Items = searchKeys;
    fixture->image = BuildKeysDbImage(content);
    fixture->records = std::make_unique<IndexRecords>(fixture->image);
    for (std::int32_t code = 0; code < 10000; ++code)
        fixture->candidates.push_back({1, code, true});
    for (const LibraryKey& key : searchKeys) {
        auto established = EstablishKey(QStringLiteral("K"), key.KeyNumber, FindFormatByPid(key.Pid),
                                        key.Params, ProtocolTable);
        if (!established)
            throw std::runtime_error("a search key has no format");
        fixture->keys.push_back(std::move(*established));
    }
    return fixture;
}

std::size_t Matching(const std::vector<SearchCandidate>& candidates) {
    return static_cast<std::size_t>(std::count_if(candidates.begin(), candidates.end(),
                                                  [](const SearchCandidate& c) { return c.Match; }));
}

void Filter(benchmark::State& state, bool everyCodeHasTheKeys) {
    const auto fixture = MakeFixture(everyCodeHasTheKeys);
    for (auto _ : state)
        FilterResults(fixture->candidates, CandidateSource::Factory, fixture->keys, *fixture->records);
    state.SetLabel(std::to_string(Matching(fixture->candidates)) + " of 10000 match");
}

void FilterOnTheKeysOfOneCode(benchmark::State& state) {
    Filter(state, false);
}

void FilterWhereEveryCodeMatches(benchmark::State& state) {
    Filter(state, true);
}

// The first search over a key database: its index built, then the filter run.
void FirstFilter(benchmark::State& state, bool everyCodeHasTheKeys) {
    const auto fixture = MakeFixture(everyCodeHasTheKeys);
    for (auto _ : state) {
        IndexRecords records(fixture->image);
        FilterResults(fixture->candidates, CandidateSource::Factory, fixture->keys, records);
    }
    state.SetLabel(std::to_string(Matching(fixture->candidates)) + " of 10000 match");
}

void FirstFilterOnTheKeysOfOneCode(benchmark::State& state) {
    FirstFilter(state, false);
}

void FirstFilterWhereEveryCodeMatches(benchmark::State& state) {
    FirstFilter(state, true);
}

void BuildKeyGroupIndex(benchmark::State& state) {
    const auto fixture = MakeFixture(true);
    for (auto _ : state) {
        const KeyGroupIndex index(fixture->image);
        benchmark::DoNotOptimize(index.BlockCount());
    }
}

// The groups read from the image for the run, and each candidate's group
// found by a linear search for its code number.
void PlainFilterWhereEveryCodeMatches(benchmark::State& state) {
    const auto fixture = MakeFixture(true);
    for (auto _ : state) {
        std::vector<LibraryKeyBlock> groups;
        LoadKeyGroups(fixture->image, groups);
        for (SearchCandidate& candidate : fixture->candidates) {
            const auto group = std::find_if(groups.begin(), groups.end(), [&](const LibraryKeyBlock& g) {
                return g.Code == candidate.GroupId;
            });
            candidate.Match = group != groups.end() &&
                              std::all_of(fixture->keys.begin(), fixture->keys.end(),
                                          [&](const EstablishedKey& key) { return KeyMatches(key, *group); });
        }
    }
    state.SetLabel(std::to_string(Matching(fixture->candidates)) + " of 10000 match");
}

} // namespace

BENCHMARK(BuildKeyGroupIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstFilterOnTheKeysOfOneCode)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstFilterWhereEveryCodeMatches)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterOnTheKeysOfOneCode)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterWhereEveryCodeMatches)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFilterWhereEveryCodeMatches)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
