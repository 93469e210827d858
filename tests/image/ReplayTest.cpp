#include "image/ClassicImage.h"
#include "image/ClassicImageDecoder.h"
#include "image/KeyCodeData.h"
#include "image/UsbImageDecoder.h"

#include "ImageFixtures.h"
#include "data/ProtocolLibrary.h"
#include "ircode/ProtocolEngine.h"
#include "support/DefaultCodeSets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using imagetest::Bytes;
using Values = std::vector<std::int64_t>;

// The encoder's durations in microseconds for one sending of every frame.
DurationList Encoded(int formatIndex, const Values& values) {
    FormatTree format;
    CloneFormat(*ProtocolTable[static_cast<std::size_t>(formatIndex)].Tree, format);
    ProtocolEngine engine;
    engine.SetFormat(&format);
    engine.FrameRepeat = 1;
    engine.SetParameterValues(values, false);
    EXPECT_TRUE(engine.Encode());
    DurationList micros;
    for (int i = 0; i < engine.DurationCount; ++i)
        micros.push_back(engine.Durations[static_cast<std::size_t>(i)] / 10);
    return micros;
}

DurationList Runs(const DurationList& list) {
    DurationList runs;
    MergeRuns(list, static_cast<int>(list.size()), runs);
    return runs;
}

// Three value sets: all zero, every digit set, and a mixed one.
std::vector<Values> ValueSets(int formatIndex) {
    std::vector<FormatParam> params;
    ProtocolTable[static_cast<std::size_t>(formatIndex)].Tree->CollectParams(false, params);
    std::vector<Values> sets(3, Values(params.size()));
    const int bits = ProtocolTable[static_cast<std::size_t>(formatIndex)].Tree->BitsPerSymbol();
    for (std::size_t j = 0; j < params.size(); ++j) {
        const std::int64_t all = (std::int64_t{1} << std::min(params[j].Width * bits, 32)) - 1;
        sets[1][j] = all;
        sets[2][j] = (0x5A5A5A5A >> j) & all;
    }
    return sets;
}

// Compares a replay with the encoder's durations; `allowed` tells how far
// duration i may be off. Empty when they agree.
std::string Differences(const DurationList& replay, const DurationList& encoded,
                        const std::function<bool(std::size_t, std::int32_t, std::int32_t)>& allowed) {
    if (replay.size() != encoded.size())
        return "runs " + std::to_string(replay.size()) + " and " + std::to_string(encoded.size());
    std::string out;
    for (std::size_t i = 0; i < replay.size(); ++i)
        if (!allowed(i, replay[i], encoded[i]))
            out += std::to_string(i) + ": " + std::to_string(replay[i]) + " vs " +
                   std::to_string(encoded[i]) + "; ";
    return out;
}

class DefaultLibraryReplayTest : public ::testing::Test {
protected:
    testsupport::ScopedFixtureLibrary library_;
};

TEST_F(DefaultLibraryReplayTest, Family0ReplayMatchesTheEncoder) {
    ASSERT_TRUE(library_.Loaded());
    std::string exceptions;
    for (int f = 0; f < static_cast<int>(ProtocolTable.size()); ++f) {
        for (const Values& values : ValueSets(f)) {
            CodeSet info = imagetest::Pages(1, 1);
            info.Keys[0][0].FormatIndex = f;
            std::copy(values.begin(), values.end(), info.Keys[0][0].Params.begin());
            std::vector<BlockProtocol> protocols = CollectClassicProtocols(info);
            const std::string pid = protocols[0].Pid;
            if (ProtocolBlockCompiler().PrepareProtocol(protocols[0]) != BlockRefusal::None) {
                exceptions += pid + " refused; ";
                break;
            }
            Bytes record{0};
            record.insert(record.end(), protocols[0].Keys[0].Bytes.begin(), protocols[0].Keys[0].Bytes.end());
            double tolerance = 0.1;
            const DurationList replay = ReplayClassicKey(record, protocols[0].Block, f, tolerance);
            if (replay.empty()) {
                exceptions += pid + " not replayed; ";
                break;
            }
            // Words and pairs keep durations to 6 us; a fill space takes up the
            // rounding of every duration of its frame, 3 us each at most.
            const std::string off =
                Differences(replay, Encoded(f, values), [](std::size_t i, std::int32_t a, std::int32_t b) {
                    const int limit = b <= -10000 ? static_cast<int>(3 * i) : 6;
                    return std::abs(a - b) <= limit;
                });
            if (!off.empty()) {
                exceptions += pid + " differs; ";
                break;
            }
        }
    }
    // PID0338's record holds its value, which is read without a replay; the
    // block plays the first alternative of RC6's trailer as mark, then space.
    EXPECT_EQ(exceptions, "PID0176 differs; PID0119 refused; PID0338 not replayed; ");
}

TEST_F(DefaultLibraryReplayTest, Family1ReplayMatchesTheEncoder) {
    ASSERT_TRUE(library_.Loaded());
    std::string exceptions;
    CodeDataWork work;
    for (int f = 0; f < static_cast<int>(ProtocolTable.size()); ++f) {
        for (const Values& values : ValueSets(f)) {
            KeyParamEntry entry;
            entry.FormatIndex = f;
            std::copy(values.begin(), values.end(), entry.Values.begin());
            Bytes table;
            Bytes codes;
            ASSERT_TRUE(
                CompileFormatAndCodes(f, std::span<const KeyParamEntry>(&entry, 1), table, codes, work));
            const Bytes plain(table.begin() + 1, table.begin() + 1 + table[0]);
            double tolerance = 0.16;
            std::int32_t carrier = 0;
            const DurationList replay = ReplayFormatCode(codes, plain, carrier, tolerance);
            const std::string pid =
                ProtocolTable[static_cast<std::size_t>(f)].Tree->RootRecord()->ProtocolId();
            if (replay.empty()) {
                exceptions += pid + " not replayed; ";
                break;
            }
            // A fill space comes back 30 us long: the gap is measured from the
            // gap base, which is the long-space correction short.
            const std::string off = Differences(
                Runs(replay), Runs(Encoded(f, values)), [](std::size_t, std::int32_t a, std::int32_t b) {
                    return std::abs(a - b) <= 1 || (b <= -10000 && a - b == -30);
                });
            if (!off.empty()) {
                exceptions += pid + " differs: " + off;
                break;
            }
        }
    }
    // PID0119 plays a fixed chip block; its values are read from its code data.
    EXPECT_EQ(exceptions, "PID0119 not replayed; ");
}

} // namespace
