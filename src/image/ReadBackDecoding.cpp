/*
 * Turns a remote's read-back memory into a code set for either remote family. ReadBackHeadOf reads
 * the model id and flags from the head, and DecodeReadBack stops when that head is incomplete or
 * not decodable; otherwise it hands the data to DecodeClassic or DecodeUsb. Each of these fills a
 * HeadView with where its head keeps the page code numbers, modes, coded-key counts, text and
 * protocol count, and supplies a length-and-sum check for the key code area. DecodeWithHead then
 * names pages, sets the text, checks the area, reads the protocol numbers behind the text and
 * calls the family's image decoder.
 */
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
// Byte offsets in the 16-byte family-1 head: the test flag, the word that should be the inverse of
// the model id, and the word giving the slot block's offset in the data block, which the key code
// area must at least span.
constexpr std::size_t UsbTestFlagAt = 10, UsbInverseModelAt = 6, UsbSlotBlockOffsetAt = 2;

// Little-endian: bytes 0x34, 0x12 give 0x1234. Nothing is range-checked here, so the bytes at `at`
// and `at + 1` must exist.
std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// `count` 16-bit words from `at`; false when the data end before them.
bool WordsAt(std::span<const std::uint8_t> data, std::size_t at, std::size_t count,
             std::vector<std::uint16_t>& words) {
    // Checking `at` first keeps `size - at` from underflowing; with 10 bytes and at 6, two words
    // (4 bytes) fit and three do not. Words are appended to what `words` already holds.
    if (at > data.size() || 2 * count > data.size() - at)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        words.push_back(Word(data, at + 2 * i));
    return true;
}

std::string TextAt(std::span<const std::uint8_t> data, std::size_t at, std::size_t length) {
    // A start past the end gives empty text and a short tail gives shorter text, so the text never
    // fails a decoding.
    if (at >= data.size())
        return {};
    length = std::min(length, data.size() - at);
    return std::string(data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(at + length));
}

unsigned ByteSum(std::span<const std::uint8_t> bytes) {
    // Sum modulo 256: bytes 0x80 and 0x90 sum to 0x110, giving 0x10.
    return std::accumulate(bytes.begin(), bytes.end(), 0U) & 0xFF;
}

// Pages whose head names a library code take it; a page that holds coded keys
// but no library code counts as changed.
void NamePages(std::span<const std::uint8_t> codeNumbers, std::span<const std::uint8_t> modes,
               const std::vector<int>& codedKeys, CodeSet& info) {
    // One entry per page the caller counted; page i's code number is the little-endian word at
    // bytes 2i and 2i + 1, and it is only looked up for mode 0 and a number other than 0xFFFF.
    for (std::size_t i = 0; i < codedKeys.size(); ++i) {
        const std::uint16_t number = Word(codeNumbers, 2 * i);
        bool named = false;
        if (modes[i] == 0 && number != 0xFFFF) {
            const int index = IndexOfCode(number);
            named = index >= 0 && SetPageFromCodeNumber(info, index, static_cast<int>(i), {});
        }
        // A page that is neither named nor holds coded keys keeps its status.
        if (!named && codedKeys[i] > 0)
            info.PageStatus[i] = 3;
    }
}

// A split model shows page 1's keys behind page 0's: they are decoded on page 0.
void ClearSplitTail(CodeSet& info) {
    if (info.SplitCount == 0)
        return;
    // Runs only after a successful decode, and only on page 0's entries from SplitCount on.
    for (std::size_t i = info.SplitCount; i < info.Keys[0].size(); ++i)
        info.Keys[0][i].FormatIndex = -1;
}

// What a family's head says about the pages and where the text and the
// protocol numbers lie.
struct HeadView {
    // Two bytes per page: the page's library code number.
    std::span<const std::uint8_t> CodeNumbers;
    std::span<const std::uint8_t> Modes;
    std::vector<int> CodedKeys;
    // Offset of the brand and model text in the data; the protocol numbers start right behind it.
    std::size_t TextAt = 0;
    std::size_t TextLength = 0;
    // How many 16-bit protocol numbers follow the text.
    std::size_t ProtocolCount = 0;
};

// Names the pages, sets the text and decodes the key code area when it was
// read and `valid` accepts it.
template <typename Valid, typename Decode>
ReadBackStatus DecodeWithHead(const HeadView& view, std::span<const std::uint8_t> data,
                              std::size_t secondAreaOffset, CodeSet& info, Valid valid, Decode decode) {
    // Pages are named and the text is set before any check of the key code area, so HeadOnly,
    // DamagedKeyArea and DecodingFailed results keep them.
    NamePages(view.CodeNumbers, view.Modes, view.CodedKeys, info);
    SetBrandModelText(info, TextAt(data, view.TextAt, view.TextLength));
    if (secondAreaOffset == 0)
        return ReadBackStatus::HeadOnly;
    // An offset past the end would make subspan undefined, so it counts as a damaged area.
    if (secondAreaOffset > data.size())
        return ReadBackStatus::DamagedKeyArea;
    const std::span<const std::uint8_t> area = data.subspan(secondAreaOffset);
    std::vector<std::uint16_t> numbers;
    // The protocol numbers lie right after the text: with the family-0 text at 44 and 10 text
    // bytes they are read from 54.
    if (!valid(area) || !WordsAt(data, view.TextAt + view.TextLength, view.ProtocolCount, numbers))
        return ReadBackStatus::DamagedKeyArea;
    // Page 0 of a split model loses its code number, so a decoder that skips pages holding one, as
    // the family-1 reader does, decodes page 0 from the area.
    if (info.SplitCount > 0)
        info.PageCodeNumber[0] = -1;
    // A failed decode keeps whatever keys were filled and does not clear the split tail.
    if (!decode(numbers, area))
        return ReadBackStatus::DecodingFailed;
    ClearSplitTail(info);
    return ReadBackStatus::Decoded;
}

ReadBackStatus DecodeClassic(std::span<const std::uint8_t> data, std::size_t secondAreaOffset,
                             CodeSet& info) {
    // DecodeReadBack has already had ReadBackHeadOf confirm that the data hold the head at 8, so
    // this fixed-size span stays inside the data.
    const std::span<const std::uint8_t, kClassicHeadSize> head(data.data() + ClassicHeadAt, kClassicHeadSize);
    // The head's first 8 bytes are the page code numbers.
    HeadView view{head.first(8),
                  head.subspan(kHeadModesAt, kClassicMaxPages),
                  {},
                  ClassicTextAt,
                  head[kHeadTextLengthAt],
                  head[kHeadProtocolCountAt]};
    for (int i = 0; i < std::min<int>(info.PageCount, kClassicMaxPages); ++i)
        view.CodedKeys.push_back(head[kHeadKeyCountsAt + static_cast<std::size_t>(i)]);
    // The code area runs from image offset 32 to the text; its sum is in the head.
    const auto valid = [&](std::span<const std::uint8_t> area) {
        // The code end word is an image offset and the area starts at image offset
        // kClassicHeadSize; with a 32-byte head an end of 288 gives 256 bytes to sum. A negative
        // length, or one longer than the area, fails.
        const int length = Word(head, kHeadCodeEndAt) - static_cast<int>(kClassicHeadSize);
        return length >= 0 && static_cast<std::size_t>(length) <= area.size() &&
               ByteSum(area.first(static_cast<std::size_t>(length))) == head[kHeadCodeSumAt];
    };
    return DecodeWithHead(view, data, secondAreaOffset, info, valid,
                          [&](std::span<const std::uint16_t> numbers, std::span<const std::uint8_t> area) {
                              return DecodeClassicImage(numbers, area, head, info);
                          });
}

ReadBackStatus DecodeUsb(std::span<const std::uint8_t> data, std::size_t secondAreaOffset, CodeSet& info) {
    // The family-1 head check only ensured 16 bytes, while the slot block reaches up to the text.
    if (data.size() < UsbTextAt)
        return ReadBackStatus::NotDecodable;
    const std::span<const std::uint8_t, kSlotBlockSize> slotBlock(data.data() + SlotBlockAt, kSlotBlockSize);
    // The code numbers take the slot block's first 16 bytes, eight words.
    HeadView view{slotBlock.first(16),
                  slotBlock.subspan(kSlotModesAt, kImageMaxPages),
                  {},
                  UsbTextAt,
                  slotBlock[kSlotTextLengthAt],
                  slotBlock[kSlotFormatCountAt]};
    const int pages = std::min<int>(info.PageCount, kImageMaxPages);
    for (int i = 0; i < pages; ++i) {
        // With shift, page i's count adds that of slot pages + i: with three pages, page 1 counts
        // slots 1 and 4.
        int coded = slotBlock[kSlotKeyCountsAt + static_cast<std::size_t>(i)];
        // The shift layer's slots follow the normal slots of every page.
        if (info.HasShift && pages + i < kImageMaxSlots)
            coded += slotBlock[kSlotKeyCountsAt + static_cast<std::size_t>(pages + i)];
        view.CodedKeys.push_back(coded);
    }
    // The data block up to the slot block, whose sum the slot block holds.
    const auto valid = [&](std::span<const std::uint8_t> area) {
        // The sum covers all the data behind secondAreaOffset, so the data must end where the data
        // block does; the area must also be at least as long as the slot block offset held in head
        // bytes 2 and 3.
        return area.size() >= Word(data, UsbSlotBlockOffsetAt) && ByteSum(area) == slotBlock[kSlotDataSumAt];
    };
    return DecodeWithHead(view, data, secondAreaOffset, info, valid,
                          [&](std::span<const std::uint16_t> numbers, std::span<const std::uint8_t> area) {
                              return DecodeUsbImage(numbers, area, slotBlock, info);
                          });
}

} // namespace

ReadBackHead ReadBackHeadOf(std::span<const std::uint8_t> data, bool usb) {
    // Complete stays false, and every other field keeps its default, when the data are shorter
    // than the head.
    ReadBackHead head;
    if (usb) {
        if (data.size() < UsbHeadSize)
            return head;
        head.Complete = true;
        head.ModelId = Word(data, 0);
        // With model 0x1234, the word at 6 must be 0xEDCB for this flag to be set.
        head.NotCheckPassed = Word(data, UsbInverseModelAt) == static_cast<std::uint16_t>(~head.ModelId);
        head.TestFlag = data[UsbTestFlagAt] != 0;
        // For family 1, only the test flag decides.
        head.Decodable = !head.TestFlag;
        return head;
    }
    if (data.size() < ClassicHeadAt + kClassicHeadSize)
        return head;
    const std::span<const std::uint8_t, kClassicHeadSize> chip(data.data() + ClassicHeadAt, kClassicHeadSize);
    head.Complete = true;
    head.ModelId = Word(chip, kHeadModelAt);
    head.TestFlag = chip[kHeadTestAt] != 0;
    // A family-0 head also needs a slot count of at most kClassicMaxPages and Check32 over the
    // head to return true.
    head.Decodable = chip[kHeadSlotCountAt] <= kClassicMaxPages && Check32(chip) && !head.TestFlag;
    return head;
}

ReadBackStatus DecodeReadBack(std::span<const std::uint8_t> data, std::size_t secondAreaOffset,
                              CodeSet& info) {
    // The family comes from info.IsUsb, not from the data; a refused head returns before info is
    // touched.
    const ReadBackHead head = ReadBackHeadOf(data, info.IsUsb);
    if (!head.Complete || !head.Decodable)
        return ReadBackStatus::NotDecodable;
    return info.IsUsb ? DecodeUsb(data, secondAreaOffset, info) : DecodeClassic(data, secondAreaOffset, info);
}
