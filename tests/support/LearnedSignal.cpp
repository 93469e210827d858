/*
 * Turns an engine's encoded durations into what a learning receiver would capture: cut after some
 * frames, repeated passes, stretched periods, receiver skew and jitter. Marks are positive and
 * spaces negative. Most of these functions pass a built list through AsLearned, and the skew and
 * jitter functions alter a list that was already learned. The functions that take a non-const
 * engine set FrameRepeat and encode again, which replaces its last encoding.
 */
#include "support/LearnedSignal.h"

#include "ircode/Durations.h"
#include "platform/Numeric.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <random>

namespace testsupport {

DurationList AsLearned(const DurationList& durations, int count) {
    DurationList learned;
    MergeRunsFromFirstMark(durations, count, learned);
    return learned;
}

DurationList FirstFramesLearned(ProtocolEngine& engine) {
    engine.FrameRepeat = 1;
    std::vector<SequencedFrame> sequence;
    bool hasRepeat = false;
    bool hasTail = false;
    // With FrameRepeat 1 the sequence holds the leading frames and then the repeat group; a format
    // without a repeat group gives an empty list.
    if (!engine.Encode() || !engine.BuildSequence(sequence, hasRepeat, hasTail) || !hasRepeat)
        return {};
    std::size_t before = 0;
    while (before < sequence.size() && sequence[before].Node->FrameRecord()->IsRepeat() == 0)
        ++before;
    if (before == 0)
        return {};
    return LeadingFramesLearned(engine, static_cast<int>(before));
}

DurationList LeadingFramesLearned(const ProtocolEngine& engine, int frames) {
    // Frame labels carry the frame's position in the sequence.
    for (int i = 0; i < engine.LabelCount; ++i) {
        const WaveLabel& label = engine.Labels[static_cast<std::size_t>(i)];
        // Level 0 labels mark frames, and the label whose ordinal is frames - 1 ends at the last
        // duration of the frames wanted, so durations up to and including it are kept.
        if (label.Level == 0 && label.Ordinal == frames - 1)
            return AsLearned(engine.Durations, label.End + 1);
    }
    return {};
}

DurationList LearnedWithPeriod(const ProtocolEngine& engine, double periodFactor) {
    DurationList durations(engine.Durations.begin(), engine.Durations.begin() + engine.DurationCount);
    std::int64_t frameTime = 0;
    int next = 0;
    for (const int gap : engine.FrameGaps) {
        // A gap at or past the duration count lies outside the encoding and ends the loop.
        if (gap >= engine.DurationCount)
            break;
        for (; next <= gap; ++next)
            frameTime += std::abs(std::int64_t{durations[static_cast<std::size_t>(next)]});
        const double later = (periodFactor - 1.0) * static_cast<double>(frameTime);
        // Spaces are negative, so subtracting lengthens the gap; with frameTime 60000 and factor
        // 1.5 it grows by 30000.
        durations[static_cast<std::size_t>(gap)] -= static_cast<std::int32_t>(platform::RoundHalfEven(later));
        frameTime = 0;
    }
    return AsLearned(durations, static_cast<int>(durations.size()));
}

DurationList PassesLearned(ProtocolEngine& engine, int passes) {
    engine.FrameRepeat = 1;
    if (!engine.Encode())
        return {};
    DurationList durations;
    for (int pass = 0; pass < passes; ++pass)
        durations.insert(durations.end(), engine.Durations.begin(),
                         engine.Durations.begin() + engine.DurationCount);
    return AsLearned(durations, static_cast<int>(durations.size()));
}

DurationList CutCaptureLearned(ProtocolEngine& engine, int wholeFrames, int tailRuns) {
    // Enough repetitions of the group for one frame after the whole ones.
    engine.FrameRepeat = static_cast<std::uint8_t>(std::clamp(wholeFrames + 1, 1, 255));
    if (!engine.Encode())
        return {};
    const std::size_t whole = LeadingFramesLearned(engine, wholeFrames).size();
    if (whole == 0)
        return {};
    DurationList learned = AsLearned(engine.Durations, engine.DurationCount);
    // Keeps the whole frames, the one gap after them and tailRuns more runs; a shorter list stays
    // as it is.
    learned.resize(std::min(learned.size(), whole + 1 + static_cast<std::size_t>(tailRuns)));
    return learned;
}

DurationList WithReceiverSkew(const DurationList& learned) {
    std::int32_t shortestMark = std::numeric_limits<std::int32_t>::max();
    for (const std::int32_t d : learned)
        if (d > 0)
            shortestMark = std::min(shortestMark, d);
    // A shortest mark of 500 gives a skew of 100; a shortest mark of 3000 or more gives a flat
    // 600.
    const std::int32_t skew = shortestMark < 3000 ? shortestMark / 5 : 600;
    DurationList out = learned;
    for (std::int32_t& d : out)
        d = d > 0 ? d + skew : std::min(d + skew, -1);
    return out;
}

DurationList WithJitter(const DurationList& learned, double fraction, std::uint32_t seed) {
    std::mt19937 generator(seed);
    DurationList out = learned;
    for (std::int32_t& d : out) {
        // Drawn from the raw generator output so that the figures are the same on every platform.
        const double unit = static_cast<double>(generator()) / 4294967295.0;
        // unit 0 gives 1 - fraction and unit 1 gives 1 + fraction; with fraction 0.1 and unit
        // 0.75, a duration of 1000 becomes 1050.
        const double factor = 1.0 + fraction * (2.0 * unit - 1.0);
        d = static_cast<std::int32_t>(platform::RoundHalfEven(d * factor));
    }
    return out;
}

} // namespace testsupport
