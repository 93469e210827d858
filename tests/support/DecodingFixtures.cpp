/*
 * Encodes a format with parameter values into the durations a learning device would record, and
 * decodes such a list back into parameters, using a ProtocolEngine each time. Every helper gives
 * the engine its FormatTree first, then the values or the wave. The overload that takes an engine
 * lets a test set engine fields beforehand. The parsed default protocol library is built once and
 * shared by all callers.
 */
#include "support/DecodingFixtures.h"

#include "ircode/Durations.h"
#include "support/LearnedSignal.h"
#include "support/TestPaths.h"

#include <stdexcept>

namespace decodingtest {

const protocolsource::SourceLibrary& DefaultLibrarySource() {
    // Parsed on the first call only. A parse failure throws out of that call and leaves the static
    // uninitialised, so a later call tries to parse again.
    static const protocolsource::SourceLibrary library = [] {
        protocolsource::SourceLibrary parsed;
        std::vector<std::string> errors;
        if (!protocolsource::ParseProtocolSourceFile(testsupport::SourcePath("tools/protocols/sys02.txt"),
                                                     parsed, errors))
            throw std::runtime_error("the protocol library source does not parse");
        return parsed;
    }();
    return library;
}

DurationList EncodeLearned(FormatTree& view, const std::vector<std::int64_t>& values, int repeat) {
    ProtocolEngine engine;
    engine.SetFormat(&view);
    engine.SetParameterValues(values, false);
    // The repeat count is narrowed to 8 bits, so values above 255 wrap.
    engine.FrameRepeat = static_cast<std::uint8_t>(repeat);
    engine.Encode();
    return testsupport::AsLearned(engine.Durations, engine.DurationCount);
}

DurationList EncodeFirstFramesLearned(FormatTree& view, const std::vector<std::int64_t>& values) {
    ProtocolEngine engine;
    engine.SetFormat(&view);
    engine.SetParameterValues(values, false);
    return testsupport::FirstFramesLearned(engine);
}

std::vector<std::int64_t> DecodeOutcome::Values() const {
    std::vector<std::int64_t> values;
    for (const FormatParam& p : Params)
        values.push_back(p.Value);
    return values;
}

DecodeOutcome DecodeLearned(ProtocolEngine& engine, FormatTree& view, const DurationList& wave,
                            bool asCarrier, float tol, float waveTol) {
    engine.SetFormat(&view);
    DurationList pairs;
    // Without a carrier the decoder compares pair periods built from the wave's runs; with a
    // carrier, pairs stays empty.
    if (!asCarrier)
        PairPeriodsOfRuns(wave, static_cast<int>(wave.size()), pairs);
    std::int32_t leadSpace = 0;
    // leadSpace stays 0 when the format has no negative timing, and hasLeadSpace then tells the
    // decoder to ignore it.
    const bool hasLeadSpace = view.FirstNegativeTiming(leadSpace);
    DecodeOutcome outcome;
    outcome.Decoded = engine.Decode(wave, pairs, tol, tol, waveTol, outcome.Params, asCarrier, hasLeadSpace,
                                    leadSpace, view.IsMarkFirst());
    // Reports the repeat count as the engine left it after decoding.
    outcome.FrameRepeat = engine.FrameRepeat;
    return outcome;
}

DecodeOutcome DecodeLearned(FormatTree& view, const DurationList& wave, bool asCarrier, float tol,
                            int maxFrameTries, float waveTol) {
    ProtocolEngine engine;
    engine.MaxFrameTries = maxFrameTries;
    return DecodeLearned(engine, view, wave, asCarrier, tol, waveTol);
}

// Joins the values with commas and no spaces, so {1, 2, 3} gives "1,2,3" and no values give an
// empty string.
std::string ValuesText(const std::vector<std::int64_t>& values) {
    std::string text;
    for (const std::int64_t v : values) {
        if (!text.empty())
            text += ',';
        text += std::to_string(v);
    }
    return text;
}

} // namespace decodingtest
