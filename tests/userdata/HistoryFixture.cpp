/*
 * Supplies the shared setup for history tests: a temporary application folder with a data
 * directory and a table of two protocol formats. It also provides builders for code sets, keys and
 * raw history files. SetKey resolves PIDs with FindFormatByPid, and every test creates its
 * HistoryFolder before building code sets. StoredCount and StoredLength read the same header
 * offsets that WriteSparseHistory and the byte tests write.
 */
#include "HistoryFixture.h"

#include "data/KeyNames.h"
#include "data/ProtocolLibrary.h"
#include "platform/FileBytes.h"
#include "support/CodeSets.h"
#include "support/FormatBuilder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace historytest {

namespace {

// A format of one frame whose fields are all parameters.
FormatTree FormatWithFields(std::string_view pid, std::string_view name, std::initializer_list<int> digits) {
    testsupport::FormatBuilder builder;
    // Every format has the same two symbols and one frame, and each given width becomes a
    // parameter field numbered from 1.
    builder.Pid(pid).Name(name).Symbols({"1,-1", "1,-3"}).Frame(1);
    std::uint32_t id = 1;
    for (int width : digits)
        builder.Field(id++, width).Param();
    return builder.Build();
}

std::vector<FormatTree> TwoFormats() {
    std::vector<FormatTree> formats;
    // PID0001 has two 8-wide parameters and PID0002 three, the last 16 wide, so exports write two
    // or three values.
    formats.push_back(FormatWithFields("PID0001", "One", {8, 8}));
    formats.push_back(FormatWithFields("PID0002", "Two", {8, 8, 16}));
    return formats;
}

} // namespace

HistoryFolder::HistoryFolder() : protocols_(TwoFormats()) {
    QDir(dir_.path()).mkdir(QStringLiteral("data"));
    appPath_.emplace(dir_.path());
}

QString HistoryFolder::historyPath(bool isUsb) const {
    // The two histories are separate files in the data directory, chosen by isUsb.
    return dataDir() + (isUsb ? QStringLiteral("/HistoryEx1.dat") : QStringLiteral("/HistoryEx0.dat"));
}

std::optional<platform::Bytes> HistoryFolder::historyBytes(bool isUsb) const {
    return platform::ReadFileBytes(historyPath(isUsb));
}

CodeSet EmptyPages(int pages, bool hasShift, int keyCount) {
    CodeSet info = testsupport::CodeSetWithKeys(keyCount, hasShift);
    // The page count is narrowed to a byte, and each of the first `pages` pages is cleared.
    info.PageCount = static_cast<std::uint8_t>(pages);
    for (int p = 0; p < pages; ++p)
        ClearPage(info, p, true);
    return info;
}

void SetKey(CodeSet& info, int page, int column, const std::string& pid, std::array<std::int64_t, 8> params,
            std::int16_t delay) {
    // at() throws on a page or column outside the code set instead of writing past it.
    ColumnCode& key = info.Keys.at(static_cast<std::size_t>(page)).at(static_cast<std::size_t>(column));
    key.FormatIndex = FindFormatByPid(pid);
    key.Pid = pid;
    key.Params = params;
    key.Delay = delay;
    // The caption "Key" plus the column becomes the line name on export, such as "0,Key0".
    key.Caption = "Key" + std::to_string(column);
}

CodeSet OnePageSet(const std::string& model, int keys) {
    // At least six key columns are kept even for fewer keys, and key c gets parameters c and 2c.
    CodeSet info = EmptyPages(1, false, std::max(6, keys));
    info.PageModel[0] = model;
    for (int c = 0; c < keys; ++c)
        SetKey(info, 0, c, "PID0001", {c, 2 * c});
    return info;
}

void WriteSparseHistory(const QString& path, int entries, const HistoryEntry& entry) {
    // The file is sized in full at once. Only the header and the first kHistoryEntrySize bytes of
    // each slot are written, so any rest of a slot stays zero while the stored count and length
    // describe the full size.
    const platform::Bytes bytes = HistoryEntryBytes(entry);
    const std::size_t size = kHistoryHeaderSize + static_cast<std::size_t>(entries) * bytes.size();
    platform::Bytes header = NewHistoryFile();
    platform::PutLE<std::int32_t>(header.data() + 16, entries);
    platform::PutLE<std::int32_t>(header.data() + 24, static_cast<std::int32_t>(size));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(static_cast<qint64>(size)));
    file.write(reinterpret_cast<const char*>(header.data()), static_cast<qint64>(header.size()));
    for (int n = 0; n < entries; ++n) {
        ASSERT_TRUE(file.seek(static_cast<qint64>(kHistoryHeaderSize + std::size_t(n) * bytes.size())));
        ASSERT_EQ(file.write(reinterpret_cast<const char*>(bytes.data()), kHistoryEntrySize),
                  qint64(kHistoryEntrySize));
    }
}

HistoryEntry FullEntry() {
    HistoryEntry entry;
    entry.Description = "Full";
    entry.Pages.resize(kHistoryPages);
    for (HistoryPage& page : entry.Pages)
        page.Keys.resize(kHistoryKeysPerPage);
    return entry;
}

std::int32_t StoredCount(const platform::Bytes& file) {
    return platform::GetLE<std::int32_t>(file.data() + 16);
}

std::int32_t StoredLength(const platform::Bytes& file) {
    return platform::GetLE<std::int32_t>(file.data() + 24);
}

} // namespace historytest
