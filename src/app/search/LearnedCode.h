#pragma once

#include "ircode/Durations.h"
#include "ircode/FormatTree.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// What a learned signal puts on a key of the learning search: the format that
// decoded it and the values of its parameters.
namespace app {

struct LearnedKeyCode {
    std::int32_t FormatIndex = -1;
    std::int32_t ValueCount = 0; // 0..8
    std::array<std::int32_t, 8> Values{};
    bool operator==(const LearnedKeyCode&) const = default;
};

// The code of a decoded parameter list: the format's parameter list with its
// optional (kind-4) parts is laid beside the decoded list entry by entry, and
// each decoded value whose entry is not optional gives the next value; the walk
// ends with the shorter list or at eight values.
LearnedKeyCode LearnedCodeOf(std::int32_t formatIndex, const std::vector<FormatParam>& formatParams,
                             const std::vector<FormatParam>& decoded);

// A learned signal identified against the protocol table (DecodeDurations),
// the one result chosen among several (ChooseLearnedResult) and its code.
// Nothing when no format decodes the signal.
std::optional<LearnedKeyCode> IdentifyLearnedCode(const DurationList& durations, int carrierHz);

} // namespace app
