/*
 * Packs the low binary digits of a value into two-bit symbol codes, alternating 1 and 3 for set
 * digits.
 */
#include "image/AlternatingCode.h"

#include <algorithm>

std::int64_t EncodeAlternating(int digits, int position, int& bytes, std::int64_t value) {
    digits = std::clamp(digits, 0, 32);
    bytes = (2 * digits + 7) / 8;
    std::uint64_t code = 0;
    // Highest digit first, so digit 1 lands in the lowest two bits; value 3, position 0, digits 2
    // gives 0b0111.
    for (int k = digits; k >= 1; --k) {
        const bool one = ((static_cast<std::uint64_t>(value) >> (k - 1)) & 1U) != 0;
        const std::uint64_t symbol = !one ? 0 : ((position + k) % 2 != 0 ? 3 : 1);
        code = (code << 2) | symbol;
    }
    return static_cast<std::int64_t>(code);
}
