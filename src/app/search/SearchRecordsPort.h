#pragma once

#include "data/KeyGroupIndex.h"
#include "userdata/UserDatabase.h"

// The records a code search compares its candidates with and lays on its
// picture: the factory key blocks by code number and the user database. The
// program reads its key database image and the file "data\MyDatabase.dat".
namespace app {

class SearchRecordsPort {
public:
    virtual ~SearchRecordsPort() = default;
    // The key blocks of the factory library, by code number.
    virtual const KeyGroupIndex& keyGroups() = 0;
    // The user database as its file holds it now; no entries when the file
    // cannot be read.
    virtual MyDatabaseItems myDatabase() = 0;
};

class ProgramSearchRecords final : public SearchRecordsPort {
public:
    const KeyGroupIndex& keyGroups() override;
    MyDatabaseItems myDatabase() override;
};

} // namespace app
