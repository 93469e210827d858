/*
 * Checks the hand-written worked examples of two protocol source files against the protocol
 * engine. For each parsed format, each example's parameter values and frame repeat are encoded.
 * The resulting durations are merged into runs and compared with the example's durations, which
 * are listed in microseconds and multiplied by ten to match the engine's units.
 */
#include "ProtocolSource.h"
#include "support/TestPaths.h"

#include "ircode/Durations.h"
#include "ircode/ProtocolEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every worked example of the protocol sources, encoded by the protocol
// engine, gives the duration list written beside it (runs merged, microseconds).
TEST(WorkedExampleTest, EveryExampleEncodesToItsHandWrittenDurations) {
    for (const char* name : {"sys02.txt", "MyProtocol.txt"}) {
        protocolsource::SourceLibrary library;
        std::vector<std::string> errors;
        ASSERT_TRUE(protocolsource::ParseProtocolSourceFile(
            testsupport::SourcePath("tools/protocols/" + std::string(name)), library, errors));

        int checked = 0;
        for (std::size_t i = 0; i < library.Formats.size(); ++i) {
            for (const protocolsource::WorkedExample& example : library.Examples[i]) {
                SCOPED_TRACE(std::string(name) + ":" + std::to_string(example.Line));
                // The engine works on a copy of the tree, so the library's parsed format stays as
                // it is for the following examples.
                FormatTree view = library.Formats[i].Tree;
                ProtocolEngine engine;
                engine.SetFormat(&view);
                engine.SetParameterValues(example.Values, false);
                engine.FrameRepeat = example.Repeat;
                EXPECT_TRUE(engine.Encode());

                // Only the first DurationCount entries of the engine's buffer are output; anything
                // after them is ignored.
                const DurationList encoded(engine.Durations.begin(),
                                           engine.Durations.begin() + engine.DurationCount);
                DurationList runs;
                MergeRuns(encoded, static_cast<int>(encoded.size()), runs);
                DurationList expected;
                for (std::int32_t microseconds : example.Durations)
                    expected.push_back(microseconds * 10);
                EXPECT_EQ(runs, expected);
                ++checked;
            }
        }
        // At least as many checked examples as formats are required, so a file whose examples were
        // not parsed fails even though one format may carry several and another none.
        EXPECT_GE(checked, static_cast<int>(library.Formats.size()));
    }
}

} // namespace
