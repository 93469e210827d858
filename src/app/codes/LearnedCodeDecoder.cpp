/*
 * ProgramLearnedDecoder forwards each call to the shared decoding engine. DecodeLearnedSignal runs
 * the first tolerance step, then the looser steps in order only while nothing has decoded, and
 * lastly resolves the bi-phase family on whatever results remain.
 */
#include "app/codes/LearnedCodeDecoder.h"

#include <exception>

namespace app {

void ProgramLearnedDecoder::decodeAll(const DurationList& durations, int carrierHz, const ToleranceStep& step,
                                      std::vector<Identification>& results) {
    DecodeAtStep(durations, carrierHz, step, results);
}

bool ProgramLearnedDecoder::decodesStrictly(const DurationList& durations, int carrierHz, int formatIndex) {
    return AcceptedAtStricterTolerances(durations, carrierHz, formatIndex);
}

void ProgramLearnedDecoder::resolveBiphaseFamily(const DurationList& durations,
                                                 std::vector<Identification>& results) {
    ResolvePid43Family(durations, results);
}

LearnedDecoding DecodeLearnedSignal(LearnedDecoderPort& decoder, const DurationList& durations,
                                    int carrierHz) {
    LearnedDecoding decoding;
    try {
        decoder.decodeAll(durations, carrierHz, kLearnFirstTry, decoding.results);
    } catch (const std::exception&) {
        // An error on the first try ends the decoding at once: no later tries and no bi-phase
        // resolution, and the caller sees `failed`.
        decoding.results.clear();
        decoding.failed = true;
        return decoding;
    }
    for (const ToleranceStep& step : kLearnLaterTries) {
        // The first step that yields any result ends the tries.
        if (!decoding.results.empty())
            break;
        try {
            decoder.decodeAll(durations, carrierHz, step, decoding.results);
        } catch (const std::exception&) {
            // An error here only empties the results, so the next, looser step still runs.
            decoding.results.clear();
        }
    }
    // Runs even when every try left the results empty.
    decoder.resolveBiphaseFamily(durations, decoding.results);
    return decoding;
}

} // namespace app
