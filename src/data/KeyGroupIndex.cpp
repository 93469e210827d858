/*
 * Builds a table from code number to block position out of a key database image, so that Find
 * costs one bounds check and one lookup. CurrentKeyGroups keeps a single such index and rebuilds
 * it each time KeyDbGeneration reports a new value.
 */
#include "data/KeyGroupIndex.h"

#include <limits>

KeyGroupIndex::KeyGroupIndex(const platform::Bytes& image) {
    LoadFirstKeyBlocks(image, blocks_);
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
        const auto code = static_cast<std::size_t>(blocks_[b].Code);
        // The table grows to the largest code seen, and codes that no block holds are filled with
        // -1.
        if (code >= blockOfCode_.size())
            blockOfCode_.resize(code + 1, -1);
        blockOfCode_[code] = static_cast<std::int32_t>(b);
    }
}

const LibraryKeyBlock* KeyGroupIndex::Find(std::int32_t code) const {
    if (code < 0 || static_cast<std::size_t>(code) >= blockOfCode_.size())
        return nullptr;
    const std::int32_t block = blockOfCode_[static_cast<std::size_t>(code)];
    return block < 0 ? nullptr : &blocks_[static_cast<std::size_t>(block)];
}

const KeyGroupIndex& CurrentKeyGroups() {
    static KeyGroupIndex index;
    // This starts at the largest value, which makes the first call build the index.
    static std::uint64_t builtFor = std::numeric_limits<std::uint64_t>::max();
    if (builtFor != KeyDbGeneration()) {
        index = KeyGroupIndex(KeyDbImage);
        builtFor = KeyDbGeneration();
    }
    return index;
}
