#include "image/ReadBackDecoding.h"

#include "data/CodeLibrary.h"
#include "data/DeviceChecksums.h"
#include "data/ModelLoading.h"
#include "image/ClassicImage.h"
#include "image/ClassicImageDecoder.h"
#include "image/DownloadImage.h"
#include "image/UsbImageDecoder.h"
#include "platform/BinaryIO.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Family 0: where the head and the text lie in the data.
constexpr std::size_t ClassicHeadAt = 8, ClassicTextAt = 44;
// Family 1: the head, the slot block and the text.
constexpr std::size_t UsbHeadSize = 16, SlotBlockAt = 16, UsbTextAt = SlotBlockAt + kSlotBlockSize;
constexpr std::size_t UsbTestFlagAt = 10, UsbInverseModelAt = 6, UsbSlotBlockOffsetAt = 2;

std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// `count` 16-bit words from `at`; false when the data end before them.
bool WordsAt(std::span<const std::uint8_t> data, std::size_t at, std::size_t count,
             std::vector<std::uint16_t>& words) {
    if (at > data.size() || 2 * count > data.size() - at)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        words.push_back(Word(data, at + 2 * i));
    return true;
}

std::string TextAt(std::span<const std::uint8_t> data, std::size_t at, std::size_t length) {
    if (at >= data.size())
        return {};
    length = std::min(length, data.size() - at);
    return std::string(data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(at + length));
}

unsigned ByteSum(std::span<const std::uint8_t> bytes) {
    return std::accumulate(bytes.begin(), bytes.end(), 0U) & 0xFF;
}

// Pages whose head names a library code take it; a page that holds coded keys
// but no library code counts as changed.
void NamePages(std::span<const std::uint8_t> codeNumbers, std::span<const std::uint8_t> modes,
               const std::vector<int>& codedKeys, CodeSet& info) {
    for (std::size_t i = 0; i < codedKeys.size(); ++i) {
        const std::uint16_t number = Word(codeNumbers, 2 * i);
        bool named = false;
        if (modes[i] == 0 && number != 0xFFFF) {
            const int index = IndexOfCode(number);
            named = index >= 0 && SetPageFromCodeNumber(info, index, static_cast<int>(i), {});
        }
        if (!named && codedKeys[i] > 0)
            info.PageStatus[i] = 3;
    }
}

// A split model shows page 1's keys behind page 0's: they are decoded on page 0.
void ClearSplitTail(CodeSet& info) {
    if (info.SplitCount == 0)
        return;
    for (std::size_t i = info.SplitCount; i < info.Keys[0].size(); ++i)
        info.Keys[0][i].FormatIndex = -1;
}

ReadBackStatus DecodeClassic(std::span<const std::uint8_t> data, std::size_t secondAreaOffset,
                             CodeSet& info) {
    const std::span<const std::uint8_t, kClassicHeadSize> head(data.data() + ClassicHeadAt, kClassicHeadSize);
    std::vector<int> codedKeys;
    for (int i = 0; i < std::min<int>(info.PageCount, kClassicMaxPages); ++i)
        codedKeys.push_back(head[kHeadKeyCountsAt + static_cast<std::size_t>(i)]);
    NamePages(head.first(8), head.subspan(kHeadModesAt, kClassicMaxPages), codedKeys, info);
    const std::size_t textLength = head[kHeadTextLengthAt];
    SetBrandModelText(info, TextAt(data, ClassicTextAt, textLength));
    if (secondAreaOffset == 0)
        return ReadBackStatus::HeadOnly;
    if (secondAreaOffset > data.size())
        return ReadBackStatus::DamagedKeyArea;
    const std::span<const std::uint8_t> area = data.subspan(secondAreaOffset);
    const int codeLength = Word(head, kHeadCodeEndAt) - static_cast<int>(kClassicHeadSize);
    std::vector<std::uint16_t> numbers;
    if (codeLength < 0 || static_cast<std::size_t>(codeLength) > area.size() ||
        ByteSum(area.first(static_cast<std::size_t>(codeLength))) != head[kHeadCodeSumAt] ||
        !WordsAt(data, ClassicTextAt + textLength, head[kHeadProtocolCountAt], numbers))
        return ReadBackStatus::DamagedKeyArea;
    if (info.SplitCount > 0)
        info.PageCodeNumber[0] = -1;
    if (!DecodeClassicImage(numbers, area, head, info))
        return ReadBackStatus::DecodingFailed;
    ClearSplitTail(info);
    return ReadBackStatus::Decoded;
}

ReadBackStatus DecodeUsb(std::span<const std::uint8_t> data, std::size_t secondAreaOffset, CodeSet& info) {
    if (data.size() < UsbTextAt)
        return ReadBackStatus::NotDecodable;
    const std::span<const std::uint8_t, kSlotBlockSize> slotBlock(data.data() + SlotBlockAt, kSlotBlockSize);
    const int pages = std::min<int>(info.PageCount, kImageMaxPages);
    std::vector<int> codedKeys;
    for (int i = 0; i < pages; ++i) {
        int coded = slotBlock[kSlotKeyCountsAt + static_cast<std::size_t>(i)];
        // The shift layer's slotBlock follow every page's normal slot.
        if (info.HasShift && pages + i < kImageMaxSlots)
            coded += slotBlock[kSlotKeyCountsAt + static_cast<std::size_t>(pages + i)];
        codedKeys.push_back(coded);
    }
    NamePages(slotBlock.first(16), slotBlock.subspan(kSlotModesAt, kImageMaxPages), codedKeys, info);
    const std::size_t textLength = slotBlock[kSlotTextLengthAt];
    SetBrandModelText(info, TextAt(data, UsbTextAt, textLength));
    if (secondAreaOffset == 0)
        return ReadBackStatus::HeadOnly;
    if (secondAreaOffset > data.size())
        return ReadBackStatus::DamagedKeyArea;
    const std::span<const std::uint8_t> area = data.subspan(secondAreaOffset);
    std::vector<std::uint16_t> numbers;
    if (area.size() < Word(data, UsbSlotBlockOffsetAt) || ByteSum(area) != slotBlock[kSlotDataSumAt] ||
        !WordsAt(data, UsbTextAt + textLength, slotBlock[kSlotFormatCountAt], numbers))
        return ReadBackStatus::DamagedKeyArea;
    if (info.SplitCount > 0)
        info.PageCodeNumber[0] = -1;
    if (!DecodeUsbImage(numbers, area, slotBlock, info))
        return ReadBackStatus::DecodingFailed;
    ClearSplitTail(info);
    return ReadBackStatus::Decoded;
}

} // namespace

ReadBackHead ReadBackHeadOf(std::span<const std::uint8_t> data, bool usb) {
    ReadBackHead head;
    if (usb) {
        if (data.size() < UsbHeadSize)
            return head;
        head.Complete = true;
        head.ModelId = Word(data, 0);
        head.NotCheckPassed = Word(data, UsbInverseModelAt) == static_cast<std::uint16_t>(~head.ModelId);
        head.TestFlag = data[UsbTestFlagAt] != 0;
        head.Decodable = !head.TestFlag;
        return head;
    }
    if (data.size() < ClassicHeadAt + kClassicHeadSize)
        return head;
    const std::span<const std::uint8_t, kClassicHeadSize> chip(data.data() + ClassicHeadAt, kClassicHeadSize);
    head.Complete = true;
    head.ModelId = Word(chip, kHeadModelAt);
    head.TestFlag = chip[kHeadTestAt] != 0;
    head.Decodable = chip[kHeadSlotCountAt] <= kClassicMaxPages && Check32(chip) && !head.TestFlag;
    return head;
}

ReadBackStatus DecodeReadBack(std::span<const std::uint8_t> data, std::size_t secondAreaOffset,
                              CodeSet& info) {
    const ReadBackHead head = ReadBackHeadOf(data, info.IsUsb);
    if (!head.Complete || !head.Decodable)
        return ReadBackStatus::NotDecodable;
    return info.IsUsb ? DecodeUsb(data, secondAreaOffset, info) : DecodeClassic(data, secondAreaOffset, info);
}
