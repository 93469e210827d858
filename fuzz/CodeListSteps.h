#pragma once

// The code list and key database checks the compressed and the inflated targets share.

#include "FuzzSupport.h"

#include "data/CodeLibrary.h"
#include "data/KeyGroupIndex.h"

namespace fuzz {

// Loads a compressed code list; what loaded writes and loads back the same.
inline void CheckCodeList(std::span<const std::uint8_t> compressed) {
    CodeCatalogue db;
    if (LoadRemoteDbBytes(compressed, db) != kRemoteDbLoaded)
        return;
    CodeCatalogue again;
    fuzz::Require(LoadRemoteDbBytes(Deflated(BuildRemoteDbImage(db)), again) == kRemoteDbLoaded,
                  "a written code list loads");
    fuzz::Require(again.DeviceTypes == db.DeviceTypes && again.Brands == db.Brands &&
                      again.Models == db.Models,
                  "the code list survives the round trip");
}

// Loads a compressed key database and looks up every code it lists, in the
// image and in the key-group index.
inline void CheckKeyDatabase(std::span<const std::uint8_t> compressed) {
    std::vector<std::int32_t> codes;
    platform::Bytes image;
    if (LoadKeysDbBytes(codes, compressed, image) != kKeysDbLoaded)
        return;
    const KeyGroupIndex index(image);
    std::vector<LibraryKey> items;
    for (const std::int32_t code : codes) {
        FindKeyItems(image, code, items);
        fuzz::Require(!items.empty(), "a listed code has keys");
        const LibraryKeyBlock* block = index.Find(code);
        fuzz::Require(block && block->Items == items, "the index finds the block the image walk finds");
    }
    std::vector<LibraryKeyBlock> groups;
    LoadKeyGroups(image, groups);
}

} // namespace fuzz
