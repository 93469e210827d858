#include "app/support/FakeSearchRecords.h"

namespace apptest {

FakeSearchRecords::FakeSearchRecords(const KeyDatabaseContent& keys, MyDatabaseItems entries)
    : entries(std::move(entries)) {
    setKeys(keys);
}

void FakeSearchRecords::setKeys(const KeyDatabaseContent& keys) {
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
