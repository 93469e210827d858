#pragma once

#include "data/CodeSet.h"
#include "image/ChipFormatTable.h"
#include "image/KeyCodeData.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The download image of a family-1 remote, built from a code set.
//
// Image: AA AA, the trailer's offset in the data block (16-bit), FF FF FF FF,
// then the data block:
//   0            S, the slot count (a slot per page, a second per page for the
//                shift layer: slot PageCount + p)
//   1            S 16-bit offsets of the slots' key tables
//   1 + 2S       F, the number of distinct formats
//   2 + 2S       F 16-bit offsets of the formats' length-prefixed chip tables
//   then         the tables in format order, then per slot its key table (K, then
//                K 16-bit offsets of key records, 0 for a key without code) and
//                its key records (format number from 1, code length n, n bytes)
//   B            the 47-byte slot block
//   B + 47       brand and model text of the pages
//   then         when slot block byte 44 is not 0: the protocol number of each
//                format (16-bit)
//   L - 16       the 16-byte trailer, which the device also keeps as its header
// All integers are little-endian.

inline constexpr int kImageMaxPages = 8;
inline constexpr int kImageMaxSlots = 16;
inline constexpr std::size_t kImageMaxCodeLength = 64;
inline constexpr std::size_t kImageMaxTextLength = 255;
inline constexpr std::size_t kSlotBlockSize = 47;
inline constexpr std::size_t kImageTrailerSize = 16;
inline constexpr std::size_t kImagePrefixSize = 8;

// Fields of the slot block: code numbers (16-bit, per page) from 0, then
// modes per page, text offset and length, coded keys per slot, the slot count,
// the format count (0 when the protocol numbers are left out), the check byte
// and the sum of the data block before the slot block.
inline constexpr std::size_t kSlotModesAt = 16, kSlotTextOffsetAt = 24, kSlotTextLengthAt = 26,
                             kSlotKeyCountsAt = 27, kSlotCountAt = 43, kSlotFormatCountAt = 44,
                             kSlotDataSumAt = 46;

// Size limits of the remote's memory: the highest index an image may have.
inline constexpr int kImageLastIndex = 7920;
inline constexpr int kImageLastIndexWithMacros = 15616;

// The code of one key of a slot as the image stores it.
struct ImageKey {
    std::uint8_t KeyCode = 0;
    std::int32_t FormatIndex = -1; // -1: no code
    std::array<std::int64_t, 8> Params{};
    std::uint8_t DelayUnits = 0; // step delay of a macro key in units of 50 ms
};

// The keys of every slot, KeysPerSlot a slot.
struct ImageKeySource {
    int SlotCount = 0;
    int KeysPerSlot = 0;
    std::vector<std::vector<ImageKey>> Slots;
};

// Key code c (1 to K) and the first key of slot 0 with that code, -1 when none.
struct KeyCodeSlot {
    std::uint8_t Code = 0;
    std::int32_t KeyIndex = -1;
};

// A compiled format: its length-prefixed table and the code data of its keys in
// slot order, codes ascending.
struct FormatImageData {
    std::vector<std::uint8_t> Table;
    int CodeCount = 0;
    std::vector<std::uint8_t> Codes;
    std::size_t Cursor = 0;
};

// Why an image was not built.
enum class ImageResult {
    Built,
    NoCodes,      // no key has a code
    FormatFailed, // a format cannot be compiled or its code data made
    BeyondLimits  // pages, code length, keys of a slot, formats or offsets do not fit
};

// Page 0's code text is "TEST" (any case): the pages hold the key test pattern.
bool IsTestPage(const CodeSet& info);
// The brand and model text of the pages as an image stores it: at most 255
// bytes, as its length is one byte; empty for a test page.
std::string ImageText(const CodeSet& info);

// The slots and their keys from the pages of the code set. A macro key of a
// model with macro keys whose page-0 entry is not set gets no code.
ImageKeySource CollectImageKeys(const CodeSet& info);
// The distinct formats of all slot keys in order of first appearance.
std::vector<std::int32_t> ImageFormatList(const ImageKeySource& source);
// Codes 1 to K, K the highest key code of slot 0.
std::vector<KeyCodeSlot> ImageKeyCodeMap(const ImageKeySource& source);
// Per format its keys: slot by slot, codes ascending.
std::vector<std::vector<KeyParamEntry>> ImageParamLists(const ImageKeySource& source,
                                                        std::span<const std::int32_t> formats,
                                                        std::span<const KeyCodeSlot> keyCodeMap);

// Position of the format in the format list, -1 when absent.
int FormatNumberOf(std::span<const std::int32_t> formats, std::int32_t formatIndex);

// Compiles every format with its keys and packs the image into info.ImageData
// and info.ImageLength. Nothing of `info` changes unless the image is built.
ImageResult CompileAllFormats(const std::vector<std::vector<KeyParamEntry>>& lists,
                              std::span<const std::int32_t> formats, std::span<const KeyCodeSlot> keyCodeMap,
                              const ImageKeySource& source, CodeSet& info, CodeDataWork& work);

// Packs the compiled formats into an image for `info`: the whole image with its
// 8-byte prefix in `image`; returns the data-block length L, or -1 when the
// image does not fit its limits (`image` then empty).
int PackDownloadImage(std::span<FormatImageData> data, std::span<const std::int32_t> formats,
                      std::span<const KeyCodeSlot> keyCodeMap, const ImageKeySource& source,
                      const CodeSet& info, std::vector<std::uint8_t>& image);

// Builds the download image of the code set. On success info.ImageData holds
// the image and info.ImageLength its data-block length; otherwise both are left
// as they were. The image's size against the remote's memory is the caller's
// check (kImageLastIndex).
ImageResult MakeDownloadImage(CodeSet& info, CodeDataWork& work);
