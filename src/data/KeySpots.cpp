/*
 * Numbers the clickable areas of a model's picture. KeyListOfModel turns a model record into
 * key-list entries, and PictureKeySpots gives each area its 1-based key id from those entries, the
 * split count and the page.
 */
#include "data/KeySpots.h"

#include <algorithm>

namespace {

// The model whose hot map numbers its linked keys from the last visible key on.
constexpr std::int32_t kLinkedFromLastVisibleModel = 0x0A12;

} // namespace

std::vector<ModelKeyEntry> KeyListOfModel(const RemoteModel& model) {
    std::vector<ModelKeyEntry> list;
    list.reserve(model.Keys.size());
    for (const ModelKey& key : model.Keys)
        list.push_back({key.KeyCode, key.KeyNumber, key.Name.substr(0, kKeyListNameCapacity), !key.Hidden,
                        key.PageAssign});
    return list;
}

std::vector<KeySpot> PictureKeySpots(const std::vector<ModelKeyEntry>& keys, int splitCount,
                                     std::int32_t modelId, int page) {
    std::vector<KeySpot> spots;
    const int count = static_cast<int>(keys.size());
    // On a split model every key gets an id, visible or not.
    if (splitCount > 0) {
        for (int i = 0; i < count; ++i)
            spots.push_back({i + 1, i, KeySpotRole::Split});
        return spots;
    }
    std::int32_t id = 0;
    for (int i = 0; i < count; ++i)
        if (keys[i].Visible && (page == 0 || keys[i].PageAssign == kPageAssignAllPages))
            spots.push_back({++id, i, KeySpotRole::Shown});

    // Later ids continue from the count of all visible keys, not only those shown on this page.
    // For example, with 10 keys, 8 visible and no macros, shown keys get ids 1..8 and linked keys
    // start at 9, or at 8 for model 0x0A12.
    const auto visibleCount = static_cast<std::int32_t>(
        std::count_if(keys.begin(), keys.end(), [](const auto& k) { return k.Visible; }));
    const bool hasMacros =
        std::any_of(keys.begin(), keys.end(), [](const auto& k) { return k.PageAssign == kPageAssignMacro; });
    // When any macro key exists, linked keys get no ids at all.
    if (hasMacros) {
        id = visibleCount;
        for (int i = 0; i < count; ++i)
            if (keys[i].PageAssign == kPageAssignMacro)
                spots.push_back({++id, i, KeySpotRole::Macro});
    } else if (visibleCount < count) {
        id = modelId == kLinkedFromLastVisibleModel ? visibleCount - 1 : visibleCount;
        for (int i = 0; i < count; ++i)
            if (keys[i].PageAssign != kPageAssignAllPages)
                spots.push_back({++id, i, KeySpotRole::Linked});
    }
    return spots;
}
