#include "ircode/EncodingMatch.h"

#include "ircode/DurationMatch.h"
#include "platform/Numeric.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <vector>

namespace {

constexpr int MostRepetitions = std::numeric_limits<std::uint8_t>::max();

// Compares the merged runs of an encoding with the signal from `start` (moved
// to where this comparison ends), then their lengths.
int CompareEncodedRuns(const DurationList& runs, const SignalToDecode& signal, bool hasRepeat, int& start,
                       int& matchIndex) {
    int result = 0;
    if (signal.Carrier) {
        result = CompareDurations(runs, signal.Wave, start, signal.SpaceTol, signal.MarkTol, matchIndex);
        if (result > 0)
            result = CompareTotal(runs, signal.Wave, signal.WaveTol);
        start = LastIndex(runs);
    } else {
        DurationList periods;
        PairPeriods(runs, periods);
        result = CompareDurationsAt(periods, signal.Pairs, start, signal.SpaceTol, matchIndex);
        if (result > 0)
            result = CompareTotal(runs, signal.Wave, signal.WaveTol);
        start = LastIndex(periods) - 1;
    }
    if (result <= 0)
        return result;
    return CompareLengths(runs, signal.Wave, signal.Pairs, signal.Carrier, hasRepeat, signal.SpaceTol,
                          signal.MarkTol);
}

// The last run a learner recorded before it stopped: as sent, or cut short.
bool AsSentOrCutShort(std::int32_t measured, std::int32_t reference, float spaceTol, float markTol) {
    if (WithinTolerance(measured, reference, spaceTol, markTol))
        return true;
    const bool sameKind = (measured > 0 && reference > 0) || (measured < 0 && reference < 0);
    return sameKind && std::llabs(std::int64_t{measured}) < std::llabs(std::int64_t{reference});
}

// Whether `measured` is a prefix of `reference` from `from` on: every entry
// but its last within tolerance, the last as sent or cut short.
bool IsCutPrefix(const DurationList& reference, const DurationList& measured, int from, float spaceTol,
                 float markTol) {
    const int last = LastIndex(measured);
    if (last < 0 || last >= static_cast<int>(reference.size()))
        return false;
    for (int i = std::max(from, 0); i < last; ++i)
        if (!WithinTolerance(measured[static_cast<std::size_t>(i)], reference[static_cast<std::size_t>(i)],
                             spaceTol, markTol))
            return false;
    return AsSentOrCutShort(measured.back(), reference[static_cast<std::size_t>(last)], spaceTol, markTol);
}

// A signal that ends inside the encoded runs, at least one run short of its
// end (CompareLengths: too short), cut short by its learner: a prefix of them
// from `from` on.
bool CaptureCutShort(const DurationList& runs, const SignalToDecode& signal, int from) {
    if (signal.Carrier) {
        if (LastIndexAdjusted(runs) <= static_cast<int>(signal.Wave.size()))
            return false;
        return IsCutPrefix(runs, signal.Wave, from, signal.SpaceTol, signal.MarkTol) &&
               CompareTotal(runs, signal.Wave, signal.WaveTol) > 0;
    }
    DurationList periods;
    PairPeriods(runs, periods);
    if (periods.size() <= signal.Pairs.size() + 1)
        return false;
    return IsCutPrefix(periods, signal.Pairs, from, signal.SpaceTol, signal.SpaceTol);
}

// The runs of the encoding from `lastRun`, the last run of a signal cut short,
// up to the end of the frame it lies in: the gap that pads the frame to its
// period, or the encoding's end.
DurationList RestOfCutFrame(const EncodedFrames& encoded, const DurationList& runs, int lastRun) {
    int end = static_cast<int>(runs.size());
    for (const int gap : encoded.Gaps) {
        if (gap >= encoded.Count)
            break;
        const int gapRun = MergeRunsCount(encoded.Durations, gap + 1) - 1;
        if (gapRun >= lastRun) {
            end = std::min(end, gapRun + 1);
            break;
        }
    }
    if (lastRun < 0 || lastRun >= end)
        return {};
    return DurationList(runs.begin() + lastRun, runs.begin() + end);
}

// The longest space among runs [first, end).
std::int64_t LongestSpace(const DurationList& runs, int first, int end) {
    std::int64_t longest = 0;
    for (int i = std::max(first, 0); i < end; ++i)
        longest = std::max<std::int64_t>(longest, -std::int64_t{runs[static_cast<std::size_t>(i)]});
    return longest;
}

// The time of runs [first, end).
std::int64_t TimeOfRuns(const DurationList& runs, int first, int end) {
    std::int64_t time = 0;
    for (int i = std::max(first, 0); i < end; ++i)
        time += std::llabs(std::int64_t{runs[static_cast<std::size_t>(i)]});
    return time;
}

// A gap of the encoding, with what the frame it ends tells about it.
struct GapToFit {
    std::int32_t Encoded;       // the run the gap lies in
    std::int32_t Learned;       // the learned run at its place
    std::int64_t LongestBefore; // the longest space of the frame before the gap
    std::int64_t FrameTime;     // the frame's time up to the end of the gap
    // The time of the frame's runs before the gap, as sent and as learned.
    std::int64_t EncodedBefore;
    std::int64_t LearnedBefore;
};

// How far the learned time of a frame may lie from the encoded one for a
// longer gap after it to be a later frame: a frame whose every run is within
// a wide tolerance but whose time is not (a frame of another remote in the
// format's shape) is not taken as sent later.
constexpr double FrameTimeTolerance = 0.1;

// Whether the gap's run needs fitting: a space learned as a space, not within
// tolerance.
bool GapNeedsFitting(std::int32_t encoded, std::int32_t learned, float spaceTol, float markTol) {
    return encoded < 0 && learned < 0 && !WithinTolerance(learned, encoded, spaceTol, markTol);
}

// Fits one gap that needs fitting, `duration` in the encoding: the learned
// space at its place is shorter, yet still ends a frame, or, after a frame of
// the encoded time, at most LaterFrameShare of the frame's time longer.
bool FitGap(std::int32_t& duration, const GapToFit& gap, float spaceTol) {
    const std::int64_t encoded = -std::int64_t{gap.Encoded};
    const std::int64_t learned = -std::int64_t{gap.Learned};
    if (learned > encoded) {
        const auto share = [](double fraction, std::int64_t time) {
            return platform::RoundHalfEvenToInt64(fraction * static_cast<double>(time));
        };
        if (learned - encoded > share(LaterFrameShare, gap.FrameTime) ||
            std::llabs(gap.LearnedBefore - gap.EncodedBefore) > share(FrameTimeTolerance, gap.EncodedBefore))
            return false;
    } else {
        const std::int64_t band = platform::RoundHalfEvenToInt64(
            spaceTol >= 1.0f ? static_cast<double>(spaceTol)
                             : static_cast<double>(gap.LongestBefore) * static_cast<double>(spaceTol));
        if (learned <= gap.LongestBefore + band)
            return false;
    }
    const std::int64_t fitted = std::int64_t{duration} + (encoded - learned);
    if (fitted >= 0 || fitted < std::numeric_limits<std::int32_t>::min())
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

int CompareEncoding(const EncodedFrames& encoded, const SignalToDecode& signal, bool hasRepeat, int& start,
                    ProtocolEngine& engine) {
    DurationList runs;
    MergeRuns(encoded.Durations, encoded.Count, runs);
    const int from = start;
    int result = CompareEncodedRuns(runs, signal, hasRepeat, start, engine.MatchIndex);
    if (result >= 0)
        return result;
    if (signal.Carrier && FitGapsToSignal(encoded, runs, signal.Wave, signal.SpaceTol, signal.MarkTol)) {
        runs.clear();
        MergeRuns(encoded.Durations, encoded.Count, runs);
        start = from;
        result = CompareEncodedRuns(runs, signal, hasRepeat, start, engine.MatchIndex);
        if (result >= 0)
            return result;
    }
    if (!CaptureCutShort(runs, signal, from))
        return result;
    engine.CutFrameRest = RestOfCutFrame(encoded, runs, LastIndex(signal.Wave));
    return ProtocolEngine::DecodeMatched;
}

int CompareRepetitions(ProtocolEngine& engine, const SignalToDecode& signal, int repeatCount, bool hasRepeat,
                       int& start) {
    engine.FrameRepeat = static_cast<std::uint8_t>(repeatCount);
    engine.Encode();
    return CompareEncoding({engine.Durations, engine.DurationCount, engine.FrameGaps}, signal, hasRepeat,
                           start, engine);
}

int CheckLaterRepetitions(ProtocolEngine& engine, const SignalToDecode& signal, int tried, int start) {
    int result = ProtocolEngine::DecodeSignalRunsOn;
    for (int count = tried + 1; count <= MostRepetitions && result == ProtocolEngine::DecodeSignalRunsOn;
         ++count)
        result = CompareRepetitions(engine, signal, count, true, start);
    engine.FrameRepeat = static_cast<std::uint8_t>(tried);
    engine.Encode();
    return result;
}

int CheckRepeatedPasses(ProtocolEngine& engine, const SignalToDecode& signal) {
    engine.FrameRepeat = 1;
    engine.Encode();
    const int length = engine.DurationCount;
    if (length <= 0)
        return ProtocolEngine::DecodeSignalTooShort;
    const DurationList pass(engine.Durations.begin(), engine.Durations.begin() + length);
    std::vector<int> passGaps;
    std::ranges::copy_if(engine.FrameGaps, std::back_inserter(passGaps),
                         [&](int gap) { return gap < length; });
    DurationList sent = pass;
    std::vector<int> gaps = passGaps;
    int start = 0;
    int result = ProtocolEngine::DecodeSignalRunsOn;
    for (int passes = 2; passes <= MostRepetitions && result == ProtocolEngine::DecodeSignalRunsOn;
         ++passes) {
        const int offset = static_cast<int>(sent.size());
        sent.insert(sent.end(), pass.begin(), pass.end());
        for (const int gap : passGaps)
            gaps.push_back(offset + gap);
        result = CompareEncoding({sent, static_cast<int>(sent.size()), gaps}, signal, true, start, engine);
    }
    return result;
}

bool FitGapsToSignal(const EncodedFrames& encoded, const DurationList& runs, const DurationList& wave,
                     float spaceTol, float markTol) {
    if (encoded.Count <= 0)
        return false;
    const DurationList& durations = encoded.Durations;
    const int last = std::min(LastIndex(runs), LastIndex(wave));
    bool fitted = false;
    // Walks the durations once, following the run each gap lies in and the
    // time of the frame it ends.
    int position = 0;
    int run = 0;
    bool mark = durations[0] > 0;
    int frameFirstRun = 0;
    std::int64_t frameTime = std::llabs(std::int64_t{durations[0]});
    for (const int gap : encoded.Gaps) {
        if (gap >= encoded.Count)
            break;
        for (; position < gap; ++position) {
            const std::int32_t next = durations[static_cast<std::size_t>(position) + 1];
            frameTime += std::llabs(std::int64_t{next});
            if (!(mark ? next > 0 : next < 0)) {
                ++run;
                mark = !mark;
            }
        }
        if (run > last)
            break;
        const auto at = static_cast<std::size_t>(run);
        // The frame is walked again only for a gap that needs it.
        if (GapNeedsFitting(runs[at], wave[at], spaceTol, markTol)) {
            const GapToFit toFit{runs[at],
                                 wave[at],
                                 LongestSpace(runs, frameFirstRun, run),
                                 frameTime,
                                 TimeOfRuns(runs, frameFirstRun, run),
                                 TimeOfRuns(wave, frameFirstRun, run)};
            if (FitGap(encoded.Durations[static_cast<std::size_t>(gap)], toFit, spaceTol))
                fitted = true;
        }
        frameFirstRun = run + 1;
        frameTime = 0;
    }
    return fitted;
}

bool FitGapsToSignal(ProtocolEngine& engine, const DurationList& runs, const DurationList& wave,
                     float spaceTol, float markTol) {
    return FitGapsToSignal({engine.Durations, engine.DurationCount, engine.FrameGaps}, runs, wave, spaceTol,
                           markTol);
}
