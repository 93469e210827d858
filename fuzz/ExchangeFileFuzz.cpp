// Exchange files (".QUZ"): whatever the file holds, the entry read from it fits
// the history's records, and it records and reads back.
#include "FuzzSupport.h"

#include "platform/IniFile.h"
#include "userdata/ExchangeFile.h"

// Each run writes the fuzz bytes to a temporary exchange file and reads an entry from it. If the
// read succeeds, it requires the entry to fit the history's page and key limits. It then appends
// the entry to a fresh history image, reads that image back, and requires the same page and key
// counts and equal key values.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SilenceMessages();
    fuzz::LoadDefaultProtocolTable();
    const QString path = fuzz::WriteTempFile(QStringLiteral("fuzz.quz"), fuzz::Input(data, size));
    HistoryEntry entry;
    // Input that does not read as an entry ends the run with nothing required of it.
    if (ReadQuzEntry(platform::IniFile(path), entry) != QuzResult::Ok)
        return 0;
    fuzz::Require(entry.Pages.size() <= kHistoryPages, "at most ten pages");
    for (const HistoryPage& page : entry.Pages)
        fuzz::Require(page.Keys.size() <= kHistoryKeysPerPage, "at most 255 keys a page");

    // The image starts empty, so reading it back must yield exactly this one entry.
    platform::Bytes file = NewHistoryFile();
    AppendHistoryBytes(file, entry);
    const std::optional<HistoryContent> content = ReadHistory(file);
    fuzz::Require(content && content->Entries.size() == 1, "the entry records");
    const HistoryEntry& back = content->Entries[0].Entry;
    fuzz::Require(back.Pages.size() == entry.Pages.size(), "the pages read back");
    for (std::size_t p = 0; p < entry.Pages.size(); ++p) {
        fuzz::Require(back.Pages[p].Keys.size() == entry.Pages[p].Keys.size(), "the keys read back");
        for (std::size_t k = 0; k < entry.Pages[p].Keys.size(); ++k)
            fuzz::Require(back.Pages[p].Keys[k].Params == entry.Pages[p].Keys[k].Params,
                          "the values read back");
    }
    return 0;
}
