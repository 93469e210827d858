/*
 * Prepares a code set's key table just before an image is built. CopyLinkedKeys gives each linked
 * key, on every page and its shift layer, the format and parameters of the page-0 entry it points
 * to. MergeSplitPage copies page 1's entries into page 0 behind SplitCount, and ClearSplitTail
 * marks those entries uncoded again, so the two belong around a single build. Every write is
 * bounds-checked, and an entry out of range is skipped.
 */
#include "app/transfer/ProgramPreparation.h"

#include "data/RemoteModels.h"

#include <algorithm>

namespace app {

namespace {

// An entry beyond the page's end is skipped. Only the format and parameters move; Pid and protocol
// name stay.
void CopyCode(const ColumnCode& from, std::vector<ColumnCode>& keys, std::size_t entry) {
    if (entry >= keys.size())
        return;
    keys[entry].FormatIndex = from.FormatIndex;
    keys[entry].Params = from.Params;
}

} // namespace

void CopyLinkedKeys(CodeSet& codes) {
    // When the visible keys cover every key, the model has no linked keys and nothing is copied.
    if (codes.VisibleKeyCount >= codes.KeyCount)
        return;
    const std::vector<ModelKeyEntry>& list = codes.KeyList;
    const int pages = std::min<int>(codes.PageCount, kCodeSetPages);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::uint8_t assign = list[i].PageAssign;
        if (assign == kPageAssignAllPages)
            continue;
        const auto source = std::find_if(
            list.begin(), list.end(), [assign](const ModelKeyEntry& key) { return key.KeyCode == assign; });
        // The source's position in the key list is its index in page 0. For example, if list entry
        // 3 has the KeyCode equal to `assign`, entry i takes page 0's entry 3.
        const auto d = static_cast<std::size_t>(source - list.begin());
        if (source == list.end() || d >= codes.Keys[0].size())
            continue;
        const ColumnCode from = codes.Keys[0][d];
        for (int p = 0; p < pages; ++p) {
            std::vector<ColumnCode>& keys = codes.Keys[static_cast<std::size_t>(p)];
            CopyCode(from, keys, i);
            // The shift layer's copy sits KeyCount entries later: with KeyCount 10, entry 2 is
            // also written at 12.
            if (codes.HasShift)
                CopyCode(from, keys, codes.KeyCount + i);
        }
    }
}

void MergeSplitPage(CodeSet& codes) {
    if (codes.SplitCount == 0)
        return;
    std::vector<ColumnCode>& target = codes.Keys[0];
    const std::vector<ColumnCode>& second = codes.Keys[1];
    // With SplitCount 8 and 20 entries on page 1, entries 0..11 land at 8..19, stopping sooner if
    // page 0 is shorter.
    for (std::size_t i = 0; i + codes.SplitCount < second.size(); ++i) {
        const std::size_t entry = codes.SplitCount + i;
        if (entry >= target.size())
            break;
        target[entry].FormatIndex = second[i].FormatIndex;
        target[entry].Pid = second[i].Pid;
        target[entry].ProtocolName = second[i].ProtocolName;
        target[entry].Params = second[i].Params;
    }
}

void ClearSplitTail(CodeSet& codes) {
    if (codes.SplitCount == 0)
        return;
    // A FormatIndex of -1 marks the entry as having no code, which TransmitKey refuses to send.
    for (std::size_t i = codes.SplitCount; i < codes.Keys[0].size(); ++i)
        codes.Keys[0][i].FormatIndex = -1;
}

} // namespace app
