#pragma once

#include "ircode/Durations.h"
#include "ircode/ProtocolEngine.h"

#include <cstdint>

namespace testsupport {

// What a learning receiver records of an encoded duration list: mark and space
// runs from the first mark on, without the final space.
DurationList AsLearned(const DurationList& durations, int count);

// What a learning receiver records of the frames that the engine's format sends
// before its repeat group, each once: a short key press, or a capture that
// stops after the first frame. Empty when the format has no repeat group or
// begins with it. Encodes with the engine's current parameter values.
DurationList FirstFramesLearned(ProtocolEngine& engine);

// What a learning receiver records when it stops after the first `frames`
// frames of the engine's last encoding: a long press cut short, or a remote
// that sends an odd number of frames. Empty when the encoding has fewer.
DurationList LeadingFramesLearned(const ProtocolEngine& engine, int frames);

// What a learning receiver records of the engine's last encoding when the
// remote sends each frame later than the format's period: every gap that pads
// a frame to its period lengthened so that frames follow each other every
// `periodFactor` periods.
DurationList LearnedWithPeriod(const ProtocolEngine& engine, double periodFactor);

// What a learning receiver records when the remote sends the frames of one
// repetition of the group over and over (A B A B for a prefix frame A and a
// key frame B), `passes` times. Encodes with the engine's current values.
DurationList PassesLearned(ProtocolEngine& engine, int passes);

// What a learning receiver records when it stops part-way: the first
// `wholeFrames` frames whole, then the gap after them and the first
// `tailRuns` runs of what the format sends next (less when it sends less).
// Encodes with the engine's current values; empty when the format sends
// fewer frames.
DurationList CutCaptureLearned(ProtocolEngine& engine, int wholeFrames, int tailRuns);

// An infrared receiver's skew: every mark lengthened and every space shortened
// by 60 us, or by 20 % of the shortest mark when that mark is under 300 us.
DurationList WithReceiverSkew(const DurationList& learned);

// Every duration scaled by a factor drawn evenly from 1 - fraction to
// 1 + fraction, from a generator with a fixed seed.
DurationList WithJitter(const DurationList& learned, double fraction, std::uint32_t seed);

} // namespace testsupport
