#pragma once

#include <cstdint>

// A small random number generator whose sequence depends on nothing but its
// seed (the same on every compiler and library), for generated data that must
// come out byte for byte the same.
namespace tools {

class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // A number in 0 .. bound - 1; 0 for a bound of 0.
    std::uint32_t below(std::uint32_t bound);
    // True with the given chance in percent.
    bool percent(std::uint32_t chance) { return below(100) < chance; }

private:
    std::uint64_t state_;
};

} // namespace tools
