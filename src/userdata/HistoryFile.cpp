#include "userdata/HistoryFile.h"

#include "userdata/RecordCodec.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::string_view kSignature = "Quillmorne";
constexpr std::size_t kSignatureCapacity = 15;
constexpr std::size_t kCountOffset = 16;
constexpr std::size_t kMagicOffset = 20;
constexpr std::size_t kLengthOffset = 24;

constexpr std::size_t kBrandCapacity = 16;
constexpr std::size_t kDeviceCapacity = 8;
constexpr std::size_t kPidCapacity = 8;

std::size_t PageCountOf(const HistoryEntry& entry) {
    return std::min<std::size_t>(entry.Pages.size(), kHistoryPages);
}

std::size_t KeyCountOf(const HistoryPage& page) {
    return std::min(page.Keys.size(), kHistoryKeysPerPage);
}

HistoryKeyRecord ReadKey(platform::ByteReader& input) {
    RecordReader rec(input, kHistoryKeySize);
    HistoryKeyRecord key;
    key.KeyNumber = rec.i32();
    key.Label = rec.text(kHistoryLabelCapacity);
    key.Pid = rec.text(kPidCapacity);
    rec.skip(2);
    for (std::int64_t& value : key.Params)
        value = rec.i64();
    key.Delay = rec.i16();
    return key;
}

// Reads one entry with its key records; nothing when they do not fit the input.
std::optional<HistoryEntry> ReadEntry(platform::ByteReader& input) {
    RecordReader rec(input, kHistoryEntrySize);
    HistoryEntry entry;
    entry.Description = rec.text(kHistoryDescriptionCapacity);
    rec.skip(2);
    entry.RecordedAt = rec.dayCount();
    // The record has ten page slots whatever the count byte says.
    const int pageCount = std::min<int>(rec.u8(), kHistoryPages);
    rec.skip(3);
    const std::int32_t total = rec.i32();
    std::array<std::uint8_t, kHistoryPages> keyCounts{};
    for (std::uint8_t& count : keyCounts)
        count = rec.u8();
    rec.skip(2);
    std::array<HistoryPage, kHistoryPages> slots;
    for (HistoryPage& page : slots)
        page.ModelIndex = rec.i32();
    for (HistoryPage& page : slots)
        page.CodeNumber = rec.i16();
    for (HistoryPage& page : slots)
        page.Brand = rec.text(kBrandCapacity);
    for (HistoryPage& page : slots)
        page.Model = rec.text(kBrandCapacity);
    for (HistoryPage& page : slots)
        page.Device = rec.text(kDeviceCapacity);
    for (HistoryPage& page : slots)
        page.CodeName = rec.text(kDeviceCapacity);
    for (HistoryPage& page : slots)
        page.Source = rec.u8();
    if (!rec.ok() || !CountFits(input, total, kHistoryKeySize))
        return std::nullopt;

    std::vector<HistoryKeyRecord> keys;
    keys.reserve(static_cast<std::size_t>(total));
    for (std::int32_t k = 0; k < total; ++k)
        keys.push_back(ReadKey(input));
    if (!input.ok())
        return std::nullopt;

    // The key records go to the pages by their counts; counts that add up to
    // more than the entry's records end with its last record.
    std::size_t next = 0;
    for (int p = 0; p < pageCount; ++p) {
        HistoryPage& page = slots[static_cast<std::size_t>(p)];
        const std::size_t take =
            std::min<std::size_t>(keyCounts[static_cast<std::size_t>(p)], keys.size() - next);
        page.Keys.assign(keys.begin() + static_cast<std::ptrdiff_t>(next),
                         keys.begin() + static_cast<std::ptrdiff_t>(next + take));
        next += take;
        entry.Pages.push_back(std::move(page));
    }
    return entry;
}

void WriteEntry(platform::ByteWriter& out, const HistoryEntry& entry) {
    const std::size_t pageCount = PageCountOf(entry);
    std::int32_t total = 0;
    for (std::size_t p = 0; p < pageCount; ++p)
        total += static_cast<std::int32_t>(KeyCountOf(entry.Pages[p]));

    RecordWriter rec(out, kHistoryEntrySize);
    rec.text(entry.Description, kHistoryDescriptionCapacity);
    rec.skip(2);
    rec.dayCount(entry.RecordedAt);
    rec.u8(static_cast<std::uint8_t>(pageCount));
    rec.skip(3);
    rec.i32(total);
    // Unused page slots stay as a fresh page: no model, no code number.
    const HistoryPage unused;
    const auto slot = [&](int p) -> const HistoryPage& {
        return static_cast<std::size_t>(p) < pageCount ? entry.Pages[static_cast<std::size_t>(p)] : unused;
    };
    for (int p = 0; p < kHistoryPages; ++p)
        rec.u8(static_cast<std::uint8_t>(KeyCountOf(slot(p))));
    rec.skip(2);
    for (int p = 0; p < kHistoryPages; ++p)
        rec.i32(slot(p).ModelIndex);
    for (int p = 0; p < kHistoryPages; ++p)
        rec.i16(slot(p).CodeNumber);
    for (int p = 0; p < kHistoryPages; ++p)
        rec.text(slot(p).Brand, kBrandCapacity);
    for (int p = 0; p < kHistoryPages; ++p)
        rec.text(slot(p).Model, kBrandCapacity);
    for (int p = 0; p < kHistoryPages; ++p)
        rec.text(slot(p).Device, kDeviceCapacity);
    for (int p = 0; p < kHistoryPages; ++p)
        rec.text(slot(p).CodeName, kDeviceCapacity);
    for (int p = 0; p < kHistoryPages; ++p)
        rec.u8(slot(p).Source);

    for (std::size_t p = 0; p < pageCount; ++p) {
        const HistoryPage& page = entry.Pages[p];
        for (std::size_t k = 0; k < KeyCountOf(page); ++k) {
            const HistoryKeyRecord& key = page.Keys[k];
            RecordWriter keyRec(out, kHistoryKeySize);
            keyRec.i32(key.KeyNumber);
            keyRec.text(key.Label, kHistoryLabelCapacity);
            keyRec.text(key.Pid, kPidCapacity);
            keyRec.skip(2);
            for (std::int64_t value : key.Params)
                keyRec.i64(value);
            keyRec.i16(key.Delay);
        }
    }
}

void SetCountAndLength(platform::Bytes& file, std::int32_t count) {
    platform::PutLE<std::int32_t>(file.data() + kCountOffset, count);
    platform::PutLE<std::int32_t>(file.data() + kLengthOffset, static_cast<std::int32_t>(file.size()));
}

const StoredHistoryEntry* FindEntry(const std::optional<HistoryContent>& content, int index) {
    if (!content || index < 0 || static_cast<std::size_t>(index) >= content->Entries.size())
        return nullptr;
    return &content->Entries[static_cast<std::size_t>(index)];
}

} // namespace

bool IsValidHistory(std::span<const std::uint8_t> file) {
    if (file.size() < kHistoryHeaderSize)
        return false;
    const auto length = platform::GetLE<std::int32_t>(file.data() + kLengthOffset);
    return length >= 0 && static_cast<std::size_t>(length) == file.size() &&
           platform::GetLE<std::int32_t>(file.data() + kMagicOffset) == kHistoryMagic;
}

std::optional<HistoryContent> ReadHistory(std::span<const std::uint8_t> file) {
    if (!IsValidHistory(file))
        return std::nullopt;
    HistoryContent content;
    content.Count = platform::GetLE<std::int32_t>(file.data() + kCountOffset);
    platform::ByteReader input(file);
    input.skip(kHistoryHeaderSize);
    for (std::int32_t i = 0; i < content.Count && CountFits(input, 1, kHistoryEntrySize); ++i) {
        const std::size_t start = input.position();
        std::optional<HistoryEntry> entry = ReadEntry(input);
        if (!entry)
            break;
        content.Entries.push_back({start, input.position() - start, std::move(*entry)});
    }
    return content;
}

platform::Bytes NewHistoryFile() {
    platform::ByteWriter out;
    RecordWriter rec(out, kHistoryHeaderSize);
    rec.text(kSignature, kSignatureCapacity);
    rec.i32(0);
    rec.i32(kHistoryMagic);
    rec.i32(static_cast<std::int32_t>(kHistoryHeaderSize));
    return out.take();
}

void AppendHistoryBytes(platform::Bytes& file, const HistoryEntry& entry) {
    const std::int32_t count = platform::GetLE<std::int32_t>(file.data() + kCountOffset);
    platform::ByteWriter out;
    WriteEntry(out, entry);
    const platform::Bytes bytes = out.take();
    file.insert(file.end(), bytes.begin(), bytes.end());
    SetCountAndLength(file, count < std::numeric_limits<std::int32_t>::max() ? count + 1 : count);
}

bool DeleteHistoryBytes(platform::Bytes& file, int index) {
    const std::optional<HistoryContent> content = ReadHistory(file);
    const StoredHistoryEntry* stored = FindEntry(content, index);
    if (!stored)
        return false;
    const auto first = file.begin() + static_cast<std::ptrdiff_t>(stored->Offset);
    file.erase(first, first + static_cast<std::ptrdiff_t>(stored->Size));
    SetCountAndLength(file, content->Count - 1);
    return true;
}

bool RenameHistoryBytes(platform::Bytes& file, int index, std::string_view description) {
    const std::optional<HistoryContent> content = ReadHistory(file);
    const StoredHistoryEntry* stored = FindEntry(content, index);
    if (!stored)
        return false;
    platform::ByteWriter out;
    RecordWriter rec(out, kHistoryDescriptionCapacity + 1);
    rec.text(description, kHistoryDescriptionCapacity);
    const platform::Bytes field = out.take();
    std::copy(field.begin(), field.end(), file.begin() + static_cast<std::ptrdiff_t>(stored->Offset));
    return true;
}
