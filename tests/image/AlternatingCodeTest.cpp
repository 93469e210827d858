#include "image/AlternatingCode.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct AlternatingCase {
    int Digits;
    int Position;
    std::int64_t Value;
    std::int64_t Code;
    int Bytes;
};

TEST(EncodeAlternatingTest, OnesAlternateBetweenOneAndThreeByTheirPlace) {
    const AlternatingCase cases[] = {
        {8, 0, 1, 0x0003, 2},         // lowest 1 at digit 1: 0 + 1 odd -> 3, bytes "03 00"
        {8, 1, 1, 0x0001, 2},         // the same digit one place on -> 1
        {8, 0, 0xFF, 0x7777, 2},      // 3,1,3,1... from the low digit: 01 11 01 11 ... = 77 77
        {8, 1, 0xFF, 0xDDDD, 2},      // one place on: 1,3,1,3 ... from the low digit
        {8, 0, 0, 0, 2},              // zeros stay zeros
        {8, 0, 0x100, 0, 2},          // digits above the count are dropped
        {3, 2, 0b101, 0b11'00'11, 1}, // digits 1 and 3 at position 2: both odd -> 3
        {1, 0, 1, 3, 1},              // one digit takes a byte
        {5, 0, 0b10000, 3 << 8, 2},   // digit 5: 0 + 5 odd -> 3
        {32, 0, -1, 0x7777777777777777, 8},
        {0, 0, 1, 0, 0},
    };
    for (const AlternatingCase& c : cases) {
        int bytes = -1;
        EXPECT_EQ(EncodeAlternating(c.Digits, c.Position, bytes, c.Value), c.Code)
            << c.Digits << " digits at " << c.Position << ", value " << c.Value;
        EXPECT_EQ(bytes, c.Bytes) << c.Digits << " digits";
    }
}

} // namespace
