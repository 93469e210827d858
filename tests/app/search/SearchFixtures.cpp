/*
 * Builds the small records the search tests share: a two-format protocol table, codes written as a
 * format and values, a picture holding the search table's keys, and factory key blocks and user
 * database entries given in one line. Each builder fills only the fields the tests compare and
 * leaves the rest at their defaults. KeyDatabase puts its blocks in a single group, so a block's
 * slot order is its order in the call.
 */
#include "SearchFixtures.h"

#include "app/search/SearchKeyTable.h"
#include "support/FormatBuilder.h"

#include <algorithm>

namespace searchtest {

std::vector<FormatTree> TwoFormats() {
    using testsupport::FormatBuilder;
    // Each Field followed by Param adds one parameter, so PID0001 ends with two and PID0002 with
    // three; this order fixes PID0001 as format index 0 and PID0002 as index 1.
    return {FormatBuilder().Pid("PID0001").Frame(1).Field(1, 8).Param().Field(2, 8).Param().Build(),
            FormatBuilder()
                .Pid("PID0002")
                .Frame(1)
                .Field(1, 8)
                .Param()
                .Field(2, 8)
                .Param()
                .Field(3, 8)
                .Param()
                .Build()};
}

KeyCode Code(std::int32_t format, std::initializer_list<std::int32_t> values) {
    KeyCode code;
    code.FormatIndex = format;
    // ValueCount is the number of values listed, not a format's parameter count, so Code(0, {5, 6,
    // 7}) has ValueCount 3 even though format 0 takes two.
    code.ValueCount = static_cast<std::int32_t>(values.size());
    // Values fill the array from the start; later slots keep KeyCode's defaults.
    std::copy(values.begin(), values.end(), code.Values.begin());
    return code;
}

KeyAreaModel SearchKeys() {
    KeyAreaModel keys;
    // Model index equals position in the search key table, which is why the tests can use fixed
    // positions such as 0 for POWER; no key has a point on a picture.
    for (const app::SearchKeyEntry& key : app::SearchKeyTable)
        keys.AddKey(key.KeyNumber, QPoint(), QString::fromLatin1(key.Name));
    return keys;
}

void Mark(KeyAreaModel& keys, int index, const KeyCode& code) {
    keys.SetKeyCode(index, code);
    keys.SetKeyChecked(index, true);
}

LibraryKey Item(const char* pid, std::uint8_t keyNumber, std::initializer_list<std::int32_t> values) {
    LibraryKey item;
    item.Pid = pid;
    item.KeyNumber = keyNumber;
    // Params fill from the start; unlisted slots keep LibraryKey's defaults.
    std::copy(values.begin(), values.end(), item.Params.begin());
    return item;
}

StoredKeyBlock Block(std::string codeText, std::vector<LibraryKey> items) {
    return {std::move(codeText), std::move(items)};
}

KeyDatabaseContent KeyDatabase(std::vector<std::optional<StoredKeyBlock>> blocks) {
    KeyDatabaseContent content;
    // One group whose slots are the blocks in the given order; an empty optional leaves a slot
    // with no block.
    content.Groups.resize(1);
    content.Groups[0].Slots = std::move(blocks);
    return content;
}

// Values are 64-bit, so tests can store values at or above 2^32, and negative ones, which a 32-bit
// code cannot hold.
MyDatabaseKey Record(const char* name, const char* pid, std::initializer_list<std::int64_t> values) {
    MyDatabaseKey record;
    record.Name = name;
    record.Pid = pid;
    std::copy(values.begin(), values.end(), record.Params.begin());
    return record;
}

MyDatabaseEntry Entry(std::vector<MyDatabaseKey> keys) {
    MyDatabaseEntry entry;
    entry.Keys = std::move(keys);
    return entry;
}

} // namespace searchtest
