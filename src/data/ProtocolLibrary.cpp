/*
 * Reads and writes protocol library files. Each file is a zlib stream holding a header (magic,
 * format count, name, inflated length, check value), then one directory entry per format, then
 * each format's source number and blob. A blob is the format text behind a 16-bit length, followed
 * by the tree's records. The system loader replaces the table and demands a valid check value; the
 * user loader appends without it. Both turn stored formats into LibraryFormat entries with derived
 * traits.
 */
#include "data/ProtocolLibrary.h"

#include "data/LibraryCipher.h"
#include "ircode/ProtocolDecoder.h"
#include "ircode/ProtocolEngine.h"
#include "ircode/TextFields.h"
#include "platform/FileBytes.h"
#include "platform/TextCodec.h"
#include "platform/Zlib.h"

#include <algorithm>

// The global format table searched by FindFormatByPid; a position in it is the FormatIndex that
// ModelLoading gives keys.
std::vector<LibraryFormat> ProtocolTable;

namespace {

struct LibraryHeader {
    std::int32_t Magic = 0;
    std::int32_t Count = 0;
    std::string Name;
    std::int64_t Length = 0;
    std::int32_t CheckValue = 0;
};

// Mirrors the header that WriteProtocolLibrary writes, field by field, including the 16 and 4
// skipped bytes; changing one side without the other shifts every later field.
LibraryHeader ReadHeader(platform::ByteReader& reader) {
    LibraryHeader header;
    header.Magic = reader.i32();
    header.Count = reader.i32();
    header.Name = reader.shortStr(ProtocolLibNameCapacity);
    header.Length = reader.i64();
    reader.skip(16);
    header.CheckValue = reader.i32();
    reader.skip(4);
    return header;
}

// One directory entry; the blob length comes first.
std::uint16_t ReadEntry(platform::ByteReader& reader, LibraryEntry& entry) {
    // The blob length comes from the directory entry, while the blob itself follows after all
    // entries; this layout must stay in step with WriteEntry.
    const std::uint16_t blobLength = reader.u16();
    entry.ChipName = reader.shortStr(31);
    entry.EntryText = reader.shortStr(128);
    entry.SelectorFlag = reader.shortStr(32);
    reader.skip(4);
    entry.EntryValue1 = reader.u32();
    entry.EntryValue2 = reader.u32();
    entry.FormatClass = reader.u8();
    reader.skip(7);
    return blobLength;
}

void WriteEntry(platform::ByteWriter& writer, const LibraryEntry& entry, std::size_t blobLength) {
    writer.u16(static_cast<std::uint16_t>(blobLength));
    writer.shortStr(entry.ChipName, 31);
    writer.shortStr(entry.EntryText, 128);
    writer.shortStr(entry.SelectorFlag, 32);
    writer.zeros(4);
    writer.u32(entry.EntryValue1);
    writer.u32(entry.EntryValue2);
    writer.u8(entry.FormatClass);
    writer.zeros(7);
}

// Reads the inflated stream. The table is built aside and handed out only when
// every entry and blob was read in full.
std::int16_t ReadInflated(std::span<const std::uint8_t> data, bool verifyCheck, LibraryFileContent& content) {
    platform::ByteReader reader(data);
    const LibraryHeader header = ReadHeader(reader);
    if (header.Magic != ProtocolLibMagic)
        return LibBadMagic;
    // Length is the size of the whole inflated stream, header included, so a truncated or padded
    // stream is refused even when its header reads.
    if (!reader.ok() || header.Length != static_cast<std::int64_t>(data.size()))
        return LibBadContent;
    // The check value is computed even when not demanded, so a user library still reports through
    // CheckValueValid whether it matches.
    const bool checkValueValid =
        LibraryCheckValue(header.Count, header.Magic, header.Name, header.Length) == header.CheckValue;
    if (verifyCheck && !checkValueValid)
        return LibBadContent;
    // A negative count, or more entries than the stream can hold, is a damaged file.
    if (header.Count < 0 ||
        static_cast<std::size_t>(header.Count) > reader.remaining() / ProtocolLibEntrySize)
        return LibBadContent;

    // The content is built aside and moved into `content` only at the end, so any early return
    // leaves `content` as the caller reset it.
    LibraryFileContent read;
    read.Name = header.Name;
    read.CheckValue = header.CheckValue;
    read.CheckValueValid = checkValueValid;
    read.Formats.resize(static_cast<std::size_t>(header.Count));
    std::vector<std::uint16_t> blobLengths;
    // All directory entries are read before any blob, because the file stores the entries together
    // and then each format's source number and blob in the same order.
    for (auto& format : read.Formats)
        blobLengths.push_back(ReadEntry(reader, format.Entry));
    for (std::size_t i = 0; i < read.Formats.size(); ++i) {
        read.Formats[i].SourceNumber = reader.i32();
        const auto blob = reader.take(blobLengths[i]);
        if (!reader.ok() || !ReadFormatBlob(blob, read.Formats[i].Tree))
            return LibBadContent;
    }
    content = std::move(read);
    return LibLoaded;
}

LibraryFormat MakeTableEntry(StoredFormat&& format) {
    LibraryFormat entry;
    entry.Tree = std::make_unique<FormatTree>(std::move(format.Tree));
    DeriveFormatTraits(entry);
    entry.EntryValue1 = format.Entry.EntryValue1;
    entry.EntryValue2 = format.Entry.EntryValue2;
    entry.SourceNumber = format.SourceNumber;
    entry.FormatClass = format.Entry.FormatClass;
    entry.ChipName = std::move(format.Entry.ChipName);
    entry.EntryText = std::move(format.Entry.EntryText);
    entry.SelectorFlag = std::move(format.Entry.SelectorFlag);
    return entry;
}

} // namespace

void DeriveFormatTraits(LibraryFormat& entry) {
    // LeadSpace is zero unless the tree has a negative timing; FirstMark starts at 0 so that it
    // stays 0 when FirstFixedMark does not set it.
    entry.HasLeadSpace = entry.Tree->FirstNegativeTiming(entry.LeadSpace);
    if (!entry.HasLeadSpace)
        entry.LeadSpace = 0;
    entry.MarkFirst = entry.Tree->IsMarkFirst() ? 1 : 0;
    entry.FirstMark = 0;
    entry.Tree->FirstFixedMark(entry.FirstMark);
    ProtocolEngine engine;
    engine.SetFormat(entry.Tree.get());
    entry.KeyInLaterFrame = ReadsParametersAfterFirstFrame(engine);
}

std::int16_t ReadProtocolLibraryBytes(std::span<const std::uint8_t> fileBytes, bool verifyCheck,
                                      LibraryFileContent& content) {
    content = LibraryFileContent{};
    platform::Bytes inflated;
    if (platform::InflateZlib(fileBytes, inflated) != platform::InflateResult::Ok)
        return LibMissing;
    return ReadInflated(inflated, verifyCheck, content);
}

std::int16_t ReadProtocolLibraryFile(const QString& fileName, bool verifyCheck, LibraryFileContent& content) {
    content = LibraryFileContent{};
    // The inflated stream is capped; the compressed file cannot usefully be larger.
    const auto fileBytes = platform::ReadFileBytes(fileName, platform::kMaxInflatedSize);
    if (!fileBytes)
        return LibMissing;
    return ReadProtocolLibraryBytes(*fileBytes, verifyCheck, content);
}

bool WriteProtocolLibrary(std::string_view name, bool withCheckValue, std::span<const StoredFormat> formats,
                          platform::Bytes& fileBytes) {
    fileBytes.clear();
    std::vector<platform::Bytes> blobs(formats.size());
    // The length written into the header must equal the size of the inflated stream, which
    // ReadInflated compares. Example: two formats with blobs of 100 and 50 bytes give
    // ProtocolLibHeaderSize + 2 × (ProtocolLibEntrySize + 4) + 150, the 4 being each format's
    // source number.
    std::int64_t length = ProtocolLibHeaderSize;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        // A blob that fails to write or exceeds MaxFormatBlobSize fails the whole write, leaving
        // fileBytes empty from the clear above.
        if (!WriteFormatBlob(formats[i].Tree, blobs[i]) || blobs[i].size() > MaxFormatBlobSize)
            return false;
        length += static_cast<std::int64_t>(ProtocolLibEntrySize + 4 + blobs[i].size());
    }
    const auto count = static_cast<std::int32_t>(formats.size());
    // The check value covers the name as the header stores it.
    const std::string storedName = platform::CutCp936(name, ProtocolLibNameCapacity);

    platform::ByteWriter writer;
    writer.i32(ProtocolLibMagic);
    writer.i32(count);
    writer.shortStr(storedName, ProtocolLibNameCapacity);
    writer.i64(length);
    writer.zeros(16);
    writer.i32(withCheckValue ? LibraryCheckValue(count, ProtocolLibMagic, storedName, length) : 0);
    writer.zeros(4);
    for (std::size_t i = 0; i < formats.size(); ++i)
        WriteEntry(writer, formats[i].Entry, blobs[i].size());
    for (std::size_t i = 0; i < formats.size(); ++i) {
        writer.i32(formats[i].SourceNumber);
        writer.bytes(blobs[i]);
    }
    fileBytes = platform::DeflateZlib(writer.bytes());
    return true;
}

std::int16_t LoadSystemProtocolLibrary(const QString& fileName, std::vector<LibraryFormat>& formats) {
    // The table is emptied first, so any failure leaves it empty rather than still holding the
    // previous library.
    FreeProtocolLibrary(formats);
    LibraryFileContent content;
    const std::int16_t result = ReadProtocolLibraryFile(fileName, true, content);
    if (result != LibLoaded)
        return result;
    formats.reserve(content.Formats.size());
    for (auto& format : content.Formats)
        formats.push_back(MakeTableEntry(std::move(format)));
    return LibLoaded;
}

std::int16_t LoadUserProtocolLibrary(const QString& fileName, std::vector<LibraryFormat>& formats) {
    LibraryFileContent content;
    const std::int16_t result = ReadProtocolLibraryFile(fileName, false, content);
    if (result != LibLoaded)
        return result;
    // Appends to the existing table instead of freeing it, and does not demand the check value.
    formats.reserve(formats.size() + content.Formats.size());
    for (auto& format : content.Formats) {
        // User formats are ordinary formats that the protocol selector never lists.
        format.Entry.ChipName.clear();
        format.Entry.EntryText.clear();
        format.Entry.SelectorFlag.clear();
        format.Entry.FormatClass = 0;
        // Each user format's source number is its own position in the table. Example: after 40
        // system formats the first user format gets 40, the next 41.
        format.SourceNumber = static_cast<std::int32_t>(formats.size());
        formats.push_back(MakeTableEntry(std::move(format)));
    }
    return LibLoaded;
}

void FreeProtocolLibrary(std::vector<LibraryFormat>& formats) {
    formats.clear();
}

bool ReadFormatBlob(std::span<const std::uint8_t> blob, FormatTree& format) {
    platform::ByteReader reader(blob);
    // The 16-bit prefix gives the format text's length; the records after it are read by the tree
    // itself, and only that result decides success.
    const std::uint16_t textLength = reader.u16();
    const auto text = reader.take(textLength);
    if (!reader.ok())
        return false;
    format.LoadFromStream(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    return format.ReadRecordsInTreeOrder(reader);
}

bool WriteFormatBlob(const FormatTree& format, platform::Bytes& blob) {
    blob.clear();
    const std::string text = format.SaveToStream();
    if (text.size() > 0xFFFF)
        return false;
    platform::ByteWriter writer;
    writer.u16(static_cast<std::uint16_t>(text.size()));
    writer.bytes(text.data(), text.size());
    format.WriteRecordsInTreeOrder(writer);
    blob = writer.take();
    return true;
}

void CloneFormat(const FormatTree& src, FormatTree& dst) {
    platform::Bytes blob;
    // `dst` is reset before the round trip through a blob, so a format that cannot be written
    // leaves `dst` as an empty tree.
    dst = FormatTree();
    if (WriteFormatBlob(src, blob))
        ReadFormatBlob(blob, dst);
}

bool FormatToTreeCopy(const FormatTree& format, FormatTreeCopy& tree) {
    tree.Assign(format);
    return true;
}

int FindFormatByPid(std::string_view pid) {
    // Linear, case-insensitive search on the root's protocol id that skips entries without a tree
    // or root; the first match wins and -1 means none.
    for (std::size_t i = 0; i < ProtocolTable.size(); ++i) {
        const FormatTree* tree = ProtocolTable[i].Tree.get();
        const FormatRoot* root = tree ? tree->RootRecord() : nullptr;
        if (root && EqualsIgnoringCase(root->ProtocolId(), pid))
            return static_cast<int>(i);
    }
    return -1;
}
