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
// such a file; the routines that work with the files on disk and the code set
// are in userdata/History.

inline constexpr std::size_t kHistoryHeaderSize = 92;
inline constexpr std::size_t kHistoryEntrySize = 784;
inline constexpr std::size_t kHistoryKeySize = 120;
inline constexpr std::int32_t kHistoryMagic = 1411414;
inline constexpr int kHistoryPages = 10;
inline constexpr std::size_t kHistoryDescriptionCapacity = 125;
inline constexpr std::size_t kHistoryKeysPerPage = 255; // the per-page count is one byte
inline constexpr std::size_t kHistoryLabelCapacity = 32;
inline constexpr int kHistoryParamCount = 8;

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
