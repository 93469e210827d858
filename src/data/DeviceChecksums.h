#pragma once

#include <cstdint>
#include <span>

// Check bytes of the fixed-size records a remote keeps in its memory: the
// 32-byte head of a family-0 image, the 47-byte slot block of a family-1 image
// and the 16-byte head that ends a family-1 image. Each record is given as its
// stored bytes. The check value of a record is 0xCC plus every covered byte,
// modulo 256; the bytes behind the check byte are not covered.

// 0xCC plus the bytes of `bytes`, modulo 256.
std::uint8_t SeededByteSum(std::span<const std::uint8_t> bytes);

// Family-0 image head: bytes 0 to 27 are covered, byte 28 holds the check value.
bool Check32(std::span<const std::uint8_t, 32> record);
void SetCheck32(std::span<std::uint8_t, 32> record);

// Family-1 slot block: bytes 0 to 44 are covered, byte 45 holds the check value.
bool Check47(std::span<const std::uint8_t, 47> record);
void SetCheck47(std::span<std::uint8_t, 47> record);

// Family-1 image head: bytes 0 to 14 are covered, byte 15 holds the check value.
bool Check16(std::span<const std::uint8_t, 16> record);
void SetCheck16(std::span<std::uint8_t, 16> record);
