#pragma once

#include "data/CodeSet.h"
#include "userdata/HistoryFile.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace platform {
class IniFile;
}

// Exchange files (".QUZ"): one history entry as INI text. Section "QUZ" holds
// "PageCounts", "Description" and "Date"; section "PAGE<n>" of page n holds
// "ButtonsCounts", "Device", "Brand", "Model", "Code" and one line per coded
// key: "<key number>,<label>=<protocol digits> <value> <value> ...", one
// upper-case hexadecimal value per parameter of the protocol. Labels are
// written with KeyLineLabel (userdata/KeyLineText), so that each line reads back.

// The largest exchange file read: ten pages of 255 key lines of at most 219
// bytes (an Int32 key number, a label of 32 bytes that may double in
// KeyLineLabel, four protocol digits and eight 16-digit values) with their
// names come to about 560 KB.
inline constexpr std::uint64_t kMaxExchangeFileSize = 1u << 20;

enum class QuzResult {
    Ok,
    NoQuzSection,        // not an exchange file (or missing)
    MissingButtonsCount, // a page section without "ButtonsCounts"
    TooManyPages,        // "PageCounts" outside 0 to 10
    TooManyKeys,         // a page with more than 255 key lines
    TooLarge,            // larger than kMaxExchangeFileSize; not read
    NoSuchEntry,         // export: no valid history or no such entry
    WriteFailed,
};

// What came of a file beside its result: the lines of page sections that
// could not be read as key lines and were left out (1-based line numbers, in
// file order), and why a write failed.
struct QuzReport {
    std::vector<int> SkippedLines;
    QString WriteError;
};

// The message to show for a refused file, by language text; empty for the
// results that the caller reports in its own words.
QString QuzResultText(QuzResult result, const QString& fileName);

// Reads an exchange file into an entry: pages with source 3 (imported), model
// index and code number -1, names cut to their fields; the key lines whose key
// number is decimal, whose protocol is in the protocol table and that carry a
// hexadecimal value for each of its parameters, each with the delay 500 ms.
// Other lines of a page section are left out and named in the report (a
// repeated key line too: the first counts). The date is now when the file has
// none that reads.
QuzResult ReadQuzEntry(const platform::IniFile& file, HistoryEntry& entry, QuzReport* report = nullptr);

// Writes entry `index` of the family's history as an exchange file, replacing
// its sections in a file already there, in one atomic save (a file replaced
// keeps its permissions, a new one gets the umask's). WriteFailed tells why in
// the report.
QuzResult ExportHistoryEntry(const QString& fileName, int index, bool isUsb, QuzReport* report = nullptr);
// Appends an exchange file to the family's history as a new entry.
QuzResult ImportQuzFile(const QString& fileName, bool isUsb, QuzReport* report = nullptr);
// Puts an exchange file straight into the code set; the set is unchanged when
// the file is refused.
QuzResult OpenQuzFile(const QString& fileName, CodeSet& info, QuzReport* report = nullptr);
