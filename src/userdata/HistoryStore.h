#pragma once

#include "platform/RandomAccessFile.h"
#include "userdata/HistoryFile.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// A history file on disk, read record by record and never whole, so that its
// size costs nothing but the records asked for: a list reads the entries'
// records and skips their keys, an entry is read with its keys, and a
// recording adds its bytes at the end of the file. Deleting and renaming
// rewrite the file through one atomic save. Callers hold the history's lock
// (userdata/History) around every use.

// Where an entry lies in the file.
struct HistoryEntryPlace {
    std::uint64_t Offset = 0;
    std::uint64_t Size = 0;
};

class HistoryReader {
public:
    enum class State { Missing, Empty, Valid, Invalid, Unreadable };

    explicit HistoryReader(const QString& path);

    State state() const { return state_; }
    // Why the file could not be read (Unreadable).
    const QString& error() const { return file_.error(); }
    const HistoryHeader& header() const { return header_; }
    // The bytes that hold the history (the length field of a valid file).
    std::uint64_t length() const { return length_; }
    // The first 92 bytes of the file.
    const platform::Bytes& headerBytes() const { return headerBytes_; }

    // Calls `visit` with each entry's index, place and record (its pages
    // without keys), in file order, as long as it returns true; stops at the
    // first entry that cannot be read whole within the history's length.
    void forEachEntry(const std::function<bool(int index, const HistoryEntryPlace& place,
                                               const HistoryEntryHead& head)>& visit);
    // Where entry `index` lies; nothing when there is no such entry.
    std::optional<HistoryEntryPlace> place(int index);
    // Entry `index` with its keys; nothing when there is no such entry.
    std::optional<HistoryEntry> entry(int index);

private:
    platform::RandomAccessFile file_;
    State state_ = State::Unreadable;
    HistoryHeader header_;
    platform::Bytes headerBytes_;
    std::uint64_t length_ = 0;
};

// What a change of a history file came to; Error says why it failed.
struct HistoryChange {
    bool Done = false;
    QString Error;
    explicit operator bool() const { return Done; }
};

// Adds an entry at the end of the file, creating the file when it is missing
// or empty; a file that is no history file is first kept aside under its
// damaged-file name and a new one started. An entry that would take the file
// past kHistoryMaxSize is not added. Each step is written, checked and
// synced; a failed step takes the file back to its old bytes.
HistoryChange AppendToHistory(const QString& path, const HistoryEntry& entry);

// Rewrites a valid file with entry `index` left out or renamed, through one
// atomic save; not done when there is no such entry.
HistoryChange DeleteFromHistory(const QString& path, int index);
HistoryChange RenameInHistory(const QString& path, int index, std::string_view description);
