/*
 * Keeps the scope's codes twice: as given, and as a 1024-word bitmap plus a hash set for codes
 * outside 0 to 65535. This makes contains a single bit test for the common codes.
 */
#include "app/codedb/SearchScope.h"

namespace app {

namespace {

constexpr std::int32_t kBitCodes = 1 << 16;

} // namespace

void SearchScope::setCodes(std::vector<std::int32_t> codes) {
    codes_ = std::move(codes);
    bits_.assign(kBitCodes / 64, 0);
    wide_.clear();
    for (std::int32_t code : codes_) {
        if (code >= 0 && code < kBitCodes)
            bits_[static_cast<std::size_t>(code) / 64] |= std::uint64_t{1} << (code % 64);
        else
            wide_.insert(code);
    }
}

bool SearchScope::contains(std::int32_t code) const {
    if (code >= 0 && code < kBitCodes)
        return !bits_.empty() && (bits_[static_cast<std::size_t>(code) / 64] >> (code % 64) & 1) != 0;
    return wide_.count(code) != 0;
}

} // namespace app
