#pragma once

#include "app/search/SearchRecordsPort.h"

namespace apptest {

// A factory key item of the NEC format (PID0295, device 0/0xBF) sending `command`.
LibraryKey NecKeyItem(std::uint8_t keyNumber, std::int32_t command);

// The records of the code searches held in memory: a key database built from
// its content and a user database. Counts how often each was asked for.
class FakeSearchRecords : public app::SearchRecordsPort {
public:
    FakeSearchRecords() = default;
    FakeSearchRecords(const KeyDatabaseContent& keys, MyDatabaseItems entries);

    void setKeys(const KeyDatabaseContent& keys);
    const KeyGroupIndex& keyGroups() override;
    MyDatabaseItems myDatabase() override;

    MyDatabaseItems entries;
    int keyGroupReads = 0;
    int myDatabaseReads = 0;

private:
    KeyGroupIndex groups_;
};

} // namespace apptest
