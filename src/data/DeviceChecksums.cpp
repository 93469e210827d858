/*
 * Computes and verifies the check byte of three fixed-size records; each public pair fixes the
 * record size and check position, and both paths sum the bytes before that position with
 * SeededByteSum.
 */
#include "data/DeviceChecksums.h"

namespace {

constexpr std::uint8_t kSeed = 0xCC;

bool HasCheckValue(std::span<const std::uint8_t> record, std::size_t checkAt) {
    // Bytes after `checkAt` never affect the result.
    return record[checkAt] == SeededByteSum(record.first(checkAt));
}

void StoreCheckValue(std::span<std::uint8_t> record, std::size_t checkAt) {
    record[checkAt] = SeededByteSum(record.first(checkAt));
}

} // namespace

std::uint8_t SeededByteSum(std::span<const std::uint8_t> bytes) {
    std::uint8_t sum = kSeed;
    // The cast wraps modulo 256: 0xCC plus 0x40 gives 0x10C, stored as 0x0C.
    for (std::uint8_t b : bytes)
        sum = static_cast<std::uint8_t>(sum + b);
    return sum;
}

bool Check32(std::span<const std::uint8_t, 32> record) {
    return HasCheckValue(record, 28);
}

void SetCheck32(std::span<std::uint8_t, 32> record) {
    StoreCheckValue(record, 28);
}

bool Check47(std::span<const std::uint8_t, 47> record) {
    return HasCheckValue(record, 45);
}

void SetCheck47(std::span<std::uint8_t, 47> record) {
    StoreCheckValue(record, 45);
}

bool Check16(std::span<const std::uint8_t, 16> record) {
    return HasCheckValue(record, 15);
}

void SetCheck16(std::span<std::uint8_t, 16> record) {
    StoreCheckValue(record, 15);
}
