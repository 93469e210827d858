/*
 * Builds the 9-byte reports and 8-byte blocks of both families and patches images before a write.
 * Family-0 commands share one layout through Family0Command, which puts the address low byte
 * first, after which Summed fills the check byte; blocks get their check from SummedBlock, while
 * family-1 reports carry no sum. PatchImage and PatchFamily1Head copy identity words from the
 * device head into the image and set its checks again.
 */
#include "device/TransferReports.h"

#include "data/DeviceChecksums.h"
#include "device/DeviceManager.h"
#include "platform/BinaryIO.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr std::uint8_t kReadWord = 0xBB;
constexpr std::uint8_t kEndOfRead = 0xBE;
constexpr std::uint8_t kBlock = 0xAA;
constexpr std::size_t kFamily0HeadLength = 32;
constexpr std::size_t kFamily0EndSumLength = 4;

// Sets byte 8 to the sum of bytes 1 to 7.
TransferReport Summed(TransferReport report) {
    // subspan(1, 7) leaves out the report number in byte 0, so 00 BB 10 00 AA AA AA AA sums to
    // 0xBB + 0x10 + 4 x 0xAA = 0x373, stored as 0x73.
    report[8] = Checksum8(std::span<const std::uint8_t>(report).subspan(1, 7));
    return report;
}

TransferReport Family0Command(std::uint8_t command, std::uint16_t address) {
    // Bytes 4 to 7 are filled with 0xAA, and the address goes into bytes 2-3 before Summed runs,
    // so the sum covers it.
    TransferReport report{0, command, 0, 0, 0xAA, 0xAA, 0xAA, 0xAA, 0};
    platform::PutLE<std::uint16_t>(&report[2], address);
    return Summed(report);
}

TransferBlock SummedBlock(TransferBlock block) {
    // The sum covers bytes 0 to 6, including the leading 0xAA, whereas a report leaves its byte 0
    // out of the sum.
    block[7] = Checksum8(std::span<const std::uint8_t>(block).first(7));
    return block;
}

} // namespace

std::uint8_t Checksum8(std::span<const std::uint8_t> bytes) {
    // The bytes are added in an unsigned int and the cast keeps the low 8 bits, so the sum wraps
    // modulo 256.
    return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

TransferReport ReadWordReport(std::uint16_t address) {
    return Family0Command(kReadWord, address);
}

TransferReport EndOfReadReport() {
    // Address 0xFFFF written low byte first gives the FF FF of the end-of-read layout.
    return Family0Command(kEndOfRead, 0xFFFF);
}

TransferReport WordAnswer(std::uint16_t address, std::span<const std::uint8_t, 4> word) {
    // Only bytes 0-1 are set here; the rest start at 0 and are then overwritten by the address,
    // the four memory bytes and the sum.
    TransferReport report{0, kReadWord};
    platform::PutLE<std::uint16_t>(&report[2], address);
    std::copy(word.begin(), word.end(), report.begin() + 4);
    return Summed(report);
}

bool SumMatches(std::span<const std::uint8_t, 9> report) {
    return Checksum8(report.subspan(1, 7)) == report[8];
}

std::vector<TransferBlock> Family0BlockStream(std::span<const std::uint8_t> image) {
    // Rounds up: a 10-byte image gives 3 words. Fewer than 2 words, or more than 0xFFFF words (too
    // many for the 16-bit count), give an empty stream.
    const std::size_t words = (image.size() + 3) / 4;
    if (words < 2 || words > 0xFFFF)
        return {};
    std::vector<TransferBlock> blocks;
    blocks.reserve(words + 1);
    TransferBlock head{kBlock, 0, 0};
    platform::PutLE<std::uint16_t>(&head[3], static_cast<std::uint16_t>(words));
    // The bytes in the last word: for 10 bytes and 3 words, 10 - 4 x 2 = 2.
    head[5] = static_cast<std::uint8_t>(image.size() - 4 * (words - 1));
    blocks.push_back(SummedBlock(head));
    // Blocks are numbered 1 to words at bytes 1-2; each block starts zeroed, so the tail of a
    // short last word stays 0.
    for (std::size_t j = 1; j <= words; ++j) {
        TransferBlock block{kBlock};
        platform::PutLE<std::uint16_t>(&block[1], static_cast<std::uint16_t>(j));
        const std::size_t from = 4 * (j - 1);
        // count is below 4 only for the last word of an image whose length is not a multiple of 4.
        const std::size_t count = std::min<std::size_t>(4, image.size() - from);
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(from), count, block.begin() + 3);
        blocks.push_back(SummedBlock(block));
    }
    return blocks;
}

void PatchImage(std::span<std::uint8_t> image, std::span<const std::uint8_t, 32> deviceHead) {
    if (image.size() < kFamily0HeadLength + kFamily0EndSumLength)
        return;
    // Only head bytes 20 to 23 come from the device. SetCheck32 must run after that copy, and the
    // end sum after both, because the end sum covers the head.
    std::copy(deviceHead.begin() + 20, deviceHead.begin() + 24, image.begin() + 20);
    SetCheck32(image.first<kFamily0HeadLength>());
    const std::size_t summed = image.size() - kFamily0EndSumLength;
    std::uint16_t sum = 0;
    // The 16-bit running sum wraps modulo 65536; a 40-byte image sums bytes 0 to 35 into bytes
    // 36-37 and puts the complement in 38-39.
    for (std::size_t i = 0; i < summed; ++i)
        sum = static_cast<std::uint16_t>(sum + image[i]);
    platform::PutLE<std::uint16_t>(&image[summed], sum);
    platform::PutLE<std::uint16_t>(&image[summed + 2], static_cast<std::uint16_t>(~sum));
}

TransferReport Family1ReadReport(std::uint16_t address) {
    // Bytes 4-5 take the address low byte first; no sum is added to family-1 reads.
    TransferReport report{0, 0xAA, 0xF3, 0xFF, 0, 0, 0, 0, 0};
    platform::PutLE<std::uint16_t>(&report[4], address);
    return report;
}

TransferReport Family1StartReport() {
    return {0, 0xAA, 0x09, 0, 0, 0, 0, 0, 0};
}

TransferReport PayloadReport(std::span<const std::uint8_t, 8> payload) {
    TransferReport report{};
    // The payload fills bytes 1 to 8 after report number 0, with no sum added.
    std::copy(payload.begin(), payload.end(), report.begin() + 1);
    return report;
}

Family1Layout Family1LayoutOf(int productNumber) {
    // Only HeadAtAddressZero chooses the layout; any product number it does not pick gets the head
    // at 0x1FF0.
    if (HeadAtAddressZero(productNumber))
        return {0x0000, 0x0300};
    return {0x1FF0, 0x0000};
}

void PatchFamily1Head(std::span<std::uint8_t, 16> imageHead, std::span<const std::uint8_t, 16> deviceHead) {
    // A device head that fails Check16 gives nothing, so the image keeps its own words 0-1, 6-7
    // and 8-9.
    if (Check16(deviceHead)) {
        for (std::size_t at : {0, 6, 8})
            std::copy_n(deviceHead.begin() + static_cast<std::ptrdiff_t>(at), 2,
                        imageHead.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // The check is set after the copy, so it covers the copied words.
    SetCheck16(imageHead);
}
