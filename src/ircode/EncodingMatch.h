#pragma once

#include "ircode/Durations.h"
#include "ircode/ProtocolEngine.h"

#include <span>

// Comparisons of whole encodings of the engine's current format with a learned
// signal, for the decoder: the lengths once every frame has matched, the
// repetitions a decoding tries after its first pass and those the signal holds
// beyond them, and the gaps between frames.

// A learned signal with the tolerances it is decoded with.
struct SignalToDecode {
    const DurationList& Wave;
    const DurationList& Pairs; // pair periods, for formats without a carrier
    float SpaceTol;
    float MarkTol;
    float WaveTol;
    bool Carrier;
};

// The verdict on lengths once every frame has matched: whether the learned
// signal ends where the encoded one does (DecodeMatched), runs on
// (DecodeSignalRunsOn with a repeat group, else DecodeSignalTooLong), ends too
// early (DecodeSignalTooShort) or ends in a run out of tolerance
// (DecodeLastRunOff).
int CompareLengths(const DurationList& encodedRuns, const DurationList& wave, const DurationList& pairs,
                   bool carrier, bool hasRepeat, float spaceTol, float markTol);

// An encoding compared whole with a learned signal: `Count` durations and the
// positions of the gaps among them that pad a frame to its period, in sending
// order. Fitting gaps to the signal changes the durations.
struct EncodedFrames {
    DurationList& Durations;
    int Count;
    std::span<const int> Gaps;
};

// Compares the whole encoding from `start` (where the comparison of the try
// before ended; moved on). Gaps the signal has shorter or longer are fitted
// first (FitGapsToSignal). A signal that ends inside the encoding, after the
// part a try before matched, was cut short by its learner: it matches when
// every run up to its last is as sent and its last run as sent or shorter,
// and the engine's CutFrameRest keeps the rest of the frame it stopped in.
// One of the engine's Decode result codes; a mismatch sets the engine's
// MatchIndex.
int CompareEncoding(const EncodedFrames& encoded, const SignalToDecode& signal, bool hasRepeat, int& start,
                    ProtocolEngine& engine);

// Encodes the format with the repeat group sent `repeatCount` times and
// compares the whole encoding (CompareEncoding).
int CompareRepetitions(ProtocolEngine& engine, const SignalToDecode& signal, int repeatCount, bool hasRepeat,
                       int& start);

// A signal that runs on after `tried` repetitions holds further ones: each
// must repeat the group as the format sends it, up to where the signal ends
// (a learner may stop anywhere in a later frame), so that frames that differ
// are never taken as repetitions. Returns DecodeMatched, a failure, or
// DecodeSignalRunsOn when the signal holds more repetitions than a repetition
// count can tell. The engine is left with the encoding of `tried` repetitions.
int CheckLaterRepetitions(ProtocolEngine& engine, const SignalToDecode& signal, int tried, int start);

// Remotes that send a prefix frame and a key frame may send the pair again
// while a key is held (A B A B) where the format repeats its group (A B B B):
// the signal is compared from its start with the frames of one repetition of
// the group sent over and over, up to where it ends. Returns as
// CheckLaterRepetitions does; the engine is left with the encoding of one
// repetition.
int CheckRepeatedPasses(ProtocolEngine& engine, const SignalToDecode& signal);

// How much later than the format's period a remote may send its next frame:
// learners record remotes whose frames follow each other later than their
// format says (Samsung's 108 ms frames 115 to 125 ms apart). A gap may grow
// by this share of its frame's time.
inline constexpr double LaterFrameShare = 0.3;

// A remote may send its frames closer together, or a little later, than the
// format's period: a gap that pads a frame to its period and does not fit the
// learned space at its place takes that space when it is shorter, yet longer
// than every space of the frame before it by the space tolerance (so it still
// ends a frame), or when it is longer by at most LaterFrameShare of the
// frame's time. `runs` are the durations merged into runs. True when a gap was
// fitted.
bool FitGapsToSignal(const EncodedFrames& encoded, const DurationList& runs, const DurationList& wave,
                     float spaceTol, float markTol);
// The same for the engine's output.
bool FitGapsToSignal(ProtocolEngine& engine, const DurationList& runs, const DurationList& wave,
                     float spaceTol, float markTol);
