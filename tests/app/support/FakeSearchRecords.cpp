/*
 * Holds the search records in memory: a key group index built from a key database image and a user
 * database returned as a copy, with a count of each read for tests to check.
 */
#include "app/support/FakeSearchRecords.h"

namespace apptest {

LibraryKey NecKeyItem(std::uint8_t keyNumber, std::int32_t command) {
    LibraryKey item;
    item.Pid = "PID0295";
    item.KeyNumber = keyNumber;
    item.Params = {0, 0xBF, command, 0};
    return item;
}

FakeSearchRecords::FakeSearchRecords(const KeyDatabaseContent& keys, MyDatabaseItems entries)
    : entries(std::move(entries)) {
    setKeys(keys);
}

void FakeSearchRecords::setKeys(const KeyDatabaseContent& keys) {
    // Replacing the keys rebuilds the whole index from a fresh image, so later keyGroups() calls
    // see only the newest content.
    groups_ = KeyGroupIndex(BuildKeysDbImage(keys));
}

const KeyGroupIndex& FakeSearchRecords::keyGroups() {
    ++keyGroupReads;
    return groups_;
}

MyDatabaseItems FakeSearchRecords::myDatabase() {
    ++myDatabaseReads;
    return entries;
}

} // namespace apptest
