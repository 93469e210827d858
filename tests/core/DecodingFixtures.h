#pragma once

#include "core/IRDecoding.h"
#include "core/NewWaveGeshi.h"
#include "core/treeFunc.h"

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
UserStrArray EncodeLearned(TMyTeeView& view, const TInt64Arr& values, int repeat = 1);

struct DecodeOutcome {
    bool Decoded = false;
    TTrueParaArray Params;
    int FrameRepeat = 0;
    TInt64Arr Values() const;
};

// Decodes a learned signal with the format, as a format with a carrier
// (comparing durations) or without one (comparing pair periods).
DecodeOutcome DecodeLearned(TMyTeeView& view, const UserStrArray& wave, bool asCarrier, float tol,
                            int maxFrameTries = 2, float waveTol = 0.8f);
DecodeOutcome DecodeLearned(TIRDecoding& engine, TMyTeeView& view, const UserStrArray& wave, bool asCarrier,
                            float tol, float waveTol = 0.8f);

std::string ValuesText(const TInt64Arr& values);

} // namespace decodingtest
