/*
 * Works out the key table's rows and the picture's has-code marks from a code set. Both use the
 * key list cut to KeyCount. A split count above zero switches both to the split layout, in which
 * page 0 holds the first keys and the other pages the rest. An entry holds a code when it lies
 * within its page's key table and its FormatIndex is not negative. Macro marks read MacroSet
 * instead, and linked keys take the state of the page-0 key whose key code equals their
 * PageAssign.
 */
#include "app/mainwindow/KeyTableRows.h"

#include "data/KeySpots.h"
#include "data/RemoteModels.h"
#include "platform/TextCodec.h"

#include <algorithm>

namespace app {

namespace {

constexpr std::size_t kShiftRowNameCapacity = 24;

// A page or entry out of range gives false, so callers may pass computed entries such as -1 as
// they are.
bool HasCode(const CodeSet& info, int page, int entry) {
    if (page < 0 || page >= kCodeSetPages || entry < 0)
        return false;
    const std::vector<ColumnCode>& keys = info.Keys[static_cast<std::size_t>(page)];
    return static_cast<std::size_t>(entry) < keys.size() &&
           keys[static_cast<std::size_t>(entry)].FormatIndex >= 0;
}

// The page is not checked here; the only caller passes 0.
const ColumnCode* EntryOf(const CodeSet& info, int page, int entry) {
    const std::vector<ColumnCode>& keys = info.Keys[static_cast<std::size_t>(page)];
    return entry >= 0 && static_cast<std::size_t>(entry) < keys.size()
               ? &keys[static_cast<std::size_t>(entry)]
               : nullptr;
}

// The first key whose key code is `keyCode`; -1 when none.
int KeyWithCode(const CodeSet& info, std::uint8_t keyCode) {
    const auto it = std::find_if(info.KeyList.begin(), info.KeyList.end(),
                                 [keyCode](const ModelKeyEntry& k) { return k.KeyCode == keyCode; });
    return it == info.KeyList.end() ? -1 : static_cast<int>(it - info.KeyList.begin());
}

int KeyCountOf(const CodeSet& info) {
    // The smaller of KeyCount and the list's length bounds the loops below, so they stay within
    // KeyList.
    return std::min<int>(info.KeyCount, static_cast<int>(info.KeyList.size()));
}

} // namespace

std::vector<KeyTableRow> KeyTableRows(const CodeSet& info, int page) {
    std::vector<KeyTableRow> rows;
    const int count = KeyCountOf(info);
    if (info.SplitCount > 0) {
        // Example: 30 keys with split count 20. Page 0 lists keys 0 to 19 as entries 0 to 19, and
        // any other page lists keys 20 to 29 as entries 0 to 9.
        const int split = std::min<int>(info.SplitCount, count);
        const int first = page == 0 ? 0 : split;
        const int end = page == 0 ? split : count;
        for (int k = first; k < end; ++k)
            rows.push_back({KeyRowKind::Split, info.KeyList[std::size_t(k)].Name, page, k - first, k});
        return rows;
    }
    const auto listed = [&](int k) {
        const ModelKeyEntry& key = info.KeyList[std::size_t(k)];
        // Page 0 lists every visible key; other pages list only the visible keys assigned to all
        // pages.
        return key.Visible && (page == 0 || key.PageAssign == kPageAssignAllPages);
    };
    for (int k = 0; k < count; ++k)
        if (listed(k))
            rows.push_back({KeyRowKind::Normal, info.KeyList[std::size_t(k)].Name, page, k, k});
    // Shift entries follow the normal layer: with KeyCount 40, key 3's shift entry is 43. The name
    // is cut by CutCp936 to capacity 24.
    if (info.HasShift)
        for (int k = 0; k < count; ++k)
            if (listed(k))
                rows.push_back(
                    {KeyRowKind::Shift,
                     platform::CutCp936("SHIFT " + info.KeyList[std::size_t(k)].Name, kShiftRowNameCapacity),
                     page, int(info.KeyCount) + k, k});
    // Macro rows ignore Visible and always point at page 0's entries, whatever page is listed.
    if (info.HasMac)
        for (int k = 0; k < count; ++k)
            if (info.KeyList[std::size_t(k)].PageAssign == kPageAssignMacro)
                rows.push_back({KeyRowKind::Macro, info.KeyList[std::size_t(k)].Name, 0, k, k});
    return rows;
}

bool RowHasCode(const CodeSet& info, const KeyTableRow& row) {
    return HasCode(info, row.SourcePage, row.Entry);
}

std::vector<PictureKeyMark> PictureKeyMarks(const CodeSet& info, int page) {
    std::vector<PictureKeyMark> marks;
    if (page < 0 || page >= kCodeSetPages)
        return marks;
    std::vector<ModelKeyEntry> keys(info.KeyList.begin(), info.KeyList.begin() + KeyCountOf(info));
    const int split = std::min<int>(info.SplitCount, static_cast<int>(keys.size()));
    for (const KeySpot& spot : PictureKeySpots(keys, info.SplitCount, info.ModelId, page)) {
        switch (spot.Role) {
        case KeySpotRole::Split: {
            // Split areas read page 0 or page 1 whatever page is shown. With split 20, entry 25
            // reads page 1, entry 5.
            const bool first = spot.Entry < split;
            marks.push_back(
                {spot.KeyId, false, HasCode(info, first ? 0 : 1, first ? spot.Entry : spot.Entry - split)});
            break;
        }
        case KeySpotRole::Shown:
            marks.push_back({spot.KeyId, false, HasCode(info, page, spot.Entry)});
            if (info.HasShift)
                marks.push_back({spot.KeyId, true, HasCode(info, page, int(info.KeyCount) + spot.Entry)});
            break;
        case KeySpotRole::Macro: {
            const ColumnCode* entry = EntryOf(info, 0, spot.Entry);
            const bool set = entry != nullptr && entry->MacroSet;
            marks.push_back({spot.KeyId, false, set});
            // Both layers of a macro area show one state, taken from page 0's MacroSet rather than
            // from a format.
            marks.push_back({spot.KeyId, true, set});
            break;
        }
        case KeySpotRole::Linked: {
            // The linked key's PageAssign is used as a key code, and the first key with that code
            // is tested on page 0. With no such key, -1 makes HasCode false.
            const bool set = HasCode(info, 0, KeyWithCode(info, keys[std::size_t(spot.Entry)].PageAssign));
            marks.push_back({spot.KeyId, false, set});
            marks.push_back({spot.KeyId, true, set});
            break;
        }
        }
    }
    return marks;
}

} // namespace app
