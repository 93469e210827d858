#pragma once

#include "ircode/FormatTree.h"
#include "platform/BinaryIO.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Protocol library files and the protocol table.
//
// A library file is one zlib stream. Inflated: an 80-byte header, one 216-byte
// directory entry per format, then per format its source number (Int32) and its
// format blob. A format blob is the tree text (UInt16 length, then the text)
// followed by the root record and, for each frame in tree order, the frame
// record and the records of its parts.

inline constexpr std::int32_t ProtocolLibMagic = -2;
inline constexpr std::size_t ProtocolLibHeaderSize = 80;
inline constexpr std::size_t ProtocolLibEntrySize = 216;
inline constexpr std::size_t ProtocolLibNameCapacity = 39;
inline constexpr std::size_t MaxFormatBlobSize = 65535;

// Result codes of the library loaders.
enum ProtocolLibResult : std::int16_t {
    LibLoaded = 0,
    LibMissing = 1,   // no file, or (system library) not a zlib stream
    LibBadMagic = 2,  // the header's magic is not -2
    LibBadContent = 3 // length or check value wrong, or the content runs past the end
};

// The directory fields of one format (its blob length is implied by the blob).
struct LibraryEntry {
    std::string ChipName;     // at most 31 bytes
    std::string EntryText;    // at most 128 bytes
    std::string SelectorFlag; // at most 32 bytes; "1" lists the format in the protocol selector
    std::uint32_t EntryValue1 = 0;
    std::uint32_t EntryValue2 = 0;
    std::uint8_t FormatClass = 0; // 0 to 2: ordinary formats; 3 and 4: tried only on request
};

// One format of a library file as stored there.
struct StoredFormat {
    LibraryEntry Entry;
    std::int32_t SourceNumber = 0;
    FormatTree Tree;
};

// A whole library file.
struct LibraryFileContent {
    std::string Name; // as stored, at most 39 bytes
    std::int32_t CheckValue = 0;
    bool CheckValueValid = false; // the header's check value is the one the system loader demands
    std::vector<StoredFormat> Formats;
};

// One loaded format of the protocol table.
struct LibraryFormat {
    std::unique_ptr<FormatTree> Tree;
    std::uint8_t FormatClass = 0; // always 0 for a user-library format
    bool HasLeadSpace = false;
    std::int32_t LeadSpace = 0; // tenths of a microsecond, a space
    std::uint32_t EntryValue1 = 0;
    std::uint32_t EntryValue2 = 0;
    // System library: the number stored before the blob; user library: the
    // entry's own table index.
    std::int32_t SourceNumber = 0;
    std::string ChipName;     // system library only
    std::string EntryText;    // system library only
    std::string SelectorFlag; // system library only
    std::uint8_t MarkFirst = 0;
    // The mark every encoding begins with (FormatTree::FirstFixedMark), tenths
    // of a microsecond; 0 when it is not fixed.
    std::int32_t FirstMark = 0;
    // The format keeps parameters of its own in a frame after its first, as a
    // prefix frame followed by a key frame (ReadsParametersAfterFirstFrame).
    bool KeyInLaterFrame = false;
};

// The table entry's derived fields (lead space, mark-first, first mark, key
// in a later frame), from its tree.
void DeriveFormatTraits(LibraryFormat& entry);

// The loaded formats; a format index is a position in this table (-1: none).
// Start-up fills it; it then stays unchanged for the whole run.
extern std::vector<LibraryFormat> ProtocolTable;

// Reads a library file without changing any table. With `verifyCheck` the
// header's check value must match. Returns a ProtocolLibResult; on failure
// `content` is left empty.
std::int16_t ReadProtocolLibraryFile(const QString& fileName, bool verifyCheck, LibraryFileContent& content);
// The same on the file's bytes (the zlib stream).
std::int16_t ReadProtocolLibraryBytes(std::span<const std::uint8_t> fileBytes, bool verifyCheck,
                                      LibraryFileContent& content);

// Writes a whole library file (the zlib stream). With `withCheckValue` the
// header carries the check value the system loader demands, else 0. False when
// a format's blob exceeds 65535 bytes.
bool WriteProtocolLibrary(std::string_view name, bool withCheckValue, std::span<const StoredFormat> formats,
                          platform::Bytes& fileBytes);

// Empties `formats` and fills it with the system library's formats; on any
// failure `formats` stays empty.
std::int16_t LoadSystemProtocolLibrary(const QString& fileName, std::vector<LibraryFormat>& formats);
// Appends the user library's formats (class 0, no chip name, entry text or
// selector flag); on any failure `formats` is unchanged.
std::int16_t LoadUserProtocolLibrary(const QString& fileName, std::vector<LibraryFormat>& formats);
void FreeProtocolLibrary(std::vector<LibraryFormat>& formats);

// Builds `format` from a format blob. False when the blob ends before the tree
// text or before the records that the text's shape asks for.
bool ReadFormatBlob(std::span<const std::uint8_t> blob, FormatTree& format);
// Writes `format` as a format blob into `blob` (replacing its content). False,
// with `blob` empty, when the tree text exceeds 65535 bytes.
bool WriteFormatBlob(const FormatTree& format, platform::Bytes& blob);
// A deep copy through the blob form, with records of its own.
void CloneFormat(const FormatTree& src, FormatTree& dst);
// Replaces the tree copy's content with the format and copies of its records.
bool FormatToTreeCopy(const FormatTree& format, FormatTreeCopy& tree);

// The index of the first table entry whose protocol id equals `pid` without
// regard to letter case; -1 when none.
int FindFormatByPid(std::string_view pid);
