// History files: the entries are read without reaching past the file, the
// reader of the file on disk finds what the reader of its bytes finds, and
// every edit keeps a valid file valid with its counts and length right.
#include "FuzzSupport.h"

#include "userdata/HistoryFile.h"
#include "userdata/HistoryStore.h"

namespace {

std::size_t KeyCount(const HistoryEntry& entry) {
    std::size_t count = 0;
    for (const HistoryPage& page : entry.Pages)
        count += page.Keys.size();
    return count;
}

// The file on disk read record by record gives the entries of its bytes up
// to the history's length.
void CompareWithTheFileReader(std::span<const std::uint8_t> input) {
    HistoryReader reader(fuzz::WriteTempFile(QStringLiteral("fuzz.his"), input));
    if (reader.state() != HistoryReader::State::Valid)
        return;
    fuzz::Require(reader.length() <= input.size(), "the history lies inside the file");
    const std::optional<HistoryContent> content = ReadHistory(input.first(reader.length()));
    fuzz::Require(content.has_value(), "the history's bytes are a history");
    std::size_t visited = 0;
    reader.forEachEntry([&](int index, const HistoryEntryPlace& place, const HistoryEntryHead& head) {
        fuzz::Require(static_cast<std::size_t>(index) < content->Entries.size(), "no more entries on disk");
        const StoredHistoryEntry& stored = content->Entries[static_cast<std::size_t>(index)];
        fuzz::Require(place.Offset == stored.Offset && place.Size == stored.Size,
                      "the entry lies in one place");
        fuzz::Require(head.Entry.Pages.size() == stored.Entry.Pages.size(), "the entry's pages");
        ++visited;
        return true;
    });
    fuzz::Require(visited == content->Entries.size(), "as many entries on disk");
    if (visited == 0)
        return;
    const std::optional<HistoryEntry> last = reader.entry(static_cast<int>(visited - 1));
    fuzz::Require(last.has_value(), "the last entry reads with its keys");
    fuzz::Require(KeyCount(*last) == KeyCount(content->Entries.back().Entry), "the last entry's keys");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CompareWithTheFileReader(fuzz::Input(data, size));
    const std::optional<HistoryContent> content = ReadHistory(fuzz::Input(data, size));
    if (!content)
        return 0;
    fuzz::Require(content->Entries.size() <= static_cast<std::size_t>(std::max(content->Count, 0)),
                  "no more entries than counted");
    for (const StoredHistoryEntry& stored : content->Entries) {
        fuzz::Require(stored.Offset + stored.Size <= size, "an entry lies inside the file");
        fuzz::Require(stored.Entry.Pages.size() <= kHistoryPages, "at most ten pages");
    }
    if (content->Entries.empty())
        return 0;

    // Copying the first entry into a new file keeps its pages and keys.
    const HistoryEntry& first = content->Entries[0].Entry;
    platform::Bytes copy = NewHistoryFile();
    AppendHistoryBytes(copy, first);
    const std::optional<HistoryContent> reread = ReadHistory(copy);
    fuzz::Require(reread && reread->Entries.size() == 1, "the copied entry reads back");
    fuzz::Require(reread->Entries[0].Entry.Pages.size() == first.Pages.size(), "the pages read back");
    fuzz::Require(KeyCount(reread->Entries[0].Entry) == KeyCount(first), "the keys read back");

    platform::Bytes file(data, data + size);
    fuzz::Require(RenameHistoryBytes(file, 0, "renamed"), "the first entry can be renamed");
    fuzz::Require(file.size() == size && IsValidHistory(file), "a rename keeps the file valid");
    fuzz::Require(ReadHistory(file)->Entries[0].Entry.Description == "renamed", "the new name reads back");
    const std::size_t last = content->Entries.size() - 1;
    fuzz::Require(DeleteHistoryBytes(file, static_cast<int>(last)), "the last entry can be deleted");
    fuzz::Require(file.size() == size - content->Entries[last].Size && IsValidHistory(file),
                  "a delete keeps the file valid");
    return 0;
}
