#pragma once

#include <array>
#include <cstdint>

// The twenty keys of a standard remote that the code searches compare: the
// search picture holds exactly these, key i with the name of entry i as its
// caption and its key number as its key value.
namespace app {

struct SearchKeyEntry {
    const char* Name;      // the caption, and the name a user database key is matched by
    const char* LocalName; // the name in the local language (UTF-8); the searches do not use it
    // The number under which the factory key blocks store the key, and the
    // index of its name in the key-name layouts.
    std::uint8_t KeyNumber;
};

inline constexpr int kSearchKeyCount = 20;

extern const std::array<SearchKeyEntry, kSearchKeyCount> SearchKeyTable;

} // namespace app
