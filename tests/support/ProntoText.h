#pragma once

#include "ircode/Durations.h"

#include <cstdint>
#include <string>

namespace testsupport {

// A raw Pronto code of a learned signal (tenths of a microsecond, mark first):
// form 0000 with the frequency word of the carrier and every duration rounded
// to carrier cycles; without a carrier (1000 Hz or less) form 0100 with the
// finest unit whose words still hold the longest duration. A final space is
// added when the signal ends with a mark; all pairs are in the once part.
std::string ProntoOf(const DurationList& learned, std::int32_t carrierHz);

} // namespace testsupport
