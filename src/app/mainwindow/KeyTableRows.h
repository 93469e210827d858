#pragma once

#include "data/CodeSet.h"

#include <cstdint>
#include <string>
#include <vector>

// What the main window's key table lists for a page of the current code set,
// and which keys of the model picture carry the has-code mark. Both are worked
// out from the code set alone, without a window.
namespace app {

enum class KeyRowKind {
    Normal, // a key of the normal layer
    Shift,  // the same key on the shift layer
    Macro,  // a macro key; its code lives on page 0
    Split,  // a key of a split model's page
};

struct KeyTableRow {
    KeyRowKind Kind = KeyRowKind::Normal;
    std::string Name;   // code page 936
    int SourcePage = 0; // the page whose key table holds the row's entry
    int Entry = 0;      // the entry in that page's key table
    int Key = 0;        // the model key in the key list

    bool operator==(const KeyTableRow&) const = default;
};

// The rows of the key table for `page`:
// - split models: page 0 the first split-count keys, every other page the rest,
//   each page's entries counted from 0;
// - otherwise the visible keys (on pages other than 0 only the keys of every
//   page), then with a shift layer the same keys as "SHIFT " + name (entries
//   after the key count), then the macro keys with page 0's entries.
std::vector<KeyTableRow> KeyTableRows(const CodeSet& info, int page);

// The row's entry holds a code (an entry beyond its page's table holds none).
bool RowHasCode(const CodeSet& info, const KeyTableRow& row);

// A mark of a picture area: key id, layer and whether to draw it.
struct PictureKeyMark {
    std::int32_t KeyId = 0;
    bool ShiftLayer = false;
    bool Set = false;

    bool operator==(const PictureKeyMark&) const = default;
};

// The marks of the model picture when `page` is shown, area ids numbered as
// PictureKeySpots numbers them: split models show page 0's and page 1's codes;
// the keys the page lists show the page's codes on both layers (the shift layer
// only with one); macro keys show whether they are set up on page 0; linked
// keys whether the page-0 key they take their code from has one.
std::vector<PictureKeyMark> PictureKeyMarks(const CodeSet& info, int page);

} // namespace app
