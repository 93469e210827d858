#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Number routines that behave the same whatever the locale.
namespace platform {

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);
std::int64_t RoundHalfEvenToInt64(double value);

// Reads a decimal number ("12", "-1.5", "3e2"); blanks around it are allowed.
// With `commaIsPoint`, "," is taken as the decimal point as well as ".".
std::optional<double> ParseDecimal(std::string_view text, bool commaIsPoint = false);

} // namespace platform
