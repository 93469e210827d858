#pragma once

#include "data/CodeSet.h"
#include "support/ScopedAppPath.h"
#include "support/ScopedProtocolTable.h"
#include "userdata/HistoryFile.h"

#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <string>

namespace historytest {

// A program folder of its own with an empty "data" folder, and a protocol
// table of two formats: "PID0001" with two parameters, "PID0002" with three.
class HistoryFolder {
public:
    HistoryFolder();

    QString dataDir() const { return dir_.path() + QStringLiteral("/data"); }
    QString historyPath(bool isUsb = false) const;
    std::optional<platform::Bytes> historyBytes(bool isUsb = false) const;

private:
    QTemporaryDir dir_;
    std::optional<testsupport::ScopedAppPath> appPath_;
    testsupport::ScopedProtocolTable protocols_;
};

// A code set of `keyCount` keys a page (shift layer optional) with `pages` cleared pages.
CodeSet EmptyPages(int pages, bool hasShift = false, int keyCount = 6);

// Gives column `column` of page `page` the code `pid` with the values.
void SetKey(CodeSet& info, int page, int column, const std::string& pid, std::array<std::int64_t, 8> params,
            std::int16_t delay = 0);

// A one-page set whose model name is `model`, with `keys` coded keys (at least six keys).
CodeSet OnePageSet(const std::string& model, int keys);

// A history of `entries` copies of `entry` written quickly: the header and
// each entry's record at its place, the key records left as holes of a sparse
// file (they read as zero bytes).
void WriteSparseHistory(const QString& path, int entries, const HistoryEntry& entry);

// An entry of ten pages of 255 keys, the largest there is.
HistoryEntry FullEntry();

// The header's entry count and length field.
std::int32_t StoredCount(const platform::Bytes& file);
std::int32_t StoredLength(const platform::Bytes& file);

} // namespace historytest
