#pragma once

#include "data/Identify.h"
#include "ircode/Durations.h"

#include <vector>

// How the code editor turns a learned signal into a protocol and values: the
// decoding tries at ever looser tolerances, and the choice among several
// formats that decode one signal.
namespace app {

// The decoder the editor uses; the program's is ProgramLearnedDecoder, tests
// give results of their own.
class LearnedDecoderPort {
public:
    virtual ~LearnedDecoderPort() = default;
    // Every format of the ordinary classes that decodes the signal at the
    // step's tolerances and frame tries, in table order. May throw on a format
    // whose formulas or digit counts fail.
    virtual void decodeAll(const DurationList& durations, int carrierHz, const ToleranceStep& step,
                           std::vector<Identification>& results) = 0;
    // The stricter check of one format: it decodes the signal at tight
    // tolerances (space 0.15, mark 0.1, wave 0.3, carrier 0.2).
    virtual bool decodesStrictly(const DurationList& durations, int carrierHz, int formatIndex) = 0;
    // Keeps one format of the bi-phase family that decodes the same signals.
    virtual void resolveBiphaseFamily(const DurationList& durations,
                                      std::vector<Identification>& results) = 0;
};

// The protocol table through the shared engine.
class ProgramLearnedDecoder final : public LearnedDecoderPort {
public:
    void decodeAll(const DurationList& durations, int carrierHz, const ToleranceStep& step,
                   std::vector<Identification>& results) override;
    bool decodesStrictly(const DurationList& durations, int carrierHz, int formatIndex) override;
    void resolveBiphaseFamily(const DurationList& durations, std::vector<Identification>& results) override;
};

// The tries of a learned signal: the first may fail with an error, which the
// caller reports; the later ones are looser and their errors are ignored.
inline constexpr ToleranceStep kLearnFirstTry = {0.15, 0.15, 0.8, 0.8, 2};
inline constexpr ToleranceStep kLearnLaterTries[] = {{0.23, 0.23, 0.9, 0.8, 2}, {0.2, 0.2, 0.9, 0.8, 1}};

// The results of a learned signal; `failed` when the first try raised an error.
struct LearnedDecoding {
    std::vector<Identification> results;
    bool failed = false;
};
LearnedDecoding DecodeLearnedSignal(LearnedDecoderPort& decoder, const DurationList& durations,
                                    int carrierHz);

} // namespace app
