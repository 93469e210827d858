#include "ircode/EncodingMatch.h"

#include "ircode/DurationMatch.h"
#include "platform/Numeric.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Compares the merged runs of an encoding with the signal from `start` (moved
// to where this comparison ends), then their lengths.
int CompareEncodedRuns(ProtocolEngine& engine, const DurationList& runs, const SignalToDecode& signal,
                       bool hasRepeat, int& start) {
    int result = 0;
    if (signal.Carrier) {
        result =
            CompareDurations(runs, signal.Wave, start, signal.SpaceTol, signal.MarkTol, engine.MatchIndex);
        if (result > 0)
            result = CompareTotal(runs, signal.Wave, signal.WaveTol);
        start = LastIndex(runs);
    } else {
        DurationList periods;
        PairPeriods(runs, periods);
        result = CompareDurationsAt(periods, signal.Pairs, start, signal.SpaceTol, engine.MatchIndex);
        if (result > 0)
            result = CompareTotal(runs, signal.Wave, signal.WaveTol);
        start = LastIndex(periods) - 1;
    }
    if (result <= 0)
        return result;
    return CompareLengths(runs, signal.Wave, signal.Pairs, signal.Carrier, hasRepeat, signal.SpaceTol,
                          signal.MarkTol);
}

// The runs of the engine's output up to the end of the frame after which a
// learned signal of `length` runs (its final space not recorded) ends; empty
// when the signal ends inside a frame.
DurationList RunsUpToFrameEndingAt(const ProtocolEngine& engine, int length) {
    for (int k = 0; k < engine.LabelCount; ++k) {
        const WaveLabel& label = engine.Labels[static_cast<std::size_t>(k)];
        if (label.Level != 0 || label.End < label.Start)
            continue;
        DurationList runs;
        MergeRuns(engine.Durations, label.End + 1, runs);
        const int covered = LastIndexAdjusted(runs);
        if (covered == length)
            return runs;
        if (covered > length)
            break;
    }
    return {};
}

// The longest space among runs [first, end).
std::int64_t LongestSpace(const DurationList& runs, int first, int end) {
    std::int64_t longest = 0;
    for (int i = std::max(first, 0); i < end; ++i)
        longest = std::max<std::int64_t>(longest, -std::int64_t{runs[static_cast<std::size_t>(i)]});
    return longest;
}

// Fits one gap, `duration` in the engine's output, whose run `encoded` meets
// the learned space `learned`.
bool FitGap(std::int32_t& duration, std::int32_t encoded, std::int32_t learned, std::int64_t longestBefore,
            float spaceTol, float markTol) {
    if (encoded >= 0 || learned >= 0 || WithinTolerance(learned, encoded, spaceTol, markTol))
        return false;
    const std::int64_t gap = -std::int64_t{encoded};
    const std::int64_t shorter = -std::int64_t{learned};
    const std::int64_t band = platform::RoundHalfEvenToInt64(
        spaceTol >= 1.0f ? static_cast<double>(spaceTol)
                         : static_cast<double>(longestBefore) * static_cast<double>(spaceTol));
    if (shorter >= gap || shorter <= longestBefore + band)
        return false;
    const std::int64_t fitted = std::int64_t{duration} + (gap - shorter);
    if (fitted >= 0)
        return false;
    duration = static_cast<std::int32_t>(fitted);
    return true;
}

} // namespace

int CompareLengths(const DurationList& encodedRuns, const DurationList& wave, const DurationList& pairs,
                   bool carrier, bool hasRepeat, float spaceTol, float markTol) {
    const int runsOn = hasRepeat ? ProtocolEngine::DecodeSignalRunsOn : ProtocolEngine::DecodeSignalTooLong;
    if (carrier) {
        const int n = static_cast<int>(wave.size());
        const int e = encodedRuns.empty() ? 0 : LastIndexAdjusted(encodedRuns);
        if (e < n)
            return runsOn;
        if (e > n)
            return ProtocolEngine::DecodeSignalTooShort;
        const bool lastFits = n > 0 && WithinTolerance(wave[n - 1], encodedRuns[n - 1], spaceTol, markTol);
        return lastFits ? ProtocolEngine::DecodeMatched : ProtocolEngine::DecodeLastRunOff;
    }
    DurationList periods;
    PairPeriods(encodedRuns, periods);
    const int n = static_cast<int>(pairs.size());
    const int e = static_cast<int>(periods.size());
    if (e < n)
        return runsOn;
    if (e > n + 1)
        return ProtocolEngine::DecodeSignalTooShort;
    return ProtocolEngine::DecodeMatched;
}

int CompareRepetitions(ProtocolEngine& engine, const SignalToDecode& signal, int repeatCount, bool hasRepeat,
                       int& start) {
    engine.FrameRepeat = static_cast<std::uint8_t>(repeatCount);
    engine.Encode();
    DurationList runs;
    MergeRuns(engine.Durations, engine.DurationCount, runs);
    const int from = start;
    int result = CompareEncodedRuns(engine, runs, signal, hasRepeat, start);
    if (result >= 0 || !signal.Carrier)
        return result;
    if (FitGapsToSignal(engine, runs, signal.Wave, signal.SpaceTol, signal.MarkTol)) {
        runs.clear();
        MergeRuns(engine.Durations, engine.DurationCount, runs);
        start = from;
        result = CompareEncodedRuns(engine, runs, signal, hasRepeat, start);
        if (result >= 0)
            return result;
    }
    const int learned = static_cast<int>(signal.Wave.size());
    if (LastIndexAdjusted(runs) <= learned)
        return result;
    const DurationList upToFrame = RunsUpToFrameEndingAt(engine, learned);
    if (upToFrame.empty())
        return result;
    int cutStart = from;
    const int cut = CompareEncodedRuns(engine, upToFrame, signal, hasRepeat, cutStart);
    return cut == ProtocolEngine::DecodeMatched ? cut : result;
}

int CheckLaterRepetitions(ProtocolEngine& engine, const SignalToDecode& signal, int tried, int start) {
    constexpr int mostRepetitions = std::numeric_limits<std::uint8_t>::max();
    int result = ProtocolEngine::DecodeSignalRunsOn;
    for (int count = tried + 1; count <= mostRepetitions && result == ProtocolEngine::DecodeSignalRunsOn;
         ++count)
        result = CompareRepetitions(engine, signal, count, true, start);
    engine.FrameRepeat = static_cast<std::uint8_t>(tried);
    engine.Encode();
    return result;
}

bool FitGapsToSignal(ProtocolEngine& engine, const DurationList& runs, const DurationList& wave,
                     float spaceTol, float markTol) {
    if (engine.DurationCount <= 0)
        return false;
    const int last = std::min(LastIndex(runs), LastIndex(wave));
    bool fitted = false;
    // Walks the output once, following the run each gap lies in.
    int position = 0;
    int run = 0;
    bool mark = engine.Durations[0] > 0;
    int frameFirstRun = 0;
    for (const int gap : engine.FrameGaps) {
        if (gap >= engine.DurationCount)
            break;
        for (; position < gap; ++position) {
            const std::int32_t next = engine.Durations[static_cast<std::size_t>(position) + 1];
            if (!(mark ? next > 0 : next < 0)) {
                ++run;
                mark = !mark;
            }
        }
        if (run > last)
            break;
        const auto at = static_cast<std::size_t>(run);
        if (FitGap(engine.Durations[static_cast<std::size_t>(gap)], runs[at], wave[at],
                   LongestSpace(runs, frameFirstRun, run), spaceTol, markTol))
            fitted = true;
        frameFirstRun = run + 1;
    }
    return fitted;
}
