// The key-group index and the result filter on the generated library of
// 10,000 key blocks, against a plain linear search of the key blocks; and the
// program's records following the key database when it is loaded again.
#include "LargeLibraryFormats.h"
#include "SearchFixtures.h"

#include "LargeLibrary.h"
#include "app/search/SearchRecordsPort.h"
#include "platform/Zlib.h"
#include "support/KeptKeyDatabase.h"
#include "support/ScopedProtocolTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace {

using namespace app;

// The generated key database of 10,000 blocks with what a real one may hold
// besides: an empty slot first, and later blocks of code numbers already
// given, with other keys.
KeyDatabaseContent GeneratedKeys(std::uint64_t seed, int keysPerBlock) {
    KeyDatabaseContent content =
        tools::GenerateLargeLibrary(
            seed,
            {.brands = 150, .models = 1500, .keysPerBlock = keysPerBlock, .userEntries = 1, .userKeys = 1})
            .keyDatabase;
    auto& firstSlots = content.Groups.front().Slots;
    firstSlots.emplace(firstSlots.begin());
    for (int code = 0; code < 10000; code += 97) {
        StoredKeyBlock again{std::to_string(code), {searchtest::Item("PID0060", 0, {1, 2})}};
        content.Groups.back().Slots.emplace_back(std::move(again));
    }
    return content;
}

// The first block of each code number with keys, found in one walk over every
// block in file order.
class LinearFirstMatch {
public:
    explicit LinearFirstMatch(const std::vector<LibraryKeyBlock>& groups) {
        for (const LibraryKeyBlock& group : groups)
            if (!group.Items.empty())
                first_.try_emplace(group.Code, &group);
    }
    const LibraryKeyBlock* operator()(std::int32_t code) const {
        const auto found = first_.find(code);
        return found == first_.end() ? nullptr : found->second;
    }

private:
    std::map<std::int32_t, const LibraryKeyBlock*> first_;
};

// The result filter as a plain loop over the walked blocks.
std::vector<bool> LinearFilter(const LinearFirstMatch& firstMatch,
                               const std::vector<SearchCandidate>& candidates,
                               const std::vector<EstablishedKey>& keys) {
    std::vector<bool> matches;
    for (const SearchCandidate& candidate : candidates) {
        const LibraryKeyBlock* block = firstMatch(candidate.GroupId);
        bool match = block != nullptr;
        for (const EstablishedKey& key : keys) {
            if (!match)
                break;
            const auto item = std::find_if(block->Items.begin(), block->Items.end(),
                                           [&](const LibraryKey& k) { return k.KeyNumber == key.KeyValue; });
            match = item != block->Items.end() && item->Pid == key.Pid &&
                    std::equal(key.Values.begin(), key.Values.begin() + key.ValueCount, item->Params.begin());
        }
        matches.push_back(match);
    }
    return matches;
}

// Loads the generated key database of the seed as the program's.
void LoadProgramKeys(std::uint64_t seed, int keysPerBlock, std::vector<LibraryKeyBlock>& walked) {
    const platform::Bytes image = BuildKeysDbImage(GeneratedKeys(seed, keysPerBlock));
    ASSERT_EQ(LoadKeysDbBytes(CodeNumberList, platform::DeflateZlib(image, 1), KeyDbImage), kKeysDbLoaded);
    LoadKeyGroups(image, walked);
}

TEST(GeneratedLibraryFilter, TheIndexAndTheFilterGiveWhatALinearSearchGives) {
    const testsupport::ScopedProtocolTable table(searchtest::LargeLibraryFormats());
    const testsupport::KeptKeyDatabase kept;
    ProgramSearchRecords records;
    std::mt19937 random(57);

    // The second library, loaded after the first, has smaller blocks: the
    // index must be read again.
    for (const auto& [seed, keysPerBlock] : {std::pair<std::uint64_t, int>{1, 40}, {2, 8}}) {
        std::vector<LibraryKeyBlock> walked;
        LoadProgramKeys(seed, keysPerBlock, walked);
        const KeyGroupIndex& index = records.keyGroups();
        const LinearFirstMatch firstMatch(walked);
        for (std::int32_t code = -1; code <= 10001; ++code) {
            const LibraryKeyBlock* expected = firstMatch(code);
            const LibraryKeyBlock* found = index.Find(code);
            ASSERT_EQ(found != nullptr, expected != nullptr) << code;
            if (found) {
                ASSERT_EQ(found->Items, expected->Items) << code;
            }
        }

        std::vector<SearchCandidate> candidates;
        for (std::int32_t code = 0; code < 10000; code += 3)
            candidates.push_back({1, code, false});
        candidates.push_back({1, 12345, true});
        for (int run = 0; run < 40; ++run) {
            // One or two keys of a random block, so that a few others share them.
            const LibraryKeyBlock& source = *index.Find(static_cast<std::int32_t>(random() % 10000));
            std::vector<EstablishedKey> established;
            for (int k = 0; k < 1 + run % 2; ++k) {
                const LibraryKey& item = source.Items[random() % source.Items.size()];
                std::array<std::int32_t, 8> values = item.Params;
                if (run % 4 == 0)
                    values[1] = 0; // often shared by the two-value protocols
                auto key = EstablishKey(QStringLiteral("K"), item.KeyNumber, FindFormatByPid(item.Pid),
                                        values, ProtocolTable);
                ASSERT_TRUE(key);
                established.push_back(std::move(*key));
            }
            FilterResults(candidates, CandidateSource::Factory, established, records);
            std::vector<bool> matches;
            for (const SearchCandidate& candidate : candidates)
                matches.push_back(candidate.Match);
            ASSERT_EQ(matches, LinearFilter(firstMatch, candidates, established))
                << "seed " << seed << " run " << run;
        }
    }
}

} // namespace
