#pragma once

#include "ircode/Durations.h"
#include "ircode/ProtocolEngine.h"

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

// Encodes the format with the repeat group sent `repeatCount` times and
// compares the whole encoding from `start` (where the comparison of the try
// before ended; moved on). Gaps the signal has shorter are fitted first
// (FitGapsToSignal), and a signal with a carrier that ends after a whole frame
// of the last repetition (a learner that stopped there) matches the encoding
// up to that frame. One of the engine's Decode result codes.
int CompareRepetitions(ProtocolEngine& engine, const SignalToDecode& signal, int repeatCount, bool hasRepeat,
                       int& start);

// A signal that runs on after `tried` repetitions holds further ones: each
// must repeat the group as the format sends it, up to where the signal ends,
// so that frames that differ are never taken as repetitions. Returns
// DecodeMatched, a failure, or DecodeSignalRunsOn when the signal holds more
// repetitions than a repetition count can tell. The engine is left with the
// encoding of `tried` repetitions.
int CheckLaterRepetitions(ProtocolEngine& engine, const SignalToDecode& signal, int tried, int start);

// A remote may send its frames closer together than the format's period: a
// gap that pads a frame to its period (ProtocolEngine::FrameGaps) and does not
// fit the learned space at its place takes that space when it is shorter, yet
// longer than every space of the frame before it by the space tolerance (so it
// still ends a frame). `runs` is the engine's output merged into runs; the
// engine's durations are changed. True when a gap was fitted.
bool FitGapsToSignal(ProtocolEngine& engine, const DurationList& runs, const DurationList& wave,
                     float spaceTol, float markTol);
