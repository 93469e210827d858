#pragma once

#include "ircode/FormatTree.h"

#include <cstdint>
#include <string_view>

namespace testsupport {

// A pulse-distance format of 560 us units: the leader, `params` parameters of
// 8 bits each (least significant bit first), a stop mark, 60 ms frames. Its
// name is "Name of <pid>".
FormatTree PulseDistanceFormat(std::string_view pid, std::string_view leader = "9000,-4500", int params = 1,
                               std::uint32_t carrierHz = 38000);

// A format whose check field computes a value beyond 32 bits: encoding or
// decoding with it throws.
FormatTree FailingFormulaFormat(std::string_view pid);

} // namespace testsupport
