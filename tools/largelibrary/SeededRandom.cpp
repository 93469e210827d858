/*
 * Advances a 64-bit state by a fixed constant and mixes it with shifts and multiplies, so each
 * seed yields one fixed sequence.
 */
#include "SeededRandom.h"

namespace tools {

std::uint64_t SeededRandom::next() {
    // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint32_t SeededRandom::below(std::uint32_t bound) {
    if (bound == 0)
        return 0;
    return static_cast<std::uint32_t>((next() >> 32) * bound >> 32);
}

} // namespace tools
