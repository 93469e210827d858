#pragma once

#include "ircode/Durations.h"
#include "ircode/FormatTree.h"
#include "ircode/ProtocolEngine.h"

#include "ProtocolSource.h"

#include <cstdint>
#include <string>

// Shared by the decoder tests: encoding a format into a learned signal and
// decoding it again, and the worked examples of the default protocol library.
namespace decodingtest {

// The default library as its source describes it, formats and worked examples.
const protocolsource::SourceLibrary& DefaultLibrarySource();

// What a learning device records when the format is sent with the values and
// the repeat group `repeat` times.
DurationList EncodeLearned(FormatTree& view, const std::vector<std::int64_t>& values, int repeat = 1);
// What a learning device records of the frames before the repeat group alone;
// empty for a format that has none.
DurationList EncodeFirstFramesLearned(FormatTree& view, const std::vector<std::int64_t>& values);

struct DecodeOutcome {
    bool Decoded = false;
    std::vector<FormatParam> Params;
    int FrameRepeat = 0;
    std::vector<std::int64_t> Values() const;
};

// Decodes a learned signal with the format, as a format with a carrier
// (comparing durations) or without one (comparing pair periods).
DecodeOutcome DecodeLearned(FormatTree& view, const DurationList& wave, bool asCarrier, float tol,
                            int maxFrameTries = 2, float waveTol = 0.8f);
DecodeOutcome DecodeLearned(ProtocolEngine& engine, FormatTree& view, const DurationList& wave,
                            bool asCarrier, float tol, float waveTol = 0.8f);

std::string ValuesText(const std::vector<std::int64_t>& values);

} // namespace decodingtest
