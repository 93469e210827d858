/*
 * Turns a learned signal into the code a learning-search key holds. DecodeDurations identifies the
 * signal and ChooseLearnedResult picks one result. The chosen format's parameter list, taken from
 * the protocol table, then lets LearnedCodeOf keep only the values of the non-optional parameters.
 */
#include "app/search/LearnedCode.h"

#include "data/Identify.h"
#include "data/ProtocolLibrary.h"

#include <algorithm>

namespace app {

LearnedKeyCode LearnedCodeOf(std::int32_t formatIndex, const std::vector<FormatParam>& formatParams,
                             const std::vector<FormatParam>& decoded) {
    LearnedKeyCode code;
    code.FormatIndex = formatIndex;
    const std::size_t walk = std::min(formatParams.size(), decoded.size());
    // Example: format flags IsKind4 = 0, 1, 0 with decoded values 7, 9, 3 give Values {7, 3} and
    // ValueCount 2. The loop also stops once all eight slots are filled.
    for (std::size_t i = 0; i < walk && code.ValueCount < static_cast<std::int32_t>(code.Values.size()); ++i)
        if (formatParams[i].IsKind4 == 0)
            code.Values[static_cast<std::size_t>(code.ValueCount++)] =
                static_cast<std::int32_t>(decoded[i].Value);
    return code;
}

std::optional<LearnedKeyCode> IdentifyLearnedCode(const DurationList& durations, int carrierHz) {
    std::vector<Identification> results;
    DecodeDurations(durations, carrierHz, results);
    const int chosen = ::ChooseLearnedResult(durations, carrierHz, results);
    if (chosen < 0)
        return std::nullopt;
    const Identification& result = results[static_cast<std::size_t>(chosen)];
    // A chosen result whose format index falls outside the table gives nothing rather than
    // indexing past ProtocolTable.
    if (result.FormatIndex < 0 || static_cast<std::size_t>(result.FormatIndex) >= ProtocolTable.size())
        return std::nullopt;
    std::vector<FormatParam> formatParams;
    // A format without a tree leaves the parameter list empty, so the code carries only its format
    // index with ValueCount 0.
    if (const FormatTree* tree = ProtocolTable[static_cast<std::size_t>(result.FormatIndex)].Tree.get())
        tree->CollectParams(true, formatParams);
    return LearnedCodeOf(result.FormatIndex, formatParams, result.Params);
}

} // namespace app
