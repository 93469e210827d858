#pragma once

#include "data/CodeSet.h"
#include "userdata/HistoryFile.h"
#include "userdata/HistoryStore.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

// The programming history on disk: one file per remote family in the data
// folder, recorded after every write into a remote and listed, loaded, renamed
// and deleted by the main window. The file is never read whole (see
// userdata/HistoryStore): listing reads the entries' records, a recording
// appends its entry, renaming and deleting rewrite the file through one atomic
// save. All of them, from any thread, take one lock in turn, so that
// concurrent recordings and edits never lose one another's changes. A file
// that is not a valid history file is never overwritten: a recording or an
// import first keeps it under the name "<file>.bad-<yyyyMMdd-HHmmss>" and then
// starts a new file.
//
// A change reports a HistoryChange: done, or not done with the reason for the
// user in Error (empty when nothing failed, as for a set that is not recorded
// or an entry that does not exist).

// "data\HistoryEx1.dat" in the user's folder for the USB family, else "data\HistoryEx0.dat".
QString HistoryFileName(bool isUsb);

// Per page "NULL|" for a page without keys, else its model name, code name or
// "Other|", each followed by "|".
std::string BuildHistoryDescription(const HistoryEntry& entry);

// The entry a recording of the code set makes: its pages (at most ten) with
// their keys that hold a protocol, in column order, and the description.
HistoryEntry HistoryEntryFromCodeSet(const CodeSet& info, double recordedAt);

// Records the code set in its family's history. Not done, without an error,
// for a set without pages, a set whose every page has the code name "TEST"
// (any letter case) and, with `checkHistoryIndex`, a set loaded unchanged from
// the first entry (HistoryIndex 0); not done with the reason when the file
// could not be written or is full.
HistoryChange AppendHistoryEntry(const CodeSet& info, bool checkHistoryIndex);

// Appends an entry as it stands to the family's history.
HistoryChange AddHistoryEntry(const HistoryEntry& entry, bool isUsb);

struct HistoryListLine {
    QString Text;  // "dd/MM/yy_description", or "..._NULL" for an empty description
    int Index = 0; // the entry's position in the file, 0 = recorded first
};

// One line per entry, newest first; with a filter (trimmed, not empty) only the
// entries whose description holds it, compared without regard to letter case.
// Only the entries' records are read, whatever the size of the file.
std::vector<HistoryListLine> LoadHistoryList(const QString& filter, bool isUsb);

// Entry `index` of the family's history; nothing when the file is missing or
// invalid or holds no such entry.
std::optional<HistoryEntry> ReadHistoryEntry(int index, bool isUsb);

// Puts entry `index` of the code set's family into the code set; false when
// there is no such entry. The caller sets the code set's HistoryIndex.
bool LoadHistoryEntry(int index, CodeSet& info);

// Puts an entry into the code set: every page is cleared with its macro keys,
// the entry's pages take their names and the keys whose key number has a
// column on the page and whose protocol is in the protocol table. With
// `macroTwins`, a macro key of a model with macro keys (key code 20 to 23) is
// flagged and its shift-layer twin gets the same code, when the page has it.
void ApplyHistoryEntry(CodeSet& info, const HistoryEntry& entry, bool macroTwins);

// Renames or deletes entry `index`; not done, without an error, when the file
// is missing or invalid or has no such entry.
HistoryChange RenameHistoryEntry(int index, const QString& text, bool isUsb);
HistoryChange DeleteHistoryEntry(int index, bool isUsb);
// Deletes the family's history file; not done when there was none.
HistoryChange ClearHistory(bool isUsb);
