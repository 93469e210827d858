#pragma once

#include "platform/BinaryIO.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The programming history files "data\HistoryEx0.dat" and "data\HistoryEx1.dat":
// a 92-byte header (signature, entry count, magic number, file length), then the
// entries in the order they were recorded, each a 784-byte record followed by
// its 120-byte key records, page by page. This unit reads and edits the bytes of
// such a file, whole or record by record; the file on disk is in
// userdata/HistoryStore, the code set's side in userdata/History.

inline constexpr std::size_t kHistoryHeaderSize = 92;
inline constexpr std::size_t kHistoryEntrySize = 784;
inline constexpr std::size_t kHistoryKeySize = 120;
inline constexpr std::int32_t kHistoryMagic = 1411414;
inline constexpr int kHistoryPages = 10;
inline constexpr std::size_t kHistoryDescriptionCapacity = 125;
inline constexpr std::size_t kHistoryKeysPerPage = 255; // the per-page count is one byte
inline constexpr std::size_t kHistoryLabelCapacity = 32;
inline constexpr int kHistoryParamCount = 8;
// The length field is an Int32: no history file grows past this.
inline constexpr std::uint64_t kHistoryMaxSize = 0x7FFFFFFF;

// Page sources as stored.
inline constexpr std::uint8_t kSourceFactory = 0;
inline constexpr std::uint8_t kSourceMyDatabase = 1;
inline constexpr std::uint8_t kSourceImported = 3;

struct HistoryKeyRecord {
    std::int32_t KeyNumber = 0;
    std::string Label; // code page 936, at most 32 bytes
    std::string Pid;   // as "PID0045"
    std::array<std::int64_t, kHistoryParamCount> Params{};
    std::int16_t Delay = 0; // milliseconds
};

struct HistoryPage {
    std::int32_t ModelIndex = -1;
    std::int16_t CodeNumber = -1;
    std::string Brand; // code page 936, at most 16 bytes
    std::string Model;
    std::string Device;   // at most 8 bytes
    std::string CodeName; // at most 8 bytes
    std::uint8_t Source = kSourceFactory;
    std::vector<HistoryKeyRecord> Keys; // in key-table column order
};

struct HistoryEntry {
    std::string Description;        // code page 936, at most 125 bytes
    double RecordedAt = 0;          // day count (platform/DayCount.h)
    std::vector<HistoryPage> Pages; // at most kHistoryPages
};

// An entry as found in a file: where its bytes (record and key records) lie.
struct StoredHistoryEntry {
    std::size_t Offset = 0;
    std::size_t Size = 0;
    HistoryEntry Entry;
};

// The header's fields. While an entry is appended in place, the reserved
// bytes hold a mark with the length before the append; a file found longer than
// its length field with that mark is one whose append did not finish, and its
// bytes past the length field count for nothing.
struct HistoryHeader {
    std::int32_t Count = 0;
    std::int32_t Magic = 0;
    std::int32_t Length = 0;
    std::int32_t AppendingFrom = -1; // the mark's length; -1 without a mark
};

// What the first bytes of a file say; nothing when there are fewer than 92.
std::optional<HistoryHeader> ReadHistoryHeader(std::span<const std::uint8_t> file);
// How many bytes of a file of `fileSize` bytes hold the history: its length
// field, when the file is valid or its last append did not finish; nothing when
// the file is not a history file.
std::optional<std::uint64_t> HistoryLength(const HistoryHeader& header, std::uint64_t fileSize);

// The 16 header bytes from the entry count on (entry count, magic, length and
// the append mark), as written at offset kHistoryCountsOffset.
inline constexpr std::size_t kHistoryCountsOffset = 16;
inline constexpr std::size_t kHistoryCountsSize = 20;
platform::Bytes HistoryCountsBytes(std::int32_t count, std::int32_t length, std::int32_t appendingFrom = -1);

// An entry's record without its key records: the entry with its pages (no
// keys yet) and how many key records follow for the whole entry.
struct HistoryEntryHead {
    HistoryEntry Entry;
    std::array<std::uint8_t, kHistoryPages> PageKeys{};
    std::int32_t KeyTotal = 0;
    // The record and its key records.
    std::uint64_t Size() const { return kHistoryEntrySize + std::uint64_t(KeyTotal) * kHistoryKeySize; }
};

// Reads an entry's 784-byte record; nothing when the input is shorter or the
// record counts a negative number of key records.
std::optional<HistoryEntryHead> ReadHistoryEntryHead(platform::ByteReader& input);
// The entry of a head with its KeyTotal key records read from `input`, put on
// the pages by their counts; nothing when they do not fit the input.
std::optional<HistoryEntry> ReadHistoryKeys(HistoryEntryHead head, platform::ByteReader& input);
// The bytes of an entry: its record and key records. Pages past the tenth and
// keys past the 255th of a page are left out, as the record has no room for them.
platform::Bytes HistoryEntryBytes(const HistoryEntry& entry);

struct HistoryContent {
    std::int32_t Count = 0; // the header's entry count
    // The entries that could be read whole, at most Count; reading stops at the
    // first that does not fit the file.
    std::vector<StoredHistoryEntry> Entries;
};

// True when the bytes are a history file: long enough for the header, its
// length field equal to their size and the magic number in place.
bool IsValidHistory(std::span<const std::uint8_t> file);

// The entries of a history file; nothing when the file is not valid.
std::optional<HistoryContent> ReadHistory(std::span<const std::uint8_t> file);

// A history file without entries.
platform::Bytes NewHistoryFile();

// A file's new content as pieces in order: ranges of the old file's bytes
// and bytes of its own.
struct HistoryPiece {
    std::uint64_t Offset = 0; // in the old file, when Bytes is empty
    std::uint64_t Size = 0;
    platform::Bytes Bytes;
};
using HistoryPieces = std::vector<HistoryPiece>;

// The pieces of a valid file of `length` bytes (the old header given) without
// the entry at [offset, offset + size), counted one less.
HistoryPieces HistoryWithoutEntry(std::span<const std::uint8_t> header, std::uint64_t length,
                                  std::uint64_t offset, std::uint64_t size);
// The pieces of a valid file of `length` bytes whose entry at `offset` gets the
// description (cut to 125 bytes).
HistoryPieces HistoryWithDescription(std::span<const std::uint8_t> header, std::uint64_t length,
                                     std::uint64_t offset, std::string_view description);
// The bytes the pieces make of `file`.
platform::Bytes JoinHistoryPieces(std::span<const std::uint8_t> file, const HistoryPieces& pieces);

// Edits of a valid history file's bytes; each keeps the header's entry count and
// length field right and every byte it does not concern as it was.
//
// Appends the entry with its key records and counts it. Pages past the tenth
// and keys past the 255th of a page are left out, as the record has no room
// for them.
void AppendHistoryBytes(platform::Bytes& file, const HistoryEntry& entry);
// Removes entry `index` with its key records; false when the file has no such entry.
bool DeleteHistoryBytes(platform::Bytes& file, int index);
// Replaces the description of entry `index` (cut to 125 bytes); false when the
// file has no such entry.
bool RenameHistoryBytes(platform::Bytes& file, int index, std::string_view description);
