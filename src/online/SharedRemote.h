#pragma once

#include "data/CodeSet.h"
#include "userdata/UserDatabase.h"

#include <string_view>

// A remote downloaded from the share service, stored in the user database.
namespace online {

struct SharedRemoteStore {
    int Result = 1;        // 0 when the text gave keys; else KeyTextToKeyList's result
    MyDatabaseStore Store; // where the entry went and whether the file was saved
};

// The coded keys of the shared remote's key-map text (keyed for the model of
// Info) appended to the user database as a new entry with these names, and
// the file saved. Nothing is stored when the text gives no key.
SharedRemoteStore AddSharedRemoteToMyDatabase(const CodeSet& Info, std::string_view KeyText,
                                              std::string_view Brand, std::string_view Model,
                                              std::string_view Device, MyDatabaseItems& Items);

} // namespace online
