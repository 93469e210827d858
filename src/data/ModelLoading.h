#pragma once

#include "data/CodeLibrary.h"
#include "data/CodeSet.h"
#include "data/KeyNames.h"
#include "data/RemoteModels.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Putting a remote model and factory codes into a code set: what the main
// window does when a model is chosen or a code is typed into a page, without
// the window (pictures, menus and tabs are its own).

// Loads the first model of `models` with the id and the family (`usbMode`:
// family 1) into the code set: its key list, key and page counts, page names,
// split count, family, shift layer and whether it has macro keys. Without such
// a model and with `fallback`, the first model of the family. False, with the
// code set unchanged, when none is found. The pages keep their codes by position.
bool LoadRemoteModel(CodeSet& info, const std::vector<RemoteModel>& models, std::int32_t id, bool usbMode,
                     bool fallback);

// The model that LoadRemoteModel would load; nullptr when none.
const RemoteModel* FindRemoteModel(const std::vector<RemoteModel>& models, std::int32_t id, bool usbMode,
                                   bool fallback);

// Puts the library code at `codeIndex` of CodeNumberList on the page: its code
// text (`codeText`, or "9" and the displayed code number in four digits when
// empty), brand "Code." and the code text, no model, device or source, the code
// number, and the page's keys from the library. False for an index outside the
// list or a page outside the code set's pages.
bool SetPageFromCodeNumber(CodeSet& info, int codeIndex, int page, std::string_view codeText,
                           const KeyPictureLookup* pictures = nullptr);

// Fills the page's keys from the library items of the code at `codeIndex` of
// CodeNumberList: every key except macro keys is cleared, then each item whose
// protocol is in the protocol table and whose key number the model has gives
// that key its protocol, parameters (the format's, at most 8, each the item's
// value taken as unsigned 32 bits) and a caption named by `layoutText`. The page
// then counts as a library page. Split models are filled by FillSplitPageKeys.
void FillPageKeysFromLibrary(CodeSet& info, int codeIndex, int page, std::string_view layoutText,
                             const KeyPictureLookup* pictures = nullptr);

// The position of the item with the 0-based key number in `items`; -1 when none.
int FindKeyDataItem(const std::vector<LibraryKey>& items, int keyNumber);

// Fills a page of a split model: the page's table gets one entry per model key
// (no code, the key code and key number of its column), then the page's own
// keys (page 0 the first split-count keys, other pages the rest, stored from
// entry 0) take the library item of their key number; a code without key
// number 29 gives that key the item of 19, without 30 the item of 18. Items
// whose protocol is not in the protocol table are skipped. The page then
// counts as a library page.
void FillSplitPageKeys(CodeSet& info, int codeIndex, int page, std::string_view layoutText,
                       const KeyPictureLookup* pictures = nullptr);
