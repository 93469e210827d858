#pragma once

#include <cstdint>

// Code data of an alternating format: a format whose symbols for a 1 alternate
// between two timings (the third symbol list stands in for the second one on
// every other digit). Each binary digit of a value is stored as a base-4 digit
// naming the symbol to play: 0 for a 0, and for a 1 either 1 or 3, chosen by
// whether the digit's place in the frame is even or odd.

// The base-4 code of the `digits` low binary digits of `value` (at most 32).
// Digits are numbered from 1 at the least significant one; digit k that is 1
// becomes 3 when position + k is odd, else 1; a 0 stays 0. `bytes` receives the
// number of bytes the code takes, ceil(2 x digits / 8).
std::int64_t EncodeAlternating(int digits, int position, int& bytes, std::int64_t value);
