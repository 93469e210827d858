/*
 * Builds the family-1 download image from a code set. MakeDownloadImage gathers the keys of every
 * slot and maps key codes to slot-0 keys. It then lists the distinct formats and, per format, the
 * parameters of its keys, and drops formats with no mapped keys. CompileAllFormats compiles each
 * format's table and code data, and PackDownloadImage lays out the data block, slot block, text,
 * protocol numbers, trailer and prefix. PackFormats resets each format's Cursor, and PackSlots
 * then reads the code bytes in the same slot-by-slot, code-ascending order that ImageParamLists
 * used to build the lists. The order of keys must therefore match in both places.
 */
#include "image/DownloadImage.h"

#include "data/DeviceChecksums.h"
#include "data/ProtocolLibrary.h"
#include "data/RemoteModels.h"
#include "ircode/TextFields.h"
#include "platform/BinaryIO.h"
#include "platform/TextCodec.h"

#include <QString>

#include <algorithm>
#include <numeric>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Offsets in the image are 16-bit, so every position written as an offset must stay at or below
// this.
constexpr std::size_t kMaxOffset = 0xFFFF;
// The coded-key count of a slot is stored in one byte of the slot block.
constexpr int kMaxCodedKeysPerSlot = 255;
// The format count is stored in one byte.
constexpr int kMaxFormats = 255;
// Macro delays are stored in 50 ms units.
constexpr int kDelayUnitMs = 50;
// Key codes 20 to 23 are the macro-step keys on a shift layer.
constexpr int kFirstMacroStepCode = 20;
constexpr int kLastMacroStepCode = 23;

// Overwrites two bytes already in `out`, so `at + 1` must lie inside it.
void Put16(Bytes& out, std::size_t at, std::uint32_t value) {
    platform::PutLE<std::uint16_t>(out.data() + at, static_cast<std::uint16_t>(value));
}

// Little-endian: low byte first.
void Append16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Status 0 without macro keys gives 0. Status 1 gives 1. Any other case gives 2, which includes
// status 0 on a macro model and any other status value.
std::uint8_t PageMode(const CodeSet& info, int page) {
    if (info.PageStatus[page] == 0 && !info.HasMac)
        return 0;
    return info.PageStatus[page] == 1 ? 1 : 2;
}

// The slot block before its check bytes and the data-block sum.
std::array<std::uint8_t, kSlotBlockSize> SlotBlockHead(const CodeSet& info, int slotCount, int formatCount) {
    std::array<std::uint8_t, kSlotBlockSize> block{};
    // The per-page code-number fields start as 0xFF bytes, so a page without a library code reads
    // 0xFFFF.
    std::fill_n(block.begin(), kSlotModesAt, 0xFF);
    // A model with macro keys always counts as having a mode, so its format count and protocol
    // numbers are kept.
    bool someMode = info.HasMac;
    for (int p = 0; p < std::min<int>(info.PageCount, kImageMaxPages); ++p) {
        // Only a page with status 0, a set code number and no macro keys stores its library code
        // number.
        const bool libraryCode = info.PageStatus[p] == 0 && info.PageCodeNumber[p] != -1 && !info.HasMac;
        if (libraryCode)
            platform::PutLE<std::uint16_t>(block.data() + 2 * p,
                                           static_cast<std::uint16_t>(info.PageCodeNumber[p]));
        block[kSlotModesAt + p] = PageMode(info, p);
        someMode = someMode || block[kSlotModesAt + p] != 0;
    }
    block[kSlotCountAt] = static_cast<std::uint8_t>(slotCount);
    // When every mode is 0, the format count stays 0. PackDownloadImage then leaves out the data
    // sum and the protocol numbers.
    block[kSlotFormatCountAt] = someMode ? static_cast<std::uint8_t>(formatCount) : 0;
    return block;
}

// Writes the header part: slot count, format count, the format offsets and tables.
bool PackFormats(std::span<FormatImageData> data, int slotCount, Bytes& out) {
    // The slot count byte and S zeroed slot offsets; PackSlots fills the offsets in later.
    out.assign(1 + 2 * static_cast<std::size_t>(slotCount), 0);
    out[0] = static_cast<std::uint8_t>(slotCount);
    out.push_back(static_cast<std::uint8_t>(data.size()));
    // Start of the F format offsets, at 2 + 2S.
    const std::size_t offsets = out.size();
    out.resize(out.size() + 2 * data.size());
    for (std::size_t f = 0; f < data.size(); ++f) {
        // Checked before the offset is written, because the table's start must fit in 16 bits.
        if (out.size() > kMaxOffset)
            return false;
        Put16(out, offsets + 2 * f, static_cast<std::uint32_t>(out.size()));
        // The table already carries its own length byte.
        out.insert(out.end(), data[f].Table.begin(), data[f].Table.end());
        // PackSlots consumes each format's Codes from this cursor onward.
        data[f].Cursor = 0;
    }
    return true;
}

// Writes each slot's key table and key records; counts the coded keys per slot.
bool PackSlots(std::span<FormatImageData> data, std::span<const std::int32_t> formats,
               std::span<const KeyCodeSlot> keyCodeMap, const ImageKeySource& source, const CodeSet& info,
               std::array<std::uint8_t, kSlotBlockSize>& block, Bytes& out) {
    // Every slot's key table has one entry per key code 1 to K, and K is stored in one byte.
    const std::size_t k = keyCodeMap.size();
    for (int s = 0; s < source.SlotCount; ++s) {
        if (out.size() > kMaxOffset || k > 0xFF)
            return false;
        Put16(out, 1 + 2 * static_cast<std::size_t>(s), static_cast<std::uint32_t>(out.size()));
        out.push_back(static_cast<std::uint8_t>(k));
        const std::size_t table = out.size();
        // Entries stay 0 for codes with no key or no code.
        out.resize(out.size() + 2 * k);
        int coded = 0;
        for (std::size_t c = 0; c < k; ++c) {
            const std::int32_t keyIndex = keyCodeMap[c].KeyIndex;
            if (keyIndex < 0)
                continue;
            // The same key index is used on every slot, so the mapping from codes to keys comes
            // from slot 0 alone.
            const ImageKey& key =
                source.Slots[static_cast<std::size_t>(s)][static_cast<std::size_t>(keyIndex)];
            const int number = FormatNumberOf(formats, key.FormatIndex);
            if (key.FormatIndex < 0 || number < 0)
                continue;
            FormatImageData& format = data[static_cast<std::size_t>(number)];
            // Codes holds CodeCount entries of equal length, so n is one key's code length. For
            // example, 3 keys in 12 bytes give n = 4.
            const std::size_t n = format.Codes.size() / static_cast<std::size_t>(format.CodeCount);
            // `coded` is incremented before the test, so the 256th coded key of a slot fails. The
            // cursor test stops a read past the compiled codes.
            if (out.size() > kMaxOffset || ++coded > kMaxCodedKeysPerSlot || n > kImageMaxCodeLength ||
                format.Cursor + n > format.Codes.size())
                return false;
            // The record's offset is written into the key table entry for code c + 1.
            Put16(out, table + 2 * c, static_cast<std::uint32_t>(out.size()));
            // The record of a macro step on a shift layer holds the step's delay
            // where a key has its format number, and 0 for its length; its code
            // bytes stay.
            const int code = keyCodeMap[c].Code;
            const bool macroStep = info.HasMac && s >= info.PageCount && code >= kFirstMacroStepCode &&
                                   code <= kLastMacroStepCode;
            // Format numbers are stored from 1, so 0 never names a format.
            out.push_back(macroStep ? key.DelayUnits : static_cast<std::uint8_t>(number + 1));
            out.push_back(macroStep ? 0 : static_cast<std::uint8_t>(n));
            out.insert(out.end(), format.Codes.begin() + static_cast<std::ptrdiff_t>(format.Cursor),
                       format.Codes.begin() + static_cast<std::ptrdiff_t>(format.Cursor + n));
            // Advancing the cursor here keeps the next key of this format aligned with its entry
            // in the format's parameter list.
            format.Cursor += n;
        }
        // Up to 16 slots fill bytes 27 to 42 of the slot block, just before the slot count.
        block[kSlotKeyCountsAt + static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(coded);
    }
    return true;
}

} // namespace

bool IsTestPage(const CodeSet& info) {
    return platform::FromCp936(info.PageCode[0]).compare(QStringLiteral("TEST"), Qt::CaseInsensitive) == 0;
}

std::string ImageText(const CodeSet& info) {
    return platform::CutCp936(BrandModelText(info), kImageMaxTextLength);
}

ImageKeySource CollectImageKeys(const CodeSet& info) {
    ImageKeySource source;
    const int pages = info.PageCount;
    // With a shift layer, page p has a second slot at PageCount + p.
    source.SlotCount = info.HasShift ? 2 * pages : pages;
    source.KeysPerSlot = info.KeyCount;
    // A template slot carries the key codes of the key list, and every key starts without a code.
    std::vector<ImageKey> empty(static_cast<std::size_t>(source.KeysPerSlot));
    for (std::size_t i = 0; i < empty.size() && i < info.KeyList.size(); ++i)
        empty[i].KeyCode = info.KeyList[i].KeyCode;
    source.Slots.assign(static_cast<std::size_t>(source.SlotCount), empty);
    for (int p = 0; p < pages && p < kCodeSetPages; ++p) {
        const std::vector<ColumnCode>& keys = info.Keys[static_cast<std::size_t>(p)];
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::size_t count = static_cast<std::size_t>(source.KeysPerSlot);
            // Keys of a page beyond KeysPerSlot spill onto its shift slot. For example, with 30
            // keys a slot, entry 35 of page 1 goes to slot PageCount + 1, entry 5.
            const std::size_t slot =
                i < count ? static_cast<std::size_t>(p) : static_cast<std::size_t>(pages + p);
            const std::size_t entry = i < count ? i : i - count;
            // Without a shift layer, the spill slot is past the end and is skipped. Keys beyond
            // twice KeysPerSlot are skipped as well.
            if (slot >= source.Slots.size() || entry >= count)
                continue; // beyond the model's layers
            ImageKey& key = source.Slots[slot][entry];
            // The delay is set before the macro test below, so a skipped macro key still keeps its
            // delay. For example, 275 ms gives 5 units, and the value is clamped to 0 to 255.
            key.DelayUnits = static_cast<std::uint8_t>(std::clamp(keys[i].Delay / kDelayUnitMs, 0, 255));
            // On either layer `entry` is the key's place in the key list.
            const bool macro =
                entry < info.KeyList.size() && info.KeyList[entry].PageAssign == kPageAssignMacro;
            // Whether a macro is set is read from page 0's entry, whatever the page.
            const bool macroSet = entry < info.Keys[0].size() && info.Keys[0][entry].MacroSet;
            if (info.HasMac && macro && !macroSet)
                continue;
            // A key without a format keeps FormatIndex -1 and zero parameters.
            if (keys[i].FormatIndex >= 0) {
                key.FormatIndex = keys[i].FormatIndex;
                key.Params = keys[i].Params;
            }
        }
    }
    return source;
}

std::vector<std::int32_t> ImageFormatList(const ImageKeySource& source) {
    // The list is kept in order of first appearance, walking slot by slot and key by key, so
    // FormatNumberOf gives each format a stable number.
    std::vector<std::int32_t> formats;
    for (const std::vector<ImageKey>& slot : source.Slots)
        for (const ImageKey& key : slot)
            if (key.FormatIndex >= 0 && FormatNumberOf(formats, key.FormatIndex) < 0)
                formats.push_back(key.FormatIndex);
    return formats;
}

std::vector<KeyCodeSlot> ImageKeyCodeMap(const ImageKeySource& source) {
    std::vector<KeyCodeSlot> map;
    if (source.Slots.empty())
        return map;
    const std::vector<ImageKey>& slot0 = source.Slots.front();
    // Starts at 0, so an empty or code-0 slot 0 gives an empty map.
    int highest = 0;
    for (const ImageKey& key : slot0)
        highest = std::max<int>(highest, key.KeyCode);
    for (int c = 1; c <= highest; ++c) {
        KeyCodeSlot entry{static_cast<std::uint8_t>(c), -1};
        // When two keys share a code, the first one wins.
        for (std::size_t i = 0; i < slot0.size(); ++i)
            if (slot0[i].KeyCode == c) {
                entry.KeyIndex = static_cast<std::int32_t>(i);
                break;
            }
        map.push_back(entry);
    }
    return map;
}

std::vector<std::vector<KeyParamEntry>> ImageParamLists(const ImageKeySource& source,
                                                        std::span<const std::int32_t> formats,
                                                        std::span<const KeyCodeSlot> keyCodeMap) {
    std::vector<std::vector<KeyParamEntry>> lists(formats.size());
    for (std::size_t f = 0; f < formats.size(); ++f) {
        // An out-of-range or missing tree gives a parameter count of 0. The entries are still
        // listed.
        const FormatTree* tree = static_cast<std::size_t>(formats[f]) < ProtocolTable.size()
                                     ? ProtocolTable[static_cast<std::size_t>(formats[f])].Tree.get()
                                     : nullptr;
        const int paramCount = tree != nullptr ? tree->ParamCount() : 0;
        // The walk goes slot by slot and code by code, the same order in which PackSlots takes
        // code bytes from the format's cursor.
        for (const std::vector<ImageKey>& slot : source.Slots)
            for (const KeyCodeSlot& code : keyCodeMap) {
                if (code.KeyIndex < 0)
                    continue;
                const ImageKey& key = slot[static_cast<std::size_t>(code.KeyIndex)];
                if (key.FormatIndex == formats[f])
                    lists[f].push_back(KeyParamEntry{formats[f], paramCount, key.Params});
            }
    }
    return lists;
}

int FormatNumberOf(std::span<const std::int32_t> formats, std::int32_t formatIndex) {
    const auto it = std::find(formats.begin(), formats.end(), formatIndex);
    return it == formats.end() ? -1 : static_cast<int>(it - formats.begin());
}

int PackDownloadImage(std::span<FormatImageData> data, std::span<const std::int32_t> formats,
                      std::span<const KeyCodeSlot> keyCodeMap, const ImageKeySource& source,
                      const CodeSet& info, std::vector<std::uint8_t>& image) {
    image.clear();
    // The format list and the compiled data are parallel, so their sizes must match.
    if (info.PageCount > kImageMaxPages || source.SlotCount > kImageMaxSlots ||
        data.size() > static_cast<std::size_t>(kMaxFormats) || data.size() != formats.size())
        return -1;
    // PackSlots divides Codes by CodeCount, so a zero count must fail here.
    for (const FormatImageData& format : data)
        if (format.CodeCount <= 0)
            return -1;
    Bytes out;
    std::array<std::uint8_t, kSlotBlockSize> block =
        SlotBlockHead(info, source.SlotCount, static_cast<int>(formats.size()));
    if (!PackFormats(data, source.SlotCount, out) ||
        !PackSlots(data, formats, keyCodeMap, source, info, block, out))
        return -1;

    // `b` is the slot block's offset, which is also the length of everything before it.
    const std::size_t b = out.size();
    const bool withNumbers = block[kSlotFormatCountAt] > 0;
    if (withNumbers)
        block[kSlotDataSumAt] = static_cast<std::uint8_t>(std::accumulate(out.begin(), out.end(), 0U));
    const std::string text = ImageText(info);
    if (b + kSlotBlockSize > kMaxOffset)
        return -1;
    // The text starts right after the 47-byte slot block.
    platform::PutLE<std::uint16_t>(block.data() + kSlotTextOffsetAt,
                                   static_cast<std::uint16_t>(b + kSlotBlockSize));
    block[kSlotTextLengthAt] = static_cast<std::uint8_t>(text.size());
    // The check is set only after every other field of the block is in place.
    SetCheck47(block);
    out.insert(out.end(), block.begin(), block.end());
    out.insert(out.end(), text.begin(), text.end());
    // Each format's protocol id is parsed to a number and stored in format order.
    if (withNumbers)
        for (const std::int32_t format : formats)
            Append16(out,
                     static_cast<std::uint16_t>(ParsePid(
                         ProtocolTable[static_cast<std::size_t>(format)].Tree->RootRecord()->ProtocolId())));

    // The trailer's offset is L - 16. It is also written into the trailer and into the prefix.
    const std::size_t trailerAt = out.size();
    if (trailerAt > kMaxOffset)
        return -1;
    std::array<std::uint8_t, kImageTrailerSize> trailer{};
    const auto modelId = static_cast<std::uint16_t>(info.ModelId);
    platform::PutLE<std::uint16_t>(trailer.data(), modelId);
    platform::PutLE<std::uint16_t>(trailer.data() + 2, static_cast<std::uint16_t>(b));
    platform::PutLE<std::uint16_t>(trailer.data() + 4, static_cast<std::uint16_t>(trailerAt));
    // The model id and its complement let the device check the model.
    platform::PutLE<std::uint16_t>(trailer.data() + 6, static_cast<std::uint16_t>(~modelId));
    trailer[10] = IsTestPage(info) ? 1 : 0;
    // The trailer's check bytes go in last, over the fields already set.
    SetCheck16(trailer);
    out.insert(out.end(), trailer.begin(), trailer.end());

    // The two zero bytes are a placeholder for the trailer offset, filled in on the next line.
    image = {0xAA, 0xAA, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    Put16(image, 2, static_cast<std::uint32_t>(trailerAt));
    image.insert(image.end(), out.begin(), out.end());
    // The returned length counts the data block only, without the 8-byte prefix.
    return static_cast<int>(out.size());
}

ImageResult CompileAllFormats(const std::vector<std::vector<KeyParamEntry>>& lists,
                              std::span<const std::int32_t> formats, std::span<const KeyCodeSlot> keyCodeMap,
                              const ImageKeySource& source, CodeSet& info, CodeDataWork& work) {
    std::vector<FormatImageData> data(formats.size());
    for (std::size_t i = 0; i < formats.size(); ++i) {
        // The number of keys of the format, so PackSlots can split Codes into per-key records.
        data[i].CodeCount = static_cast<int>(lists[i].size());
        if (!CompileFormatAndCodes(formats[i], lists[i], data[i].Table, data[i].Codes, work))
            return ImageResult::FormatFailed;
    }
    Bytes image;
    const int length = PackDownloadImage(data, formats, keyCodeMap, source, info, image);
    if (length < 0)
        return ImageResult::BeyondLimits;
    // `info` is written only after packing succeeds.
    info.ImageData = std::move(image);
    info.ImageLength = length;
    return ImageResult::Built;
}

ImageResult MakeDownloadImage(CodeSet& info, CodeDataWork& work) {
    if (info.PageCount > kImageMaxPages)
        return ImageResult::BeyondLimits;
    const ImageKeySource source = CollectImageKeys(info);
    const std::vector<KeyCodeSlot> keyCodeMap = ImageKeyCodeMap(source);
    const std::vector<std::int32_t> used = ImageFormatList(source);
    // The lists run parallel to `used`: entry f holds the keys of format used[f].
    const std::vector<std::vector<KeyParamEntry>> usedLists = ImageParamLists(source, used, keyCodeMap);
    // A format whose keys have codes that slot 0 does not map gets no table.
    std::vector<std::int32_t> formats;
    std::vector<std::vector<KeyParamEntry>> lists;
    for (std::size_t f = 0; f < used.size(); ++f)
        if (!usedLists[f].empty()) {
            formats.push_back(used[f]);
            lists.push_back(usedLists[f]);
        }
    // Every key is without a code, or no coded key is mapped from slot 0.
    if (formats.empty())
        return ImageResult::NoCodes;
    return CompileAllFormats(lists, formats, keyCodeMap, source, info, work);
}
