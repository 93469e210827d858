#pragma once

#include "ircode/Durations.h"
#include "ircode/FormatTree.h"
#include "ircode/ProtocolEngine.h"

#include <cstdint>
#include <span>

// Turns a format held in a tree copy, with the values stored in its part
// records, into levels (marks positive, spaces negative, in tenths of a
// microsecond) and waveform labels, and writes formula results and the times of
// the parts and frames back into the copy's records. It needs no window: the
// waveform view shows what it produces, and the image builders and the test
// packet run it for the values and durations it writes back.
//
// The expansion is the protocol engine's encoding with these choices:
// - every frame of the root once, in tree order, whatever its repeat flag says;
// - linked frames and parts are looked up in the copy's node list, the first
//   node in tree order with the id;
// - the alternative of a fixed part with alternatives is AlternativeIndex(),
//   which persists between expansions (reset to 0 when beyond the last one);
// - formula digit references are read in the base FormulaDigitBase(), the
//   number of leading symbol lists, also when that number is 3 (the code fields
//   then count two symbols and use the base-4 coding).
class PulseGenerator {
public:
    PulseGenerator();
    PulseGenerator(const PulseGenerator&) = delete;
    PulseGenerator& operator=(const PulseGenerator&) = delete;

    // Expands the copy. Returns false, with empty levels and labels and no record
    // written, for a copy of fewer than 3 nodes or one whose links name a frame
    // or part that it does not hold. Errors of digit counts and formulas pass
    // through (EncodeError, FormulaError) with what was produced up to there.
    bool Expand(FormatTreeCopy& tree);
    // Gives the parameter parts of the copy (unlinked code fields marked as
    // parameters, optional ones excluded), in tree order, the values, as many
    // as are given.
    static void SetParameterValues(FormatTreeCopy& tree, std::span<const std::int64_t> values);
    // Empties the levels and labels.
    void Clear();

    // Levels and labels of the last expansion.
    std::span<const std::int32_t> Levels() const;
    std::span<const WaveLabel> Labels() const;

    // Symbols of the last expanded format: the leading symbol lists that are not
    // blank, three counting as two; 0 before an expansion.
    int SymbolCount() const { return engine_.SymbolCount; }
    // The number of leading symbol lists that are not blank; 0 without a root.
    static int FormulaDigitBase(const FormatTreeCopy& tree);

    // Which alternative of a fixed part with alternatives is sent.
    std::uint8_t AlternativeIndex() const { return engine_.AltIndex; }
    void SetAlternativeIndex(std::uint8_t index) { engine_.AltIndex = index; }

private:
    ProtocolEngine engine_;
};
