#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The reports of memory transfers and the byte-level rules around them, for the
// host side and the emulated remotes alike. A report is 9 bytes: the report
// number 0, then 8 payload bytes. 16-bit values go low byte first.
//
// Family 0 (remotes written through a programming adapter): memory is read one
// 4-byte word at a time by address and written as a stream of 8-byte blocks,
// every report carrying an 8-bit sum. Family 1 (remotes that are USB devices
// themselves): memory is read 8 bytes at a time by address, and an image goes in
// as a start report, its 16-byte head and a plain stream of 8-byte reports.

using TransferReport = std::array<std::uint8_t, 9>;
using TransferBlock = std::array<std::uint8_t, 8>;

// 8-bit sum (modulo 256) of the bytes.
std::uint8_t Checksum8(std::span<const std::uint8_t> bytes);

// Family 0, host to device: read the word at `address`: 00 BB lo hi AA AA AA AA s,
// s being the sum of bytes 1 to 7. The answer repeats bytes 1 to 3, then the 4
// memory bytes and the sum of bytes 1 to 7.
TransferReport ReadWordReport(std::uint16_t address);
// Family 0: the host has finished reading: 00 BE FF FF AA AA AA AA s. Not answered.
TransferReport EndOfReadReport();
// Family 0: the answer to a word read, from the memory bytes.
TransferReport WordAnswer(std::uint16_t address, std::span<const std::uint8_t, 4> word);
// Family 0: the sum of bytes 1 to 7 equals byte 8.
bool SumMatches(std::span<const std::uint8_t, 9> report);

// Family 0: the block stream of an image of L bytes, k = ceil(L / 4) words. Block
// 0 (head block): AA 00 00, k, r = the bytes in the last word (1 to 4), 00, sum;
// block j = 1..k: AA, j, image bytes 4(j-1) to 4(j-1)+3, sum (sums over bytes 0 to
// 6). Bytes of the last block past the end of the image are 0. Empty when k < 2
// (an image of 4 bytes or fewer is refused).
std::vector<TransferBlock> Family0BlockStream(std::span<const std::uint8_t> image);

// Bytes of a family-0 image lie in memory from this address on.
inline constexpr std::uint16_t kFamily0ImageAddress = 16;
// The word a family-0 read asks for after the head.
inline constexpr std::uint16_t kFamily0IdentityAddress = 0xEEFF;

// Before a family-0 write: the device's words at head bytes 20-21 and 22-23 go
// into the image head, whose check byte is set again; the image then ends with the
// 16-bit sum of its bytes 0 to L-5 and that sum's complement. An image of fewer
// than 36 bytes (head and end sum) is left as it is.
void PatchImage(std::span<std::uint8_t> image, std::span<const std::uint8_t, 32> deviceHead);

// Family 1, host to device: read the 8 bytes at `address`: 00 AA F3 FF lo hi 00 00 00.
// The answer carries the memory bytes as bytes 1 to 8.
TransferReport Family1ReadReport(std::uint16_t address);
// Family 1: a write begins: 00 AA 09, then 6 bytes of no meaning (sent as 0).
TransferReport Family1StartReport();
// Report number 0 and 8 payload bytes.
TransferReport PayloadReport(std::span<const std::uint8_t, 8> payload);

// Where a family-1 remote keeps its 16-byte head and where byte 0 of the image's
// data block lies, by product number: products 5, 6 and 8 keep the head at 0 and
// the data from 0x300; every other product the head at 0x1FF0 and the data from 0.
struct Family1Layout {
    std::uint16_t headAddress = 0;
    std::uint16_t dataAddress = 0;
};
Family1Layout Family1LayoutOf(int productNumber);

// Before a family-1 write: a device head that passes its check gives its words at
// bytes 0-1, 6-7 and 8-9 to the image head (the remote keeps its identity); the
// image head's check byte is set again in any case.
void PatchFamily1Head(std::span<std::uint8_t, 16> imageHead, std::span<const std::uint8_t, 16> deviceHead);
