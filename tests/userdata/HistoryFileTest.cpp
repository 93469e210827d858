/*
 * Tests the binary history reader and writer on hand-built byte images. The images carry header or
 * entry counts that exceed the file, files that are too short or have a negative length, and too
 * many pages and keys on append. Helpers insert the counts into a NewHistoryFile header and into
 * zeroed 784-byte entry records at fixed offsets.
 */
#include "userdata/HistoryFile.h"

#include <gtest/gtest.h>

namespace {

// A valid file around `body`: header with the count, then the body bytes.
platform::Bytes FileWith(std::int32_t count, const platform::Bytes& body) {
    platform::Bytes file = NewHistoryFile();
    file.insert(file.end(), body.begin(), body.end());
    // Offset 16 holds the entry count and offset 24 the file length, updated to include the body.
    platform::PutLE<std::int32_t>(file.data() + 16, count);
    platform::PutLE<std::int32_t>(file.data() + 24, static_cast<std::int32_t>(file.size()));
    return file;
}

// An entry record with the page count byte, total and per-page counts given.
platform::Bytes EntryRecord(std::uint8_t pages, std::int32_t total, std::vector<std::uint8_t> counts) {
    // Byte 136 is the page count, offset 140 a 32-bit total key count, and from 144 one byte per
    // page gives its key count.
    platform::Bytes entry(784, 0);
    entry[136] = pages;
    platform::PutLE<std::int32_t>(entry.data() + 140, total);
    for (std::size_t p = 0; p < counts.size(); ++p)
        entry[144 + p] = counts[p];
    return entry;
}

platform::Bytes Concat(platform::Bytes a, const platform::Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// Files a reader must take apart without reading past them: counts that claim
// more than the file holds.
TEST(HistoryFile, CountsBeyondTheFileAreBounded) {
    // Two zeroed 120-byte key records, as many as the records below claim.
    const platform::Bytes keys(2 * 120, 0);
    struct Case {
        const char* what;
        platform::Bytes file;
        std::size_t entries;
        std::vector<std::size_t> pageKeys; // of the first entry
    };
    // Counts are bounded, not rejected. A huge entry count yields the one entry present, and a
    // total past the file or a short entry yields none. Page counts are capped by the remaining
    // total: 1, then 1 of 200, then 0 of 9. A page byte of 255 gives ten empty pages.
    const Case cases[] = {
        {"huge entry count", FileWith(0x7FFFFFFF, Concat(EntryRecord(1, 2, {2}), keys)), 1, {2}},
        {"negative entry count", FileWith(-5, Concat(EntryRecord(1, 2, {2}), keys)), 0, {}},
        {"total past the file", FileWith(1, Concat(EntryRecord(1, 0x7FFFFFFF, {2}), keys)), 0, {}},
        {"negative total", FileWith(1, EntryRecord(1, -1, {})), 0, {}},
        {"page counts above the total",
         FileWith(1, Concat(EntryRecord(3, 2, {1, 200, 9}), keys)),
         1,
         {1, 1, 0}},
        {"page count byte above ten", FileWith(1, EntryRecord(255, 0, {})), 1,
         std::vector<std::size_t>(10, 0)},
        {"entry cut short", FileWith(1, platform::Bytes(700, 0)), 0, {}},
    };
    for (const Case& c : cases) {
        const std::optional<HistoryContent> content = ReadHistory(c.file);
        ASSERT_TRUE(content) << c.what;
        ASSERT_EQ(content->Entries.size(), c.entries) << c.what;
        if (c.entries == 0)
            continue;
        std::vector<std::size_t> pageKeys;
        for (const HistoryPage& page : content->Entries[0].Entry.Pages)
            pageKeys.push_back(page.Keys.size());
        EXPECT_EQ(pageKeys, c.pageKeys) << c.what;
    }
}

TEST(HistoryFile, FilesThatAreNotHistories) {
    platform::Bytes valid = NewHistoryFile();
    EXPECT_TRUE(ReadHistory(valid));
    // One byte missing, an empty buffer and a negative stored length each make the file
    // unreadable, unlike the bounded counts above.
    EXPECT_FALSE(ReadHistory(platform::Bytes(valid.begin(), valid.end() - 1)));
    EXPECT_FALSE(ReadHistory(platform::Bytes{}));
    platform::Bytes negativeLength = valid;
    platform::PutLE<std::int32_t>(negativeLength.data() + 24, -92);
    EXPECT_FALSE(ReadHistory(negativeLength));
}

TEST(HistoryFile, AppendBoundsPagesAndKeysToTheRecord) {
    HistoryEntry entry;
    entry.Pages.resize(12);
    entry.Pages[0].Keys.resize(300);
    entry.Pages[11].Keys.resize(1);
    platform::Bytes file = NewHistoryFile();
    AppendHistoryBytes(file, entry);
    // The size allows one record and 255 key blocks, so only ten pages are kept and page 11's key
    // is dropped with its page.
    EXPECT_EQ(file.size(), 92u + 784 + 255 * 120);
    const std::optional<HistoryContent> content = ReadHistory(file);
    ASSERT_TRUE(content);
    ASSERT_EQ(content->Entries.size(), 1u);
    EXPECT_EQ(content->Entries[0].Entry.Pages.size(), 10u);
    EXPECT_EQ(content->Entries[0].Entry.Pages[0].Keys.size(), 255u);
}
