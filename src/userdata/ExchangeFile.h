#pragma once

#include "data/CodeSet.h"
#include "userdata/HistoryFile.h"

#include <QString>

namespace platform {
class IniFile;
}

// Exchange files (".QUZ"): one history entry as INI text. Section "QUZ" holds
// "PageCounts", "Description" and "Date"; section "PAGE<n>" of page n holds
// "ButtonsCounts", "Device", "Brand", "Model", "Code" and one line per coded
// key: "<key number>,<label>=<protocol digits> <value> <value> ...", one
// upper-case hexadecimal value per parameter of the protocol.

enum class QuzResult {
    Ok,
    NoQuzSection,        // not an exchange file (or missing)
    MissingButtonsCount, // a page section without "ButtonsCounts"
    TooManyPages,        // "PageCounts" outside 0 to 10
    TooManyKeys,         // a page with more than 255 key lines
    NoSuchEntry,         // export: no valid history or no such entry
    WriteFailed,
};

// The message to show for a refused file, by language text; empty for the
// results that the caller reports in its own words.
QString QuzResultText(QuzResult result, const QString& fileName);

// Reads an exchange file into an entry: pages with source 3 (imported), model
// index and code number -1, names cut to their fields; the key lines whose key
// number is decimal, whose protocol is in the protocol table and that carry a
// hexadecimal value for each of its parameters, each with the delay 500 ms.
// Other lines are skipped. The date is now when the file has none that reads.
QuzResult ReadQuzEntry(const platform::IniFile& file, HistoryEntry& entry);

// Writes entry `index` of the family's history as an exchange file, replacing
// its sections in a file already there; the file is replaced whole.
QuzResult ExportHistoryEntry(const QString& fileName, int index, bool isUsb);
// Appends an exchange file to the family's history as a new entry.
QuzResult ImportQuzFile(const QString& fileName, bool isUsb);
// Puts an exchange file straight into the code set; the set is unchanged when
// the file is refused.
QuzResult OpenQuzFile(const QString& fileName, CodeSet& info);
