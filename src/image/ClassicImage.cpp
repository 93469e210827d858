/*
 * Builds the download image of a family-0 remote from a code set. CollectClassicProtocols groups
 * the coded keys by format in order of first use and flags the parameters that every key shares. A
 * ProtocolBlockCompiler then prepares each protocol, and ComposeClassicImage lays out the head,
 * page slots, block addresses, blocks, per-page bitmaps and records, text, protocol numbers and
 * trailing sums. KeyBytes maps each page and column to its protocol's index and bytes through
 * pointers into the protocol list, so that list must not change while a page is composed.
 * BuildClassicImage wraps MakeClassicImage with one user message per failure.
 */
#include "image/ClassicImage.h"

#include "data/DeviceChecksums.h"
#include "data/KeyNames.h"
#include "data/LanguageTexts.h"
#include "data/ProtocolLibrary.h"
#include "image/DownloadImage.h"
#include "ircode/TextFields.h"
#include "platform/MessageService.h"

#include <QString>

#include <algorithm>
#include <map>
#include <numeric>
#include <span>
#include <utility>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Highest 16-bit address; every stored address is an image offset plus kClassicAddressBase and
// must stay at or below it.
constexpr std::size_t MaxAddress = 0xFFFF;
// Protocol number given to a key whose page and column KeyBytes cannot find, that is, a coded key
// without compiled bytes.
constexpr std::uint8_t UnknownProtocol = 0xFF;

// Writes the low 16 bits of value little-endian at out[at] and out[at + 1]; the caller keeps both
// inside out.
void Put16(std::span<std::uint8_t> out, std::size_t at, std::size_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Append16(Bytes& out, std::size_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// PageCount clamped to the number of page entries a CodeSet holds, so page indexes never run past
// its arrays.
int PagesOf(const CodeSet& info) {
    return std::min<int>(info.PageCount, kCodeSetPages);
}

// Head mode byte from the page status: 0 stays 0, 1 stays 1, and any other status becomes 2.
std::uint8_t PageMode(const CodeSet& info, int page) {
    const std::uint8_t status = info.PageStatus[static_cast<std::size_t>(page)];
    return status == 0 ? 0 : status == 1 ? 1 : 2;
}

// The model's key codes, shift-layer codes (c + 56) included, ascending and
// each once: a code met twice gets one record, that of the first key.
std::vector<int> SortedKeyCodes(const CodeSet& info) {
    std::vector<int> codes;
    for (const ModelKeyEntry& key : info.KeyList) {
        codes.push_back(key.KeyCode);
        if (info.HasShift)
            codes.push_back(key.KeyCode + kShiftKeyCodeOffset);
    }
    std::sort(codes.begin(), codes.end());
    // Sorting before unique removes every duplicate. Ascending order makes a record's position
    // equal to the number of set bitmap bits below its own bit, which is how the decoder finds it.
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

// The compiled bytes of every key, by page and key array entry.
class KeyBytes {
public:
    // A key's protocol number is its protocol's index f narrowed to a byte. Each entry points at
    // the key's Bytes, so the protocols vector must outlive this map and must not be resized.
    explicit KeyBytes(const std::vector<BlockProtocol>& protocols) {
        for (std::size_t f = 0; f < protocols.size(); ++f)
            for (const BlockKey& key : protocols[f].Keys)
                keys_[{key.Page, key.Column}] = {static_cast<std::uint8_t>(f), &key.Bytes};
    }
    // The protocol number and bytes of a key; nullptr for a key without any.
    std::pair<std::uint8_t, const Bytes*> Of(int page, int column) const {
        const auto found = keys_.find({page, column});
        return found == keys_.end() ? std::pair<std::uint8_t, const Bytes*>{UnknownProtocol, nullptr}
                                    : found->second;
    }

private:
    std::map<std::pair<int, int>, std::pair<std::uint8_t, const Bytes*>> keys_;
};

// The head before its sums and check byte.
std::array<std::uint8_t, kClassicHeadSize> ClassicHead(const CodeSet& info, std::size_t protocolCount) {
    std::array<std::uint8_t, kClassicHeadSize> head{};
    // The first 2 x kClassicMaxPages bytes are per-page 16-bit code numbers; 0xFF leaves FFFF for
    // every page that gets no number, unused slots included.
    std::fill_n(head.begin(), 2 * kClassicMaxPages, 0xFF);
    bool someMode = false;
    for (int p = 0; p < PagesOf(info); ++p) {
        const auto page = static_cast<std::size_t>(p);
        // Only a library page (status 0) with a known code number gets that number; every other
        // page keeps FFFF.
        if (info.PageStatus[page] == 0 && info.PageCodeNumber[page] != -1)
            platform::PutLE<std::uint16_t>(head.data() + 2 * page,
                                           static_cast<std::uint16_t>(info.PageCodeNumber[page]));
        head[kHeadModesAt + page] = PageMode(info, p);
        someMode = someMode || head[kHeadModesAt + page] != 0;
    }
    head[kHeadSlotCountAt] = static_cast<std::uint8_t>(PagesOf(info));
    platform::PutLE<std::uint16_t>(head.data() + kHeadModelAt, static_cast<std::uint16_t>(info.ModelId));
    head[kHeadTestAt] = IsTestPage(info) ? 1 : 0;
    head[kHeadMarkAt] = 0xAA;
    head[kHeadMarkAt + 1] = 0xFF;
    // With only library pages this stays 0, and ComposeClassicImage then also leaves out the
    // trailing list of protocol numbers.
    head[kHeadProtocolCountAt] = someMode ? static_cast<std::uint8_t>(protocolCount) : 0;
    return head;
}

// One page's bitmap and records; its slot entry. False when a record does not fit.
bool ComposePage(const CodeSet& info, int page, const std::vector<int>& codes, const KeyBytes& keyBytes,
                 std::array<std::uint8_t, kClassicHeadSize>& head, Bytes& out) {
    const std::vector<ColumnCode>& keys = info.Keys[static_cast<std::size_t>(page)];
    std::size_t longest = 0;
    bool coded = false;
    for (std::size_t c = 0; c < keys.size(); ++c)
        if (keys[c].FormatIndex >= 0) {
            coded = true;
            const Bytes* bytes = keyBytes.Of(page, static_cast<int>(c)).second;
            longest = std::max(longest, bytes != nullptr ? bytes->size() : 0);
        }
    // A record holds the protocol number byte plus the longest coded key's bytes. For example,
    // keys of 3 and 5 bytes give R = 6, and the 3-byte key is padded with two zeros. A page
    // without any coded key gets R = 0.
    const std::size_t recordSize = coded ? longest + 1 : 0;
    const std::size_t slot = kClassicSlotsAt + kClassicSlotSize * static_cast<std::size_t>(page);
    // Offset at which this page's first record will land, just behind the 14-byte bitmap appended
    // below; the slot stores it plus kClassicAddressBase.
    const std::size_t records = out.size() + kClassicBitmapSize;
    if (recordSize > kClassicMaxRecordSize || records + kClassicAddressBase > MaxAddress)
        return false;
    Put16(out, slot, records + kClassicAddressBase);
    out[slot + 2] = static_cast<std::uint8_t>(recordSize);
    // A page without coded keys gets neither a bitmap nor a key count; its head count stays 0 from
    // ClassicHead.
    if (recordSize == 0)
        return true;
    const std::size_t bitmap = out.size();
    out.resize(out.size() + kClassicBitmapSize, 0);
    const int base = ClassicKeyBase(info);
    int count = 0;
    for (const int code : codes) {
        // When several columns hold the same code, only the first one supplies the record; if that
        // column is uncoded, the code gets no record.
        const auto first = std::find_if(keys.begin(), keys.end(),
                                        [code](const ColumnCode& key) { return key.KeyCode == code; });
        // Example: with base 9, code 20 gives bit 11, which is bitmap byte 1 under mask 0x08.
        const int bit = code - base;
        // A code outside the bitmap could not be found by the remote.
        if (first == keys.end() || first->FormatIndex < 0 || bit < 0 || bit >= kClassicBitmapBits)
            continue;
        const auto [protocol, bytes] = keyBytes.Of(page, static_cast<int>(first - keys.begin()));
        out.push_back(protocol);
        const std::size_t at = out.size();
        // The resize pads with zeros, so a key with no bytes still gets a full record of zeros
        // behind protocol number 0xFF.
        out.resize(at + recordSize - 1, 0);
        if (bytes != nullptr)
            std::copy(bytes->begin(), bytes->end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        out[bitmap + static_cast<std::size_t>(bit / 8)] |= static_cast<std::uint8_t>(1U << (bit % 8));
        ++count;
    }
    // Counts only the records actually written, which can be fewer than the coded keys when codes
    // repeat or fall outside the bitmap.
    head[kHeadKeyCountsAt + static_cast<std::size_t>(page)] = static_cast<std::uint8_t>(count);
    return true;
}

void ShowPlain(const QString& text) {
    platform::Messages().show(text, QString(), platform::MessageButtons::Ok, platform::MessageIcon::None);
}

} // namespace

int ClassicKeyBase(const CodeSet& info) {
    if (info.KeyList.empty())
        return 1;
    const auto lowest = std::min_element(
        info.KeyList.begin(), info.KeyList.end(),
        [](const ModelKeyEntry& a, const ModelKeyEntry& b) { return a.KeyCode < b.KeyCode; });
    // Example: a lowest code of 12 gives base 9, so code 12 is bit 3 and the 112 bits cover codes
    // 9 to 120; a lowest code of 5 gives base 1.
    return lowest->KeyCode > 8 ? 9 : 1;
}

std::vector<BlockProtocol> CollectClassicProtocols(const CodeSet& info) {
    std::vector<BlockProtocol> protocols;
    for (int p = 0; p < PagesOf(info); ++p) {
        const std::vector<ColumnCode>& keys = info.Keys[static_cast<std::size_t>(p)];
        for (std::size_t c = 0; c < keys.size(); ++c) {
            const std::int32_t format = keys[c].FormatIndex;
            if (format < 0)
                continue;
            auto protocol =
                std::find_if(protocols.begin(), protocols.end(),
                             [format](const BlockProtocol& b) { return b.ProtocolIndex == format; });
            if (protocol == protocols.end()) {
                BlockProtocol added;
                added.ProtocolIndex = format;
                // A format out of range or without a tree keeps an empty pid and ParamCount 0, so
                // none of its parameters is flagged below.
                if (static_cast<std::size_t>(format) < ProtocolTable.size() &&
                    ProtocolTable[static_cast<std::size_t>(format)].Tree != nullptr) {
                    const FormatTree& tree = *ProtocolTable[static_cast<std::size_t>(format)].Tree;
                    added.Pid =
                        tree.RootRecord() != nullptr ? tree.RootRecord()->ProtocolId() : std::string();
                    std::vector<FormatParam> params;
                    tree.CollectParams(false, params);
                    added.ParamCount = static_cast<int>(params.size());
                    // Widths past ParamWidths are dropped, while ParamCount still counts every
                    // parameter.
                    for (std::size_t j = 0; j < params.size() && j < added.ParamWidths.size(); ++j)
                        added.ParamWidths[j] = params[j].Width;
                }
                protocols.push_back(std::move(added));
                protocol = protocols.end() - 1;
            }
            protocol->Keys.push_back(
                BlockKey{p, keys[c].KeyCode, static_cast<std::int32_t>(c), keys[c].Params, {}});
        }
    }
    // A parameter is constant when every key has the first key's value; the
    // first parameter always goes with the keys, so that a record is never empty.
    for (BlockProtocol& protocol : protocols) {
        // Keys.front() always exists, because a protocol is added only together with its first
        // key.
        const int count = std::min(protocol.ParamCount, kBlockParamCount);
        bool allConstant = true;
        for (int j = 0; j < count; ++j) {
            const auto at = static_cast<std::size_t>(j);
            const std::int64_t first = protocol.Keys.front().Params[at];
            protocol.ConstFlags[at] =
                std::all_of(protocol.Keys.begin(), protocol.Keys.end(),
                            [&](const BlockKey& key) { return key.Params[at] == first; });
            allConstant = allConstant && protocol.ConstFlags[at];
        }
        // Example: if every key carries (5, 7), both flags are set and flag 0 is cleared again.
        // With no parameters, allConstant stays true, so flag 0 is cleared as well.
        if (allConstant)
            protocol.ConstFlags[0] = false;
    }
    return protocols;
}

std::vector<std::uint8_t> ComposeClassicImage(const CodeSet& info,
                                              const std::vector<BlockProtocol>& protocols) {
    // This is also checked here because the function is public and can be called without
    // MakeClassicImage.
    if (info.PageCount > kClassicMaxPages)
        return {};
    std::array<std::uint8_t, kClassicHeadSize> head = ClassicHead(info, protocols.size());
    // Room for the head (zeros until the end), the page-count byte, three-byte slots filled by
    // ComposePage, and F block addresses.
    Bytes out(kClassicBlockAddressesAt + 2 * protocols.size(), 0);
    out[kClassicHeadSize] = static_cast<std::uint8_t>(PagesOf(info));
    for (std::size_t f = 0; f < protocols.size(); ++f) {
        if (out.size() + kClassicAddressBase > MaxAddress)
            return {};
        // Example: with F = 2 the first block starts at offset 49 and its stored address is 65.
        Put16(out, kClassicBlockAddressesAt + 2 * f, out.size() + kClassicAddressBase);
        out.insert(out.end(), protocols[f].Block.begin(), protocols[f].Block.end());
    }
    const std::vector<int> codes = SortedKeyCodes(info);
    const KeyBytes keyBytes(protocols);
    for (int p = 0; p < PagesOf(info); ++p)
        if (!ComposePage(info, p, codes, keyBytes, head, out))
            return {};

    const std::size_t textAt = out.size();
    if (textAt > MaxAddress)
        return {};
    // The code sum covers bytes 32 to textAt - 1, so it is taken before the text is appended.
    head[kHeadCodeSumAt] =
        static_cast<std::uint8_t>(std::accumulate(out.begin() + kClassicHeadSize, out.end(), 0U) & 0xFF);
    const std::string text = ImageText(info);
    out.insert(out.end(), text.begin(), text.end());
    // Both the text address and the code end hold textAt; the text length is narrowed to one byte.
    Put16(head, kHeadTextAt, textAt);
    head[kHeadTextLengthAt] = static_cast<std::uint8_t>(text.size());
    Put16(head, kHeadCodeEndAt, textAt);
    if (head[kHeadProtocolCountAt] > 0)
        for (const BlockProtocol& protocol : protocols)
            Append16(out, static_cast<std::uint16_t>(ParsePid(protocol.Pid)));
    // The check byte is set only after every head field is final, and the head must be copied in
    // before the last sum, which covers it.
    SetCheck32(head);
    std::copy(head.begin(), head.end(), out.begin());
    // Example: a sum of 0x1234 appends 34 12 and then CB ED.
    const unsigned sum = std::accumulate(out.begin(), out.end(), 0U) & 0xFFFF;
    Append16(out, sum);
    Append16(out, ~sum & 0xFFFF);
    return out;
}

ClassicImageResult MakeClassicImage(CodeSet& info) {
    if (info.PageCount > kClassicMaxPages)
        return {ClassicImageStatus::TooManyPages, {}, BlockRefusal::None};
    std::vector<BlockProtocol> protocols = CollectClassicProtocols(info);
    if (protocols.empty())
        return {ClassicImageStatus::NoCodes, {}, BlockRefusal::None};
    // One compiler prepares every protocol in turn; the first refusal stops the build and reports
    // that protocol's pid and reason.
    ProtocolBlockCompiler compiler;
    for (BlockProtocol& protocol : protocols)
        if (const BlockRefusal refusal = compiler.PrepareProtocol(protocol); refusal != BlockRefusal::None)
            return {ClassicImageStatus::ProtocolRefused, protocol.Pid, refusal};
    Bytes image = ComposeClassicImage(info, protocols);
    if (image.empty())
        return {ClassicImageStatus::BeyondLimits, {}, BlockRefusal::None};
    // Only a successful build writes into info; every earlier return leaves ImageData and
    // ImageLength as they were.
    info.ImageLength = static_cast<std::int32_t>(image.size());
    info.ImageData = std::move(image);
    return {};
}

bool BuildClassicImage(CodeSet& info) {
    const ClassicImageResult result = MakeClassicImage(info);
    // Built returns true without a message; every other status shows exactly one message and
    // returns false.
    switch (result.Status) {
    case ClassicImageStatus::Built:
        return true;
    case ClassicImageStatus::NoCodes:
        ShowPlain(QStringLiteral("no Data!"));
        break;
    case ClassicImageStatus::ProtocolRefused:
        ShowPlain(QString::fromLatin1(result.Pid) + QStringLiteral(" error!"));
        break;
    case ClassicImageStatus::TooManyPages:
        ShowPlain(LangText(kTooManyClassicPagesText));
        break;
    case ClassicImageStatus::BeyondLimits:
        ShowPlain(LangText(16));
        break;
    }
    return false;
}
