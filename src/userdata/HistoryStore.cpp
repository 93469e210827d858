#include "userdata/HistoryStore.h"

#include "data/LanguageTexts.h"
#include "userdata/SafeFileSave.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <limits>

namespace {

constexpr int kTextHistoryFull = 1004;

HistoryChange Done() {
    return {true, {}};
}

HistoryChange Failed(const QString& reason) {
    return {false, reason};
}

HistoryChange Saved(const platform::FileWriteResult& result) {
    return {result.ok(), result.error()};
}

// A new file holding the entry alone.
HistoryChange StartHistory(const QString& path, const HistoryEntry& entry) {
    platform::Bytes file = NewHistoryFile();
    AppendHistoryBytes(file, entry);
    return Saved(platform::WriteFileBytes(path, file));
}

// Moves a file that is no history file out of the way under its damaged-file
// name, so that starting a new history loses nothing.
HistoryChange KeepInvalidFile(const QString& path) {
    QFile file(path);
    if (!file.rename(DamagedFileName(path, QDateTime::currentDateTime())))
        return Failed(file.errorString());
    return Done();
}

// The key records an entry's pages take: no more than its record counts.
std::int32_t KeysUsed(const HistoryEntryHead& head) {
    std::int64_t used = 0;
    for (std::size_t p = 0; p < head.Entry.Pages.size(); ++p)
        used += head.PageKeys[p];
    return static_cast<std::int32_t>(std::min<std::int64_t>(used, head.KeyTotal));
}

// Appends `bytes` to a valid history of `length` bytes (file size `size`):
// first a mark in the header that an append runs, then the bytes, then the
// new count and length in one write, each synced before the next. A failed
// step cuts the file back and puts the old header bytes back.
HistoryChange AppendInPlace(platform::RandomAccessFile& file, const platform::Bytes& header,
                            const HistoryHeader& fields, std::uint64_t length, std::uint64_t size,
                            const platform::Bytes& bytes) {
    if (length + bytes.size() > kHistoryMaxSize || fields.Count == std::numeric_limits<std::int32_t>::max())
        return Failed(LangText(kTextHistoryFull));
    const auto from = static_cast<std::int32_t>(length);
    const auto to = static_cast<std::int32_t>(length + bytes.size());
    const auto countsAt = header.begin() + kHistoryCountsOffset;
    // The reserved bytes stay as they were, but for the mark of an append
    // that did not finish.
    platform::Bytes before(countsAt, countsAt + kHistoryCountsSize);
    platform::Bytes after = before;
    if (fields.AppendingFrom >= 0) {
        before = HistoryCountsBytes(fields.Count, from);
        after = before;
    }
    const platform::Bytes count = HistoryCountsBytes(fields.Count + 1, to);
    std::copy_n(count.begin(), 12, after.begin()); // entry count, magic and length

    // Taking a failed step back needs no sync: until the new header is
    // written, the synced mark lets the next open take the cut entry off.
    const auto undo = [&] {
        const QString reason = file.error();
        file.truncate(length);
        file.writeAt(kHistoryCountsOffset, before);
        return Failed(reason);
    };
    if (size > length && !file.truncate(length))
        return Failed(file.error());
    if (!file.writeAt(kHistoryCountsOffset, HistoryCountsBytes(fields.Count, from, from)) || !file.sync())
        return undo();
    if (!file.writeAt(length, bytes) || !file.sync())
        return undo();
    if (!file.writeAt(kHistoryCountsOffset, after) || !file.sync())
        return undo();
    return Done();
}

} // namespace

HistoryReader::HistoryReader(const QString& path) {
    if (!file_.open(path, platform::RandomAccessFile::Mode::Read)) {
        state_ = file_.missing() ? State::Missing : State::Unreadable;
        return;
    }
    const std::uint64_t size = file_.size();
    if (!file_.error().isEmpty())
        return;
    if (size == 0) {
        state_ = State::Empty;
        return;
    }
    headerBytes_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, kHistoryHeaderSize)));
    if (!file_.readAt(0, headerBytes_))
        return;
    const std::optional<HistoryHeader> header = ReadHistoryHeader(headerBytes_);
    const std::optional<std::uint64_t> length = header ? HistoryLength(*header, size) : std::nullopt;
    if (!length) {
        state_ = State::Invalid;
        return;
    }
    header_ = *header;
    length_ = *length;
    state_ = State::Valid;
}

void HistoryReader::forEachEntry(const std::function<bool(int index, const HistoryEntryPlace& place,
                                                          const HistoryEntryHead& head)>& visit) {
    if (state_ != State::Valid)
        return;
    std::uint64_t offset = kHistoryHeaderSize;
    platform::Bytes record(kHistoryEntrySize);
    for (int i = 0; i < header_.Count; ++i) {
        if (kHistoryEntrySize > length_ - offset || !file_.readAt(offset, record))
            return;
        platform::ByteReader input(record);
        const std::optional<HistoryEntryHead> head = ReadHistoryEntryHead(input);
        if (!head || head->Size() > length_ - offset)
            return;
        const HistoryEntryPlace place{offset, head->Size()};
        if (!visit(i, place, *head))
            return;
        offset += place.Size;
    }
}

std::optional<HistoryEntryPlace> HistoryReader::place(int index) {
    std::optional<HistoryEntryPlace> found;
    if (index < 0)
        return found;
    forEachEntry([&](int i, const HistoryEntryPlace& place, const HistoryEntryHead&) {
        if (i == index)
            found = place;
        return i < index;
    });
    return found;
}

std::optional<HistoryEntry> HistoryReader::entry(int index) {
    std::optional<HistoryEntry> found;
    if (index < 0)
        return found;
    forEachEntry([&](int i, const HistoryEntryPlace& place, const HistoryEntryHead& head) {
        if (i < index)
            return true;
        HistoryEntryHead used = head;
        used.KeyTotal = KeysUsed(head);
        platform::Bytes keys(static_cast<std::size_t>(used.KeyTotal) * kHistoryKeySize);
        if (file_.readAt(place.Offset + kHistoryEntrySize, keys)) {
            platform::ByteReader input(keys);
            found = ReadHistoryKeys(std::move(used), input);
        }
        return false;
    });
    return found;
}

HistoryChange AppendToHistory(const QString& path, const HistoryEntry& entry) {
    platform::RandomAccessFile file;
    if (!file.open(path, platform::RandomAccessFile::Mode::ReadWrite))
        return file.missing() ? StartHistory(path, entry) : Failed(file.error());
    const std::uint64_t size = file.size();
    if (!file.error().isEmpty())
        return Failed(file.error());
    if (size == 0)
        return StartHistory(path, entry);
    platform::Bytes header(static_cast<std::size_t>(std::min<std::uint64_t>(size, kHistoryHeaderSize)));
    if (!file.readAt(0, header))
        return Failed(file.error());
    const std::optional<HistoryHeader> fields = ReadHistoryHeader(header);
    const std::optional<std::uint64_t> length = fields ? HistoryLength(*fields, size) : std::nullopt;
    if (!length) {
        if (HistoryChange kept = KeepInvalidFile(path); !kept)
            return kept;
        return StartHistory(path, entry);
    }
    return AppendInPlace(file, header, *fields, *length, size, HistoryEntryBytes(entry));
}

namespace {

// Rewrites a valid history through one atomic save, with the pieces `plan`
// makes of entry `index`.
HistoryChange RewriteHistory(
    const QString& path, int index,
    const std::function<HistoryPieces(const HistoryReader& reader, const HistoryEntryPlace& place)>& plan) {
    HistoryReader reader(path);
    if (reader.state() == HistoryReader::State::Unreadable)
        return Failed(reader.error());
    const std::optional<HistoryEntryPlace> place = reader.place(index);
    if (!place)
        return {};
    const HistoryPieces pieces = plan(reader, *place);
    platform::RandomAccessFile from;
    if (!from.open(path, platform::RandomAccessFile::Mode::Read))
        return Failed(from.error());
    return Saved(platform::WriteFileStreamed(path, [&](platform::FileSink& sink) {
        for (const HistoryPiece& piece : pieces) {
            const bool written = piece.Bytes.empty()
                                     ? platform::CopyFileRange(from, piece.Offset, piece.Size, sink)
                                     : sink.write(piece.Bytes);
            if (!written)
                return;
        }
    }));
}

} // namespace

HistoryChange DeleteFromHistory(const QString& path, int index) {
    return RewriteHistory(path, index, [](const HistoryReader& reader, const HistoryEntryPlace& place) {
        return HistoryWithoutEntry(reader.headerBytes(), reader.length(), place.Offset, place.Size);
    });
}

HistoryChange RenameInHistory(const QString& path, int index, std::string_view description) {
    return RewriteHistory(path, index, [&](const HistoryReader& reader, const HistoryEntryPlace& place) {
        return HistoryWithDescription(reader.headerBytes(), reader.length(), place.Offset, description);
    });
}
