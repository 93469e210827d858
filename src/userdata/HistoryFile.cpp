/*
 * Encodes and decodes the bytes of a history file: a fixed header, then per entry one fixed-size
 * record followed by its key records. Reading takes two steps: ReadHistoryEntryHead takes the
 * record with its per-page key counts and key total, and ReadHistoryKeys then reads that total and
 * shares the keys out among the pages, so a streaming reader learns an entry's size before it
 * reads the keys. WriteEntry keeps at most ten pages and 255 keys per page, so the count bytes can
 * hold them. Deletions and renames are planned as pieces (ranges of the old file plus new bytes),
 * which JoinHistoryPieces joins in memory here and HistoryStore streams to disk; both start from
 * NewHeader, which drops an append mark.
 */
#include "userdata/HistoryFile.h"

#include "userdata/RecordCodec.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::string_view kSignature = "Quillmorne";
constexpr std::size_t kSignatureCapacity = 15;
// A text field takes one byte past its capacity, so the 15-byte signature ends at offset 16, where
// the entry count starts.
constexpr std::size_t kCountOffset = 16;
constexpr std::size_t kMagicOffset = 20;
constexpr std::size_t kLengthOffset = 24;
constexpr std::size_t kMarkOffset = 28;
constexpr std::size_t kMarkLengthOffset = 32;
// "APND" in the reserved bytes: an append in place is running.
constexpr std::int32_t kAppendMark = 0x444E5041;
// The description's full size in the record; HistoryWithDescription overwrites exactly this many
// bytes at the entry's offset.
constexpr std::size_t kDescriptionSize = kHistoryDescriptionCapacity + 1;

constexpr std::size_t kBrandCapacity = 16;
constexpr std::size_t kDeviceCapacity = 8;
constexpr std::size_t kPidCapacity = 8;

// WriteEntry uses these clamps both for the counts it stores and for the keys it writes, so the
// counts always match the key records that follow.
std::size_t PageCountOf(const HistoryEntry& entry) {
    return std::min<std::size_t>(entry.Pages.size(), kHistoryPages);
}

std::size_t KeyCountOf(const HistoryPage& page) {
    return std::min(page.Keys.size(), kHistoryKeysPerPage);
}

// Field order and padding must stay in step with the key writer in WriteEntry.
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

// The key total is summed before any byte is written, because the record stores it ahead of the
// pages. For example, pages with 3 and 300 keys store 3 and 255, and a total of 258.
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
    // Slots past the entry's pages are written as a default page: model index -1, code number -1
    // and a key count of 0.
    const auto slot = [&](int p) -> const HistoryPage& {
        return static_cast<std::size_t>(p) < pageCount ? entry.Pages[static_cast<std::size_t>(p)] : unused;
    };
    // The record stores each field for all ten slots together rather than page by page;
    // ReadHistoryEntryHead reads the fields in the same order.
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

// The length field must equal the buffer's size afterwards, or IsValidHistory rejects the file.
void SetCountAndLength(platform::Bytes& file, std::int32_t count) {
    platform::PutLE<std::int32_t>(file.data() + kCountOffset, count);
    platform::PutLE<std::int32_t>(file.data() + kLengthOffset, static_cast<std::int32_t>(file.size()));
}

// The header of a rewritten file: the old one without an append mark.
platform::Bytes NewHeader(std::span<const std::uint8_t> header) {
    // Needs at least 92 header bytes. Only the mark and its length (offsets 28 to 35) are zeroed,
    // and only when the mark is present; the other reserved bytes are kept.
    platform::Bytes head(header.begin(), header.begin() + kHistoryHeaderSize);
    if (platform::GetLE<std::int32_t>(head.data() + kMarkOffset) == kAppendMark)
        std::fill(head.begin() + kMarkOffset, head.begin() + kMarkLengthOffset + 4, 0);
    return head;
}

// Null for a missing file, a negative index, or an index past the entries that could be read
// whole.
const StoredHistoryEntry* FindEntry(const std::optional<HistoryContent>& content, int index) {
    if (!content || index < 0 || static_cast<std::size_t>(index) >= content->Entries.size())
        return nullptr;
    return &content->Entries[static_cast<std::size_t>(index)];
}

} // namespace

// Nothing is validated here; HistoryLength judges the fields.
std::optional<HistoryHeader> ReadHistoryHeader(std::span<const std::uint8_t> file) {
    if (file.size() < kHistoryHeaderSize)
        return std::nullopt;
    HistoryHeader header;
    header.Count = platform::GetLE<std::int32_t>(file.data() + kCountOffset);
    header.Magic = platform::GetLE<std::int32_t>(file.data() + kMagicOffset);
    header.Length = platform::GetLE<std::int32_t>(file.data() + kLengthOffset);
    if (platform::GetLE<std::int32_t>(file.data() + kMarkOffset) == kAppendMark)
        header.AppendingFrom = platform::GetLE<std::int32_t>(file.data() + kMarkLengthOffset);
    return header;
}

std::optional<std::uint64_t> HistoryLength(const HistoryHeader& header, std::uint64_t fileSize) {
    // A length below the header size is rejected along with a wrong magic number.
    if (header.Magic != kHistoryMagic || header.Length < static_cast<std::int32_t>(kHistoryHeaderSize))
        return std::nullopt;
    const auto length = static_cast<std::uint64_t>(header.Length);
    // With Length 1000, a mark holding 1000 and a 1500-byte file, the result is 1000 and the last
    // 500 bytes are ignored. A file shorter than its length field is always rejected.
    const bool unfinishedAppend = header.AppendingFrom == header.Length && fileSize > length;
    if (length == fileSize || unfinishedAppend)
        return length;
    return std::nullopt;
}

// Field offsets are relative to offset 16: count at 0, magic at 4, length at 8, then the mark and
// its length at 12 and 16. Without appendingFrom, the mark bytes stay zero.
platform::Bytes HistoryCountsBytes(std::int32_t count, std::int32_t length, std::int32_t appendingFrom) {
    platform::Bytes bytes(kHistoryCountsSize, 0);
    platform::PutLE<std::int32_t>(bytes.data(), count);
    platform::PutLE<std::int32_t>(bytes.data() + (kMagicOffset - kCountOffset), kHistoryMagic);
    platform::PutLE<std::int32_t>(bytes.data() + (kLengthOffset - kCountOffset), length);
    if (appendingFrom >= 0) {
        platform::PutLE<std::int32_t>(bytes.data() + (kMarkOffset - kCountOffset), kAppendMark);
        platform::PutLE<std::int32_t>(bytes.data() + (kMarkLengthOffset - kCountOffset), appendingFrom);
    }
    return bytes;
}

std::optional<HistoryEntryHead> ReadHistoryEntryHead(platform::ByteReader& input) {
    RecordReader rec(input, kHistoryEntrySize);
    HistoryEntryHead head;
    HistoryEntry& entry = head.Entry;
    entry.Description = rec.text(kHistoryDescriptionCapacity);
    rec.skip(2);
    entry.RecordedAt = rec.dayCount();
    // The record has ten page slots whatever the count byte says.
    const int pageCount = std::min<int>(rec.u8(), kHistoryPages);
    rec.skip(3);
    head.KeyTotal = rec.i32();
    for (std::uint8_t& count : head.PageKeys)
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
    // Only after every read is the reader's state checked. A negative KeyTotal is refused here so
    // that Size() and the key reading never see it.
    if (!rec.ok() || head.KeyTotal < 0)
        return std::nullopt;
    // Only the first pageCount slots become pages; the rest are read and dropped.
    entry.Pages.assign(std::make_move_iterator(slots.begin()),
                       std::make_move_iterator(slots.begin() + pageCount));
    return head;
}

std::optional<HistoryEntry> ReadHistoryKeys(HistoryEntryHead head, platform::ByteReader& input) {
    // The fit check comes before the reserve, so a KeyTotal larger than the bytes left allocates
    // nothing.
    if (!CountFits(input, head.KeyTotal, kHistoryKeySize))
        return std::nullopt;
    std::vector<HistoryKeyRecord> keys;
    keys.reserve(static_cast<std::size_t>(head.KeyTotal));
    for (std::int32_t k = 0; k < head.KeyTotal; ++k)
        keys.push_back(ReadKey(input));
    if (!input.ok())
        return std::nullopt;

    // The key records go to the pages by their counts; counts that add up to
    // more than the entry's records end with its last record.
    std::size_t next = 0;
    for (std::size_t p = 0; p < head.Entry.Pages.size(); ++p) {
        // With PageKeys {3, 5} and KeyTotal 6, page 0 takes 3 keys and page 1 takes min(5, 3) = 3.
        // Keys left over after the last page are read and dropped.
        const std::size_t take = std::min<std::size_t>(head.PageKeys[p], keys.size() - next);
        head.Entry.Pages[p].Keys.assign(
            std::make_move_iterator(keys.begin() + static_cast<std::ptrdiff_t>(next)),
            std::make_move_iterator(keys.begin() + static_cast<std::ptrdiff_t>(next + take)));
        next += take;
    }
    return std::move(head.Entry);
}

platform::Bytes HistoryEntryBytes(const HistoryEntry& entry) {
    platform::ByteWriter out;
    WriteEntry(out, entry);
    return out.take();
}

// HistoryLength also accepts a file with an unfinished append, but then returns less than the
// file's size, so only an exact length counts as valid here.
bool IsValidHistory(std::span<const std::uint8_t> file) {
    const std::optional<HistoryHeader> header = ReadHistoryHeader(file);
    return header && HistoryLength(*header, file.size()) == file.size();
}

// The whole file is parsed in memory. Each entry's offset and size are kept for the delete and
// rename edits below. A negative count reads no entries.
std::optional<HistoryContent> ReadHistory(std::span<const std::uint8_t> file) {
    if (!IsValidHistory(file))
        return std::nullopt;
    HistoryContent content;
    content.Count = platform::GetLE<std::int32_t>(file.data() + kCountOffset);
    platform::ByteReader input(file);
    input.skip(kHistoryHeaderSize);
    for (std::int32_t i = 0; i < content.Count; ++i) {
        const std::size_t start = input.position();
        std::optional<HistoryEntryHead> head = ReadHistoryEntryHead(input);
        std::optional<HistoryEntry> entry = head ? ReadHistoryKeys(std::move(*head), input) : std::nullopt;
        if (!entry)
            break;
        content.Entries.push_back({start, input.position() - start, std::move(*entry)});
    }
    return content;
}

// Count 0 and a length field equal to the header size, 92.
platform::Bytes NewHistoryFile() {
    platform::ByteWriter out;
    RecordWriter rec(out, kHistoryHeaderSize);
    rec.text(kSignature, kSignatureCapacity);
    rec.i32(0);
    rec.i32(kHistoryMagic);
    rec.i32(static_cast<std::int32_t>(kHistoryHeaderSize));
    return out.take();
}

// Three pieces: the new header, the bytes between the header and the entry, and the bytes after
// the entry. With length 2000, offset 996 and size 904, the kept ranges are [92, 996) and [1900,
// 2000), and the new length is 1096. Deleting the first entry leaves the middle range empty.
HistoryPieces HistoryWithoutEntry(std::span<const std::uint8_t> header, std::uint64_t length,
                                  std::uint64_t offset, std::uint64_t size) {
    platform::Bytes head = NewHeader(header);
    const std::int32_t count = platform::GetLE<std::int32_t>(head.data() + kCountOffset);
    platform::PutLE<std::int32_t>(head.data() + kCountOffset, count - 1);
    platform::PutLE<std::int32_t>(head.data() + kLengthOffset, static_cast<std::int32_t>(length - size));
    return {{0, kHistoryHeaderSize, std::move(head)},
            {kHistoryHeaderSize, offset - kHistoryHeaderSize, {}},
            {offset + size, length - offset - size, {}}};
}

// The length stays the same, so the header changes only by losing an append mark; the description
// piece replaces the first 126 bytes of the record.
HistoryPieces HistoryWithDescription(std::span<const std::uint8_t> header, std::uint64_t length,
                                     std::uint64_t offset, std::string_view description) {
    platform::ByteWriter out;
    RecordWriter rec(out, kDescriptionSize);
    rec.text(description, kHistoryDescriptionCapacity);
    return {{0, kHistoryHeaderSize, NewHeader(header)},
            {kHistoryHeaderSize, offset - kHistoryHeaderSize, {}},
            {offset, kDescriptionSize, out.take()},
            {offset + kDescriptionSize, length - offset - kDescriptionSize, {}}};
}

// An empty Bytes means a range of the old file. This works because every new-bytes piece made
// above is non-empty.
platform::Bytes JoinHistoryPieces(std::span<const std::uint8_t> file, const HistoryPieces& pieces) {
    platform::Bytes joined;
    for (const HistoryPiece& piece : pieces) {
        if (!piece.Bytes.empty())
            joined.insert(joined.end(), piece.Bytes.begin(), piece.Bytes.end());
        else
            joined.insert(joined.end(), file.begin() + static_cast<std::ptrdiff_t>(piece.Offset),
                          file.begin() + static_cast<std::ptrdiff_t>(piece.Offset + piece.Size));
    }
    return joined;
}

// Needs a buffer of at least the header. The count stops at the Int32 maximum instead of wrapping,
// while the entry is still appended.
void AppendHistoryBytes(platform::Bytes& file, const HistoryEntry& entry) {
    const std::int32_t count = platform::GetLE<std::int32_t>(file.data() + kCountOffset);
    const platform::Bytes bytes = HistoryEntryBytes(entry);
    file.insert(file.end(), bytes.begin(), bytes.end());
    SetCountAndLength(file, count < std::numeric_limits<std::int32_t>::max() ? count + 1 : count);
}

// An invalid file or an unknown index leaves the bytes untouched and returns false.
bool DeleteHistoryBytes(platform::Bytes& file, int index) {
    const std::optional<HistoryContent> content = ReadHistory(file);
    const StoredHistoryEntry* stored = FindEntry(content, index);
    if (!stored)
        return false;
    file = JoinHistoryPieces(file, HistoryWithoutEntry(file, file.size(), stored->Offset, stored->Size));
    return true;
}

// Same lookup as DeleteHistoryBytes. The entry's size, and so the file length, does not change.
bool RenameHistoryBytes(platform::Bytes& file, int index, std::string_view description) {
    const std::optional<HistoryContent> content = ReadHistory(file);
    const StoredHistoryEntry* stored = FindEntry(content, index);
    if (!stored)
        return false;
    file = JoinHistoryPieces(file, HistoryWithDescription(file, file.size(), stored->Offset, description));
    return true;
}
