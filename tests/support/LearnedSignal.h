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

// An infrared receiver's skew: every mark lengthened and every space shortened
// by 60 us, or by 20 % of the shortest mark when that mark is under 300 us.
DurationList WithReceiverSkew(const DurationList& learned);

// Every duration scaled by a factor drawn evenly from 1 - fraction to
// 1 + fraction, from a generator with a fixed seed.
DurationList WithJitter(const DurationList& learned, double fraction, std::uint32_t seed);

} // namespace testsupport
