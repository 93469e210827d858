#include "app/codes/LearnedCodeDecoder.h"

#include <exception>

namespace app {
namespace {

constexpr ToleranceStep kStrictCheck = {0.15, 0.1, 0.3, 0.2, 0};

} // namespace

void ProgramLearnedDecoder::decodeAll(const DurationList& durations, int carrierHz, const ToleranceStep& step,
                                      std::vector<Identification>& results) {
    DecodeAtStep(durations, carrierHz, step, results);
}

bool ProgramLearnedDecoder::decodesStrictly(const DurationList& durations, int carrierHz, int formatIndex) {
    // Only a result counts: the call is also true when the carrier alone
    // admits the format.
    std::vector<Identification> results;
    DecodeWithFormat(durations, results, carrierHz, kStrictCheck.SpaceTol, kStrictCheck.MarkTol,
                     kStrictCheck.WaveTol, kStrictCheck.CarrierTol, formatIndex, false);
    return !results.empty();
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
        decoding.results.clear();
        decoding.failed = true;
        return decoding;
    }
    for (const ToleranceStep& step : kLearnLaterTries) {
        if (!decoding.results.empty())
            break;
        try {
            decoder.decodeAll(durations, carrierHz, step, decoding.results);
        } catch (const std::exception&) {
            decoding.results.clear();
        }
    }
    decoder.resolveBiphaseFamily(durations, decoding.results);
    return decoding;
}

int ChooseLearnedResult(const std::vector<Identification>& results, int slotFormat, int& preferredFormat,
                        const std::function<bool(int formatIndex)>& passesStrictCheck) {
    if (results.empty())
        return -1;
    if (results.size() == 1)
        return 0;
    const auto firstWhere = [&](const auto& holds) {
        for (std::size_t i = 0; i < results.size(); ++i)
            if (holds(results[i]))
                return int(i);
        return -1;
    };
    int chosen = firstWhere([&](const Identification& r) { return passesStrictCheck(r.FormatIndex); });
    if (chosen < 0 && slotFormat >= 0)
        chosen = firstWhere([&](const Identification& r) { return r.FormatIndex == slotFormat; });
    if (chosen < 0)
        chosen = firstWhere([](const Identification& r) { return r.ProtocolId == "PID0045"; });
    if (chosen < 0 && preferredFormat >= 0)
        chosen = firstWhere([&](const Identification& r) { return r.FormatIndex == preferredFormat; });
    if (chosen < 0) {
        preferredFormat = results.front().FormatIndex;
        chosen = 0;
    }
    return chosen;
}

} // namespace app
