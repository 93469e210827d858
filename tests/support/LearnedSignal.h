#pragma once

#include "core/treeFunc.h"

#include <cstdint>

namespace testsupport {

// What a learning receiver records of an encoded duration list: mark and space
// runs from the first mark on, without the final space.
UserStrArray AsLearned(const UserStrArray& durations, int count);

// An infrared receiver's skew: every mark lengthened and every space shortened
// by 60 us, or by 20 % of the shortest mark when that mark is under 300 us.
UserStrArray WithReceiverSkew(const UserStrArray& learned);

// Every duration scaled by a factor drawn evenly from 1 - fraction to
// 1 + fraction, from a generator with a fixed seed.
UserStrArray WithJitter(const UserStrArray& learned, double fraction, std::uint32_t seed);

} // namespace testsupport
