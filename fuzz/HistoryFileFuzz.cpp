// History files: the entries are read without reaching past the file, and every
// edit keeps a valid file valid with its counts and length right.
#include "FuzzSupport.h"

#include "userdata/HistoryFile.h"

namespace {

std::size_t KeyCount(const HistoryEntry& entry) {
    std::size_t count = 0;
    for (const HistoryPage& page : entry.Pages)
        count += page.Keys.size();
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
