#pragma once

#include "data/CodeLibrary.h"
#include "platform/BinaryIO.h"

#include <cstdint>
#include <vector>

// The key blocks of a key database by code number, read once: for each code
// number the first block that holds it (the one FindKeyItems finds), so that a
// search over thousands of code numbers reads no image and walks no list.
class KeyGroupIndex {
public:
    KeyGroupIndex() = default;
    // Reads the image once; a damaged image gives an empty index (and is
    // reported as LoadKeyGroups reports it).
    explicit KeyGroupIndex(const platform::Bytes& image);

    // The first block of code number `code`; nullptr when no block holds it.
    const LibraryKeyBlock* Find(std::int32_t code) const;
    std::size_t BlockCount() const { return blocks_.size(); }

private:
    std::vector<LibraryKeyBlock> blocks_;
    std::vector<std::int32_t> blockOfCode_; // by code number; -1 = none
};

// The index of the program's key database image, built when first asked for
// and built again after the image was replaced (KeyDbGeneration). Main thread
// only.
const KeyGroupIndex& CurrentKeyGroups();
