#pragma once

#include "data/CodeSet.h"
#include "data/RemoteModels.h"

#include <cstdint>
#include <vector>

// How the areas of a model's picture are numbered: the key id of an area
// counts the keys the way the key table of a page lists them, so that the
// main window can mark and select the key of an area, and the hot-map files of
// the default models can be written to match.

enum class KeySpotRole {
    Split,  // split model: ids 1..split count are page 0's keys, the next ids page 1's
    Shown,  // a key the page's table shows; the shift layer reuses the same ids
    Macro,  // a macro key, numbered after the visible keys
    Linked, // a key with a page assignment of its own, numbered after the visible keys
};

struct KeySpot {
    std::int32_t KeyId = 0; // 1-based id of the area in the hot map
    int Entry = 0;          // index of the key in the key list
    KeySpotRole Role = KeySpotRole::Shown;

    bool operator==(const KeySpot&) const = default;
};

// The key list as the main window builds it from a model record: one entry a
// key in record order, visible when not hidden.
std::vector<ModelKeyEntry> KeyListOfModel(const RemoteModel& model);

// The key ids of the picture of a model with these keys, as page `page`
// counts them: the shown keys first, then the macro or linked keys:
// - split models (split count above 0): key i has id i + 1;
// - otherwise the keys the page's table shows (visible keys; on pages other
//   than 0 only those of every page) count from 1;
// - with macro keys, the macro keys count on after the number of visible keys;
// - without macro keys but with hidden keys, every key with a page assignment
//   of its own counts on after the number of visible keys (one less for the
//   model with id 0x0A12, whose stored hot map counts that way).
std::vector<KeySpot> PictureKeySpots(const std::vector<ModelKeyEntry>& keys, int splitCount,
                                     std::int32_t modelId, int page);
